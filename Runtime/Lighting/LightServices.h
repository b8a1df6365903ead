#pragma once
// What a light reaches outside its own class: the light manager's list, the halo and flare
// managers, the render settings' halo, flare and spot-cookie values. The owners of those fill
// their entries when they start (the render settings' class start-up for the managers and
// values). An empty entry means the part does not exist in this program: the light skips it (no
// list, no halo, no flare; strengths 1, no default spot cookie).
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Light;
class Flare;

struct LightServices
{
    // The light manager: link the light at the end of its list, unlink it.
    void (*addLight)(Light& light);
    void (*removeLight)(Light& light);

    // The halo manager: a new halo handle (0 when none can be had), its update and removal.
    int (*addHalo)();
    void (*updateHalo)(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layerMask);
    void (*removeHalo)(int handle);

    // The flare manager: a new flare handle, its update and removal.
    int (*addFlare)();
    void (*updateFlare)(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness,
                        const ColorRGBAf& color, float fadeSpeed, uint32_t ignoredLayers);
    void (*removeFlare)(int handle);

    // The render settings of the active scene.
    float (*haloStrength)();
    float (*flareStrength)();
    float (*flareFadeSpeed)();
    int (*defaultSpotCookie)(); // instance ID of the texture, 0 when none
};

LightServices& GetLightServices();
