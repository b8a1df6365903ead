/*
 * Holds a setup and a clean-up function for each module in a static array indexed by the enum
 * value. SetModuleLifetime writes a row, and SetupModule and CleanupModule read it when called, so
 * a row must be filled before its setup runs. Names and enum expand from the same list, which
 * keeps their order equal.
 */
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
constexpr const char* kModuleNames[] = {
#define KAVRI_MODULE(name) #name,
    KAVRI_MODULE_LIST
#undef KAVRI_MODULE
};
static_assert(sizeof(kModuleNames) / sizeof(kModuleNames[0]) == kPlayerModuleCount, "one name per module");

// The filled setup and clean-up of each module; empty until a library fills them.
struct FilledRow
{
    ModuleFunction* setup;
    ModuleFunction* cleanup;
};
FilledRow s_Rows[kPlayerModuleCount] = {};

// Enum values run from 0 in list order, so the cast gives the row index directly.
const FilledRow& RowOf(PlayerModule module) { return s_Rows[static_cast<int>(module)]; }
} // namespace

const char* GetModuleName(PlayerModule module) { return kModuleNames[static_cast<int>(module)]; }

void SetModuleLifetime(const ModuleLifetime& lifetime)
{
    // Two different set-ups for one module mean two libraries claim its work: reported, and the
    // later one wins.
    FilledRow& row = s_Rows[static_cast<int>(lifetime.module)];
    const bool filled = row.setup != nullptr || row.cleanup != nullptr;
    const bool filling = lifetime.setup != nullptr || lifetime.cleanup != nullptr;
    // With (A, B) stored, (A, B) again passes silently, (A, null) is reported, and (null, null)
    // empties the row unreported.
    if (filled && filling && (row.setup != lifetime.setup || row.cleanup != lifetime.cleanup))
    {
        char message[256];
        std::snprintf(message, sizeof(message), "Module: %s is filled by two different libraries",
                      GetModuleName(lifetime.module));
        ErrorString(message);
    }
    row = FilledRow{lifetime.setup, lifetime.cleanup};
}

ModuleLifetime GetModuleLifetime(PlayerModule module)
{
    const FilledRow& row = RowOf(module);
    return ModuleLifetime{module, row.setup, row.cleanup};
}

void SetupModule(PlayerModule module)
{
    if (ModuleFunction* setup = RowOf(module).setup)
        setup();
}

void CleanupModule(PlayerModule module)
{
    if (ModuleFunction* cleanup = RowOf(module).cleanup)
        cleanup();
}
