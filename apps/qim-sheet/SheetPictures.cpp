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

bool ListSheetPictures(kest::IDocument* document, const std::string& format, std::vector<SheetPicture>& sheets,
                       std::string& reason, const SheetShare& share) {
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(document, nullptr);
    std::set<std::string> taken;
    int index = 0;
    for (const kest::IDrawingLayout* sheet :
         manager ? manager->GetAllDrawingLayouts() : std::vector<kest::IDrawingLayout*>{}) {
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
        sheets.push_back({sheet, index - 1, name + "." + format});
    }
    return true;
}

std::string DrawSheetPicture(const SheetPicture& sheet, const std::string& format) {
    if (format == "dxf") return qimdxf::DrawSheetDxf(*sheet.Sheet, sheet.Place);
    return kest::SvgDrawing::DrawSheet(sheet.Sheet);
}

std::string NotDrawnReason(const SheetPicture& sheet, const std::string& format) {
    return "sheet \"" + kest::StringUtil::TerminalText(kest::ToUtf8(sheet.Sheet->GetName())) +
           "\" could not be drawn as " + format;
}

bool DrawSheetPictures(kest::IDocument* document, const std::string& format, std::vector<PictureFile>& pictures,
                       std::string& reason, const SheetShare& share, unsigned jobs) {
    std::vector<SheetPicture> sheets;
    if (!ListSheetPictures(document, format, sheets, reason, share)) return false;
    // SVG may be drawn on several threads; the DXF writer goes one sheet at a time.
    std::vector<std::string> bytes;
    if (format == "svg") {
        std::vector<const kest::IDrawingLayout*> drawn(sheets.size());
        for (size_t i = 0; i < sheets.size(); ++i) drawn[i] = sheets[i].Sheet;
        bytes = kest::DrawSheets(drawn, jobs);
    }
    for (size_t i = 0; i < sheets.size(); ++i) {
        std::string out = format == "svg" ? std::move(bytes[i]) : DrawSheetPicture(sheets[i], format);
        if (out.empty()) {
            reason = NotDrawnReason(sheets[i], format);
            return false;
        }
        pictures.push_back({sheets[i].FileName, std::move(out)});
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
