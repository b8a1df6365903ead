/*
 * Maps each module name to one registration function in a fixed table.
 * SetModuleBindingRegistration writes an entry, and RegisterModuleBindings finds it by name and
 * calls it. Names are compared by their text, so equal names at different addresses share a slot.
 */
#include "Runtime/ObjectModel/Modules/ModuleBindingHooks.h"
#include <cstring>

namespace
{
// One slot per module; the player has 13 modules, as many slots as a callback list.
constexpr int kSlotCount = 20;

struct Slot
{
    const char* moduleName;
    ModuleBindingRegistration registration;
};

Slot s_Slots[kSlotCount];

Slot* FindSlot(const char* moduleName)
{
    for (Slot& slot : s_Slots)
    {
        if (slot.moduleName != nullptr && std::strcmp(slot.moduleName, moduleName) == 0)
            return &slot;
    }
    return nullptr;
}
} // namespace

void SetModuleBindingRegistration(const char* moduleName, ModuleBindingRegistration registration)
{
    if (Slot* slot = FindSlot(moduleName))
    {
        // A null registration clears only the function; the name stays, so the slot remains taken
        // by this module.
        slot->registration = registration;
        return;
    }
    for (Slot& slot : s_Slots)
    {
        if (slot.moduleName == nullptr)
        {
            slot = Slot{moduleName, registration};
            return;
        }
    }
}

void RegisterModuleBindings(const char* moduleName)
{
    const Slot* slot = FindSlot(moduleName);
    if (slot != nullptr && slot->registration != nullptr)
        slot->registration();
}
