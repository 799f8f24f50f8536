/*
 * Turns what an element holds into named slots for writing, and hands objects read from a file
 * back to the element by the same names. The prefix decides which restore function takes a slot;
 * for a foreign prefix it answers UnknownSlot and leaves the object untouched. Basic values go
 * through the schema from BasicElementData instead. The registry of element factories also lives
 * here and must be filled before a kind is looked up.
 */
#include "files/ElementStorage.h"

#include <array>

#include "files/ElementKinds.h"
#include "files/HostObjects.h"
#include "foundation/HostClassType.h"
#include "kest/Diagnostics.h"
#include "kest/ExternalData.h"
#include "kest/NdbObject.h"
#include "kest/OwnerCast.h"
#include "kest/UniqueString.h"

namespace kest {

const char* const kExternalObjectSlot = "ExternalObject";

namespace {
// Listing and restoring share these prefixes, and they become part of the slot names: with a
// changed prefix, slots stored earlier come back as UnknownSlot.
const std::string kExternalDataPrefix = "ExternalData:";
const std::string kComponentPrefix = "Component:";
}  // namespace

std::string ExternalDataSlot(const std::wstring& key) { return kExternalDataPrefix + ToUtf8(key); }
std::string ComponentSlot(const char* kind) { return kComponentPrefix + kind; }

IElementStorage::~IElementStorage() = default;
KEST_DEFINE_CLASS_TYPE(IElementStorage, "kest::IElementStorage")

ElementKinds& ElementKinds::Get() {
    static ElementKinds s_kinds;
    return s_kinds;
}

// A second registration of the same kind replaces the first factory.
void ElementKinds::Register(const std::string& kind, Factory factory) { m_factories[kind] = factory; }

ElementKinds::Factory ElementKinds::Find(const std::string& kind) const {
    auto it = m_factories.find(kind);
    return it == m_factories.end() ? nullptr : it->second;
}

// The basic data's fields are listed once, in BasicElementData (HostObjects.cpp).
void SaveBasicHostData(const IElement& element, NdbObjectMemoryModelGroupNode& values) {
    BasicElementData().Save(element, values);
}

void LoadBasicHostData(IElement& element, const NdbObjectMemoryModelGroupNode& values) {
    BasicElementData().Load(element, values);
}

void ListExternalData(const IExternalDataComponent* component, HeldObjects& held) {
    if (!component) return;
    // A value that is no NdbObject is still listed, with a null Object and an empty HostKind,
    // which marks it as storable neither way.
    for (const std::wstring& key : component->GetKeys())
        held.push_back({ExternalDataSlot(key), ObjectCast<NdbObject>(component->GetExternalData(key)), {}, {}});
}

RestoreResult RestoreExternalData(IExternalDataComponent* component, const std::string& slot,
                                  OwnerPtr<NdbObject>& object) {
    if (!component || slot.compare(0, kExternalDataPrefix.size(), kExternalDataPrefix) != 0)
        return RestoreResult::UnknownSlot;
    OwnerPtr<IExternalData> data = OwnerCast<IExternalData>(object);
    if (!data) return RestoreResult::WrongKind;
    // A file holds the same few keys over and over: the last one is decoded once.
    thread_local std::string s_lastSlot;
    thread_local std::wstring s_lastKey;
    if (slot != s_lastSlot) {
        // The key is set before its slot, so a conversion that throws cannot leave the new slot
        // paired with the old key.
        s_lastKey = FromUtf8(slot.substr(kExternalDataPrefix.size()));
        s_lastSlot = slot;
    }
    component->SetExternalData(s_lastKey, std::move(data));
    return RestoreResult::Restored;
}

void ListPersistedComponents(const std::vector<std::pair<const char*, const IElementComponent*>>& components,
                             HeldObjects& held) {
    // Unlike external data, a component that is no NdbObject gets no entry at all.
    for (const auto& [kind, component] : components)
        if (const NdbObject* object = ObjectCast<NdbObject>(component))
            held.push_back({ComponentSlot(kind), object, {}, {}});
}

namespace {
// The interned kind of a component slot. Elements hold the same few
// components, slot after slot: the kinds of the last few are kept.
const char* ComponentKindOf(const std::string& slot) {
    struct Entry {
        std::string Slot;
        const char* Kind = nullptr;
    };
    thread_local std::array<Entry, 8> s_entries;
    // Entries are overwritten in turn: the ninth distinct slot, with s_next at 8, lands in entry 0
    // again. Each thread has its own cache, so no lock is needed.
    thread_local size_t s_next = 0;
    for (const Entry& entry : s_entries)
        if (entry.Kind && entry.Slot == slot) return entry.Kind;
    Entry& entry = s_entries[s_next++ % s_entries.size()];
    entry.Kind = UniqueString::Find(slot.substr(kComponentPrefix.size()), true)->c_str();
    entry.Slot = slot;
    return entry.Kind;
}
}  // namespace

// The kind is interned from the slot name: the class is known, so its kinds are texts it answers.
RestoreResult RestorePersistedComponent(IElement& element, const std::string& slot, OwnerPtr<NdbObject>& object) {
    if (slot.compare(0, kComponentPrefix.size(), kComponentPrefix) != 0) return RestoreResult::UnknownSlot;
    const char* kind = ComponentKindOf(slot);
    const auto* face = ObjectCast<IElementComponent>(object.get());
    // Both checks only look at the object, so it stays with the caller when either fails.
    if (!face || !face->QueryObject(kind)) return RestoreResult::WrongKind;
    return element.SetComponent(kind, OwnerCast<IElementComponent>(object)) ? RestoreResult::Restored
                                                                            : RestoreResult::WrongKind;
}

}  // namespace kest
