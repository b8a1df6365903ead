/*
 * Registers a binding table's entries with Mono, stopping at the null name.
 */
#include "artifacts/generated/BindingTables.h"
#include "Runtime/Mono/MonoFunctions.h"

void RegisterBindingTable(const BindingTable& table)
{
    for (int i = 0; table.names[i] != nullptr; ++i)
        MonoApi::mono_add_internal_call(table.names[i], table.functions[i]);
}
