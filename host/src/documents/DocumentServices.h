#pragma once
#include <mutex>
#include <string>

#include "kest/Document.h"

namespace kest {

// Held while a service is looked up or made: services are made on first ask,
// which may come from several threads reading one document.
std::recursive_mutex& ServiceMutex();

// The document's service of type T under `key`, made on first ask; null
// without a document or once the service was removed.
// Every T is kept under one key, made into a string once.
template <class T>
T* GetOrCreateService(IDocument* document, const char* keyText) {
    static const std::string key = keyText;
    std::lock_guard<std::recursive_mutex> lock(ServiceMutex());
    if (!document || document->IsServiceRemoved(key)) return nullptr;
    if (auto* service = dynamic_cast<T*>(document->GetService(key))) return service;
    return static_cast<T*>(document->SetService(key, OwnerPtr<IDocumentService>(new T(document))));
}

}  // namespace kest
