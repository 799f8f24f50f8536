#pragma once
#include <string>

#include "kest/Document.h"
#include "kest/ElementId.h"

namespace qim {

// The graphics styles that draw texts of a text style: one per text style,
// named "qimText_" and the text style's name, in the text style's colour.
class KEST_API ITextGraphicsStyleManager {
public:
    virtual ~ITextGraphicsStyleManager();
    // The document's manager, or null.
    static ITextGraphicsStyleManager* Get(kest::IDocument* document);

    // The graphics style for the text style, made on first ask; the invalid
    // id when the id names no text style.
    virtual kest::ElementId GetGraphicsStyleId(const kest::ElementId& textStyleId) = 0;
    // The same without making one: the invalid id while there is none.
    virtual kest::ElementId FindGraphicsStyleId(const kest::ElementId& textStyleId) const = 0;
};

}  // namespace qim
