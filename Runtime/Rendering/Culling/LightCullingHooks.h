#pragma once
// The one call scene culling makes into the lighting layer, which sits above this one: the light
// culling of a camera, run inside CullScene while the renderer culling jobs run. The lighting
// layer fills the entry when it registers its classes (RegisterLightingCoreClasses); an empty
// entry means no lighting layer in this program, and culling then leaves the active lights empty.
class CullResults;
struct SceneCullingParameters;

struct LightCullingHooks
{
    // Fills results.activeLights and results.lightCullingData from the light manager's lights
    // (main thread).
    void (*cullLights)(const SceneCullingParameters& parameters, CullResults& results) = nullptr;
};

LightCullingHooks& GetLightCullingHooks();
