#include "kest/StringUtil.h"

namespace kest {

std::wstring StringUtil::TrimSpace(const std::wstring& text) {
    static const wchar_t* const s_spaces = L" \t\r\n";
    const size_t first = text.find_first_not_of(s_spaces);
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = text.find_last_not_of(s_spaces);
    return text.substr(first, last - first + 1);
}

}  // namespace kest
