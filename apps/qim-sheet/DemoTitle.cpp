// The demonstration's sheet: a model view placed on a sheet as a viewport and
// a title element bound to it, then the title's values and graphics.
#include <iostream>

#include "Commands.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementTransformation.h"
#include "kest/ElementViewSpecificShape.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "kest/NdbClassSchema.h"
#include "kest/OwnerCast.h"
#include "kest/RegenerationComponent.h"
#include "kest/ViewGraphics.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/TextStyle.h"

namespace qimsheet {

namespace {

const qim::TextStyle* AddTextStyle(kest::IDocument* document, const std::wstring& name, double size) {
    qim::TextStyleInput input;
    input.Name = name;
    input.Font = L"黑体";
    input.CharSize = size;
    return qim::TextStyleManager::Get(document)->AddTextStyle(input);
}

// The module's parameter classes are not exported; the application makes
// them through their class schemas, as the host does when it reads a file.
const char* const kTitleParametersCustomizer = "C77C20C0 - B18D - 4E32 - 90A4 - 6FCAEB3FC0E8";
const char* const kTitleNameOverride = "AE7F2C35 - 912A - 41FA - 84F6 - 61C67D71E53F";
const char* const kViewportParametersCustomizer = "A77C20C0 - B18D - 4E32 - 90A4 - 6FCAEB3FC0E8";
const char* const kTitleRegenerationComponent = "D8C91C79 - 9D06 - 49AA - A9EE - ED0EFD6728A6";
const char* const kTitleViewSpecificShapeComponent = "39C8A1E8 - 8114 - 458A - 9796 - 255F82C761C8";
const char* const kTitleTransformationComponent = "CF4BC378 - C073 - 461C - 9ADA - A6A2B462F600";

template <class Interface>
kest::OwnerPtr<Interface> CreateModuleObject(const char* classIdText) {
    const kest::NdbClassSchema* schema = kest::NdbClassSchemaLibraryOfCode::GetInstance()->GetSchemaByText(classIdText);
    kest::OwnerPtr<kest::NdbObject> object = schema ? schema->CreateObject() : nullptr;
    return kest::OwnerCast<Interface>(object);
}

// A title element of the type, bound to the viewport, placed under it.
qim::ViewportTitle* BindTitle(kest::IDocument* document, const kest::ElementId& typeId,
                              kest::IDrawingViewport* viewport, kest::IModelView* sheetView) {
    kest::IGenericElement* element =
        kest::IGenericElement::Create(document, L"视口标题", qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
    element->GetBasicInformation()->SetTypeId(typeId);
    element->GetBasicInformation()->SetImplementationUid(qim::ViewportTitle::GetImplementationUid());
    auto data = kest::OwnerPtr<qim::ViewportTitle>(new qim::ViewportTitle());
    qim::ViewportTitle* title = data.get();
    element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(data)));
    title->SetViewportElementId(viewport->GetOwnerElement()->GetElementId());
    title->SetModelViewId(sheetView->GetElementId());
    title->SetNameTextStyleId(AddTextStyle(document, L"黑体_6.0_黑", 6.0)->GetOwnerElementId());
    title->SetRatioTextStyleId(AddTextStyle(document, L"黑体_3.0_黑", 3.0)->GetOwnerElementId());
    title->SetPositionType(qim::ViewportTitlePositionType::Center);
    title->SetName(title->GetAssociatedViewName());
    title->SetDefaultBoundingBox();
    kest::IElementParameters* parameters = element->GetElementParameters();
    parameters->SetElementParametersCustomizer(
        CreateModuleObject<kest::IElementParametersCustomizer>(kTitleParametersCustomizer));
    parameters->AddIndividualParameterOverride(CreateModuleObject<kest::IParameterOverride>(kTitleNameOverride));
    // The offset that the box recomputation turns back into this box.
    kest::Vector3d offset = viewport->GetLeftDownPoint() - title->GetBoundingBox().GetMinPoint();
    offset.SetY(offset.Y() - 1.0);
    title->SetOffsetFromViewportLeftDownPoint(offset);
    return title;
}

template <class Component>
bool AddComponent(kest::IElement* element, const char* classIdText) {
    kest::OwnerPtr<Component> component = CreateModuleObject<Component>(classIdText);
    return component && element->SetComponent<Component>(std::move(component));
}

// The components through which the host regenerates, draws and moves a title.
bool EquipTitle(kest::IElement* element) {
    return AddComponent<kest::IElementRegenerationComponent>(element, kTitleRegenerationComponent) &&
           AddComponent<kest::IElementViewSpecificShapeComponent>(element, kTitleViewSpecificShapeComponent) &&
           AddComponent<kest::IElementTransformationComponent>(element, kTitleTransformationComponent);
}

// How many elements the view shows, and whether the title is one of them.
void PrintViewGraphics(const char* label, const kest::IModelView* view, const kest::ElementId& titleId) {
    bool title = false;
    const std::vector<kest::ViewElementGraphics> shown = kest::CollectViewGraphics(view);
    for (const kest::ViewElementGraphics& graphics : shown) title = title || graphics.Element == titleId;
    std::cout << label << shown.size() << " elements drawn, title " << (title ? "shown" : "not shown") << "\n";
}

const char* NodeTypeName(kest::GraphicsNodeType type) {
    switch (type) {
        case kest::GraphicsNodeType::ElementShape: return "shape";
        case kest::GraphicsNodeType::Curve3d: return "curve";
        case kest::GraphicsNodeType::Text: return "text";
        case kest::GraphicsNodeType::RichText: return "rich text";
    }
    return "node";
}

void PrintBox(const char* label, const kest::Box3d& box) {
    const kest::Vector3d& a = box.GetMinPoint();
    const kest::Vector3d& b = box.GetMaxPoint();
    std::cout << label << "(" << a.X() << ", " << a.Y() << ", " << a.Z() << ") - (" << b.X() << ", " << b.Y() << ", "
              << b.Z() << ")\n";
}

// The title's values and the graphics it makes.
int PrintTitle(qim::ViewportTitle& title) {
    std::cout << "  name                        " << kest::ToUtf8(title.GetName()) << "\n"
              << "  ratio                       " << kest::ToUtf8(title.GetAssociatedViewRatio()) << "\n";
    PrintBox("  box                         ", title.GetBoundingBox());
    kest::OwnerPtr<kest::IGraphicsElementShape> graphics = title.CreateTitleGrep();
    if (!graphics) {
        std::cerr << "the title has no graphics\n";
        return 1;
    }
    std::cout << "  graphics, " << graphics->GetChildren().size() << " children:\n";
    for (const kest::IGraphicsNode* child : graphics->GetChildren()) {
        std::cout << "    " << NodeTypeName(child->GetType());
        if (child->GetId().IsValid()) std::cout << " #" << child->GetId().AsInt();
        PrintBox("  ", child->GetBox());
    }
    return 0;
}

qim::ViewportTitle* FindTitle(kest::IDocument* document, const kest::ElementId& id) {
    auto* element = document ? kest::ObjectCast<kest::IGenericElement>(document->GetElement(id)) : nullptr;
    return element ? kest::ObjectCast<qim::ViewportTitle>(element->GetExternalObject()) : nullptr;
}

// Saves the document with its sheet and title, opens the file and prints the title as read back.
int SaveAndReadTitleBack(kest::IDocument* document, const kest::ElementId& titleId) {
    const char* const path = "demo.qimdoc";
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(document, path);
    if (!saved.Succeeded) {
        std::cerr << kest::ToUtf8(saved.Error) << "\n";
        return 1;
    }
    std::cout << "saved the sheet and its title to " << path << " (" << saved.Report.ElementsWritten
              << " elements written)\n";
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    qim::ViewportTitle* title = opened.Succeeded ? FindTitle(opened.Document.get(), titleId) : nullptr;
    if (!title) {
        std::cerr << (opened.Succeeded ? "the title was not read back" : kest::ToUtf8(opened.Error)) << "\n";
        return 1;
    }
    std::cout << "opened it again; the title read back:\n";
    return PrintTitle(*title);
}

}  // namespace

int RunTitleDemo(kest::IDocument* document, const kest::ElementId& typeId) {
    kest::IDrawingLayout* sheet =
        kest::IDrawingLayoutManager::Get(document, nullptr)->CreateDrawingLayout(L"建施-01", nullptr);
    kest::IModelView* view = kest::IModelView::Create(document, L"一层平面图", L"PlanViewType", 0.01);
    view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {36000, 18000, 0}));
    kest::IDrawingViewport* viewport =
        sheet ? sheet->CreateViewport(view->GetElementId(), L"1", {50, 60, 0}, nullptr, true) : nullptr;
    if (!viewport) {
        std::cerr << "could not place the view on a sheet\n";
        return 1;
    }
    // The parameters the property panel shows for the viewport.
    viewport->GetOwnerElement()->GetElementParameters()->SetElementParametersCustomizer(
        CreateModuleObject<kest::IElementParametersCustomizer>(kViewportParametersCustomizer));
    qim::ViewportTitle* title = BindTitle(document, typeId, viewport, sheet->GetModelView());
    std::cout << "placed view " << kest::ToUtf8(view->GetName()) << " on sheet " << kest::ToUtf8(sheet->GetName())
              << " with a title:\n";
    if (const int failed = PrintTitle(*title)) return failed;
    // Regeneration builds the title's graphics as its element's model shape.
    kest::IElement* element = title->GetOwnerElement();
    if (!EquipTitle(element)) {
        std::cerr << "the title's components are not registered\n";
        return 1;
    }
    document->Regenerate();
    std::cout << "regenerated; the title keeps its place:\n";
    PrintBox("  box                         ", title->GetBoundingBox());
    PrintViewGraphics("  sheet view                  ", sheet->GetModelView(), element->GetElementId());
    PrintViewGraphics("  plan view                   ", view, element->GetElementId());

    viewport->MoveTo(viewport->GetLeftDownPoint() + kest::Vector3d(30, -10, 0));
    qim::TextStyleManager::Get(document)->GetTextStyle(title->GetNameTextStyleId())->SetCharSize(8.0);
    view->SetViewScale(0.02);
    document->Regenerate();
    std::cout << "moved the viewport by (30, -10), set the name text to 8.0 and the view to 1:50, regenerated:\n";
    if (const int failed = PrintTitle(*title)) return failed;
    return SaveAndReadTitleBack(document, element->GetElementId());
}

}  // namespace qimsheet
