/*
 * Runs loads in two halves: Perform reads objects on the loading thread, and the integration
 * methods finish them on the main thread. While Perform reads, the IDs of heavy assets go into the
 * operation's IntegrationQueue, which IntegrateQueuedObjects drains under a time budget, so
 * awaking starts before reading ends. A level's other scene objects collect in its awake queue and
 * are awoken together in IntegrationComplete, through a replaceable handler. Object and resource
 * loads share one base, which finishes an empty list without queuing it, and a load that replaces
 * the scene queues an unused-asset collection behind itself.
 */
#include "Runtime/Serialization/Preload/LoadOperations.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Threads/HighResolutionTimer.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Preload/LoadBatchHooks.h"
#include "Runtime/Serialization/Preload/PreloadData.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Serialization/UnloadUnused/UnloadUnusedAssets.h"

namespace
{
// Reading fills the progress up to 0.9; a level load reaches 1.0 only in IntegrationComplete,
// after its objects are awoken.
const float kThreadedProgressMaximum = 0.9f;

// Registers the level's scene objects and awakes them: the managers first (they fill the manager
// context), then everything else.
void DefaultHandleLevelLoaded(LoadLevelOperation& operation)
{
    AwakeFromLoadQueue& queue = operation.GetAwakeQueue();
    queue.RegisterInstanceIDs();
    RegisterLoadedManagers(queue);
    queue.AwakeAllLoadedFromFile();
}

HandleLevelLoadedFunction* s_HandleLevelLoaded = &DefaultHandleLevelLoaded;

// The loading functions report every object read; heavy assets go to the integration queue so
// that they are awoken while loading continues. The progress float is the loading thread's own
// and is mirrored into the operation.
struct ThreadedLoadProgress
{
    PreloadManagerOperation* operation;
    IntegrationQueue* queue;
    float progress;
    LoadProgress loadProgress;

    // Stores the address of this object and of its own progress field in loadProgress, so it must
    // stay in place until the loading calls that use it return. A copy would still report into the
    // original.
    ThreadedLoadProgress(PreloadManagerOperation& op, IntegrationQueue& integrationQueue, int total)
        : operation(&op), queue(&integrationQueue), progress(op.GetProgress())
    {
        loadProgress.output = &progress;
        loadProgress.maximum = kThreadedProgressMaximum;
        loadProgress.total = static_cast<float>(total);
        loadProgress.processed = 0.0f;
        loadProgress.callback = &ObjectRead;
        loadProgress.userData = this;
    }

    static void ObjectRead(Object* object, void* userData)
    {
        ThreadedLoadProgress& self = *static_cast<ThreadedLoadProgress*>(userData);
        // A null object queues nothing, yet the progress below is still mirrored.
        if (object != nullptr && IsHeavyAssetClass(object->GetClassID()))
            self.queue->Push(object->GetInstanceID());
        self.operation->SetProgress(self.progress);
    }
};
}

bool IsHeavyAssetClass(int classID)
{
    return Object::IsDerivedFromClassID(classID, ClassID(AnimationClip)) ||
           Object::IsDerivedFromClassID(classID, ClassID(Texture)) ||
           Object::IsDerivedFromClassID(classID, ClassID(Mesh));
}

bool IsAssetAwokenOnDemandClass(int classID)
{
    return IsHeavyAssetClass(classID) || Object::IsDerivedFromClassID(classID, ClassID(Material)) ||
           Object::IsDerivedFromClassID(classID, ClassID(Sprite));
}

// Called repeatedly by the main thread, also while the loading thread is still pushing. Even a
// call that drains the queue returns false; true can come only from a later call that finds it
// empty at the start.
bool IntegrateQueuedObjects(IntegrationQueue& queue, int budgetMilliseconds)
{
    // An empty queue is done only once the work its objects started (procedural materials
    // generating their textures) is finished too.
    if (queue.IsEmpty())
        return IsLoadBatchDone();

    PersistentManager* manager = GetPersistentManagerPtr();
    // Without a manager nothing can be integrated, so the IDs are dropped; the next call then
    // finds an empty queue and can report completion.
    if (manager == nullptr)
    {
        queue.Clear();
        return false;
    }
    EngineMutex& integrationMutex = manager->GetIntegrationMutex();
    // Trying instead of waiting keeps the main thread from stalling while another thread holds the
    // mutex. No ID has been popped yet, so nothing is lost.
    if (!integrationMutex.TryLock())
        return false;

    const TimeTicks start = GetHighResolutionTicks();
    for (;;)
    {
        // The division cuts to whole milliseconds and the check comes before each object: with a
        // budget of 2, an elapsed 1.9 ms counts as 1 and one more object is taken, however long it
        // lasts. A budget of 0 takes none.
        const uint64_t elapsedMilliseconds = TicksToNanoseconds(ElapsedHighResolutionTicks(start)) / 1000000u;
        if (elapsedMilliseconds >= static_cast<uint64_t>(budgetMilliseconds))
            break;
        int32_t instanceID;
        if (!queue.Pop(instanceID))
            break;
        // Releases the integration mutex (and awakes the object when its entry is complete);
        // IDs whose entry is gone or incomplete are simply dropped.
        manager->TakeCompletedObject(instanceID);
        // The mutex must be held again before the next pop. On failure it is not held, so this
        // path returns without the Unlock below.
        if (!integrationMutex.TryLock())
            return false;
    }
    integrationMutex.Unlock();
    return false;
}

// --- LoadLevelOperation ---

LoadLevelOperation::LoadLevelOperation()
    : m_PreloadInstanceIDs(kMemDynamicArray),
      m_AwakeQueue(KAVRI_NEW(AwakeFromLoadQueue, kMemSerialization)(kMemSerialization))
{
}

LoadLevelOperation::~LoadLevelOperation() { KAVRI_DELETE(m_AwakeQueue, kMemSerialization); }

LoadLevelOperation* LoadLevelOperation::Create(const KavriStr& levelPath, const KavriStr& sharedAssetsPath,
                                               int levelIndex, LoadingMode mode, bool mustCompleteNextFrame)
{
    LoadLevelOperation* operation = new LoadLevelOperation();
    operation->m_LevelPath = levelPath;
    operation->m_SharedAssetsPath = sharedAssetsPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_LoadingMode = mode;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    return operation;
}

// Appends to both lists in file order, so the IDs to awake are a subsequence of those to load,
// which Perform relies on. Take object 1 as a level manager other than the two exceptions, 2 as a
// texture and 3 as an ordinary scene object: mode 0 loads 1, 2, 3 and awakes 1, 3, while an
// additive mode loads 2, 3 and awakes 3.
void LoadLevelOperation::LevelObjectsToLoad(const KavriStr& levelPath, LoadingMode mode,
                                            dynamic_array<int64_t>& fileIDsToLoad,
                                            dynamic_array<int64_t>& fileIDsToAwake)
{
    PersistentManager& manager = GetPersistentManager();
    PersistentManagerAutoLock lock(manager);

    dynamic_array<int64_t> fileIDs(kMemTempAlloc);
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    manager.GetLoadableFileIDsAndClassIDs(levelPath, fileIDs, classIDs);
    // The arrays are read in parallel, entry i of each describing one object, so the shorter one
    // sets the limit.
    const size_t count = fileIDs.size() < classIDs.size() ? fileIDs.size() : classIDs.size();
    const bool additive = mode == kLoadAdditiveLevel || mode == kLoadAdditiveLevelAsync;
    for (size_t i = 0; i < count; ++i)
    {
        const int classID = classIDs[i];
        // Skipped in each loading mode, not just the additive ones.
        if (Object::IsDerivedFromClassID(classID, ClassID(GlobalGameManager)))
            continue;
        // An additive level keeps the scene's level managers, except the ones whose data
        // (lightmaps, navigation) belongs to each level.
        if (additive && Object::IsDerivedFromClassID(classID, ClassID(LevelGameManager)) &&
            classID != ClassID(LightmapSettings) && classID != ClassID(NavMeshSettings))
            continue;
        fileIDsToLoad.push_back(fileIDs[i]);
        if (!IsAssetAwokenOnDemandClass(classID))
            fileIDsToAwake.push_back(fileIDs[i]);
    }
}

// Works from dependencies to dependents: the assets listed by the shared file's PreloadData, then
// the shared file itself, then the chosen level objects. An empty path skips its stage, so a load
// may have either file alone.
void LoadLevelOperation::Perform()
{
    // Objects this load creates belong to a new batch, which the integration waits for; the
    // asynchronous object load does the same.
    BeginLoadBatch();
    PersistentManager& manager = GetPersistentManager();

    if (!m_SharedAssetsPath.empty())
    {
        int preloadDataID;
        {
            // The lock covers only the ID lookup and is released before the object is looked up or
            // read.
            PersistentManagerAutoLock lock(manager);
            preloadDataID = manager.GetInstanceIDFromPathAndFileID(m_SharedAssetsPath, 1);
        }
        Object* object = Object::IDToPointerThreadSafe(preloadDataID);
        if (object == nullptr)
            object = manager.LoadObjectThreaded(preloadDataID);
        // A failed load or an object of another type leaves the preload list empty, and the load
        // goes on without it.
        if (PreloadData* preloadData = dynamic_pptr_cast<PreloadData>(object))
        {
            for (const PPtr<Object>& asset : preloadData->m_Assets)
                m_PreloadInstanceIDs.push_back(asset.GetInstanceID());
            // Asset bundles: order the list for loading by the bundles the PreloadData depends
            // on (the asset bundle system, once built).
        }
    }

    dynamic_array<int64_t> fileIDsToLoad(kMemTempAlloc);
    dynamic_array<int64_t> fileIDsToAwake(kMemTempAlloc);
    if (!m_LevelPath.empty())
        LevelObjectsToLoad(m_LevelPath, m_LoadingMode, fileIDsToLoad, fileIDsToAwake);

    // The total adds both lists: 40 level objects and 10 listed assets give 50.
    ThreadedLoadProgress progress(*this, m_IntegrationQueue,
                                  static_cast<int>(fileIDsToLoad.size() + m_PreloadInstanceIDs.size()));

    if (!m_PreloadInstanceIDs.empty())
        manager.LoadObjectsThreaded(m_PreloadInstanceIDs.data(), static_cast<int>(m_PreloadInstanceIDs.size()),
                                    &progress.loadProgress);
    // Passes no ID list and a count of -1, unlike the level read below, which names the objects it
    // wants.
    if (!m_SharedAssetsPath.empty())
        manager.LoadFileCompletelyThreaded(m_SharedAssetsPath, nullptr, nullptr, -1, false, &progress.loadProgress);
    manager.PostActivationMapIDs(m_IntegrationQueue);

    // One lock spans the level read, the move to the awake queue and the unloading of the streams,
    // so other users of this lock cannot come in between these steps.
    manager.Lock();
    if (!m_LevelPath.empty() && !fileIDsToLoad.empty())
    {
        // Starts as zeros and runs parallel to fileIDsToLoad; an entry that is still 0 after the
        // read stands for no object and is not awoken.
        dynamic_array<int32_t> instanceIDs(fileIDsToLoad.size(), 0, kMemTempAlloc);
        manager.LoadFileCompletelyThreaded(m_LevelPath, fileIDsToLoad.data(), instanceIDs.data(),
                                           static_cast<int>(fileIDsToLoad.size()), true, &progress.loadProgress);
        // The chosen objects to awake are a subsequence of those loaded, in the same order.
        dynamic_array<int32_t> awakeIDs(kMemTempAlloc);
        size_t awakeIndex = 0;
        // Walks both lists once. With 2, 3, 5 to load and 3, 5 to awake, 2 is passed over, then 3
        // and 5 match in turn. This works only while both lists keep the same order.
        for (size_t i = 0; i < fileIDsToLoad.size() && awakeIndex < fileIDsToAwake.size(); ++i)
        {
            if (fileIDsToLoad[i] != fileIDsToAwake[awakeIndex])
                continue;
            ++awakeIndex;
            if (instanceIDs[i] != 0)
                awakeIDs.push_back(instanceIDs[i]);
        }
        manager.MoveObjectsToQueue(awakeIDs.data(), static_cast<int>(awakeIDs.size()), *m_AwakeQueue);
    }
    manager.PostActivationMapIDs(m_IntegrationQueue);
    // The level's stream is closed once its objects are read, unless the manager reports it as an
    // external stream; the shared file follows the same rule.
    if (!m_LevelPath.empty() && !manager.IsExternalStreamLoaded(m_LevelPath))
        manager.UnloadStream(m_LevelPath, true);
    if (!m_SharedAssetsPath.empty() && !manager.IsExternalStreamLoaded(m_SharedAssetsPath))
        manager.UnloadStream(m_SharedAssetsPath, true);
    manager.Unlock();

    // Brings the progress to 0.9 whatever was counted, even when there was nothing to read.
    SetProgress(kThreadedProgressMaximum);
}

bool LoadLevelOperation::IntegrateMainThread(int budgetMilliseconds)
{
    return IntegrateQueuedObjects(m_IntegrationQueue, budgetMilliseconds);
}

// Runs on the main thread once the threaded part is done, the queue was found empty and activation
// is allowed or forced. The handler needs the awake queue, so that is cleared only afterwards.
void LoadLevelOperation::IntegrationComplete()
{
    m_IntegrationQueue.Clear();
    // Whatever the integration queue did not awake yet (assets the level references) is
    // integrated on first use; the scene objects are handed over now.
    if (s_HandleLevelLoaded != nullptr)
        s_HandleLevelLoaded(*this);
    m_PreloadInstanceIDs.clear();
    m_AwakeQueue->Clear();
    SetProgress(1.0f);
}

void SetHandleLevelLoadedFunction(HandleLevelLoadedFunction* function)
{
    // Null restores the default handler, so a level's objects are still registered and awoken.
    s_HandleLevelLoaded = function != nullptr ? function : &DefaultHandleLevelLoaded;
}

LoadLevelOperation* QueueLoadLevelOperation(const KavriStr& levelPath, const KavriStr& sharedAssetsPath, int levelIndex,
                                            LoadLevelOperation::LoadingMode mode, bool mustCompleteNextFrame)
{
    LoadLevelOperation* operation =
        LoadLevelOperation::Create(levelPath, sharedAssetsPath, levelIndex, mode, mustCompleteNextFrame);
    PreloadManager& preloadManager = GetPreloadManager();
    preloadManager.AddToQueue(operation);
    if (mode == kLoadLevel || mode == kLoadFirstLevel)
    {
        // Runs after the level load when their priorities are equal, since the manager takes the
        // earlier of equals. AddToQueue takes its own reference, so the Release below gives up
        // only the one held here.
        UnloadUnusedAssetsOperation* unload = new UnloadUnusedAssetsOperation(true);
        preloadManager.AddToQueue(unload);
        unload->Release();
    }
    return operation;
}

// --- UnloadUnusedAssetsOperation ---

void UnloadUnusedAssetsOperation::Perform()
{
    // Closes unused streams on the loading thread; the objects themselves are left for
    // IntegrationComplete.
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->UnloadUnusedStreams();
}

void UnloadUnusedAssetsOperation::IntegrationComplete()
{
    // The loading thread is held back until this has returned, because LoadingThreadMayContinue
    // answers false, so it performs no other load during the collection.
    UnloadUnusedAssets(m_IncludeManagedObjects);
    SetProgress(1.0f);
}

// --- PreloadObjectsOperation ---

PreloadObjectsOperation::PreloadObjectsOperation() : m_InstanceIDs(kMemDynamicArray) {}

PreloadObjectsOperation* PreloadObjectsOperation::Start(dynamic_array<int32_t>& instanceIDs)
{
    PreloadObjectsOperation* operation = new PreloadObjectsOperation();
    // Swapping avoids a copy and leaves the caller's array empty.
    operation->m_InstanceIDs.swap(instanceIDs);
    operation->QueueOrFinish();
    return operation;
}

void PreloadObjectsOperation::QueueOrFinish()
{
    if (m_InstanceIDs.empty())
    {
        // An empty list never reaches the manager: neither Perform nor IntegrationComplete runs.
        // The progress is set first, so it already reads 1 when the state becomes finished.
        SetProgress(1.0f);
        SetState(kThreadedPartDone);
        SetState(kFinished);
        return;
    }
    GetPreloadManager().AddToQueue(this);
}

void PreloadObjectsOperation::Perform()
{
    BeginLoadBatch();
    PersistentManager& manager = GetPersistentManager();
    ThreadedLoadProgress progress(*this, m_IntegrationQueue, static_cast<int>(m_InstanceIDs.size()));
    manager.Lock();
    manager.LoadObjectsThreaded(m_InstanceIDs.data(), static_cast<int>(m_InstanceIDs.size()), &progress.loadProgress);
    manager.PostActivationMapIDs(m_IntegrationQueue);
    manager.Unlock();
    // GetInstanceIDs returns an empty list from here on. Progress reaches 1 with the reading done,
    // though the objects may still await integration.
    m_InstanceIDs.clear();
    SetProgress(1.0f);
}

bool PreloadObjectsOperation::IntegrateMainThread(int budgetMilliseconds)
{
    return IntegrateQueuedObjects(m_IntegrationQueue, budgetMilliseconds);
}

void PreloadObjectsOperation::IntegrationComplete() { m_IntegrationQueue.Clear(); }

// --- ResourcesLoadAsyncOperation ---

ResourcesLoadAsyncOperation* ResourcesLoadAsyncOperation::LoadResourceAsync(const char* path)
{
    ResourcesLoadAsyncOperation* operation = new ResourcesLoadAsyncOperation();
    // Without a resource manager the list stays empty, and QueueOrFinish ends the operation at
    // once.
    if (ResourceManager* resources = GetResourceManagerPtr())
    {
        // A null path selects all entries, just as an empty one does.
        const bool all = path == nullptr || path[0] == '\0';
        const ResourceManager::range entries = all ? resources->GetAll() : resources->GetPathRange(path);
        for (ResourceManager::iterator it = entries.first; it != entries.second; ++it)
            resources->CollectDependencies(it->second.GetInstanceID(), operation->m_InstanceIDs);
    }
    operation->QueueOrFinish();
    return operation;
}
