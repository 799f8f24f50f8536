/*
 * Builds a current sheet document through the API, saves it and then rewrites rows of the saved
 * file with SQL, so that chosen upgraders find old data when the file is opened.
 * BuildSheetDocument records the ids of the elements it makes in a SheetDocument, and
 * WriteOldDocument later uses those ids to find the rows, so both must belong to the same
 * document. The Age value selects the edits and also the upgrader records that are deleted. The
 * SQL helpers share one Database, which keeps the first error and refuses all statements after it.
 */
#include "OldDocuments.h"

#include <sqlite3.h>

#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/ExternalData.h"
#include "kest/GenericElement.h"
#include "kest/ElementParameters.h"
#include "kest/ModelView.h"
#include "kest/Parameter.h"
#include "kest/OwnerCast.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/TextStyle.h"

namespace upgradetest {

// Written the way the tests print a uid: the guid in braces, a space, then the name. The tests
// compare this text directly, so a change of form here breaks them.
const char* const kOldImplementationUid = "{0BADC0DE-0000-4000-8000-000000000001} OldImplementation";
const char* const kUnknownClassId = "0BADC0DE - 0000 - 4000 - 8000 - 000000000002";

namespace {

using Categories = qim::BuiltInCategoryUniIdentities;

// These ids are matched against the id column of doc_upgrader. An upgrader whose row is deleted
// there counts as not yet run and runs at the next open.
const char* const kFrameUpgrader = "{7E5183C8-91CA-36D0-6FF1-41461F1054DD}";
const char* const kTypeUpgrader = "{6AAB9864-05FC-40F3-8DF8-2AC74D825A8C}";
const char* const kTextStyleUpgrader = "{40430573-5BF4-4A6B-B8D8-645340711F6E}";
const char* const kGraphicsUpgrader = "{00782601-3689-4907-ABF9-FE4442E84314}";

// Gives InvalidID when the manager returns no style, and the caller stores that id without
// checking it.
kest::ElementId AddTextStyle(kest::IDocument* doc, const std::wstring& name, double size, uint32_t rgb) {
    qim::TextStyleInput input;
    input.Name = name;
    input.Font = L"宋体";
    input.CharSize = size;
    input.Color.Rgb = rgb;
    const qim::TextStyle* style = qim::TextStyleManager::Get(doc)->AddTextStyle(input);
    return style ? style->GetOwnerElementId() : kest::ElementId::InvalidID;
}

// Makes a model view, a viewport for it on the sheet at `at`, and a title for that viewport. The
// two style ids are read from `ids`, so they must be filled in before the call. Gives InvalidID if
// the viewport or the title cannot be made; the view made before that stays in the document.
kest::ElementId AddTitle(kest::IDocument* doc, kest::IDrawingLayout* sheet, const kest::Vector3d& at,
                         const std::wstring& viewName, const SheetDocument& ids) {
    kest::IModelView* view = kest::IModelView::Create(doc, viewName, L"PlanViewType", 0.01);
    view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {20000, 10000, 0}));
    kest::IDrawingViewport* viewport =
        qim::DrawingLayoutUtils::CreateViewPort(sheet->GetModelView(), view->GetElementId(), at, nullptr);
    if (!viewport) return kest::ElementId::InvalidID;
    qim::ViewportTitleInput input;
    input.Document = doc;
    input.ViewportId = viewport->GetOwnerElement()->GetElementId();
    input.ModelView = sheet->GetModelView();
    input.NameTextStyleId = ids.NameStyle;
    input.RatioTextStyleId = ids.RatioStyle;
    qim::ViewportTitle* title = qim::ViewportTitle::Create(input);
    if (!title) return kest::ElementId::InvalidID;
    // Shown, so that the sheet's drawing has it.
    kest::IElementParameters* parameters = viewport->GetOwnerElement()->GetElementParameters();
    // The changed parameter is passed back to the element with SetParameter. If the parameter is
    // missing or refuses the value, the title is still returned.
    kest::OwnerPtr<kest::IParameter> visible =
        parameters->GetParameterByUid(GetParamDef_ViewportTitleVisibleBuiltInParameter()->GetUid());
    if (visible && visible->SetValueAsBool(true)) parameters->SetParameter(visible.get(), false);
    return title->GetOwnerElementId();
}

// Adds the frame and two contrasts that each differ from it in one respect: an instance of another
// category, and an element of the frame category that is not an instance. An upgrader that tested
// only the category or only the kind of element would change one of them.
void AddFrames(kest::IDocument* doc, kest::IDrawingLayout* sheet, SheetDocument& ids) {
    kest::IInstanceType* type = kest::IInstanceType::Create(doc, L"图框", Categories::BICU_QIM_DRWAING_LAYOUT_FRAME);
    kest::IInstance* instance = type->CreateInstance(L"图框实例", kest::InstanceCreationFlag::Normal,
                                                     kest::ElementCreationOptions::Normal, true);
    // The owner and layout id are set while this pointer still holds the frame; the move below
    // hands the frame to the instance and leaves the pointer empty.
    auto frame = kest::OwnerPtr<qim::DrawingLayoutFrame>(new qim::DrawingLayoutFrame());
    frame->SetOwnerElement(instance);
    frame->SetLayoutId(sheet->GetOwnerElement()->GetElementId());
    // The current uid, which ageing overwrites and the frame upgrader has to restore.
    instance->GetBasicInformation()->SetImplementationUid(qim::IDrawingLayoutFrame::GetImplementationUid());
    instance->GetExternalDataComponent()->SetExternalData(
        L"QvEntityExternalDataId", kest::TransferOwnership<kest::IExternalData>(std::move(frame)));
    ids.Frame = instance->GetElementId();

    kest::IInstanceType* other = kest::IInstanceType::Create(doc, L"详图线", Categories::BICU_DETAIL_LINE);
    ids.OtherInstance = other
                            ->CreateInstance(L"详图线实例", kest::InstanceCreationFlag::Normal,
                                             kest::ElementCreationOptions::Normal, true)
                            ->GetElementId();
    ids.FrameCategoryElement =
        kest::IGenericElement::Create(doc, L"图框图元", Categories::BICU_QIM_DRWAING_LAYOUT_FRAME)->GetElementId();
}

// Adds a title type with its data, a type that has only the title type category, and a type of
// another category. The middle one shows that the category alone must not be enough for the
// upgrader.
void AddTypes(kest::IDocument* doc, SheetDocument& ids) {
    ids.TitleType = qim::IViewportTitleType::Create(doc, L"视口标题类型")->GetElementId();
    kest::IGenericType* bare = kest::IGenericType::Create(doc, L"无数据的标题类型");
    bare->GetBasicInformation()->SetCategoryUid(Categories::BICU_VIEWPORT_TITLE_TYPE);
    ids.BareTitleType = bare->GetElementId();
    kest::IGenericType* other = kest::IGenericType::Create(doc, L"其他类型");
    other->GetBasicInformation()->SetCategoryUid(Categories::BICU_DETAIL_LINE);
    ids.OtherType = other->GetElementId();
}

}  // namespace

// The steps depend on each other: AddTitle reads the style ids, so the text styles come before the
// titles, and Regenerate comes last so that the titles have graphics when the file is saved. The
// caller receives ownership of the document inside the returned struct.
SheetDocument BuildSheetDocument() {
    SheetDocument ids;
    ids.Document = kest::IDocument::Create(L"旧图纸");
    kest::IDocument* doc = ids.Document.get();
    kest::IDrawingLayout* sheet =
        kest::IDrawingLayoutManager::Get(doc, nullptr)->CreateDrawingLayout(L"建施-01", nullptr);
    AddFrames(doc, sheet, ids);
    AddTypes(doc, ids);
    ids.NameStyle = AddTextStyle(doc, L"名称", 5.0, 0xFF0000);
    ids.RatioStyle = AddTextStyle(doc, L"比例", 2.5, 0x0000FF);
    // The three titles start out alike apart from view and position. Ageing then treats them
    // differently: the first loses stored values, the second loses its viewport, and the third
    // keeps its own complete data.
    ids.Title = AddTitle(doc, sheet, {50, 60, 0}, L"一层平面图", ids);
    ids.SecondTitle = AddTitle(doc, sheet, {300, 60, 0}, L"二层平面图", ids);
    ids.ThirdTitle = AddTitle(doc, sheet, {50, 300, 0}, L"三层平面图", ids);
    // This title object is created without a viewport or styles. It only has to give the file an
    // object row whose class can be replaced later.
    kest::IGenericElement* unknown = kest::IGenericElement::Create(doc, L"旧标题", Categories::BICU_VIEWPORT_TITLE);
    unknown->SetExternalObject(
        kest::TransferOwnership<kest::IExternalObject>(kest::OwnerPtr<qim::ViewportTitle>(new qim::ViewportTitle())));
    ids.UnknownTitle = unknown->GetElementId();
    doc->Regenerate();
    return ids;
}

namespace {

// Owns one connection and remembers the first failure, including a failed open. Run returns false
// from then on, so chained calls stop and Error still names the original cause.
class Database {
public:
    explicit Database(const std::string& path) {
        // SQLite usually supplies a handle even when opening fails, so the destructor closes it in
        // either case; closing a null handle does nothing.
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) m_error = "cannot open " + path;
    }
    ~Database() { sqlite3_close(m_db); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool Run(const std::string& sql) {
        if (!m_error.empty()) return false;
        char* message = nullptr;
        // No callback is given, so result rows are dropped. Success means only that the SQL ran:
        // an UPDATE that matches no row also returns true.
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
        m_error = std::string(message ? message : "SQL error") + " in: " + sql;
        // The message was allocated by SQLite and must be released by it, after its text has been
        // copied into m_error.
        sqlite3_free(message);
        return false;
    }
    const std::string& Error() const { return m_error; }

private:
    sqlite3* m_db = nullptr;
    std::string m_error;
};

std::string Id(const kest::ElementId& id) { return std::to_string(id.AsInt64()); }

// The JSON path of the value `name` in a row's data, found through the row's layout.
std::string PathOf(const std::string& table, const std::string& name) {
    // The layout's names form a JSON array and json_each yields each index as key, so a name at
    // index 12 gives '$[12]'. The subquery refers to the outer row's layout, which lets one UPDATE
    // cover rows with different layouts. A name the layout does not have gives NULL.
    return "(SELECT '$[' || j.key || ']' FROM layout l, json_each(l.names) j WHERE l.id = " + table +
           ".layout AND j.value = '" + name + "')";
}

// `value` is inserted as SQL text, so the caller puts quotes around strings and passes numbers
// bare.
bool SetElementValue(Database& db, const kest::ElementId& id, const std::string& name, const std::string& value) {
    return db.Run("UPDATE element SET data = json_set(data, " + PathOf("element", name) + ", " + value +
                  ") WHERE id = " + Id(id));
}

// An element can own several objects, so the slot is needed as well as the element id. `value` is
// SQL text here too.
bool SetObjectValue(Database& db, const kest::ElementId& id, const std::string& slot, const std::string& name,
                    const std::string& value) {
    return db.Run("UPDATE object SET data = json_set(data, " + PathOf("object", name) + ", " + value +
                  ") WHERE element_id = " + Id(id) + " AND slot = '" + slot + "'");
}

// Overwrites the contrasts as well as the real targets, so an upgrader cannot tell them apart by
// the uid. Stops at the first statement that fails.
bool AgeImplementationUids(Database& db, const std::vector<kest::ElementId>& ids) {
    for (const kest::ElementId& id : ids)
        if (!SetElementValue(db, id, "ImplementationUid", std::string("'") + kOldImplementationUid + "'")) return false;
    return true;
}

// Layout version 1 of the title: without ModelViewId (2nd) and the two
// text style ids (13th and 14th), as the titles of that version were stored.
// The other titles keep the current layout.
bool AgeTitleToLayout1(Database& db, const kest::ElementId& title) {
    // json_remove applies its paths from left to right, each to the result of the one before, so
    // the highest index must come first. If '$[1]' were removed first, the values at 12 and 13
    // would move to 11 and 12, and the other two paths would miss them.
    const std::string drop = "'$[13]', '$[12]', '$[1]'";
    const std::string current = "(SELECT id FROM layout WHERE class_name = 'ViewportTitle' AND version = 2)";
    // Both layout ids are stored before the insert because max(id) changes with it: with a highest
    // id of 7 the new one is 8, but asking again afterwards would give 9. The layout is copied
    // only if the three names stand at the expected indexes; otherwise no row is inserted and the
    // EXISTS test leaves the title alone. The old layout is deleted only when no object uses it
    // any more.
    return db.Run("CREATE TEMP TABLE aged AS SELECT " + current + " AS old, (SELECT max(id) + 1 FROM layout) AS new") &&
           db.Run(
               "INSERT INTO layout(id, class_id, class_name, version, names, types) SELECT (SELECT new FROM "
               "aged), class_id, class_name, 1, json_remove(names, " +
               drop + "), json_remove(types, " + drop +
               ") FROM layout WHERE id = (SELECT old FROM aged) AND json_extract(names, '$[1]') = 'ModelViewId' "
               "AND json_extract(names, '$[12]') = 'NameTextStyleId' AND json_extract(names, '$[13]') = "
               "'RatioTextStyleId'") &&
           db.Run("UPDATE object SET layout = (SELECT new FROM aged), data = json_remove(data, " + drop +
                  ") WHERE element_id = " + Id(title) +
                  " AND slot = 'ExternalObject' AND EXISTS (SELECT 1 FROM layout WHERE id = (SELECT new "
                  "FROM aged))") &&
           db.Run(
               "DELETE FROM layout WHERE id = (SELECT old FROM aged) AND NOT EXISTS (SELECT 1 FROM object WHERE "
               "layout = (SELECT old FROM aged))") &&
           db.Run("DROP TABLE aged");
}

// The unknown title's object gets a class no module registers.
bool AgeUnknownTitle(Database& db, const kest::ElementId& id) {
    // The layout is copied under the unknown class rather than renamed in place, because other
    // titles may use the same row. Names and types stay the same, so the stored data still fits
    // the copy. The copy takes the highest id, which is how the second statement finds it.
    const std::string own = "(SELECT layout FROM object WHERE element_id = " + Id(id) + " AND slot = 'ExternalObject')";
    return db.Run(
               "INSERT INTO layout(id, class_id, class_name, version, names, types) SELECT (SELECT max(id) + 1 "
               "FROM layout), '" +
               std::string(kUnknownClassId) +
               "', 'RetiredTitle', 1, names, types FROM "
               "layout WHERE id = " +
               own) &&
           db.Run("UPDATE object SET layout = (SELECT max(id) FROM layout) WHERE element_id = " + Id(id) +
                  " AND slot = 'ExternalObject'");
}

// The text nodes of every title lose their graphics styles; the ratio of `title` gets another node id.
bool AgeTitleTexts(Database& db, const kest::ElementId& title) {
    // Limits both updates to rich text nodes inside a model shape; other nodes keep their values.
    const std::string texts =
        "slot LIKE 'Component:ModelShape/%' AND layout IN (SELECT id FROM layout WHERE "
        "class_name = 'kest::IGraphicsRichText')";
    // The first update has no element filter and so reaches the texts of all titles. The second
    // changes only node 10001 of `title` to 10002, an id the graphics upgrader does not treat as a
    // title text.
    return db.Run("UPDATE object SET data = json_set(data, " + PathOf("object", "GraphicsStyleId") + ", -1) WHERE " +
                  texts) &&
           db.Run("UPDATE object SET data = json_set(data, " + PathOf("object", "NodeId") +
                  ", 10002) WHERE element_id = " + Id(title) + " AND " + texts + " AND json_extract(data, " +
                  PathOf("object", "NodeId") + ") = 10001");
}

// Applies the edits of one age, or all of them for Age::All, and stops at the first failure.
// Statements that ran before a failure remain in the file.
bool AgeRows(Database& db, const SheetDocument& ids, Age age) {
    const bool all = age == Age::All;
    if ((all || age == Age::FrameImplementUid) &&
        !AgeImplementationUids(db, {ids.Frame, ids.OtherInstance, ids.FrameCategoryElement}))
        return false;
    if ((all || age == Age::TitleTypeData) &&
        !AgeImplementationUids(db, {ids.TitleType, ids.BareTitleType, ids.OtherType}))
        return false;
    // The second title is pointed at an element id that the document does not have, so its
    // viewport cannot be found. It stays on the current layout, where the value is looked up by
    // name.
    if ((all || age == Age::TitleTextStyles) &&
        !(SetObjectValue(db, ids.SecondTitle, "ExternalObject", "ViewportElementId", "999999") &&
          AgeTitleToLayout1(db, ids.Title)))
        return false;
    if ((all || age == Age::TitleTextGraphicsStyles) && !AgeTitleTexts(db, ids.Title)) return false;
    // Done for every age, so each old file also checks that an unknown class passes through the
    // upgrade.
    if (!AgeUnknownTitle(db, ids.UnknownTitle)) return false;
    // Only the records of the chosen upgraders go. For TitleTypeData one row is deleted and the
    // other three upgraders still count as done.
    for (const std::string& id : PendingUpgraderIds(age))
        if (!db.Run("DELETE FROM doc_upgrader WHERE id = '" + id + "'")) return false;
    // A file without this key is read as made with old data. With the key present, the title type
    // and text style upgraders would leave their targets unchanged.
    return db.Run("DELETE FROM meta WHERE key = 'current_data'");
}

}  // namespace

// All leaves the switch and reaches the full list, which stands in the order in which the
// upgraders are expected to run.
std::vector<std::string> PendingUpgraderIds(Age age) {
    switch (age) {
        case Age::FrameImplementUid: return {kFrameUpgrader};
        case Age::TitleTypeData: return {kTypeUpgrader};
        case Age::TitleTextStyles: return {kTextStyleUpgrader};
        case Age::TitleTextGraphicsStyles: return {kGraphicsUpgrader};
        case Age::All: break;
    }
    return {kFrameUpgrader, kTypeUpgrader, kTextStyleUpgrader, kGraphicsUpgrader};
}

// All stands for four upgraders and has no single name, so it gives an empty string.
std::wstring UpgraderName(Age age) {
    switch (age) {
        case Age::FrameImplementUid: return L"DrawingLayoutFrameImplementUid数据升级";
        case Age::TitleTypeData: return L"视口标题类型数据升级v2";
        case Age::TitleTextStyles: return L"视口标题文字样式升级v3";
        case Age::TitleTextGraphicsStyles: return L"视口标题文字样式升级v4";
        case Age::All: break;
    }
    return {};
}

// Each age has its own name, so the files can lie side by side in one directory.
std::string FileName(Age age) {
    switch (age) {
        case Age::FrameImplementUid: return "old-frame-implementation.qimdoc";
        case Age::TitleTypeData: return "old-title-type.qimdoc";
        case Age::TitleTextStyles: return "old-title-text-styles.qimdoc";
        case Age::TitleTextGraphicsStyles: return "old-title-graphics-styles.qimdoc";
        case Age::All: break;
    }
    return "old-all.qimdoc";
}

// Only the saved file is aged. The document in memory stays current, so it can be written again
// with another age. `error` is set only on failure.
bool WriteOldDocument(kest::IDocument* document, const SheetDocument& ids, const std::string& path, Age age,
                      std::string& error) {
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(document, path);
    if (!saved.Succeeded) {
        error = kest::ToUtf8(saved.Error);
        return false;
    }
    // Opened after the save has finished and closed by the destructor on return, before the caller
    // opens the file.
    Database db(path);
    if (AgeRows(db, ids, age)) return true;
    error = db.Error();
    return false;
}

}  // namespace upgradetest
