#pragma once
// The light culling of one camera: once per camera cull that culls lights, CullLights turns the
// light manager's list (LightManager.h) into the cull's ActiveLights: the main directional light,
// the other directional lights, the on-screen spot and point lights and the off-screen ones that
// are near enough to fade in. The steps below are in the order CullLights runs them.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"

class CullResults;
class Light;
class LightManager;
class Plane;
struct LightOcclusionRecord;
struct SceneCullingParameters;
struct ShadowCullData;

// Per-cull work lists (temporary memory).
struct LightCullingWork
{
    LightCullingWork();
    dynamic_array<Light*> directional;
    dynamic_array<Light*> local;         // spot and point lights, list order
    dynamic_array<uint8_t> localShadows; // 1 when the local light casts shadows
    dynamic_array<int32_t> visible;      // indices into local
    dynamic_array<int32_t> nearFrustum;  // indices into local, with their fades
    dynamic_array<float> nearFrustumFades;
};

// Usable lights into the work lists and a culling sphere per local light (into spheres).
void CollectVisibleLights(const LightManager& manager, uint32_t cullingMask, LightCullingWork& work,
                          dynamic_array<LightCullSphere>& spheres);
void AddDirectionalActiveLights(const LightCullingWork& work, ActiveLights& out);
// Classifies the spheres against the planes: r > d visible, 2r > d near with fade 1 - (d - r)/r,
// else dropped (d the outside distance of the centre). Runs as jobs (ranges of at least 16
// spheres, then one combine) and waits for them. With an occlusion record (its visible list is
// the job's own) each range's visible lights are then shortened by the occlusion module: the
// visible list keeps range order, the shadowed survivors first in each range.
void CullLightSpheres(const Plane* planes, int planeCount, const dynamic_array<LightCullSphere>& spheres,
                      LightCullingWork& work, const LightOcclusionRecord* occlusion = nullptr);
// The normalized viewport rectangle covered by a local light; false when nothing projects.
bool ComputeLightScreenRect(const Light& light, const ShadowCullData& view, Rectf& rect);
void AddLocalActiveLights(LightCullingWork& work, const ShadowCullData& view, float nearClip, float farClip,
                          ActiveLights& out);
// Everything above for one cull (the hook culling calls).
void CullLights(const SceneCullingParameters& parameters, CullResults& results);
