#pragma once
// Builds a described sheet set into a document through the module, as a host
// application does, and on a later build brings the document up to a changed
// description without undoing what the user edited since.
//
// The rule: sheets are matched by their number, views by their name on the
// sheet (an unnamed detail view by its place among the sheet's unnamed views),
// title types and text styles by their names. The document keeps, in a build
// record, each value the last build wrote. A value is written again only when
// the description now says something else than the record: a value the user
// changed since (a title renamed, a viewport moved) stays while the
// description leaves that value as it was. Nothing is deleted.
#include <string>
#include <vector>

#include "SetDescription.h"

namespace kest {
class IDocument;
class IDrawingLayout;
class IDrawingViewport;
}  // namespace kest

namespace qimsheet {

struct BuildReport {
    // What the build made, in order: "sheet A1 建施-01", "  viewport element 13 …".
    std::vector<std::string> Created;
    // What it changed in elements it had made before.
    std::vector<std::string> Updated;
    int Sheets = 0;
    int Viewports = 0;
    std::string Error;  // set when the build stopped
};

// Builds the set into the document and regenerates it once; false with the
// report's error when the host or the module refused something.
bool BuildSet(kest::IDocument* document, const SetDescription& set, BuildReport& report);

// The pieces of a build for the editing commands; null with the report's
// error when refused. A sheet with its frame numbered `number` and no views:
kest::IDrawingLayout* AddSheet(kest::IDocument* document, const SheetPlan& sheet, const std::wstring& number,
                               BuildReport& report);
// A view placed on the sheet at its X and Y, with its title shown:
kest::IDrawingViewport* AddView(kest::IDocument* document, kest::IDrawingLayout& sheet, const ViewPlan& view,
                                BuildReport& report);

// The sheet's scale as its frame shows it ("1:100", "见图" for several, "-" for none), and that written to its frame.
std::wstring SheetScaleOf(kest::IDocument* document, const kest::IDrawingLayout& sheet);
bool SetSheetScale(kest::IDocument* document, const kest::IDrawingLayout& sheet);

}  // namespace qimsheet
