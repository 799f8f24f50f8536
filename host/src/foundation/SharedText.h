#pragma once
#include <string>

namespace kest {

// The one copy of a text that every holder of it refers to, for the small
// vocabularies that many objects of a document hold (view types, the font
// names of texts). Copies live as long as the process.
const std::wstring& SharedText(const std::wstring& text);

}  // namespace kest
