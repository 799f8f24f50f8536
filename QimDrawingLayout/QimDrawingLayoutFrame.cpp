/*
 * Holds the data of a drawing frame that sits on an owner element and points to its sheet by
 * LayoutId. The model view is not stored but read from the sheet when asked for, so a lookup runs
 * from document to sheet element to kest::IDrawingLayout. Number, code and name are offered to the
 * host as text parameters, matched by definition ids that are resolved again on each call. Number
 * and code are written straight to the frame, while a new name goes through RenameLayout, which
 * asks the sheet first.
 */
#include "QimDrawingLayoutFrame.h"

#include "QimDebugWarn.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "kest/Copy.h"
#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementParentReporter.h"
#include "kest/Parameter.h"
#include "kest/ParameterDefinition.h"

namespace qim {

QIM_PERSISTED_CLASS_DEFINE(qim, DrawingLayoutFrame, "17C38F8F - 40A0 - 43F3 - 96DC - F46BD0802164",
                           QIM_DRAWING_LAYOUT_FRAME_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IExternalData, kest::IDbObject),
                           QIM_FACE(IDrawingLayoutFrame, IDrawingEntity, IEntity))

DrawingLayoutFrame::DrawingLayoutFrame() { InitializeObject(); }

DrawingLayoutFrame::~DrawingLayoutFrame() = default;

// Registration puts this id under kest::IInstance and CreateFrameInstance writes it to new
// instances, so both must get the same value from here. The function-local static makes it ready
// even when it is asked for while the module is loading.
kest::UniIdentity DrawingLayoutFrame::GetImplementationUid() {
    static const kest::UniIdentity s_uid = kest::UniIdentity::Create(
        kest::GuidUtils::FromString("{91cf098a-0f4f-4f71-6096-ad80315455dc}"), "DrawingLayoutFrame");
    return s_uid;
}

// ---- entity face --------------------------------------------------------------

kest::ElementId DrawingLayoutFrame::GetElementId() { return GetOwnerElementId(); }

// The category belongs to the owner element, not to the frame data. Without an owner or its basic
// information the answer is InvalidUid.
const kest::UniIdentity& DrawingLayoutFrame::GetCategoryUid() const {
    const kest::IElementBasicInformation* info = pOwnerElement ? pOwnerElement->GetBasicInformation() : nullptr;
    return info ? info->GetCategoryUid() : kest::UniIdentity::InvalidUid;
}

// Returns the owner element's name, which is separate from LayoutName.
const std::wstring& DrawingLayoutFrame::GetName() const {
    // The result is a reference, so the fallback must outlive the call; a local or temporary
    // string would dangle.
    static const std::wstring s_empty;
    const kest::IElementBasicInformation* info = pOwnerElement ? pOwnerElement->GetBasicInformation() : nullptr;
    return info ? info->GetName() : s_empty;
}

std::vector<kest::ElementId> DrawingLayoutFrame::GetHostElementIds() { return {}; }

// ---- drawing-entity face --------------------------------------------------------

namespace {
// Dereferences the document without a test, so callers have to rule out null first, as
// GetModelViewId and RenameLayout do.
kest::IGenericElement* FindGeneric(kest::IDocument* document, const kest::ElementId& id) {
    return kest::ObjectCast<kest::IGenericElement>(document->GetElement(id));
}
}  // namespace

kest::ElementId DrawingLayoutFrame::GetModelViewId() const {
    kest::IDocument* document = GetDocument();
    QIM_CHECK_RETURN(document, L"pDoc为空", kest::ElementId::InvalidID);
    kest::IGenericElement* sheet = FindGeneric(document, LayoutId);
    // A sheet that cannot be found gives InvalidID without a message here, unlike a missing
    // document or a sheet element that carries no layout.
    if (!sheet) return kest::ElementId::InvalidID;
    const auto* layout = kest::ObjectCast<kest::IDrawingLayout>(sheet->GetExternalObject());
    QIM_CHECK_RETURN(layout, L"pLayout为空", kest::ElementId::InvalidID);
    return layout->GetModelViewId();
}

// Stores no view id: it looks for the first sheet whose view matches and keeps that sheet's id in
// LayoutId. With sheet A on view 10 and sheet B on view 20, passing 20 skips A and stores B's
// element id, after which GetModelViewId answers 20. When no sheet matches, LayoutId stays as it
// was.
void DrawingLayoutFrame::SetModelViewId(kest::ElementId modelViewId) {
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(GetDocument(), nullptr);
    QIM_CHECK_RETURN(manager, L"pDrawingLayoutMgr为空", );
    for (kest::IDrawingLayout* layout : manager->GetAllDrawingLayouts()) {
        if (layout->GetModelViewId() != modelViewId) continue;
        const kest::IElement* sheet = layout->GetOwnerElement();
        QIM_CHECK_RETURN(sheet, L"pOwnerElement为空", );
        SetLayoutId(sheet->GetElementId());
        return;
    }
}

bool DrawingLayoutFrame::CanBeRotated() const { return true; }

bool DrawingLayoutFrame::CanBeMove() const { return true; }

bool DrawingLayoutFrame::TransformWithHostElements(const kest::Matrix4d& matrix, const std::set<kest::ElementId>&) {
    return Transform(matrix);
}

// ---- frame face -----------------------------------------------------------------

const kest::ElementId& DrawingLayoutFrame::GetLayoutId() const { return LayoutId; }

void DrawingLayoutFrame::SetLayoutId(kest::ElementId layoutId) { SetLayoutId__(layoutId); }

std::wstring DrawingLayoutFrame::GetLayoutScale() const { return LayoutScale; }

void DrawingLayoutFrame::SetLayoutScale(std::wstring scale) { SetLayoutScale__(scale); }

std::wstring DrawingLayoutFrame::GetLayoutCode() const { return LayoutCode; }

void DrawingLayoutFrame::SetLayoutCode(std::wstring code) { SetLayoutCode__(code); }

std::wstring DrawingLayoutFrame::GetLayoutName() const { return LayoutName; }

// Drops both the result and the reason of RenameLayout. After a refusal the old name is still
// there, so a caller that needs to know must call RenameLayout itself or read the name back.
void DrawingLayoutFrame::SetLayoutName(std::wstring name) { RenameLayout(name, nullptr); }

bool DrawingLayoutFrame::GetIsInPreviewView() const { return IsInPreviewView; }

// Renames sheet and frame together, the sheet first, because it is the one that can refuse. On
// false LayoutName is unchanged and reason, if given, says why: no document, no sheet, or the
// sheet's own refusal text. reason may be null.
bool DrawingLayoutFrame::RenameLayout(const std::wstring& name, std::wstring* reason) {
    kest::IDocument* document = GetDocument();
    if (!document) {
        QIM_WARN(L"pDoc为空");
        if (reason) *reason = L"图框不在文档中";
        return false;
    }
    kest::IGenericElement* sheet = FindGeneric(document, LayoutId);
    if (!sheet) {
        QIM_WARN(L"pElement为空");
        if (reason) *reason = L"图框的图纸不存在";
        return false;
    }
    // A sheet that refuses the name (empty, or one another sheet has) keeps the frame's name too.
    auto* layout = kest::ObjectCast<kest::IDrawingLayout>(sheet->GetExternalObject());
    std::wstring refusal;
    // SetName runs only if the sheet element carries a layout. Without one there is nothing to
    // refuse the name, and the frame alone takes it.
    if (layout && !layout->SetName(name, &refusal)) {
        QIM_WARN(L"图纸改名被拒绝：" + refusal);
        if (reason) *reason = refusal;
        return false;
    }
    // Must stay behind the refusal test; storing the name earlier would let the frame and its
    // sheet differ after a refused rename.
    SetLayoutName__(name);
    return true;
}

// ---- persisted-object face ----------------------------------------------------------

kest::NdbObject* DrawingLayoutFrame::GetTopOwnerObject() const {
    // Finds the owner through the document by its id rather than through pOwnerElement, so a frame
    // outside a document has no top owner.
    kest::IDocument* document = GetDocument();
    kest::IElement* owner = document ? document->GetElement(GetOwnerElementId()) : nullptr;
    return owner ? kest::ObjectCast<kest::NdbObject>(owner) : nullptr;
}

// ---- external-data face ---------------------------------------------------------------

void DrawingLayoutFrame::UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) {}

// Names the owner element and the sheet, both as strong parents. No weak parent is reported, which
// fits the empty UpdateForWeakParentDeletion.
void DrawingLayoutFrame::ReportParents(kest::IElementParentReporter& reporter) const {
    reporter.ReportStrong(GetOwnerElementId());
    reporter.ReportStrong(LayoutId);
}

void DrawingLayoutFrame::GetCalculators(kest::ICalculatorCollection*) const {}

namespace {

// The document's ids of the number, code and name definitions, in this order.
struct FrameParameterIds {
    int Number;
    int Code;
    int Name;
};

// Translates the UIDs of the three built-in definitions into the ids this document uses for them.
// The ids are looked up per document and must not be carried over to another one. On false, ids is
// left untouched.
bool ParameterIds(kest::IDocument* document, FrameParameterIds& ids) {
    kest::IParameterDefinitionLibrary* library = kest::IParameterDefinitionLibrary::Get(document);
    QIM_CHECK_RETURN(library, L"pParamDefLib为空", false);
    ids.Number = library->GetParameterDefinitionIdByUid(GetParamDef_DrawingLayoutNumberBuiltInParameter()->GetUid());
    ids.Code = library->GetParameterDefinitionIdByUid(GetParamDef_DrawingLayoutCodeBuiltInParameter()->GetUid());
    ids.Name = library->GetParameterDefinitionIdByUid(GetParamDef_DrawingLayoutNameBuiltInParameter()->GetUid());
    return true;
}

// Builds a string parameter for the given definition and hands ownership to the caller. The value
// is set only on a valid parameter; one that could not be created properly is returned as it is,
// so the caller may receive an invalid parameter.
kest::OwnerPtr<kest::IParameter> TextParameter(kest::IDocument* document, const kest::IParameterDefinition* definition,
                                               const std::wstring& value) {
    kest::OwnerPtr<kest::IParameter> parameter =
        kest::IParameter::CreateParameter(document, kest::ParameterStorageType::String, {false, false, true},
                                          definition->GetUid(), kest::ParameterProcessType::GeneralParameter);
    if (kest::IParameter::IsValidParameter(parameter)) parameter->SetValueAsString(value);
    return parameter;
}

}  // namespace

void DrawingLayoutFrame::ReportParameterDefinitions(std::vector<int>* parameterIds) const {
    QIM_CHECK_RETURN(parameterIds, L"pParamDefIds为空", );
    kest::IDocument* document = GetDocument();
    QIM_CHECK_RETURN(document, L"pDoc为空", );
    FrameParameterIds ids{};
    if (!ParameterIds(document, ids)) return;
    // Appends, so ids that are already in the caller's list stay in front.
    parameterIds->insert(parameterIds->end(), {ids.Number, ids.Code, ids.Name});
}

// Compares the id with the three that ParameterIds resolves and wraps the matching text. If the
// document uses 101, 102 and 103 for number, code and name, then 102 gives the layout code and 104
// an invalid parameter. Failures also end in CreateInvalidParameter and not in a null pointer.
kest::OwnerPtr<kest::IParameter> DrawingLayoutFrame::GetNativeParameter(int parameterId) const {
    kest::IDocument* document = GetDocument();
    QIM_CHECK_RETURN(document, L"pDoc为空", kest::IParameter::CreateInvalidParameter());
    FrameParameterIds ids{};
    if (!ParameterIds(document, ids)) return kest::IParameter::CreateInvalidParameter();
    if (parameterId == ids.Number)
        return TextParameter(document, GetParamDef_DrawingLayoutNumberBuiltInParameter(), LayoutNumber);
    if (parameterId == ids.Code)
        return TextParameter(document, GetParamDef_DrawingLayoutCodeBuiltInParameter(), GetLayoutCode());
    if (parameterId == ids.Name)
        return TextParameter(document, GetParamDef_DrawingLayoutNameBuiltInParameter(), GetLayoutName());
    return kest::IParameter::CreateInvalidParameter();
}

// Counterpart of GetNativeParameter for the same three ids; another id gives false. Number and
// code are accepted as they come, and only the name can be turned down. message is filled by
// RenameLayout alone, so the other failures leave it as the caller passed it.
bool DrawingLayoutFrame::SetNativeParameter(const kest::IParameter* parameter, std::wstring* message) {
    QIM_CHECK_RETURN(parameter, L"pParameter为空", false);
    kest::IDocument* document = GetDocument();
    QIM_CHECK_RETURN(document, L"pDoc为空", false);
    FrameParameterIds ids{};
    if (!ParameterIds(document, ids)) return false;
    const int id = parameter->GetParameterDefinitionId();
    if (id == ids.Number) {
        SetLayoutNumber__(parameter->GetValueAsString());
        return true;
    }
    if (id == ids.Code) {
        SetLayoutCode(parameter->GetValueAsString());
        return true;
    }
    if (id == ids.Name) return RenameLayout(parameter->GetValueAsString(), message);
    return false;
}

// Says yes whatever the id. The lock on the scale comes from
// DrawingLayoutFrameParameterCustomizedOverride, which is attached to the instance at creation.
bool DrawingLayoutFrame::IsParameterModifiable(int) const { return true; }

void DrawingLayoutFrame::Report(const kest::ICopyContext&, kest::ICopyStrategyReporter& reporter) const {
    // Names the owner element, since the frame data lives on it; the sheet is not reported here.
    reporter.ReportToCopy(GetOwnerElementId());
}

void DrawingLayoutFrame::UpdateAfterCopy(const kest::ICopyContext&) {}

void DrawingLayoutFrame::UpdateForWeakParentCopied(const kest::IDocument*, const kest::IElement*,
                                                   const kest::IElement*) const {}

bool DrawingLayoutFrame::ShouldBeCopiedTogether(const kest::ICopyContext&) const { return true; }

bool DrawingLayoutFrame::IsStrongParentsNeedCopied() const { return true; }

bool DrawingLayoutFrame::CanBeCopied(std::wstring*) const { return false; }

bool DrawingLayoutFrame::Transform(const kest::Matrix4d&) { return true; }

}  // namespace qim
