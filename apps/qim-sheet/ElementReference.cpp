/*
 * Turns the text a user types for an element into the element itself. FindByReference first tries
 * an id, then splits at the first slash into a sheet and a part of it, and walks on to the frame,
 * viewport, title or title type. The code helpers decide what a sheet or viewport is called, and
 * the searches compare against exactly those results. Lookups return null when nothing matches,
 * and FindByReference then also fills in the problem.
 */
#include "ElementReference.h"

#include <cerrno>
#include <cstdlib>

#include "FrameBlock.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutFrame.h"
#include "QimViewportTitle.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/Element.h"
#include "kest/ElementParameters.h"
#include "kest/GenericElement.h"
#include "kest/Parameter.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace qimsheet {

const char* const kReferenceHelp =
    "<element> is an element id as `qim-sheet list` shows it, or a sheet by its code or name (A1), its frame "
    "(A1/frame), one of its viewports by its code (A1/2), that viewport's title (A1/2/title) or the title's type "
    "(A1/2/title/type)";

namespace {

bool ParseElementId(const std::string& text, kest::ElementId& id) {
    // strtoll would accept leading spaces and a sign, so only plain digits are let through to it.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoll reports overflow through errno and does not clear it on success, so an old value has
    // to be removed first. A number too large for 64 bits is then no id and is tried as a sheet
    // name.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0) return false;
    id = kest::ElementId(value);
    return true;
}

kest::IDrawingLayout* FindSheet(kest::IDocument* document, const std::wstring& name) {
    kest::IDrawingLayoutManager* sheets = kest::IDrawingLayoutManager::Get(document, nullptr);
    if (!sheets) return nullptr;
    // Two full passes, so a code on any sheet wins over a name: if one sheet is named "A2" and a
    // later one has the code "A2", the later one is found.
    for (kest::IDrawingLayout* sheet : sheets->GetAllDrawingLayouts())
        if (SheetCode(document, *sheet) == name) return sheet;
    for (kest::IDrawingLayout* sheet : sheets->GetAllDrawingLayouts())
        if (sheet->GetName() == name) return sheet;
    return nullptr;
}

kest::IElement* FindViewport(const kest::IDrawingLayout& sheet, const std::wstring& code) {
    for (kest::IDrawingViewport* viewport : sheet.GetViewports())
        if (ViewportCode(*viewport) == code) return viewport->GetOwnerElement();
    return nullptr;
}

// True when `text` ends with `suffix` after something else.
bool EndsWith(const std::string& text, const std::string& suffix) {
    // The strict size test demands something before the suffix, so "/title" alone does not count.
    return text.size() > suffix.size() && text.ends_with(suffix);
}

kest::IElement* TypeOf(kest::IDocument* document, const kest::IElement& element) {
    const kest::IElementBasicInformation* information = element.GetBasicInformation();
    return information ? document->GetElement(information->GetTypeId()) : nullptr;
}

// The sentence has no subject, which is left for the caller to put in front: has no sheet "A9".
std::string Missing(const char* kind, const std::string& reference) {
    return std::string("has no ") + kind + " \"" + reference + "\"";
}

}  // namespace

std::wstring SheetCode(kest::IDocument* document, const kest::IDrawingLayout& sheet) {
    const kest::IInstance* frame = FindFrame(document, sheet.GetOwnerElement()->GetElementId());
    const qim::IDrawingLayoutFrame* data = frame ? qim::IDrawingLayoutFrame::Get(frame) : nullptr;
    // The code lives on the sheet's frame. A sheet without a frame, or whose frame has no layout
    // data, goes by its name.
    return data ? data->GetLayoutCode() : sheet.GetName();
}

std::wstring ViewportCode(const kest::IDrawingViewport& viewport) {
    const kest::IElement* element = viewport.GetOwnerElement();
    const kest::IElementParameters* parameters = element ? element->GetElementParameters() : nullptr;
    const kest::IParameterDefinition* definition = GetParamDef_ViewportCodeBuiltInParameter();
    const auto code = parameters && definition ? parameters->GetParameterByUid(definition->GetUid()) : nullptr;
    // The code parameter on the element takes precedence; the viewport's own code serves only when
    // that parameter cannot be found.
    return code ? code->GetValueAsString() : viewport.GetCode();
}

namespace {

const qim::ViewportTitle* TitleOf(kest::IElement* element) {
    const auto* generic = kest::ObjectCast<kest::IGenericElement>(element);
    return generic ? kest::ObjectCast<qim::ViewportTitle>(generic->GetExternalObject()) : nullptr;
}

}  // namespace

// Walks the document's titles on each call. For many viewports, TitlesByViewport does it in one
// pass.
kest::IElement* FindTitle(kest::IDocument* document, const kest::ElementId& viewportId) {
    for (kest::IElement* element :
         document->GetElementsByCategory(qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE)) {
        const qim::ViewportTitle* title = TitleOf(element);
        if (title && title->GetViewportElementId() == viewportId) return element;
    }
    return nullptr;
}

// emplace keeps the first title met for a viewport, the same choice FindTitle makes when there are
// several.
std::unordered_map<int64_t, kest::IElement*> TitlesByViewport(kest::IDocument* document) {
    std::unordered_map<int64_t, kest::IElement*> titles;
    for (kest::IElement* element :
         document->GetElementsByCategory(qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE))
        if (const qim::ViewportTitle* title = TitleOf(element))
            titles.emplace(title->GetViewportElementId().AsInt64(), element);
    return titles;
}

kest::IElement* FindByReference(kest::IDocument* document, const std::string& reference, std::string& problem) {
    // Plain digits mean an id and nothing else: "101" with no such element is reported as missing,
    // not looked up as a sheet code.
    if (kest::ElementId id; ParseElementId(reference, id)) {
        kest::IElement* element = document->GetElement(id);
        if (!element) problem = "has no element " + reference;
        return element;
    }
    // Only the first slash splits, so a viewport code may itself contain slashes. Without one,
    // substr takes the whole reference as the sheet.
    const size_t slash = reference.find('/');
    kest::IDrawingLayout* sheet = FindSheet(document, kest::FromUtf8(reference.substr(0, slash)));
    if (!sheet) {
        problem = Missing("sheet", reference.substr(0, slash));
        return nullptr;
    }
    if (slash == std::string::npos) return sheet->GetOwnerElement();
    std::string rest = reference.substr(slash + 1);
    // Checked before the viewports, so this word always means the sheet's frame.
    if (rest == "frame") {
        kest::IElement* frame = FindFrame(document, sheet->GetOwnerElement()->GetElementId());
        if (!frame) problem = Missing("frame", reference);
        return frame;
    }
    // The last parts name the viewport's title, or the title's type.
    const bool type = EndsWith(rest, "/title/type");
    const bool title = type || EndsWith(rest, "/title");
    // 11 and 6 are the lengths of "/title/type" and "/title"; "2/title/type" shrinks to the
    // viewport code "2".
    if (title) rest.resize(rest.size() - (type ? 11 : 6));
    kest::IElement* viewport = FindViewport(*sheet, kest::FromUtf8(rest));
    if (!viewport) {
        // Quotes the reference only as far as the viewport: for "A1/2/title" the message names
        // "A1/2".
        problem = Missing("viewport", reference.substr(0, slash + 1 + rest.size()));
        return nullptr;
    }
    if (!title) return viewport;
    kest::IElement* found = FindTitle(document, viewport->GetElementId());
    // The type lookup can itself give null, so the check for a problem comes after it.
    if (found && type) found = TypeOf(document, *found);
    if (!found) problem = Missing(type ? "title type" : "title", reference);
    return found;
}

}  // namespace qimsheet
