#pragma once
#include <mutex>
#include <shared_mutex>
#include <string>

#include "kest/Document.h"

namespace kest {

// Services are made on first ask, which may come from several threads
// reading one document: they are looked up under a shared lock and added
// under an exclusive one.
std::shared_mutex& ServiceMutex();

// The document's service of type T under `key`, made on first ask; null
// without a document or once the service was removed. Every T is kept
// under one key, made into a string once.
template <class T>
T* GetOrCreateService(IDocument* document, const char* keyText) {
    static const std::string key = keyText;
    if (!document) return nullptr;
    {
        std::shared_lock<std::shared_mutex> reading(ServiceMutex());
        if (document->IsServiceRemoved(key)) return nullptr;
        if (auto* service = dynamic_cast<T*>(document->GetService(key))) return service;
    }
    // Made outside the lock, since making it may ask for other services; a
    // thread that lost the race drops its own.
    auto made = OwnerPtr<IDocumentService>(new T(document));
    std::unique_lock<std::shared_mutex> writing(ServiceMutex());
    if (document->IsServiceRemoved(key)) return nullptr;
    if (auto* service = dynamic_cast<T*>(document->GetService(key))) return service;
    return static_cast<T*>(document->SetService(key, std::move(made)));
}

}  // namespace kest
