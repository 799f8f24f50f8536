#pragma once
// The objects an element holds, by slot, as the document file stores them.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "kest/NdbValue.h"

namespace kest {

class NdbObject;

// An object an element holds, by slot name: a persisted object of a
// registered class, or a host object by its kind (`HostKind`) with its
// values. `Object` is null and `HostKind` empty when what the slot holds can
// be stored neither way.
struct HeldObject {
    std::string Slot;
    const NdbObject* Object = nullptr;
    std::string HostKind;
    NdbObjectMemoryModelGroupNode HostValues;
};

// The objects of one element, as it lists them for writing. Clearing keeps
// the entries, so that the next element's reuse the room of their slot names
// and values instead of allocating their own.
class HeldObjects {
public:
    void push_back(HeldObject&& object) {
        if (m_size < m_entries.size()) {
            m_entries[m_size++] = std::move(object);
            return;
        }
        m_entries.push_back(std::move(object));
        ++m_size;
    }
    // The next entry, emptied but with its room; references to entries last until the next Add.
    HeldObject& Add(const NdbObject* object) {
        if (m_size == m_entries.size()) m_entries.emplace_back();
        HeldObject& entry = m_entries[m_size++];
        entry.Slot.clear();
        entry.Object = object;
        entry.HostKind.clear();
        entry.HostValues.ClassIdText.clear();
        entry.HostValues.Version = 1;
        entry.HostValues.Properties.clear();
        return entry;
    }
    void clear() { m_size = 0; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    HeldObject& operator[](size_t index) { return m_entries[index]; }
    const HeldObject& operator[](size_t index) const { return m_entries[index]; }
    const HeldObject* begin() const { return m_entries.data(); }
    const HeldObject* end() const { return m_entries.data() + m_size; }

private:
    std::vector<HeldObject> m_entries;
    size_t m_size = 0;
};

enum class RestoreResult { Restored, UnknownSlot, WrongKind, BadValue };

// Slot names of the objects an element holds. The host's own components
// have theirs ("Component:Position" and the like).
extern const char* const kExternalObjectSlot;           // "ExternalObject"
std::string ExternalDataSlot(const std::wstring& key);  // "ExternalData:<key>"
std::string ComponentSlot(const char* kind);            // "Component:<kind>", a persisted component

}  // namespace kest
