#pragma once
#include <string>

namespace kest {

// The one copy of a font name that every text node of that font refers to:
// documents use a handful of fonts over many texts. Copies live as long as
// the process.
const std::wstring& SharedFontName(const std::wstring& font);

}  // namespace kest
