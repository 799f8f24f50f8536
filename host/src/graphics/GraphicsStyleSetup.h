#pragma once

namespace kest {

class IDocument;

// Gives a new document the standard graphics styles.
void CreateStandardGraphicsStyles(IDocument* document);

}  // namespace kest
