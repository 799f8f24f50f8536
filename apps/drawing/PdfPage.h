#pragma once
// A sheet drawn with cairo and pango for a PDF page, recorded rather than
// emitted: its paper's size at true scale, texts in the fonts the host
// measured with. Pages are recorded on any thread and emitted in order
// onto one PDF (PdfWriter), so that drawing a set's pages runs in parallel
// while the file's bytes do not depend on which thread drew which page.
#include <cairo.h>

#include <string>

#include "SheetPainter.h"

namespace qimdraw {

// A recorded page: what its sheet draws, in points, and the name its
// outline entry shows.
class PdfPage {
public:
    PdfPage() = default;
    ~PdfPage();
    PdfPage(PdfPage&& other) noexcept;
    PdfPage& operator=(PdfPage&& other) noexcept;
    PdfPage(const PdfPage&) = delete;
    PdfPage& operator=(const PdfPage&) = delete;

    // False for a page never recorded (a sheet without a view of its own).
    bool Recorded() const { return m_recording != nullptr; }
    const std::string& Name() const { return m_name; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    cairo_surface_t* Recording() const { return m_recording; }

private:
    friend class PdfPageRecorder;
    std::string m_name;
    double m_width = 0;
    double m_height = 0;
    cairo_surface_t* m_recording = nullptr;
};

// Records one sheet (BeginSheet to EndSheet) into a page. Texts are laid out
// with fonts of the calling thread's own.
class PdfPageRecorder final : public SheetPainter {
public:
    PdfPageRecorder() = default;
    ~PdfPageRecorder() override;
    PdfPageRecorder(const PdfPageRecorder&) = delete;
    PdfPageRecorder& operator=(const PdfPageRecorder&) = delete;

    void BeginSheet(const SheetPage& page) override;
    void EndSheet() override;
    void Line(SheetLayer layer, const kest::Vector3d& from, const kest::Vector3d& to, const Pen& pen) override;
    void Arc(SheetLayer layer, const kest::Vector3d& centre, double radius, double startAngle, double sweep,
             const Pen& pen) override;
    void Rectangle(SheetLayer layer, const kest::Box3d& box, const Pen& pen) override;
    void Text(SheetLayer layer, const SheetText& text) override;
    void BeginClip(const kest::Box3d& box) override;
    void EndClip() override;

    // The page recorded since BeginSheet; an empty page when none was begun.
    PdfPage Take();

private:
    PdfPage m_page;
    cairo_t* m_cr = nullptr;
};

}  // namespace qimdraw
