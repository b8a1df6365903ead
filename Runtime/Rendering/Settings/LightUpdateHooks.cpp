/*
 * Holds the single shared table of lighting callbacks, initially empty.
 */
#include "Runtime/Rendering/Settings/LightUpdateHooks.h"

LightUpdateHooks& GetLightUpdateHooks()
{
    static LightUpdateHooks hooks;
    return hooks;
}
