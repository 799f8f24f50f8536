#pragma once
// Where the views of a sheet go when the description does not say: shelves
// filled left to right from the top of the paper, each view with room for its
// title under it, clear of the title block in the lower-right corner.
#include <string>
#include <vector>

#include "SetDescription.h"

namespace qimsheet {

// The paper a view's viewport and title take: the viewport's size and the band under it.
struct ViewFootprint {
    double Width = 0.0;
    double Height = 0.0;
    double ViewportWidth = 0.0;
    double ViewportHeight = 0.0;
};

// The title's text heights and distances as the description gives them.
ViewFootprint FootprintOf(const ViewSpec& view, const SetDescription& set);

// Sets X and Y of the sheet's unplaced views; the index of the first view
// that finds no room, or -1 when all have their place.
int ArrangeSheet(SheetSpec& sheet, const SetDescription& set);

}  // namespace qimsheet
