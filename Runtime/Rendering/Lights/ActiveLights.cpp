/*
 * Empties a cull's light list, locates its groups and gives the importance bias of a render mode.
 */
#include "Runtime/Rendering/Lights/ActiveLights.h"

#include "Runtime/Foundation/Memory/MemoryMacros.h"

ActiveLights::ActiveLights() : lights(kMemTempAlloc) {}

void ActiveLights::Reset()
{
    lights.clear();
    hasMainLight = false;
    hasDirectionalShadows = false;
    for (int32_t& count : counts)
        count = 0;
}

int ActiveLights::GroupStart(int group) const
{
    // Sums the counts before the group: with counts 1, 2 and 3, group 2 starts at 3 and group 0 at
    // 0.
    int start = 0;
    for (int g = 0; g < group; ++g)
        start += counts[g];
    return start;
}

float LightRenderModeBias(int renderMode)
{
    switch (renderMode)
    {
        case 1: return 1000.0f;
        case 2: return -1000.0f;
        default: return 0.0f;
    }
}
