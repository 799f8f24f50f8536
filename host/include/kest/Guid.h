#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "kest/KestApi.h"

namespace kest {

struct KEST_API Guid {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    bool IsValid() const;
    bool operator==(const Guid& other) const;
    bool operator!=(const Guid& other) const { return !(*this == other); }
    bool operator<(const Guid& other) const;
};

class KEST_API GuidUtils {
public:
    // Reads 32 hexadecimal digits; braces, hyphens and blanks are ignored.
    // Anything else, or a wrong digit count, gives the invalid GUID.
    static Guid FromString(const std::string& text);
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
    static std::string ToString(const Guid& guid);
    static const Guid& GetInvalid();
};

// A GUID with a readable name: identifies parameter definitions,
// implementations and categories. The name is shared between copies, since
// identities are copied into every element and rarely change.
class KEST_API UniIdentity {
public:
    UniIdentity() = default;
    UniIdentity(const Guid& guid, const std::string& name)
        : m_guid(guid), m_name(name.empty() ? nullptr : std::make_shared<const std::string>(name)) {}

    static UniIdentity Create(const Guid& guid, const std::string& name) { return {guid, name}; }
    static const UniIdentity InvalidUid;

    const Guid& GetGuid() const { return m_guid; }
    const std::string& GetName() const { return m_name ? *m_name : NoName(); }
    bool IsValid() const { return m_guid.IsValid(); }

    bool operator==(const UniIdentity& other) const {
        return m_guid == other.m_guid && (m_name == other.m_name || GetName() == other.GetName());
    }
    bool operator!=(const UniIdentity& other) const { return !(*this == other); }
    bool HasSameGUID(const UniIdentity& other) const { return m_guid == other.m_guid; }
    bool operator<(const UniIdentity& other) const { return m_guid < other.m_guid; }

private:
    static const std::string& NoName();

    Guid m_guid;
    std::shared_ptr<const std::string> m_name;  // null: no name
};

// Class id of a persisted class, kept with the text it was written as
// ("A4A93C6C - CB6A - 4914 - AD60 - 5C3ABB151778"), which is the stored form.
class KEST_API ClassId {
public:
    ClassId() = default;
    explicit ClassId(const char* text);

    const Guid& GetGuid() const { return m_guid; }
    const std::string& GetText() const { return m_text; }
    bool IsValid() const { return m_guid.IsValid(); }
    bool operator==(const ClassId& other) const { return m_guid == other.m_guid; }
    bool operator!=(const ClassId& other) const { return !(*this == other); }
    bool operator<(const ClassId& other) const { return m_guid < other.m_guid; }

private:
    Guid m_guid;
    std::string m_text;
};

}  // namespace kest
