#pragma once
// The module manager: the engine core never calls its optional modules (physics, audio,
// animation, particles, terrain, navigation, text, UI, occlusion culling ...) directly. Each
// module's entry function (ModuleEntryPoints.h) appends its callbacks to the manager's lists,
// and the core invokes the lists at the matching start-up and shut-down steps:
//
//   class registration  ->  ModuleManager::InvokeRegisterClasses (after the core classes)
//   after the manager context exists  ->  InvokeSetup
//   the scripting host, after the core internal calls  ->  InvokeRegisterICalls
//   shut-down, right after Object::CleanupAllClasses  ->  InvokeCleanupAllModules
//
// Main thread only; nothing is locked.
#include "Runtime/ObjectModel/Modules/CallbackArray.h"

struct ClassRegistrationContext;
class ModuleManager;

// A module's entry function: takes nothing, appends the module's callbacks to the manager.
typedef void (*ModuleEntryFunction)();

class ModuleManager
{
public:
    typedef CallbackArray1<ClassRegistrationContext&> RegisterClassesCallbackArray;
    typedef CallbackArray1<ModuleManager&> InitCallbackArray;

    // The singleton, created on first use; its module list is the player's fixed list of
    // module entry functions (GetPlayerModuleEntryFunctions).
    static ModuleManager& Get();

    // A manager that loads the given entry functions (in this order) instead of the player's;
    // the list must outlive the manager.
    ModuleManager(const ModuleEntryFunction* entries, int entryCount);
    ModuleManager(const ModuleManager&) = delete;
    ModuleManager& operator=(const ModuleManager&) = delete;

    // Append to the matching list exactly like CallbackArrayBase::Register (a full list drops
    // the function silently).
    void AddSetupCallback(CallbackArray::FunctionType callback) { m_Setup.Register(callback); }
    void AddRegisterClassesCallback(RegisterClassesCallbackArray::FunctionType callback)
    {
        m_RegisterClasses.Register(callback);
    }
    void AddRegisterICallsCallback(CallbackArray::FunctionType callback) { m_RegisterICalls.Register(callback); }
    void AddCleanupAllModulesCallback(CallbackArray::FunctionType callback) { m_CleanupAllModules.Register(callback); }
    void AddInitCallback(InitCallbackArray::FunctionType callback) { m_Init.Register(callback); }

    // The first call runs every module entry function in the fixed order, then the start-up
    // registry's pending initialisers (so the pairs the modules entered are set up), then every
    // initialise callback with this manager, and sets the loaded flag. Later calls do nothing.
    void Load();
    bool IsLoaded() const { return m_Loaded; }

    // Load, then call every non-null slot of the list in slot order.
    void InvokeSetup();
    void InvokeRegisterClasses(ClassRegistrationContext& context);
    void InvokeRegisterICalls();
    void InvokeCleanupAllModules();

    const CallbackArray& GetSetupCallbacks() const { return m_Setup; }
    const RegisterClassesCallbackArray& GetRegisterClassesCallbacks() const { return m_RegisterClasses; }
    const CallbackArray& GetRegisterICallsCallbacks() const { return m_RegisterICalls; }
    const CallbackArray& GetCleanupAllModulesCallbacks() const { return m_CleanupAllModules; }
    const InitCallbackArray& GetInitCallbacks() const { return m_Init; }

private:
    // In this order: setup, register classes, register internal calls, clean up all modules,
    // initialise; then the loaded flag.
    CallbackArray m_Setup;
    RegisterClassesCallbackArray m_RegisterClasses;
    CallbackArray m_RegisterICalls;
    CallbackArray m_CleanupAllModules;
    InitCallbackArray m_Init;
    bool m_Loaded;

    const ModuleEntryFunction* m_Entries;
    int m_EntryCount;
};
