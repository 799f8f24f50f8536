// The document upgraders on old documents: each on its own file with the
// rows it must leave alone, the four together, the document's current-data
// flag, and the title graphics upgrade against the next regeneration.
#include <gtest/gtest.h>

#include <map>

#include "DocumentFileFixture.h"
#include "OldDocuments.h"
#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutFrameUpgrade.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "QimViewportTitleTypeUpgrade.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/GraphicsStyle.h"
#include "kest/ModelView.h"
#include "qim/TextGraphicsStyle.h"
#include "qim/TextStyle.h"

namespace upgradetest {
namespace {

using Names = std::vector<std::wstring>;

// In the order the upgraders must run. The tests compare whole vectors, so a different order fails
// as well as a missing name.
const Names kAllFour = {L"DrawingLayoutFrameImplementUid数据升级", L"视口标题类型数据升级v2", L"视口标题文字样式升级v3",
                        L"视口标题文字样式升级v4"};

// Uids are compared as text so that a failed check prints something readable. The form matches
// kOldImplementationUid, and a missing element or missing basic information gives "(none)" instead
// of a crash.
std::string UidText(kest::IDocument* doc, const kest::ElementId& id) {
    const kest::IElement* element = doc->GetElement(id);
    const kest::IElementBasicInformation* info = element ? element->GetBasicInformation() : nullptr;
    if (!info) return "(none)";
    const kest::UniIdentity& uid = info->GetImplementationUid();
    return kest::GuidUtils::ToString(uid.GetGuid()) + " " + uid.GetName();
}

std::string UidText(const kest::UniIdentity& uid) {
    return kest::GuidUtils::ToString(uid.GetGuid()) + " " + uid.GetName();
}

// Gives null when the element is not a generic element or its external object is not a title. The
// title still belongs to the document.
qim::ViewportTitle* TitleOf(kest::IDocument* doc, const kest::ElementId& id) {
    auto* element = kest::ObjectCast<kest::IGenericElement>(doc->GetElement(id));
    return element ? kest::ObjectCast<qim::ViewportTitle>(element->GetExternalObject()) : nullptr;
}

// Gives null as soon as the element, its model shape or the graphics are missing. Tests also
// compare the returned pointers to tell graphics changed in place from graphics that were rebuilt.
const kest::IGraphicsElementShape* ShapeOf(kest::IDocument* doc, const kest::ElementId& id) {
    const kest::IElement* element = doc->GetElement(id);
    const kest::IElementModelShape* modelShape = element ? element->GetElementModelShape() : nullptr;
    return modelShape ? modelShape->GetGraphicsElementShape() : nullptr;
}

// The graphics style names of a title's texts, by node id ("" for none).
std::map<int, std::wstring> TextStyles(kest::IDocument* doc, const kest::ElementId& id) {
    // An empty map means that there is no shape or no text in it, while an entry with an empty
    // name is a text without a graphics style. A title whose ratio alone has no style gives
    // {10000: name, 10001: ""}.
    std::map<int, std::wstring> styles;
    const kest::IGraphicsElementShape* shape = ShapeOf(doc, id);
    if (!shape) return styles;
    for (const kest::IGraphicsNode* node : shape->GetChildren()) {
        if (node->GetType() != kest::GraphicsNodeType::RichText) continue;
        const auto* style = kest::ObjectCast<kest::IGraphicsStyle>(doc->GetElement(node->GetGraphicsStyleId()));
        styles[node->GetId().AsInt()] = style ? style->GetName() : L"";
    }
    return styles;
}

// An id that leads to no text style gives "(none)", so a failed comparison shows that the style is
// missing.
std::wstring TextStyleName(kest::IDocument* doc, const kest::ElementId& id) {
    const qim::TextStyle* style = qim::TextStyle::Get(doc, id);
    return style ? style->GetName() : L"(none)";
}

// Builds a current document for each test and lets OpenOld write it in the wanted age and open the
// result. The original stays in memory, and its element ids also identify the elements in the
// opened copy.
class OldDocumentTest : public qimtest::DocumentFileTest {
protected:
    void SetUp() override {
        DocumentFileTest::SetUp();
        OpenOnce();
        m_ids = BuildSheetDocument();
    }

    // The old document of `age`, opened; `adjust` runs SQL on the file first.
    kest::DocumentFileResult OpenOld(Age age, const std::string& adjust = {}) {
        const std::string path = Path(FileName(age));
        std::string error;
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. A
        // failure does not stop here, so callers check the result or its document before they go
        // on.
        EXPECT_TRUE(WriteOldDocument(m_ids.Document.get(), m_ids, path, age, error)) << error;
        // Runs after the ageing, so it can put back something the ageing removed, such as the
        // current_data row.
        if (!adjust.empty()) Sql(path, adjust);
        // Drops the warnings from building and saving, so that Warnings() afterwards holds only
        // those raised by opening.
        ClearWarnings();
        kest::DocumentFileResult opened = Open(path);
        EXPECT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        return opened;
    }

    // Owns the current document together with the ids that the tests look up.
    SheetDocument m_ids;
};

TEST_F(OldDocumentTest, EachOldDocumentRunsItsUpgradersOnceInOrderAndReopeningRunsNone) {
    // Each age is paired with the names that have to run: one for a single age, and the whole list
    // in order for All.
    const struct {
        Age Kind;
        Names Ran;
    } cases[] = {
        {Age::FrameImplementUid, {kAllFour[0]}},
        {Age::TitleTypeData, {kAllFour[1]}},
        {Age::TitleTextStyles, {kAllFour[2]}},
        {Age::TitleTextGraphicsStyles, {kAllFour[3]}},
        {Age::All, kAllFour},
    };
    // The same document in memory is written once per age, each time under another file name.
    for (const auto& c : cases) {
        SCOPED_TRACE(FileName(c.Kind));
        kest::DocumentFileResult opened = OpenOld(c.Kind);
        ASSERT_TRUE(opened.Succeeded);
        EXPECT_EQ(opened.Report.UpgradersRun, c.Ran);
        EXPECT_TRUE(opened.Report.UpgraderProblems.empty());

        const std::string path = Path(FileName(c.Kind));
        // Saving over the old file must record the upgraders that have just run; without their
        // records they would run again at the next open.
        ASSERT_TRUE(Save(opened.Document.get(), path).Succeeded);
        // The count covers all four names: the upgraders already recorded must stay and the
        // pending ones must be added. Rows gives text, hence "4".
        EXPECT_EQ(Rows(path,
                       "SELECT count(*) FROM doc_upgrader WHERE name IN ('DrawingLayoutFrameImplementUid数据升级', "
                       "'视口标题类型数据升级v2', '视口标题文字样式升级v3', '视口标题文字样式升级v4')"),
                  std::vector<std::string>{"4"});
        kest::DocumentFileResult reopened = Open(path);
        ASSERT_TRUE(reopened.Succeeded);
        EXPECT_TRUE(reopened.Report.UpgradersRun.empty());
        // The unknown class is kept through it all.
        EXPECT_EQ(Rows(path, "SELECT class_name FROM object WHERE element_id = " +
                                 std::to_string(m_ids.UnknownTitle.AsInt64()) + " AND slot = 'ExternalObject'"),
                  std::vector<std::string>{"RetiredTitle"});
    }
}

// All three elements were given the old uid in the file, so a contrast that still has it was left
// alone by the upgrader.
TEST_F(OldDocumentTest, FrameUpgradeGivesFrameInstancesTheirUidAndNothingElse) {
    kest::DocumentFileResult opened = OpenOld(Age::FrameImplementUid);
    kest::IDocument* doc = opened.Document.get();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(UidText(doc, m_ids.Frame), UidText(qim::IDrawingLayoutFrame::GetImplementationUid()));
    // An instance, but not of the frame category.
    EXPECT_EQ(UidText(doc, m_ids.OtherInstance), kOldImplementationUid);
    // Of the frame category, but not an instance.
    EXPECT_EQ(UidText(doc, m_ids.FrameCategoryElement), kOldImplementationUid);
    // Elements that do not qualify are passed over silently.
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(OldDocumentTest, TitleTypeUpgradeGivesTitleTypesWithDataTheirUidAndNothingElse) {
    kest::DocumentFileResult opened = OpenOld(Age::TitleTypeData);
    kest::IDocument* doc = opened.Document.get();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(UidText(doc, m_ids.TitleType), UidText(qim::ViewportTitleType::GetImplementationUid()));
    // It has the right category, so only its missing data keeps it from being changed.
    EXPECT_EQ(UidText(doc, m_ids.BareTitleType), kOldImplementationUid);
    EXPECT_EQ(UidText(doc, m_ids.OtherType), kOldImplementationUid);
}

TEST_F(OldDocumentTest, TextStyleUpgradePointsEveryTitleOnItsSheetAtTheDefaultStyles) {
    kest::DocumentFileResult opened = OpenOld(Age::TitleTextStyles);
    kest::IDocument* doc = opened.Document.get();
    ASSERT_NE(doc, nullptr);
    // Title was stored without the three ids; ThirdTitle had other styles: both rewritten.
    for (const kest::ElementId& id : {m_ids.Title, m_ids.ThirdTitle}) {
        // The file no longer held Title's style ids, while ThirdTitle still had its own; both must
        // end up with the same defaults.
        const qim::ViewportTitle* title = TitleOf(doc, id);
        ASSERT_NE(title, nullptr);
        // The view id was dropped from Title's stored data as well, so the upgrader has to take it
        // from the sheet.
        EXPECT_EQ(title->GetModelViewId(), title->GetDrawingLayout()->GetModelViewId());
        EXPECT_EQ(TextStyleName(doc, title->GetNameTextStyleId()), L"黑体_6.0_黑");
        EXPECT_EQ(TextStyleName(doc, title->GetRatioTextStyleId()), L"黑体_3.0_黑");
    }
    // The title whose viewport is gone keeps what it had; the unknown class is no title.
    const qim::ViewportTitle* lost = TitleOf(doc, m_ids.SecondTitle);
    ASSERT_NE(lost, nullptr);
    // Without a viewport the sheet cannot be reached, so the upgrader skips this title before it
    // touches the styles.
    EXPECT_EQ(lost->GetNameTextStyleId(), m_ids.NameStyle);
    EXPECT_EQ(lost->GetRatioTextStyleId(), m_ids.RatioStyle);
    // The lookup of the missing viewport warns first.
    EXPECT_EQ(Warnings(), (Names{L"pElement为空", L"pDrawingLayout为空", L"pTitle为空"}));
}

TEST_F(OldDocumentTest, GraphicsUpgradeStylesTheKeptTextsByTheirTextStylesAndTheLookSurvivesRegeneration) {
    kest::DocumentFileResult opened = OpenOld(Age::TitleTextGraphicsStyles);
    kest::IDocument* doc = opened.Document.get();
    ASSERT_NE(doc, nullptr);
    // Kept for a pointer comparison after the regeneration. It must not be followed then, as the
    // rebuilt graphics replace it.
    const kest::IGraphicsElementShape* kept = ShapeOf(doc, m_ids.Title);
    ASSERT_NE(kept, nullptr);
    // The text with another node id is left alone.
    EXPECT_EQ(TextStyles(doc, m_ids.Title), (std::map<int, std::wstring>{{10000, L"qimText_名称"}, {10002, L""}}));
    // Both texts of this title have their usual node ids, so both get a style. The style name is
    // "qimText_" followed by the name of the text style.
    EXPECT_EQ(TextStyles(doc, m_ids.SecondTitle),
              (std::map<int, std::wstring>{{10000, L"qimText_名称"}, {10001, L"qimText_比例"}}));
    // Looks up the graphics style made for the name text style; it must carry over the red that
    // BuildSheetDocument gave that style.
    const auto* red = kest::ObjectCast<kest::IGraphicsStyle>(
        doc->GetElement(qim::ITextGraphicsStyleManager::Get(doc)->FindGraphicsStyleId(m_ids.NameStyle)));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetColor(), 0xFF0000u);
    EXPECT_EQ(Warnings(), (Names{L"pGrep为空"}));  // the unknown class's element has no graphics

    // Moving the viewport rebuilds the graphics: the texts keep their styles.
    qim::ViewportTitle* title = TitleOf(doc, m_ids.Title);
    ASSERT_NE(title, nullptr);
    // A shift of 10 is enough to make the next Regenerate draw the title again.
    title->GetViewport()->MoveTo(title->GetViewport()->GetLeftDownPoint() + kest::Vector3d(10, 0, 0));
    doc->Regenerate();
    // A different pointer proves that the graphics really were rebuilt, so the next check does not
    // look at the upgraded shape again.
    EXPECT_NE(ShapeOf(doc, m_ids.Title), kept);
    // The redrawn ratio text has node id 10001 again, so it now has its style too.
    EXPECT_EQ(TextStyles(doc, m_ids.Title),
              (std::map<int, std::wstring>{{10000, L"qimText_名称"}, {10001, L"qimText_比例"}}));
}

TEST_F(OldDocumentTest, AllFourTogetherStyleTheTextsByTheStylesTheTextStyleUpgradeChose) {
    kest::DocumentFileResult opened = OpenOld(Age::All);
    kest::IDocument* doc = opened.Document.get();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(UidText(doc, m_ids.Frame), UidText(qim::IDrawingLayoutFrame::GetImplementationUid()));
    EXPECT_EQ(UidText(doc, m_ids.TitleType), UidText(qim::ViewportTitleType::GetImplementationUid()));
    // The names come from the default text styles, which shows that the text style upgrader ran
    // before the graphics upgrader. ThirdTitle can be checked at once because its node ids were
    // not changed.
    EXPECT_EQ(TextStyles(doc, m_ids.ThirdTitle),
              (std::map<int, std::wstring>{{10000, L"qimText_黑体_6.0_黑"}, {10001, L"qimText_黑体_3.0_黑"}}));
    doc->Regenerate();  // the new text styles re-measure and redraw the titles
    // Title is checked only after the redraw, because until then its ratio text has node id 10002
    // and no style.
    EXPECT_EQ(TextStyles(doc, m_ids.Title),
              (std::map<int, std::wstring>{{10000, L"qimText_黑体_6.0_黑"}, {10001, L"qimText_黑体_3.0_黑"}}));
}

// A document recorded as made with current data: the title type and text
// style upgraders change nothing, the frame and graphics upgraders still run.
TEST_F(OldDocumentTest, ADocumentMadeWithCurrentDataKeepsItsTitleTypesAndTextStyles) {
    // Puts back the row that the ageing deleted, so the file has old data but is marked as
    // current.
    kest::DocumentFileResult opened = OpenOld(Age::All, "INSERT INTO meta VALUES('current_data', 1)");
    kest::IDocument* doc = opened.Document.get();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsCreatedWithCurrentData());
    // The report lists all four, including the two that change nothing because of the flag.
    EXPECT_EQ(opened.Report.UpgradersRun, kAllFour);
    EXPECT_EQ(UidText(doc, m_ids.Frame), UidText(qim::IDrawingLayoutFrame::GetImplementationUid()));
    EXPECT_EQ(UidText(doc, m_ids.TitleType), kOldImplementationUid);
    EXPECT_EQ(TextStyleName(doc, TitleOf(doc, m_ids.ThirdTitle)->GetNameTextStyleId()), L"名称");
    // The graphics upgrader follows the text styles the title still has, here its own and not the
    // defaults.
    EXPECT_EQ(TextStyles(doc, m_ids.ThirdTitle),
              (std::map<int, std::wstring>{{10000, L"qimText_名称"}, {10001, L"qimText_比例"}}));
}

TEST_F(OldDocumentTest, TheCurrentDataFlagIsStoredAndAFileWithoutItIsOld) {
    // A newly created document has the flag from the start.
    EXPECT_TRUE(m_ids.Document->IsCreatedWithCurrentData());
    const std::string path = Path("flag.qimdoc");
    ASSERT_TRUE(Save(m_ids.Document.get(), path).Succeeded);
    EXPECT_EQ(Rows(path, "SELECT value FROM meta WHERE key = 'current_data'"), std::vector<std::string>{"1"});
    EXPECT_TRUE(Open(path).Document->IsCreatedWithCurrentData());
    Sql(path, "DELETE FROM meta WHERE key = 'current_data'");
    EXPECT_FALSE(Open(path).Document->IsCreatedWithCurrentData());
    // The earlier row was deleted, so this insert adds a single row with the value 2. Opening must
    // then fail with an error that names the key, rather than read the value as true or false.
    Sql(path, "INSERT INTO meta VALUES('current_data', 2)");
    const kest::DocumentFileResult damaged = Open(path);
    EXPECT_FALSE(damaged.Succeeded);
    EXPECT_NE(damaged.Error.find(L"current_data"), std::wstring::npos) << kest::ToUtf8(damaged.Error);
}

// The graphics upgrader in memory, on titles the files cannot hold.
class GraphicsUpgradeTest : public qimtest::DocumentTest {
protected:
    // Also called again inside a test to replace the document with a fresh one.
    void SetUp() override {
        DocumentTest::SetUp();
        m_ids = BuildSheetDocument();
    }
    kest::IElement* Element(const kest::ElementId& id) const { return m_ids.Document->GetElement(id); }
    SheetDocument m_ids;
};

// No parameters, no model shape, no graphics: that title is skipped with its
// warning, keeps what it has, and the later titles are upgraded.
TEST_F(GraphicsUpgradeTest, ADamagedTitleIsSkippedAndTheOthersAreUpgraded) {
    // A null Kind keeps the model shape component but takes the graphics out of it; the other two
    // cases remove a whole component.
    const struct {
        const char* Kind;
        std::wstring Warning;
    } cases[] = {
        {kest::IElementParameters::ClassType(), L"pElemParameter为空"},
        {kest::IElementModelShape::ClassType(), L"pModelShape为空"},
        {nullptr, L"pGrep为空"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kest::ToUtf8(c.Warning));
        // Every case starts from a new document, because the one before has been damaged and
        // upgraded.
        SetUp();
        kest::IDocument* doc = m_ids.Document.get();
        kest::IElement* damaged = Element(m_ids.Title);
        if (c.Kind)
            ASSERT_TRUE(damaged->SetComponent(c.Kind, nullptr));
        else
            damaged->GetElementModelShape()->TransferGraphicsElementShape();
        // Null in the last two cases, where the later comparison shows that the upgrader made no
        // new graphics. In the first case it shows that the old shape stayed.
        const kest::IGraphicsElementShape* before = ShapeOf(doc, m_ids.Title);
        ClearWarnings();
        qim::DocUpgradeViewportTitleTextGraphicsStyle_v4(doc);
        // The unknown-class title of the fixture has no graphics either.
        Names expected{c.Warning, L"pGrep为空"};
        // The order matters: the damaged title comes first and the unknown one last. In the third
        // case the same message is expected twice.
        EXPECT_EQ(Warnings(), expected);
        EXPECT_EQ(ShapeOf(doc, m_ids.Title), before);
        for (const kest::ElementId& id : {m_ids.SecondTitle, m_ids.ThirdTitle})
            EXPECT_EQ(TextStyles(doc, id),
                      (std::map<int, std::wstring>{{10000, L"qimText_名称"}, {10001, L"qimText_比例"}}));
    }
}

// The changes land in the shape the element keeps, and are recorded as a change.
TEST_F(GraphicsUpgradeTest, TheKeptShapeIsChangedInPlaceAndRecorded) {
    kest::IDocument* doc = m_ids.Document.get();
    const kest::IGraphicsElementShape* before = ShapeOf(doc, m_ids.Title);
    ASSERT_NE(before, nullptr);
    // Building the document also records changes; clearing them leaves only those made by the
    // upgrader.
    doc->ClearChangeRecords();
    qim::DocUpgradeViewportTitleTextGraphicsStyle_v4(doc);
    EXPECT_EQ(ShapeOf(doc, m_ids.Title), before);
    EXPECT_EQ(TextStyles(doc, m_ids.Title),
              (std::map<int, std::wstring>{{10000, L"qimText_名称"}, {10001, L"qimText_比例"}}));
    // Equal shape pointers alone would not show that the document noticed the edit, so the change
    // record is checked as well.
    EXPECT_EQ(doc->GetChangedElementIds().count(m_ids.Title), 1u);
}

// Without the text graphics style manager every text node is skipped with the warning.
TEST_F(GraphicsUpgradeTest, WithoutTheTextGraphicsStyleManagerTheTextsStayAsTheyAre) {
    kest::IDocument* doc = m_ids.Document.get();
    // Takes the manager away from this document only, before the upgrader asks for it.
    doc->SetService("qim::TextGraphicsStyleManager", nullptr);
    ClearWarnings();
    qim::DocUpgradeViewportTitleTextGraphicsStyle_v4(doc);
    // Three titles with two texts each give six messages, so the upgrader goes on after each
    // skipped text. The unknown title then adds its own warning.
    Names expected(6, L"文字图形样式管理器为空");  // two texts of three titles
    expected.emplace_back(L"pGrep为空");
    EXPECT_EQ(Warnings(), expected);
    // Both texts are still present with their node ids, but neither has a graphics style.
    EXPECT_EQ(TextStyles(doc, m_ids.Title), (std::map<int, std::wstring>{{10000, L""}, {10001, L""}}));
}

// All four upgraders take a void pointer, so one loop can call them through the same function
// type.
TEST(DocUpgraders, WithoutADocumentEachWarnsAndDoesNothing) {
    qimtest::WarningRecorder warnings;
    for (void (*upgrade)(void*) :
         {&qim::DocUpgradeDrawingLayoutFrameForImplementUid, &qim::DocUpgradeViewportTitleType_v2,
          &qim::DocUpgradeViewportTitleTextStyle_v3, &qim::DocUpgradeViewportTitleTextGraphicsStyle_v4}) {
        // Cleared for each upgrader, so that each one must raise exactly this one message itself.
        warnings.Clear();
        upgrade(nullptr);
        EXPECT_EQ(warnings.Messages(), Names{L"pDoc为空"});
    }
}

}  // namespace
}  // namespace upgradetest
