#pragma once
// The manager context: one process-wide table of slots through which the engine reaches the game
// managers. Each slot holds a live manager or null, and the class ID registered for the slot's
// class name (-1 when that class is not registered).
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

class Object;
class AwakeFromLoadQueue;

struct ManagerContext
{
    enum
    {
        // Global managers.
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kMonoManager = 5,
        kGraphicsSettings = 6,
        kTimeManager = 7,
        kDelayedCallManager = 8,
        kPhysicsManager = 9,
        kBuildSettings = 10,
        kQualitySettings = 11,
        kResourceManager = 12,
        kNetworkManager = 13,
        kMasterServerInterface = 14,
        kNavMeshAreas = 15,
        kPhysics2DSettings = 16,
        kRuntimeInitializeOnLoadManager = 17,
        kGlobalManagerCount = 18,
        // Level managers.
        kSceneSettings = 18,
        kRenderSettings = 19,
        kHaloManager = 20,
        kLightmapSettings = 21,
        kNavMeshSettings = 22,
        kManagerCount = 23,
        kLevelManagerCount = kManagerCount - kGlobalManagerCount
    };

    Object* m_Managers[kManagerCount];
    int m_ManagerClassIDs[kManagerCount];
};

// The registered class name of each slot.
const char* GetManagerContextSlotName(int slot);

const ManagerContext& GetManagerContext();

// The slot's manager (possibly null).
Object* GetManagerPtrFromContext(int slot);
// The slot's manager, for slots that are sure to be filled.
inline Object& GetManagerFromContext(int slot) { return *GetManagerPtrFromContext(slot); }
bool IsManagerContextAvailable(int slot);
void SetManagerPtrInContext(int slot, Object* manager);

// Sets every slot's class ID from its class name (-1 for names that are not registered).
void InitializeManagerContext();

// A new manager of the class set up from code (reset, awoken, named after its class), for a slot
// whose manager is missing; null for a class that cannot be produced.
Object* CreateDefaultManager(int classID);
// After a scene (or the first data file) was loaded: awakes the queued managers and fills every
// slot from the objects in memory, producing default managers for empty slots.
void RegisterLoadedManagers(AwakeFromLoadQueue& awakeQueue);
// Destroys the level managers in the context (their clean-up empties their slots).
void DestroyLevelGameManagers();
// Appends the instance IDs of the level managers in the context, in slot order.
void CollectLevelGameManagerIDs(dynamic_array<int>& instanceIDs);
