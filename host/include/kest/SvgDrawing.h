#pragma once
#include <string>
#include <vector>

#include "kest/KestApi.h"
#include "kest/Math.h"

namespace kest {

class IDrawingLayout;
class IModelView;

// Draws views as SVG. Sheet coordinates (millimetres, Y up) keep their values
// in the picture with Y negated, so the viewBox is in millimetres with Y down.
class KEST_API SvgDrawing {
public:
    // Margin around what a sheet holds when it gives its paper size.
    static constexpr double PaperMargin = 10.0;

    // What the view shows, element by element as the host collects it (one
    // group per element, tagged with data-element), with `borders` (the
    // viewports' rectangles) on paper of the extent `paper`.
    // An empty paper is the extent of the graphics and borders plus the margin.
    static std::string DrawView(const IModelView* view, const std::vector<Box3d>& borders, const Box3d& paper);

    // A sheet's view with its viewports' borders on its paper (its paper size,
    // else fitting what it holds); empty for a sheet without view.
    static std::string DrawSheet(const IDrawingLayout* sheet);

    // The text with &, <, >, " and ' replaced by entities, and what XML does
    // not allow in a text (NUL and other control characters, bytes that are
    // not UTF-8, surrogates) by U+FFFD, so that the picture stays well-formed.
    static std::string EscapeXml(const std::string& text);
};

}  // namespace kest
