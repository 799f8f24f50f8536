#pragma once
// A sheet's collected strokes and texts written as one DXF file by dxflib.
#include <string>

#include "DxfSheetPainter.h"

namespace qimdxf {

// The DXF file of the sheet: `loose` in model space, `titleBlock` as the
// block "title-block" inserted at its lower-left corner. Empty when dxflib
// could not write.
std::string WriteSheetFile(const qimdraw::SheetPage& page, const DxfSheetPainter::Content& loose,
                           const DxfSheetPainter::Content& titleBlock);

}  // namespace qimdxf
