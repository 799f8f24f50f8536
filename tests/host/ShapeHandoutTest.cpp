// An element's graphics handed out for changing in place.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "kest/ElementModelShape.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace {

// Gives each test an element whose graphics are an outer shape with one empty child, and starts it
// with clean change records.
class ShapeHandout : public qimtest::DocumentTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the document and the regeneration recorder used
        // below come from it.
        DocumentTest::SetUp();
        m_element = kest::IGenericElement::Create(m_document.get(), L"图元",
                                                  qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
        m_modelShape = m_element->GetElementModelShape();
        auto shape = kest::IGraphicsElementShape::Create(0);
        shape->AddChild(kest::IGraphicsElementShape::Create(0));
        m_modelShape->SetGraphicsElementShape(std::move(shape));
        // Setting the graphics above is a change as well. Both records are cleared last, so that
        // the tests count only what they do themselves.
        m_document->ClearChangeRecords();
        m_regen->Clear();
    }
    // Counts the marks for this element's graphics alone. Repeated marks are counted one by one,
    // which lets a test tell one release from two.
    int Marks() const {
        const auto& marked = m_regen->MarkedIds();
        return static_cast<int>(std::count(marked.begin(), marked.end(), m_modelShape->GetGraphicsElementShapeRdId()));
    }
    kest::IGenericElement* m_element = nullptr;
    kest::IElementModelShape* m_modelShape = nullptr;
};

// The element keeps its graphics while they are changed; the release, and
// only it, records the change once, even after the handout was moved.
TEST_F(ShapeHandout, ChangesLandInTheKeptShapeAndTheReleaseRecordsThemOnce) {
    const kest::IGraphicsElementShape* kept = m_modelShape->GetGraphicsElementShape();
    kest::ElementShapeHandout handout = m_modelShape->EditGraphicsElementShape();
    // The handout gives access to the very shape the element keeps, not to a copy, so edits are
    // visible through the element at once.
    ASSERT_EQ(handout.get(), kept);
    handout->GetChildren().front()->SetGraphicsStyleId(kest::ElementId(7));
    EXPECT_EQ(m_modelShape->GetGraphicsElementShape(), kept);
    EXPECT_EQ(kept->GetChildren().front()->GetGraphicsStyleId(), kest::ElementId(7));
    // The edit is already in the shape but not yet recorded. Code that edits a handout and holds
    // on to it delays the regeneration mark.
    EXPECT_EQ(Marks(), 0);

    kest::ElementShapeHandout moved = std::move(handout);
    EXPECT_FALSE(handout);  // NOLINT(bugprone-use-after-move): a moved handout is empty
    moved.Release();
    // The second release finds the handout empty and does nothing, so the count stays at one. The
    // emptied source of the move adds no mark either.
    moved.Release();
    EXPECT_FALSE(moved);
    EXPECT_EQ(Marks(), 1);
    EXPECT_EQ(m_document->GetChangedElementIds().count(m_element->GetElementId()), 1u);
}

TEST_F(ShapeHandout, AnElementWithoutGraphicsHandsOutNothing) {
    // Takes the graphics out of the element, which leaves it with none. The returned shape is not
    // needed here.
    m_modelShape->TransferGraphicsElementShape();
    m_regen->Clear();
    {
        // The block makes the empty handout end before the last check, so its destructor runs with
        // nothing to give back.
        kest::ElementShapeHandout handout = m_modelShape->EditGraphicsElementShape();
        EXPECT_FALSE(handout);
    }
    EXPECT_EQ(m_modelShape->GetGraphicsElementShape(), nullptr);
}

}  // namespace
