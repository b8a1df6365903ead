// Resources by path (the ResourceManager's container and dependency lists, with its serialized
// form) and built-in resources by name, on fixture files written with the serialized file writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Serialization/Preload/LoadOperations.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tests/Support/LogCapture.h"

// An asset that notes, when it is awoken, whether a given object was already in memory.
constexpr int kClassIDResourceProbeAsset = 297;
// The loader creates the instance that awakens, so a test has no pointer to it in advance. The
// watched ID and the result are therefore statics, set and read around the load.
class ResourceProbeAsset : public NamedObject
{
    REGISTER_CLASS(ResourceProbeAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE(ResourceProbeAsset)

public:
    ResourceProbeAsset(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    // IDToPointer finds only objects already in memory and does not load the missing ones, so
    // asking does not disturb the load order being measured. Each awakening overwrites the
    // previous result.
    void AwakeFromLoad(AwakeFromLoadMode) override { s_WatchedWasLoaded = Object::IDToPointer(s_WatchedID) != nullptr; }

    // Must be set before the load starts, because it is read during the awakening.
    static int s_WatchedID;
    static bool s_WatchedWasLoaded;
};
int ResourceProbeAsset::s_WatchedID = 0;
bool ResourceProbeAsset::s_WatchedWasLoaded = false;

// Adds no fields of its own, so a probe is stored with just the data of its base class.
template<class TransferFunction> void ResourceProbeAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_REGISTER_CLASS(ResourceProbeAsset)
IMPLEMENT_OBJECT_SERIALIZE(ResourceProbeAsset)

namespace
{
// Gives each test an empty ResourceManager, installed in the manager context so that code looking
// it up there, such as the async load, sees the entries the test adds. Tests write source objects
// to a fixture file, turn path IDs into instance IDs with IDOf, and then load through those IDs.
class ResourcesTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        // Class registration outlives a single test, so only the first test to run finds no RTTI
        // and registers the probe. InitializeAllClasses has to follow the registration for the new
        // class to be usable.
        if (Object::ClassIDToRTTI(ClassID(ResourceProbeAsset)) == nullptr)
        {
            ResourceProbeAsset::RegisterClass();
            Object::InitializeAllClasses();
        }
        InitializeManagerContext();
        // Read before the slot is overwritten below; TearDown puts this pointer back.
        m_PreviousResourceManager = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        m_Resources = static_cast<ResourceManager*>(Object::Produce(ClassID(ResourceManager)));
        SetManagerPtrInContext(ManagerContext::kResourceManager, m_Resources);
    }
    void TearDown() override
    {
        // A preload manager left over from one test would break the test that expects none to
        // exist after an empty async load.
        PreloadManager::Destroy();
        DestroySingleObject(m_Resources);
        SetManagerPtrInContext(ManagerContext::kResourceManager, m_PreviousResourceManager);
        // Objects loaded from a fixture file are not the ones MakeOfClass recorded, so they are
        // swept by class here. A test that loads objects of a further class must add it to this
        // list or destroy them itself.
        for (int classID : std::initializer_list<int>{ClassID(ResourceProbeAsset), ClassID(MonoScript), ClassID(Font),
                                                      ClassID(Material), ClassID(Texture2D)})
        {
            dynamic_array<int> ids(kMemTempAlloc);
            // The IDs are gathered completely before anything is destroyed, so the search never
            // runs over a changing set of objects.
            Object::FindAllDerivedObjects(classID, &ids);
            for (int id : ids)
                DestroySingleObject(Object::IDToPointer(id));
        }
        PersistentManagerTest::TearDown();
    }

    // Makes a source object of a class that MakeAsset does not cover and records its ID with the
    // fixture's other source objects.
    Object* MakeOfClass(int classID)
    {
        Object* object = Object::Produce(classID);
        m_SourceObjects.push_back(object->GetInstanceID());
        return object;
    }
    // Maps a path and local identifier to an instance ID under the manager's lock, which is
    // released on return. It does not load the object: the preload test gets the root's ID this
    // way and still finds the root absent from memory.
    int IDOf(const char* path, int64_t localIdentifier)
    {
        PersistentManagerAutoLock lock(Manager());
        return Manager().GetInstanceIDFromPathAndFileID(path, localIdentifier);
    }
    // Builds the record from bare IDs, so the objects need not exist; the graph tests use made-up
    // numbers such as 2 and 4.
    static ResourceManager_Dependency Dependency(int object, std::vector<int> dependencies)
    {
        ResourceManager_Dependency dependency;
        dependency.m_Object = PPtr<Object>(object);
        for (int id : dependencies)
            dependency.m_Dependencies.push_back(PPtr<Object>(id));
        return dependency;
    }

    ResourceManager* m_Resources = nullptr;
    Object* m_PreviousResourceManager = nullptr;
};

// Walks the half-open range from first up to, but not including, second, and reads only the stored
// IDs, so the entries need not be loaded. An empty range gives an empty vector.
std::vector<int> IDsOf(const ResourceManager::range& range)
{
    std::vector<int> ids;
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.GetInstanceID());
    return ids;
}
} // namespace

TEST_F(ResourcesTest, PathLookupIgnoresCaseAndKeepsStoredOrder)
{
    m_Resources->AddResource("textures/a", PPtr<Object>(10));
    // The same key as the entry above once lowered. Its smaller ID shows that equal keys keep the
    // order they were added in (10, 4) and are not sorted by ID.
    m_Resources->AddResource("Textures/A", PPtr<Object>(4));
    // Shares the prefix "textures/a", so a lookup that matched by prefix would wrongly return 6 as
    // well.
    m_Resources->AddResource("textures/ab", PPtr<Object>(6));
    m_Resources->AddResource("sounds/a", PPtr<Object>(8));

    EXPECT_EQ((std::vector<int>{10, 4}), IDsOf(m_Resources->GetPathRange("Textures/A")));
    EXPECT_EQ((std::vector<int>{10, 4}), IDsOf(m_Resources->GetPathRange("TEXTURES/a")));
    // A folder name is not a key, even though three entries start with it. The empty path likewise
    // matches nothing rather than everything.
    EXPECT_TRUE(IDsOf(m_Resources->GetPathRange("textures")).empty());
    EXPECT_TRUE(IDsOf(m_Resources->GetPathRange("")).empty());
    // Keys are stored lower case, in key order.
    EXPECT_EQ((std::vector<int>{8, 10, 4, 6}), IDsOf(m_Resources->GetAll()));
    EXPECT_EQ("textures/a", m_Resources->GetContainer().find("textures/a")->first);
}

TEST_F(ResourcesTest, CollectDependenciesListsEachObjectOnceThroughCycles)
{
    // 2 -> {4, 6}, 4 -> {2, 8}, 6 -> {6}; 8 has no record.
    m_Resources->SetDependentAssets({Dependency(6, {6}), Dependency(4, {2, 8}), Dependency(2, {4, 6})});
    // The records went in as 6, 4, 2, so the order checked here comes from SetDependentAssets and
    // not from the caller.
    const std::vector<ResourceManager_Dependency>& sorted = m_Resources->GetDependentAssets();
    ASSERT_EQ(3u, sorted.size());
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));

    dynamic_array<int> collected(kMemTempAlloc);
    // The walk goes depth first and lists an object before its dependencies: 2, then 4, whose link
    // back to 2 is skipped, then 8, and only then 6, whose link to itself is skipped. Breadth
    // first would give 2, 4, 6, 8.
    m_Resources->CollectDependencies(2, collected);
    EXPECT_EQ((std::vector<int>{2, 4, 8, 6}), std::vector<int>(collected.begin(), collected.end()));
    // IDs already listed are not added again.
    m_Resources->CollectDependencies(4, collected);
    EXPECT_EQ(4u, collected.size());
    // An object without a record still lists itself, so 12 is appended.
    m_Resources->CollectDependencies(12, collected);
    EXPECT_EQ(12, collected.back());
}

TEST_F(ResourcesTest, RoundTripsThroughAFileWithSortedDependencies)
{
    Object* first = MakeAsset(1);
    Object* second = MakeAsset(2);
    m_Resources->AddResource("Prefabs/Enemy", PPtr<Object>(first));
    m_Resources->AddResource("prefabs/enemy", PPtr<Object>(second));
    m_Resources->SetDependentAssets(
        {Dependency(second->GetInstanceID(), {first->GetInstanceID()}), Dependency(first->GetInstanceID(), {})});
    SerializedFileWriter writer;
    writer.AddObject(*m_Resources, 1);
    // The path IDs run against the order of the entries: the first entry is object 3 and the
    // second is object 2. Reading back 3 before 2 proves that the stored order survived, not an
    // order by ID.
    writer.AddObject(*first, 3);
    writer.AddObject(*second, 2);
    WriteFixture(writer, "mainData");

    auto* loaded = dynamic_pptr_cast<ResourceManager>(PPtrToObject(IDOf("mainData", 1)));
    ASSERT_NE(nullptr, loaded);
    EXPECT_STREQ("ResourceManager", loaded->GetName());
    EXPECT_EQ((std::vector<int>{IDOf("mainData", 3), IDOf("mainData", 2)}),
              IDsOf(loaded->GetPathRange("PREFABS/ENEMY")));
    const auto& dependencies = loaded->GetDependentAssets();
    ASSERT_EQ(2u, dependencies.size());
    // The loaded objects have instance IDs of their own, which need not rank as the source IDs
    // did, so the order has to hold for the new IDs.
    EXPECT_TRUE(std::is_sorted(dependencies.begin(), dependencies.end()));
    dynamic_array<int> collected(kMemTempAlloc);
    // The record written for the second object (path ID 2) names the first (path ID 3), so the
    // walk gives 2, then 3.
    loaded->CollectDependencies(IDOf("mainData", 2), collected);
    EXPECT_EQ((std::vector<int>{IDOf("mainData", 2), IDOf("mainData", 3)}),
              std::vector<int>(collected.begin(), collected.end()));
    // Neither m_Resources nor one of the classes TearDown sweeps, so it has to be destroyed here.
    DestroySingleObject(loaded);
}

TEST_F(ResourcesTest, PreloadDependenciesLoadsScriptsBeforeOtherAssets)
{
    // The probe is listed ahead of the script; it must still find the script loaded.
    Object* root = MakeAsset(1);
    Object* probe = MakeOfClass(ClassID(ResourceProbeAsset));
    Object* script = MakeOfClass(ClassID(MonoScript));
    SerializedFileWriter writer;
    writer.AddObject(*root, 1);
    writer.AddObject(*probe, 2);
    writer.AddObject(*script, 3);
    WriteFixture(writer, "resources.assets");

    // The expected IDs come from the file and not from the source objects, because the loaded
    // copies are separate objects.
    const int rootID = IDOf("resources.assets", 1);
    const int probeID = IDOf("resources.assets", 2);
    const int scriptID = IDOf("resources.assets", 3);
    m_Resources->SetDependentAssets({Dependency(rootID, {probeID, scriptID})});
    // Both statics are set before the preload: the ID because the probe reads it while awakening,
    // the flag so that a true value can only come from this load.
    ResourceProbeAsset::s_WatchedID = scriptID;
    ResourceProbeAsset::s_WatchedWasLoaded = false;

    m_Resources->PreloadDependencies(rootID);
    EXPECT_NE(nullptr, Object::IDToPointer(probeID));
    EXPECT_NE(nullptr, Object::IDToPointer(scriptID));
    EXPECT_TRUE(ResourceProbeAsset::s_WatchedWasLoaded);
    // The object itself is the caller's to load.
    EXPECT_EQ(nullptr, Object::IDToPointer(rootID));
}

TEST_F(ResourcesTest, AsyncLoadOfAPathWithoutEntriesIsDoneAtOnce)
{
    ResourcesLoadAsyncOperation* operation = ResourcesLoadAsyncOperation::LoadResourceAsync("nothing/here");
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    // With nothing to load, the operation finishes without even creating the preload manager.
    EXPECT_EQ(nullptr, GetPreloadManagerPtr());
    // The caller holds a reference to the returned operation and must give it up, also when there
    // was nothing to load.
    operation->Release();
}

TEST_F(ResourcesTest, AsyncLoadBringsInTheEntriesAndTheirDependencies)
{
    Object* entry = MakeAsset(5);
    Object* dependency = MakeAsset(6);
    Object* unrelated = MakeAsset(7);
    SerializedFileWriter writer;
    writer.AddObject(*entry, 1);
    writer.AddObject(*dependency, 2);
    writer.AddObject(*unrelated, 3);
    WriteFixture(writer, "resources.assets");
    const int entryID = IDOf("resources.assets", 1);
    const int dependencyID = IDOf("resources.assets", 2);
    m_Resources->AddResource("Items/Sword", PPtr<Object>(entryID));
    m_Resources->SetDependentAssets({Dependency(entryID, {dependencyID})});

    ResourcesLoadAsyncOperation* operation = ResourcesLoadAsyncOperation::LoadResourceAsync("items/SWORD");
    // The IDs are already known when the call returns, before loading is completed: the matching
    // entry first, then what it depends on.
    EXPECT_EQ((std::vector<int>{entryID, dependencyID}),
              std::vector<int>(operation->GetInstanceIDs().begin(), operation->GetInstanceIDs().end()));
    // Runs the queued load to its end; without it the checks below would race with the load.
    GetPreloadManager().CompleteAllOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    EXPECT_NE(nullptr, Object::IDToPointer(entryID));
    EXPECT_NE(nullptr, Object::IDToPointer(dependencyID));
    EXPECT_EQ(nullptr, Object::IDToPointer(IDOf("resources.assets", 3)));
    // Exactly the entry and its dependency awoke. The third object is in the same file but is not
    // pulled in.
    EXPECT_EQ(2u, GetPersistentTestAwakeLog().size());
    operation->Release();
}

// --- Built-in resources ---

TEST_F(ResourcesTest, BuiltinTableNamesEveryRowByNameAndClass)
{
    BuiltinResourceManager builtins;
    builtins.InitializeResources();
    EXPECT_EQ("Library/kavri default resources", builtins.GetResourcePath());
    EXPECT_EQ(65u, builtins.GetResources().size());
    EXPECT_TRUE(
        std::is_sorted(builtins.GetResources().begin(), builtins.GetResources().end(),
                       [](const BuiltinResourceManager::Resource& a, const BuiltinResourceManager::Resource& b) {
                           // strcmp compares bytes, so the order is case sensitive, and the class
                           // ID breaks ties between rows that share a name, such as the three for
                           // Arial.ttf.
                           const int order = std::strcmp(a.name, b.name);
                           return order != 0 ? order < 0 : a.classID < b.classID;
                       }));

    // The cases cover one name under several classes, and exact spelling: "Soft.psd" is found but
    // "soft.psd" is not, and "GameSkin/slidert humb hover.png" is the name as stored, so the
    // tidier spelling finds nothing.
    const struct
    {
        int classID;
        const char* name;
        int64_t localIdentifier; // 0: not in the table
    } cases[] = {
        {ClassID(Font), "Arial.ttf", 10102},
        {ClassID(Material), "Arial.ttf", 10100},
        {ClassID(Texture2D), "Arial.ttf", 10103},
        {ClassID(Shader), "Arial.ttf", 0},
        {ClassID(Texture2D), "Soft.psd", 10001},
        {ClassID(Texture2D), "soft.psd", 0},
        {ClassID(Texture2D), "GameSkin/slidert humb hover.png", 11012},
        {ClassID(Texture2D), "GameSkin/slider thumb hover.png", 0},
        {ClassID(MonoBehaviour), "GameSkin/GameSkin.guiskin", 11000},
        {ClassID(Mesh), "pyramid.fbx", 10213},
        {ClassID(MonoScript), "GUISkin", 12001},
    };
    for (const auto& c : cases)
    {
        // A found row must give the same instance ID as its local identifier in the resource file,
        // for example 10102 for the Arial.ttf font; a missing row gives 0.
        const int expected = c.localIdentifier != 0 ? IDOf("Library/kavri default resources", c.localIdentifier) : 0;
        EXPECT_EQ(expected, builtins.FindResourceByName(c.classID, c.name)) << c.name << " " << c.classID;
    }
}

TEST_F(ResourcesTest, BuiltinResourcesLoadFromTheRemappedResourceFile)
{
    Object* material = MakeOfClass(ClassID(Material));
    Object* font = MakeOfClass(ClassID(Font));
    SerializedFileWriter writer;
    // The path IDs must equal the local identifiers in the built-in table, since a name is
    // resolved to one of those and then loaded from the file.
    writer.AddObject(*material, 10100);
    writer.AddObject(*font, 10102);
    WriteFixture(writer, "kavri default resources");
    // Sends the built-in resource path to the fixture file. The key is written in lower case,
    // although GetResourcePath starts with "Library".
    Manager().SetPathRemap("library/kavri default resources", At("kavri default resources").c_str());

    BuiltinResourceManager builtins;
    KavriTestSupport::LogCapture log;
    // Before the table is built only a few early names are served; others are refused quietly.
    EXPECT_EQ(nullptr, builtins.GetResource(ClassID(Font), "Arial.ttf"));
    EXPECT_TRUE(log.GetText().empty()) << log.GetText();

    builtins.InitializeResources();
    Object* arialFont = builtins.GetResource(ClassID(Font), "Arial.ttf");
    Object* arialMaterial = builtins.GetResource(ClassID(Material), "Arial.ttf");
    ASSERT_NE(nullptr, arialFont);
    ASSERT_NE(nullptr, arialMaterial);
    // The name alone does not identify a resource: the same "Arial.ttf" leads to 10102 as a font
    // and to 10100 as a material.
    EXPECT_NE(arialFont, arialMaterial);
    EXPECT_EQ(ClassID(Font), arialFont->GetClassID());
    EXPECT_EQ(ClassID(Material), arialMaterial->GetClassID());

    log.Clear();
    // No row pairs this name with Shader. Once the table is built such a miss is logged, whereas
    // the early request above stayed silent.
    EXPECT_EQ(nullptr, builtins.GetResource(ClassID(Shader), "Arial.ttf"));
    EXPECT_TRUE(log.Contains("The resource Arial.ttf could not be loaded from the resource file!")) << log.GetText();
    // In the table but not in the file.
    log.Clear();
    // Here the row exists (10001) but the fixture holds only the material and the font, so the
    // load itself fails, with the same message as a missing row.
    EXPECT_EQ(nullptr, builtins.GetResource(ClassID(Texture2D), "Soft.psd"));
    EXPECT_TRUE(log.Contains("The resource Soft.psd could not be loaded from the resource file!")) << log.GetText();
}
