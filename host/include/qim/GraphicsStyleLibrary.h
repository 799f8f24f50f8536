#pragma once
#include <string>

#include "kest/ElementId.h"
#include "kest/KestApi.h"

namespace kest {
class IDocument;
}

namespace qim {

class KEST_API IGraphicsStyleLibrary {
public:
    // The graphics style of that name in the document, or the invalid id.
    static kest::ElementId GetStyle(kest::IDocument* document, const std::wstring& name);
};

}  // namespace qim
