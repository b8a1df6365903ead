#pragma once
// An engine light as the GI kit's light: a directional light travels along its transform's +Z, a
// point light shines from its position, a spot light from its position along its +Z within its
// cone: its spot angle in radians (angle / 360 x 2 pi), lit fully within the inner angle
// 2 atan(0.71875 tan(half the spot angle)) and fading to its edge. The colour is the light's
// colour times its intensity and its bounce intensity, in linear space. Other types are not
// converted.
#include "External/GIKit/GIKitTypes.h"

class Light;

// The inner cone's full angle (radians) of a spot light of that full angle (radians).
float GIKitInnerSpotAngle(float spotAngleRadians);
bool BuildGIKitLight(const Light& light, GIKit::Light& out);
