#pragma once
// Loading and unloading modules (shared libraries) at run time.
//
// A module registers its classes, layout changes, implementations, debug
// modes, document upgraders and parameter definitions with the host's
// registries while its library loads; it withdraws none of them itself.
// The loader notes which module is loading, so that every registration made
// meanwhile belongs to it, and unloading withdraws exactly those before the
// library is closed. Nothing of the module's code runs after its library is
// closed: the registries hold plain function pointers and host-made copies,
// and withdrawing drops them without calling them.
//
// Open documents: unloading is refused while an open document holds an
// object of one of the module's classes (an object whose virtual table lies
// in the module's library), since such an object runs the module's code (its
// virtual functions, its destructor). Keeping such objects as unknown-class
// data instead would mean taking them apart while they are in use. Close those
// documents first; saved objects of classes no module registers are kept as
// stored when the file is opened again and are read normally once the module
// is loaded again.
#include <string>
#include <vector>

#include "kest/KestApi.h"

namespace kest {

// Loads and unloads on the application's thread, one call at a time.
class KEST_API ModuleLoader {
public:
    // A loaded module; 0 is none. Handles are never reused.
    using Handle = int;

    struct LoadResult {
        Handle Module = 0;
        std::wstring Error;  // why nothing was loaded
        bool Succeeded() const { return Module != 0; }
    };

    struct UnloadResult {
        bool Unloaded = false;
        std::wstring Reason;  // why it was refused or failed
    };

    // The process's one loader.
    static ModuleLoader* Get();

    // Opens the library at `path`; its load-time registrations are noted as
    // the module's. A library that is already loaded through the loader is refused.
    LoadResult Load(const std::string& path);
    // Withdraws what the module registered and closes its library, unless an
    // open document still holds an object of one of its classes.
    UnloadResult Unload(Handle module);

    // One registration the module made while its library loaded: the
    // registry ("class schema", "layout change", "implementation", "debug
    // mode", "document upgrader", "parameter definition") and what it
    // registered (a class name, "<class id> v<version>", a uid name, a name).
    struct Registration {
        std::string Registry;
        std::string Name;
        bool operator==(const Registration&) const = default;
    };
    // The module's registrations in the order it made them; empty once it is unloaded.
    std::vector<Registration> GetRegistrations(Handle module) const;

    // The modules loaded now, in the order loaded.
    std::vector<Handle> GetLoadedModules() const;
    // The path a module was loaded from; empty for an unknown handle.
    std::string GetPath(Handle module) const;

private:
    ModuleLoader() = default;
    struct Module {
        Handle Id = 0;
        std::string Path;
        void* Library = nullptr;
    };
    std::vector<Module> m_modules;
    Handle m_lastId = 0;
};

}  // namespace kest
