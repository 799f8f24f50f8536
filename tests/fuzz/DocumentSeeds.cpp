/*
 * Builds a handful of good documents in memory through the kest and qim interfaces, saves them as
 * files in a folder of this process and hands out their paths. The builder functions each return a
 * document the caller owns; MakeSeedFiles and MakeWideSeedFiles save what they return, and
 * function-local statics hold the finished path lists, so the work is done on the first call. The
 * wide list first asks for the plain one, which creates the folder, registers the probes' schemas
 * and arranges the cleanup at exit. A seed that cannot be written ends the process with a message,
 * so a caller never gets a shortened list.
 */
#include "DocumentSeeds.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FrameBlock.h"
#include "OldDocuments.h"
#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutUtils.h"
#include "QimDrawingLayoutVisibilityFilter.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "StoredProbe.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingElements.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "kest/Parameter.h"
#include "kest/ParameterDefinition.h"
#include "kest/ParameterPanel.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/TextStyle.h"

namespace qimfuzz {

namespace {

namespace fs = std::filesystem;

// The smallest seed: one title type and no sheet, view or title. The pointer Create returns is not
// kept, as nothing here refers to the type.
kest::OwnerPtr<kest::IDocument> TitleTypeDocument() {
    auto document = kest::IDocument::Create(L"类型文档");
    qim::IViewportTitleType::Create(document.get(), L"视口标题类型");
    return document;
}

// One element carries both probes: the StoredProbe as its external object and the ComponentProbe
// as a component under the IProbeComponent interface, so saving has to go through both ways of
// attaching data.
kest::OwnerPtr<kest::IDocument> ProbeDocument() {
    auto document = kest::IDocument::Create(L"探针文档");
    auto* element = kest::IGenericElement::Create(document.get(), L"探针", kest::UniIdentity::InvalidUid);
    auto probe = kest::OwnerPtr<qimtest::StoredProbe>(new qimtest::StoredProbe());
    probe->SetLabel(L"标签");
    probe->SetBox(kest::Box3d::Create({0, 0, 0}, {1, 2, 3}));
    // The target is the id of the element that will hold the probe, so the stored reference points
    // back to its own owner. That is why the element is created before the probe is filled.
    probe->SetTarget(element->GetElementId());
    // Ownership passes to the element here and `probe` is empty afterwards, so its setters have to
    // come before this line.
    element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(probe)));
    auto component = kest::OwnerPtr<qimtest::ComponentProbe>(new qimtest::ComponentProbe());
    component->SetLabel(L"组件");
    element->SetComponent<qimtest::IProbeComponent>(std::move(component));
    return document;
}

// Returns the id of the element that owns the new style, since a title refers to its styles by
// element id. The styles made here share their fonts and differ in name and size.
kest::ElementId AddTextStyle(kest::IDocument* document, const std::wstring& name, double size) {
    qim::TextStyleInput input;
    input.Name = name;
    input.Font = L"黑体";
    input.CharSize = size;
    input.BigFont = L"gbcbig.shx";
    return qim::TextStyleManager::Get(document)->AddTextStyle(input)->GetOwnerElementId();
}

// The sheet "建施-01" with the view "一层平面图" as a viewport and a title under it.
kest::OwnerPtr<kest::IDocument> SheetDocument() {
    auto document = kest::IDocument::Create(L"图纸文档");
    kest::IDocument* doc = document.get();
    kest::IDrawingLayout* layout =
        kest::IDrawingLayoutManager::Get(doc, nullptr)->CreateDrawingLayout(L"建施-01", nullptr);
    // The scale 0.01 is 1:100: the extent of 20000 by 10000 set on the next line comes to 200 by
    // 100 at that scale.
    kest::IModelView* view = kest::IModelView::Create(doc, L"一层平面图", L"PlanViewType", 0.01);
    view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {20000, 10000, 0}));
    kest::IDrawingViewport* viewport = layout->CreateViewport(view->GetElementId(), L"1", {100, 50, 0}, nullptr, true);
    const kest::ElementId typeId = qim::IViewportTitleType::Create(doc, L"视口标题类型")->GetElementId();

    auto* element =
        kest::IGenericElement::Create(doc, L"视口标题", qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
    element->GetBasicInformation()->SetTypeId(typeId);
    auto title = kest::OwnerPtr<qim::ViewportTitle>(new qim::ViewportTitle());
    // Taken before the title is moved into the element, because the setters below still need it.
    // The element owns the title from the next line on, so this pointer must not be deleted or
    // outlive the document.
    qim::ViewportTitle* raw = title.get();
    element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(title)));
    raw->SetViewportElementId(viewport->GetOwnerElement()->GetElementId());
    // This is the sheet's own view, on which the title lies, and not the plan view shown in the
    // viewport; the plan view is reached through the viewport's id above.
    raw->SetModelViewId(layout->GetModelView()->GetElementId());
    raw->SetNameTextStyleId(AddTextStyle(doc, L"名称", 6.0));
    raw->SetRatioTextStyleId(AddTextStyle(doc, L"比例", 3.0));
    // The name is asked of the title itself rather than written out again, so this line has to
    // stay below the ones that set the viewport and view ids.
    raw->SetName(raw->GetAssociatedViewName());
    raw->SetDefaultBoundingBox();

    element->SetElementPosition(kest::IElementPosition::Create(layout->GetModelView()->GetElementId()));
    // The type id is stored twice, in the element's basic information above and in this ElementId
    // parameter. Both come from `typeId`; change them together or the seed contradicts itself.
    auto parameter = kest::IParameter::CreateParameter(doc, kest::ParameterStorageType::ElementId, {true, false, true},
                                                       qim::ViewportTitle::GetImplementationUid(),
                                                       kest::ParameterProcessType::GeneralParameter);
    parameter->SetValueAsElementId(typeId);
    element->GetElementParameters()->AddParameter(std::move(parameter));
    // The binding below needs the definition's id in this document's library, so it is looked up
    // by the definition's uid instead of being written as a number.
    const int scaleId = doc->GetParameterDefinitionLibrary()->GetParameterDefinitionIdByUid(
        kest::GetParamDef_ViewScaleBuiltInParameter()->GetUid());
    element->GetElementParameters()->GetParameterBindings()->AddEntry({scaleId, view->GetElementId()});
    // The graphics come last, when the name, both text styles and the bounding box are set, so
    // that they are made from the finished title.
    element->GetElementModelShape()->SetGraphicsElementShape(raw->CreateTitleGrep());
    return document;
}

// An edit through the element's panel, as the application makes it.
void Edit(kest::IElement* element, const std::wstring& name, const std::wstring& value) {
    kest::ParameterPanel panel(element);
    kest::ParameterPanelEntry entry;
    // A null element or a name the panel does not have leaves the document as it is, without a
    // message. The entry is found by its shown name, but the edit goes by the parameter id found
    // with it.
    if (element && panel.FindEntry(name, entry)) panel.Edit(entry.ParameterId, value);
}

// Adds a frame to the sheet in the order the calls depend on: the instance type, whose id goes
// into the input, then the frame made from that input, then its scale and number, and last the
// drawn title block.
void AddFrame(kest::IDocument* doc, kest::IDrawingLayout* sheet) {
    kest::IInstanceType* type =
        kest::IInstanceType::Create(doc, L"图框", qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME);
    qim::DrawingLayoutFrameInput input;
    input.Document = doc;
    input.InstanceTypeId = type->GetElementId();
    // The frame is tied to the sheet by two different ids: the sheet's view as its plane here, and
    // the element that owns the sheet as its layout below.
    input.AssociatedPlaneId = sheet->GetModelViewId();
    input.CategoryUid = qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME;
    input.Position = {600, 0, 0};
    input.LayoutId = sheet->GetOwnerElement()->GetElementId();
    input.LayoutName = sheet->GetName();
    input.LayoutCode = L"S-01";
    qim::IDrawingLayoutFrame* frame = qim::IDrawingLayoutFrame::Create(&input);
    auto* instance = frame ? kest::ObjectCast<kest::IInstance>(doc->GetElement(frame->GetElementId())) : nullptr;
    // Reached with null both when no frame was made and when its element is not an instance; the
    // sheet then stays without a title block, and the seed is still used.
    if (!instance) return;
    frame->SetLayoutScale(L"1:100");
    qimsheet::SetFrameNumber(instance, L"1/1");
    // Drawn after the scale and number are set; drawn earlier, the block could not show them.
    qimsheet::DrawTitleBlock(instance);
}

// A sheet as the application makes one: the sheet view's visibility filter,
// viewports placed by the module (with their parameters customizers), titles
// of both types shown, a frame with its title block, and annotation.
kest::OwnerPtr<kest::IDocument> ApplicationSheetDocument() {
    auto document = kest::IDocument::Create(L"图纸集");
    kest::IDocument* doc = document.get();
    kest::IDrawingLayout* sheet =
        kest::IDrawingLayoutManager::Get(doc, nullptr)->CreateDrawingLayout(L"建施-02", nullptr);
    sheet->GetModelView()->SetElementVisibilityFilter(
        kest::OwnerPtr<kest::IElementVisibilityFilter>(new qim::DrawingLayoutVisibilityFilter()));
    qim::IViewportTitleType::Create(doc, L"视口标题类型");
    // Only this second type's id is kept, for the second title in the loop below.
    const kest::ElementId indexed = qim::IViewportTitleType::Create(doc, L"视口标题类型-索引")->GetElementId();
    Edit(doc->GetElement(indexed), L"PD - Viewport Title Style", L"2");
    // The two rounds differ in name, scale and place: the first view has scale 0.01 and its
    // viewport x = 100, the second 0.02 and x = 100 + 250 = 350.
    for (int i = 0; i < 2; ++i) {
        kest::IModelView* view =
            kest::IModelView::Create(doc, i ? L"二层平面图" : L"一层平面图", L"PlanViewType", i ? 0.02 : 0.01);
        view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {20000, 10000, 0}));
        kest::IDrawingViewport* viewport = qim::DrawingLayoutUtils::CreateViewPort(
            sheet->GetModelView(), view->GetElementId(), {100.0 + 250.0 * i, 50, 0}, nullptr);
        if (!viewport) continue;
        qim::ViewportTitleInput input;
        input.Document = doc;
        input.ViewportId = viewport->GetOwnerElement()->GetElementId();
        input.ModelView = sheet->GetModelView();
        // Runs once the document, viewport and view are in the input, and before Create reads it.
        qim::DrawingLayoutUtils::GetPresetParameters(doc, input);
        qim::ViewportTitle* title = qim::ViewportTitle::Create(input);
        auto* element = title ? kest::ObjectCast<kest::IGenericElement>(title->GetOwnerElement()) : nullptr;
        // Only the second title is moved to the other type; the first keeps the one Create gave
        // it, so the sheet holds titles of both.
        if (i && element) element->GetBasicInformation()->SetTypeId(indexed);
        // Visibility is a parameter of the viewport's element, not of the title's, so this edit is
        // made even when no title was created.
        Edit(viewport->GetOwnerElement(), L"PD - Viewport Title Visible", L"1");
    }
    AddFrame(doc, sheet);
    kest::IAnnotationText::Create(doc, L"注释", {1, 2, 0});
    kest::IDrawingLine::Create(doc, {0, 0, 0}, {3, 4, 0});
    // One regeneration after everything is added, so that the file is saved from a document
    // brought up to date.
    doc->Regenerate();
    return document;
}

// Runs at exit, where an exception that escapes would terminate the process; the overload with an
// error code reports a failed removal there instead, and it is ignored.
void RemoveScratchFolder() {
    std::error_code ec;
    fs::remove_all(ScratchFolder(), ec);
}

std::vector<std::string> MakeSeedFiles() {
    qimtest::StoredProbe::AddNdbSchema();
    qimtest::ComponentProbe::AddNdbSchema();
    fs::create_directories(ScratchFolder());
    // Registered after ScratchFolder() has built its static string on the line above. Exit work
    // runs in reverse order, so the handler still finds the string alive; registered before the
    // first call, it would run after the string's destruction.
    std::atexit(RemoveScratchFolder);
    std::vector<std::string> paths;
    kest::OwnerPtr<kest::IDocument> documents[] = {TitleTypeDocument(), ProbeDocument(), SheetDocument()};
    for (auto& document : documents) {
        // The size is read before the new path is added, so the files are seed-0, seed-1 and
        // seed-2, in the order of the array above.
        paths.push_back((fs::path(ScratchFolder()) / ("seed-" + std::to_string(paths.size()) + ".qimdoc")).string());
        const kest::DocumentFileResult saved = kest::DocumentFile::Save(document.get(), paths.back());
        if (saved.Succeeded) continue;
        std::fprintf(stderr, "cannot write a seed document: %s\n", kest::ToUtf8(saved.Error).c_str());
        std::abort();
    }
    return paths;
}

std::vector<std::string> MakeWideSeedFiles() {
    SeedFiles();  // makes the folder and the schemas of the probes
    using upgradetest::Age;
    std::vector<std::string> paths = {(fs::path(ScratchFolder()) / "application-sheet.qimdoc").string()};
    // The document is a temporary that lives to the end of this full expression, so Save is
    // finished before it is destroyed.
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(ApplicationSheetDocument().get(), paths.back());
    if (!saved.Succeeded) {
        std::fprintf(stderr, "cannot write a seed document: %s\n", kest::ToUtf8(saved.Error).c_str());
        std::abort();
    }
    for (Age age :
         {Age::FrameImplementUid, Age::TitleTypeData, Age::TitleTextStyles, Age::TitleTextGraphicsStyles, Age::All}) {
        paths.push_back((fs::path(ScratchFolder()) / upgradetest::FileName(age)).string());
        // Built anew for each age, so that whatever writing one old file does to the document
        // cannot reach the next.
        upgradetest::SheetDocument ids = upgradetest::BuildSheetDocument();
        std::string error;
        if (upgradetest::WriteOldDocument(ids.Document.get(), ids, paths.back(), age, error)) continue;
        std::fprintf(stderr, "cannot write an old seed document: %s\n", error.c_str());
        std::abort();
    }
    return paths;
}

}  // namespace

// The process id keeps fuzz processes that run side by side out of each other's folders, which
// matters because each removes its folder at exit. This only makes the name; MakeSeedFiles creates
// the folder.
const std::string& ScratchFolder() {
    static const std::string s_folder =
        (fs::temp_directory_path() / ("qim-fuzz-" + std::to_string(::getpid()))).string();
    return s_folder;
}

// The static is initialized by the first caller while other threads wait, and the reference stays
// valid until the statics are destroyed at exit.
const std::vector<std::string>& SeedFiles() {
    static const std::vector<std::string> s_paths = MakeSeedFiles();
    return s_paths;
}

// Initializing this list initializes the one of SeedFiles on the way. The dependency must stay
// one-way: a call back from there would enter a static still being initialized.
const std::vector<std::string>& WideSeedFiles() {
    static const std::vector<std::string> s_paths = MakeWideSeedFiles();
    return s_paths;
}

}  // namespace qimfuzz
