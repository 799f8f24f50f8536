/*
 * Gives a title its grip handle on request. CreateAuxiliaryElements checks the owner, the view and
 * the title's visibility there, then leaves the work to CreateGripPoint. That method looks for a
 * handle already in the document, makes one only if the search fails, and in both cases moves it
 * to the title's current grip point. The owner has to be set before either is called, since both
 * start from it.
 */
#include "QimViewportTitleUiManipulatorComponent_deprecated.h"

#include "QimDebugWarn.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleGripPointBehavior.h"
#include "kest/ElementShapeHandle.h"
#include "kest/ElementViewSpecificShape.h"
#include "kest/GenericElement.h"

namespace qim {

QIM_PERSISTED_CLASS_DEFINE(qim, ViewportTitleUiManipulatorComponent_deprecated,
                           "0A02AF86 - A83B - 4D5E - A7F0 - 5060F3D97F9C", QIM_TITLE_COMPONENT_PROPERTIES,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementUiManipulatorComponent, kest::IElementComponent,
                                    kest::INoElementIdDbObject, kest::IDbObject))

ViewportTitleUiManipulatorComponent_deprecated::ViewportTitleUiManipulatorComponent_deprecated() { InitializeObject(); }
ViewportTitleUiManipulatorComponent_deprecated::~ViewportTitleUiManipulatorComponent_deprecated() = default;

namespace {

// The grip handle of the title element `masterId` that the document already
// holds: a drag asks for the grip again and again, and each answer must not
// leave one more handle behind.
kest::IElementShapeHandle* ExistingGrip(const kest::IDocument& document, const kest::ElementId& masterId) {
    // Walks the whole document, so the cost grows with its element count; the first match wins.
    for (kest::IElement* element : document.GetAllElements()) {
        auto* handle = kest::ObjectCast<kest::IElementShapeHandle>(element);
        if (!handle || handle->GetMasterElementId() != masterId) continue;
        // The master id alone does not settle it, as a title may have other handles; the
        // behaviour's type marks the grip.
        if (kest::ObjectCast<ViewportTitleGripPointBehavior>(handle->GetBehavior())) return handle;
    }
    return nullptr;
}

}  // namespace

std::vector<kest::ElementId> ViewportTitleUiManipulatorComponent_deprecated::CreateAuxiliaryElements(
    const kest::IModelView* modelView) {
    kest::IElement* owner = m_owner.Get();
    QIM_CHECK_RETURN(owner, L"m_pElement为空", {});
    QIM_CHECK_RETURN(modelView, L"pModelView为空", {});
    const auto* shape = owner->GetComponent<kest::IElementViewSpecificShapeComponent>();
    // A title without this shape component counts as visible in the view.
    if (shape && !shape->IsVisibleInModelView(modelView)) return {};
    const kest::ElementId grip = CreateGripPoint();
    if (!grip.IsValid()) return {};
    return {grip};
}

kest::ElementId ViewportTitleUiManipulatorComponent_deprecated::CreateGripPoint() {
    auto* element = kest::ObjectCast<kest::IGenericElement>(m_owner.Get());
    QIM_CHECK_RETURN(element, L"pGenericElement为空。", kest::ElementId::InvalidID);
    // The title's own data hangs on the generic element as its external object, so two casts are
    // needed to reach it.
    auto* title = kest::ObjectCast<ViewportTitle>(element->GetExternalObject());
    QIM_CHECK_RETURN(title, L"pTitle为空。", kest::ElementId::InvalidID);
    kest::IDocument* document = element->GetDocument();
    kest::IElementShapeHandle* handle = document ? ExistingGrip(*document, element->GetElementId()) : nullptr;
    if (!handle) {
        // The new handle takes over the behaviour, whose type is what ExistingGrip recognises on
        // the next call.
        auto behavior = kest::OwnerPtr<kest::IElementShapeHandleBehavior>(new ViewportTitleGripPointBehavior(document));
        handle = kest::IElementShapeHandle::Create(document, element->GetElementId(), std::move(behavior));
    }
    QIM_CHECK_RETURN(handle, L"pGripPoint为空", kest::ElementId::InvalidID);
    // Done for a reused handle as well, since the title may have moved since the handle was last
    // placed.
    handle->SetPosition(title->GetGripPointPosition());
    return handle->GetElementId();
}

}  // namespace qim
