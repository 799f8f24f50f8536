#pragma once
#include <string>

#include "kest/KestApi.h"

namespace kest {

class KEST_API StringUtil {
public:
    // The text without the white space (blanks, tabs, line ends) at both ends.
    static std::wstring TrimSpace(const std::wstring& text);
};

}  // namespace kest
