/*
 * Tests how an element keeps its components in slots keyed by kind: setting, finding, replacing,
 * taking out and removing them, and when each is destroyed. The fixture makes one element per test
 * and then clears the change records, so Changed() reports only what the test itself did.
 * Component kinds made up here stand beside the ones the host puts in by itself. Weak pointers
 * show whether a component is still alive, and the numbered components write to a shared log as
 * they go, which gives the order of destruction.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Fakes.h"
#include "TestSupport.h"
#include "kest/Element.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/ElementStatus.h"
#include "kest/GenericElement.h"
#include "kest/UniqueString.h"

namespace {

// A component kind the host knows nothing of, as a later issue's would be.
class ITagComponent : public kest::IElementComponent {
public:
    static const char* ClassType() {
        // The static keeps the interned pointer, so repeated calls hand out one address, which
        // serves as the key of the slot.
        static const char* const s_kind = kest::UniqueString::Find("qimtest::ITagComponent", true)->c_str();
        return s_kind;
    }
    void* QueryObject(const char* kind) const override {
        // What this answers decides which slots take the component: SetComponent refuses a kind
        // for which the component has no answer.
        return KEST_QUERY_SELF_THEN(ITagComponent, kest::IElementComponent, kind);
    }
};

class TagComponent final : public qimtest::FakeComponent<ITagComponent> {};

// Kinds enough to hold more components than an element keeps in place.
template <int N>
class INumberedComponent : public kest::IElementComponent {
public:
    static const char* ClassType() {
        // N is part of the interned text and each instantiation has its own static, so N = 3 gets
        // the kind "qimtest::INumberedComponent3", distinct from that of N = 4.
        static const char* const s_kind =
            kest::UniqueString::Find("qimtest::INumberedComponent" + std::to_string(N), true)->c_str();
        return s_kind;
    }
    void* QueryObject(const char* kind) const override {
        return KEST_QUERY_SELF_THEN(INumberedComponent, kest::IElementComponent, kind);
    }
};

// Each notes its number in the log when destroyed.
std::vector<int>& DestroyedLog() {
    // One log serves all instantiations and lives on between tests, so a test must clear it before
    // it compares the content.
    static std::vector<int> s_log;
    return s_log;
}

template <int N>
class NumberedComponent final : public qimtest::FakeComponent<INumberedComponent<N>> {
public:
    // Written from the destructor, so the order of the entries is the order of destruction.
    ~NumberedComponent() override { DestroyedLog().push_back(N); }
};

class ComponentSlots : public qimtest::DocumentTest {
protected:
    // The base must set up first, because the element is created in m_document. Clearing the
    // records comes last, so that the creation does not count as a change.
    void SetUp() override {
        DocumentTest::SetUp();
        m_element = kest::IGenericElement::Create(m_document.get(), L"e", kest::UniIdentity::InvalidUid);
        m_document->ClearChangeRecords();
    }
    // Reads the id through m_element, so it may be called only while the element is still in the
    // document.
    bool Changed() const { return m_document->GetChangedElementIds().count(m_element->GetElementId()) == 1; }

    using Held = std::vector<std::pair<const char*, kest::WeakPtr<kest::IElementComponent>>>;
    // Records kind and weak pointer in held before the component is moved into the element. A
    // failed ASSERT here returns from this helper only; the calling test goes on.
    template <int N>
    void AddNumbered(Held& held) {
        auto component = kest::OwnerPtr<kest::IElementComponent>(new NumberedComponent<N>());
        held.emplace_back(INumberedComponent<N>::ClassType(), component.get());
        ASSERT_TRUE(m_element->SetComponent(INumberedComponent<N>::ClassType(), std::move(component)));
    }

    // Belongs to the document; after DeleteElement it dangles and must not be used.
    kest::IElement* m_element = nullptr;
};

TEST_F(ComponentSlots, ANewKindIsHeldBoundAndFoundByItsKind) {
    auto tag = kest::OwnerPtr<ITagComponent>(new TagComponent());
    // Taken before the move, since tag no longer holds the component afterwards.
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
    // A tag component does not answer the shape's kind. The refusal must come before the slot is
    // touched: the old shape stays and no change is recorded. A null kind is refused in the same
    // way.
    EXPECT_FALSE(m_element->SetComponent(kest::IElementModelShape::ClassType(),
                                         kest::OwnerPtr<kest::IElementComponent>(new TagComponent())));
    EXPECT_FALSE(m_element->SetComponent(nullptr, kest::OwnerPtr<kest::IElementComponent>(new TagComponent())));
    EXPECT_EQ(m_element->GetElementModelShape(), shape);
    EXPECT_EQ(m_element->GetComponent<ITagComponent>(), nullptr);
    EXPECT_FALSE(Changed());
}

TEST_F(ComponentSlots, ReplacingDestroysTheOldOneAndNullRemoves) {
    auto first = kest::IElementPosition::Create(kest::ElementId(3));
    // Watches the first position without owning it, so the test can tell that replacing destroys
    // it and does not merely unlink it.
    kest::WeakPtr<kest::IElementPosition> weakFirst(first.get());
    EXPECT_TRUE(m_element->SetElementPosition(std::move(first)));
    EXPECT_EQ(m_element->GetElementPosition()->GetAssociatedPlaneId(), kest::ElementId(3));
    EXPECT_EQ(m_element->GetElementPosition()->GetOwnerElement(), m_element);

    EXPECT_TRUE(m_element->SetComponent(kest::IElementPosition::Create(kest::ElementId(4))));
    EXPECT_EQ(weakFirst.Get(), nullptr);
    EXPECT_EQ(m_element->GetElementPosition()->GetAssociatedPlaneId(), kest::ElementId(4));

    // The two sets above have already recorded changes; without this, Changed() below would be
    // true even if removal recorded nothing.
    m_document->ClearChangeRecords();
    // The type is spelled out because it cannot be deduced from nullptr.
    EXPECT_TRUE(m_element->SetComponent<kest::IElementPosition>(nullptr));
    EXPECT_EQ(m_element->GetElementPosition(), nullptr);
    EXPECT_TRUE(Changed());
}

// Slots removed and replaced anywhere among many keep every other component
// where it is and in order (the last set is destroyed first); the removed
// ones are destroyed at once.
TEST_F(ComponentSlots, ManyKindsSurviveRemovalsAnywhere) {
    Held held;
    AddNumbered<0>(held);
    AddNumbered<1>(held);
    AddNumbered<2>(held);
    AddNumbered<3>(held);
    AddNumbered<4>(held);
    // Passes over entries whose component is destroyed and demands that the living ones are found
    // at their old address. A component that is alive but outside the element makes it fail, so
    // its entry has to leave held first.
    const auto allFound = [&] {
        for (const auto& [kind, weak] : held)
            if (weak && m_element->GetComponent(kind) != weak.Get()) return false;
        return true;
    };
    kest::WeakPtr<kest::IElementComponent> shape = m_element->GetElementModelShape();
    // The shape was in the element before the numbered components were added, so this removes a
    // slot that lies ahead of theirs.
    ASSERT_TRUE(m_element->SetComponent(kest::IElementModelShape::ClassType(), nullptr));
    EXPECT_EQ(shape.Get(), nullptr);
    EXPECT_TRUE(allFound());
    // Taking a component out hands over ownership: it stays alive, has no owner element and its
    // slot is empty.
    kest::OwnerPtr<kest::IElementComponent> taken = m_element->TransferComponent(INumberedComponent<3>::ClassType());
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetOwnerElement(), nullptr);
    EXPECT_EQ(m_element->GetComponent(INumberedComponent<3>::ClassType()), nullptr);
    // Component 3 is still alive in taken, so allFound would look for it in vain. Index 3 is its
    // entry because the five were added in the order of their numbers.
    held.erase(held.begin() + 3);
    EXPECT_TRUE(allFound());
    ASSERT_TRUE(m_element->SetComponent(INumberedComponent<0>::ClassType(), nullptr));
    // Component 0 is destroyed, but its entry stays in held with an empty weak pointer, which
    // allFound skips.
    EXPECT_EQ(held.front().second.Get(), nullptr);
    EXPECT_TRUE(allFound());
    // The slot is filled anew, so component 3 now comes after 4: the order in the element is 1, 2,
    // 4, 3.
    ASSERT_TRUE(m_element->SetComponent(INumberedComponent<3>::ClassType(), std::move(taken)));
    EXPECT_NE(m_element->GetElementParameters(), nullptr);
    EXPECT_NE(m_element->GetBasicInformation(), nullptr);
    EXPECT_TRUE(allFound());
    // Drops the 0 noted when that slot was emptied, and whatever earlier tests left.
    DestroyedLog().clear();
    ASSERT_TRUE(m_document->DeleteElement(m_element->GetElementId()));
    for (const auto& [kind, weak] : held) EXPECT_EQ(weak.Get(), nullptr) << kind;
    // The reverse of 1, 2, 4, 3; component 0 is missing because it went before the log was
    // cleared.
    EXPECT_EQ(DestroyedLog(), (std::vector<int>{3, 4, 2, 1}));
}

// The components every element starts with, each removable through its slot.
TEST_F(ComponentSlots, TheHostsOwnComponentsAreSlotsToo) {
    // Pairs a kind with the element's named getter, so that a removal made through the kind is
    // also seen through the getter.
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
    // The rounds share one element, so each later kind is checked with the earlier ones already
    // removed.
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

// The host's own components live inside their element: they cannot be
// handed over, but replacing one destroys it at once as for any other.
TEST_F(ComponentSlots, TheHostsOwnComponentsStayWhenTakenAndGoWhenReplaced) {
    kest::IElementComponent* status = m_element->GetComponent(kest::IElementStatus::ClassType());
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(m_element->TransferComponent(kest::IElementStatus::ClassType()), nullptr);
    EXPECT_EQ(m_element->GetComponent(kest::IElementStatus::ClassType()), status);
    EXPECT_EQ(status->GetOwnerElement(), m_element);

    // status dangles once the replacement is set; only the weak pointer may be asked about it
    // then.
    kest::WeakPtr<kest::IElementComponent> first(status);
    // Created invisible, so that IsVisible() below shows the slot to hold the replacement.
    auto replacement = kest::IElementStatus::Create(false);
    kest::WeakPtr<kest::IElementStatus> second(replacement.get());
    ASSERT_TRUE(m_element->SetComponent(std::move(replacement)));
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_FALSE(m_element->GetComponent<kest::IElementStatus>()->IsVisible());
    // The replacement is the element's to destroy, the one it started with is not again.
    ASSERT_TRUE(m_document->DeleteElement(m_element->GetElementId()));
    EXPECT_EQ(second.Get(), nullptr);
}

}  // namespace
