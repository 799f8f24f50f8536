#pragma once
// The sheet editor's page (HTML, CSS, JavaScript from apps/editor/), built into
// the program so the server reads no file but the document.
#include <cstddef>
#include <vector>

namespace qimsheet {

struct EmbeddedFile {
    const char* Path;  // "/index.html"
    const char* MimeType;
    const unsigned char* Data;
    size_t Size;
};

const std::vector<EmbeddedFile>& EditorPageFiles();

}  // namespace qimsheet
