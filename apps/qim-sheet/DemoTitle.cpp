// The demonstration's sheet set, built with the module's operations: three
// sheets with plans, a section and a detail placed as viewports, titles of
// both drawn styles with the preset and default text styles, shown through
// the viewports' parameters, regenerated, drawn as SVG, saved, read back and
// drawn again to check that the pictures did not change.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "CommandLine.h"
#include "Commands.h"
#include "FrameBlock.h"
#include "PaperSize.h"
#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutUtils.h"
#include "QimDrawingLayoutVisibilityFilter.h"
#include "QimViewportTitle.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/Element.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "kest/ParameterPanel.h"
#include "kest/SvgDrawing.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/TextStyle.h"

namespace qimsheet {

namespace {

namespace fs = std::filesystem;

const char* const kDocumentPath = "demo.qimdoc";
const char* const kSheetFolder = "sheets";

// One model view of the set: its name (empty: the next detail name), view
// type, scale, model extent in millimetres, place on its sheet, and whether
// its title is drawn in the indexed style.
struct ViewPlan {
    std::wstring Name;
    const wchar_t* ViewType;
    double Scale;
    double Width;
    double Height;
    kest::Vector3d Position;
    bool Indexed;
};

// A sheet of the set: its name, its standard paper (landscape) and its views.
struct SheetPlan {
    std::wstring Name;
    const char* Paper;
    std::vector<ViewPlan> Views;
};

std::vector<SheetPlan> SheetSet() {
    return {
        {L"建施-01",
         "A1",
         {{L"一层平面图", L"PlanViewType", 0.01, 24000, 15000, {80, 230, 0}, false},
          {L"二层平面图", L"PlanViewType", 0.01, 24000, 15000, {460, 230, 0}, false}}},
        {L"建施-02",
         "A2",
         {{L"三层平面图", L"PlanViewType", 0.01, 24000, 15000, {40, 160, 0}, false},
          {L"1-1剖面图", L"SectionViewType", 0.02, 12000, 7500, {310, 160, 0}, true}}},
        {L"建施-03",
         "A2+1/4",
         {{L"2-2剖面图", L"SectionViewType", 0.02, 10000, 6000, {40, 160, 0}, true},
          {L"", L"DetailViewType", 0.05, 3000, 2400, {290, 160, 0}, true},
          {L"", L"DetailViewType", 0.05, 2000, 2400, {490, 160, 0}, false}}},
    };
}

// Edits one parameter of the element as the property panel does.
bool EditParameter(kest::IElement* element, const std::wstring& name, const std::wstring& value) {
    kest::ParameterPanel panel(element);
    kest::ParameterPanelEntry entry;
    if (!panel.FindEntry(name, entry)) {
        Error("demo") << "the element has no parameter " << kest::ToUtf8(name) << "\n";
        return false;
    }
    const kest::ParameterEditResult edited = panel.Edit(entry.ParameterId, value);
    if (!edited.Succeeded) Error("demo") << kest::ToUtf8(name) << ": " << kest::ToUtf8(edited.Message) << "\n";
    return edited.Succeeded;
}

// The second title type, drawn with the index tag (style 3).
kest::ElementId CreateIndexedType(kest::IDocument* document) {
    qim::IViewportTitleType* type = qim::IViewportTitleType::Create(document, L"视口标题类型-索引");
    if (!type) return kest::ElementId::InvalidID;
    const kest::ElementId id = type->GetElementId();
    if (!EditParameter(document->GetElement(id), L"PD - Viewport Title Style",
                       std::to_wstring(static_cast<int>(qim::ViewportTitleStyle::Style3))))
        return kest::ElementId::InvalidID;
    return id;
}

kest::IDrawingViewport* PlaceView(kest::IDrawingLayout* sheet, kest::IModelView* view, const kest::Vector3d& position) {
    std::wstring error;
    kest::IDrawingViewport* viewport =
        qim::DrawingLayoutUtils::CreateViewPort(sheet->GetModelView(), view->GetElementId(), position, &error);
    if (!viewport) {
        // The host's reason is Chinese: so is the whole message.
        Error("demo") << "无法放置视图“" << kest::ToUtf8(view->GetName()) << "”：" << kest::ToUtf8(error) << "\n";
        return nullptr;
    }
    // The host keeps the code; the panel shows the one the viewport's parameters hold.
    if (!EditParameter(viewport->GetOwnerElement(), L"PD - Viewport Code", viewport->GetCode())) return nullptr;
    return viewport;
}

qim::ViewportTitle* MakeTitle(kest::IDocument* document, kest::IDrawingLayout* sheet, kest::IDrawingViewport* viewport,
                              const kest::ElementId& typeId) {
    qim::ViewportTitleInput input;
    input.Document = document;
    input.ViewportId = viewport->GetOwnerElement()->GetElementId();
    input.ModelView = sheet->GetModelView();
    qim::DrawingLayoutUtils::GetPresetParameters(document, input);
    qim::ViewportTitle* title = qim::ViewportTitle::Create(input);
    if (!title) {
        Error("demo") << "could not create the title of viewport " << input.ViewportId.AsInt64() << "\n";
        return nullptr;
    }
    // A new title takes the document's first type; the indexed ones are switched over.
    auto* element = kest::ObjectCast<kest::IGenericElement>(title->GetOwnerElement());
    kest::IElementBasicInformation* info = element ? element->GetBasicInformation() : nullptr;
    if (typeId.IsValid() && info) info->SetTypeId(typeId);
    return title;
}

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

// A copy of the name text style, 5.0 high and narrower: the preset of the titles made after it.
bool PresetSmallerNames(kest::IDocument* document, qim::ViewportTitle* title) {
    const qim::TextStyle* name = qim::TextStyleManager::Get(document)->GetTextStyle(title->GetNameTextStyleId());
    if (!name) return false;
    qim::TextStyleInput input;
    input.Name = L"黑体_5.0_黑";
    input.Font = name->GetFont();
    input.CharSize = 5.0;
    const qim::TextStyle* added = qim::ITextStyleManager::Get(document)->AddTextStyle(input);
    qim::TextStyle* style = added ? qim::TextStyleManager::Get(document)->GetTextStyle(input.Name) : nullptr;
    if (!style) return false;
    style->SetWidthFactor(0.8);  // the text-style edit
    title->SetNameTextStyleId(added->GetOwnerElement()->GetElementId());
    qim::DrawingLayoutUtils::UpdatePresetParameters(document, title);
    return true;
}

// The sheet's title block in its lower-right corner: inside the frame's
// border on paper, else under the titles.
kest::Vector3d FrameCorner(const kest::IDrawingLayout& sheet) {
    double paperWidth = 0.0, paperHeight = 0.0;
    sheet.GetPaperSize(paperWidth, paperHeight);
    if (paperWidth > 0 && paperHeight > 0) {
        const kest::Box3d border = qimdraw::FrameBorder(paperWidth, paperHeight);
        return {border.GetMaxPoint().X(), border.GetMinPoint().Y(), 0.0};
    }
    double right = 0.0;
    double bottom = 0.0;
    bool first = true;
    for (const kest::IDrawingViewport* viewport : sheet.GetViewports()) {
        double width = 0.0, height = 0.0;
        viewport->GetWidthAndHeight(width, height);
        const kest::Vector3d p = viewport->GetLeftDownPoint();
        right = first ? p.X() + width : std::max(right, p.X() + width);
        bottom = first ? p.Y() : std::min(bottom, p.Y());
        first = false;
    }
    return {right, bottom - 50.0, 0.0};
}

// The sheet's frame: an instance of the frame type with the sheet's code,
// number and scale, its title block drawn.
kest::IInstance* MakeFrame(kest::IDocument* document, const kest::ElementId& frameType, kest::IDrawingLayout* sheet,
                           const std::wstring& code, const std::wstring& number, const std::wstring& scale) {
    qim::DrawingLayoutFrameInput input;
    input.Document = document;
    input.InstanceTypeId = frameType;
    input.AssociatedPlaneId = sheet->GetModelViewId();
    input.CategoryUid = qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME;
    input.Position = FrameCorner(*sheet);
    input.LayoutId = sheet->GetOwnerElement()->GetElementId();
    input.LayoutName = sheet->GetName();
    input.LayoutCode = code;
    qim::IDrawingLayoutFrame* frame = qim::IDrawingLayoutFrame::Create(&input);
    auto* instance = frame ? kest::ObjectCast<kest::IInstance>(document->GetElement(frame->GetElementId())) : nullptr;
    if (!instance) {
        Error("demo") << "could not create the frame of " << kest::ToUtf8(sheet->GetName()) << "\n";
        return nullptr;
    }
    frame->SetLayoutScale(scale);
    if (!SetFrameNumber(instance, number) || !DrawTitleBlock(instance)) {
        Error("demo") << "could not fill in the frame of " << kest::ToUtf8(sheet->GetName()) << "\n";
        return nullptr;
    }
    return instance;
}

// "1:100" when all views of the sheet share the scale, else "见图" (as drawn).
std::wstring SheetScale(const std::set<long>& reciprocals) {
    if (reciprocals.size() != 1) return L"见图";
    return L"1:" + std::to_wstring(*reciprocals.begin());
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

}  // namespace

int RunTitleDemo(kest::IDocument* document, const kest::ElementId& /*typeId*/) {
    const kest::ElementId indexedType = CreateIndexedType(document);
    if (!indexedType.IsValid()) {
        Error("demo") << "could not create the indexed title type\n";
        return 1;
    }
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(document, nullptr);
    kest::IInstanceType* frameType = kest::IInstanceType::Create(
        document, L"图框", qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME);
    if (!frameType) {
        Error("demo") << "could not create the frame type\n";
        return 1;
    }
    const std::vector<SheetPlan> sheetSet = SheetSet();
    std::vector<kest::IDrawingViewport*> viewports;
    std::vector<qim::ViewportTitle*> titles;
    int sheetCount = 0;
    std::cout << "the sheet set:\n";
    for (const SheetPlan& plan : sheetSet) {
        std::wstring refusal = manager ? L"" : L"没有图纸管理器";
        kest::IDrawingLayout* sheet = manager ? manager->CreateDrawingLayout(plan.Name, &refusal) : nullptr;
        if (!sheet) {
            Error("demo") << "无法创建图纸“" << kest::ToUtf8(plan.Name) << "”：" << kest::ToUtf8(refusal) << "\n";
            return 1;
        }
        ++sheetCount;
        qimdraw::PaperSize paper;
        if (qimdraw::FindPaper(plan.Paper, false, paper)) sheet->SetPaperSize(paper.Width, paper.Height);
        // The sheet's view shows only what belongs on a sheet.
        sheet->GetModelView()->SetElementVisibilityFilter(
            kest::OwnerPtr<kest::IElementVisibilityFilter>(new qim::DrawingLayoutVisibilityFilter()));
        // The sheet's code, number and scale are its frame's.
        const std::wstring code =
            qim::DrawingLayoutUtils::GenLayoutCode(document, sheet->GetOwnerElement()->GetElementId());
        std::cout << "sheet " << kest::ToUtf8(code) << " " << kest::ToUtf8(plan.Name) << "\n";
        std::set<long> reciprocals;
        for (const ViewPlan& viewPlan : plan.Views) {
            reciprocals.insert(std::lround(1.0 / viewPlan.Scale));
            const std::wstring name =
                viewPlan.Name.empty() ? qim::DrawingLayoutUtils::GenDoorWindowDetailViewName(document) : viewPlan.Name;
            kest::IModelView* view = kest::IModelView::Create(document, name, viewPlan.ViewType, viewPlan.Scale);
            if (!view) return 1;
            view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {viewPlan.Width, viewPlan.Height, 0}));
            kest::IDrawingViewport* viewport = PlaceView(sheet, view, viewPlan.Position);
            if (!viewport) return 1;
            qim::ViewportTitle* title =
                MakeTitle(document, sheet, viewport, viewPlan.Indexed ? indexedType : kest::ElementId::InvalidID);
            if (!title) return 1;
            if (!EditParameter(viewport->GetOwnerElement(), L"PD - Viewport Title Visible", L"1")) return 1;
            std::cout << "  viewport element " << viewport->GetOwnerElement()->GetElementId().AsInt64() << " code "
                      << kest::ToUtf8(viewport->GetCode()) << ": " << kest::ToUtf8(name)
                      << " 1:" << std::lround(1.0 / viewPlan.Scale) << ", title element "
                      << title->GetOwnerElementId().AsInt64() << " in style " << (viewPlan.Indexed ? 3 : 1) << "\n";
            viewports.push_back(viewport);
            titles.push_back(title);
        }
        const std::wstring number = std::to_wstring(sheetCount) + L"/" + std::to_wstring(sheetSet.size());
        kest::IInstance* frame =
            MakeFrame(document, frameType->GetElementId(), sheet, code, number, SheetScale(reciprocals));
        if (!frame) return 1;
        std::cout << "  frame element " << frame->GetElementId().AsInt64() << ": number " << kest::ToUtf8(number)
                  << ", code " << kest::ToUtf8(code) << ", scale " << kest::ToUtf8(SheetScale(reciprocals))
                  << ", title block at its lower-right corner\n";
        std::cout << "  the next free viewport code is "
                  << kest::ToUtf8(
                         qim::DrawingLayoutUtils::GenViewPortCode(document, sheet->GetModelView()->GetElementId()))
                  << "\n";
        // The first sheet's titles keep the default text styles; the later ones take this preset.
        if (sheetCount == 1 && !PresetSmallerNames(document, titles.front())) {
            Error("demo") << "could not set the preset text style\n";
            return 1;
        }
    }
    document->Regenerate();
    kest::IDrawingViewport* moved = viewports[1];
    moved->MoveTo(moved->GetLeftDownPoint() + kest::Vector3d(10, 20, 0));
    document->Regenerate();
    std::cout << "moved viewport element " << moved->GetOwnerElement()->GetElementId().AsInt64()
              << " by (10, 20) and regenerated\n";
    PrintTitles(document, titles);

    const std::vector<Picture> pictures = DrawSheets(document);
    if (!WritePictures(pictures)) return 1;
    if (const int failed = SaveAndCompare(document, pictures)) return failed;
    std::cout << Count(static_cast<std::size_t>(sheetCount), "sheet") << ", " << Count(viewports.size(), "viewport")
              << ", " << Count(titles.size(), "title") << ", " << Count(pictures.size(), "file") << " written to "
              << (fs::current_path() / kSheetFolder).string() << "\n";
    return 0;
}

}  // namespace qimsheet
