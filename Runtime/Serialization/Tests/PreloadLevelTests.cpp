// Level and resource loads through the preload manager, on fixture files written with the
// serialized file writer: which objects of a level are loaded and awoken by loading mode, the
// shared assets' preload list, and the operations queued with a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/Preload/LoadOperations.h"
#include "Runtime/Serialization/Preload/PreloadData.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"

namespace
{
// What the scene code saw of each finished level (installed instead of the player's handler).
struct HandedLevel
{
    KavriStr path;
    int mode;
    size_t queuedObjects;
};
std::vector<HandedLevel> s_HandedLevels;

void RecordAndAwakeLevel(LoadLevelOperation& operation)
{
    AwakeFromLoadQueue& queue = operation.GetAwakeQueue();
    s_HandedLevels.push_back({operation.GetLevelPath(), operation.GetLoadingMode(), queue.GetTotalCount()});
    queue.RegisterInstanceIDs();
    queue.AwakeAllLoadedFromFile();
}

// Local identifiers of the level fixture.
enum : int64_t
{
    kRenderSettingsID = 1,
    kLightmapSettingsID = 2,
    kNavMeshSettingsID = 3,
    kQualitySettingsID = 4,
    kAssetID = 5,
    kTextureID = 6,
    kMaterialID = 7
};

class PreloadLevelTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        s_HandedLevels.clear();
        SetHandleLevelLoadedFunction(&RecordAndAwakeLevel);
        dynamic_array<int> existing(kMemTempAlloc);
        Object::FindAllDerivedObjects(ClassID(Object), &existing);
        m_ExistingObjects.insert(existing.begin(), existing.end());
    }

    // Live objects of the class made since SetUp, fixture sources excepted.
    std::vector<Object*> NewObjectsOfClass(int classID)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(classID, &objects, true);
        std::vector<Object*> result;
        for (Object* object : objects)
        {
            const int id = object->GetInstanceID();
            if (m_ExistingObjects.count(id) == 0 &&
                std::find(m_SourceObjects.begin(), m_SourceObjects.end(), id) == m_SourceObjects.end())
                result.push_back(object);
        }
        return result;
    }
    void TearDown() override
    {
        PreloadManager::Destroy();
        SetHandleLevelLoadedFunction(nullptr);
        // Everything the loads made (scene objects included).
        dynamic_array<int> live(kMemTempAlloc);
        Object::FindAllDerivedObjects(ClassID(Object), &live);
        for (int id : live)
        {
            if (m_ExistingObjects.count(id) == 0)
                DestroySingleObject(Object::IDToPointer(id));
        }
        PersistentManagerTest::TearDown();
    }

    std::set<int> m_ExistingObjects;

    Object* MakeOfClass(int classID)
    {
        Object* object = Object::Produce(classID);
        m_SourceObjects.push_back(object->GetInstanceID());
        return object;
    }

    void WriteLevel()
    {
        SerializedFileWriter writer;
        writer.AddObject(*MakeOfClass(ClassID(RenderSettings)), kRenderSettingsID);
        writer.AddObject(*MakeOfClass(ClassID(LightmapSettings)), kLightmapSettingsID);
        writer.AddObject(*MakeOfClass(ClassID(NavMeshSettings)), kNavMeshSettingsID);
        writer.AddObject(*MakeOfClass(ClassID(QualitySettings)), kQualitySettingsID);
        writer.AddObject(*MakeAsset(42), kAssetID);
        writer.AddObject(*MakeOfClass(ClassID(Texture2D)), kTextureID);
        writer.AddObject(*MakeOfClass(ClassID(Material)), kMaterialID);
        WriteFixture(writer, "level1");
    }

    int IDOf(const char* path, int64_t localIdentifier)
    {
        PersistentManagerAutoLock lock(Manager());
        return Manager().GetInstanceIDFromPathAndFileID(path, localIdentifier);
    }
};
} // namespace

TEST_F(PreloadLevelTest, ChoosesLevelObjectsByLoadingMode)
{
    WriteLevel();
    const struct
    {
        LoadLevelLoadingMode mode;
        std::vector<int64_t> loaded;
        std::vector<int64_t> awoken;
    } cases[] = {
        // Global managers never come from a level; heavy assets, materials and sprites are not
        // awoken with the scene.
        {kLoadLevel, {1, 2, 3, 5, 6, 7}, {1, 2, 3, 5}},
        {kLoadFirstLevel, {1, 2, 3, 5, 6, 7}, {1, 2, 3, 5}},
        // Additive loads keep the scene's level managers except lightmap and navigation settings.
        {kLoadAdditiveLevel, {2, 3, 5, 6, 7}, {2, 3, 5}},
        {kLoadAdditiveLevelAsync, {2, 3, 5, 6, 7}, {2, 3, 5}},
    };
    for (const auto& c : cases)
    {
        dynamic_array<int64_t> loaded(kMemTempAlloc), awoken(kMemTempAlloc);
        LoadLevelOperation::LevelObjectsToLoad("level1", c.mode, loaded, awoken);
        EXPECT_EQ(c.loaded, std::vector<int64_t>(loaded.begin(), loaded.end())) << "mode " << int(c.mode);
        EXPECT_EQ(c.awoken, std::vector<int64_t>(awoken.begin(), awoken.end())) << "mode " << int(c.mode);
    }
}

TEST_F(PreloadLevelTest, AdditiveLevelLoadAwakesTheSceneAndIntegratesItsAssets)
{
    WriteLevel();
    LoadLevelOperation* operation = QueueLoadLevelOperation("level1", "", 3, kLoadAdditiveLevel, false);
    EXPECT_EQ(1u, GetPreloadManager().GetQueuedCount());
    GetPreloadManager().CompleteAllOperations();

    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    ASSERT_EQ(1u, s_HandedLevels.size());
    EXPECT_EQ("level1", s_HandedLevels[0].path);
    EXPECT_EQ(int(kLoadAdditiveLevel), s_HandedLevels[0].mode);
    EXPECT_EQ(3u, s_HandedLevels[0].queuedObjects);

    // Scene objects get preallocated IDs and no file mapping: find them by class.
    EXPECT_EQ(0u, NewObjectsOfClass(ClassID(RenderSettings)).size());
    EXPECT_EQ(0u, NewObjectsOfClass(ClassID(QualitySettings)).size());
    EXPECT_EQ(1u, NewObjectsOfClass(ClassID(LightmapSettings)).size());
    EXPECT_EQ(1u, NewObjectsOfClass(ClassID(NavMeshSettings)).size());
    // The texture and the material were integrated outside the scene's awakening queue.
    EXPECT_EQ(1u, NewObjectsOfClass(ClassID(Texture2D)).size());
    EXPECT_EQ(1u, NewObjectsOfClass(ClassID(Material)).size());

    const std::vector<Object*> assets = NewObjectsOfClass(ClassID(PersistentTestAsset));
    ASSERT_EQ(1u, assets.size());
    EXPECT_EQ(42, static_cast<PersistentTestAsset*>(assets[0])->m_Value);
    const auto& awakes = GetPersistentTestAwakeLog();
    ASSERT_EQ(1u, awakes.size());
    EXPECT_EQ(assets[0]->GetInstanceID(), awakes[0].instanceID);
    EXPECT_EQ(int(kLoadedFromFileAwakeFromLoad), awakes[0].mode);
    EXPECT_EQ(0u, Manager().GetActivationMapSize());
    operation->Release();
}

TEST_F(PreloadLevelTest, LoadsThePreloadListOfTheSharedAssetsFirst)
{
    WriteLevel();
    SerializedFileWriter shared;
    PreloadData* preload = static_cast<PreloadData*>(MakeOfClass(ClassID(PreloadData)));
    PersistentTestAsset* listed = MakeAsset(7);
    PersistentTestAsset* other = MakeAsset(8);
    preload->m_Assets.push_back(PPtr<Object>(listed));
    preload->m_Dependencies.push_back("bundle-a");
    shared.AddObject(*preload, 1);
    shared.AddObject(*listed, 2);
    shared.AddObject(*other, 3);
    WriteFixture(shared, "sharedassets1.assets");

    LoadLevelOperation* operation =
        QueueLoadLevelOperation("level1", "sharedassets1.assets", 1, kLoadAdditiveLevel, false);
    GetPreloadManager().CompleteAllOperations();
    EXPECT_TRUE(operation->IsDone());

    // Listed first, then the rest of the shared file, then the level; all end up awoken once.
    auto* loadedPreload = dynamic_pptr_cast<PreloadData>(Object::IDToPointer(IDOf("sharedassets1.assets", 1)));
    ASSERT_NE(nullptr, loadedPreload);
    ASSERT_EQ(1u, loadedPreload->m_Assets.size());
    EXPECT_EQ(IDOf("sharedassets1.assets", 2), loadedPreload->m_Assets[0].GetInstanceID());
    ASSERT_EQ(1u, loadedPreload->m_Dependencies.size());
    EXPECT_EQ("bundle-a", loadedPreload->m_Dependencies[0]);
    std::set<int> awoken;
    for (const PersistentTestAwake& awake : GetPersistentTestAwakeLog())
        EXPECT_TRUE(awoken.insert(awake.instanceID).second);
    EXPECT_EQ(3u, awoken.size());
    EXPECT_EQ(1u, awoken.count(IDOf("sharedassets1.assets", 2)));
    EXPECT_EQ(1u, awoken.count(IDOf("sharedassets1.assets", 3)));
    // The shared assets stay mapped to their file; the level's scene objects do not.
    for (int64_t id : {1, 2, 3})
        EXPECT_TRUE(Object::IDToPointer(IDOf("sharedassets1.assets", id))->IsPersistent());
    operation->Release();
}

TEST_F(PreloadLevelTest, SingleLevelLoadsAreFollowedByAnUnusedAssetCollection)
{
    WriteLevel();
    const struct
    {
        LoadLevelLoadingMode mode;
        size_t queued;
    } cases[] = {{kLoadLevel, 2}, {kLoadFirstLevel, 2}, {kLoadAdditiveLevel, 1}, {kLoadAdditiveLevelAsync, 1}};
    for (const auto& c : cases)
    {
        LoadLevelOperation* operation = QueueLoadLevelOperation("level1", "", 0, c.mode, false);
        EXPECT_EQ(c.queued, GetPreloadManager().GetQueuedCount()) << "mode " << int(c.mode);
        // Nothing has started: stopping cancels everything queued.
        GetPreloadManager().Stop();
        EXPECT_EQ(0u, GetPreloadManager().GetQueuedCount());
        EXPECT_FALSE(operation->IsDone());
        EXPECT_EQ(1, operation->GetRefCount());
        operation->Release();
    }
    EXPECT_TRUE(s_HandedLevels.empty());
}

TEST_F(PreloadLevelTest, LevelWhoseFilesAreMissingLoadsNothingButFinishes)
{
    LoadLevelOperation* operation =
        QueueLoadLevelOperation("no-level", "no-shared.assets", 4, kLoadAdditiveLevel, false);
    GetPreloadManager().CompleteAllOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    ASSERT_EQ(1u, s_HandedLevels.size());
    EXPECT_EQ(0u, s_HandedLevels[0].queuedObjects);
    operation->Release();
}
