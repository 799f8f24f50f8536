#pragma once
// Recorded pages emitted, in the order given, as one PDF: a page each at its
// size, an outline entry per page, the fonts their texts use embedded as
// subsets. Used by one thread at a time.
#include <cairo.h>

#include <string>
#include <utility>

#include "PdfPage.h"

namespace qimdraw {

class PdfWriter {
public:
    // `title` is the document's title in the PDF's information.
    explicit PdfWriter(std::string title) : m_title(std::move(title)) {}
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // The page as the next one; a page never recorded is left out.
    void Add(const PdfPage& page);
    // Ends the document; its bytes, or false with cairo's reason (a set without pages is refused).
    bool Finish(std::string& pdf, std::string& reason);

private:
    std::string m_title;
    std::string m_bytes;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    int m_pages = 0;
};

}  // namespace qimdraw
