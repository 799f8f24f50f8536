/*
 * Takes a manager away from a document by storing null under its service key, and supplies a type
 * factory that refuses every request.
 */
#include "HostStates.h"

namespace qimtest {

namespace {
// The keys the host keeps these managers under.
void RemoveService(kest::IDocument* document, const char* key) {
    // A null document is ignored, so the three callers need no test of their own.
    if (document) document->SetService(key, nullptr);
}
}  // namespace

void RemoveTextStyleManager(kest::IDocument* document) { RemoveService(document, "qim::TextStyleManager"); }
void RemoveGraphicsStyleManager(kest::IDocument* document) { RemoveService(document, "kest::GraphicsStyleManager"); }
void RemoveDrawingLayoutManager(kest::IDocument* document) { RemoveService(document, "kest::DrawingLayoutManager"); }

kest::IGenericType* RefuseType(kest::IDocument*, const std::wstring&) { return nullptr; }

}  // namespace qimtest
