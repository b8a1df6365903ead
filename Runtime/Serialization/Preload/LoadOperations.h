#pragma once
// The preload operations of the serialization layer: loading a level, unloading unused assets
// and loading resources asynchronously.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Serialization/Preload/IntegrationQueue.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"

class AwakeFromLoadQueue;

// The loading mode of a scene load (declared with its representation where the scene callbacks
// name it; completed here).
enum LoadLevelLoadingMode : int32_t
{
    kLoadLevel = 0, // replaces the scene
    kLoadAdditiveLevel = 1,
    kLoadMainData = 2,   // "mainData" itself
    kLoadFirstLevel = 3, // the first scene: replaces, and awakes its game managers
    kLoadAdditiveLevelAsync = 5
};

// Integrates the objects whose IDs the loading thread has posted, within the budget: true when
// the queue was found empty and the load's batch is done (LoadBatchHooks.h), false when more may
// come.
bool IntegrateQueuedObjects(IntegrationQueue& queue, int budgetMilliseconds);

// Heavy assets (animation clips, textures, meshes) are awoken as soon as they are read rather
// than with the level.
bool IsHeavyAssetClass(int classID);
// Classes not awoken with the level's scene objects (heavy assets, materials, sprites).
bool IsAssetAwokenOnDemandClass(int classID);

class LoadLevelOperation : public PreloadManagerOperation
{
public:
    typedef LoadLevelLoadingMode LoadingMode;

    static LoadLevelOperation* Create(const KavriStr& levelPath, const KavriStr& sharedAssetsPath, int levelIndex,
                                      LoadingMode mode, bool mustCompleteNextFrame);

    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow); }
    void Perform() override;
    bool IntegrateMainThread(int budgetMilliseconds) override;
    void IntegrationComplete() override;
    bool MustCompleteNextFrame() const override { return m_MustCompleteNextFrame; }

    const KavriStr& GetLevelPath() const { return m_LevelPath; }
    const KavriStr& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    int GetLevelIndex() const { return m_LevelIndex; }
    LoadingMode GetLoadingMode() const { return m_LoadingMode; }
    AwakeFromLoadQueue& GetAwakeQueue() { return *m_AwakeQueue; }

    // Chooses the level file's objects: which to load and which of those to awake with the level.
    // Exposed for tests and tools; takes the persistent manager's lock.
    static void LevelObjectsToLoad(const KavriStr& levelPath, LoadingMode mode, dynamic_array<int64_t>& fileIDsToLoad,
                                   dynamic_array<int64_t>& fileIDsToAwake);

private:
    LoadLevelOperation();
    ~LoadLevelOperation() override;

    KavriStr m_LevelPath;
    KavriStr m_SharedAssetsPath;
    int m_LevelIndex = -1;
    LoadingMode m_LoadingMode = kLoadLevel;
    bool m_MustCompleteNextFrame = false;
    std::atomic<bool> m_AllowSceneActivation{true};
    dynamic_array<int32_t> m_PreloadInstanceIDs;
    AwakeFromLoadQueue* m_AwakeQueue;
    IntegrationQueue m_IntegrationQueue;
};

// What the scene code does with a loaded level (the player installs it); the default registers
// and awakes the queue.
typedef void HandleLevelLoadedFunction(LoadLevelOperation& operation);
void SetHandleLevelLoadedFunction(HandleLevelLoadedFunction* function);

// Queues a level load; for modes 0 and 3 an unused-asset collection follows it. The caller holds
// one reference to the returned operation.
LoadLevelOperation* QueueLoadLevelOperation(const KavriStr& levelPath, const KavriStr& sharedAssetsPath, int levelIndex,
                                            LoadLevelOperation::LoadingMode mode, bool mustCompleteNextFrame);

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool includeManagedObjects) : m_IncludeManagedObjects(includeManagedObjects) {}

    void Perform() override;
    void IntegrationComplete() override;
    bool LoadingThreadMayContinue() const override { return false; }
    bool IncludesManagedObjects() const { return m_IncludeManagedObjects; }

private:
    bool m_IncludeManagedObjects;
};

// Reads a list of objects on the loading thread and integrates them on the main thread within
// its budget: the asynchronous loads of resources and of assets from bundles. An operation with
// an empty list is finished at once and never queued.
class PreloadObjectsOperation : public PreloadManagerOperation
{
public:
    // Takes the list's IDs (0 entries stand for no object). The caller holds one reference.
    static PreloadObjectsOperation* Start(dynamic_array<int32_t>& instanceIDs);

    void Perform() override;
    bool IntegrateMainThread(int budgetMilliseconds) override;
    void IntegrationComplete() override;

    const dynamic_array<int32_t>& GetInstanceIDs() const { return m_InstanceIDs; }

protected:
    PreloadObjectsOperation();
    ~PreloadObjectsOperation() override {}
    // Queues the operation, or finishes it at once when its list is empty.
    void QueueOrFinish();

    dynamic_array<int32_t> m_InstanceIDs;

private:
    IntegrationQueue m_IntegrationQueue;
};

class ResourcesLoadAsyncOperation : public PreloadObjectsOperation
{
public:
    // Collects the entries under the path (all when empty); with none the operation is finished
    // at once and not queued, otherwise it is queued. The caller holds one reference.
    static ResourcesLoadAsyncOperation* LoadResourceAsync(const char* path);

private:
    ResourcesLoadAsyncOperation() {}
    ~ResourcesLoadAsyncOperation() override {}
};
