#pragma once
// The module whose library is being loaded on this thread. Registries note it
// with every registration so that unloading the module withdraws exactly what
// it registered. 0 stands for the application (and for libraries it links):
// what it registers is never withdrawn.
namespace kest {

int LoadingModule();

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
