#pragma once
// What the commands of qim-sheet do with an opened document, as the fuzz
// targets of sheets and panels call it; each aborts through Fault on a fault.
#include "kest/Document.h"

namespace qimfuzz {

class InputReader;

// Every sheet drawn; a picture must be well-formed XML.
void DrawSheets(kest::IDocument* document);
// What `qim-sheet list` reads: every sheet, its frame's fields, its viewports,
// their views, codes and title visibility.
void ListSheets(kest::IDocument* document);
// Every element's panel, each entry found again by its shown name.
void ReadPanels(kest::IDocument* document);
// A few edits through the panels, chosen by the input, each followed by what
// `qim-sheet set` does next; a refused edit must leave its panel unchanged.
void EditPanels(kest::IDocument* document, InputReader& in);

}  // namespace qimfuzz
