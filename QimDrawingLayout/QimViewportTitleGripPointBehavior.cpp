// The title's transformation component and the behaviour of its grip handle.
#include "QimViewportTitleGripPointBehavior.h"

#include "QimDebugWarn.h"
#include "QimDrawingLayoutComponent.h"
#include "QimViewportTitle.h"
#include "kest/Curve3d.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementParentReporter.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/GraphicsStyle.h"
#include "kest/ModelView.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace qim {

// ---- transformation component ---------------------------------------------------------

QIM_PERSISTED_CLASS_DEFINE(qim, ViewportTitleTransformationComponent, "CF4BC378 - C073 - 461C - 9ADA - A6A2B462F600",
                           QIM_TITLE_COMPONENT_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementTransformationComponent, kest::IElementComponent,
                                    kest::INoElementIdDbObject, kest::IDbObject))

ViewportTitleTransformationComponent::ViewportTitleTransformationComponent() { InitializeObject(); }
ViewportTitleTransformationComponent::~ViewportTitleTransformationComponent() = default;

// Follows the owner element to its ViewportTitle and shifts the title's bounding box by the
// displacement of the move. Returns false, with the title untouched, if the element, the title or
// its viewport can't be reached.
bool ViewportTitleTransformationComponent::Translate(const kest::IElementMoveContext& context) {
    auto* element = kest::ObjectCast<kest::IGenericElement>(GetOwnerElement());
    QIM_CHECK_RETURN(element, L"pGenericElement为空", false);
    auto* title = kest::ObjectCast<ViewportTitle>(element->GetExternalObject());
    QIM_CHECK_RETURN(title, L"pTitle为空", false);
    const kest::Vector3d d = context.GetDisplacement();
    const kest::Box3d& box = title->GetBoundingBox();
    // Adding the same displacement to both corners keeps the box's size: corners (10, 20, 0) and
    // (60, 30, 0) moved by (5, -3, 0) become (15, 17, 0) and (65, 27, 0).
    const kest::Box3d moved = kest::Box3d::Create(box.GetMinPoint() + d, box.GetMaxPoint() + d);
    kest::IDrawingViewport* viewport = title->GetViewport();
    // Checked before the box is set, so a title without a viewport is never left half moved.
    QIM_CHECK_RETURN(viewport, L"pTitleViewport为空", false);
    title->SetBoundingBox(moved);
    // Runs after SetBoundingBox so that the moved box is already in place when the title is given
    // the viewport's left-down point.
    title->KeepBoxAtItsOffset(viewport->GetLeftDownPoint());
    return true;
}

// The answers from here to CanBeScaled are fixed and don't look at the title. Moving is the one
// change allowed, which matches Translate being the one transformation this component carries out.
bool ViewportTitleTransformationComponent::CanBeRotated() const { return false; }
bool ViewportTitleTransformationComponent::CanBeMirrored() const { return false; }
bool ViewportTitleTransformationComponent::CanBeCopied() const { return false; }
bool ViewportTitleTransformationComponent::IsMovedByTranslate() const { return true; }
// Translate changes the title alone; nothing that depends on it is moved along.
bool ViewportTitleTransformationComponent::MovesDependentElements() const { return false; }
bool ViewportTitleTransformationComponent::CanBeScaled() const { return false; }

// ---- grip behaviour ---------------------------------------------------------------------

QIM_PERSISTED_CLASS_DEFINE(qim, ViewportTitleGripPointBehavior, "BB0DFE9F - A7EF - 4F06 - 83FE - 416D96E6ED28",
                           QIM_VIEWPORT_TITLE_GRIP_POINT_BEHAVIOR_PROPERTIES,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementShapeHandleBehavior, kest::IDbObject))

ViewportTitleGripPointBehavior::ViewportTitleGripPointBehavior(kest::IDocument* document)
    : ViewportTitleGripPointBehavior() {
    // The delegated default constructor has already run InitializeObject when this body starts, so
    // the document is stored in an initialised object.
    Document = document;
}

ViewportTitleGripPointBehavior::ViewportTitleGripPointBehavior() { InitializeObject(); }

ViewportTitleGripPointBehavior::ViewportTitleGripPointBehavior(const ViewportTitleGripPointBehavior& other) = default;

ViewportTitleGripPointBehavior::~ViewportTitleGripPointBehavior() = default;

void ViewportTitleGripPointBehavior::SetDocument(kest::IDocument* document) { SetDocument__(document); }
kest::IDocument* ViewportTitleGripPointBehavior::GetDocument() const { return Document; }
kest::ElementId ViewportTitleGripPointBehavior::GetElementShapeHandleId() const { return ElementShapeHandleId; }

// Accepts any id without looking it up, hence the constant true. Whether it leads to a handle
// shows only when GetElementShapeHandle resolves it.
bool ViewportTitleGripPointBehavior::SetElementShapeHandleId(const kest::ElementId& id) {
    SetElementShapeHandleId__(id);
    return true;
}

// Names no particular view; the choice of view is made by view type in
// CreateGrahicsElementShapeInModelView.
kest::ElementId ViewportTitleGripPointBehavior::GetModelViewId() const { return kest::ElementId::InvalidID; }
// Reports success without storing anything. The handle's position is derived from the title's box
// each time the shape is created, so there is nothing to shift here.
bool ViewportTitleGripPointBehavior::Translate(const kest::IElementMoveContext&) { return true; }
void ViewportTitleGripPointBehavior::GetCalculators(kest::ICalculatorCollection*) const {}

void ViewportTitleGripPointBehavior::ReportParents(kest::IElementParentReporter& reporter) const {
    // A negative id means that no handle has been set, so it isn't reported. Id 0 and above is
    // reported as a weak parent.
    if (ElementShapeHandleId.AsInt64() >= 0) reporter.ReportWeak(ElementShapeHandleId);
}

void ViewportTitleGripPointBehavior::UpdatePosition() {}
void ViewportTitleGripPointBehavior::UpdatePositionIndexInMasterElement() {}
void ViewportTitleGripPointBehavior::GetNearestPoint(kest::Vector3d&) const {}
bool ViewportTitleGripPointBehavior::FinishEditing() { return false; }

bool ViewportTitleGripPointBehavior::GetHandleCommandString(const kest::IObject*, std::wstring&,
                                                            kest::CommandParameters&) const {
    // No command belongs to the handle, and the output string and parameters are left as the
    // caller passed them.
    return false;
}

// Looks the handle up by id on each call instead of keeping a pointer. The result can be null, so
// callers must check it.
kest::IElementShapeHandle* ViewportTitleGripPointBehavior::GetElementShapeHandle() const {
    return Document ? kest::ObjectCast<kest::IElementShapeHandle>(Document->GetElement(ElementShapeHandleId)) : nullptr;
}

namespace {

kest::OwnerPtr<kest::IGraphicsNode> Segment(const kest::Vector3d& from, const kest::Vector3d& to) {
    kest::OwnerPtr<kest::ILine3d> line = kest::ILine3d::Create(from, to);
    // release() gives up the curve's ownership at the moment the base-class pointer takes it, so
    // the node has exactly one owner.
    return kest::OwnerPtr<kest::IGraphicsNode>(kest::IGraphicsCurve3d::Create(line.get()).release());
}

}  // namespace

// Draws the outline shown with the grip and, as a side effect, places the handle. The path goes
// from the handle id to the handle, to its master element and to the ViewportTitle held there; a
// break anywhere on it gives null. The caller owns the returned shape.
kest::OwnerPtr<kest::IGraphicsElementShape> ViewportTitleGripPointBehavior::CreateGrahicsElementShapeInModelView(
    const kest::IModelView* modelView) {
    // Only in sheet views; a view type that merely starts the same is another type.
    if (!modelView || modelView->GetViewType() != L"DrawingLayoutViewType") return nullptr;
    QIM_CHECK_RETURN(Document, L"pDoc指针无效", nullptr);
    kest::IElementShapeHandle* handle = GetElementShapeHandle();
    QIM_CHECK_RETURN(handle, L"pElementShapeHandle指针无效", nullptr);
    auto* master = kest::ObjectCast<kest::IGenericElement>(Document->GetElement(handle->GetMasterElementId()));
    // A master that isn't a generic element gives null without a message, unlike the checks around
    // it.
    if (!master) return nullptr;
    auto* title = kest::ObjectCast<ViewportTitle>(master->GetExternalObject());
    QIM_CHECK_RETURN(title, L"pTitle指针无效", nullptr);

    const kest::Vector3d min = title->GetBoundingBox().GetMinPoint();
    const kest::Vector3d max = title->GetBoundingBox().GetMaxPoint();
    const double h = title->GetDefaultBoundingBoxHeight();
    // The handle sits on the right edge, half the default height below the top: with max at (100,
    // 50, 0) and h = 10 it lands at (100, 45, 0). This happens before the style manager is
    // checked, so the handle is placed even if no shape is returned.
    handle->SetPosition({max.X(), max.Y() - 0.5 * h, max.Z()});

    kest::OwnerPtr<kest::IGraphicsElementShape> shape = kest::IGraphicsElementShape::Create(0);
    const kest::Vector3d a(min.X(), max.Y(), min.Z());
    const kest::Vector3d c(max.X(), max.Y() - h, max.Z());
    // Each segment starts where the one before it ends, and the last returns to a, so the outline
    // is closed.
    kest::OwnerPtr<kest::IGraphicsNode> segments[] = {Segment(a, max), Segment(max, c), Segment(c, min),
                                                      Segment(min, a)};
    kest::IGraphicsStyleManager* styles = kest::IGraphicsStyleManager::Get(Document);
    QIM_CHECK_RETURN(styles, L"pGraphicsStyleManager指针无效", nullptr);
    const kest::ElementId styleId =
        styles->GetGraphicsStyleIdByCategoryUid(BuiltInCategoryUniIdentities::BICU_VIEW_SYMBOL_AUXILIARY_BORDER);
    // The style must be set before the next loop, which moves the segments into the shape and
    // leaves the pointers in this array empty.
    for (kest::OwnerPtr<kest::IGraphicsNode>& segment : segments) segment->SetGraphicsStyleId(styleId);
    for (kest::OwnerPtr<kest::IGraphicsNode>& segment : segments) shape->AddChild(std::move(segment));
    return shape;
}

}  // namespace qim
