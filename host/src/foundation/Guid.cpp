/*
 * Compares, parses and prints GUIDs, and defines the shared invalid values of the identity types.
 * Parsing reports failure by returning the invalid GUID rather than an error, so callers test the
 * result with IsValid. That value is a default-constructed Guid held in a function's static, ready
 * whenever another global's initialization first asks for it.
 */
#include "kest/Guid.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "kest/ElementId.h"

namespace kest {

const UniIdentity UniIdentity::InvalidUid;

const std::string& UniIdentity::NoName() {
    static const std::string s_none;
    return s_none;
}
const ElementId ElementId::InvalidID(-1);

bool Guid::IsValid() const { return *this != GuidUtils::GetInvalid(); }

bool Guid::operator==(const Guid& o) const {
    return Data1 == o.Data1 && Data2 == o.Data2 && Data3 == o.Data3 && std::memcmp(Data4, o.Data4, 8) == 0;
}

// Orders by the three numbers, then by the bytes of Data4, the same fields operator== compares, so
// neither of two GUIDs is less exactly when they are equal.
bool Guid::operator<(const Guid& o) const {
    return std::tie(Data1, Data2, Data3) < std::tie(o.Data1, o.Data2, o.Data3) ||
           (std::tie(Data1, Data2, Data3) == std::tie(o.Data1, o.Data2, o.Data3) && std::memcmp(Data4, o.Data4, 8) < 0);
}

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Guid GuidUtils::FromString(const std::string& text) {
    uint8_t bytes[16] = {};
    int digits = 0;
    for (char c : text) {
        // Separators are skipped wherever they stand; only the count of exactly 32 hex digits is
        // enforced.
        if (c == '{' || c == '}' || c == '-' || c == ' ') continue;
        const int v = HexValue(c);
        if (v < 0 || digits >= 32) return GetInvalid();
        // An even digit fills the high half of its byte, an odd one the low half: "3F" gives 0x30,
        // then 0x3F.
        bytes[digits / 2] = static_cast<uint8_t>(bytes[digits / 2] | (digits % 2 == 0 ? v << 4 : v));
        ++digits;
    }
    if (digits != 32) return GetInvalid();
    Guid g;
    g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    return g;
}

std::string GuidUtils::ToString(const Guid& g) {
    // The text takes 38 characters and a terminating null, so 39 of the 40 bytes are used.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buffer;
}

const Guid& GuidUtils::GetInvalid() {
    static const Guid s_invalid;
    return s_invalid;
}

ClassId::ClassId(const char* text) : m_guid(GuidUtils::FromString(text ? text : "")), m_text(text ? text : "") {}

}  // namespace kest
