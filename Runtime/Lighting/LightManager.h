#pragma once
// The light manager: every light whose game object is active and which is enabled, in the
// order the lights were added (a light added again moves to the end). An intrusive list: the
// nodes sit in the Light components, which link themselves in AddToManager and out in
// RemoveFromManager.
//
// Once per camera cull that culls lights, CullLights turns the list into the cull's
// ActiveLights: the main directional light, the other directional lights, the on-screen spot and
// point lights and the off-screen ones that are near enough to fade in.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"

class Light;
class CullResults;
struct SceneCullingParameters;
struct ShadowCullData;
class Plane;

class LightManager
{
public:
    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Links the light at the end (moving it there when it is linked already).
    void AddLight(Light& light);
    // Unlinks the light when it is linked.
    void RemoveLight(Light& light);
    // The lights of the type whose culling mask has the layer's bit, in list order.
    std::vector<Light*> GetLights(int type, int layer) const;
    // The brightest directional light (only those that pass the usability test when
    // onlyUsable), or null.
    Light* FindMainLight(bool onlyUsable) const;

    bool Empty() const { return m_Lights.empty(); }
    const List<ListNode<Light>>& GetAllLights() const { return m_Lights; }

private:
    List<ListNode<Light>> m_Lights;
};

// The global list: null before InitializeLightManager and after CleanupLightManager.
LightManager* GetLightManagerPtr();
LightManager& GetLightManager();
// Creates the empty list and registers the "VERTEXLIGHT_ON" keyword; the clean-up frees it.
void InitializeLightManager();
void CleanupLightManager();

// Index of the brightest light, -1 when none: lights of render mode 2 are skipped, a shadowed
// light counts 16 times, ties keep the earlier one.
int FindBrightestLight(Light* const* lights, int count);

// A light the view can use: not an area light, realtime or mixed, sharing a bit with the culling
// mask, intensity of at least 0.001, valid to render.
bool IsLightUsable(const Light& light, uint32_t cullingMask);

// Luminance (0.3 R + 0.59 G + 0.11 B) of the colour, times the intensity.
float GetLightLuminance(const Light& light);
// 0 realtime, 1 mixed, 2 baked only (see LightBakeState).
int GetLightBakeState(const Light& light);

// --- Light culling of one camera, in the order CullLights runs them ---

// Per-cull work lists (temporary memory).
struct LightOcclusionRecord;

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
