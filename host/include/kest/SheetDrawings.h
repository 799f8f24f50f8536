#pragma once
#include <string>
#include <vector>

#include "kest/KestApi.h"

namespace kest {

class IDrawingLayout;

// The sheets drawn as SvgDrawing::DrawSheet draws them, on up to `jobs`
// threads (0 or 1: on the calling thread), in the order given and byte for
// byte what one thread draws. The sheets' document must not change until
// it returns; reading a document from several threads is safe only while
// nobody edits it.
KEST_API std::vector<std::string> DrawSheets(const std::vector<const IDrawingLayout*>& sheets, unsigned jobs);

}  // namespace kest
