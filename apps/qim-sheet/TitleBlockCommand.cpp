// title-block <document> <template.dxf>|--none [--sheet <name>]: draws every
// sheet's title block (or one sheet's) from an office's DXF template, or
// back with the application's own block, and saves. The template is kept in
// the document; the file is not needed afterwards.
#include <iostream>

#include "CommandLine.h"
#include "Commands.h"
#include "FrameBlock.h"
#include "TitleBlockTemplate.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/Element.h"

namespace qimsheet {

namespace {

const char* const kCommand = "title-block";
const char* const kUsage = "<document> <template.dxf>|--none [--sheet <name>]";

struct TitleBlockLine {
    std::string Document;
    std::string Template;  // unused with --none
    bool None = false;
    std::string Sheet;  // empty: every sheet
};

bool ReadLine(const Arguments& arguments, TitleBlockLine& line) {
    size_t words = 0;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--none") {
            line.None = true;
        } else if (arguments[i] == "--sheet" && i + 1 < arguments.size()) {
            line.Sheet = arguments[++i];
        } else if (IsOption(arguments[i])) {
            return false;
        } else {
            (words++ == 0 ? line.Document : line.Template) = arguments[i];
        }
    }
    return words == (line.None ? 1U : 2U);
}

// Viewports of the sheet that the block covers.
void WarnCovered(const kest::IDrawingLayout& sheet, const kest::IInstance* frame) {
    kest::Box3d block;
    if (!TitleBlockBox(frame, block)) return;
    for (const kest::IDrawingViewport* viewport : sheet.GetViewports()) {
        double w = 0, h = 0;
        viewport->GetWidthAndHeight(w, h);
        const kest::Vector3d lo = viewport->GetLeftDownPoint();
        const bool clear = lo.X() + w <= block.GetMinPoint().X() || lo.X() >= block.GetMaxPoint().X() ||
                           lo.Y() + h <= block.GetMinPoint().Y() || lo.Y() >= block.GetMaxPoint().Y();
        if (!clear)
            Error(kCommand) << "sheet " << kest::ToUtf8(sheet.GetName()) << ": the title block covers viewport "
                            << viewport->GetOwnerElement()->GetElementId().AsInt64() << "; move it clear\n";
    }
}

}  // namespace

int RunTitleBlock(const Arguments& arguments) {
    TitleBlockLine line;
    if (!ReadLine(arguments, line))
        return WrongCommandLine(kCommand, "a document and a template (or --none) are needed", kUsage);
    TitleBlockTemplate block;
    std::string error;
    if (!line.None && !ReadTitleBlockTemplate(line.Template, block, error)) {
        Error(kCommand) << error << "; " << line.Document << " is unchanged\n";
        return 1;
    }
    kest::DocumentFileResult opened = kest::DocumentFile::Open(line.Document);
    if (!opened.Succeeded) {
        Error(kCommand) << kest::ToUtf8(opened.Error) << "\n";
        return 1;
    }
    kest::IDocument* document = opened.Document.get();
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(document, nullptr);
    size_t drawn = 0;
    for (const kest::IDrawingLayout* sheet :
         manager ? manager->GetAllDrawingLayouts() : std::vector<kest::IDrawingLayout*>{}) {
        if (!line.Sheet.empty() && kest::ToUtf8(sheet->GetName()) != line.Sheet) continue;
        kest::IInstance* frame = FindFrame(document, sheet->GetOwnerElement()->GetElementId());
        if (!frame || !SetTitleBlockTemplate(frame, line.None ? nullptr : block.Block.get())) continue;
        WarnCovered(*sheet, frame);
        std::cout << "sheet " << kest::ToUtf8(sheet->GetName()) << ": title block "
                  << (line.None ? std::string("of its own") : "from " + line.Template) << "\n";
        ++drawn;
    }
    if (drawn == 0) {
        Error(kCommand) << (line.Sheet.empty() ? "the document has no sheet with a frame"
                                               : "no sheet named \"" + line.Sheet + "\" with a frame")
                        << "; " << line.Document << " is unchanged\n";
        return 1;
    }
    document->Regenerate();
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(document, line.Document);
    if (!saved.Succeeded) {
        Error(kCommand) << kest::ToUtf8(saved.Error) << "\n";
        return 1;
    }
    std::cout << "saved " << line.Document << "\n";
    return 0;
}

}  // namespace qimsheet
