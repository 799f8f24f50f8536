#pragma once
// A document's sheets as one PDF, in sheet-number order.
#include <string>
#include <vector>

namespace kest {
class IDocument;
class IDrawingLayout;
}  // namespace kest

namespace qimsheet {

// The document's sheets by their frames' numbers, numbers compared by their
// digits' values ("2/10" before "10/10"); sheets without a number follow in
// creation order.
std::vector<const kest::IDrawingLayout*> SheetsInNumberOrder(kest::IDocument* document);

// Every sheet of the document on its own page (sheets without a view of
// their own are left out); false with the reason for a set without pages or
// when cairo fails.
bool DrawPdfSet(kest::IDocument* document, const std::string& title, std::string& pdf, std::string& reason);

}  // namespace qimsheet
