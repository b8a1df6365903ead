/*
 * Holds the one table of lighting hooks, built on first call.
 */
#include "Runtime/Rendering/Culling/LightCullingHooks.h"

LightCullingHooks& GetLightCullingHooks()
{
    static LightCullingHooks hooks;
    return hooks;
}
