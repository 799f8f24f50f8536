/*
 * Checks the order in which a closing document destroys its elements. Each element carries a
 * component that writes a number to the test's log when destroyed, and weak pointers show that the
 * elements are gone afterwards.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Fakes.h"
#include "kest/Document.h"
#include "kest/Element.h"
#include "kest/GenericElement.h"
#include "kest/UniqueString.h"

namespace {

class ILogComponent : public kest::IElementComponent {
public:
    static const char* ClassType() {
        static const char* const s_kind = kest::UniqueString::Find("qimtest::ILogComponent", true)->c_str();
        return s_kind;
    }
    void* QueryObject(const char* kind) const override {
        return KEST_QUERY_SELF_THEN(ILogComponent, kest::IElementComponent, kind);
    }
};

// Notes its element's number in the log when the element goes.
class LogComponent final : public qimtest::FakeComponent<ILogComponent> {
public:
    // Keeps a reference to the log, which must therefore outlive the component.
    LogComponent(std::vector<int>& log, int number) : m_log(log), m_number(number) {}
    ~LogComponent() override { m_log.push_back(m_number); }

private:
    std::vector<int>& m_log;
    int m_number;
};

// A closing document destroys what it holds newest first, whatever was
// deleted or added in between, and what refers to its elements weakly sees
// them gone.
TEST(DocumentTeardown, ElementsGoNewestFirstAndWeakReferencesSeeThemGone) {
    // Declared before the document and so destroyed after it, even when an ASSERT leaves the test
    // early.
    std::vector<int> log;
    kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"teardown");
    std::vector<kest::ElementId> ids;
    std::vector<kest::WeakPtr<kest::IElement>> weak;
    auto add = [&](int number) {
        kest::IElement* element = kest::IGenericElement::Create(document.get(), L"e", kest::UniIdentity::InvalidUid);
        ASSERT_NE(element, nullptr);
        ASSERT_TRUE(element->SetComponent(kest::OwnerPtr<ILogComponent>(new LogComponent(log, number))));
        ids.push_back(element->GetElementId());
        weak.emplace_back(element);
    };
    for (int number = 0; number < 5; ++number) add(number);
    // The numbers equal the indices in ids, as the five were added in order from 0.
    ASSERT_TRUE(document->DeleteElement(ids[1]));
    ASSERT_TRUE(document->DeleteElement(ids[3]));
    add(5);
    ASSERT_EQ(log, (std::vector<int>{1, 3}));
    log.clear();

    document.reset();
    // Elements 0, 2, 4 and 5 were left, and they go in reverse.
    EXPECT_EQ(log, (std::vector<int>{5, 4, 2, 0}));
    // Covers elements 1 and 3 too, which were deleted before the close.
    for (const auto& reference : weak) EXPECT_EQ(reference.Get(), nullptr);
}

}  // namespace
