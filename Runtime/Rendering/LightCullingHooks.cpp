/*
 * Hands every caller the same table, built on the first call.
 */
#include "Runtime/Rendering/LightCullingHooks.h"

LightCullingHooks& GetLightCullingHooks()
{
    static LightCullingHooks hooks;
    return hooks;
}
