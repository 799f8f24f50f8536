#pragma once
#include <string>
#include <string_view>

#include "kest/KestApi.h"

namespace kest {

class KEST_API StringUtil {
public:
    // The text without the white space (blanks, tabs, line ends) at both ends.
    static std::wstring TrimSpace(const std::wstring& text);

    // Whether the bytes are UTF-8 of characters: complete sequences in their
    // shortest form, no surrogates, nothing past U+10FFFF.
    static bool IsValidUtf8(std::string_view text);
    // The characters of UTF-8 text; each byte that starts no valid sequence
    // (overlong forms, surrogates and cut sequences included) becomes U+FFFD.
    static std::wstring DecodeUtf8(std::string_view text);

    // UTF-8 text made safe to print on a terminal: control characters (C0,
    // DEL, C1, tabs and line ends included) and bytes that are not UTF-8
    // become "\xNN" escapes (a C1 character its code, "\x9B"); everything
    // else is kept.
    static std::string TerminalText(std::string_view text);
};

}  // namespace kest
