// The demonstration's sheet set, as examples/demo-set.toml describes it and
// the set builder makes it with the module's operations: three sheets with
// plans, a section and a detail placed as viewports, titles of both drawn
// styles, shown through the viewports' parameters. One viewport is moved,
// the set regenerated, drawn as SVG, saved, read back and drawn again to
// check that the pictures did not change.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "CommandLine.h"
#include "Commands.h"
#include "DemoSet.h"
#include "QimViewportTitle.h"
#include "SetBuilder.h"
#include "SetDescription.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/Element.h"
#include "kest/GenericElement.h"
#include "kest/SvgDrawing.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/TextStyle.h"

namespace qimsheet {

namespace {

namespace fs = std::filesystem;

const char* const kDocumentPath = "demo.qimdoc";
const char* const kSheetFolder = "sheets";

std::string StyleName(kest::IDocument* document, const kest::ElementId& id) {
    const qim::TextStyle* style = qim::TextStyleManager::Get(document)->GetTextStyle(id);
    return style ? kest::ToUtf8(style->GetName()) : "(none)";
}

// The titles as they are drawn, after the preset and the regeneration changed them.
void PrintTitles(kest::IDocument* document, const std::vector<qim::ViewportTitle*>& titles) {
    std::cout << "the titles' text styles:\n";
    for (qim::ViewportTitle* title : titles)
        std::cout << "  title element " << title->GetOwnerElementId().AsInt64() << " " << kest::ToUtf8(title->GetName())
                  << ": name " << StyleName(document, title->GetNameTextStyleId()) << ", ratio "
                  << StyleName(document, title->GetRatioTextStyleId()) << "\n";
}

using Picture = PictureFile;

std::vector<Picture> DrawSheets(kest::IDocument* document) {
    std::vector<Picture> pictures;
    std::set<std::string> taken;
    kest::IDrawingLayoutManager* sheets = kest::IDrawingLayoutManager::Get(document, nullptr);
    for (const kest::IDrawingLayout* sheet :
         sheets ? sheets->GetAllDrawingLayouts() : std::vector<kest::IDrawingLayout*>{}) {
        const std::string base = SafeFileName(kest::ToUtf8(sheet->GetName()));
        std::string name = base;
        for (int n = 2; taken.count(name); ++n) name = base + "-" + std::to_string(n);
        taken.insert(name);
        pictures.push_back({name + ".svg", kest::SvgDrawing::DrawSheet(sheet)});
    }
    return pictures;
}

bool WritePictures(const std::vector<Picture>& pictures) {
    return WritePictureFiles(kSheetFolder, pictures, "qim-sheet demo: ");
}

// Saves the document, opens the file and draws its sheets again: the same pictures.
int SaveAndCompare(kest::IDocument* document, const std::vector<Picture>& drawn) {
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(document, kDocumentPath);
    if (!saved.Succeeded) {
        Error("demo") << kest::ToUtf8(saved.Error) << "\n";
        return 1;
    }
    std::cout << "saved the sheet set to " << kDocumentPath << " ("
              << Count(static_cast<std::size_t>(saved.Report.ElementsWritten), "element") << ")\n";
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(kDocumentPath);
    if (!opened.Succeeded) {
        Error("demo") << kest::ToUtf8(opened.Error) << "\n";
        return 1;
    }
    const std::vector<Picture> again = DrawSheets(opened.Document.get());
    if (again.size() != drawn.size()) {
        Error("demo") << "the document read back has " << Count(again.size(), "sheet") << ", not " << drawn.size()
                      << "\n";
        return 1;
    }
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (again[i].FileName == drawn[i].FileName && again[i].Svg == drawn[i].Svg) continue;
        Error("demo") << "sheet " << drawn[i].FileName << " is drawn differently after reading the document back\n";
        return 1;
    }
    std::cout << "opened it again and drew the same " << Count(again.size(), "picture") << "\n";
    return 0;
}

// Every title of the document, in creation order.
std::vector<qim::ViewportTitle*> AllTitles(kest::IDocument* document) {
    std::vector<qim::ViewportTitle*> titles;
    for (kest::IElement* element :
         document->GetElementsByCategory(qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE)) {
        auto* generic = kest::ObjectCast<kest::IGenericElement>(element);
        auto* title = generic ? kest::ObjectCast<qim::ViewportTitle>(generic->GetExternalObject()) : nullptr;
        if (title) titles.push_back(title);
    }
    return titles;
}

}  // namespace

int RunTitleDemo(kest::IDocument* document, const kest::ElementId& /*typeId*/) {
    const DescriptionResult description = ReadSetDescription(kDemoSet, kDemoSetPath);
    BuildReport report;
    if (!description.Succeeded || !BuildSet(document, description.Description, report)) {
        Error("demo") << (description.Succeeded ? report.Error : description.Error) << "\n";
        return 1;
    }
    std::cout << "the sheet set, as " << kDemoSetFile << " describes it:\n";
    for (const std::string& line : report.Created) std::cout << line << "\n";
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(document, nullptr);
    const std::vector<kest::IDrawingLayout*> sheets =
        manager ? manager->GetAllDrawingLayouts() : std::vector<kest::IDrawingLayout*>{};
    const std::vector<kest::IDrawingViewport*> viewports =
        sheets.empty() ? std::vector<kest::IDrawingViewport*>{} : sheets.front()->GetViewports();
    if (viewports.size() < 2) {
        Error("demo") << kDemoSetFile << " gives the first sheet no second view to move\n";
        return 1;
    }
    kest::IDrawingViewport* moved = viewports[1];
    moved->MoveTo(moved->GetLeftDownPoint() + kest::Vector3d(10, 20, 0));
    document->Regenerate();
    std::cout << "moved viewport element " << moved->GetOwnerElement()->GetElementId().AsInt64()
              << " by (10, 20) and regenerated\n";
    const std::vector<qim::ViewportTitle*> titles = AllTitles(document);
    PrintTitles(document, titles);

    const std::vector<Picture> pictures = DrawSheets(document);
    if (!WritePictures(pictures)) return 1;
    if (const int failed = SaveAndCompare(document, pictures)) return failed;
    std::cout << Count(sheets.size(), "sheet") << ", " << Count(static_cast<std::size_t>(report.Viewports), "viewport")
              << ", " << Count(titles.size(), "title") << ", " << Count(pictures.size(), "file") << " written to "
              << (fs::current_path() / kSheetFolder).string() << "\n";
    return 0;
}

}  // namespace qimsheet
