/*
 * Holds the shared render object hook table, created on first use.
 */
#include "Runtime/ObjectModel/Behaviour/RenderObjectHooks.h"

RenderObjectHooks& GetRenderObjectHooks()
{
    static RenderObjectHooks hooks;
    return hooks;
}
