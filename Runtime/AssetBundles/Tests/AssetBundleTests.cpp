// Asset bundles: the index's container lookups, and bundles loaded from content streams held in
// memory, their assets read, their files refused while loaded, and unloading.
#include <cstdio>
#include <gtest/gtest.h>
#include <zlib.h>
#include <string>
#include <vector>
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleAssetLoading.h"
#include "Runtime/AssetBundles/AssetBundleClasses.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/AssetBundleUnloading.h"
#include "Runtime/AssetBundles/CachePaths.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/AssetBundles/LoadCachedAssetBundleOperation.h"
#include "Runtime/AssetBundles/WWWCached.h"
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/AssetBundles/WebStreamFileWriter.h"
#include "Runtime/AssetBundles/LoadedBundleRegistry.h"
#include "Tools/ContentStreamWriter/ContentStreamWriter.h"
#include "Runtime/AssetBundles/WebStreamChunkPool.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/Serialization/UnloadUnused/UnloadUnusedAssets.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Tests/Support/LocalHTTPServer.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"

namespace
{
using namespace ContentStreamWriter;

// Packs small bundles from live test objects into content streams, destroys the source objects and
// checks what loading gives back from memory, from a file, from the download cache and over a
// local HTTP server. The fixtures stack: the first registers the classes and unloads recorded
// bundles at the end, and the second adds an opened cache in a temporary home. Sources are
// destroyed before a load so that the objects found afterwards can only be the bundle's copies.
// The files of a loaded bundle are refused a second time until it is unloaded, which fixes the
// order of steps in the tests.
void EnsureAssetBundleClasses()
{
    // GameObject's type info stands for the whole set: once it is there, an earlier test in the
    // same process has registered the classes, and registering is skipped.
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
        RegisterAssetBundleClasses();
    EnsurePersistentTestClasses();
}

// Joins path and preload index, so one comparison checks both which path matched and in which
// order its entries came: index 2 under "assets/a/tree.prefab" gives "assets/a/tree.prefab#2".
std::vector<std::string> Keys(AssetBundle::Range range)
{
    std::vector<std::string> keys;
    for (auto entry = range.first; entry != range.second; ++entry)
        keys.push_back(std::string(entry->first.c_str()) + "#" + std::to_string(entry->second.preloadIndex));
    return keys;
}

// Copies into std::string so the names compare with a literal list and gtest can print them on a
// mismatch.
std::vector<std::string> Texts(const std::vector<KavriStr>& texts)
{
    return std::vector<std::string>(texts.begin(), texts.end());
}

// Leaves the asset reference at its default. The container test reads only the preload index,
// which serves there as a label, while MakeBundleStream sets the asset itself.
AssetInfo Info(int preloadIndex, int preloadSize = 0)
{
    AssetInfo info;
    info.preloadIndex = preloadIndex;
    info.preloadSize = preloadSize;
    return info;
}

// Accepts every object, so the path alone decides what a load with this filter finds.
const AssetTypeFilter kAnyType = [](Object&) { return true; };

class AssetBundleLoadingTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        // Runs before the base fixture's set-up, so the bundle classes are already known when that
        // begins.
        EnsureAssetBundleClasses();
        PersistentManagerTest::SetUp();
    }
    void TearDown() override
    {
        // An ID whose object is already gone is skipped, so a test may unload a bundle itself.
        // Passing true takes the loaded objects along, while the base fixture is still up.
        for (int id : m_Bundles)
            if (AssetBundle* bundle = dynamic_pptr_cast<AssetBundle>(Object::IDToPointer(id)))
                UnloadAssetBundle(*bundle, true);
        PersistentManagerTest::TearDown();
        // Comes last, after the bundles and the base fixture have let go of what they held.
        WebStreamChunkPool::FreeSpares();
    }

    // A bundle file "CAB-<name>": its index at path ID 1 and two assets, 2 (under "assets/first.asset",
    // the main asset) and 3 (a sub-asset of the same path, referenced by 2).
    Bytes MakeBundleStream(const std::string& name, uint32_t runtimeCompatibility = 1, bool compressed = true)
    {
        // The values 11 and 22 tell the two assets apart after a load, when instance IDs and
        // pointers are new.
        PersistentTestAsset* first = MakeAsset(11);
        PersistentTestAsset* second = MakeAsset(22);
        first->m_Reference = second;
        AssetBundle* index = Make<AssetBundle>();
        index->m_AssetBundleName = KavriStr(name.c_str());
        index->m_RuntimeCompatibility = runtimeCompatibility;
        // The order of this table gives the infos below their meaning. The first covers entries 0
        // and 1, so loading the main asset brings its referenced asset along; the second covers
        // entry 1 alone.
        index->m_PreloadTable = {PPtr<Object>(first), PPtr<Object>(second)};
        AssetInfo firstInfo = Info(0, 2);
        firstInfo.asset = first;
        AssetInfo secondInfo = Info(1, 1);
        secondInfo.asset = second;
        // Both entries have the same key and equal keys stay in insertion order, so the main asset
        // has to go in first for a lookup of the path to give it ahead of the sub-asset.
        index->m_Container.insert({"assets/first.asset", firstInfo});
        index->m_Container.insert({"assets/first.asset", secondInfo});
        index->m_MainAsset = firstInfo;
        SerializedFileWriter writer;
        writer.AddObject(*index, 1);
        writer.AddObject(*first, 2);
        writer.AddObject(*second, 3);
        dynamic_array<uint8_t> file(kMemTempAlloc);
        // An EXPECT because gtest's ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(writer.Write(file, 14, kLittleEndian));
        // The serialized file becomes the stream's only file. The compressed form has the id
        // "KavriWeb" and the other "KavriRaw", which decides whether LoadAssetBundleFromFile takes
        // it.
        return MakeStream({{"CAB-" + name, std::string(file.begin(), file.end())}}, compressed);
    }

    // Records the bundle for TearDown. Null is passed on without a record, since several tests
    // expect a refusal. With check off, a bundle of runtime compatibility 0 loads as well.
    AssetBundle* Load(const Bytes& stream, bool check = true)
    {
        AssetBundle* bundle = LoadAssetBundleFromMemory(stream.data(), stream.size(), check);
        if (bundle != nullptr)
            m_Bundles.push_back(bundle->GetInstanceID());
        return bundle;
    }

    // Instance IDs rather than pointers, because an ID can still be looked up after its bundle is
    // unloaded, when a pointer would dangle.
    std::vector<int> m_Bundles;
};
} // namespace

// Fills a container by hand, with no file or load behind it, so that only the lookups are under
// test. There is no fixture, hence the class registration at the start and the explicit destroy at
// the end.
TEST(AssetBundleContainer, PathsAndBareNamesFindTheirEntries)
{
    EnsureAssetBundleClasses();
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    // The "b" path goes in before "a" so that finding "a" first for a bare name shows key order at
    // work, not insertion order. The three entries of the "a" path carry 1, 2 and 3 to show that
    // equal keys do keep insertion order.
    bundle->m_Container.insert({"assets/b/tree.prefab", Info(4)});
    bundle->m_Container.insert({"assets/a/tree.prefab", Info(1)});
    bundle->m_Container.insert({"assets/a/tree.prefab", Info(2)});
    bundle->m_Container.insert({"assets/a/tree.prefab", Info(3)});
    bundle->m_Container.insert({"assets/rock.mat", Info(5)});
    struct Case
    {
        const char* query;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        // A full path in any case and with either separator; an asset with its sub-assets in
        // insertion order.
        {"Assets\\A\\Tree.PREFAB", {"assets/a/tree.prefab#1", "assets/a/tree.prefab#2", "assets/a/tree.prefab#3"}},
        // A bare name with or without its extension: the first path in key order.
        {"tree", {"assets/a/tree.prefab#1", "assets/a/tree.prefab#2", "assets/a/tree.prefab#3"}},
        {"Tree.prefab", {"assets/a/tree.prefab#1", "assets/a/tree.prefab#2", "assets/a/tree.prefab#3"}},
        {"rock", {"assets/rock.mat#5"}},
        // A bare name with another extension, and paths that are not there, find nothing.
        {"rock.prefab", {}},
        {"assets/tree.prefab", {}},
        {"", {}},
    };
    // An entry with no keys expects an empty range, and the query is printed on failure because
    // the loop hides which case was running.
    for (const Case& test : cases)
        EXPECT_EQ(Keys(bundle->FindContainerRange(test.query)), test.keys) << test.query;

    std::vector<KavriStr> names;
    bundle->GetAllAssetNames(names);
    // Five entries lie under three paths, and each path is named once.
    EXPECT_EQ(Texts(names),
              (std::vector<std::string>{"assets/a/tree.prefab", "assets/b/tree.prefab", "assets/rock.mat"}));
    std::vector<KavriStr> scenes;
    bundle->GetAllScenePaths(scenes);
    EXPECT_TRUE(scenes.empty());
    // The flag alone turns the same container from assets into scenes: one query stops answering
    // and the other starts.
    bundle->m_IsStreamedSceneAssetBundle = true;
    // Emptied first, so that the check for an empty list shows the query added nothing.
    names.clear();
    bundle->GetAllAssetNames(names);
    bundle->GetAllScenePaths(scenes);
    EXPECT_TRUE(names.empty());
    // Scene paths come one for each entry, repeats included: three for "assets/a/tree.prefab" and
    // one for each of the other two paths, 3 + 1 + 1 = 5.
    EXPECT_EQ(scenes.size(), 5u);

    // Ranges past the preload table contribute only what lies inside it.
    bundle->m_PreloadTable.resize(2);
    dynamic_array<int32_t> list(kMemTempAlloc);
    // The table has indices 0 and 1. The first range asks for 1 to 5 and gives index 1, the second
    // covers -3 and -2 and ends before the table starts, and the third begins at 7, past its end.
    // Together that is one ID.
    bundle->AppendPreloadRange(1, 5, list);
    bundle->AppendPreloadRange(-3, 2, list);
    bundle->AppendPreloadRange(7, 1, list);
    EXPECT_EQ(list.size(), 1u);
    DestroySingleObject(bundle);
}

// Takes a bundle through its whole life, once from each stream form. Both passes use the same
// bundle name, so the second can load only if the first left nothing registered.
TEST_F(AssetBundleLoadingTest, ABundleFromMemoryGivesItsAssetsAndRefusesASecondCopyUntilUnloaded)
{
    for (const bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed);
        const Bytes stream = MakeBundleStream("level-props", 1, compressed);
        DestroyLoadedTestObjects(); // the source objects: only the bundle's copies remain

        AssetBundle* bundle = Load(stream);
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->m_AssetBundleName, "level-props");
        EXPECT_EQ(LoadedBundleRegistry::Find("level-props"), bundle);

        // The main asset and what it references.
        PersistentTestAsset* main = dynamic_pptr_cast<PersistentTestAsset>(LoadMainAsset(*bundle));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->m_Value, 11);
        // The preload range of the main asset covers this object too, so it is expected in memory
        // already, without a load of its own.
        PersistentTestAsset* referenced =
            dynamic_pptr_cast<PersistentTestAsset>(Object::IDToPointer(main->m_Reference.GetInstanceID()));
        ASSERT_NE(referenced, nullptr);
        EXPECT_EQ(referenced->m_Value, 22);
        // A path with an asset and a sub-asset: the first, or both in order; a filter picks.
        EXPECT_EQ(LoadAsset(*bundle, "first", kAnyType), main);
        std::vector<Object*> all;
        LoadAssetWithSubAssets(*bundle, "Assets/First.asset", kAnyType, all);
        EXPECT_EQ(all, (std::vector<Object*>{main, referenced}));
        // The filter turns down the asset with 11 and takes the one with 22. Its static_cast holds
        // only because both assets under this path are of the test type.
        EXPECT_EQ(LoadAsset(*bundle, "first",
                            [](Object& object) { return static_cast<PersistentTestAsset&>(object).m_Value == 22; }),
                  referenced);
        EXPECT_EQ(LoadAsset(*bundle, "missing", kAnyType), nullptr);

        {
            // The same files cannot be loaded twice.
            KavriTestSupport::LogCapture log;
            // The refused load gives null and records nothing, and the first bundle stays loaded
            // and usable for the steps that follow.
            EXPECT_EQ(Load(stream), nullptr);
            EXPECT_TRUE(log.Contains("The AssetBundle '<unknown>' can't be loaded because another AssetBundle with "
                                     "the same files are already loaded"))
                << log.Text();
        }

        // Unloading without the loaded objects keeps them; the bundle can then load again and
        // gives new copies.
        const int mainID = main->GetInstanceID();
        UnloadAssetBundle(*bundle, false);
        EXPECT_EQ(LoadedBundleRegistry::Find("level-props"), nullptr);
        EXPECT_EQ(Object::IDToPointer(mainID), main);
        AssetBundle* again = Load(stream);
        ASSERT_NE(again, nullptr);
        Object* second = LoadMainAsset(*again);
        ASSERT_NE(second, nullptr);
        // The kept copy is still alive here, so a different ID shows that the asset was read anew
        // from the second load.
        EXPECT_NE(second->GetInstanceID(), mainID);
        // Unloading with them destroys what came from the bundle.
        const int secondID = second->GetInstanceID();
        UnloadAssetBundle(*again, true);
        EXPECT_EQ(Object::IDToPointer(secondID), nullptr);
        // The first unload left these two without a bundle, so the second did not take them. They
        // are destroyed by hand to start the next pass with no old copies.
        DestroySingleObject(main);
        DestroySingleObject(referenced);
        // Both bundles of this pass are unloaded, so TearDown has nothing left to look up for
        // them.
        m_Bundles.clear();
    }
}

// The cases get further one by one: the first fails at the stream's header, the second has a
// readable stream without a bundle in it, and the third has a bundle whose index is turned down.
TEST_F(AssetBundleLoadingTest, BundlesThatCannotLoadSayWhyAndLeaveNothingLoaded)
{
    // Compatibility 0 in place of the default 1 is all that sets this bundle apart from one that
    // loads.
    const Bytes old = MakeBundleStream("old", 0);
    const Bytes notABundle = MakeStream({{"notes.txt", "plain text"}}, false);
    DestroyLoadedTestObjects();
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    const Case cases[] = {
        {"bytes that are no stream", Bytes{'n', 'o', 'p', 'e', 0, 1, 2},
         "The AssetBundle is incomplete and error happens when parsing the AssetBundle header."},
        {"a stream of other files", notABundle, "The kavri3d file is not a valid AssetBundle."},
        {"an index of an older runtime", old,
         "The AssetBundle '<unknown>' could not be loaded because it is not compatible with this newer version of "
         "the Kavri runtime. Rebuild the AssetBundle to fix this error."},
    };
    for (const Case& test : cases)
    {
        // A capture of its own for each case, so a message from an earlier one cannot satisfy a
        // later check.
        KavriTestSupport::LogCapture log;
        EXPECT_EQ(Load(test.bytes), nullptr) << test.what;
        EXPECT_TRUE(log.Contains(test.error)) << test.what << "\n" << log.Text();
    }
    // The refused bundle's files are free again: with checks off it loads.
    AssetBundle* unchecked = Load(old, false);
    ASSERT_NE(unchecked, nullptr);
    // The value is the one written into the file, not the default 1 that a newly produced bundle
    // has.
    EXPECT_EQ(unchecked->m_RuntimeCompatibility, 0u);
}

// Tries two ways an object can go away. The direct destroy is refused with a message, and the
// sweep for unused assets passes the bundle over although nothing in the test refers to it.
TEST_F(AssetBundleLoadingTest, ABundleIsNeitherDestroyedDirectlyNorCollectedAsAnUnusedAsset)
{
    AssetBundle* bundle = Make<AssetBundle>();
    // Taken while the bundle surely exists. Looking the ID up afterwards tells whether it survived
    // without touching the pointer.
    const int id = bundle->GetInstanceID();
    KavriTestSupport::LogCapture log;
    DestroyObjectHighLevel(bundle);
    EXPECT_EQ(Object::IDToPointer(id), bundle);
    EXPECT_TRUE(log.Contains("Destroying AssetBundle directly is not permitted.")) << log.Text();
    UnloadUnusedAssets(false);
    EXPECT_EQ(Object::IDToPointer(id), bundle);
}

TEST_F(AssetBundleLoadingTest, AnUncompressedBundleFileLoadsOnceAtATimeAndACompressedOneIsRefused)
{
    const Bytes plain = MakeBundleStream("on-disk", 1, false);
    const Bytes packed = MakeBundleStream("packed", 1, true);
    DestroyLoadedTestObjects();
    // The string is built from a byte range, so zero bytes in the stream are kept.
    TemporaryFolder::WriteFile(m_Folder / "props.bundle", std::string(plain.begin(), plain.end()));
    TemporaryFolder::WriteFile(m_Folder / "packed.bundle", std::string(packed.begin(), packed.end()));

    AssetBundle* bundle = LoadAssetBundleFromFile(At("props.bundle"));
    ASSERT_NE(bundle, nullptr);
    // The file loader is called directly, not through Load, so the ID has to be recorded here.
    m_Bundles.push_back(bundle->GetInstanceID());
    PersistentTestAsset* main = dynamic_pptr_cast<PersistentTestAsset>(LoadMainAsset(*bundle));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_Value, 11);
    {
        KavriTestSupport::LogCapture log;
        // The three refusals share one capture, which works because their messages differ: files
        // already loaded, the wrong stream id, and a header that cannot be read.
        EXPECT_EQ(LoadAssetBundleFromFile(At("props.bundle")), nullptr);
        EXPECT_TRUE(log.Contains("can't be loaded because another AssetBundle with the same files are already loaded."))
            << log.Text();
        EXPECT_EQ(LoadAssetBundleFromFile(At("packed.bundle")), nullptr);
        EXPECT_TRUE(log.Contains("This AssetBundle was not created with UncompressedAssetBundle flag, expected id "
                                 "'KavriRaw', got 'KavriWeb'"))
            << log.Text();
        EXPECT_EQ(LoadAssetBundleFromFile(At("missing.bundle")), nullptr);
        EXPECT_TRUE(log.Contains("Error while reading AssetBundle header!")) << log.Text();
    }
    // Unloading frees the bundle's files, without which the second load of the same path would be
    // refused like the one above.
    UnloadAssetBundle(*bundle, true);
    m_Bundles.clear();
    AssetBundle* again = LoadAssetBundleFromFile(At("props.bundle"));
    ASSERT_NE(again, nullptr);
    m_Bundles.push_back(again->GetInstanceID());
    ASSERT_NE(LoadAsset(*again, "assets/first.asset", kAnyType), nullptr);
}

namespace
{
// A content stream fed whole into a stream that writes into the download cache; the caller
// releases it.
WebStream* StreamIntoCache(const Bytes& bytes, const char* url, const Hash128& version)
{
    WebStream* stream = new WebStream(url, version, 0);
    // Taken before the data is fed, so the stream stays alive through the work. This is the
    // reference the caller gives back.
    stream->Retain();
    stream->FeedData(bytes.data(), bytes.size(), true);
    // Callers read the error and the cached state as soon as this function returns, so the wait
    // has to come first.
    stream->WaitUntilDone();
    return stream;
}

// Runs a cached load's two parts in place of the loading thread and the main thread; the caller
// releases it.
LoadCachedAssetBundleOperation* LoadFromCache(const char* url, const Hash128& version, uint32_t crc)
{
    LoadCachedAssetBundleOperation* operation = new LoadCachedAssetBundleOperation(url, version, crc);
    // The order is fixed: IntegrationComplete finishes what Perform began. Running both on the
    // calling thread takes thread timing out of the tests, and the result and error text are read
    // only after both.
    operation->Perform();
    operation->IntegrationComplete();
    return operation;
}

// Adds an opened, empty cache to the loading fixture. Its environment variable is a member and so
// is set at construction, before SetUp opens the cache under it.
class CachedBundleTest : public AssetBundleLoadingTest
{
protected:
    void SetUp() override
    {
        AssetBundleLoadingTest::SetUp();
        // The largest signed 64-bit value, in practice no limit, so space runs out only where a
        // test lowers it.
        GetCachingManager().OpenCache("game", 0x7FFFFFFFFFFFFFFFull);
        // Readiness comes from the index thread, so it is polled. The count of tries is bounded,
        // so a cache that never gets ready cannot hang the run.
        for (int i = 0; i < 500 && !GetCachingManager().GetCurrentCache().IsReady(); ++i)
            Thread::Sleep(0.01);
    }
    void TearDown() override
    {
        // The index thread is stopped first, so it is not at work in the cache folder while the
        // base fixture is torn down.
        GetCachingManager().GetCurrentCache().StopIndexThread();
        AssetBundleLoadingTest::TearDown();
    }

    // Points the cache into the fixture's temporary folder, away from the user's own cache.
    ScopedEnvironmentVariable m_CacheHome{"XDG_CACHE_HOME", (m_Folder / "cache").c_str()};
    // Differs from the default hash, which serves below as a version that is not cached.
    const Hash128 m_Version{3, 0};
};
} // namespace

// Follows one bundle into the cache, out of it and through its deletion, for both stream forms.
// Each pass has its own URL and bundle name and cleans the cache at its end.
TEST_F(CachedBundleTest, AStreamWrittenIntoTheCacheLoadsFromItsEntryWhichStaysHeldWhileLoaded)
{
    for (const bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed);
        const char* url = compressed ? "http://host/packed/props.bundle" : "http://host/plain/props.bundle?v=1";
        const Bytes bytes = MakeBundleStream(compressed ? "packed" : "plain", 1, compressed);
        DestroyLoadedTestObjects();
        CachingManager& manager = GetCachingManager();
        // Measured anew in each pass, so the later sum checks only what this stream adds.
        const uint64_t usedBefore = manager.GetCurrentCache().GetUsedBytes();

        WebStream* stream = StreamIntoCache(bytes, url, m_Version);
        ASSERT_FALSE(stream->HasError()) << stream->GetErrorText().c_str();
        EXPECT_TRUE(stream->IsCached());
        EXPECT_EQ(stream->GetCompleteLevels(), 1);
        const KavriStr entry = manager.GetEntryFolder(url, m_Version);
        // The files moved into the entry, which outlives the stream and is counted.
        stream->Release();
        EXPECT_TRUE(manager.IsVersionCached(url, m_Version));
        // The version takes part in the entry's name, so the same URL with the default hash is
        // another entry.
        EXPECT_FALSE(manager.IsVersionCached(url, Hash128()));
        EXPECT_EQ(manager.GetCurrentCache().GetUsedBytes(), usedBefore + GetFolderSize(entry));
        FolderContents temp;
        // An empty list shows that no working folder of the stream was left behind under "Temp".
        GetFolderContents(GetCachePath("Temp", false), temp);
        EXPECT_TRUE(temp.empty());

        LoadCachedAssetBundleOperation* operation = LoadFromCache(url, m_Version, 0);
        AssetBundle* bundle = operation->GetAssetBundle();
        ASSERT_NE(bundle, nullptr) << operation->GetErrorText().c_str();
        m_Bundles.push_back(bundle->GetInstanceID());
        PersistentTestAsset* main = dynamic_pptr_cast<PersistentTestAsset>(LoadMainAsset(*bundle));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->m_Value, 11);

        // While the bundle is loaded its entry is neither cleaned nor freed.
        EXPECT_TRUE(IsFileCreated(AppendPathName(entry, "__lock")));
        EXPECT_FALSE(manager.GetCurrentCache().CleanCache());
        // With a limit of 0, FreeSpace could succeed only by deleting the held entry, so a refusal
        // and an entry still in place show that the hold wins over the limit.
        manager.GetCurrentCache().SetMaximumBytes(0);
        EXPECT_FALSE(manager.GetCurrentCache().FreeSpace(1));
        EXPECT_TRUE(manager.IsVersionCached(url, m_Version));
        // Put back before the next pass, which has to write its own stream into the same cache.
        manager.GetCurrentCache().SetMaximumBytes(0x7FFFFFFFFFFFFFFFull);

        UnloadAssetBundle(*bundle, true);
        m_Bundles.clear();
        operation->Release();
        // Checked after both the bundle is unloaded and the operation released. A lock or in-use
        // mark left over would make the cleaning below fail.
        EXPECT_FALSE(IsFileCreated(AppendPathName(entry, "__lock")));
        EXPECT_FALSE(manager.GetCurrentCache().IsFolderInUse(entry));
        EXPECT_TRUE(manager.GetCurrentCache().CleanCache());
        EXPECT_FALSE(manager.IsVersionCached(url, m_Version));
    }
}

// The blocks share one entry and depend on their order. The wrong CRC comes after the blocks that
// need the entry, because it deletes it, and the last block counts on its being gone.
TEST_F(CachedBundleTest, CachedLoadsThatCannotSucceedSayWhy)
{
    const char* url = "http://host/props.bundle";
    const Bytes bytes = MakeBundleStream("checked", 1, true);
    DestroyLoadedTestObjects();
    CachingManager& manager = GetCachingManager();
    WebStream* stream = StreamIntoCache(bytes, url, m_Version);
    ASSERT_FALSE(stream->HasError()) << stream->GetErrorText().c_str();
    stream->Release();
    const KavriStr entry = manager.GetEntryFolder(url, m_Version);
    const std::string file = TemporaryFolder::ReadFile(std::string(AppendPathName(entry, "CAB-checked").c_str()));
    ASSERT_FALSE(file.empty());
    // The CRC is taken over the bundle file as it lies in the entry, not over the stream, whose
    // bytes are compressed and would give another value.
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(file.data()), uInt(file.size())));

    {
        // Not cached in another version.
        LoadCachedAssetBundleOperation* missing = LoadFromCache(url, Hash128(4, 0), 0);
        EXPECT_EQ(missing->GetResult(), 0);
        EXPECT_EQ(std::string(missing->GetErrorText().c_str()), "Could not read __info file.");
        // An entry that is not there is an ordinary miss and not fatal, unlike the clash with
        // loaded files in the next block.
        EXPECT_FALSE(missing->IsFatal());
        missing->Release();
    }
    {
        // The right CRC loads; while loaded the same files cannot load from the cache again.
        LoadCachedAssetBundleOperation* checked = LoadFromCache(url, m_Version, crc);
        ASSERT_NE(checked->GetAssetBundle(), nullptr) << checked->GetErrorText().c_str();
        // The result is the bundle's instance ID, or 0 when nothing was loaded, so it can be
        // recorded as it stands.
        m_Bundles.push_back(checked->GetResult());
        LoadCachedAssetBundleOperation* twice = LoadFromCache(url, m_Version, 0);
        EXPECT_EQ(twice->GetResult(), 0);
        EXPECT_TRUE(twice->IsFatal());
        EXPECT_EQ(
            std::string(twice->GetErrorText().c_str()),
            "Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle.");
        twice->Release();
        UnloadAssetBundle(*checked->GetAssetBundle(), true);
        m_Bundles.clear();
        checked->Release();
    }
    {
        // A wrong CRC deletes the entry.
        LoadCachedAssetBundleOperation* wrong = LoadFromCache(url, m_Version, crc ^ 1);
        EXPECT_EQ(wrong->GetResult(), 0);
        char expected[160];
        std::snprintf(expected, sizeof(expected),
                      "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load cached AssetBundle",
                      crc ^ 1, crc);
        EXPECT_EQ(std::string(wrong->GetErrorText().c_str()), expected);
        // The whole folder goes, so a later load finds a miss instead of failing on the same data
        // again.
        EXPECT_FALSE(IsDirectoryCreated(entry));
        wrong->Release();
    }
    {
        // A cache without room: the stream's files go into memory and it no longer counts as cached.
        manager.GetCurrentCache().SetMaximumBytes(0);
        WebStream* uncached = StreamIntoCache(bytes, url, m_Version);
        EXPECT_FALSE(uncached->HasError()) << uncached->GetErrorText().c_str();
        EXPECT_FALSE(uncached->IsCached());
        // The writer's kind shows the fallback: the compressed stream is unpacked to memory
        // instead of into a cache folder.
        EXPECT_EQ(uncached->GetWriter()->GetKind(), kLzmaToMemory);
        EXPECT_FALSE(manager.IsVersionCached(url, m_Version));
        AssetBundle* fromMemory = ExtractAssetBundle(uncached, url, true);
        ASSERT_NE(fromMemory, nullptr);
        UnloadAssetBundle(*fromMemory, true);
        // Released only after the bundle taken from it is unloaded.
        uncached->Release();
        // The caching manager outlives the test, so the limit is put back for what runs later.
        manager.GetCurrentCache().SetMaximumBytes(0x7FFFFFFFFFFFFFFFull);
    }
}

// Serves one bundle over HTTP and runs five downloads against a single cache, ending with the
// server's copy removed so that only the cache can supply it.
TEST_F(CachedBundleTest, ACachedDownloadFillsTheCacheOnceAndLoadsFromItAfterwards)
{
    const Bytes bytes = MakeBundleStream("served", 1, true);
    DestroyLoadedTestObjects();
    const std::string body(bytes.begin(), bytes.end());
    LocalHTTPServer server;
    ASSERT_TRUE(server.Started());
    server.Set("/served.bundle", LocalHTTPServer::Response("200 OK", body));
    server.Set("/missing.bundle", LocalHTTPServer::Response("404 Not Found", "gone"));
    const std::string url = server.Url("/served.bundle");
    CachingManager& manager = GetCachingManager();
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), 0)); // 0: no check

    // Four inputs, then what the run has to end in. The error is a part of the expected text, and
    // null means that the error is not looked at.
    struct Run
    {
        const char* what;
        std::string url;
        Hash128 version;
        uint32_t crc;
        bool enabled;
        bool loads;
        bool cachedAfterwards;
        const char* error;
    };
    // The order carries the test. The first three runs leave nothing cached, so the fourth has to
    // download and fill the cache, and the fifth can load only from there. The wrong CRC 0x1234
    // shows up in the message as "1234".
    const Run runs[] = {
        {"a missing bundle", server.Url("/missing.bundle"), m_Version, crc, true, false, false, "404"},
        {"a CRC that cannot match", url, m_Version, 0x1234u, true, false, false, "CRC Mismatch. Provided 1234"},
        {"caching disabled", url, m_Version, crc, false, true, false, nullptr},
        {"the first download", url, m_Version, crc, true, true, true, nullptr},
        {"from the cache, the server's copy gone", url, m_Version, crc, true, true, true, nullptr},
    };
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.what);
        // The label itself is the switch: only the last one contains "gone", so rewording a label
        // can change what the server sends.
        if (std::string(run.what).find("gone") != std::string::npos)
            server.Set("/served.bundle", LocalHTTPServer::Response("404 Not Found", "gone"));
        manager.SetEnabled(run.enabled);
        KavriTestSupport::LogCapture log;
        WWWCached* download = new WWWCached(run.url.c_str(), run.version, run.crc);
        // Asked for right after construction, so this call has to give the final answer, with the
        // download or cached load finished.
        AssetBundle* bundle = download->GetAssetBundle();
        EXPECT_EQ(bundle != nullptr, run.loads) << log.Text();
        if (bundle != nullptr)
        {
            PersistentTestAsset* main = dynamic_pptr_cast<PersistentTestAsset>(LoadMainAsset(*bundle));
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(main->m_Value, 11);
            // The runs share the same bundle file, and the next load would be refused while this
            // one is still loaded.
            UnloadAssetBundle(*bundle, true);
        }
        if (run.error != nullptr)
        {
            ASSERT_NE(download->GetError(), nullptr);
            EXPECT_NE(std::string(download->GetError()).find(run.error), std::string::npos) << download->GetError();
        }
        EXPECT_EQ(manager.IsVersionCached(run.url.c_str(), run.version), run.cachedAfterwards);
        // Its data is only its bundle.
        EXPECT_EQ(download->GetData(), nullptr);
        EXPECT_TRUE(log.Contains("WWWCached data can only be accessed using the assetBundle property!"));
        download->Release();
    }
    // The setting belongs to the shared manager, so it is left enabled whatever the last run used.
    manager.SetEnabled(true);
}
