/*
 * Hands every caller one shared table whose entries start null.
 */
#include "Runtime/Rendering/LightingHooks.h"

LightingHooks& GetLightingHooks()
{
    static LightingHooks hooks = {};
    return hooks;
}
