/*
 * Finds elements through the document's category look-up, either as they come or narrowed to model
 * views of one type. The returned vectors hold plain pointers and own nothing.
 */
#include "qim/DrevUtils.h"

#include <algorithm>

#include "kest/Document.h"
#include "kest/ModelView.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace qim {

std::vector<kest::IModelView*> DrevModelViewUtil::GetModelViewByType(kest::IDocument* document,
                                                                     const std::wstring& viewType, bool sortByName) {
    std::vector<kest::IModelView*> views;
    if (!document) return views;
    for (kest::IElement* element : document->GetElementsByCategory(BuiltInCategoryUniIdentities::BICU_MODEL_VIEW)) {
        // An element that is no model view casts to null and is skipped.
        auto* view = kest::ObjectCast<kest::IModelView>(element);
        if (view && view->GetViewType() == viewType) views.push_back(view);
    }
    if (sortByName)
        std::stable_sort(views.begin(), views.end(), [](const kest::IModelView* a, const kest::IModelView* b) {
            // Compares character codes, not numbers or language rules: "Plan 10" comes before
            // "Plan 2". The stable sort keeps views of equal name in the order they were
            // collected.
            return a->GetName() < b->GetName();
        });
    return views;
}

std::vector<kest::IElement*> DrevDocUtils::GetElementsByCategory(const kest::IDocument* document,
                                                                 const kest::UniIdentity& categoryUid) {
    if (!document) return {};
    return document->GetElementsByCategory(categoryUid);
}

}  // namespace qim
