#include "DxfText.h"

#include <cctype>
#include <string_view>

#include "kest/StringUtil.h"

namespace qimdxf {

namespace {

void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The bytes as UTF-8: valid sequences kept, every other byte read as Latin-1.
std::string AsUtf8(const std::string& bytes) {
    if (kest::StringUtil::IsValidUtf8(bytes)) return bytes;
    std::string out;
    for (const char ch : bytes) AppendUtf8(out, static_cast<unsigned char>(ch));
    return out;
}

bool IsHex(char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; }

// "%%d" and its kin at `at`: the replacement, or false for none.
bool SpecialCharacter(std::string_view text, size_t at, std::string& replacement) {
    if (text.substr(at, 2) != "%%" || at + 2 >= text.size()) return false;
    switch (std::tolower(static_cast<unsigned char>(text[at + 2]))) {
        case 'd': replacement = "\u00B0"; return true;
        case 'p': replacement = "\u00B1"; return true;
        case 'c': replacement = "\u2300"; return true;
        case '%': replacement = "%"; return true;
        case 'u':
        case 'o': replacement.clear(); return true;
        default: return false;
    }
}

}  // namespace

std::string DecodeDxfText(const std::string& stored) {
    const std::string text = AsUtf8(stored);
    std::string out;
    out.reserve(text.size());
    std::string special;
    for (size_t i = 0; i < text.size();) {
        const bool escape = text.compare(i, 3, "\\U+") == 0 && i + 7 <= text.size() && IsHex(text[i + 3]) &&
                            IsHex(text[i + 4]) && IsHex(text[i + 5]) && IsHex(text[i + 6]);
        if (escape) {
            const unsigned code = std::stoul(text.substr(i + 3, 4), nullptr, 16);
            // A lone surrogate or NUL stands for nothing a text can show.
            AppendUtf8(out, (code >= 0xD800 && code < 0xE000) || code == 0 ? 0xFFFD : code);
            i += 7;
        } else if (SpecialCharacter(text, i, special)) {
            out += special;
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace qimdxf
