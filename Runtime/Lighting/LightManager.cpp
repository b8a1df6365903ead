/*
 * Keeps the global list of lights and the shared tests that judge a light. Light components link
 * their own node in and out through JoinLightManager and LeaveLightManager, so the list does not
 * own the lights. FindMainLight walks that list and leaves the choice to FindBrightestLight, the
 * same function light culling uses, and FindSunLight falls back on it. InitializeLightManager must
 * run before GetLightManager is used; a light that joins while there is no manager is simply not
 * linked.
 */
#include "Runtime/Lighting/LightManager.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Settings/LightUpdateHooks.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
LightManager* s_LightManager = nullptr;
} // namespace

// --- The list ---

LightManager::LightManager() = default;

// The nodes sit inside the lights, so a light that outlives the manager would keep links into a
// freed list. Each pass removes the first node, which ends the loop.
LightManager::~LightManager()
{
    // Lights outlive nothing here: leave them unlinked.
    while (!m_Lights.empty())
        m_Lights.begin()->RemoveFromList();
}

void LightManager::AddLight(Light& light)
{
    ListNode<Light>& node = light.GetListNode();
    if (node.GetData() == nullptr)
        node.SetData(&light);
    m_Lights.push_back(node);
}

void LightManager::RemoveLight(Light& light) { light.GetListNode().RemoveFromList(); }

std::vector<Light*> LightManager::GetLights(int type, int layer) const
{
    std::vector<Light*> lights;
    // A layer outside 0 to 31 gives no bit, hence an empty result, and the shift stays defined;
    // layer 3 gives the bit value 8.
    const uint32_t bit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    for (const ListNode<Light>& node : m_Lights)
    {
        Light* light = node.GetData();
        if (light->GetType() == type && (light->GetCullingMask() & bit) != 0)
            lights.push_back(light);
    }
    return lights;
}

Light* LightManager::FindMainLight(bool onlyUsable) const
{
    std::vector<Light*> directional;
    for (const ListNode<Light>& node : m_Lights)
    {
        Light* light = node.GetData();
        if (light->GetType() != kLightDirectional)
            continue;
        // Passing the light's own mask means the mask test can fail only for a mask of 0.
        if (onlyUsable && !IsLightUsable(*light, light->GetCullingMask()))
            continue;
        directional.push_back(light);
    }
    const int best = FindBrightestLight(directional.data(), int(directional.size()));
    return best >= 0 ? directional[size_t(best)] : nullptr;
}

bool FindSunLight(int sunInstanceID, SunLight& sun)
{
    Light* light = sunInstanceID != 0 ? dynamic_pptr_cast<Light>(Object::IDToPointer(sunInstanceID)) : nullptr;
    // FindMainLight still ignores lights marked not important, so this can stay null while
    // directional lights exist.
    if (light == nullptr && s_LightManager != nullptr)
        light = s_LightManager->FindMainLight(false);
    if (light == nullptr)
        return false;
    sun.light = light;
    sun.color = light->GetFinalColor();
    Kavri::GameObject* gameObject = light->GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    sun.direction = transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, -1)) : Vector3f(0, 0, -1);
    return true;
}

LightManager* GetLightManagerPtr() { return s_LightManager; }

LightManager& GetLightManager() { return *s_LightManager; }

void InitializeLightManager()
{
    if (s_LightManager == nullptr)
        s_LightManager = new LightManager();
    CreateShaderKeyword("VERTEXLIGHT_ON");
}

void CleanupLightManager()
{
    delete s_LightManager;
    s_LightManager = nullptr;
}

// --- Shared tests ---

float GetLightLuminance(const Light& light)
{
    const ColorRGBAf& c = light.GetColor();
    return (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * light.GetIntensity();
}

int GetLightBakeState(const Light& light)
{
    if (light.GetType() == kLightArea)
        return kLightBakeBakedOnly;
    if (!light.GetActuallyLightmapped())
        return kLightBakeRealtime;
    return light.GetLightmappingMode() == kLightmappingMixed ? kLightBakeMixed : kLightBakeBakedOnly;
}

int FindBrightestLight(Light* const* lights, int count)
{
    int best = -1;
    // Starts below zero so that a black light still wins over no light at all.
    float bestValue = -1.0f;
    for (int i = 0; i < count; ++i)
    {
        const Light& light = *lights[i];
        if (light.GetRenderMode() == kLightRenderModeNotImportant)
            continue;
        float value = GetLightLuminance(light);
        // A shadowed light of luminance 0.1 scores 1.6 and beats an unshadowed one of 1.5.
        if (light.GetShadows() != 0)
            value *= 16.0f;
        if (value > bestValue)
        {
            best = i;
            bestValue = value;
        }
    }
    return best;
}

bool IsLightUsable(const Light& light, uint32_t cullingMask)
{
    if (light.GetType() == kLightArea)
        return false;
    // Together with the area test above, this rejects just the lights that GetLightBakeState calls
    // baked only; a change to one belongs in both.
    if (light.GetActuallyLightmapped() && light.GetLightmappingMode() != kLightmappingMixed)
        return false;
    if ((light.GetCullingMask() & cullingMask) == 0)
        return false;
    if (light.GetIntensity() < 0.001f)
        return false;
    return light.IsValidToRender();
}

// --- Light culling ---

// --- A light's membership ---

void Light::JoinLightManager()
{
    if (LightManager* manager = GetLightManagerPtr())
        manager->AddLight(*this);
}

void Light::LeaveLightManager()
{
    if (!m_ListNode.IsInList())
        return;
    if (LightManager* manager = GetLightManagerPtr())
        manager->RemoveLight(*this);
    // Unlinks the node even when there is no manager to ask.
    m_ListNode.RemoveFromList();
}
