// The stored forms of the navigation data and the scene's navigation settings: field order, tile
// blobs converted when data of the other byte order is read (and written), blobs that cannot be
// converted, the settings loading their data when awoken and unloading it when cleaned up, and an
// additively loaded scene's settings merged into the current ones by the scene hook.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/Tests/NavigationObjectsSupport.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/ObjectModel/Classes/NavigationClasses.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

using namespace NavTest;

namespace
{
std::vector<std::string> StoredFieldNames(Object& object)
{
    TypeTree tree;
    BuildTypeTree(object, tree);
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next())
        names.push_back(std::string(field.Name()) + ":" + std::string(field.Type()));
    return names;
}

// Settings as the first format stored them: a reference to the obsolete navigation mesh class.
struct StoredVersion1Settings
{
    PPtr<NavMeshObsolete> navMesh;
    static const char* GetTypeString() { return "NavMeshSettings"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(navMesh, "m_NavMesh");
    }
};

template<bool kSwap> NavMeshTileData RoundTrip(NavMeshTileData& tile, dynamic_array<uint8_t>* written = nullptr)
{
    dynamic_array<uint8_t> bytes = TransferTest::WriteValue<kSwap>(tile);
    NavMeshTileData read;
    TransferTest::ReadValue<kSwap>(bytes, read);
    if (written)
        *written = bytes;
    return read;
}
} // namespace

TEST(NavMeshDataStoredForm, FieldsFollowTheStoredOrder)
{
    ScopedNavMeshData data({});
    const std::vector<std::string> expected = {
        "m_Name:string",       "m_NavMeshTiles:vector", "m_NavMeshParams:NavMeshParams",
        "m_Heightmaps:vector", "m_HeightMeshes:vector", "m_OffMeshLinks:vector",
    };
    EXPECT_EQ(StoredFieldNames(*data), expected);

    EnsureNavigationClassesRegistered();
    auto* settings = static_cast<NavMeshSettings*>(Object::Produce(ClassID(NavMeshSettings)));
    const std::vector<std::string> settingsFields = StoredFieldNames(*settings);
    DestroySingleObject(settings);
    ASSERT_FALSE(settingsFields.empty());
    EXPECT_EQ(settingsFields.back(), "m_NavMeshData:PPtr<NavMeshData>");
}

TEST(NavMeshDataStoredForm, TileBlobsComeBackNativeFromEitherByteOrder)
{
    NavMeshTileData tile{GridTileBlob(GridTile(2, 3, 2))};
    const std::vector<uint8_t> native = tile.m_MeshData;
    EXPECT_EQ(RoundTrip<false>(tile).m_MeshData, native);

    dynamic_array<uint8_t> written;
    EXPECT_EQ(RoundTrip<true>(tile, &written).m_MeshData, native);
    // Data of the other byte order holds its blob in that order: the magic's bytes read "DNAV".
    ASSERT_GT(written.size(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data()) + 4, 4), "DNAV");
    EXPECT_EQ(tile.m_MeshData, native) << "writing leaves the asset's own blob alone";

    NavMeshTileData empty;
    EXPECT_TRUE(RoundTrip<true>(empty).m_MeshData.empty());
}

TEST(NavMeshDataStoredForm, ABlobThatCannotBeConvertedIsKeptAndReported)
{
    struct Case
    {
        const char* name;
        size_t corruptAt;
        const char* message;
    };
    const Case cases[] = {
        {"no magic", 0, "!dtNavMeshHeaderSwapEndian (&data[0])"},
        {"a count past the blob", 24, "!dtNavMeshDataSwapEndian (&data[0], data.size ())"},
    };
    for (const Case& c : cases)
    {
        NavMeshTileData stored{GridTileBlob(GridTile(0, 0))};
        stored.m_MeshData[c.corruptAt] ^= 0x40;
        const size_t size = stored.m_MeshData.size();
        dynamic_array<uint8_t> bytes = TransferTest::WriteValue<true>(stored);
        NavMeshTileData read;
        TransferTest::LogCapture log;
        TransferTest::ReadValue<true>(bytes, read);
        EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.GetText();
        EXPECT_EQ(read.m_MeshData.size(), size) << c.name;
    }
}

TEST(NavMeshDataStoredForm, FirstFormatSettingsWithAnOldMeshAskForARebake)
{
    EnsureNavigationClassesRegistered();
    auto* obsolete = static_cast<NavMeshObsolete*>(Object::Produce(ClassID(NavMeshObsolete)));
    ASSERT_NE(obsolete, nullptr) << "the obsolete class is still registered, so old references read";
    for (const bool withMesh : {true, false})
    {
        StoredVersion1Settings stored;
        if (withMesh)
            stored.navMesh = PPtr<NavMeshObsolete>(obsolete);
        auto* settings = static_cast<NavMeshSettings*>(Object::Produce(ClassID(NavMeshSettings)));
        TransferTest::LogCapture log;
        TransferTest::ReadStoredThroughTypeTree(stored, *settings);
        EXPECT_EQ(withMesh, log.Contains("NavMesh asset format has changed. Please rebake the NavMesh data."))
            << log.GetText();
        EXPECT_TRUE(settings->GetNavMeshData().IsNull());
        DestroySingleObject(settings);
    }
    DestroySingleObject(obsolete);
}

TEST(NavMeshDataStoredForm, SettingsLoadTheirDataWhenAwokenAndUnloadItWhenCleanedUp)
{
    EnsureNavigationClassesRegistered();
    NavMeshManager& manager = *GetNavMeshManager();
    ScopedNavMeshData data({GridTile(0, 0), GridTile(1, 0)});
    auto* settings = static_cast<NavMeshSettings*>(Object::Produce(ClassID(NavMeshSettings)));
    settings->SetNavMeshData(PPtr<NavMeshData>(data.get()));
    settings->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(manager.GetNavMesh(), nullptr);
    EXPECT_EQ(manager.GetNavMesh()->LiveTileCount(), 2);
    settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(settings->LoadedCount(), 1) << "the same data loads once";

    // While a second settings object lives (an additive load), awaking loads nothing.
    auto* additive = static_cast<NavMeshSettings*>(Object::Produce(ClassID(NavMeshSettings)));
    ScopedNavMeshData other({GridTile(4, 0)});
    additive->SetNavMeshData(PPtr<NavMeshData>(other.get()));
    additive->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(additive->LoadedCount(), 0);
    DestroySingleObject(additive);

    DestroySingleObject(settings);
    EXPECT_EQ(manager.GetNavMesh(), nullptr) << "cleaning up unloads what it loaded";

    // A scene without data clears what an earlier scene left.
    ASSERT_NE(manager.LoadData(*data), 0);
    auto* empty = static_cast<NavMeshSettings*>(Object::Produce(ClassID(NavMeshSettings)));
    empty->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(manager.GetNavMesh(), nullptr);
    DestroySingleObject(empty);
}

namespace
{
// Manager-context slot 22 given back as it was when the test ends.
class NavMeshSceneHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureNavigationClassesRegistered();
        m_Saved = GetManagerPtrFromContext(ManagerContext::kNavMeshSettings);
    }
    void TearDown() override
    {
        for (int id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, m_Saved);
    }
    NavMeshSettings& Settings(NavMeshData* data)
    {
        auto* settings = static_cast<NavMeshSettings*>(Object::Produce(ClassID(NavMeshSettings)));
        settings->SetNavMeshData(PPtr<NavMeshData>(data));
        m_Made.push_back(settings->GetInstanceID());
        return *settings;
    }
    static LoadLevelLoadingMode Mode(int value) { return static_cast<LoadLevelLoadingMode>(value); }

private:
    Object* m_Saved = nullptr;
    std::vector<int> m_Made;
};
} // namespace

TEST_F(NavMeshSceneHookTest, AnAdditiveScenesDataJoinsTheCurrentOnesAndALaterSceneHasItsOwn)
{
    NavMeshManager& manager = *GetNavMeshManager();
    ScopedNavMeshData first({GridTile(0, 0)}), added({GridTile(4, 0), GridTile(5, 0)}), later({GridTile(9, 9)});
    NavMeshSettings& current = Settings(first.get());
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, &current);
    current.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(manager.GetNavMesh(), nullptr);

    // A single load's settings are left to the scene's own loading.
    NavMeshSettings& single = Settings(added.get());
    const int singleID = single.GetInstanceID();
    AwakeFromLoadQueue singleQueue(kMemTempAlloc);
    singleQueue.Add(single);
    NavMeshSceneLoadedCallback(KavriStr("level2"), singleQueue, Mode(0));
    EXPECT_EQ(current.LoadedCount(), 1);
    ASSERT_NE(Object::IDToPointer(singleID), nullptr);
    DestroySingleObject(&single);

    // Additive loads, the same scene twice and in the background: merged once under the path,
    // the loaded settings destroyed and out of the queue before anything is awoken.
    for (const int mode : {1, 5})
    {
        NavMeshSettings& loaded = Settings(added.get());
        const int loadedID = loaded.GetInstanceID();
        AwakeFromLoadQueue queue(kMemTempAlloc);
        queue.Add(loaded);
        NavMeshSceneLoadedCallback(KavriStr("level2"), queue, Mode(mode));
        EXPECT_EQ(Object::IDToPointer(loadedID), nullptr) << mode;
        EXPECT_EQ(current.LoadedCount(), 2) << mode;
        EXPECT_EQ(manager.GetNavMesh()->LiveTileCount(), 3) << mode;
        for (int q = 0; q < AwakeFromLoadQueue::kMaxQueues; ++q)
            for (const AwakeFromLoadQueue::Item& item : queue.GetItemArray(q))
                EXPECT_NE(item.instanceID, loadedID) << mode;
    }

    // The scene goes with what it merged; the next scene's settings, alone again, load theirs.
    DestroySingleObject(&current);
    EXPECT_EQ(manager.GetNavMesh(), nullptr);
    NavMeshSettings& next = Settings(later.get());
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, &next);
    next.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(next.LoadedCount(), 1);
    ASSERT_NE(manager.GetNavMesh(), nullptr);
    EXPECT_EQ(manager.GetNavMesh()->LiveTileCount(), 1);
}
