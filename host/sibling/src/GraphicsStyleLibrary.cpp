/*
 * Looks up a style id by name through the document's style manager, giving the invalid id without
 * a manager.
 */
#include "qim/GraphicsStyleLibrary.h"

#include "kest/GraphicsStyle.h"

namespace qim {

kest::ElementId IGraphicsStyleLibrary::GetStyle(kest::IDocument* document, const std::wstring& name) {
    kest::IGraphicsStyleManager* manager = kest::IGraphicsStyleManager::Get(document);
    return manager ? manager->GetGraphicsStyleIdByName(name) : kest::ElementId::InvalidID;
}

}  // namespace qim
