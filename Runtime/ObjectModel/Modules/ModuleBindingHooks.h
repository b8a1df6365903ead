#pragma once
// A module's internal calls are bound above the module manager's layer: the bindings enter each
// module's registration here before the module manager invokes the modules' internal-call
// callbacks, and a module's callback calls its own entry by the module's name. Main thread only.

typedef void (*ModuleBindingRegistration)();

// Sets (or, with null, clears) the registration of the named module's binding tables. The name
// must be static text. A name that is not yet known takes a free slot; when all are taken the
// call is dropped, as a full callback list drops further callbacks.
void SetModuleBindingRegistration(const char* moduleName, ModuleBindingRegistration registration);
// Calls the named module's registration; nothing when none is set (a module without bindings).
void RegisterModuleBindings(const char* moduleName);
