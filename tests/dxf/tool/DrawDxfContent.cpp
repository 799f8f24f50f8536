// Every DXF file under the folders given, imported as a view's content and
// drawn in a viewport as SVG and DXF: each is drawn or refused with a reason
// naming it, and the files under a folder given with --must are all drawn.
//     draw-dxf-content [--must <folder>]... <folder>...
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "DxfContent.h"
#include "DxfSheetPainter.h"
#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "kest/SvgDrawing.h"
#include "kest/ViewContent.h"

namespace fs = std::filesystem;

namespace {

bool Under(const std::string& path, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders)
        if (path.rfind(folder, 0) == 0) return true;
    return false;
}

// Drawn in a sheet of its own: a picture holding the viewport's content and a DXF file with its layer.
bool Draw(const std::string& file, std::string& reason) {
    kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"内容");
    qimdxf::DxfContentSource source;
    source.File = file;
    qimdxf::DxfContentResult imported = qimdxf::ImportDxfContent(document.get(), source);
    if (!imported.Succeeded) {
        reason = imported.Error;
        return false;
    }
    kest::IModelView* view = kest::IModelView::Create(document.get(), L"视图", L"PlanViewType", 0.05);
    kest::IViewContent::Create(document.get(), view->GetElementId(), std::move(imported.Graphics));
    kest::IDrawingLayout* sheet =
        kest::IDrawingLayoutManager::Get(document.get(), nullptr)->CreateDrawingLayout(L"图纸", nullptr);
    sheet->CreateViewport(view->GetElementId(), L"1", {10, 10, 0}, nullptr, true);
    document->Regenerate();
    const std::string svg = kest::SvgDrawing::DrawSheet(sheet);
    const std::string dxf = qimdxf::DrawSheetDxf(*sheet, 0);
    reason = svg.find("class=\"viewport-content\"") == std::string::npos ? "no content in the SVG"
             : dxf.find("\ncontent\n") == std::string::npos              ? "no content layer in the DXF"
                                                                         : "";
    return reason.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> must, folders;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--must" && i + 1 < argc)
            must.push_back(argv[++i]);
        else
            folders.push_back(argument);
    }
    if (folders.empty()) {
        std::cerr << "usage: draw-dxf-content [--must <folder>]... <folder>...\n";
        return 2;
    }
    int drawn = 0, refused = 0, failed = 0;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string path = it->path().string();
            if (it->path().extension() != ".dxf" && it->path().extension() != ".DXF") continue;
            std::string reason;
            if (Draw(path, reason)) {
                ++drawn;
                continue;
            }
            ++refused;
            const bool named = reason.rfind(path + ": ", 0) == 0;
            if (!named || Under(path, must)) {
                ++failed;
                std::cout << "FAILED " << path << ": " << reason << "\n";
            }
        }
    }
    std::cout << drawn << " drawn, " << refused << " refused by name, " << failed << " failed\n";
    return failed == 0 && drawn > 0 ? 0 : 1;
}
