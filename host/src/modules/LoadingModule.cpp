#include "modules/LoadingModule.h"

#include <algorithm>
#include <mutex>

#include "modules/OpenDocuments.h"

namespace kest {

namespace {
// Per thread: registrations made on other threads while a library loads are
// not the library's.
thread_local int t_loadingModule = 0;

struct DocumentList {
    std::mutex Mutex;
    std::vector<Document*> Documents;
};

// Never destroyed: documents may outlive it at exit.
DocumentList& Documents() {
    static DocumentList* s_list = new DocumentList;
    return *s_list;
}
}  // namespace

int LoadingModule() { return t_loadingModule; }

LoadingModuleScope::LoadingModuleScope(int module) : m_previous(t_loadingModule) { t_loadingModule = module; }

LoadingModuleScope::~LoadingModuleScope() { t_loadingModule = m_previous; }

void NoteDocumentOpened(Document* document) {
    DocumentList& list = Documents();
    std::lock_guard<std::mutex> lock(list.Mutex);
    list.Documents.push_back(document);
}

void NoteDocumentClosed(Document* document) {
    DocumentList& list = Documents();
    std::lock_guard<std::mutex> lock(list.Mutex);
    list.Documents.erase(std::remove(list.Documents.begin(), list.Documents.end(), document), list.Documents.end());
}

std::vector<Document*> OpenDocuments() {
    DocumentList& list = Documents();
    std::lock_guard<std::mutex> lock(list.Mutex);
    return list.Documents;
}

}  // namespace kest
