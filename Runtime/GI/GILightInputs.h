#pragma once
// An engine light as the GI kit's light: a directional light travels along its transform's +Z, a
// point light shines from its position; the colour is the light's colour times its intensity and
// its bounce intensity, in linear space. The kit has no spot lights: they, and every other type,
// are not converted.
#include "External/GIKit/GIKitTypes.h"

class Light;

bool BuildGIKitLight(const Light& light, GIKit::Light& out);
