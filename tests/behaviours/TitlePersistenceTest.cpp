/*
 * Saves a document with a title to a temporary file, opens it again and compares the opened title
 * with the one in memory. One test follows the components, the grip handle, the box and the
 * offset, then moves the viewport in the opened document to see that the title follows. The other
 * stores the value 7 as style and as position, and checks that both come back and that the sheet
 * is drawn without the title.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "BehaviourFixture.h"
#include "QimViewportTitleGripPointBehavior.h"
#include "kest/DocumentFile.h"
#include "kest/ElementShapeHandle.h"
#include "kest/ElementTransformation.h"
#include "kest/GraphicsNode.h"
#include "kest/SvgDrawing.h"

namespace {

class TitlePersistence : public behaviourtest::BehaviourTest {
protected:
    // Removing a file that does not exist is no error here, so a test that stopped before saving
    // tears down the same way.
    void TearDown() override {
        std::filesystem::remove(m_path);
        BehaviourTest::TearDown();
    }
    // The process id keeps test processes that run side by side from writing to the same file.
    const std::string m_path =
        (std::filesystem::temp_directory_path() / ("qim-title-persistence-" + std::to_string(::getpid()) + ".qimdoc"))
            .string();
};

template <class Component>
const Component* ComponentOf(const kest::IElement* element) {
    return element->GetComponent<Component>();
}

// Saved and opened, the title keeps its components bound to it and its grip
// handle; an edit after opening regenerates the title as before.
TEST_F(TitlePersistence, SaveOpenEditRegenerateTheTitleStillFollows) {
    // Moves the title off the place SetUp gave it, so that what is saved is not just the set-up
    // state.
    ASSERT_TRUE(kest::MoveElement(m_title->GetOwnerElement(), {4, -3, 0}));
    kest::IElementShapeHandle* handle = kest::IElementShapeHandle::Create(
        m_document.get(), TitleId(),
        kest::OwnerPtr<kest::IElementShapeHandleBehavior>(new qim::ViewportTitleGripPointBehavior(m_document.get())));
    handle->SetPosition({1, 2, 0});
    // Regenerates before the box and offset are noted, so that the noted values are the settled
    // ones that go into the file.
    Regenerate();
    const kest::Box3d box = m_title->GetBoundingBox();
    const kest::Vector3d offset = m_title->GetOffsetFromViewportLeftDownPoint();
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), m_path).Succeeded);

    kest::DocumentFileResult opened = kest::DocumentFile::Open(m_path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    EXPECT_TRUE(opened.Report.MissingClasses.empty());
    kest::IDocument* document = opened.Document.get();
    kest::IElement* element = document->GetElement(TitleId());
    ASSERT_NE(element, nullptr);
    const auto* regeneration = ComponentOf<kest::IElementRegenerationComponent>(element);
    const auto* shape = ComponentOf<kest::IElementViewSpecificShapeComponent>(element);
    const auto* transformation = ComponentOf<kest::IElementTransformationComponent>(element);
    // The casts test the concrete classes; a component that merely implements the interface would
    // not do.
    ASSERT_NE(kest::ObjectCast<qim::ViewportTitleRegenerationComponent>(regeneration), nullptr);
    ASSERT_NE(kest::ObjectCast<qim::ViewportTitleViewSpecificShapeComponent>(shape), nullptr);
    ASSERT_NE(kest::ObjectCast<qim::ViewportTitleTransformationComponent>(transformation), nullptr);
    // The owner has to be the element of the opened document; a link to the one still in memory
    // would fail here.
    EXPECT_EQ(regeneration->GetOwnerElement(), element);
    EXPECT_EQ(shape->GetOwnerElement(), element);
    EXPECT_EQ(transformation->GetOwnerElement(), element);

    // Looks the handle up by its id in the first document, which works because elements keep their
    // ids through the file.
    auto* readHandle = kest::ObjectCast<kest::IElementShapeHandle>(document->GetElement(handle->GetElementId()));
    ASSERT_NE(readHandle, nullptr);
    EXPECT_EQ(readHandle->GetMasterElementId(), TitleId());
    EXPECT_EQ(readHandle->GetPosition(), kest::Vector3d(1, 2, 0));
    auto* behavior = kest::ObjectCast<qim::ViewportTitleGripPointBehavior>(readHandle->GetBehavior());
    ASSERT_NE(behavior, nullptr);
    EXPECT_EQ(behavior->GetDocument(), document);
    EXPECT_EQ(behavior->GetElementShapeHandleId(), readHandle->GetElementId());
    // Opening must not count as an edit, and this is asked before the test makes its first change
    // to the opened document.
    EXPECT_TRUE(document->GetChangedElementIds().empty());

    auto* title =
        kest::ObjectCast<qim::ViewportTitle>(kest::ObjectCast<kest::IGenericElement>(element)->GetExternalObject());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetBoundingBox(), box);
    EXPECT_EQ(title->GetOffsetFromViewportLeftDownPoint(), offset);
    kest::IDrawingViewport* viewport = title->GetViewport();
    ASSERT_NE(viewport, nullptr);
    const kest::Vector3d v(10, 20, 0);
    // Moves the viewport by (10, 20, 0). The title keeps its offset from the viewport's corner, so
    // both corners of its box must shift by the same amount and its size must stay.
    viewport->MoveTo(viewport->GetLeftDownPoint() + v);
    document->Regenerate();
    titletest::ExpectBox(title->GetBoundingBox(), box.GetMinPoint() + v, box.GetMaxPoint() + v);
    EXPECT_TRUE(shape->IsVisibleInModelView(title->GetDrawingLayoutModelView()));
    EXPECT_NE(behavior->CreateGrahicsElementShapeInModelView(title->GetDrawingLayoutModelView()), nullptr);
}

// A style and a position type the module gives no name are stored as they
// are and mean what the module says: style 7 draws no title, position 7 is
// kept; the document saves, opens, regenerates and draws the sheet without it.
TEST_F(TitlePersistence, AStyleAndAPositionWithoutANameSaveOpenAndDraw) {
    m_type->SetStyleType(static_cast<qim::ViewportTitleStyle>(7));
    m_title->SetPositionType(static_cast<qim::ViewportTitlePositionType>(7));
    Regenerate();
    const kest::IGraphicsElementShape* drawn = ModelGraphics(m_title);
    // No graphics and graphics without children both count as nothing drawn.
    EXPECT_TRUE(!drawn || drawn->GetChildren().empty());
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), m_path).Succeeded);

    kest::DocumentFileResult opened = kest::DocumentFile::Open(m_path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    kest::IDocument* document = opened.Document.get();
    auto* element = kest::ObjectCast<kest::IGenericElement>(document->GetElement(TitleId()));
    ASSERT_NE(element, nullptr);
    auto* title = kest::ObjectCast<qim::ViewportTitle>(element->GetExternalObject());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(static_cast<int>(title->GetPositionType()), 7);
    // The style was set on the title type but is read through the title, so this also shows that
    // the opened title still finds its type.
    EXPECT_EQ(static_cast<int>(title->GetStyleType()), 7);
    // Gives the regeneration that follows a change to work on in the opened document.
    title->GetViewport()->MoveTo({120, 60, 0});
    document->Regenerate();
    EXPECT_EQ(title->CreateTitleGrep(), nullptr);
    const kest::IDrawingLayout* sheet =
        kest::IDrawingLayoutManager::Get(document, nullptr)->GetDrawingLayout(L"图纸一");
    ASSERT_NE(sheet, nullptr);
    const std::string svg = kest::SvgDrawing::DrawSheet(sheet);
    // Shows that a drawing was made at all; without this, an empty result would also pass the next
    // check. There the closing quote is part of the search, so that id 12 is not found in 123.
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_EQ(svg.find("data-element=\"" + std::to_string(TitleId().AsInt64()) + "\""), std::string::npos) << svg;
    // Writes over the file the document was opened from.
    EXPECT_TRUE(kest::DocumentFile::Save(document, m_path).Succeeded);
}

}  // namespace
