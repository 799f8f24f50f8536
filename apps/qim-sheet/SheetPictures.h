#pragma once
// A document's sheets as picture files, one per sheet, in a format.
#include <string>
#include <vector>

#include "Commands.h"

namespace kest {
class IDocument;
class IDrawingLayout;
}  // namespace kest

namespace qimsheet {

// The formats drawn a file per sheet: "svg", "dxf".
bool IsSheetPictureFormat(const std::string& format);

// Which of a document's sheets to draw: those whose place in the set,
// modulo Count, is Index; so that several workers can share one document.
struct SheetShare {
    int Index = 0;
    int Count = 1;
};

// A sheet to draw: the sheet, its place in the set and its file's name.
struct SheetPicture {
    const kest::IDrawingLayout* Sheet = nullptr;
    int Place = 0;
    std::string FileName;
};

// The document's sheets (of the share) with their files' names ("<name>.svg";
// a name taken twice gets "-2", "-3"); false with the reason for a sheet
// without a view of its own.
bool ListSheetPictures(kest::IDocument* document, const std::string& format, std::vector<SheetPicture>& sheets,
                       std::string& reason, const SheetShare& share = {});

// One sheet in a file-per-sheet format; empty when the format could not
// draw it. Safe on several threads at once for sheets of one document
// nobody edits.
std::string DrawSheetPicture(const SheetPicture& sheet, const std::string& format);

// Why a sheet could not be drawn.
std::string NotDrawnReason(const SheetPicture& sheet, const std::string& format);

// Every sheet of the document (of the share) as a file named after it
// ("<name>.svg", "<name>.dxf"; a name taken twice gets "-2", "-3"). False with
// the reason for a sheet without a view of its own, or one the format could
// not draw. SVG is drawn on `jobs` threads.
bool DrawSheetPictures(kest::IDocument* document, const std::string& format, std::vector<PictureFile>& pictures,
                       std::string& reason, const SheetShare& share = {}, unsigned jobs = 1);

// The document's files in any format: "pdf" gives the whole set as one file
// named after `title`, a page per sheet (all of it in share 0, nothing in
// the others); the others a file per sheet.
bool DrawDocumentPictures(kest::IDocument* document, const std::string& title, const std::string& format,
                          std::vector<PictureFile>& pictures, std::string& reason, const SheetShare& share = {});

}  // namespace qimsheet
