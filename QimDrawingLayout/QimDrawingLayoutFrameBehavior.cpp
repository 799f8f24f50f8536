/*
 * Creates frame instances and supplies the components that give them their behaviour.
 * DrawingLayoutFrame::Create makes the instance, attaches the frame data to it as external data,
 * and then installs position, parameter overrides, view-specific shape and transformation. The
 * components keep no pointer to the frame data: when called, they start from their owner element,
 * get the frame with IDrawingLayoutFrame::Get and reach the sheet through it. An instance without
 * that data is therefore treated as no frame.
 */
#include "QimDrawingLayoutFrameBehavior.h"

#include "QimDebugWarn.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutFrame.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/ExternalData.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "kest/ParameterDefinition.h"

namespace qim {

// ---- view-specific shape ------------------------------------------------------

QIM_PERSISTED_CLASS_DEFINE(qim, DrawingLayoutFrameViewSpecificShapeComponent,
                           "B6F7E11F - 9866 - 412F - 888F - 675A56875DBD", QIM_FRAME_SHAPE_COMPONENT_PROPERTIES,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementViewSpecificShapeComponent, kest::IElementComponent,
                                    kest::INoElementIdDbObject, kest::IDbObject))

DrawingLayoutFrameViewSpecificShapeComponent::DrawingLayoutFrameViewSpecificShapeComponent() { InitializeObject(); }
DrawingLayoutFrameViewSpecificShapeComponent::~DrawingLayoutFrameViewSpecificShapeComponent() = default;

// Decides per view by comparing ids. For a frame whose sheet shows view 20, view 20 gives true and
// view 21 false.
bool DrawingLayoutFrameViewSpecificShapeComponent::IsVisibleInModelView(const kest::IModelView* modelView) const {
    QIM_CHECK_RETURN(modelView, L"参数 const IModelView* 为空指针", false);
    const auto* instance = kest::ObjectCast<kest::IInstance>(m_pOwnerElement);
    QIM_CHECK_RETURN(instance, L"GetOwnerElement() 返回空指针", false);
    const IDrawingLayoutFrame* frame = IDrawingLayoutFrame::Get(instance);
    if (!frame) return false;
    // Has to come before the comparison: a preview frame is shown even if it has no sheet yet to
    // take a view from.
    if (frame->GetIsInPreviewView()) return true;
    return frame->GetModelViewId() == modelView->GetElementId();
}

// The view is tested for null but has no influence on the shape, so each view gets the same
// graphics. Which views show them is settled by IsVisibleInModelView.
kest::OwnerPtr<kest::IGraphicsElementShape>
DrawingLayoutFrameViewSpecificShapeComponent::CreateViewSpecificElementShape(const kest::IModelView* modelView) const {
    QIM_CHECK_RETURN(modelView, L"pModelView参数不能为空", nullptr);
    QIM_CHECK_RETURN(m_pOwnerElement, L"GetOwnerElement() 返回空指针", nullptr);
    const kest::IElementModelShape* shape = m_pOwnerElement->GetElementModelShape();
    QIM_CHECK_RETURN(shape, L"pShape为空", nullptr);
    const kest::IGraphicsElementShape* graphics = shape->GetGraphicsElementShape();
    QIM_CHECK_RETURN(graphics, L"pGraphicsElementShape为空", nullptr);
    // The model shape keeps its own graphics; the caller gets a copy it owns and may change or
    // release.
    return graphics->Clone();
}

bool DrawingLayoutFrameViewSpecificShapeComponent::IsPickedByViewSpecificShape() const { return true; }
void DrawingLayoutFrameViewSpecificShapeComponent::OnViewSpecificShapeInvalidated() {}

// Quietly: what is missing here is for the visibility test to report.
kest::ElementId DrawingLayoutFrameViewSpecificShapeComponent::GetOnlyModelViewId() const {
    const auto* instance = kest::ObjectCast<kest::IInstance>(m_pOwnerElement);
    const kest::IExternalDataComponent* externalData = instance ? instance->GetExternalDataComponent() : nullptr;
    // The literal must equal kFrameDataKey, under which Create stores the data. The test comes
    // first so that IDrawingLayoutFrame::Get is called only for an instance that has something
    // under this key.
    if (!externalData || !externalData->GetExternalData(L"QvEntityExternalDataId")) return kest::ElementId::InvalidID;
    const IDrawingLayoutFrame* frame = IDrawingLayoutFrame::Get(instance);
    // A preview frame is visible in every view, so it has no single view to name and answers
    // InvalidID. This must stay in step with IsVisibleInModelView.
    if (!frame || frame->GetIsInPreviewView()) return kest::ElementId::InvalidID;
    return frame->GetModelViewId();
}

// ---- moving ---------------------------------------------------------------------

QIM_PERSISTED_CLASS_DEFINE(qim, DrawingLayoutFrameTransformationComponent,
                           "00F50B19 - 482B - 488B - BAFE - 87E86EA09231",
                           QIM_FRAME_TRANSFORMATION_COMPONENT_PROPERTIES,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementTransformationComponent, kest::IElementComponent,
                                    kest::INoElementIdDbObject, kest::IDbObject))

DrawingLayoutFrameTransformationComponent::DrawingLayoutFrameTransformationComponent() { InitializeObject(); }
DrawingLayoutFrameTransformationComponent::~DrawingLayoutFrameTransformationComponent() = default;

namespace {

// Moves every viewport of the sheet that has a transformation component.
bool MoveViewports(const kest::IDrawingLayout& layout, const kest::IElementMoveContext& context) {
    // Stops at the first viewport that is null or has no owner element; the viewports after it are
    // then not moved.
    for (kest::IDrawingViewport* viewport : layout.GetViewports()) {
        QIM_CHECK_RETURN(viewport, L"pViewport为空", false);
        kest::IElement* element = viewport->GetOwnerElement();
        QIM_CHECK_RETURN(element, L"pElement为空", false);
        // A viewport without the component is passed over and does not count as a failure. The
        // result of MoveViewports does not depend on what the viewport's own Translate returns.
        if (auto* transformation = element->GetComponent<kest::IElementTransformationComponent>())
            transformation->Translate(context);
    }
    return true;
}

}  // namespace

// Moves the frame's own position first, then finds the sheet through LayoutId and moves its
// viewports. With a displacement of (100, 0, 0) the frame's position is translated by 100 along x,
// and the same context goes to each viewport, so they keep their place inside the frame. False can
// also come back with the frame already moved, for example when its sheet is not found.
bool DrawingLayoutFrameTransformationComponent::Translate(const kest::IElementMoveContext& context) {
    auto* instance = kest::ObjectCast<kest::IInstance>(m_owner.Get());
    QIM_CHECK_RETURN(instance, L"pInstance为空", false);
    const IDrawingLayoutFrame* frame = IDrawingLayoutFrame::Get(instance);
    QIM_CHECK_RETURN(frame, L"pFrame为空", false);
    kest::IDocument* document = instance->GetDocument();
    QIM_CHECK_RETURN(document, L"pDoc为空", false);
    // The position is optional: without one the viewports still move.
    if (kest::IElementPosition* position = instance->GetElementPosition())
        position->Translate(context.GetDisplacement());
    // Only the presence of the parameters is tested, nothing is read from them. An instance
    // without them stops here, before a viewport moves.
    QIM_CHECK_RETURN(instance->GetElementParameters(), L"pParameters为空", false);
    auto* sheet = kest::ObjectCast<kest::IGenericElement>(document->GetElement(frame->GetLayoutId()));
    QIM_CHECK_RETURN(sheet, L"pLayoutGenericElement为空", false);
    const auto* layout = kest::ObjectCast<kest::IDrawingLayout>(sheet->GetExternalObject());
    QIM_CHECK_RETURN(layout, L"pDrawingLayout为空", false);
    return MoveViewports(*layout, context);
}

bool DrawingLayoutFrameTransformationComponent::CanBeRotated() const { return true; }
// Mirroring is refused, and so is scaling below; rotation, copying and translation are allowed by
// this component.
bool DrawingLayoutFrameTransformationComponent::CanBeMirrored() const { return false; }
bool DrawingLayoutFrameTransformationComponent::CanBeCopied() const { return true; }
bool DrawingLayoutFrameTransformationComponent::IsMovedByTranslate() const { return true; }
// Matches Translate, which carries the sheet's viewports along with the frame.
bool DrawingLayoutFrameTransformationComponent::MovesDependentElements() const { return true; }
bool DrawingLayoutFrameTransformationComponent::CanBeScaled() const { return false; }

// ---- parameter override -----------------------------------------------------------

QIM_PERSISTED_CLASS_DEFINE(qim, DrawingLayoutFrameParameterCustomizedOverride,
                           "E17D12BB - A770 - 4BDE - BC6C - 1B492EC764F9", QIM_FRAME_PARAMETER_OVERRIDE_PROPERTIES,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IParameterOverride, kest::IDbObject))

DrawingLayoutFrameParameterCustomizedOverride::DrawingLayoutFrameParameterCustomizedOverride() { InitializeObject(); }

// The UID given here decides the answers of IsModifiable and IsUserVisible, so one object serves
// exactly one parameter.
DrawingLayoutFrameParameterCustomizedOverride::DrawingLayoutFrameParameterCustomizedOverride(
    const kest::UniIdentity& parameterUid)
    : ParameterUid(parameterUid) {}

DrawingLayoutFrameParameterCustomizedOverride::~DrawingLayoutFrameParameterCustomizedOverride() = default;

namespace {
// Compares the GUIDs alone, so two identities with the same GUID count as equal whatever else they
// hold.
bool IsParameter(const kest::UniIdentity& uid, const kest::IParameterDefinition* definition) {
    return uid.GetGuid() == definition->GetUid().GetGuid();
}
}  // namespace

// Locks the scale and nothing else. Being modifiable does not mean being shown: for the bottom
// offset this gives true while IsUserVisible gives false.
bool DrawingLayoutFrameParameterCustomizedOverride::IsModifiable() const {
    return !IsParameter(ParameterUid, GetParamDef_DrawingLayoutScaleBuiltInParameter());
}

// A list of what is shown, so a parameter newly added to kOverriddenParameters stays hidden until
// it is named here too. The associated plane and the bottom offset are in that table but not in
// this list, which is how they are hidden.
bool DrawingLayoutFrameParameterCustomizedOverride::IsUserVisible() const {
    return IsParameter(ParameterUid, GetParamDef_DrawingLayoutScaleBuiltInParameter()) ||
           IsParameter(ParameterUid, GetParamDef_DrawingLayoutCodeBuiltInParameter()) ||
           IsParameter(ParameterUid, GetParamDef_DrawingLayoutNameBuiltInParameter());
}

}  // namespace qim

// ---- creation -----------------------------------------------------------------------

namespace qim {

namespace {

// GetOnlyModelViewId spells the same key out as a literal; change both together.
const std::wstring kFrameDataKey = L"QvEntityExternalDataId";

// The parameters of a frame instance that get an override, in this order.
using DefinitionFunction = const kest::IParameterDefinition* (*)();
// Holds functions and not definitions, so the table is a compile-time constant and the definitions
// are fetched only when a frame is created.
constexpr DefinitionFunction kOverriddenParameters[] = {
    &GetParamDef_DrawingLayoutScaleBuiltInParameter, &GetParamDef_DrawingLayoutCodeBuiltInParameter,
    &GetParamDef_DrawingLayoutNameBuiltInParameter,  &kest::GetParamDef_AssociatedPlaneBuiltInParameter,
    &kest::GetParamDef_BottomOffsetBuiltInParameter,
};

// Expects input.Document to be set, which Create has tested. Returns null if the type id does not
// lead to an instance type or if the type yields no instance.
kest::IInstance* CreateFrameInstance(const DrawingLayoutFrameInput& input) {
    auto* type = kest::ObjectCast<kest::IInstanceType>(input.Document->GetElement(input.InstanceTypeId));
    QIM_CHECK_RETURN(type, L"pInstanceType为空", nullptr);
    kest::IInstance* instance = type->CreateInstance(
        L"图框实例", static_cast<kest::InstanceCreationFlag>(input.InstanceCreationFlag), input.CreationOptions, true);
    QIM_CHECK_RETURN(instance, L"pInstance为空", nullptr);
    // The category is optional. Without a valid one the instance is returned here, with neither
    // the category nor the implementation id set by this function.
    if (!input.CategoryUid.IsValid()) return instance;
    kest::IElementBasicInformation* info = instance->GetBasicInformation();
    QIM_CHECK_RETURN(info, L"pInstanceBasicInfo为空", nullptr);
    info->SetCategoryUid(input.CategoryUid);
    // The same id that registration places under kest::IInstance.
    info->SetImplementationUid(DrawingLayoutFrame::GetImplementationUid());
    return instance;
}

// Installs the position first, then the overrides, then the two components. It needs an instance
// that already has its parameters component, and gives false if that or the position is missing.
bool InstallFrameBehaviours(kest::IInstance& instance, const DrawingLayoutFrameInput& input) {
    kest::IElementPosition::CreatePoint2dOnSingleAssociatedPlanePositionBehavior(
        &instance, input.AssociatedPlaneId, input.Position, kest::Vector3d::UnitX, kest::Vector3d::UnitY, 0.0);
    // Reads the position back from the instance to learn whether the call above installed it.
    QIM_CHECK_RETURN(instance.GetElementPosition(), L"pPositionBehavior为空", false);
    kest::IElementParameters* parameters = instance.GetElementParameters();
    QIM_CHECK_RETURN(parameters, L"参数行为为空", false);
    // Adds five overrides, one for each table entry, each built with that definition's UID. The
    // instance's parameters component takes ownership of them.
    for (DefinitionFunction definition : kOverriddenParameters)
        parameters->AddIndividualParameterOverride(kest::OwnerPtr<kest::IParameterOverride>(
            new DrawingLayoutFrameParameterCustomizedOverride(definition()->GetUid())));
    // Both components are handed over as their interface type, the type under which MoveViewports,
    // for instance, asks an element for its transformation component.
    instance.SetComponent(
        kest::OwnerPtr<kest::IElementViewSpecificShapeComponent>(new DrawingLayoutFrameViewSpecificShapeComponent()));
    instance.SetComponent(
        kest::OwnerPtr<kest::IElementTransformationComponent>(new DrawingLayoutFrameTransformationComponent()));
    return true;
}

}  // namespace

// Returns a pointer that the caller must not delete, since the instance owns the frame data. A
// null input, a null document or a failed step gives null.
DrawingLayoutFrame* DrawingLayoutFrame::Create(const DrawingLayoutFrameInput* input) {
    QIM_CHECK_RETURN(input, L"pInput为空", nullptr);
    QIM_CHECK_RETURN(input->Document, L"pDoc为空", nullptr);
    kest::IInstance* instance = CreateFrameInstance(*input);
    if (!instance) return nullptr;
    auto data = kest::OwnerPtr<DrawingLayoutFrame>(new DrawingLayoutFrame());
    QIM_CHECK_RETURN(data, L"opDrawingLayoutFrame为空", nullptr);
    data->SetLayoutId(input->LayoutId);
    data->SetOwnerElement(instance);
    kest::IExternalDataComponent* externalData = instance->GetExternalDataComponent();
    QIM_CHECK_RETURN(externalData, L"pExternalDataComp为空", nullptr);
    // Taken before the move below, because data no longer holds the frame afterwards. The pointer
    // stays good as long as the instance keeps this external data.
    DrawingLayoutFrame* frame = data.get();
    externalData->SetExternalData(kFrameDataKey, kest::TransferOwnership<kest::IExternalData>(std::move(data)));
    if (!InstallFrameBehaviours(*instance, *input)) return nullptr;
    frame->SetLayoutCode(input->LayoutCode);
    // Writes the frame's own name directly. SetLayoutName would go through RenameLayout and rename
    // the sheet as well, or leave the name unset if the sheet refused it.
    frame->SetLayoutName__(input->LayoutName);
    frame->IsInPreviewView = kest::Bool(input->IsInPreviewView);
    return frame;
}

}  // namespace qim
