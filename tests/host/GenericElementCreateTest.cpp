// The host's creation of a generic element around an external object.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "kest/ExternalObject.h"
#include "kest/GenericElement.h"

namespace {

// Records its owner and its destruction.
class Probe final : public kest::IExternalObject {
public:
    explicit Probe(bool* destroyed) : m_destroyed(destroyed) {}
    ~Probe() override { *m_destroyed = true; }
    const char* ObjectKind() const override { return IExternalObject::ClassType(); }
    kest::Guid GetClassGuid() const override { return kest::GuidUtils::GetInvalid(); }
    const kest::ISerializationBehavior* GetSerializationBehavior() const override { return nullptr; }
    const kest::ICloneBehavior* GetCloneBehavior() const override { return nullptr; }
    bool SetOwnerElement(kest::IElement* owner) override {
        m_owner = owner;
        return true;
    }
    kest::IElement* GetOwnerElement() override { return m_owner; }
    const kest::IElement* GetOwnerElement() const override { return m_owner; }
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    void ReportParents(kest::IElementParentReporter&) const override {}
    bool FinishEditing() override { return true; }

private:
    bool* m_destroyed;
    kest::IElement* m_owner = nullptr;
};

using GenericElementCreate = qimtest::DocumentTest;

const kest::UniIdentity kCategory =
    kest::UniIdentity::Create(kest::GuidUtils::FromString("{44444444-4444-4444-8444-444444444444}"), "类别");

kest::IGenericElement* Create(kest::IDocument* document, kest::OwnerPtr<kest::IExternalObject> object) {
    return kest::IGenericElement::Create(document, std::move(object), kest::GuidUtils::GetInvalid(), kCategory,
                                         kest::ElementCreationOptions::Normal, kest::GuidUtils::GetInvalid(), true);
}

TEST_F(GenericElementCreate, BindsTheObjectAndItsOwnerInTheCategory) {
    bool destroyed = false;
    auto* probe = new Probe(&destroyed);
    kest::IGenericElement* element = Create(m_document.get(), kest::OwnerPtr<kest::IExternalObject>(probe));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(m_document->GetElement(element->GetElementId()), element);
    EXPECT_EQ(element->GetExternalObject(), probe);
    EXPECT_EQ(probe->GetOwnerElement(), element);
    EXPECT_EQ(element->GetBasicInformation()->GetCategoryUid(), kCategory);
    EXPECT_EQ(element->GetBasicInformation()->GetName(), L"");
    EXPECT_TRUE(m_document->DeleteElement(element->GetElementId()));
    EXPECT_TRUE(destroyed);
}

TEST_F(GenericElementCreate, WithoutDocumentOrObjectMakesNothing) {
    bool destroyed = false;
    EXPECT_EQ(Create(nullptr, kest::OwnerPtr<kest::IExternalObject>(new Probe(&destroyed))), nullptr);
    EXPECT_TRUE(destroyed);
    const size_t before = m_document->GetAllElements().size();
    EXPECT_EQ(Create(m_document.get(), nullptr), nullptr);
    EXPECT_EQ(m_document->GetAllElements().size(), before);
}

}  // namespace
