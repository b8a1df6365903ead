/*
 * Ties the scene's baked navigation data to the navigation manager. Each settings object is
 * counted from its constructor until its main-thread cleanup, and awake loads data only while that
 * count is one. Loads go through one map from key to surface id, which prevents a second load
 * under a key and is what cleanup walks to unload. For an additive scene, the callback registered
 * at class initialisation runs before awake, merges the newcomer into the current settings and
 * destroys it.
 */
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Classes/NavigationClasses.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"

namespace
{
int& LiveSettingsCount()
{
    static int s_Count = 0;
    return s_Count;
}
} // namespace

NavMeshSettings* GetNavMeshSettingsPtr()
{
    // The slot holds a plain Object pointer, so the exact class is compared before the cast; an
    // empty slot or an object of another class, even a derived one, gives null.
    Object* object = GetManagerPtrFromContext(ManagerContext::kNavMeshSettings);
    return object != nullptr && object->GetClassID() == ClassID(NavMeshSettings) ? static_cast<NavMeshSettings*>(object)
                                                                                 : nullptr;
}

NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    ++LiveSettingsCount();
    m_Counted = true;
}

void NavMeshSettings::InitializeClass()
{
    InitializeNavMeshManager();
    SceneAwakeCallbackArray& beforeAwake = GlobalCallbacks::Get().beforeAwakeFromLoad;
    // Registering only when absent keeps the callback in the list once if class initialisation
    // runs again.
    if (!beforeAwake.IsRegistered(&NavMeshSceneLoadedCallback))
        beforeAwake.Register(&NavMeshSceneLoadedCallback);
}

void NavMeshSettings::CleanupClass()
{
    // Undone in the reverse order of initialisation, so the callback is gone before the manager it
    // loads into is destroyed.
    GlobalCallbacks::Get().beforeAwakeFromLoad.Unregister(&NavMeshSceneLoadedCallback);
    CleanupNavMeshManager();
}

void NavMeshSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The count is 2 while an additive scene's settings exist beside the current ones; an awake
    // then loads nothing, and the data arrives through the merge.
    if (LiveSettingsCount() != 1)
        return;
    if (NavMeshData* data = m_NavMeshData)
        LoadData(std::string(), *data);
    else if (NavMeshManager* manager = GetNavMeshManager())
        manager->CleanupNavMesh();
}

void NavMeshSettings::LoadData(const std::string& key, NavMeshData& data)
{
    NavMeshManager* manager = GetNavMeshManager();
    if (!manager || m_LoadedData.count(key))
        return;
    // An id of zero means nothing was loaded; the key is not stored then, so a later call with it
    // may try again.
    if (const int32_t id = manager->LoadData(data))
        m_LoadedData[key] = id;
}

void NavMeshSettings::MergeFrom(const std::string& key, NavMeshSettings& other)
{
    if (NavMeshData* data = other.m_NavMeshData)
        LoadData(key, *data);
    other.m_NavMeshData = PPtr<NavMeshData>();
}

void NavMeshSceneLoadedCallback(const KavriStr& path, AwakeFromLoadQueue& queue, LoadLevelLoadingMode mode)
{
    // The loading modes of an additive load (the level operation's values 1 and 5).
    if (int32_t(mode) != 1 && int32_t(mode) != 5)
        return;
    for (int q = 0; q < AwakeFromLoadQueue::kMaxQueues; ++q)
        for (AwakeFromLoadQueue::Item& item : queue.GetItemArray(q))
        {
            if (item.instanceID == 0 || !Object::IsDerivedFromClassID(item.classID, ClassID(NavMeshSettings)))
                continue;
            Object* object = item.object != nullptr ? item.object : PPtrToObject(item.instanceID);
            auto* loaded = dynamic_pptr_cast<NavMeshSettings>(object);
            if (loaded == nullptr)
                continue;
            NavMeshSettings* current = GetNavMeshSettingsPtr();
            // With no current settings, or when the queued object is itself the current one, there
            // is nothing to merge into, and the object stays queued to be awoken normally.
            if (current == nullptr || current == loaded)
                return;
            current->MergeFrom(std::string(path.c_str()), *loaded);
            // Out of the queue first: the awake that follows finds objects by instance ID, and a
            // destroyed stored object could be read from its file again.
            item.object = nullptr;
            item.instanceID = 0;
            DestroyObjectHighLevel(loaded);
            return;
        }
}

void NavMeshSettings::MainThreadCleanup()
{
    if (NavMeshManager* manager = GetNavMeshManager())
    {
        for (const auto& [key, id] : m_LoadedData)
            manager->UnloadData(id);
    }
    m_LoadedData.clear();
    m_NavMeshData = PPtr<NavMeshData>();
    // The flag makes the decrement happen once per constructed object, even if cleanup is called
    // twice.
    if (m_Counted)
    {
        --LiveSettingsCount();
        m_Counted = false;
    }
    Super::MainThreadCleanup();
}

template<class TransferFunction> void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Data of the first format pointed at a navigation mesh of a class no longer read.
        PPtr<NavMeshObsolete> obsolete;
        transfer.Transfer(obsolete, "m_NavMesh");
        if (!obsolete.IsNull())
            ErrorString("NavMesh asset format has changed. Please rebake the NavMesh data.");
    }
    transfer.Transfer(m_NavMeshData, "m_NavMeshData");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(NavMeshSettings)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)
