/*
 * Saves the fixture's sheet, opens it again and checks that views, viewport, styles, parameters
 * and title give the same answers as before. Whole object graphs are turned into text or rows
 * first, so one comparison covers many values. Other tests edit the saved file with SQL before
 * opening it, to check the error messages for damaged rows and the handling of unnamed enumeration
 * values. They work on copies of an intact file, so one case does not affect the next.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "SheetFixture.h"
#include "StoredRows.h"
#include "kest/ElementParentReporter.h"
#include "kest/GraphicsStyle.h"

namespace {

using kest::ElementId;

class SheetRoundTrip : public qimtest::SheetFileTest {};

// A graphics tree as text: type, node id, style, box, then the children.
std::string Describe(const kest::IGraphicsNode& node) {
    // Numbers print with the stream's usual six significant digits, so 100.00001 and 100 look
    // alike in this text. It compares the make-up of a tree; exact values need a comparison of
    // their own.
    std::ostringstream out;
    const kest::Box3d box = node.GetBox();
    out << static_cast<int>(node.GetType()) << "#" << node.GetId().AsInt() << " style "
        << node.GetGraphicsStyleId().AsInt64() << " snap " << node.IsSnappable() << " [" << box.GetMinPoint().X() << " "
        << box.GetMinPoint().Y() << " " << box.GetMaxPoint().X() << " " << box.GetMaxPoint().Y() << "]";
    // Children exist on element shapes alone, so other nodes end the recursion. The braces mark
    // the depth: a child that moved to another parent changes the text.
    if (const auto* shape = kest::ObjectCast<kest::IGraphicsElementShape>(&node)) {
        out << " layer " << shape->GetRenderLayer() << " clip " << shape->IsClippable() << " {";
        for (const kest::IGraphicsNode* child : shape->GetChildren()) out << " " << Describe(*child);
        out << " }";
    }
    return out.str();
}

// What a title reads from its document, as text.
std::string Derived(qim::ViewportTitle& title) {
    std::ostringstream out;
    out << kest::ToUtf8(title.GetAssociatedViewName()) << " " << kest::ToUtf8(title.GetAssociatedViewRatio())
        << " name " << title.GetNameCharSize() << " ratio " << title.GetRatioCharSize();
    const kest::IDrawingViewport* viewport = title.GetViewport();
    // Without a viewport the size stays 0 by 0, and the text below says "none" and -1, so a lost
    // link shows up as a difference in the text and not as a crash.
    double width = 0, height = 0;
    if (viewport) viewport->GetWidthAndHeight(width, height);
    out << " viewport " << (viewport ? kest::ToUtf8(viewport->GetCode()) : "none") << " at "
        << (viewport ? viewport->GetLeftDownPoint().X() : -1) << " size " << width << " x " << height;
    const kest::IModelView* sheetView = title.GetDrawingLayoutModelView();
    out << " sheet view " << (sheetView ? kest::ToUtf8(sheetView->GetViewType()) : "none");
    // Built anew from the title on each call and not taken from the stored shape, so it tests
    // whether a reopened title finds everything that it draws from.
    kest::OwnerPtr<kest::IGraphicsElementShape> graphics = title.CreateTitleGrep();
    out << " graphics " << (graphics ? Describe(*graphics) : "none");
    return out.str();
}

// The letter keeps the kind of dependence in the text: a parent with id 12 that turned from strong
// to weak changes S12 to W12. The order of the reported ids counts too.
std::string Parents(const qim::ViewportTitle& title) {
    kest::ElementParentList parents;
    title.ReportParents(parents);
    std::ostringstream out;
    for (const ElementId& id : parents.Strong) out << "S" << id.AsInt64() << " ";
    for (const ElementId& id : parents.Weak) out << "W" << id.AsInt64() << " ";
    return out.str();
}

TEST_F(SheetRoundTrip, TheSheetItsViewsTextStylesAndTitleAnswerTheSameAfterReopening) {
    qim::ViewportTitle* before = Title();
    // All expected values are captured before the save, so nothing the save might do to the
    // document can slip into them.
    const kest::NdbObjectMemoryModelGroupNode values = kest::NdbSchemaAccess::ToNode(before, 1);
    const std::string derived = Derived(*before);
    const std::string parents = Parents(*before);
    // This is the shape stored with the element, as opposed to the graphics that Derived has the
    // title create.
    const std::string shape = Describe(*before->GetOwnerElement()->GetElementModelShape()->GetGraphicsElementShape());
    const auto styleIds = qim::TextStyleManager::Get(m_document.get())->GetTextStyleIds();
    const auto graphicsStyleIds = kest::IGraphicsStyleManager::Get(m_document.get())->GetAllGraphicsStyleIds();

    kest::OwnerPtr<kest::IDocument> reopened = SaveAndOpen("sheet.qimdoc");
    // SaveAndOpen only records a failure and goes on, so the test has to stop here before it uses
    // the document.
    ASSERT_TRUE(reopened);
    qim::ViewportTitle* after = TitleOf(reopened.get(), m_titleId);
    ASSERT_NE(after, nullptr);

    const kest::NdbObjectMemoryModelGroupNode read = kest::NdbSchemaAccess::ToNode(after, 1);
    // Stops the test before the loop if the schema's size changed. A property added to the title
    // needs this number raised.
    ASSERT_EQ(read.Properties.size(), 14u);
    for (size_t i = 0; i < read.Properties.size(); ++i) {
        SCOPED_TRACE(read.Properties[i].Name);
        // Compares by position as well as by value, since both lists come in schema order.
        EXPECT_EQ(read.Properties[i].Value, values.Properties[i].Value);
    }
    EXPECT_EQ(Derived(*after), derived);
    EXPECT_EQ(Parents(*after), parents);
    EXPECT_EQ(Describe(*after->GetOwnerElement()->GetElementModelShape()->GetGraphicsElementShape()), shape);

    // The services answer from the elements read back.
    const qim::TextStyleManager* styles = qim::TextStyleManager::Get(reopened.get());
    // The same ids in the same order, now collected from the elements of the reopened document.
    EXPECT_EQ(styles->GetTextStyleIds(), styleIds);
    const qim::TextStyle* ratio = styles->GetTextStyle(L"比例");
    ASSERT_NE(ratio, nullptr);
    EXPECT_EQ(ratio->GetData().BigFont, L"gbcbig.shx");
    EXPECT_EQ(ratio->GetColor().Rgb, 0xFF0000u);
    EXPECT_EQ(ratio->GetWidthFactor(), 0.8);
    EXPECT_EQ(kest::IGraphicsStyleManager::Get(reopened.get())->GetAllGraphicsStyleIds(), graphicsStyleIds);
    kest::IDrawingLayout* layout =
        kest::IDrawingLayoutManager::Get(reopened.get(), nullptr)->GetDrawingLayout(L"建施-01");
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->GetViewports().size(), 1u);
    // The first document is still alive, so its view can be asked for its id; ids, unlike
    // pointers, compare across documents.
    EXPECT_EQ(layout->GetViewports()[0]->GetModelViewId(), m_view->GetElementId());
    const auto* view = kest::ObjectCast<kest::IModelView>(reopened->GetElement(m_view->GetElementId()));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetViewDirection(), kest::Vector3d::UnitZ);
    EXPECT_EQ(view->GetModelExtent().GetMaxPoint(), kest::Vector3d(20000, 10000, 0));
    EXPECT_EQ(view->GetViewScaleRdId(), m_view->GetViewScaleRdId());

    // Parameters keep their values and bindings their definitions.
    const kest::IElementParameters* parameters = after->GetOwnerElement()->GetElementParameters();
    ASSERT_EQ(parameters->GetStoredParameters().size(), 1u);
    EXPECT_EQ(parameters->GetStoredParameters()[0]->GetValueAsElementId(), m_typeId);
    EXPECT_TRUE(parameters->GetStoredParameters()[0]->GetAttributes() == kest::ParameterAttributes(true, false, true));
    // at(0) throws on an empty list, which fails the test instead of reading past the end.
    const auto& entry = parameters->GetParameterBindings()->GetEntries().at(0);
    // The stored number means something only together with its document's library, so it is turned
    // back into a uid there and compared by GUID with the built-in view scale parameter.
    EXPECT_EQ(reopened->GetParameterDefinitionLibrary()->GetParameterDefinitionUidById(entry.ParameterId).GetGuid(),
              kest::GetParamDef_ViewScaleBuiltInParameter()->GetUid().GetGuid());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SheetRoundTrip, MovingTheViewportRewritesOnlyItsElement) {
    const std::string path = Path("moved.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    // Made after the first save, so that the second has exactly one change to write.
    m_viewport->MoveTo({300, 80, 0});
    const kest::DocumentFileResult saved = Save(m_document.get(), path);
    ASSERT_TRUE(saved.Succeeded) << kest::ToUtf8(saved.Error);
    EXPECT_TRUE(saved.Report.Incremental);
    EXPECT_EQ(saved.Report.ElementsWritten, 1);
    const std::string viewportId = std::to_string(m_viewport->GetOwnerElement()->GetElementId().AsInt64());
    // The property must be found under the viewport's id alone: a copy left under another element
    // would add a second row.
    EXPECT_EQ(Rows(path, "SELECT DISTINCT element_id FROM property WHERE name = 'LeftDownPoint'"),
              std::vector<std::string>{viewportId});

    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    // Reached through the title, whose own element was not rewritten. It finds the viewport by id
    // and so sees the new position.
    EXPECT_EQ(TitleOf(opened.Document.get(), m_titleId)->GetViewport()->GetLeftDownPoint(), kest::Vector3d(300, 80, 0));
}

// A view's directions read back bit for bit: the signs of zeros too, which
// the usual downward view holds.
TEST_F(SheetRoundTrip, AViewsDirectionsReadBackBitForBit) {
    // The first two cases are equal to == and differ in the signs of their zeros: negating UnitZ
    // gives -0.0 where the second case spells out 0.0. The others turn both directions, or one of
    // them, away from the usual pair.
    const struct {
        const char* name;
        kest::Vector3d right, view;
    } cases[] = {
        {"the usual ones", kest::Vector3d::UnitX, -kest::Vector3d::UnitZ},
        {"the usual ones with positive zeros", {1.0, 0.0, 0.0}, {0.0, 0.0, -1.0}},
        {"turned", kest::Vector3d::UnitY, kest::Vector3d::UnitZ},
        {"one of two turned", kest::Vector3d::UnitX, {0.0, -1.0, 0.0}},
    };
    // Bit patterns tell -0.0 from 0.0, which == does not.
    const auto bits = [](const kest::Vector3d& v) {
        return std::vector<uint64_t>{std::bit_cast<uint64_t>(v.X()), std::bit_cast<uint64_t>(v.Y()),
                                     std::bit_cast<uint64_t>(v.Z())};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_view->SetDirections(c.right, c.view);
        // The same file name serves each pass, so after the first one the changed directions go
        // over an existing file.
        kest::OwnerPtr<kest::IDocument> reopened = SaveAndOpen("directions.qimdoc");
        ASSERT_NE(reopened, nullptr);
        const auto* view = kest::ObjectCast<kest::IModelView>(reopened->GetElement(m_view->GetElementId()));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(bits(view->GetRightDirection()), bits(c.right));
        EXPECT_EQ(bits(view->GetViewDirection()), bits(c.view));
    }
}

// Ids of parameter definitions are handed out per document in order of first
// ask: a file read back must save the ids it was read with, whichever of the
// title's objects is read first.
TEST_F(SheetRoundTrip, AReopenedSheetSavesTheRowsItWasReadFrom) {
    const struct {
        const char* name;
        const char* sql;  // applied to the saved file before it is read
    } cases[] = {
        {"as saved", ""},
        {"parameter read after the binding", "UPDATE object SET ord = 99 WHERE slot LIKE 'Component:Parameter%'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string read = Path("read.qimdoc"), first = Path("first.qimdoc"), second = Path("second.qimdoc");
        // Files left from the previous case would otherwise be saved over. Removing a file that
        // does not exist is no error.
        for (const std::string& path : {read, first, second}) std::filesystem::remove(path);
        ASSERT_TRUE(Save(m_document.get(), read).Succeeded);
        // An empty statement means the file is read just as it was saved.
        if (*c.sql) Sql(read, c.sql);
        kest::DocumentFileResult opened = Open(read);
        ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        // The chain is read, first, second: each file is written from a document opened from the
        // one before it.
        ASSERT_TRUE(Save(opened.Document.get(), first).Succeeded);
        kest::DocumentFileResult reopened = Open(first);
        ASSERT_TRUE(reopened.Succeeded) << kest::ToUtf8(reopened.Error);
        ASSERT_TRUE(Save(reopened.Document.get(), second).Succeeded);
        // The first file is compared with the second, not with the one called read, whose rows the
        // second case reordered by hand.
        EXPECT_EQ(qimtest::FileRows(first, qimtest::kStoredRows), qimtest::FileRows(second, qimtest::kStoredRows));
    }
}

// Damage to host objects' rows fails the opening with the file and the element named.
TEST_F(SheetRoundTrip, DamagedHostObjectsFailCleanly) {
    // Version 1 keeps a row for each property, so a plain UPDATE can damage a single name, type or
    // value.
    const std::string good = Path("good.qimdoc");
    ASSERT_TRUE(SaveVersion1(m_document.get(), good).Succeeded);
    // The ids are not constants, so they are read from the document and built into both the
    // statements and the expected messages.
    const std::string viewport = std::to_string(m_viewport->GetOwnerElement()->GetElementId().AsInt64());
    const std::string title = std::to_string(m_titleId.AsInt64());
    struct Case {
        // One piece of damage and a part of the message it must cause; the rest of the message is
        // left open.
        std::string sql;
        std::string expected;
    };
    // The damage ranges from names, types and versions to slots, classes and values. With the
    // shape's class changed to a curve, its rows are read against the curve's properties, and
    // RenderLayer is reported as unknown. The number 1e20 is far beyond the 2147483647 that a
    // 32-bit int can hold.
    const Case cases[] = {
        {"UPDATE property SET name = 'Colour' WHERE name = 'Code'",
         "element " + viewport + ", slot \"ExternalObject\" (kest::IDrawingViewport): unknown property \"Colour\""},
        {"UPDATE property SET value = 'wide' WHERE name = 'Width'",
         "element " + viewport + ", slot \"ExternalObject\""},
        {"UPDATE property SET type = 'double' WHERE name = 'Code'",
         "is stored as \"double\", expected \"std::wstring\""},
        {"UPDATE object SET version = 2 WHERE slot = 'ExternalObject' AND element_id = " + viewport,
         "layout version 2"},
        {"UPDATE object SET slot = 'Component:ModelShape/7' WHERE slot = 'Component:ModelShape/0' AND element_id = " +
             title,
         "element " + title +
             ", slot \"Component:ModelShape/7\" (kest::IGraphicsCurve3d): the element has no such slot"},
        {"UPDATE object SET class_id = 'kest::IGraphicsCurve3d' WHERE slot = 'Component:ModelShape' AND element_id = " +
             title,
         "slot \"Component:ModelShape\" (kest::IGraphicsCurve3d): unknown property \"RenderLayer\""},
        // An integer parameter whose stored number no int can hold.
        {"UPDATE property SET value = 4 WHERE name = 'StorageType' AND element_id = " + title +
             "; UPDATE property SET value = 1e20 WHERE name = 'Number' AND element_id = " + title,
         "slot \"Component:Parameter:0\" (kest::IParameter): a stored value does not fit what it is stored for"},
        // Values the member's type cannot hold.
        {"UPDATE property SET value = 'Spline' WHERE name = 'CurveType' AND element_id = " + title,
         "element " + title +
             ", slot \"Component:ModelShape/0\" (kest::IGraphicsCurve3d): property \"CurveType\" is "
             "not one of the values its type holds"},
        {"UPDATE property SET value = 5 WHERE name = 'StorageType' AND element_id = " + title,
         "(kest::IParameter): property \"StorageType\" is not one of the values its type holds"},
        {"UPDATE property SET value = 77 WHERE name = 'ProcessType' AND element_id = " + title,
         "(kest::IParameter): property \"ProcessType\" is not one of the values its type holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::string path = Path("damaged.qimdoc");
        // Each case starts again from the intact file, so damage never adds up and the message
        // belongs to this statement.
        std::filesystem::copy_file(good, path, std::filesystem::copy_options::overwrite_existing);
        Sql(path, c.sql);
        const kest::DocumentFileResult opened = Open(path);
        // EXPECT lets the two checks below run as well, so a failure also shows the message that
        // was given.
        EXPECT_FALSE(opened.Succeeded);
        const std::string error = kest::ToUtf8(opened.Error);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// Sets the stored number of property `name` in every object that has it.
std::string SetStored(int fileVersion, const std::string& name, int value) {
    const std::string v = std::to_string(value);
    // In version 1 the value has a row of its own and can be found by name directly.
    if (fileVersion == 1) return "UPDATE property SET value = " + v + " WHERE name = '" + name + "'";
    // Version 2 holds names and values in two arrays with matching positions, and json_each gives
    // an element's zero-based position as its key. For names that begin "pOwnerElement",
    // "StyleType", the key of StyleType is 1, so the value to replace is at '$[1]'.
    const std::string index =
        "(SELECT j.key FROM layout l, json_each(l.names) j WHERE l.id = object.layout AND "
        "j.value = '" +
        name + "')";
    // The condition leaves out objects whose layout lacks the name. For them the subquery gives
    // NULL, and so would the path joined from it.
    return "UPDATE object SET data = json_set(data, '$[' || " + index + " || ']', " + v + ") WHERE " + index +
           " IS NOT NULL";
}

// A stored enumeration opens with the number it holds, inside its type's
// values or not, in either file version and through an older layout of the
// title: the module says what an unnamed value means.
TEST_F(SheetRoundTrip, AnEnumerationOpensWithTheNumberItHoldsNamedOrNot) {
    // One intact file for each layout, saved once and copied for each case below.
    const std::string good1 = Path("good1.qimdoc"), good2 = Path("good2.qimdoc");
    ASSERT_TRUE(SaveVersion1(m_document.get(), good1).Succeeded);
    ASSERT_TRUE(Save(m_document.get(), good2).Succeeded);
    // The title in layout version 1, without the properties version 2 added.
    const std::string titleV1 =
        "; UPDATE object SET version = 1 WHERE class_name = 'ViewportTitle';"
        "DELETE FROM property WHERE name IN ('ModelViewId', 'NameTextStyleId', 'RatioTextStyleId') AND "
        "(element_id, object_ord) IN (SELECT element_id, ord FROM object WHERE class_name = 'ViewportTitle')";
    // The aging statement defaults to empty, so most rows can leave it out.
    struct Case {
        int fileVersion;
        const char* property;
        int value;
        std::string aging = {};
    };
    // Named and unnamed numbers, negative ones included, run in both layouts. The aged rows use
    // file version 1, because their statement deletes rows from the property table.
    const Case cases[] = {
        {2, "PositionType", 0},
        {2, "PositionType", 2},
        {2, "PositionType", 77},
        {2, "PositionType", -1},
        {2, "StyleType", 0},
        {2, "StyleType", 2},
        {2, "StyleType", 3},
        {1, "PositionType", 77},
        {1, "StyleType", -5},
        {1, "PositionType", 0, titleV1},
        {1, "PositionType", 77, titleV1},
    };
    for (const Case& c : cases) {
        const std::string trace = std::to_string(c.fileVersion) + " " + c.property + " " + std::to_string(c.value) +
                                  (c.aging.empty() ? "" : " in an older layout");
        SCOPED_TRACE(trace);
        const std::string path = Path("enumeration.qimdoc");
        std::filesystem::copy_file(c.fileVersion == 1 ? good1 : good2, path,
                                   std::filesystem::copy_options::overwrite_existing);
        // The value is set first and the title aged afterwards. SetStored ends without a
        // semicolon, which is why the aging text begins with one. PositionType is not among the
        // properties it deletes, so the new value survives.
        Sql(path, SetStored(c.fileVersion, c.property, c.value) + c.aging);
        const kest::DocumentFileResult opened = Open(path);
        ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        qim::ViewportTitle* read = TitleOf(opened.Document.get(), m_titleId);
        ASSERT_NE(read, nullptr);
        // Both sides are compared as int, because a number such as 77 has no enumerator to compare
        // with.
        const int held = std::string(c.property) == "PositionType" ? static_cast<int>(read->GetPositionType())
                                                                   : static_cast<int>(read->GetStyleType());
        EXPECT_EQ(held, c.value);
    }
}

// A value the module takes is saved: the save succeeds and opens with it.
TEST_F(SheetRoundTrip, AnEnumerationOutsideItsTypesValuesIsSavedAsItIs) {
    // The number goes in through the setter this time, not through SQL, so the writing side is
    // tested: it must neither refuse the value nor replace it.
    Title()->SetPositionType(static_cast<qim::ViewportTitlePositionType>(3));
    kest::OwnerPtr<kest::IDocument> reopened = SaveAndOpen("saved.qimdoc");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(static_cast<int>(TitleOf(reopened.get(), m_titleId)->GetPositionType()), 3);
}

}  // namespace
