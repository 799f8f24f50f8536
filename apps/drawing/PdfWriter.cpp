/*
 * Gathers recorded pages into one PDF held in memory. The first recorded page opens a cairo stream
 * surface, whose output Append adds to m_bytes; later pages are replayed onto the same surface.
 * Finish closes it, which writes out the rest of the file, and then moves the bytes out, so it
 * comes after the last Add.
 */
#include "PdfWriter.h"

#include <cairo-pdf.h>

namespace qimdraw {

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PdfWriter::~PdfWriter() {
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
}

void PdfWriter::Add(const PdfPage& page) {
    if (!page.Recorded()) return;
    if (!m_surface) {
        m_surface = cairo_pdf_surface_create_for_stream(&Append, &m_bytes, page.Width(), page.Height());
        cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, m_title.c_str());
        cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATOR, "qim-sheet");
        m_cr = cairo_create(m_surface);
    }
    // The size must be set before anything is drawn on the page; the surface was created with the
    // first page's.
    cairo_pdf_surface_set_size(m_surface, page.Width(), page.Height());
    ++m_pages;
    // Link targets count pages from 1, hence the increment first.
    const std::string target = "page=" + std::to_string(m_pages);
    cairo_pdf_surface_add_outline(m_surface, CAIRO_PDF_OUTLINE_ROOT, page.Name().c_str(), target.c_str(),
                                  CAIRO_PDF_OUTLINE_FLAG_OPEN);
    cairo_set_source_surface(m_cr, page.Recording(), 0, 0);
    cairo_paint(m_cr);
    cairo_show_page(m_cr);
}

bool PdfWriter::Finish(std::string& pdf, std::string& reason) {
    if (!m_surface) {
        reason = "there is no sheet to draw";
        return false;
    }
    cairo_destroy(m_cr);
    m_cr = nullptr;
    cairo_surface_finish(m_surface);
    // Read after finishing, so that errors in the last writes count, and before the surface is
    // released.
    const cairo_status_t status = cairo_surface_status(m_surface);
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    if (status != CAIRO_STATUS_SUCCESS) {
        reason = cairo_status_to_string(status);
        return false;
    }
    pdf = std::move(m_bytes);
    return true;
}

}  // namespace qimdraw
