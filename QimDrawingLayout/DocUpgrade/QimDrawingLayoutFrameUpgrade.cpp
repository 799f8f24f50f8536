/*
 * Stamps the frame's implementation uid on the frame-category elements that are instances,
 * whatever uid they had before, so a second run gives the same result.
 */
#include "QimDrawingLayoutFrameUpgrade.h"

#include "QimDebugWarn.h"
#include "QimDrawingLayoutFrame.h"
#include "kest/Document.h"
#include "kest/GenericElement.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace qim {

void DocUpgradeDrawingLayoutFrameForImplementUid(void* document) {
    auto* doc = static_cast<kest::IDocument*>(document);
    QIM_CHECK_RETURN(doc, L"pDoc为空", );
    const kest::UniIdentity uid = IDrawingLayoutFrame::GetImplementationUid();
    for (kest::IElement* element :
         doc->GetElementsByCategory(BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME)) {
        auto* instance = kest::ObjectCast<kest::IInstance>(element);
        // The category query yields plain elements; one that is not an instance is passed over and
        // the loop goes on.
        if (!instance) continue;
        if (kest::IElementBasicInformation* info = instance->GetBasicInformation()) info->SetImplementationUid(uid);
    }
}

}  // namespace qim
