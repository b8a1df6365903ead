#include "Runtime/ObjectModel/Modules/ModuleEntryPoints.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/Modules/ModuleBindingHooks.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"

namespace
{
// The module's internal calls are bound by the bindings layer, under the module's name; a module
// without bindings registers nothing.
template<PlayerModule module> void RegisterModuleInternalCalls() { RegisterModuleBindings(GetModuleName(module)); }

// The module's row of the module table, read when the manager runs it: a library may fill the
// row after the module manager has loaded.
template<PlayerModule module> void SetupModuleFromTable() { SetupModule(module); }
template<PlayerModule module> void CleanupModuleFromTable() { CleanupModule(module); }

// Every module enters the same four callbacks; empty rows and modules without bindings make
// theirs do nothing.
template<PlayerModule module>
void EnterModule(ModuleManager::RegisterClassesCallbackArray::FunctionType registerClasses)
{
    ModuleManager& manager = ModuleManager::Get();
    manager.AddRegisterClassesCallback(registerClasses);
    manager.AddRegisterICallsCallback(&RegisterModuleInternalCalls<module>);
    manager.AddSetupCallback(&SetupModuleFromTable<module>);
    manager.AddCleanupAllModulesCallback(&CleanupModuleFromTable<module>);
}
} // namespace

#define KAVRI_MODULE(name) \
    void RegisterModule_##name() { EnterModule<PlayerModule::name>(&RegisterModuleClasses_##name); }
KAVRI_MODULE_LIST
#undef KAVRI_MODULE

// The fixed load order; every later Invoke reaches the modules in this order.
static const ModuleEntryFunction kPlayerModuleEntryFunctions[] = {
#define KAVRI_MODULE(name) &RegisterModule_##name,
    KAVRI_MODULE_LIST
#undef KAVRI_MODULE
};

const ModuleEntryFunction* GetPlayerModuleEntryFunctions(int& count)
{
    count = static_cast<int>(sizeof(kPlayerModuleEntryFunctions) / sizeof(kPlayerModuleEntryFunctions[0]));
    return kPlayerModuleEntryFunctions;
}
