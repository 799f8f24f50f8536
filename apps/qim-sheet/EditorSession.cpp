/*
 * Answers the page's questions about one open document and applies its edits, moves, undo, redo
 * and save. Public calls take the mutex and then work through helpers that expect it to be held,
 * since the mutex is not recursive. Edit and Move go through ApplyEdit and ApplyMove, which change
 * the document, regenerate it and raise the version; only after success is the change recorded for
 * undo. Replay sends recorded changes through the same two helpers, so undo and redo obey the same
 * checks as a first edit. Successful answers carry the version, the dirty flag and the undo and
 * redo flags.
 */
#include "EditorSession.h"

#include <cmath>
#include <set>

#include "FrameBlock.h"
#include "PanelPresentations.h"
#include "QimDrawingLayoutFrame.h"
#include "QimViewportTitle.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/Element.h"
#include "kest/ElementTransformation.h"
#include "kest/GenericElement.h"
#include "kest/ParameterPanel.h"
#include "kest/SvgDrawing.h"

namespace qimsheet {

namespace {

using nlohmann::json;

// Enough to step back through a working session, bounded so a long one does not grow without end.
constexpr size_t kUndoDepth = 200;
// A move further than this is a mistake of the client, not a drag on a sheet.
constexpr double kMaxDisplacement = 100000.0;

// Any status other than 200 also tells Edit, Move and Replay to leave the undo and redo lists as
// they are.
EditorReply Refuse(int status, const std::string& message) { return {status, json{{"error", message}}}; }

// Titles, viewports and sheets are external objects carried by a generic element, hence the two
// casts here and in the next two helpers. Null means the element is of another kind.
qim::ViewportTitle* TitleOf(kest::IElement* element) {
    auto* generic = kest::ObjectCast<kest::IGenericElement>(element);
    return generic ? kest::ObjectCast<qim::ViewportTitle>(generic->GetExternalObject()) : nullptr;
}

kest::IDrawingViewport* ViewportOf(kest::IElement* element) {
    auto* generic = kest::ObjectCast<kest::IGenericElement>(element);
    return generic ? kest::ObjectCast<kest::IDrawingViewport>(generic->GetExternalObject()) : nullptr;
}

kest::IDrawingLayout* SheetOf(kest::IElement* element) {
    auto* generic = kest::ObjectCast<kest::IGenericElement>(element);
    return generic ? kest::ObjectCast<kest::IDrawingLayout>(generic->GetExternalObject()) : nullptr;
}

// Unlike titles and viewports, a frame is an instance. What marks it is the layout frame data
// attached to it, so other instances give null.
kest::IInstance* FrameOf(kest::IElement* element) {
    auto* instance = kest::ObjectCast<kest::IInstance>(element);
    return instance && qim::IDrawingLayoutFrame::Get(instance) ? instance : nullptr;
}

// What the page may select and drag.
const char* KindOf(kest::IElement* element) {
    // These words match the "kind" values of the JSON below. Null means the element is not one
    // that ApplyMove will move.
    if (TitleOf(element)) return "title";
    if (ViewportOf(element)) return "viewport";
    if (FrameOf(element)) return "frame";
    return nullptr;
}

// Order is left, bottom, right, top in sheet coordinates; Z is dropped.
json BoxJson(const kest::Box3d& box) {
    return json::array({box.GetMinPoint().X(), box.GetMinPoint().Y(), box.GetMaxPoint().X(), box.GetMaxPoint().Y()});
}

json ViewportJson(kest::IDrawingViewport* viewport) {
    double width = 0;
    double height = 0;
    viewport->GetWidthAndHeight(width, height);
    const kest::Vector3d corner = viewport->GetLeftDownPoint();
    // The viewport gives a corner and a size, and the page gets two corners: (10, 20) with 100 by
    // 50 becomes [10, 20, 110, 70].
    return {{"id", viewport->GetOwnerElement()->GetElementId().AsInt64()},
            {"kind", "viewport"},
            {"box", json::array({corner.X(), corner.Y(), corner.X() + width, corner.Y() + height})}};
}

json TitleJson(int64_t id, qim::ViewportTitle* title) {
    const kest::Vector3d grip = title->GetGripPointPosition();
    return {{"id", id},
            {"kind", "title"},
            {"box", BoxJson(title->GetBoundingBox())},
            {"grip", json::array({grip.X(), grip.Y()})},
            {"viewport", title->GetViewportElementId().AsInt64()}};
}

// The frame is picked by its title block, not by the border around the whole sheet.
json FrameJson(int64_t id, const kest::IInstance* frame) {
    json element = {{"id", id}, {"kind", "frame"}};
    kest::Box3d box;
    // Without a title block box the "box" member is left out, so a reader of this JSON must allow
    // for a frame that has none.
    if (TitleBlockBox(frame, box)) element["box"] = BoxJson(box);
    return element;
}

// The ids of the elements the picture drew, in drawing order: what the sheet shows, without scanning the document.
std::vector<int64_t> DrawnElements(const std::string& svg) {
    static const std::string tag = "data-element=\"";
    std::vector<int64_t> ids;
    for (size_t at = svg.find(tag); at != std::string::npos; at = svg.find(tag, at)) {
        // Stepping past the tag puts `at` on the first digit and also makes the next search start
        // further on, which is what ends the loop.
        at += tag.size();
        int64_t id = 0;
        bool digits = false;
        // Builds the number digit by digit: "42" goes 4, then 4 * 10 + 2. The flag tells a real id
        // 0 from an attribute with no leading digits, which is skipped.
        for (; at < svg.size() && svg[at] >= '0' && svg[at] <= '9'; ++at, digits = true) id = id * 10 + (svg[at] - '0');
        if (digits) ids.push_back(id);
    }
    return ids;
}

json EntryJson(const kest::ParameterPanelEntry& entry) {
    return {{"id", entry.ParameterId},
            {"name", kest::ToUtf8(entry.ShownName)},
            {"definition", entry.DefinitionUid.GetName()},
            {"group", kest::ToUtf8(entry.GroupName)},
            {"value", kest::ToUtf8(entry.ValueText)},
            {"readOnly", !entry.IsModifiable}};
}

// A hidden entry counts as absent, so an edit can reach only the parameters that Panel lists. The
// entry is copied out, which ApplyEdit relies on for the old value.
bool FindById(const kest::ParameterPanel& panel, int parameterId, kest::ParameterPanelEntry& found) {
    for (const kest::ParameterPanelEntry& entry : panel.GetEntries()) {
        if (entry.ParameterId != parameterId || !entry.IsVisible) continue;
        found = entry;
        return true;
    }
    return false;
}

}  // namespace

// Takes over the document; the path is fixed here and is the one Save writes to.
EditorSession::EditorSession(kest::OwnerPtr<kest::IDocument> document, std::string path)
    : m_document(std::move(document)), m_path(std::move(path)) {}

// Takes no lock: the caller must already hold m_mutex.
json EditorSession::StateJson() const {
    return {{"version", m_version}, {"dirty", m_dirty}, {"canUndo", !m_undo.empty()}, {"canRedo", !m_redo.empty()}};
}

// Called with the lock held, after a change has been applied and regenerated. Undo and redo pass
// through here too, so the version rises with them and never goes back.
void EditorSession::Changed() {
    ++m_version;
    m_dirty = true;
}

EditorReply EditorSession::State() {
    // Reads lock as well, because httplib may run handlers on several threads and an edit could be
    // under way.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return {200, StateJson()};
}

bool EditorSession::IsDirty() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_dirty;
}

EditorReply EditorSession::Sheets() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A document without a layout manager gives an empty list, not an error.
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(m_document.get(), nullptr);
    json sheets = json::array();
    for (const kest::IDrawingLayout* sheet :
         manager ? manager->GetAllDrawingLayouts() : std::vector<kest::IDrawingLayout*>{})
        sheets.push_back(
            {{"id", sheet->GetOwnerElement()->GetElementId().AsInt64()}, {"name", kest::ToUtf8(sheet->GetName())}});
    json body = StateJson();
    body["sheets"] = sheets;
    return {200, body};
}

EditorReply EditorSession::Sheet(int64_t sheetId) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // An id that belongs to something other than a sheet gets the same 404 as an unknown one.
    kest::IDrawingLayout* sheet = SheetOf(m_document->GetElement(kest::ElementId(sheetId)));
    if (!sheet) return Refuse(404, "no sheet " + std::to_string(sheetId));
    json body = StateJson();
    body["id"] = sheetId;
    body["name"] = kest::ToUtf8(sheet->GetName());
    body["svg"] = kest::SvgDrawing::DrawSheet(sheet);
    json elements = json::array();
    for (kest::IDrawingViewport* viewport : sheet->GetViewports()) elements.push_back(ViewportJson(viewport));
    // Viewports come from the sheet's own list, while titles and the frame are found through the
    // ids in the picture, so the SVG must be in the body before this loop. get_ref reads it there
    // without copying it. Drawn elements of other kinds are passed over.
    for (int64_t id : DrawnElements(body["svg"].get_ref<const std::string&>())) {
        kest::IElement* element = m_document->GetElement(kest::ElementId(id));
        if (qim::ViewportTitle* title = TitleOf(element))
            elements.push_back(TitleJson(id, title));
        else if (kest::IInstance* frame = FrameOf(element))
            elements.push_back(FrameJson(id, frame));
    }
    body["elements"] = elements;
    return {200, body};
}

EditorReply EditorSession::Panel(int64_t elementId) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    kest::IElement* element = m_document->GetElement(kest::ElementId(elementId));
    if (!element) return Refuse(404, "no element " + std::to_string(elementId));
    json entries = json::array();
    for (const kest::ParameterPanelEntry& entry : kest::ParameterPanel(element, &ModulePresentations()).GetEntries())
        if (entry.IsVisible) entries.push_back(EntryJson(entry));
    json body = StateJson();
    body["id"] = elementId;
    const char* kind = KindOf(element);
    // Elements that cannot be dragged still have a panel; their kind is an empty text.
    body["kind"] = kind ? kind : "";
    body["parameters"] = entries;
    return {200, body};
}

// Expects the lock to be held and records no history, so that Edit and Replay can share it.
// `before` may be null and is written only when the edit succeeds.
EditorReply EditorSession::ApplyEdit(int64_t elementId, int parameterId, const std::wstring& value,
                                     std::wstring* before) {
    kest::IElement* element = m_document->GetElement(kest::ElementId(elementId));
    if (!element) return Refuse(404, "no element " + std::to_string(elementId));
    kest::ParameterPanel panel(element, &ModulePresentations());
    kest::ParameterPanelEntry entry;
    if (!FindById(panel, parameterId, entry))
        return Refuse(404, "element " + std::to_string(elementId) + " has no parameter " + std::to_string(parameterId));
    // The parameter exists but cannot be changed, hence 409 rather than the 404 of an unknown one.
    if (!entry.IsModifiable) return Refuse(409, kest::ToUtf8(entry.ShownName) + " is read-only");
    const kest::ParameterEditResult edited = panel.Edit(parameterId, value);
    if (!edited.Succeeded) return Refuse(409, kest::ToUtf8(edited.Message));
    // `entry` was copied before panel.Edit ran, so it still holds the old text.
    if (before) *before = entry.ValueText;
    // A frame's title block shows its values: drawn again after an edit.
    if (kest::IInstance* frame = FrameOf(element)) DrawTitleBlock(frame);
    m_document->Regenerate();
    Changed();
    return {200, StateJson()};
}

EditorReply EditorSession::ApplyMove(int64_t elementId, const kest::Vector3d& displacement) {
    kest::IElement* element = m_document->GetElement(kest::ElementId(elementId));
    if (!element) return Refuse(404, "no element " + std::to_string(elementId));
    // MoveElement takes any element, so this check is what limits moves to the kinds the page can
    // select.
    if (!KindOf(element))
        return Refuse(409, "element " + std::to_string(elementId) + " is not a title, viewport or frame");
    if (!kest::MoveElement(element, displacement))
        return Refuse(409, "element " + std::to_string(elementId) + " did not move");
    m_document->Regenerate();
    Changed();
    return {200, StateJson()};
}

EditorReply EditorSession::Edit(int64_t elementId, int parameterId, const std::string& valueUtf8) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    Change change;
    change.Element = elementId;
    change.ParameterId = parameterId;
    change.After = kest::FromUtf8(valueUtf8);
    // Fills change.Before on success. A refused edit returns before either list is touched, so
    // earlier undo and redo steps stay usable.
    EditorReply reply = ApplyEdit(elementId, parameterId, change.After, &change.Before);
    if (reply.Status != 200) return reply;
    m_undo.push_back(change);
    // Drops the oldest step: the 201st change pushes out the first and leaves 200.
    if (m_undo.size() > kUndoDepth) m_undo.erase(m_undo.begin());
    // Undone steps were recorded against the state before this change, so they can no longer be
    // redone on top of it.
    m_redo.clear();
    return {200, StateJson()};
}

EditorReply EditorSession::Move(int64_t elementId, double dx, double dy) {
    // Comparisons with NaN are false, so the limit tests alone would let it through; isfinite
    // catches it. Exactly 100000 is still accepted. No shared state is read, so this can run
    // before the lock.
    if (!std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) > kMaxDisplacement ||
        std::fabs(dy) > kMaxDisplacement)
        return Refuse(400, "the displacement must be finite and within " + std::to_string(kMaxDisplacement) + " mm");
    const std::lock_guard<std::mutex> lock(m_mutex);
    Change change;
    change.Element = elementId;
    change.IsMove = true;
    change.Displacement = kest::Vector3d(dx, dy, 0);
    EditorReply reply = ApplyMove(elementId, change.Displacement);
    if (reply.Status != 200) return reply;
    m_undo.push_back(change);
    if (m_undo.size() > kUndoDepth) m_undo.erase(m_undo.begin());
    m_redo.clear();
    return {200, StateJson()};
}

// Undo applies the inverse of the last change through the same panel and move paths; redo applies it again.
EditorReply EditorSession::Replay(std::vector<Change>& from, std::vector<Change>& to, bool forward) {
    // The caller holds the lock. Each replay shifts one step between the lists, so together they
    // never exceed kUndoDepth and need no trimming here.
    if (from.empty()) return Refuse(409, forward ? "nothing to redo" : "nothing to undo");
    const Change& change = from.back();
    // A move by (5, -2) is undone by (-5, 2). An edit has no sign and picks its old or new text
    // instead.
    const double sign = forward ? 1.0 : -1.0;
    EditorReply reply =
        change.IsMove ? ApplyMove(change.Element, change.Displacement * sign)
                      : ApplyEdit(change.Element, change.ParameterId, forward ? change.After : change.Before, nullptr);
    // On refusal the step stays on top of its list, so the same undo or redo can be tried again.
    if (reply.Status != 200) return reply;
    // `change` refers to the last item of `from`, so it must be copied before pop_back destroys
    // it.
    to.push_back(change);
    from.pop_back();
    return {200, StateJson()};
}

EditorReply EditorSession::Undo() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return Replay(m_undo, m_redo, false);
}

EditorReply EditorSession::Redo() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return Replay(m_redo, m_undo, true);
}

EditorReply EditorSession::Save() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(m_document.get(), m_path);
    // A failed save leaves the dirty flag and the version unchanged.
    if (!saved.Succeeded) return Refuse(500, kest::ToUtf8(saved.Error));
    m_dirty = false;
    // The dirty flag is part of the state, so the version rises although the document's content
    // did not change. The undo list is kept, so steps made before a save can still be undone.
    ++m_version;
    return {200, StateJson()};
}

}  // namespace qimsheet
