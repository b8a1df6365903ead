// KavriEngineInternal.GIDebugVisualisation: the GI debug view's cycle mode, pause, texture type and
// steps. Without the view (before the GI module starts) every call does nothing and the getters
// answer false or 0.
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIDebugVisualisation.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"

namespace
{
// The runtime manager's material buffers and the view's preview, each when it exists.
void GIDebugVisualisation_CUSTOM_ResetRuntimeInputTextures()
{
    if (EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager())
        manager->ReleaseMaterialBuffers();
    if (GIDebugVisualisation* view = GetGIDebugVisualisation())
        view->ResetRuntimeInputTextures();
}

void GIDebugVisualisation_CUSTOM_PlayCycleMode()
{
    if (GIDebugVisualisation* view = GetGIDebugVisualisation())
    {
        view->SetCycleMode(true);
        view->SetPaused(false);
    }
}

void GIDebugVisualisation_CUSTOM_PauseCycleMode()
{
    if (GIDebugVisualisation* view = GetGIDebugVisualisation())
        view->SetPaused(true);
}

void GIDebugVisualisation_CUSTOM_StopCycleMode()
{
    if (GIDebugVisualisation* view = GetGIDebugVisualisation())
    {
        view->SetCycleMode(false);
        view->SetPaused(false);
    }
}

bool GIDebugVisualisation_Get_Custom_PropCycleMode()
{
    const GIDebugVisualisation* view = GetGIDebugVisualisation();
    return view != nullptr && view->GetCycleMode();
}

bool GIDebugVisualisation_Get_Custom_PropPauseCycleMode()
{
    const GIDebugVisualisation* view = GetGIDebugVisualisation();
    return view != nullptr && view->GetPaused();
}

int GIDebugVisualisation_Get_Custom_PropTexType()
{
    const GIDebugVisualisation* view = GetGIDebugVisualisation();
    return view != nullptr ? view->GetTextureType() : 0;
}

void GIDebugVisualisation_Set_Custom_PropTexType(int type)
{
    if (GIDebugVisualisation* view = GetGIDebugVisualisation())
        view->SetTextureType(type);
}

void GIDebugVisualisation_CUSTOM_CycleSkipInstances(int skip)
{
    if (GIDebugVisualisation* view = GetGIDebugVisualisation())
        view->CycleInstance(skip);
}

void GIDebugVisualisation_CUSTOM_CycleSkipSystems(int skip)
{
    if (GIDebugVisualisation* view = GetGIDebugVisualisation())
        view->CycleSystem(skip);
}
} // namespace
