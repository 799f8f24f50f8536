#pragma once
// Sheet documents as the demonstration builds them, at a given size: a title
// type, sheets of ten plan views placed as viewports with their titles
// shown, and a frame with its title block (33 elements a sheet).
#include <string>

#include "kest/Document.h"
#include "kest/ElementId.h"

namespace bench {

constexpr int kElementsPerSheet = 33;

struct SheetDocument {
    kest::OwnerPtr<kest::IDocument> Document;
    kest::ElementId FirstTitle;
    int Sheets = 0;
};

// Builds about `elements` elements through the module's operations and regenerates; null on a failure.
SheetDocument BuildSheetDocument(int elements);

}  // namespace bench
