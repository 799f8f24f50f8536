/*
 * Supplies a title's snap line as geometry for views of the same type as the title's sheet view.
 * Each call goes from the owner element to its ViewportTitle and builds the line anew from the
 * title's two snap points. No geometry is kept here, and the caller owns what it receives.
 */
#include "QimTitleSnapComponent_deprecated.h"

#include "QimDebugWarn.h"
#include "QimViewportTitle.h"
#include "kest/Curve3d.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"

namespace qim {

QIM_PERSISTED_CLASS_DEFINE(qim, TitleSnapComponent_deprecated, "DD0D6AD4 - 4585 - 4924 - B334 - 870216F65A62",
                           QIM_TITLE_COMPONENT_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementSnapComponent, kest::IElementComponent, kest::INoElementIdDbObject,
                                    kest::IDbObject))

TitleSnapComponent_deprecated::TitleSnapComponent_deprecated() { InitializeObject(); }
TitleSnapComponent_deprecated::~TitleSnapComponent_deprecated() = default;

std::vector<kest::OwnerPtr<kest::IGeometry>> TitleSnapComponent_deprecated::GetRemoteSnappableGeometry(
    const kest::IModelView* modelView) {
    auto* element = kest::ObjectCast<kest::IGenericElement>(m_owner.Get());
    QIM_CHECK_RETURN(element, L"pGenericElement为空", {});
    auto* title = kest::ObjectCast<ViewportTitle>(element->GetExternalObject());
    QIM_CHECK_RETURN(title, L"pTitle为空", {});
    const kest::IModelView* sheetView = title->GetDrawingLayoutModelView();
    QIM_CHECK_RETURN(sheetView, L"pDrawingLayoutModelView为空", {});
    QIM_CHECK_RETURN(modelView, L"pModelView为空", {});
    // Compares view types, not the views themselves, so another sheet view of the same type also
    // gets the line. A different type is a normal case and gives an empty list.
    if (modelView->GetViewType() != sheetView->GetViewType()) return {};
    std::vector<kest::OwnerPtr<kest::IGeometry>> geometries;
    geometries.push_back(kest::ILine3d::Create(title->GetSnapStartPoint(), title->GetSnapEndPoint()));
    return geometries;
}

}  // namespace qim
