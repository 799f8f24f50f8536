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
}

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

}  // namespace qimsheet
