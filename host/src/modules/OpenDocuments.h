#pragma once
// The host's documents that exist now, so that a module is not unloaded
// while a document still holds objects of its classes.
#include <vector>

namespace kest {

class Document;

void NoteDocumentOpened(Document* document);
void NoteDocumentClosed(Document* document);
// In the order they were opened.
std::vector<Document*> OpenDocuments();

}  // namespace kest
