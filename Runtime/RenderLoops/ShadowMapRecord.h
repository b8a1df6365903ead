#pragma once
// One light's shadow work for one camera: a copy of the camera's view record (ShadowCullData) and
// the light's cascades (ShadowCascades.h computes them), which the caster culling, the cascade
// fit, the caster drawing and the map rendering (ShadowMaps.h) all read.
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"

struct ShadowCascadeInfo
{
    int cascadeCount = 1;
    float splitDistances[5] = {}; // view distance where cascade i starts (i) and ends (i + 1)
    float splitRatios[5] = {};    // the same as fractions of the shadowed depth range
    Vector4f splitSpheres[4];     // per cascade: world centre and squared radius
    int resolutionShift = 0;      // 3 minus the light's effective resolution level
};

// One light's shadow work: a copy of the camera's view record and the light's cascades.
struct ShadowMapRecord
{
    ShadowCullData cullData;
    ShadowCascadeInfo cascades;
};
