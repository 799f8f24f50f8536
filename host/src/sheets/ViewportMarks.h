#pragma once
#include "kest/Document.h"

namespace kest {

// Marks the position data of every viewport that shows the model view: what
// is drawn from a viewport follows the shown view's scale and extent.
void MarkViewportsShowing(IDocument* document, const ElementId& modelViewId);

}  // namespace kest
