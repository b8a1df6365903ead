#pragma once
// The shadow casters of each light that casts shadows into a camera's view, culled as jobs while
// the camera's cull runs. Every renderer list of the cull is split into ranges (at least 4096
// renderers each, one without workers); one job per range keeps the renderers that may throw a
// shadow into the view, then the list's ranges are compacted in order. A light's casters are the
// same whether they come from the jobs or from one call over each whole list on the calling
// thread (CullShadowCasterRange is the work of both).
#include <cstdint>
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"

struct ActiveLight;
struct RendererCullData;
struct SceneCullingParameters;
struct ShadowCullData;
class CullResults;

enum
{
    kMinimumShadowCastersPerJob = 4096
};

// What one light's casters are tested against.
struct ShadowCasterCullContext
{
    ShadowCasterPlaneSet planes;                   // the view's shadow volume swept towards the light
    const SceneCullingParameters* scene = nullptr; // the cull's LOD data
    uint32_t cullingMask = 0;                      // the cull's culling mask and the light's
    // A mixed light in the forward path: its lightmaps hold the shadows of lightmapped renderers.
    bool excludeLightmapped = false;
    // The view's per-layer cull distances (0: none): spheres around the eye, or planes at that
    // distance along the view (layerCullPlane's offset plus the distance).
    const float* layerCullDistances = nullptr;
    bool layerCullSpherical = false;
    Vector3f eyePosition;
    Plane layerCullPlane;
    int lightType = 0; // 0 spot, 1 directional, 2 point
    Vector3f lightPosition;
    float range = 0.0f;
    Plane spotPlanes[6]; // a spot light's frustum
};

// The light's context from the view; false without the view's renderer lists or a light.
bool PrepareShadowCasterCulling(const ShadowCullData& view, const ActiveLight& light, ShadowCasterCullContext& out);
// The renderers start .. start + count - 1 of the list that may cast into the light's shadow:
// in both culling masks, not holes or disabled, of an active LOD level, casting shadows, not
// lightmapped when the light excludes those, within their layer's cull distance, inside the
// light's planes, and for a point light within its range, for a spot light within its frustum
// (the world box, then the renderer's own box in the light's space). Writes their indices in
// order and returns their number.
int CullShadowCasterRange(const ShadowCasterCullContext& context, const RendererCullData& list, int start, int count,
                          int32_t* output);

// Light culling's last step: a ShadowedLight record for each active light that casts shadows
// into the view (the directional ones; the on-screen spot and point lights when the quality level
// has shadows), none on the vertex-lit path, and their caster culling scheduled as jobs.
void ScheduleShadowCasterCulling(const SceneCullingParameters& parameters, CullResults& results);
