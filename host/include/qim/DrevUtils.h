#pragma once
#include <string>
#include <vector>

#include "kest/Guid.h"
#include "kest/KestApi.h"

namespace kest {
class IDocument;
class IElement;
class IModelView;
}  // namespace kest

namespace qim {

// Look-ups of model views in a document.
class KEST_API DrevModelViewUtil {
public:
    // The model views of the view type, in creation order; with `sortByName`
    // ordered by name instead. Empty without a document.
    static std::vector<kest::IModelView*> GetModelViewByType(kest::IDocument* document, const std::wstring& viewType,
                                                             bool sortByName);
};

// Look-ups of elements in a document.
class KEST_API DrevDocUtils {
public:
    // The elements of the category, in the document's order; empty without a document.
    static std::vector<kest::IElement*> GetElementsByCategory(const kest::IDocument* document,
                                                              const kest::UniIdentity& categoryUid);
};

}  // namespace qim
