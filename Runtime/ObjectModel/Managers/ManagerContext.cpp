/*
 * Keeps the process-wide slot table and the functions that read and change it. Class IDs are
 * looked up from the slot names, so InitializeManagerContext must run before code relies on them;
 * until then they are zero, not the -1 that marks an unregistered class. Managers are stored as
 * plain pointers, so each one has to be taken out of its slots when it is destroyed.
 */
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"

namespace
{
// Zero-initialised before the entry point: every slot starts empty. The class IDs are set by
// InitializeManagerContext once the class registry is built.
ManagerContext s_ManagerContext;

// Indexed by the slot enum, so both must keep the same order: entry 18, "SceneSettings", is the
// first level manager because kGlobalManagerCount is 18.
const char* const kSlotNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",   "InputManager",      "TagManager",
    "AudioManager",     "ScriptMapper",      "MonoManager",
    "GraphicsSettings", "TimeManager",       "DelayedCallManager",
    "PhysicsManager",   "BuildSettings",     "QualitySettings",
    "ResourceManager",  "NetworkManager",    "MasterServerInterface",
    "NavMeshAreas",     "Physics2DSettings", "RuntimeInitializeOnLoadManager",
    "SceneSettings",    "RenderSettings",    "HaloManager",
    "LightmapSettings", "NavMeshSettings",
};

inline bool IsValidSlot(int slot) { return slot >= 0 && slot < ManagerContext::kManagerCount; }
}

const char* GetManagerContextSlotName(int slot) { return IsValidSlot(slot) ? kSlotNames[slot] : ""; }

const ManagerContext& GetManagerContext() { return s_ManagerContext; }

// An out-of-range slot reads like an empty one, so null does not tell the two apart.
Object* GetManagerPtrFromContext(int slot) { return IsValidSlot(slot) ? s_ManagerContext.m_Managers[slot] : nullptr; }

bool IsManagerContextAvailable(int slot) { return GetManagerPtrFromContext(slot) != nullptr; }

// Replaces the pointer without destroying the manager that was there; an out-of-range slot is
// ignored.
void SetManagerPtrInContext(int slot, Object* manager)
{
    if (IsValidSlot(slot))
        s_ManagerContext.m_Managers[slot] = manager;
}

void InitializeManagerContext()
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        s_ManagerContext.m_ManagerClassIDs[slot] = -1;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        s_ManagerContext.m_ManagerClassIDs[slot] = Object::StringToClassID(kSlotNames[slot]);
}

void CollectLevelGameManagerIDs(dynamic_array<int>& instanceIDs)
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* manager = s_ManagerContext.m_Managers[slot];
        if (manager != nullptr && manager->IsDerivedFrom(ClassID(LevelGameManager)))
            instanceIDs.push_back(manager->GetInstanceID());
    }
}
