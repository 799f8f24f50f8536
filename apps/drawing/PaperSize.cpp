/*
 * Keeps the table of standard papers and answers questions about it: size by name, name by size,
 * and the drawing frame that fits a size. The table is written by series and flattened once into a
 * landscape list, which both lookups scan in order. The frame functions work from width and height
 * alone, so they serve custom sizes too.
 */
#include "PaperSize.h"

#include <cmath>
#include <cstdio>

namespace qimdraw {

namespace {

constexpr double kTolerance = 0.5;

// The bound is exclusive: 420.4 passes for 420, 420.5 does not.
bool Same(double a, double b) { return std::fabs(a - b) < kTolerance; }

std::string Millimetres(double value) {
    char text[32];
    // Rounds to a tenth, and %g drops trailing zeros: 210.04 gives "210", 210.26 gives "210.3".
    std::snprintf(text, sizeof text, "%g", std::round(value * 10) / 10);
    return text;
}

// A base size and its lengthened long sides with their fractions of that side.
struct Series {
    const char* Name;
    double Long;
    double Short;
    std::vector<std::pair<const char*, double>> Lengthened;
};

const std::vector<Series>& AllSeries() {
    static const std::vector<Series> s_series = {
        {"A0", 1189, 841, {{"1/4", 1486}, {"1/2", 1783}, {"3/4", 2080}, {"1", 2378}}},
        {"A1", 841, 594, {{"1/4", 1051}, {"1/2", 1261}, {"3/4", 1471}, {"1", 1682}, {"5/4", 1892}, {"3/2", 2102}}},
        {"A2",
         594,
         420,
         {{"1/4", 743},
          {"1/2", 891},
          {"3/4", 1041},
          {"1", 1189},
          {"5/4", 1338},
          {"3/2", 1486},
          {"7/4", 1635},
          {"2", 1783},
          {"9/4", 1932},
          {"5/2", 2080}}},
        {"A3",
         420,
         297,
         {{"1/2", 630}, {"1", 841}, {"3/2", 1051}, {"2", 1261}, {"5/2", 1471}, {"3", 1682}, {"7/2", 1892}}},
        {"A4", 297, 210, {}},
    };
    return s_series;
}

}  // namespace

// Each series gives its base size, then its lengthened ones with the short side unchanged: A3
// starts with "A3" 420 by 297, then "A3+1/2" 630 by 297.
const std::vector<PaperSize>& StandardPapers() {
    static const std::vector<PaperSize> s_papers = [] {
        std::vector<PaperSize> papers;
        for (const Series& series : AllSeries()) {
            papers.push_back({series.Name, series.Long, series.Short});
            for (const auto& [fraction, side] : series.Lengthened)
                papers.push_back({std::string(series.Name) + "+" + fraction, side, series.Short});
        }
        return papers;
    }();
    return s_papers;
}

// The name must match exactly, and paper is left untouched when none does.
bool FindPaper(const std::string& name, bool portrait, PaperSize& paper) {
    for (const PaperSize& standard : StandardPapers()) {
        if (standard.Name != name) continue;
        paper = standard;
        // Only the sides swap: "A1" upright becomes 594 by 841 and is still named "A1".
        if (portrait) std::swap(paper.Width, paper.Height);
        return true;
    }
    return false;
}

std::string PaperName(double width, double height) {
    for (const PaperSize& standard : StandardPapers()) {
        if ((Same(standard.Width, width) && Same(standard.Height, height)) ||
            (Same(standard.Width, height) && Same(standard.Height, width)))
            return standard.Name;
    }
    // Custom sizes keep the order given: 500 by 300 gives "500×300", not its turned form.
    return Millimetres(width) + "×" + Millimetres(height);
}

FrameMargins MarginsOf(double width, double height) {
    const double shortSide = std::min(width, height);
    // The tolerance lets slightly short paper pass as A2: 419.6 gets 10 mm, while A3's 297 gets 5
    // mm.
    return {25, shortSide + kTolerance >= 420 ? 10.0 : 5.0};
}

kest::Box3d FrameBorder(double width, double height) {
    const FrameMargins margins = MarginsOf(width, height);
    // The binding margin stays on the left even for upright paper: 210 by 297 gives a border from
    // (25, 5) to (205, 292).
    return kest::Box3d::Create({margins.Binding, margins.Other, 0}, {width - margins.Other, height - margins.Other, 0});
}

}  // namespace qimdraw
