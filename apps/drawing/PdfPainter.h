#pragma once
// Sheets as pages of one PDF, drawn with cairo and pango: each page its
// paper's size at true scale, texts in the fonts the host measured with
// (embedded as subsets), an outline entry per sheet.
#include <memory>
#include <string>

#include "SheetPainter.h"

namespace qimdraw {

class PdfPainter final : public SheetPainter {
public:
    // `title` is the document's title in the PDF's information.
    explicit PdfPainter(const std::string& title);
    ~PdfPainter() override;
    PdfPainter(const PdfPainter&) = delete;
    PdfPainter& operator=(const PdfPainter&) = delete;

    void BeginSheet(const SheetPage& page) override;
    void EndSheet() override;
    void Line(SheetLayer layer, const kest::Vector3d& from, const kest::Vector3d& to, const Pen& pen) override;
    void Arc(SheetLayer layer, const kest::Vector3d& centre, double radius, double startAngle, double sweep,
             const Pen& pen) override;
    void Rectangle(SheetLayer layer, const kest::Box3d& box, const Pen& pen) override;
    void Text(SheetLayer layer, const SheetText& text) override;
    void BeginClip(const kest::Box3d& box) override;
    void EndClip() override;

    // Ends the document; its bytes, or false with cairo's reason (a set without pages is refused).
    bool Finish(std::string& pdf, std::string& reason);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace qimdraw
