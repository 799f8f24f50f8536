#pragma once
#include <string>

namespace qimdraw {

// The file fontconfig draws the family with, or empty when it finds none.
// Thread-safe; answers are kept for the process.
std::string FontFileOf(const std::string& family);

}  // namespace qimdraw
