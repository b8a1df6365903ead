#include "Runtime/Lighting/DeferredLightSetup.h"
#include "Runtime/Lighting/ForwardLightSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightShadows.h"
#include "Runtime/Lighting/ShadowKeywords.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/Rendering/LightingHooks.h"

void RegisterClass_Light();
void RegisterClass_LightProbes();

void RegisterLightingCoreClasses()
{
    SetClassRegistrations({
        {ClassID(Light), &RegisterClass_Light},
        {ClassID(LightProbes), &RegisterClass_LightProbes},
    });

    // The render settings' class start-up is where the light manager belongs; until the render
    // settings exist the lighting layer's start-up creates it, and it lives until the process
    // ends.
    InitializeLightManager();

    LightingHooks& lighting = GetLightingHooks();
    lighting.cullLights = &CullLights;
    lighting.setupObjectLights = &SetupObjectLights;
    lighting.setupForwardBaseLights = &SetupForwardBaseLights;
    lighting.setupForwardAddLight = &SetupForwardAddLight;
    lighting.setScissorFromLightRect = &SetScissorFromLightRect;
    lighting.writeVertexLitLights = &WriteVertexLitLights;
    lighting.setLightShaderParameters = &SetLightShaderParameters;
    lighting.shadowsEnabled = &ShadowsEnabledForLoops;
    lighting.setNoShadowKeywords = &SetNoShadowKeywords;
    lighting.renderLightShadowMap = &RenderLightShadowMap;
    lighting.setupShadowReceiver = &SetupShadowReceiver;
    lighting.calculateLightExcludedLayers = &CalculateExcludedLayersOfLights;
    lighting.setupDeferredLight = &SetupDeferredLight;
}
