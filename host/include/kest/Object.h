#pragma once
#include <atomic>
#include <memory>

#include "kest/KestApi.h"

namespace kest {

// Base of everything a weak reference can point at. The shared flag tells
// weak references whether the object still lives; it is made when the first
// weak reference is taken, since most objects never get one; until then it
// costs one pointer rather than a shared pointer, since documents hold
// millions of objects.
class KEST_API WeakReferenceable {
public:
    WeakReferenceable();
    WeakReferenceable(const WeakReferenceable&);
    // The alive flag is the object's own: assignment keeps it.
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
    WeakReferenceable& operator=(const WeakReferenceable&) { return *this; }
    virtual ~WeakReferenceable();

    const std::shared_ptr<bool>& GetAliveFlag__() const;

private:
    mutable std::shared_ptr<bool>* m_alive = nullptr;
};

// A non-owning reference that reads null once its object is destroyed.
template <class T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(T* p) { Reset(p); }  // NOLINT: implicit like a raw pointer

    void Reset(T* p) {
        m_p = p;
        m_alive = p ? static_cast<const WeakReferenceable*>(p)->GetAliveFlag__() : nullptr;
    }
    T* Get() const { return (m_alive && *m_alive) ? m_p : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    T* m_p = nullptr;
    std::shared_ptr<bool> m_alive;
};

class KEST_API IObject : public WeakReferenceable {
public:
    ~IObject() override;
    static const char* ClassType();
    // The class-type string of the object's class (an interned text).
    virtual const char* ObjectKind() const = 0;
    // The object as the kind named by `kind` (an interned class-type string),
    // or null. Answers compare pointers, never characters.
    virtual void* QueryObject(const char* kind) const = 0;
};

// The class-type string of T, kept in data of the calling library once it is
// known, so that a kind query reads it without a call. T::ClassType() interns
// the string once; every caller therefore stores the same pointer.
template <class T>
const char* CachedClassType() {
    static std::atomic<const char*> s_kind{nullptr};
    const char* kind = s_kind.load(std::memory_order_acquire);
    if (kind) return kind;
    kind = T::ClassType();
    s_kind.store(kind, std::memory_order_release);
    return kind;
}

// One-call cast through QueryObject: null in, null out.
template <class To, class From>
To* ObjectCast(From* from) {
    return from ? static_cast<To*>(from->QueryObject(CachedClassType<To>())) : nullptr;
}
template <class To, class From>
const To* ObjectCast(const From* from) {
    return from ? static_cast<const To*>(from->QueryObject(CachedClassType<To>())) : nullptr;
}

// Shared body of an interface's QueryObject: itself for its own kind, else the parent's.
#define KEST_QUERY_SELF_THEN(Self, Parent, kind)                                                     \
    ((kind) == nullptr                           ? nullptr                                           \
     : (kind) == ::kest::CachedClassType<Self>() ? const_cast<void*>(static_cast<const void*>(this)) \
                                                 : Parent::QueryObject(kind))

}  // namespace kest
