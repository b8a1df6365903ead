#pragma once
// The renderers that may cast into one light's shadow map: the lists the cull's jobs made for the
// light when it has a shadow record (waited for here), else culled on the calling thread
// (CullShadowCasterRange); with the camera's occlusion culling, a directional light's casters
// whose shadows reach no seen cell go too.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"

class BaseRenderer;
struct ActiveLight;
struct ShadowMapRecord;

// One shadow caster found for a light: the renderer and its bounds.
struct ShadowCasterCandidate
{
    BaseRenderer* renderer;
    AABB bounds;
    bool growsCasterBounds; // it may throw a shadow into the camera's view (directional lights)
};

void CullLightShadowCasters(const ShadowMapRecord& record, const ActiveLight& light,
                            dynamic_array<ShadowCasterCandidate>& out);
