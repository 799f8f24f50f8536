/*
 * Checks that a document's answer by category follows elements as they are created, recategorised
 * and deleted, and stays in creation order. Answers are turned into numeric ids and compared with
 * lists built alongside the edits.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "kest/GenericElement.h"

namespace {

using ElementsByCategory = qimtest::DocumentTest;

// The name is the same for each category, so only the GUID tells them apart.
kest::UniIdentity Category(const char* guid) {
    return kest::UniIdentity::Create(kest::GuidUtils::FromString(guid), "类别");
}

// Keeps the order of the input, because order is what the tests compare.
std::vector<int64_t> Ids(const std::vector<kest::IElement*>& elements) {
    std::vector<int64_t> ids;
    ids.reserve(elements.size());
    for (const kest::IElement* element : elements) ids.push_back(element->GetElementId().AsInt64());
    return ids;
}

// The document files elements by category as their category changes; the
// answer keeps creation order whatever order the categories were given in.
TEST_F(ElementsByCategory, FollowCategoryChangesAndDeletionInCreationOrder) {
    const kest::UniIdentity a = Category("{11111111-1111-4111-8111-111111111111}");
    const kest::UniIdentity b = Category("{22222222-2222-4222-8222-222222222222}");
    kest::IElement* first = kest::IGenericElement::Create(m_document.get(), L"一", b);
    kest::IElement* second = kest::IGenericElement::Create(m_document.get(), L"二", a);
    kest::IElement* third = kest::IGenericElement::Create(m_document.get(), L"三", a);
    const int64_t one = first->GetElementId().AsInt64(), two = second->GetElementId().AsInt64(),
                  three = third->GetElementId().AsInt64();
    EXPECT_EQ(Ids(m_document->GetElementsByCategory(a)), (std::vector<int64_t>{two, three}));
    // The first element joins a after the other two but was created before them, so it must lead
    // the answer, not end it.
    first->GetBasicInformation()->SetCategoryUid(a);
    EXPECT_EQ(Ids(m_document->GetElementsByCategory(a)), (std::vector<int64_t>{one, two, three}));
    EXPECT_TRUE(m_document->GetElementsByCategory(b).empty());
    ASSERT_TRUE(m_document->DeleteElement(second->GetElementId()));
    EXPECT_EQ(Ids(m_document->GetElementsByCategory(a)), (std::vector<int64_t>{one, three}));
    EXPECT_TRUE(m_document->GetElementsByCategory(Category("{33333333-3333-4333-8333-333333333333}")).empty());
}

// Many members deleted out of order, and some moved away and back: the
// answer stays in creation order with only the members left.
TEST_F(ElementsByCategory, StayInCreationOrderThroughManyDeletionsAndMoves) {
    const kest::UniIdentity a = Category("{11111111-1111-4111-8111-111111111111}");
    const kest::UniIdentity b = Category("{22222222-2222-4222-8222-222222222222}");
    std::vector<kest::IElement*> elements;
    elements.reserve(40);
    for (int i = 0; i < 40; ++i)
        elements.push_back(kest::IGenericElement::Create(m_document.get(), L"e" + std::to_wstring(i), a));
    std::vector<int64_t> expected;
    for (int i = 0; i < 40; ++i) {
        kest::IElement* e = elements[static_cast<size_t>(i)];
        // Deletes the multiples of 3 and everything from 11 to 29. Left are 1, 2, 4, 5, 7, 8, 10,
        // 31, 32, 34, 35, 37 and 38.
        if (i % 3 == 0 || (i > 10 && i < 30)) {
            ASSERT_TRUE(m_document->DeleteElement(e->GetElementId()));
        } else if (i % 5 == 1) {
            e->GetBasicInformation()->SetCategoryUid(b);
            // Of the elements left, 1 and 31 get here. Both are odd, so each goes to b and back to
            // a, and must return to its old place.
            if (i % 2 == 1) {
                e->GetBasicInformation()->SetCategoryUid(a);
                expected.push_back(e->GetElementId().AsInt64());
            }
        } else {
            expected.push_back(e->GetElementId().AsInt64());
        }
    }
    EXPECT_EQ(Ids(m_document->GetElementsByCategory(a)), expected);
    // Created last, so it belongs at the end even after the many gaps.
    kest::IElement* added = kest::IGenericElement::Create(m_document.get(), L"后", a);
    expected.push_back(added->GetElementId().AsInt64());
    EXPECT_EQ(Ids(m_document->GetElementsByCategory(a)), expected);
    // Empties the category one by one, oldest first; the ids were copied, so no deleted element is
    // touched.
    for (const int64_t id : expected) ASSERT_TRUE(m_document->DeleteElement(kest::ElementId(id)));
    EXPECT_TRUE(m_document->GetElementsByCategory(a).empty());
}

}  // namespace
