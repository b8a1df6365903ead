#pragma once
// The GI manager list: the GI runtime managers in order, driven from the frame (the GI slot of
// the player loop, after the renderers' update), from scene loads and from two global callback
// lists. Each frame it works out whether the scene's lights or its ambient environment changed
// and tells each manager; a manager's own work happens in the operations it overrides.
//
// A manager joins the list from its constructor and leaves it in its destructor. Main thread only.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/GI/GIHashSets.h"

// One light of the GI light state: its key (ComputeLightStateKey) and its instance ID.
struct GILightStateEntry
{
    Hash128 key;
    int32_t instanceID = 0;
};
using GILightState = SortedHashEntrySet<GILightStateEntry>;

// The lights that came and went since the light state was last given: each in key order.
struct GILightChanges
{
    std::vector<GILightStateEntry> added;
    std::vector<GILightStateEntry> removed;
};

// The update groups a manager takes part in (GetUpdateMask), in the order the frame runs them.
enum GIUpdateGroup : uint32_t
{
    kGIUpdateLights = 8,
    kGIUpdateEnvironment = 16,
    kGIUpdateFirst = 32,
    kGIUpdateFrame = 64,
};

class GIRuntimeManagerBase
{
public:
    GIRuntimeManagerBase() = default;
    virtual ~GIRuntimeManagerBase() = default;
    GIRuntimeManagerBase(const GIRuntimeManagerBase&) = delete;
    GIRuntimeManagerBase& operator=(const GIRuntimeManagerBase&) = delete;

    virtual int GetOrder() const { return 2147483647; }
    virtual uint32_t GetUpdateMask() const { return 0; }
    virtual void OnGlobalCallbackA() {}
    virtual void OnGlobalCallbackB() {}
    virtual void OnSceneDataLoaded(const KavriStr& scenePath) { (void)scenePath; }
    virtual void OnUpdateGroup32() {}
    // Applies the changes to the light state.
    virtual void OnLightsChanged(const GILightChanges& changes, int lightCount);
    // Stores the hash as the environment hash.
    virtual void OnEnvironmentChanged(const Hash128& hash) { m_EnvironmentHash = hash; }
    // Which lightmapping modes of lights take part (a light's mode b counts when mask & b == b).
    virtual int GetLightmappingMask() const { return 3; }
    virtual void OnUpdateGroup64() {}
    // Empties the light state and zeroes the environment hash.
    virtual void ResetState();
    virtual void ReleaseMaterialBuffers() {}
    // The ambient environment's hash without the gradient's equator and ground colours.
    virtual Hash128 ComputeEnvironmentHash() const;
    virtual bool IsEnabled() const { return true; }

    GILightState& GetLightState() { return m_LightState; }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    void ZeroEnvironmentHash() { m_EnvironmentHash.Reset(); }

private:
    GILightState m_LightState;
    Hash128 m_EnvironmentHash;
};

class GIManagerList
{
public:
    // Inserts in order of GetOrder (null after every other); Remove takes the first occurrence.
    void Add(GIRuntimeManagerBase* manager);
    void Remove(GIRuntimeManagerBase* manager);
    const std::vector<GIRuntimeManagerBase*>& GetManagers() const { return m_Managers; }

    void NotifySceneDataLoaded(const KavriStr& sceneName);
    void ResetAll();
    void CallGlobalCallbackA();
    void CallGlobalCallbackB();
    // The frame's GI step: for the enabled managers, groups 32, 8 (changed lights), 16 (changed
    // environment) and 64, each for the managers whose update mask has the group's bits.
    void Update();

private:
    std::vector<GIRuntimeManagerBase*> m_Managers;
};

// The difference of the old light state and the new one, in key order (empty when their content
// hashes are equal).
GILightChanges DiffLightStates(GILightState& current, GILightState& wanted);

// The global list: null while GI is not running.
bool HasGIManagerList();
GIManagerList* GetGIManagerList();
// Makes the global list and registers its global hooks once; Destroy frees it (the hooks stay
// and do nothing).
void CreateGIManagerList();
void DestroyGIManagerList();
// The frame's GI hook: the global list's Update, nothing without one.
void GIManagerListUpdate();
