#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/ObjectModel/ClassRegistry/CoreClassRegistrationHooks.h"
#include "Runtime/Rendering/Culling/LightCullingHooks.h"

void RegisterClass_Light();
void RegisterClass_LightProbes();

void RegisterLightingCoreClasses()
{
    CoreClassRegistrationHooks& hooks = GetCoreClassRegistrationHooks();
    hooks.registerLight = &RegisterClass_Light;
    hooks.registerLightProbes = &RegisterClass_LightProbes;

    // The light manager is this layer's: the render settings below cannot make it, so the
    // lighting start-up does, and it lives until the process ends.
    InitializeLightManager();

    // Scene culling (below) culls the lights of each camera through this one entry; the render
    // loops above call the rest of this layer directly.
    GetLightCullingHooks().cullLights = &CullLights;
}
