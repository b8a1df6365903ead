#pragma once
// The call the render settings make into the lighting layer, which sits above this one: a change
// of the halo strength, the flare strength or fade speed, or the default spot cookie reaches every
// loaded light. The lighting layer fills the entry when it registers its classes
// (RegisterLightingCoreClasses); an empty entry means no lighting layer in this program, and the
// change then reaches no light.
struct LightUpdateHooks
{
    // updateType: RenderSettings::LightsUpdateType (0 cookie, halo and flare; 1 halo; 2 flare).
    void (*applyLightChanges)(int updateType) = nullptr;
};

LightUpdateHooks& GetLightUpdateHooks();
