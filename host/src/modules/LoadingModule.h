#pragma once
// The module whose library is being loaded on this thread. Registries note it
// with every registration so that unloading the module withdraws exactly what
// it registered. 0 stands for the application (and for libraries it links):
// what it registers is never withdrawn.
#include <string>
#include <utility>
#include <vector>

namespace kest {

int LoadingModule();

// Notes one registration of the loading module (none for the application),
// so that the module's load sequence can be looked at; see ModuleLoader.
void NoteRegistration(const char* registry, const std::string& name);
// The sequence noted for `module`, and its removal at unload.
const std::vector<std::pair<std::string, std::string>>& NotedRegistrations(int module);
void ForgetRegistrations(int module);

// Marks `module` as loading on this thread for the life of the object.
class LoadingModuleScope {
public:
    explicit LoadingModuleScope(int module);
    ~LoadingModuleScope();
    LoadingModuleScope(const LoadingModuleScope&) = delete;
    LoadingModuleScope& operator=(const LoadingModuleScope&) = delete;

private:
    int m_previous;
};

}  // namespace kest
