/*
 * Keeps one table per process that maps a custom type to its binding through a bounds-checked
 * slot. Registration creates the table on demand and appends to it; lookups without a table give
 * null instead of creating one.
 */
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

namespace
{
AnimationBindingCache* s_Cache = nullptr;

bool IsCustomType(int customType) { return customType >= 0 && customType < kCustomBindingSlotCount; }
} // namespace

void InitializeAnimationBindingCache()
{
    if (s_Cache == nullptr)
        s_Cache = KAVRI_NEW(AnimationBindingCache, kMemAnimation);
}

void CleanupAnimationBindingCache()
{
    KAVRI_DELETE(s_Cache, kMemAnimation);
    s_Cache = nullptr;
}

AnimationBindingCache* GetAnimationBindingCache() { return s_Cache; }

void RegisterCustomBinding(int classID, int customType, IAnimationBinding* binding)
{
    // The table's slots are indexed by type: a type past them would write outside it.
    if (!IsCustomType(customType))
        return;
    InitializeAnimationBindingCache();
    // Registering type 21 twice leaves two entries here but one slot, holding the later binding.
    s_Cache->registrations.push_back(CustomBindingRegistration{classID, customType});
    s_Cache->customBindings[customType] = binding;
}

IAnimationBinding* GetCustomBinding(int customType)
{
    return s_Cache != nullptr && IsCustomType(customType) ? s_Cache->customBindings[customType] : nullptr;
}
