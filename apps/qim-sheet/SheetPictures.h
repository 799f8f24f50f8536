#pragma once
// A document's sheets as picture files, one per sheet, in a format.
#include <string>
#include <vector>

#include "Commands.h"

namespace kest {
class IDocument;
}

namespace qimsheet {

// The formats drawn a file per sheet: "svg", "dxf".
bool IsSheetPictureFormat(const std::string& format);

// Every sheet of the document as a file named after it ("<name>.svg",
// "<name>.dxf"; a name taken twice gets "-2", "-3"). False with the reason
// for a sheet without a view of its own, or one the format could not draw.
bool DrawSheetPictures(kest::IDocument* document, const std::string& format, std::vector<PictureFile>& pictures,
                       std::string& reason);

// The document's files in any format: "pdf" gives the whole set as one file
// named after `title`, a page per sheet; the others a file per sheet.
bool DrawDocumentPictures(kest::IDocument* document, const std::string& title, const std::string& format,
                          std::vector<PictureFile>& pictures, std::string& reason);

}  // namespace qimsheet
