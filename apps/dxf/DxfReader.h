#pragma once
// Reads DXF files with dxflib: ASCII DXF of R12 to R2007 and what dxflib
// reads of them (lines, arcs, circles, ellipses, polylines, texts, inserts,
// blocks, attributes); attribute definitions, which dxflib passes over, are
// taken from the group codes. Other entities (splines, hatches,
// dimensions, solids, images...) are counted, not kept.
#include <map>
#include <string>

#include "DxfDrawing.h"

namespace qimdxf {

struct DxfReadResult {
    bool Succeeded = false;
    // On failure: why, naming the file.
    std::string Error;
    DxfDrawing Drawing;
    // Entities found but not kept, by DXF type ("SPLINE" → 3).
    std::map<std::string, int> Skipped;
};

class DxfReader {
public:
    // The longest file read; past it the file is refused unread.
    static constexpr size_t MaxFileBytes = size_t{256} << 20;

    static DxfReadResult Read(const std::string& path);
};

}  // namespace qimdxf
