#pragma once
#include <cstddef>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "kest/Document.h"

namespace kest {

// Services are made on first ask, which may come from several threads
// reading one document: they are looked up under a shared lock and added
// under an exclusive one.
std::shared_mutex& ServiceMutex();

// Each type of service gets a kind, by which the host's document keeps the
// service found for it where threads read it without taking the lock: even
// a shared lock writes its counter, one cache line for every reader.
size_t NextServiceKind();
// Null when none was kept, or the document is not the host's.
void* FoundService(IDocument* document, size_t kind);
void KeepFoundService(IDocument* document, size_t kind, void* service);

// The document's service of type T under `key`, made on first ask; null
// without a document or once the service was removed. Every T is kept
// under one key, made into a string once.
template <class T>
T* GetOrCreateService(IDocument* document, const char* keyText) {
    static const std::string key = keyText;
    static const size_t kind = NextServiceKind();
    if (!document) return nullptr;
    if (void* found = FoundService(document, kind)) return static_cast<T*>(found);
    {
        std::shared_lock<std::shared_mutex> reading(ServiceMutex());
        if (document->IsServiceRemoved(key)) return nullptr;
        if (auto* service = dynamic_cast<T*>(document->GetService(key))) {
            KeepFoundService(document, kind, service);
            return service;
        }
    }
    // Made outside the lock, since making it may ask for other services; a
    // thread that lost the race drops its own.
    auto made = OwnerPtr<IDocumentService>(new T(document));
    std::unique_lock<std::shared_mutex> writing(ServiceMutex());
    if (document->IsServiceRemoved(key)) return nullptr;
    auto* service = dynamic_cast<T*>(document->GetService(key));
    if (!service) service = static_cast<T*>(document->SetService(key, std::move(made)));
    KeepFoundService(document, kind, service);
    return service;
}

}  // namespace kest
