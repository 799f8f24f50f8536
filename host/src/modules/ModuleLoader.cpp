#include "kest/ModuleLoader.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>

#include "documents/DocumentImpl.h"
#include "files/ElementStorage.h"
#include "kest/DebugMode.h"
#include "kest/Diagnostics.h"
#include "kest/ImplementationUidTree.h"
#include "kest/NdbClassSchema.h"
#include "kest/NdbUpgrade.h"
#include "kest/ParameterDefinition.h"
#include "modules/LoadingModule.h"
#include "modules/OpenDocuments.h"

namespace kest {

namespace {

std::wstring LastLibraryError() {
    const char* error = dlerror();
    return error ? FromUtf8(error) : L"unknown error";
}

const link_map* LinkMapOf(void* library) {
    link_map* map = nullptr;
    return dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 ? map : nullptr;
}

// Whether the object is of one of the library's classes: its virtual table
// lies in the library. Asks nothing of the object, so that it holds even for a
// class whose schema was registered again since (and for one never registered).
bool CodeLiesIn(const NdbObject* object, const link_map* library) {
    if (!object) return false;
    const void* table = *reinterpret_cast<const void* const*>(object);
    Dl_info info;
    void* found = nullptr;
    if (dladdr1(table, &info, &found, RTLD_DL_LINKMAP) == 0) return false;
    return static_cast<const link_map*>(found) == library;
}

// The first object of the library held by an open document, as a reason for
// refusing to unload; empty when there is none.
std::wstring FindHeldObject(void* library) {
    const link_map* map = LinkMapOf(library);
    if (!map) return L"its library cannot be told apart from others: " + LastLibraryError();
    HeldObjects list;
    for (Document* document : OpenDocuments())
        for (const IElement* element : document->GetAllElements()) {
            const IElementStorage* storage = ObjectCast<IElementStorage>(element);
            if (!storage) continue;
            list.clear();
            storage->ListObjects(list);
            for (const HeldObject& held : list) {
                if (!CodeLiesIn(held.Object, map)) continue;
                return L"document \"" + document->GetName() + L"\" holds an object of the module in element " +
                       std::to_wstring(element->GetElementId().AsInt64()) + L" (" + FromUtf8(held.Slot) + L")";
            }
        }
    return {};
}

// Drops every registration made while the module loaded. Only host-made
// objects and plain function pointers are dropped; nothing is called.
void WithdrawRegistrations(int module) {
    NdbClassSchemaLibraryOfCode::GetInstance()->WithdrawModule(module);
    NdbUpgradeManager::GetInstance()->WithdrawModule(module);
    NdbDocUpgradeManager::GetInstance()->WithdrawModule(module);
    if (IImplementationUidTreeManager* tree = IImplementationUidTreeManager::Get()) tree->WithdrawModule(module);
    DebugModes::Get()->WithdrawModule(module);
    BuiltInParameterDefinitions::Get()->WithdrawModule(module);
}

}  // namespace

ModuleLoader* ModuleLoader::Get() {
    static ModuleLoader s_loader;
    return &s_loader;
}

ModuleLoader::LoadResult ModuleLoader::Load(const std::string& path) {
    const Handle id = ++m_lastId;
    void* library = nullptr;
    {
        LoadingModuleScope loading(id);
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!library) {
        WithdrawRegistrations(id);
        ForgetRegistrations(id);
        return {0, L"cannot load " + FromUtf8(path) + L": " + LastLibraryError()};
    }
    auto known =
        std::find_if(m_modules.begin(), m_modules.end(), [&](const Module& m) { return m.Library == library; });
    if (known != m_modules.end()) {
        dlclose(library);
        return {0, FromUtf8(path) + L" is loaded already, as module " + std::to_wstring(known->Id)};
    }
    m_modules.push_back({id, path, library});
    return {id, {}};
}

ModuleLoader::UnloadResult ModuleLoader::Unload(Handle module) {
    auto it = std::find_if(m_modules.begin(), m_modules.end(), [&](const Module& m) { return m.Id == module; });
    if (it == m_modules.end()) return {false, L"no module " + std::to_wstring(module) + L" is loaded"};
    const std::wstring held = FindHeldObject(it->Library);
    if (!held.empty()) return {false, L"module " + FromUtf8(it->Path) + L" is in use: " + held};

    // Withdrawn while the library is still mapped, so that destroying what
    // the module handed over never reaches unmapped code.
    WithdrawRegistrations(module);
    ForgetRegistrations(module);
    void* library = it->Library;
    const std::string path = it->Path;
    m_modules.erase(it);
    if (dlclose(library) != 0) return {false, L"cannot close " + FromUtf8(path) + L": " + LastLibraryError()};
    return {true, {}};
}

std::vector<ModuleLoader::Registration> ModuleLoader::GetRegistrations(Handle module) const {
    std::vector<Registration> result;
    for (const auto& [registry, name] : NotedRegistrations(module)) result.push_back({registry, name});
    return result;
}

std::vector<ModuleLoader::Handle> ModuleLoader::GetLoadedModules() const {
    std::vector<Handle> handles;
    for (const Module& m : m_modules) handles.push_back(m.Id);
    return handles;
}

std::string ModuleLoader::GetPath(Handle module) const {
    for (const Module& m : m_modules)
        if (m.Id == module) return m.Path;
    return {};
}

}  // namespace kest
