#pragma once
// An engine light as the GI kit's light: a directional light travels along its transform's +Z, a
// point light shines from its position, a spot light from its position along its +Z within its
// cone: its spot angle in radians (angle / 360 x 2 pi), lit fully within the inner angle
// 2 atan(0.71875 tan(half the spot angle)) and fading to its edge. The colour is the light's
// colour times its intensity and its bounce intensity, in linear space. A point or spot light
// reaches as far as its range, falling off as the engine's lights do (GIKitFalloffTable); one
// without a positive range lights nothing and, like other types, is not converted.
#include <array>
#include "External/GIKit/GIKitTypes.h"

class Light;

// The inner cone's full angle (radians) of a spot light of that full angle (radians).
float GIKitInnerSpotAngle(float spotAngleRadians);
// The kit's falloff table of every ranged light, made once: entries 0 and 1 reserved (0), entry
// 2 + k the engine's attenuation (LightAttenuateNormalized) at k / 12 of the range, k = 0..12.
const std::array<float, GIKit::Light::kFalloffEntries>& GIKitFalloffTable();
bool BuildGIKitLight(const Light& light, GIKit::Light& out);
