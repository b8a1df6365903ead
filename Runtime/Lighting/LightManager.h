#pragma once
// The light manager: every light whose game object is active and which is enabled, in the
// order the lights were added (a light added again moves to the end). An intrusive list: the
// nodes sit in the Light components, which link themselves in AddToManager and out in
// RemoveFromManager.
//
// Once per camera cull that culls lights, CullLights (LightCulling.h) turns the list into the
// cull's ActiveLights.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/LinkedList.h"

class Light;
struct SunLight;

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

// The render settings' sun (their hook): the light of the instance ID when it is a loaded light,
// else the manager's brightest directional light, usable or not; its final colour and the
// direction (0, 0, -1) turned by its transform. False, and the record left as it is, without one.
bool FindSunLight(int sunInstanceID, SunLight& sun);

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
