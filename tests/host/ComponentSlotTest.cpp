#include <gtest/gtest.h>

#include "Fakes.h"
#include "TestSupport.h"
#include "kest/Element.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/GenericElement.h"
#include "kest/UniqueString.h"

namespace {

// A component kind the host knows nothing of, as a later issue's would be.
class ITagComponent : public kest::IElementComponent {
public:
    static const char* ClassType() {
        static const char* const s_kind = kest::UniqueString::Find("qimtest::ITagComponent", true)->c_str();
        return s_kind;
    }
    void* QueryObject(const char* kind) const override {
        return KEST_QUERY_SELF_THEN(ITagComponent, kest::IElementComponent, kind);
    }
};

class TagComponent final : public qimtest::FakeComponent<ITagComponent> {};

class ComponentSlots : public qimtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        m_element = kest::IGenericElement::Create(m_document.get(), L"e", kest::UniIdentity::InvalidUid);
        m_document->ClearChangeRecords();
    }
    bool Changed() const { return m_document->GetChangedElementIds().count(m_element->GetElementId()) == 1; }

    kest::IElement* m_element = nullptr;
};

TEST_F(ComponentSlots, ANewKindIsHeldBoundAndFoundByItsKind) {
    auto tag = kest::OwnerPtr<ITagComponent>(new TagComponent());
    ITagComponent* raw = tag.get();
    EXPECT_EQ(m_element->GetComponent<ITagComponent>(), nullptr);
    EXPECT_TRUE(m_element->SetComponent(std::move(tag)));
    EXPECT_TRUE(Changed());
    EXPECT_EQ(m_element->GetComponent<ITagComponent>(), raw);
    EXPECT_EQ(m_element->GetComponent(ITagComponent::ClassType()), raw);
    EXPECT_EQ(raw->GetOwnerElement(), m_element);
    // Kinds are compared by pointer: the same text not interned is no kind.
    const std::string text = "qimtest::ITagComponent";
    EXPECT_EQ(m_element->GetComponent(text.c_str()), nullptr);
    const kest::IElement* constElement = m_element;
    EXPECT_EQ(constElement->GetComponent<ITagComponent>(), raw);
}

TEST_F(ComponentSlots, AComponentIsRefusedForAKindItDoesNotAnswer) {
    const kest::IElementModelShape* shape = m_element->GetElementModelShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(m_element->SetComponent(kest::IElementModelShape::ClassType(),
                                         kest::OwnerPtr<kest::IElementComponent>(new TagComponent())));
    EXPECT_FALSE(m_element->SetComponent(nullptr, kest::OwnerPtr<kest::IElementComponent>(new TagComponent())));
    EXPECT_EQ(m_element->GetElementModelShape(), shape);
    EXPECT_EQ(m_element->GetComponent<ITagComponent>(), nullptr);
    EXPECT_FALSE(Changed());
}

TEST_F(ComponentSlots, ReplacingDestroysTheOldOneAndNullRemoves) {
    auto first = kest::IElementPosition::Create(kest::ElementId(3));
    kest::WeakPtr<kest::IElementPosition> weakFirst(first.get());
    EXPECT_TRUE(m_element->SetElementPosition(std::move(first)));
    EXPECT_EQ(m_element->GetElementPosition()->GetAssociatedPlaneId(), kest::ElementId(3));
    EXPECT_EQ(m_element->GetElementPosition()->GetOwnerElement(), m_element);

    EXPECT_TRUE(m_element->SetComponent(kest::IElementPosition::Create(kest::ElementId(4))));
    EXPECT_EQ(weakFirst.Get(), nullptr);
    EXPECT_EQ(m_element->GetElementPosition()->GetAssociatedPlaneId(), kest::ElementId(4));

    m_document->ClearChangeRecords();
    EXPECT_TRUE(m_element->SetComponent<kest::IElementPosition>(nullptr));
    EXPECT_EQ(m_element->GetElementPosition(), nullptr);
    EXPECT_TRUE(Changed());
}

// The components every element starts with, each removable through its slot.
TEST_F(ComponentSlots, TheHostsOwnComponentsAreSlotsToo) {
    struct Case {
        const char* kind;
        bool (*present)(const kest::IElement&);
    };
    const Case cases[] = {
        {kest::IElementBasicInformation::ClassType(),
         [](const kest::IElement& e) { return !!e.GetBasicInformation(); }},
        {kest::IExternalDataComponent::ClassType(),
         [](const kest::IElement& e) { return !!e.GetExternalDataComponent(); }},
        {kest::IElementModelShape::ClassType(), [](const kest::IElement& e) { return !!e.GetElementModelShape(); }},
        {kest::IElementParameters::ClassType(), [](const kest::IElement& e) { return !!e.GetElementParameters(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        kest::IElementComponent* component = m_element->GetComponent(c.kind);
        ASSERT_NE(component, nullptr);
        EXPECT_TRUE(c.present(*m_element));
        EXPECT_EQ(component->GetOwnerElement(), m_element);
        EXPECT_NE(component->QueryObject(c.kind), nullptr);
        EXPECT_TRUE(m_element->SetComponent(c.kind, nullptr));
        EXPECT_FALSE(c.present(*m_element));
    }
}

}  // namespace
