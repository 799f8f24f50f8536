// Strokes cut to a viewport's box.
#include <gtest/gtest.h>

#include <cmath>

#include "ViewportClip.h"

namespace {

using kest::Vector3d;
constexpr double kPi = 3.14159265358979323846;
const kest::Box3d kBox = kest::Box3d::Create({0, 0, 0}, {10, 10, 0});

// ClipLine shortens its two end points in place and returns whether anything is left. The corner
// case follows y = x + 10, which meets the box at (0, 10) alone, and is still kept as a line of no
// length.
TEST(ViewportClip, LinesKeepTheirPartInsideTheBox) {
    const struct {
        const char* Case;
        Vector3d From, To;
        bool Kept;
        Vector3d KeptFrom, KeptTo;
    } cases[] = {
        {"inside", {1, 1, 0}, {9, 2, 0}, true, {1, 1, 0}, {9, 2, 0}},
        {"across", {-5, 5, 0}, {15, 5, 0}, true, {0, 5, 0}, {10, 5, 0}},
        {"through a corner", {-1, 9, 0}, {2, 12, 0}, true, {0, 10, 0}, {0, 10, 0}},
        {"outside", {-5, 11, 0}, {15, 11, 0}, false, {}, {}},
        {"pointing away", {12, 0, 0}, {15, 5, 0}, false, {}, {}},
    };
    for (const auto& c : cases) {
        Vector3d from = c.From, to = c.To;
        ASSERT_EQ(qimdraw::ClipLine(kBox, from, to), c.Kept) << c.Case;
        if (!c.Kept) continue;
        EXPECT_NEAR((from - c.KeptFrom).Length(), 0, 1e-9) << c.Case;
        EXPECT_NEAR((to - c.KeptTo).Length(), 0, 1e-9) << c.Case;
    }
}

// Each piece is a start angle and a signed sweep. In "out and back in" the top edge is 2 above the
// centre of a radius 4 arc, so it is crossed where the sine is 2 / 4, at 5π/6 and π/6. The
// clockwise arc thus runs π to 5π/6, then π/6 to 0.
TEST(ViewportClip, ArcsKeepThePiecesInsideTheBoxTurningTheirWay) {
    const struct {
        const char* Case;
        Vector3d Centre;
        double Radius, Start, Sweep;
        std::vector<std::pair<double, double>> Pieces;
    } cases[] = {
        {"inside", {5, 5, 0}, 2, 0, 2 * kPi, {{0, 2 * kPi}}},
        {"a circle about a corner", {0, 0, 0}, 5, 0, 2 * kPi, {{0, kPi / 2}}},
        {"clockwise about a corner", {0, 0, 0}, 5, 2 * kPi, -2 * kPi, {{2 * kPi - 1.5 * kPi, -kPi / 2}}},
        // Out through the top edge and back: two pieces.
        {"out and back in", {5, 8, 0}, 4, kPi, -kPi, {{kPi, -kPi / 6}, {kPi / 6, -kPi / 6}}},
        {"outside", {20, 20, 0}, 3, 0, 2 * kPi, {}},
    };
    for (const auto& c : cases) {
        const auto pieces = qimdraw::ClipArc(kBox, c.Centre, c.Radius, c.Start, c.Sweep);
        ASSERT_EQ(pieces.size(), c.Pieces.size()) << c.Case;
        for (size_t i = 0; i < pieces.size(); ++i) {
            // Starts are compared modulo a full turn, since 0 and 2π are the same direction;
            // sweeps must match exactly in sign and size.
            EXPECT_NEAR(std::remainder(pieces[i].first - c.Pieces[i].first, 2 * kPi), 0, 1e-9) << c.Case;
            EXPECT_NEAR(pieces[i].second, c.Pieces[i].second, 1e-9) << c.Case;
        }
    }
}

}  // namespace
