#pragma once
#include <memory>
#include <utility>

namespace kest {

// Destroys an object handed over by owning pointer. Objects of the module
// have virtual destructors, so deleting through any interface is sound.
struct ObjectDeleter {
    template <class T>
    void operator()(T* p) const {
        delete p;
    }
};

// The owning pointer through which every object is handed to the host.
template <class T>
using OwnerPtr = std::unique_ptr<T, ObjectDeleter>;

template <class T, class... Args>
OwnerPtr<T> NEW_AS_OWNER_PTR(Args&&... args) {
    return OwnerPtr<T>(new T(std::forward<Args>(args)...));
}

// Moves ownership to a pointer of a base (or of any type the object converts to).
template <class To, class From>
OwnerPtr<To> TransferOwnership(OwnerPtr<From>&& from) {
    return OwnerPtr<To>(from.release());
}

}  // namespace kest
