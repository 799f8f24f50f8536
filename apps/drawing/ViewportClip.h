#pragma once
// Strokes cut to a viewport's box, for formats that cannot clip (DXF) and
// so that every format leaves out the same parts.
#include <utility>
#include <vector>

#include "kest/Math.h"

namespace qimdraw {

// The part of the segment inside the box; false when none is.
bool ClipLine(const kest::Box3d& box, kest::Vector3d& from, kest::Vector3d& to);

// The pieces of the arc (anticlockwise from `start` through `sweep` radians
// when positive) inside the box, as (start, sweep) in the same sense.
std::vector<std::pair<double, double>> ClipArc(const kest::Box3d& box, const kest::Vector3d& centre, double radius,
                                               double start, double sweep);

}  // namespace qimdraw
