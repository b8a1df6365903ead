#pragma once
// The lights of one camera's cull (ActiveLights, a field of CullResults) and the per-object
// light lists built from them. Plain records: the render loops and the culling jobs copy and
// index them without reaching the Light components, so the values those read are copied here.
//
// ActiveLights::lights holds five groups in order and without gaps: the directional lights
// (the main light first when hasMainLight), the on-screen spot lights, the on-screen point
// lights, the off-screen spot lights and the off-screen point lights.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Light;
struct ShadowedLight;

enum ActiveLightGroup
{
    kDirectionalLightGroup = 0,
    kSpotLightGroup,
    kPointLightGroup,
    kOffscreenSpotLightGroup,
    kOffscreenPointLightGroup,
    kActiveLightGroupCount
};

struct ActiveLight
{
    Light* light = nullptr;
    ShadowedLight* shadowedLight = nullptr;
    bool shadowRelevant = false; // the light may cast shadows into this view
    bool onScreen = false;       // its area of effect is visible in the viewport
    int32_t bakeState = 0;       // LightBakeState
    uint32_t cullingMask = 0;
    bool crossesNear = false; // the light volume reaches the near clip distance
    bool crossesFar = false;  // ... or the far clip distance
    Vector3f boundsCenter;
    Vector3f boundsExtents;
    Rectf screenRect; // normalized viewport rectangle covered by the light
    bool hasCookie = false;
    int32_t renderMode = 0; // LightRenderMode
    int32_t type = 0;       // LightType
    int32_t sphereIndex = -1;
    Vector3f position;
    float range = 0.0f;
    float luminance = 0.0f; // (0.3 R + 0.59 G + 0.11 B) of the colour, times the intensity
    bool offScreen = false;
    float fade = 1.0f;

    // Copies of the light's values that the per-object list jobs read.
    bool castsShadows = false;
    float cotanHalfSpotAngle = 1.0f;
    Matrix4x4f worldToLight = Matrix4x4f::identity;
};

struct ActiveLights
{
    ActiveLights();

    // Empties the lights and the counts.
    void Reset();
    // Index of a group's first record, and the number of its records.
    int GroupStart(int group) const;
    int GroupCount(int group) const { return counts[group]; }

    dynamic_array<ActiveLight> lights;
    bool hasMainLight = false;
    // Per ActiveLightGroup: directional (main included), spot, point, off-screen spot, off-screen
    // point.
    int32_t counts[kActiveLightGroupCount] = {};
    bool hasDirectionalShadows = false;
};

// One entry of an object's light list: the active light and its importance for the object.
struct PerObjectLight
{
    int32_t lightIndex;
    float importance;
};

// Importance added for the light's render mode: auto 0, important +1000, not important -1000.
float LightRenderModeBias(int renderMode);

// One light-culling sphere (x, y, z, radius) per local light of the cull.
struct LightCullSphere
{
    Vector3f center;
    float radius;
};
