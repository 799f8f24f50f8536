// Opens the installed module by its path, as a host loads a plug-in: nothing
// of the module or the host is linked in, so the module must find the host
// library beside itself.
#include <dlfcn.h>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: loader <module library>\n";
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::cerr << "loader: " << dlerror() << "\n";
        return 1;
    }
    // An exported definition function: const kest::IParameterDefinition* GetParamDef_...().
    void* definition = dlsym(module, "_Z45GetParamDef_ViewportTitleNameBuiltInParameterv");
    dlclose(module);
    if (!definition) {
        std::cerr << "loader: the module exports no GetParamDef_ViewportTitleNameBuiltInParameter\n";
        return 1;
    }
    std::cout << "loader: opened " << argv[1] << "\n";
    return 0;
}
