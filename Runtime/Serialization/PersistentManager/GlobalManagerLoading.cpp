// Filling the manager context from the global managers of the main data file at start-up: first
// the settings graphics start-up needs, then all of them.
#include "Runtime/Serialization/PersistentManager/GlobalManagerLoading.h"
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

namespace
{
// Ordered by class ID alone, so a search key needs no real instance ID and two managers of one
// class compare as equal.
struct ManagerEntry
{
    int classID;
    int instanceID;
    friend bool operator<(const ManagerEntry& a, const ManagerEntry& b) { return a.classID < b.classID; }
};
typedef dynamic_array<ManagerEntry> ManagerEntries;

// The global managers stored in the data file, as (class ID, instance ID) sorted by class ID.
void CollectGlobalManagers(const char* dataFilePath, ManagerEntries& entries)
{
    // Without a persistent manager or a path the list just stays empty, which callers treat like a
    // file that holds no managers.
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr || dataFilePath == nullptr)
        return;
    const KavriStr path(dataFilePath);
    // Held over both the listing and the ID lookups, so that the file's contents can't change
    // between them.
    PersistentManagerAutoLock lock(*manager);
    dynamic_array<int64_t> fileIDs(kMemTempAlloc);
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    manager->GetLoadableFileIDsAndClassIDs(path, fileIDs, classIDs);
    // The two arrays are parallel, entry i of each describing the same object; the shorter one
    // sets the limit.
    const size_t count = std::min(fileIDs.size(), classIDs.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (!Object::IsDerivedFromClassID(classIDs[i], ClassID(GlobalGameManager)))
            continue;
        ManagerEntry entry;
        entry.classID = classIDs[i];
        // Only the ID is noted here. The object itself is fetched when FindAndLoadManager asks for
        // its class.
        entry.instanceID = manager->GetInstanceIDFromPathAndFileID(path, fileIDs[i]);
        entries.push_back(entry);
    }
    // Stable, so managers of one class stay in file order and the search finds the first of them:
    // (5,20), (3,8), (5,12) becomes (3,8), (5,20), (5,12), and class 5 gives 20.
    std::stable_sort(entries.begin(), entries.end());
}

// The manager of exactly the class among the entries: in memory, else loaded from the file.
Object* FindAndLoadManager(const ManagerEntries& entries, int classID)
{
    if (classID == -1)
        return nullptr;
    ManagerEntry key = {classID, 0};
    auto it = std::lower_bound(entries.begin(), entries.end(), key);
    // lower_bound stops at the first class ID that is not smaller, which may belong to another
    // class, so the match has to be checked.
    if (it == entries.end() || it->classID != classID)
        return nullptr;
    return PPtrToObject(it->instanceID);
}

int SlotClassID(int slot) { return GetManagerContext().m_ManagerClassIDs[slot]; }
}

// Returns an empty string on success. The first slot that fails ends the loop with a message, and
// the slots after it are left as they were.
KavriStr PreloadGlobalManagerSettings(const char* dataFilePath)
{
    // The settings graphics start-up needs, in the order they are needed.
    static const int kPreloadSlots[] = {
        ManagerContext::kPlayerSettings,  ManagerContext::kInputManager,
        ManagerContext::kBuildSettings,   ManagerContext::kGraphicsSettings,
        ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager,
    };

    ManagerEntries entries(kMemTempAlloc);
    CollectGlobalManagers(dataFilePath, entries);
    const int count = static_cast<int>(sizeof(kPreloadSlots) / sizeof(kPreloadSlots[0]));
    for (int i = 0; i < count; ++i)
    {
        const int slot = kPreloadSlots[i];
        const int classID = SlotClassID(slot);
        Object* manager = FindAndLoadManager(entries, classID);
        // Set before the check, so a manager that was not found leaves its slot null rather than
        // holding an old pointer.
        SetManagerPtrInContext(slot, manager);
        if (manager == nullptr || classID == -1 || !manager->IsDerivedFrom(classID))
            return Format("Could..... not preload global game manager #%i   i=%i", slot, i);
    }
    return KavriStr();
}

namespace
{
// Fills every slot with the one loaded manager of its class; none or several leave it empty and
// are complaints for global slots.
KavriStr ValidateManagerContext()
{
    // Collected once, then filtered again for each slot.
    dynamic_array<Object*> managers(kMemTempAlloc);
    Object::FindObjectsOfType(ClassID(GameManager), &managers, true);

    KavriStr complaints;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        const int classID = SlotClassID(slot);
        if (classID == -1)
        {
            SetManagerPtrInContext(slot, nullptr);
            continue;
        }
        Object* found = nullptr;
        int foundCount = 0;
        for (Object* manager : managers)
        {
            // Derived classes count as well, unlike in FindAndLoadManager, so a base and a derived
            // instance together make two and leave the slot empty.
            if (manager->IsDerivedFrom(classID))
            {
                found = manager;
                ++foundCount;
            }
        }
        SetManagerPtrInContext(slot, foundCount == 1 ? found : nullptr);
        // Slots from kGlobalManagerCount on may stay empty without a complaint.
        if (foundCount != 1 && slot < ManagerContext::kGlobalManagerCount)
        {
            complaints += foundCount == 0 ? " Missing " : " Too many instances of ";
            complaints += Object::ClassIDToString(classID);
        }
    }
    return complaints;
}
}

// Looks for each global manager in three places: the data file, then the slot itself, then a
// default made from code. The context is then checked as a whole, and an empty string means
// success.
KavriStr PlayerLoadGlobalManagers(const char* dataFilePath)
{
    ManagerEntries entries(kMemTempAlloc);
    CollectGlobalManagers(dataFilePath, entries);
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const int classID = SlotClassID(slot);
        if (classID == -1)
        {
            SetManagerPtrInContext(slot, nullptr);
            continue;
        }
        Object* manager = FindAndLoadManager(entries, classID);
        Object* held = GetManagerPtrFromContext(slot);
        // A manager already in the slot is kept when the file has none, but only if it fits the
        // slot's class; otherwise a default replaces it.
        if (manager == nullptr && held != nullptr && held->IsDerivedFrom(classID))
            manager = held;
        if (manager == nullptr)
        {
            manager = CreateDefaultManager(classID);
            printf_console("Loading manager failed, creating from code %d\n", classID);
        }
        SetManagerPtrInContext(slot, manager);
    }

    // Runs after the loop because it counts every loaded manager, and so also finds a second
    // instance that the slots alone would not show.
    const KavriStr complaints = ValidateManagerContext();
    if (!complaints.empty())
        return Format("PlayerLoadGlobalManagers: %s\n", complaints.c_str());
    // Reached only with a complete set: after a complaint the managers are not told that loading
    // is done.
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->DoneLoadingManagers();
    else
        Object::DoneLoadingManagers();
    return KavriStr();
}
