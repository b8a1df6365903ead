#pragma once
// The internal-call tables of the binding files and their registration with the managed
// runtime. Each binding file's table is written by scripts/generate-bindings.py from its
// .icalls list; RegisterAllInternalCalls registers the core tables in their fixed order and then
// the modules' tables through the module manager.

// One binding file's table: names and functions in parallel, each array null-terminated.
struct BindingTable
{
    const char* fileName;
    const char* const* names;
    const void* const* functions;
    int count;
};

typedef void (*BindingRegistrationFunction)();

// Hands every entry of the table to the runtime's mono_add_internal_call. The strings are
// static, as the runtime keeps the pointers.
void RegisterBindingTable(const BindingTable& table);

// Registers every core table, then lets each loaded module register its own. The scripting host
// calls it once, after it has made the root domain and before it loads the game's assemblies.
void RegisterAllInternalCalls();

// The core list in registration order (54 entries; an empty entry is null).
const BindingRegistrationFunction* GetCoreBindingRegistrations(int& count);
// Every table of every binding file (core and modules), null-terminated.
const BindingTable* const* GetAllBindingTables();
