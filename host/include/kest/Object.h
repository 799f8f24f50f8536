#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "kest/KestApi.h"

namespace kest {

// Base of everything a weak reference can point at. The shared block tells
// weak references whether the object still lives and where it is; it is made
// when the first weak reference is taken, since most objects never get one;
// until then it costs one pointer. Weak references hold one pointer each to
// it: documents hold millions of objects and of weak references.
class KEST_API WeakReferenceable {
public:
    // Counted by its holders: the object while it lives and each weak reference.
    struct AliveBlock {
        std::atomic<uint32_t> Holders{1};
        bool Alive = true;
        const WeakReferenceable* Object = nullptr;
    };

    WeakReferenceable();
    WeakReferenceable(const WeakReferenceable&);
    // The alive block is the object's own: assignment keeps it.
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
    WeakReferenceable& operator=(const WeakReferenceable&) { return *this; }
    virtual ~WeakReferenceable();

    // The object's block with one more holder, the caller.
    AliveBlock* HoldAliveBlock__() const;
    static void Hold__(AliveBlock* block) {
        if (block) block->Holders.fetch_add(1, std::memory_order_relaxed);
    }
    static void Release__(AliveBlock* block);

private:
    mutable AliveBlock* m_alive = nullptr;
};

// A non-owning reference that reads null once its object is destroyed.
template <class T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(T* p) { Reset(p); }  // NOLINT: implicit like a raw pointer
    WeakPtr(const WeakPtr& other) : m_block(other.m_block) { WeakReferenceable::Hold__(m_block); }
    WeakPtr(WeakPtr&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    WeakPtr& operator=(const WeakPtr& other) {
        if (this == &other) return *this;
        WeakPtr copy(other);
        Swap(copy);
        return *this;
    }
    WeakPtr& operator=(WeakPtr&& other) noexcept {
        WeakPtr taken(std::move(other));
        Swap(taken);
        return *this;
    }
    ~WeakPtr() { WeakReferenceable::Release__(m_block); }

    void Reset(T* p) {
        WeakPtr fresh;
        fresh.m_block = p ? static_cast<const WeakReferenceable*>(p)->HoldAliveBlock__() : nullptr;
        Swap(fresh);
    }
    T* Get() const {
        if (!m_block || !m_block->Alive) return nullptr;
        return static_cast<T*>(const_cast<WeakReferenceable*>(m_block->Object));
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    void Swap(WeakPtr& other) noexcept {
        WeakReferenceable::AliveBlock* block = m_block;
        m_block = other.m_block;
        other.m_block = block;
    }
    WeakReferenceable::AliveBlock* m_block = nullptr;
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
