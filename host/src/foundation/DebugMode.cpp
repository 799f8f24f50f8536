/*
 * Keeps one process-wide list of debug modes, which each mode joins in its constructor and leaves
 * in its destructor. A map beside the list records what LoadingModule() gave at registration, so
 * that one module's modes can be withdrawn together. The list holds bare pointers, and lookups
 * walk it by name.
 */
#include "kest/DebugMode.h"

#include <algorithm>

#include "kest/Diagnostics.h"
#include "modules/LoadingModule.h"

namespace kest {

DebugMode::DebugMode(std::wstring name, std::wstring title, DebugModeGroup::EnDebugModeGroupType group,
                     std::wstring ownerTag, std::wstring date, std::wstring description)
    : m_name(std::move(name)),
      m_title(std::move(title)),
      m_group(group),
      m_ownerTag(std::move(ownerTag)),
      m_date(std::move(date)),
      m_description(std::move(description)) {
    DebugModes::Get()->m_modes.push_back(this);
    DebugModes::Get()->m_modules[this] = LoadingModule();
    NoteRegistration("debug mode", ToUtf8(m_name));
}

DebugMode::~DebugMode() {
    auto& modes = DebugModes::Get()->m_modes;
    modes.erase(std::remove(modes.begin(), modes.end(), this), modes.end());
    DebugModes::Get()->m_modules.erase(this);
}

DebugModes* DebugModes::Get() {
    static DebugModes s_modes;
    return &s_modes;
}

const DebugMode* DebugModes::Find(const std::wstring& name) const {
    auto it = std::find_if(m_modes.begin(), m_modes.end(), [&](const DebugMode* m) { return m->GetName() == name; });
    return it == m_modes.end() ? nullptr : *it;
}

// Names are not checked for duplicates at registration, so every mode of that name is switched,
// where Find stops at the first.
bool DebugModes::SetOn(const std::wstring& name, bool on) {
    bool found = false;
    for (DebugMode* mode : m_modes)
        if (mode->GetName() == name) {
            mode->SetOn(on);
            found = true;
        }
    return found;
}

size_t DebugModes::WithdrawModule(int module) {
    if (module == 0) return 0;
    const size_t before = m_modes.size();
    // The list goes first because this test reads m_modules; with those entries already erased,
    // operator[] would give 0 and the modes would stay listed.
    std::erase_if(m_modes, [&](const DebugMode* m) { return m_modules[m] == module; });
    std::erase_if(m_modules, [&](const auto& entry) { return entry.second == module; });
    return before - m_modes.size();
}

}  // namespace kest
