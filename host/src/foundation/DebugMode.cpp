#include "kest/DebugMode.h"

#include <algorithm>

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
}

DebugMode::~DebugMode() {
    auto& modes = DebugModes::Get()->m_modes;
    modes.erase(std::remove(modes.begin(), modes.end(), this), modes.end());
}

DebugModes* DebugModes::Get() {
    static DebugModes s_modes;
    return &s_modes;
}

const DebugMode* DebugModes::Find(const std::wstring& name) const {
    auto it = std::find_if(m_modes.begin(), m_modes.end(), [&](const DebugMode* m) { return m->GetName() == name; });
    return it == m_modes.end() ? nullptr : *it;
}

bool DebugModes::SetOn(const std::wstring& name, bool on) {
    bool found = false;
    for (DebugMode* mode : m_modes)
        if (mode->GetName() == name) {
            mode->SetOn(on);
            found = true;
        }
    return found;
}

}  // namespace kest
