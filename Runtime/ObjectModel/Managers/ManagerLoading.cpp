// Filling the manager context from the objects in memory after each scene load, and emptying
// its level slots.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"

namespace
{
int SlotClassID(int slot) { return GetManagerContext().m_ManagerClassIDs[slot]; }
}

// Reset comes before the awake call so that the manager awakes with its default values rather than
// unset fields. The caller puts the result into a slot; nothing here does.
Object* CreateDefaultManager(int classID)
{
    Object* manager = Object::Produce(classID, 0, kMemBaseObject, kCreationDefault);
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    manager->SetName(Object::ClassIDToString(classID).c_str());
    return manager;
}

void RegisterLoadedManagers(AwakeFromLoadQueue& awakeQueue)
{
    // Awoken while the slots still hold their earlier contents, then cleared so that a later pass
    // over the queue does not awake the same managers again.
    awakeQueue.AwakeQueue(AwakeFromLoadQueue::kManagersQueue, kLoadedFromFileAwakeFromLoad);
    awakeQueue.ClearQueue(AwakeFromLoadQueue::kManagersQueue);

    // Grouped by exact class; the first of a group is the one with the lowest instance ID.
    dynamic_array<Object*> managers(kMemTempAlloc);
    Object::FindObjectsOfType(ClassID(GameManager), &managers, true);

    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        const int classID = SlotClassID(slot);
        if (classID == -1)
        {
            SetManagerPtrInContext(slot, nullptr);
            continue;
        }
        Object* first = nullptr;
        int count = 0;
        for (Object* manager : managers)
        {
            // Exact class match, so an object of a derived class does not fill the slot.
            if (manager->GetClassID() != classID)
                continue;
            if (first == nullptr)
                first = manager;
            ++count;
        }
        // Duplicates are reported but not destroyed: with instance IDs 12 and 40 of one class,
        // count is 2, the error is logged and 12 takes the slot.
        if (count > 1)
        {
            KavriStr message("Multiple managers are loaded of type: ");
            message += Object::ClassIDToString(classID);
            ErrorString(message.c_str());
        }
        if (first == nullptr)
            first = CreateDefaultManager(classID);
        // Written even when null, so a class that cannot be produced leaves the slot empty instead
        // of keeping its old pointer.
        SetManagerPtrInContext(slot, first);
    }
}

void DestroyLevelGameManagers()
{
    // Collected first: destroying a manager empties its slot while we walk.
    Object* levelManagers[ManagerContext::kManagerCount];
    int count = 0;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager != nullptr && manager->IsDerivedFrom(ClassID(LevelGameManager)))
        {
            bool listed = false;
            for (int i = 0; i < count; ++i)
                listed = listed || levelManagers[i] == manager;
            // A manager found in two slots is listed once, since a second destroy call would get a
            // dangling pointer. Each slot adds at most one entry, so the array cannot overflow.
            if (!listed)
                levelManagers[count++] = manager;
        }
    }
    // Each call empties the slots of its manager through GameManager::MainThreadCleanup, so no
    // slot is reset here.
    for (int i = 0; i < count; ++i)
        DestroyObjectHighLevel(levelManagers[i], false);
}
