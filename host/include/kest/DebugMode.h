#pragma once
#include <map>
#include <string>
#include <vector>

#include "kest/KestApi.h"

namespace kest {

// Groups under which the host lists debug modes for developers.
struct KEST_API DebugModeGroup {
    enum EnDebugModeGroupType : int32_t {
        DMGT_General = 0,
        DMGT_Database = 1,
        DMGT_Regeneration = 2,
        DMGT_Graphics = 3,
        DMGT_UserInterface = 4,
        DMGT_Model = 8,
        DMGT_DrawingLayout = 12,
    };
};

// A developer switch. Constructing one lists it in the host's debug-mode
// list, where it is switched on and off by name; destroying it withdraws it.
class KEST_API DebugMode {
public:
    DebugMode(std::wstring name, std::wstring title, DebugModeGroup::EnDebugModeGroupType group, std::wstring ownerTag,
              std::wstring date, std::wstring description);
    ~DebugMode();
    DebugMode(const DebugMode&) = delete;
    DebugMode& operator=(const DebugMode&) = delete;

    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetTitle() const { return m_title; }
    DebugModeGroup::EnDebugModeGroupType GetGroup() const { return m_group; }
    const std::wstring& GetOwnerTag() const { return m_ownerTag; }
    const std::wstring& GetDate() const { return m_date; }
    const std::wstring& GetDescription() const { return m_description; }
    bool IsOn() const { return m_on; }
    void SetOn(bool on) { m_on = on; }

private:
    std::wstring m_name;
    std::wstring m_title;
    DebugModeGroup::EnDebugModeGroupType m_group;
    std::wstring m_ownerTag;
    std::wstring m_date;
    std::wstring m_description;
    bool m_on = false;
};

// The host's list of the debug modes that exist now, in order of creation.
class KEST_API DebugModes {
public:
    static DebugModes* Get();

    const DebugMode* Find(const std::wstring& name) const;
    const std::vector<DebugMode*>& GetAll() const { return m_modes; }
    // Switches every mode of that name; answers whether there was one.
    bool SetOn(const std::wstring& name, bool on);
    // Drops from the list the modes created while `module` was loading (see
    // ModuleLoader) that still exist; answers how many. Touches no mode.
    size_t WithdrawModule(int module);

private:
    friend class DebugMode;
    std::vector<DebugMode*> m_modes;
    std::map<const DebugMode*, int> m_modules;
};

}  // namespace kest
