#pragma once
// A described view's drawing imported into the document as its content.
#include <string>

#include "SetDescription.h"

namespace kest {
class IDocument;
class IModelView;
}  // namespace kest

namespace qimsheet {

// What the build record keeps of a view's drawing: the file as named, its
// units, region and symbol folder, and a digest of the file's bytes, so that
// a changed file is imported again. Empty for a view without drawing.
std::string ContentSignature(const ViewPlan& plan);

// Imports the drawing as the view's content, replacing what it showed
// before; without drawing the view's content is deleted. False with the
// reason, at the description's place, when the drawing cannot be shown.
bool ShowContent(kest::IDocument* document, kest::IModelView& view, const ViewPlan& plan, std::string& error);

}  // namespace qimsheet
