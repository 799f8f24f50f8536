/*
 * Cuts lines and arcs to an upright box in X and Y. ClipLine narrows the segment's parameter range
 * against the four sides and moves the end points. ClipArc splits the arc where its circle meets
 * the sides' lines, keeps the pieces whose middle passes Inside, and joins neighbours again.
 * Neither keeps state between calls.
 */
#include "ViewportClip.h"

#include <algorithm>
#include <cmath>

namespace qimdraw {

namespace {

// The slack keeps an arc's piece whose middle touches an edge from being lost to rounding.
bool Inside(const kest::Box3d& box, double x, double y) {
    constexpr double kSlack = 1e-9;
    return x >= box.GetMinPoint().X() - kSlack && x <= box.GetMaxPoint().X() + kSlack &&
           y >= box.GetMinPoint().Y() - kSlack && y <= box.GetMaxPoint().Y() + kSlack;
}

}  // namespace

// Liang and Barsky: the segment's parameter range narrowed edge by edge.
bool ClipLine(const kest::Box3d& box, kest::Vector3d& from, kest::Vector3d& to) {
    const double dx = to.X() - from.X();
    const double dy = to.Y() - from.Y();
    double t0 = 0.0;
    double t1 = 1.0;
    // For left, right, bottom and top, p is how fast the segment moves outward and q how far
    // inside it starts.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {from.X() - box.GetMinPoint().X(), box.GetMaxPoint().X() - from.X(),
                         from.Y() - box.GetMinPoint().Y(), box.GetMaxPoint().Y() - from.Y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: wholly outside it or not limited by it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Moving inward raises the start, outward lowers the end. From x = -5 to 15 in a box from
        // 0 to 10, t0 is 0.25 and t1 0.75.
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const kest::Vector3d start = from;
    from = kest::Vector3d(start.X() + t0 * dx, start.Y() + t0 * dy, start.Z());
    to = kest::Vector3d(start.X() + t1 * dx, start.Y() + t1 * dy, start.Z());
    return true;
}

// The arc is cut where the circle crosses an edge; each piece between cuts
// is kept when its middle is inside.
std::vector<std::pair<double, double>> ClipArc(const kest::Box3d& box, const kest::Vector3d& centre, double radius,
                                               double start, double sweep) {
    std::vector<double> cuts = {0.0, std::fabs(sweep)};
    const double direction = sweep >= 0 ? 1.0 : -1.0;
    const auto addCrossings = [&](double offset, bool vertical) {
        // The circle never reaches this line, and acos or asin would have no value.
        if (std::fabs(offset) > radius) return;
        const double base = vertical ? std::acos(offset / radius) : std::asin(offset / radius);
        const double angles[2] = {base, vertical ? -base : M_PI - base};
        for (const double angle : angles) {
            // The distance from the start in the arc's own sense, within one turn.
            double along = std::remainder((angle - start) * direction, 2 * M_PI);
            if (along < 0) along += 2 * M_PI;
            if (along > 0 && along < std::fabs(sweep)) cuts.push_back(along);
        }
    };
    addCrossings(box.GetMinPoint().X() - centre.X(), true);
    addCrossings(box.GetMaxPoint().X() - centre.X(), true);
    addCrossings(box.GetMinPoint().Y() - centre.Y(), false);
    addCrossings(box.GetMaxPoint().Y() - centre.Y(), false);
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<double, double>> pieces;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double length = cuts[i + 1] - cuts[i];
        if (length < 1e-12) continue;
        const double middle = start + direction * (cuts[i] + length / 2);
        if (!Inside(box, centre.X() + radius * std::cos(middle), centre.Y() + radius * std::sin(middle))) continue;
        const double from = start + direction * cuts[i];
        // Pieces that meet are one.
        if (!pieces.empty() && std::fabs(pieces.back().first + pieces.back().second - from) < 1e-12) {
            pieces.back().second += direction * length;
            continue;
        }
        pieces.emplace_back(from, direction * length);
    }
    return pieces;
}

}  // namespace qimdraw
