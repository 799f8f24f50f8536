#pragma once
// Paper for sheets as building drawings use it: the ISO 216 A sizes, the
// lengthened sizes of the national drafting standard, custom sizes, and the
// drawing frame's border inside the paper.
#include <string>
#include <vector>

#include "kest/Math.h"

namespace qimdraw {

// A paper size in millimetres, as laid on the sheet (width along X).
struct PaperSize {
    std::string Name;  // "A1", "A2+1/4"; orientation aside
    double Width = 0;
    double Height = 0;
};

// A0–A4 and their lengthened sizes, landscape (the long side along X).
const std::vector<PaperSize>& StandardPapers();

// The standard paper of the name ("A1", "A3+1/2"), landscape or turned
// upright; false for a name of no standard size.
bool FindPaper(const std::string& name, bool portrait, PaperSize& paper);

// The standard name of a size in either orientation, or "<width>×<height>".
std::string PaperName(double width, double height);

// The frame's margins: 25 mm on the binding (left) side, elsewhere 10 mm for
// paper whose short side is at least A2's, 5 mm for smaller paper.
struct FrameMargins {
    double Binding = 25;
    double Other = 10;
};
FrameMargins MarginsOf(double width, double height);

// The drawing frame's border on paper of the size whose lower-left corner is the sheet's origin.
kest::Box3d FrameBorder(double width, double height);

// The graphics style the frame's border is drawn in, apart from its title block.
inline constexpr const wchar_t* kFrameBorderStyle = L"qimDrawingFrameBorder";

}  // namespace qimdraw
