#include "modules/LoadingModule.h"

#include <algorithm>
#include <map>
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

namespace {
using Noted = std::vector<std::pair<std::string, std::string>>;
// Modules load on the application's thread, one at a time (ModuleLoader).
std::map<int, Noted>& NotedByModule() {
    static std::map<int, Noted> s_noted;
    return s_noted;
}
}  // namespace

void NoteRegistration(const char* registry, const std::string& name) {
    if (t_loadingModule != 0) NotedByModule()[t_loadingModule].emplace_back(registry, name);
}

const std::vector<std::pair<std::string, std::string>>& NotedRegistrations(int module) {
    static const Noted s_none;
    auto it = NotedByModule().find(module);
    return it == NotedByModule().end() ? s_none : it->second;
}

void ForgetRegistrations(int module) { NotedByModule().erase(module); }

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
