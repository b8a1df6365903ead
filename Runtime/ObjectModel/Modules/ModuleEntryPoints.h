#pragma once
// The entry functions of the player's optional modules, one per row of the module list
// (ModuleList.h): RegisterModule_UI, RegisterModule_NScreen, ... RegisterModule_Umbra.
// ModuleManager::Load calls each once, in the list's order; each appends the module's callbacks
// to the module manager's lists: its class registration (RegisterModuleClasses_<name>), its
// internal calls (the bindings registered under the module's name, if any), and the setup and
// clean-up of its row of the module table (ModuleTable.h, empty until a library fills it). That
// order is the order in which every later Invoke reaches the modules.
#include "Runtime/ObjectModel/Modules/ModuleList.h"
#include "Runtime/ObjectModel/Modules/ModuleManager.h"

#define KAVRI_MODULE(name) void RegisterModule_##name();
KAVRI_MODULE_LIST
#undef KAVRI_MODULE

// The 13 entry functions above, in the order the module manager loads them.
const ModuleEntryFunction* GetPlayerModuleEntryFunctions(int& count);
