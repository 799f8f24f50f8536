#pragma once
// Where the views of a sheet go when the description does not say: shelves
// filled left to right from the top of the frame's border, each view with
// room for its title under it, clear of the title block in the border's
// lower-right corner.
#include <string>
#include <vector>

#include "SetDescription.h"
#include "kest/Math.h"

namespace qimsheet {

// The paper a view's viewport and title take: the viewport's size and the band under it.
struct ViewFootprint {
    double Width = 0.0;
    double Height = 0.0;
    double ViewportWidth = 0.0;
    double ViewportHeight = 0.0;
};

// What of the paper views may take: inside the frame's border, and the title
// block (with its office fields) in the border's lower-right corner.
struct SheetArea {
    kest::Box3d Border;
    kest::Box3d Block;
};
// A template's block is `blockWidth` by `blockHeight`; 0 for the own block.
SheetArea AreaOf(const SheetPaper& paper, double blockWidth = 0.0, double blockHeight = 0.0);

// The title's text heights and distances as the description gives them.
ViewFootprint FootprintOf(const ViewPlan& view, const SetDescription& set);

// Sets X and Y of the sheet's unplaced views; the index of the first view
// that finds no room, or -1 when all have their place.
int ArrangeSheet(SheetPlan& sheet, const SetDescription& set);

}  // namespace qimsheet
