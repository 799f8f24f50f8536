/*
 * Gives equal texts one shared string; empty text takes no lock and enters no set.
 */
#include "foundation/SharedText.h"

#include <unordered_set>

#include "foundation/SharedCopy.h"

namespace kest {

const std::wstring& SharedText(const std::wstring& text) {
    static const std::wstring s_none;
    if (text.empty()) return s_none;
    return SharedCopy<std::unordered_set<std::wstring>>(text);
}

}  // namespace kest
