#pragma once
// The elements of a sheet set as a drafter names them.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace kest {
class ElementId;
class IDocument;
class IDrawingLayout;
class IDrawingViewport;
class IElement;
}  // namespace kest

namespace qimsheet {

// How the usage texts describe a reference.
extern const char* const kReferenceHelp;

// The element a reference names: an element id ("16"); a sheet by its code
// or, for a sheet without frame, its name ("A1"); the sheet's frame
// ("A1/frame"); one of its viewports by its code ("A1/2"); that viewport's
// title ("A1/2/title") or the title's type ("A1/2/title/type"). Null, with why in `problem` (naming the reference),
// when none.
kest::IElement* FindByReference(kest::IDocument* document, const std::string& reference, std::string& problem);

// The sheet's code: its frame's, else the sheet's name.
std::wstring SheetCode(kest::IDocument* document, const kest::IDrawingLayout& sheet);
// The viewport's code as its parameter holds it.
std::wstring ViewportCode(const kest::IDrawingViewport& viewport);
// The element of the viewport's title, or null.
kest::IElement* FindTitle(kest::IDocument* document, const kest::ElementId& viewportId);
// Every title's element by its viewport's element id, found in one pass.
std::unordered_map<int64_t, kest::IElement*> TitlesByViewport(kest::IDocument* document);

}  // namespace qimsheet
