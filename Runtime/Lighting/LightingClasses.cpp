#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/Rendering/Culling/LightCullingHooks.h"
#include "Runtime/Rendering/Settings/LightUpdateHooks.h"

void RegisterClass_Light();
void RegisterClass_LightProbes();
void RegisterClass_LightmapSettings();

void RegisterLightingCoreClasses()
{
    SetClassRegistrations({
        {ClassID(Light), &RegisterClass_Light},
        {ClassID(LightProbes), &RegisterClass_LightProbes},
        {ClassID(LightmapSettings), &RegisterClass_LightmapSettings},
    });

    // The light manager is this layer's: the render settings below cannot make it, so the
    // lighting start-up does, and it lives until the process ends.
    InitializeLightManager();

    // Scene culling (below) culls the lights of each camera through this one entry; the render
    // loops above call the rest of this layer directly.
    GetLightCullingHooks().cullLights = &CullLights;
    // The render settings (below) reach the loaded lights through this entry when their halo,
    // flare or cookie values change.
    GetLightUpdateHooks().applyLightChanges = &ApplyLightChangesToLoadedLights;
    // ... and find the scene's sun, which the sky and the shadows light with.
    GetLightUpdateHooks().findSun = &FindSunLight;
}
