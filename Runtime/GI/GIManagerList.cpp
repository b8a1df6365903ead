/*
 * Keeps the GI runtime managers in one ordered list and drives them from the frame. Update
 * compares a manager's stored light state and environment hash with freshly computed ones and
 * calls its handler on a difference. The base class handlers store the new state, which is what
 * makes the next comparison come out equal; an override that leaves this out is told of the same
 * change again. The global list sits behind one pointer, which the play mode callbacks and the
 * frame hook test before use.
 */
#include "Runtime/GI/GIManagerList.h"
#include <algorithm>
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GI/GIChangeHashes.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"

namespace
{
// Owned by CreateGIManagerList and DestroyGIManagerList; the managers it points to are not deleted
// with it.
GIManagerList* s_GIManagerList = nullptr;

void CallListGlobalCallbackA()
{
    if (s_GIManagerList != nullptr)
        s_GIManagerList->CallGlobalCallbackA();
}

void CallListGlobalCallbackB()
{
    if (s_GIManagerList != nullptr)
        s_GIManagerList->CallGlobalCallbackB();
}

// The light state a manager with this lightmapping mask would have now: every enabled light of
// an active game object that is not an asset and whose mode the mask covers (area lights count
// as mode 2), in the light manager's order.
GILightState GatherLights(int mask, int& count)
{
    GILightState state;
    count = 0;
    const LightManager* lights = GetLightManagerPtr();
    if (lights == nullptr)
        return state;
    for (const ListNode<Light>& node : lights->GetAllLights())
    {
        const Light& light = *node.GetData();
        if (light.IsPersistent() || !light.GetEnabled() || !light.IsActive())
            continue;
        const int mode = light.GetType() == 3 ? 2 : light.GetLightmappingMode();
        // The mask has to hold every bit of the mode: mask 3 takes mode 2 (3 & 2 = 2) but not mode
        // 4 (3 & 4 = 0).
        if ((mask & mode) != mode)
            continue;
        // When a light's hash changes and its key with it, the light shows up twice in the
        // difference: removed under the old key and added under the new one.
        state.Add({ComputeLightStateKey(ComputeLightHash(light), light.GetInstanceID()), light.GetInstanceID()});
        ++count;
    }
    return state;
}
} // namespace

void GIRuntimeManagerBase::OnLightsChanged(const GILightChanges& changes, int lightCount)
{
    (void)lightCount;
    // Applying both lists gives the state the same keys as the gathered one, so the content hashes
    // match on the next Update.
    for (const GILightStateEntry& removed : changes.removed)
        m_LightState.Erase(removed.key);
    for (const GILightStateEntry& added : changes.added)
        m_LightState.Add(added);
}

void GIRuntimeManagerBase::ResetState()
{
    // After this the next comparison reports all gathered lights as added, and a nonzero
    // environment hash as changed.
    m_LightState.Clear();
    m_EnvironmentHash.Reset();
}

Hash128 GIRuntimeManagerBase::ComputeEnvironmentHash() const
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? ComputeAmbientEnvironmentHash(*settings, false, GetActiveColorSpace() == 1)
                               : Hash128();
}

GILightChanges DiffLightStates(GILightState& current, GILightState& wanted)
{
    const auto difference = ComputeSetDifference<GILightStateEntry>(
        current, wanted, [](const GILightStateEntry& entry) -> const Hash128& { return entry.key; });
    // The two structs hold their lists in opposite order, so added goes first here.
    return {difference.added, difference.removed};
}

void GIManagerList::Add(GIRuntimeManagerBase* manager)
{
    m_Managers.push_back(manager);
    // The sort is stable, so managers of equal order, such as several with the default 2147483647,
    // stay in the order they were added.
    std::stable_sort(m_Managers.begin(), m_Managers.end(), [](GIRuntimeManagerBase* a, GIRuntimeManagerBase* b) {
        if (a == nullptr || b == nullptr)
            return a != nullptr && b == nullptr;
        return a->GetOrder() < b->GetOrder();
    });
}

void GIManagerList::Remove(GIRuntimeManagerBase* manager)
{
    const auto found = std::find(m_Managers.begin(), m_Managers.end(), manager);
    if (found != m_Managers.end())
        m_Managers.erase(found);
}

void GIManagerList::NotifySceneDataLoaded(const KavriStr& sceneName)
{
    for (GIRuntimeManagerBase* manager : m_Managers)
        manager->OnSceneDataLoaded(sceneName);
}

void GIManagerList::ResetAll()
{
    for (GIRuntimeManagerBase* manager : m_Managers)
        manager->ResetState();
}

void GIManagerList::CallGlobalCallbackA()
{
    for (GIRuntimeManagerBase* manager : m_Managers)
        manager->OnGlobalCallbackA();
}

void GIManagerList::CallGlobalCallbackB()
{
    for (GIRuntimeManagerBase* manager : m_Managers)
        manager->OnGlobalCallbackB();
}

void GIManagerList::Update()
{
    // IsEnabled is asked once, up front: a manager that a handler switches off still runs its
    // remaining groups, and one added meanwhile waits for the next Update.
    std::vector<GIRuntimeManagerBase*> enabled;
    for (GIRuntimeManagerBase* manager : m_Managers)
        if (manager->IsEnabled())
            enabled.push_back(manager);
    // Groups form the outer loop, so the managers in group 32 have all run before any manager is
    // told of changed lights. The order is the one listed, not that of the values.
    for (const uint32_t group : {kGIUpdateFirst, kGIUpdateLights, kGIUpdateEnvironment, kGIUpdateFrame})
        for (GIRuntimeManagerBase* manager : enabled)
        {
            if ((manager->GetUpdateMask() & group) != group)
                continue;
            if (group == kGIUpdateFirst)
                manager->OnUpdateGroup32();
            else if (group == kGIUpdateLights)
            {
                int count = 0;
                // Gathered anew for each manager, since the lightmapping masks may differ.
                GILightState now = GatherLights(manager->GetLightmappingMask(), count);
                const GILightChanges changes = DiffLightStates(manager->GetLightState(), now);
                if (!changes.added.empty() || !changes.removed.empty())
                    manager->OnLightsChanged(changes, count);
            }
            else if (group == kGIUpdateEnvironment)
            {
                const Hash128 hash = manager->ComputeEnvironmentHash();
                if (hash != manager->GetEnvironmentHash())
                    manager->OnEnvironmentChanged(hash);
            }
            else
                manager->OnUpdateGroup64();
        }
}

bool HasGIManagerList() { return s_GIManagerList != nullptr; }

GIManagerList* GetGIManagerList() { return s_GIManagerList; }

void CreateGIManagerList()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The hooks outlive the list, so making the list a second time must not register them again. A
    // hook that already holds 20 callbacks is left as it is.
    if (!callbacks.enterPlayModeHook.IsRegistered(&CallListGlobalCallbackA) &&
        callbacks.enterPlayModeHook.GetRegisteredCount() < 20)
        callbacks.enterPlayModeHook.Register(&CallListGlobalCallbackA);
    if (!callbacks.exitPlayModeHook.IsRegistered(&CallListGlobalCallbackB) &&
        callbacks.exitPlayModeHook.GetRegisteredCount() < 20)
        callbacks.exitPlayModeHook.Register(&CallListGlobalCallbackB);
    if (s_GIManagerList == nullptr)
        s_GIManagerList = new GIManagerList();
}

void DestroyGIManagerList()
{
    delete s_GIManagerList;
    // With the pointer null, the hooks that stay registered do nothing.
    s_GIManagerList = nullptr;
}

void GIManagerListUpdate()
{
    if (s_GIManagerList != nullptr)
        s_GIManagerList->Update();
}
