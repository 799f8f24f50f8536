#pragma once
// A document's sheets as one PDF, in sheet-number order.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "PdfPage.h"
#include "PdfWriter.h"

namespace kest {
class IDocument;
class IDrawingLayout;
}  // namespace kest

namespace qimsheet {

// The document's sheets by their frames' numbers, numbers compared by their
// digits' values ("2/10" before "10/10"); sheets without a number follow in
// creation order.
std::vector<const kest::IDrawingLayout*> SheetsInNumberOrder(kest::IDocument* document);

// A PDF set whose pages several threads draw at once, in any order: each
// page is recorded by the thread that draws it, and emitted, in page order,
// by the thread that finds the next page ready; so the file's bytes are the
// same however many threads drew it. Sheets without a view of their own are
// left out.
class PdfSetDrawing {
public:
    PdfSetDrawing(kest::IDocument* document, const std::string& title);

    // Pages to draw, one per sheet in number order.
    size_t Pages() const { return m_sheets.size(); }
    // Draws the page and emits every page ready in order; safe on several
    // threads at once, each page drawn once.
    void Draw(size_t page);
    // The file's bytes, once every page was drawn; false with the reason for
    // a set without pages or when cairo fails.
    bool Finish(std::string& pdf, std::string& reason);

private:
    std::vector<const kest::IDrawingLayout*> m_sheets;
    std::mutex m_mutex;
    std::vector<qimdraw::PdfPage> m_recorded;
    std::vector<bool> m_ready;
    size_t m_next = 0;  // the first page not yet emitted
    bool m_emitting = false;
    qimdraw::PdfWriter m_writer;
};

// Every sheet of the document on its own page, drawn on this thread; false
// with the reason for a set without pages or when cairo fails.
bool DrawPdfSet(kest::IDocument* document, const std::string& title, std::string& pdf, std::string& reason);

}  // namespace qimsheet
