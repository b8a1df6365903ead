/*
 * Holds the one table of renderer callbacks and runs its update entry when filled.
 */
#include "Runtime/Rendering/RendererUpdateHooks.h"

RendererUpdateHooks& GetRendererUpdateHooks()
{
    static RendererUpdateHooks hooks;
    return hooks;
}

void RunRendererUpdateHook()
{
    if (GetRendererUpdateHooks().updateAllRenderers != nullptr)
        GetRendererUpdateHooks().updateAllRenderers();
}
