// The demonstration's sheet, built with the module's operations: a model view
// placed as a viewport, its title made with the preset text styles, shown
// through the viewport's parameters, regenerated, saved and read back.
#include <iostream>

#include "Commands.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewportTitle.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementStatus.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "kest/ParameterPanel.h"
#include "kest/ViewGraphics.h"
#include "qim/TextStyle.h"

namespace qimsheet {

namespace {

const char* const kDocumentPath = "demo.qimdoc";

void PrintBox(const char* label, const kest::Box3d& box) {
    const kest::Vector3d& a = box.GetMinPoint();
    const kest::Vector3d& b = box.GetMaxPoint();
    std::cout << label << "(" << a.X() << ", " << a.Y() << ") - (" << b.X() << ", " << b.Y() << ")\n";
}

std::string StyleName(kest::IDocument* document, const kest::ElementId& id) {
    const qim::TextStyle* style = qim::TextStyleManager::Get(document)->GetTextStyle(id);
    return style ? kest::ToUtf8(style->GetName()) : "(none)";
}

// The title's values, the text styles it draws with and the size of its graphics.
void PrintTitle(qim::ViewportTitle& title) {
    kest::IDocument* document = title.GetDocument();
    std::cout << "  title element " << title.GetOwnerElementId().AsInt64() << ": " << kest::ToUtf8(title.GetName())
              << " " << kest::ToUtf8(title.GetAssociatedViewRatio()) << ", text styles "
              << StyleName(document, title.GetNameTextStyleId()) << " and "
              << StyleName(document, title.GetRatioTextStyleId()) << "\n";
    PrintBox("  box ", title.GetBoundingBox());
    kest::OwnerPtr<kest::IGraphicsElementShape> graphics = title.CreateTitleGrep();
    std::cout << "  graphics of " << (graphics ? graphics->GetChildren().size() : 0) << " parts\n";
}

// Whether the view draws the title.
const char* Drawn(const kest::IModelView* view, const kest::ElementId& titleId) {
    for (const kest::ViewElementGraphics& graphics : kest::CollectViewGraphics(view))
        if (graphics.Element == titleId) return "drawn";
    return "not drawn";
}

// Edits one parameter of the element as the property panel does.
bool EditParameter(kest::IElement* element, const std::wstring& name, const std::wstring& value) {
    kest::ParameterPanel panel(element);
    kest::ParameterPanelEntry entry;
    if (!panel.FindEntry(name, entry)) {
        std::cerr << "the element has no parameter " << kest::ToUtf8(name) << "\n";
        return false;
    }
    const kest::ParameterEditResult edited = panel.Edit(entry.ParameterId, value);
    if (!edited.Succeeded) std::cerr << kest::ToUtf8(name) << ": " << kest::ToUtf8(edited.Message) << "\n";
    return edited.Succeeded;
}

kest::IDrawingViewport* PlaceView(kest::IDrawingLayout* sheet, kest::IModelView* view) {
    std::wstring error;
    kest::IDrawingViewport* viewport =
        qim::DrawingLayoutUtils::CreateViewPort(sheet->GetModelView(), view->GetElementId(), {50, 60, 0}, &error);
    if (!viewport) {
        std::cerr << "could not place the view on the sheet: " << kest::ToUtf8(error) << "\n";
        return nullptr;
    }
    double width = 0.0;
    double height = 0.0;
    viewport->GetWidthAndHeight(width, height);
    std::cout << "placed view " << kest::ToUtf8(view->GetName()) << " on sheet " << kest::ToUtf8(sheet->GetName())
              << " as viewport element " << viewport->GetOwnerElement()->GetElementId().AsInt64() << ", code "
              << kest::ToUtf8(viewport->GetCode()) << ", " << width << " x " << height << "\n";
    // The host keeps the code; the panel shows the one the viewport's parameters hold.
    if (!EditParameter(viewport->GetOwnerElement(), L"PD - Viewport Code", viewport->GetCode())) return nullptr;
    return viewport;
}

qim::ViewportTitle* MakeTitle(kest::IDocument* document, kest::IDrawingLayout* sheet,
                              kest::IDrawingViewport* viewport) {
    qim::ViewportTitleInput input;
    input.Document = document;
    input.ViewportId = viewport->GetOwnerElement()->GetElementId();
    input.ModelView = sheet->GetModelView();
    qim::DrawingLayoutUtils::GetPresetParameters(document, input);
    qim::ViewportTitle* title = qim::ViewportTitle::Create(input);
    if (!title) std::cerr << "could not create the viewport's title\n";
    return title;
}

qim::ViewportTitle* FindTitle(kest::IDocument* document, const kest::ElementId& id) {
    auto* element = document ? kest::ObjectCast<kest::IGenericElement>(document->GetElement(id)) : nullptr;
    return element ? kest::ObjectCast<qim::ViewportTitle>(element->GetExternalObject()) : nullptr;
}

// Saves the document, opens the file and prints the title as read back.
int SaveAndReadTitleBack(kest::IDocument* document, const kest::ElementId& titleId) {
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(document, kDocumentPath);
    if (!saved.Succeeded) {
        std::cerr << kest::ToUtf8(saved.Error) << "\n";
        return 1;
    }
    std::cout << "saved the sheet and its title to " << kDocumentPath << " (" << saved.Report.ElementsWritten
              << " elements)\n";
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(kDocumentPath);
    qim::ViewportTitle* title = opened.Succeeded ? FindTitle(opened.Document.get(), titleId) : nullptr;
    if (!title) {
        std::cerr << (opened.Succeeded ? "the title was not read back" : kest::ToUtf8(opened.Error)) << "\n";
        return 1;
    }
    std::cout << "opened it again:\n";
    PrintTitle(*title);
    return 0;
}

}  // namespace

int RunTitleDemo(kest::IDocument* document, const kest::ElementId& /*typeId*/) {
    kest::IDrawingLayout* sheet =
        kest::IDrawingLayoutManager::Get(document, nullptr)->CreateDrawingLayout(L"建施-01", nullptr);
    kest::IModelView* view = kest::IModelView::Create(document, L"一层平面图", L"PlanViewType", 0.01);
    view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {36000, 18000, 0}));
    kest::IDrawingViewport* viewport = sheet ? PlaceView(sheet, view) : nullptr;
    if (!viewport) return 1;
    std::cout << "the next free viewport code on the sheet is "
              << kest::ToUtf8(qim::DrawingLayoutUtils::GenViewPortCode(document, sheet->GetModelView()->GetElementId()))
              << "\n";

    qim::ViewportTitle* title = MakeTitle(document, sheet, viewport);
    if (!title) return 1;
    const kest::ElementId titleId = title->GetOwnerElementId();
    std::cout << "created its title with the preset text styles, "
              << (kest::IElementStatus::IsElementShown(title->GetOwnerElement()) ? "shown" : "hidden")
              << " as the viewport's titles are:\n";
    PrintTitle(*title);

    if (!EditParameter(viewport->GetOwnerElement(), L"PD - Viewport Title Visible", L"1")) return 1;
    document->Regenerate();
    std::cout << "switched the viewport's titles on and regenerated: the title is "
              << Drawn(sheet->GetModelView(), titleId) << " on the sheet, " << Drawn(view, titleId)
              << " in the plan view\n";
    PrintBox("  box ", title->GetBoundingBox());

    viewport->MoveTo(viewport->GetLeftDownPoint() + kest::Vector3d(30, -10, 0));
    view->SetViewScale(0.02);
    document->Regenerate();
    std::cout << "moved the viewport by (30, -10), set the view to 1:50 and regenerated:\n";
    PrintTitle(*title);
    return SaveAndReadTitleBack(document, titleId);
}

}  // namespace qimsheet
