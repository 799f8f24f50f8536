#include "SheetPictures.h"

#include <set>

#include "DxfSheetPainter.h"
#include "PdfSet.h"
#include "kest/Diagnostics.h"
#include "kest/DrawingLayout.h"
#include "kest/SheetDrawings.h"
#include "kest/StringUtil.h"
#include "kest/SvgDrawing.h"

namespace qimsheet {

bool IsSheetPictureFormat(const std::string& format) { return format == "svg" || format == "dxf"; }

bool DrawSheetPictures(kest::IDocument* document, const std::string& format, std::vector<PictureFile>& pictures,
                       std::string& reason, const SheetShare& share, unsigned jobs) {
    kest::IDrawingLayoutManager* sheets = kest::IDrawingLayoutManager::Get(document, nullptr);
    std::set<std::string> taken;
    std::vector<const kest::IDrawingLayout*> drawn;
    std::vector<int> places;
    const size_t first = pictures.size();
    int index = 0;
    for (const kest::IDrawingLayout* sheet :
         sheets ? sheets->GetAllDrawingLayouts() : std::vector<kest::IDrawingLayout*>{}) {
        const std::string shown = kest::ToUtf8(sheet->GetName());
        std::string name = SafeFileName(shown);
        for (int n = 2; taken.count(name); ++n) name = SafeFileName(shown) + "-" + std::to_string(n);
        taken.insert(name);
        if (!sheet->GetModelView()) {
            reason = "sheet \"" + kest::StringUtil::TerminalText(shown) + "\" has no view of its own (its view " +
                     std::to_string(sheet->GetModelViewId().AsInt64()) + " is missing or not a view)";
            return false;
        }
        if (index++ % share.Count != share.Index) continue;
        drawn.push_back(sheet);
        places.push_back(index - 1);
        pictures.push_back({name + "." + format, std::string()});
    }
    // SVG may be drawn on several threads; the DXF writer goes one sheet at a time.
    std::vector<std::string> bytes;
    if (format == "svg") bytes = kest::DrawSheets(drawn, jobs);
    for (size_t i = 0; i < drawn.size(); ++i) {
        std::string& out = pictures[first + i].Svg;
        out = format == "dxf" ? qimdxf::DrawSheetDxf(*drawn[i], places[i]) : std::move(bytes[i]);
        if (!out.empty()) continue;
        reason = "sheet \"" + kest::StringUtil::TerminalText(kest::ToUtf8(drawn[i]->GetName())) +
                 "\" could not be drawn as " + format;
        return false;
    }
    return true;
}

bool DrawDocumentPictures(kest::IDocument* document, const std::string& title, const std::string& format,
                          std::vector<PictureFile>& pictures, std::string& reason, const SheetShare& share) {
    if (format != "pdf") return DrawSheetPictures(document, format, pictures, reason, share);
    if (share.Index != 0) return true;
    std::string pdf;
    if (!DrawPdfSet(document, title, pdf, reason)) return false;
    pictures.push_back({SafeFileName(title) + ".pdf", std::move(pdf)});
    return true;
}

}  // namespace qimsheet
