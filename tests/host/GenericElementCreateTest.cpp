// The host's creation of a generic element around an external object.
#include <gtest/gtest.h>

#include "Fakes.h"
#include "TestSupport.h"
#include "kest/ExternalObject.h"
#include "kest/GenericElement.h"

namespace {

// Records its owner and its destruction.
class Probe final : public qimtest::FakeExternalObject<kest::IExternalObject> {
public:
    // The flag is written in the destructor, so it must outlive the probe.
    explicit Probe(bool* destroyed) : m_destroyed(destroyed) {}
    ~Probe() override { *m_destroyed = true; }

private:
    bool* m_destroyed;
};

using GenericElementCreate = qimtest::DocumentTest;

const kest::UniIdentity kCategory =
    kest::UniIdentity::Create(kest::GuidUtils::FromString("{44444444-4444-4444-8444-444444444444}"), "类别");

// Fixes the other arguments, so that the tests vary only the document and the object.
kest::IGenericElement* Create(kest::IDocument* document, kest::OwnerPtr<kest::IExternalObject> object) {
    return kest::IGenericElement::Create(document, std::move(object), kest::GuidUtils::GetInvalid(), kCategory,
                                         kest::ElementCreationOptions::Normal, kest::GuidUtils::GetInvalid(), true);
}

TEST_F(GenericElementCreate, BindsTheObjectAndItsOwnerInTheCategory) {
    bool destroyed = false;
    // The raw pointer serves for comparison only; ownership passes to the element through Create.
    auto* probe = new Probe(&destroyed);
    kest::IGenericElement* element = Create(m_document.get(), kest::OwnerPtr<kest::IExternalObject>(probe));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(m_document->GetElement(element->GetElementId()), element);
    EXPECT_EQ(element->GetExternalObject(), probe);
    EXPECT_EQ(probe->GetOwnerElement(), element);
    EXPECT_EQ(element->GetBasicInformation()->GetCategoryUid(), kCategory);
    EXPECT_EQ(element->GetBasicInformation()->GetName(), L"");
    // Deleting the element must destroy the object it owns. Doing so inside the test also ends the
    // probe while the flag still exists.
    EXPECT_TRUE(m_document->DeleteElement(element->GetElementId()));
    EXPECT_TRUE(destroyed);
}

TEST_F(GenericElementCreate, WithoutDocumentOrObjectMakesNothing) {
    bool destroyed = false;
    // The object has been handed over, so even a refused creation has to destroy it; the caller
    // has nothing left to free.
    EXPECT_EQ(Create(nullptr, kest::OwnerPtr<kest::IExternalObject>(new Probe(&destroyed))), nullptr);
    EXPECT_TRUE(destroyed);
    // Compared with the count beforehand, not with zero, so elements already in the document do
    // not matter.
    const size_t before = m_document->GetAllElements().size();
    EXPECT_EQ(Create(m_document.get(), nullptr), nullptr);
    EXPECT_EQ(m_document->GetAllElements().size(), before);
}

}  // namespace
