#pragma once
// What the deferred render paths read of the lights: the layers some light leaves unlit, and one
// light's keyword and values.
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"

struct ActiveLight;
class Texture;
namespace Tintral
{
class ShaderPassContext;
}

// What the deferred light passes read of one light (filled by SetupDeferredLight).
struct DeferredLightValues
{
    int type = 0;            // LightType: 0 spot, 1 directional, 2 point, 3 area
    Matrix4x4f localToWorld; // without scale: position and forward (z) axis
    Matrix4x4f worldToLight; // the light's cached world-to-light matrix
    float range = 0.0f;
    float cotanHalfSpotAngle = 1.0f;
    float cookieSize = 1.0f;
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 0); // the light's final colour
    Texture* cookie = nullptr;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int shadowType = 0;
    float shadowStrength = 1.0f;
    int bakeClass = 0; // 0 realtime, 1 mixed, 2 baked only
};

// The complement of the AND of the culling masks of every light whose mask is not 0.
uint32_t CalculateExcludedLayersOfLights();
// Sets the light's keyword in the context and copies what the light passes need into out.
void SetupDeferredLight(const ActiveLight& light, Tintral::ShaderPassContext& context, DeferredLightValues& out);
