#pragma once
// The calls the render settings make into the lighting layer, which sits above this one: a change
// of the halo strength, the flare strength or fade speed, or the default spot cookie reaches every
// loaded light; and the scene's sun is found among the lights. The lighting layer fills the
// entries when it registers its classes (RegisterLightingCoreClasses); an empty entry means no
// lighting layer in this program: a change then reaches no light, and there is no sun.
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Light;

// The sun as the sky sees it: the light (null for none), its final colour and the direction it
// shines in (its forward axis (0, 0, -1) turned by its transform). Without a sun the colour is
// (0, 0, 0, 0) and the direction (0, 0, -1).
struct SunLight
{
    const Light* light = nullptr;
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);
    Vector3f direction = Vector3f(0, 0, -1);
};

struct LightUpdateHooks
{
    // updateType: RenderSettings::LightsUpdateType (0 cookie, halo and flare; 1 halo; 2 flare).
    void (*applyLightChanges)(int updateType) = nullptr;
    // The light of the instance ID when it is a loaded light, else the brightest directional
    // light (usable or not); fills the record and returns false when there is none.
    bool (*findSun)(int sunInstanceID, SunLight& sun) = nullptr;
};

LightUpdateHooks& GetLightUpdateHooks();
