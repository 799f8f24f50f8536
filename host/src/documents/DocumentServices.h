#pragma once
#include <string>

#include "kest/Document.h"

namespace kest {

// The document's service of type T under `key`, made on first ask; null
// without a document or once the service was removed.
template <class T>
T* GetOrCreateService(IDocument* document, const std::string& key) {
    if (!document || document->IsServiceRemoved(key)) return nullptr;
    if (auto* service = dynamic_cast<T*>(document->GetService(key))) return service;
    return static_cast<T*>(document->SetService(key, OwnerPtr<IDocumentService>(new T(document))));
}

}  // namespace kest
