/*
 * Checks the ground the other host classes stand on: object lifetime, small geometry values and
 * the document's element table. A document owns its elements, so the plain pointers used here are
 * good only until DeleteElement or the end of the document, and weak references are how a test can
 * ask afterwards. The geometry tests need no document, while the DocumentCore tests get theirs
 * from the shared fixture.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "kest/Element.h"
#include "kest/ElementParameters.h"
#include "kest/GenericElement.h"
#include "kest/Math.h"
#include "kest/Object.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace {

TEST(WeakPtr, ReadsNullOnceTheObjectIsGone) {
    auto document = kest::IDocument::Create(L"weak");
    kest::IGenericElement* element = kest::IGenericElement::Create(document.get(), L"e", kest::UniIdentity::InvalidUid);
    kest::WeakPtr<kest::IElement> weak(element);
    // The copy is made on purpose, to have two references to one object and see both turn null.
    kest::WeakPtr<kest::IElement> copy = weak;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(weak.Get(), element);
    document->DeleteElement(element->GetElementId());
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
}

// The flag goes with its object when no reference outlives it (leak checkers see the rest).
TEST(WeakPtr, AFlagWhoseReferencesAreGoneGoesWithItsObject) {
    auto document = kest::IDocument::Create(L"weak");
    kest::IGenericElement* element = kest::IGenericElement::Create(document.get(), L"e", kest::UniIdentity::InvalidUid);
    {
        // This reference ends with the block while the element lives on. The one taken afterwards
        // must work all the same, whatever was released in between.
        const kest::WeakPtr<kest::IElement> weak(element);
        EXPECT_EQ(weak.Get(), element);
    }
    kest::WeakPtr<kest::IElement> again(element);
    EXPECT_EQ(again.Get(), element);
    // Letting go here means that no weak reference is left when the element is deleted.
    again.Reset(nullptr);
    // The id has to be read first, since the element pointer must not be used once the element is
    // deleted.
    const kest::ElementId id = element->GetElementId();
    document->DeleteElement(id);
    EXPECT_EQ(document->GetElement(id), nullptr);
}

// References copied, moved and reassigned answer the object they were last
// given, a component inside its element too, and all read null once it is
// gone (leak checkers see a block that outlives its last reference).
TEST(WeakPtr, CopiesMovesAndReassignmentsFollowTheirObject) {
    auto document = kest::IDocument::Create(L"weak");
    kest::IGenericElement* first = kest::IGenericElement::Create(document.get(), L"a", kest::UniIdentity::InvalidUid);
    kest::IGenericElement* second = kest::IGenericElement::Create(document.get(), L"b", kest::UniIdentity::InvalidUid);
    // The parameters are a component of the first element and go when it goes, so a reference to
    // them must turn null on the element's deletion too.
    kest::IElementParameters* parameters = first->GetElementParameters();
    const kest::WeakPtr<kest::IElementParameters> toParameters(parameters);
    EXPECT_EQ(toParameters.Get(), parameters);

    kest::WeakPtr<kest::IElement> taken(first);
    kest::WeakPtr<kest::IElement> moved(std::move(taken));
    // A moved reference is empty.
    EXPECT_EQ(taken.Get(), nullptr);  // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    EXPECT_EQ(moved.Get(), first);
    kest::WeakPtr<kest::IElement> copied(second);
    copied = moved;
    EXPECT_EQ(copied.Get(), first);
    // The reference pointed to the first element until now. Assigning over it must release that
    // one, so that the deletion below leaves this reference on the second.
    moved = kest::WeakPtr<kest::IElement>(second);
    EXPECT_EQ(moved.Get(), second);

    ASSERT_TRUE(document->DeleteElement(first->GetElementId()));
    EXPECT_EQ(copied.Get(), nullptr);
    EXPECT_EQ(toParameters.Get(), nullptr);
    EXPECT_EQ(moved.Get(), second);
    // Ending the document ends the elements still in it, which the last reference has to notice
    // without any DeleteElement.
    document.reset();
    EXPECT_EQ(moved.Get(), nullptr);
}

// An empty box has size zero and adds nothing when merged. Merging a real box into an empty one
// gives just that box, without drawing the origin in.
TEST(Box3d, DefaultIsEmptyAndMergesAway) {
    kest::Box3d box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.GetSize(), kest::Vector3d::Zero);
    box.MergeBox(kest::Box3d::Create({100, 39, 0}, {146, 49, 0}));
    box.MergeBox(kest::Box3d());
    EXPECT_EQ(box, kest::Box3d::Create({100, 39, 0}, {146, 49, 0}));
    // The size is the difference of the corners: 146 - 100 = 46 and 49 - 39 = 10.
    EXPECT_EQ(box.GetSize(), kest::Vector3d(46, 10, 0));
    box.MakeEmpty();
    EXPECT_TRUE(box.IsEmpty());
}

TEST(Matrix4d, TranslationMovesPointsNotVectors) {
    const auto m = kest::Matrix4d::Translation({1, 2, 3});
    EXPECT_EQ(m.TransformPoint({1, 1, 1}), kest::Vector3d(2, 3, 4));
    // A vector is a direction with no place, so the translation part must not touch it, while the
    // point (1, 1, 1) goes to (2, 3, 4).
    EXPECT_EQ(m.TransformVector({1, 1, 1}), kest::Vector3d(1, 1, 1));
    EXPECT_TRUE(m.IsTranslationOnly());
}

class DocumentCore : public qimtest::DocumentTest {};

TEST_F(DocumentCore, ElementsKeepCreationOrderAndCategory) {
    using C = qim::BuiltInCategoryUniIdentities;
    auto* a = kest::IGenericElement::Create(m_document.get(), L"a", C::BICU_VIEWPORT_TITLE);
    // The type is created between the two elements and without their category. The query below
    // must leave it out and still give the others in the order of creation.
    auto* t = kest::IGenericType::Create(m_document.get(), L"t");
    auto* b = kest::IGenericElement::Create(m_document.get(), L"b", C::BICU_VIEWPORT_TITLE);
    ASSERT_TRUE(a && t && b);
    EXPECT_LT(a->GetElementId(), t->GetElementId());
    EXPECT_EQ(m_document->GetElementsByCategory(C::BICU_VIEWPORT_TITLE), (std::vector<kest::IElement*>{a, b}));
    EXPECT_EQ(m_document->GetElement(t->GetElementId()), t);
    // The pointer is first turned into the base interface, so the cast has to find the real kind
    // at run time. For an element that is no type it gives null.
    EXPECT_EQ(kest::ObjectCast<kest::IGenericType>(static_cast<kest::IElement*>(t)), t);
    EXPECT_EQ(kest::ObjectCast<kest::IGenericType>(static_cast<kest::IElement*>(a)), nullptr);
    // The id is kept because the element is gone after the first delete. The second delete then
    // finds nothing and returns false, but the id stays among the deleted ones.
    const kest::ElementId aId = a->GetElementId();
    EXPECT_TRUE(m_document->DeleteElement(aId));
    EXPECT_FALSE(m_document->DeleteElement(aId));
    EXPECT_EQ(m_document->GetElementsByCategory(C::BICU_VIEWPORT_TITLE), (std::vector<kest::IElement*>{b}));
    EXPECT_EQ(m_document->GetDeletedElementIds().count(aId), 1u);
}

TEST_F(DocumentCore, BasicInformationFindsTheTypeElement) {
    auto* type = kest::IGenericType::Create(m_document.get(), L"type");
    auto* element = kest::IGenericElement::Create(m_document.get(), L"e", kest::UniIdentity::InvalidUid);
    element->GetBasicInformation()->SetTypeId(type->GetElementId());
    EXPECT_EQ(element->GetBasicInformation()->GetType(), type);
    // No element has this id. It is accepted when set, and the type then reads null.
    element->GetBasicInformation()->SetTypeId(kest::ElementId(999));
    EXPECT_EQ(element->GetBasicInformation()->GetType(), nullptr);
}

}  // namespace
