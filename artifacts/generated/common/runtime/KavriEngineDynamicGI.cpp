// KavriEngine.DynamicGI: the scene's GI settings (their indirect scale and update threshold), the
// GI runtime manager's synchronous mode, material requests of renderers and of terrains (by a
// rectangle of the terrain), emission requests, and the sky's light made again. Without the
// scene's lightmap settings the getters answer the settings' defaults and the setters change
// nothing; without the runtime manager the requests do nothing.
#include "Runtime/Foundation/Modules/IEnlighten.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Terrain/Terrain.h"

namespace
{
GISettings* SceneGISettings()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetGISettings() : nullptr;
}

float DynamicGI_Get_Custom_PropIndirectScale()
{
    const GISettings* settings = SceneGISettings();
    return settings != nullptr ? settings->m_IndirectOutputScale : GISettings().m_IndirectOutputScale;
}

void DynamicGI_Set_Custom_PropIndirectScale(float value)
{
    if (GISettings* settings = SceneGISettings())
        settings->m_IndirectOutputScale = value;
}

float DynamicGI_Get_Custom_PropUpdateThreshold()
{
    const GISettings* settings = SceneGISettings();
    return settings != nullptr ? settings->m_TemporalCoherenceThreshold : GISettings().m_TemporalCoherenceThreshold;
}

void DynamicGI_Set_Custom_PropUpdateThreshold(float value)
{
    if (GISettings* settings = SceneGISettings())
        settings->m_TemporalCoherenceThreshold = value;
}

// Both renderer requests go to realtime GI's module interface. A null or destroyed renderer
// never throws here.
void DynamicGI_CUSTOM_INTERNAL_CALL_SetEmissive(MonoObject* rendererObject, const ColorRGBAf& color)
{
    IEnlighten* gi = GetIEnlighten();
    if (gi == nullptr)
        return;
    const Renderer* renderer = ScriptingObjectArgument<Renderer>(rendererObject);
    if (renderer != nullptr)
        gi->SetEmissive(*renderer, color);
}

void DynamicGI_CUSTOM_UpdateMaterialsForRenderer(MonoObject* rendererObject)
{
    IEnlighten* gi = GetIEnlighten();
    if (gi == nullptr)
        return;
    const Renderer* renderer = ScriptingObjectArgument<Renderer>(rendererObject);
    if (renderer == nullptr)
        Scripting::RaiseNullExceptionObject(rendererObject);
    gi->UpdateMaterialsForRenderer(renderer->GetInstanceID());
}

// uvBounds: the rectangle of the terrain, in fractions of it (0 to 1).
void DynamicGI_CUSTOM_INTERNAL_CALL_UpdateMaterialsForTerrain(MonoObject* terrainObject, const Rectf& uvBounds)
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (manager == nullptr)
        return;
    const Terrain* terrain = ScriptingObjectArgument<Terrain>(terrainObject);
    if (terrain == nullptr)
        Scripting::RaiseNullExceptionObject(terrainObject);
    manager->UpdateMaterialsForTerrain(terrain->GetInstanceID(), uvBounds.x, uvBounds.y, uvBounds.width,
                                       uvBounds.height);
}

// The sky's ambient probe is made again even without realtime GI.
void DynamicGI_CUSTOM_UpdateEnvironment()
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->CalculateAmbientProbeFromSkybox();
    if (EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager())
        manager->InvalidateEnvironment();
}

bool DynamicGI_Get_Custom_PropSynchronousMode()
{
    const EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    return manager != nullptr && manager->GetSynchronousMode();
}

void DynamicGI_Set_Custom_PropSynchronousMode(bool synchronous)
{
    if (EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager())
        manager->SetSynchronousMode(synchronous);
}
} // namespace
