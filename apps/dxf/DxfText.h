#pragma once
// DXF text values as UTF-8.
#include <string>

namespace qimdxf {

// A text as a DXF file stores it, in UTF-8: \U+XXXX escapes decoded, the
// special characters %%d, %%p, %%c and %%% replaced and the %%u/%%o
// switches dropped. Bytes that are not UTF-8 (texts of files before R2007
// in a Windows code page) are read as Latin-1.
std::string DecodeDxfText(const std::string& stored);

}  // namespace qimdxf
