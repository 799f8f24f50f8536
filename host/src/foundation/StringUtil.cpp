/*
 * Trims wide text, and checks, decodes and prints UTF-8. The UTF-8 methods walk the bytes through
 * SequenceAt, whose zero length marks a bad byte: validation stops there, decoding substitutes a
 * character, and terminal output shows the byte in hex.
 */
#include "kest/StringUtil.h"

#include <cstdint>

namespace kest {

namespace {

// The length of the valid UTF-8 sequence at `at` and its character, or 0.
size_t SequenceAt(std::string_view text, size_t at, uint32_t& c) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) return c = b, 1;
    // The lead byte's high bits give the count of continuation bytes; a stray continuation byte
    // gives 0.
    const size_t extra = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 0;
    if (extra == 0 || at + extra >= text.size()) return 0;
    // Keeps the lead byte's payload bits: E2 82 AC starts with 2, then becomes 0x82 and finally
    // 0x20AC.
    c = b & (0x3Fu >> extra);
    for (size_t k = 1; k <= extra; ++k) {
        const auto n = static_cast<unsigned char>(text[at + k]);
        if ((n & 0xC0) != 0x80) return 0;
        c = (c << 6) | (n & 0x3F);
    }
    // Refuses overlong forms, such as C0 80 for zero, as well as surrogates and values past the
    // Unicode range.
    const uint32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (c < least || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return 0;
    return extra + 1;
}

void AppendHex(std::string& out, uint32_t byte) {
    static const char* const s_digits = "0123456789ABCDEF";
    out += "\\x";
    out += s_digits[(byte >> 4) & 0xF];
    out += s_digits[byte & 0xF];
}

}  // namespace

std::wstring StringUtil::TrimSpace(const std::wstring& text) {
    static const wchar_t* const s_spaces = L" \t\r\n";
    const size_t first = text.find_first_not_of(s_spaces);
    // Text of nothing but spaces ends here, so the search from the back must find a character.
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = text.find_last_not_of(s_spaces);
    return text.substr(first, last - first + 1);
}

bool StringUtil::IsValidUtf8(std::string_view text) {
    uint32_t c = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceAt(text, at, c);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::wstring StringUtil::DecodeUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    uint32_t c = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceAt(text, at, c);
        out += length ? static_cast<wchar_t>(c) : L'\xFFFD';
        // A bad byte is skipped alone, so a cut-off E2 82 yields two replacement characters.
        at += length ? length : 1;
    }
    return out;
}

std::string StringUtil::TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    uint32_t c = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceAt(text, at, c);
        if (length == 0) {
            AppendHex(out, static_cast<unsigned char>(text[at++]));
            continue;
        }
        // Control characters, line breaks and tabs included, are shown by character value: C2 85
        // prints as \x85.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            AppendHex(out, c);
        else
            out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

}  // namespace kest
