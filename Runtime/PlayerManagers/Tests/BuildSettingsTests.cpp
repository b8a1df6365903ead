// The build settings: scene files named after the build order, scene names and lookups by name,
// the hash tables, and the stored layout read back from a data file.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/PlayerManagers/BuildSettings.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

namespace
{
// Checks what build settings answer about scene files, scene names, hashes and the packed version
// number, mostly on objects made in memory. Make wakes an object with its scene list already set
// and records it in m_Made, whose entries TearDown destroys. One test writes an object to a data
// file and loads it again through the persistent manager. The last test puts its own platform
// services and its own settings object in the global slots, fires the settings callback and undoes
// both before it looks at the result.
class BuildSettingsTest : public PersistentManagerTest
{
protected:
    void TearDown() override
    {
        DestroyLoadedTestObjects();
        for (BuildSettings* settings : m_Made)
            DestroySingleObject(settings);
        // The base class goes last, so the settings objects are gone before it takes down what it
        // set up.
        PersistentManagerTest::TearDown();
    }

    // The scene list is in place before AwakeFromLoad runs; whatever a test assigns to the
    // returned object comes after that call. The reference is good until TearDown.
    BuildSettings& Make(std::vector<KavriStr> levels)
    {
        BuildSettings* settings = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings)));
        m_Made.push_back(settings);
        settings->levels = std::move(levels);
        settings->AwakeFromLoad(kDidLoadFromDisk);
        return *settings;
    }

    // Holds the objects from Make and the one loaded from the data file, each entered once because
    // TearDown destroys entry by entry.
    std::vector<BuildSettings*> m_Made;
};

std::vector<std::string> FileNames(const BuildSettings& settings)
{
    std::vector<std::string> names;
    for (int index = 0; index < settings.GetLevelCount(); ++index)
        names.emplace_back(settings.GetLevelPathName(index).c_str());
    return names;
}
} // namespace

TEST_F(BuildSettingsTest, DefaultsAreThoseOfANewBuild)
{
    BuildSettings& settings = Make({});
    EXPECT_TRUE(settings.enableDynamicBatching);
    EXPECT_TRUE(settings.isDebugBuild);
    EXPECT_TRUE(settings.usesOnMouseEvents);
    EXPECT_FALSE(settings.hasClusterRendering);
    EXPECT_TRUE(settings.m_AuthToken.empty());
    EXPECT_STREQ("1.6.0", settings.m_Version.c_str());
    // Reading the hex digits, 01 is the major version, 6 the minor and 0 the patch; the 8 that
    // follows is the same digit that 5.0.0f4 gives further down, where the f number 4 lands in the
    // lowest digits.
    EXPECT_EQ(0x01608000, settings.GetNumericVersion());
    EXPECT_TRUE(settings.preloadedPlugins.empty());
}

TEST_F(BuildSettingsTest, SceneFilesFollowTheBuildOrder)
{
    // The first scene takes mainData, so the numbering lags the build index by one: index 1 is
    // level0 and index 2 is level1.
    EXPECT_EQ((std::vector<std::string>{"mainData", "level0", "level1"}),
              FileNames(Make({"Assets/Menu.unity", "Assets/Main.unity", "Assets/End.unity"})));
    // Without scenes, one unnamed scene lives in the main data file.
    BuildSettings& empty = Make({});
    // FileNames loops up to GetLevelCount, so a single entry here also shows that the count is 1
    // for an empty list.
    EXPECT_EQ((std::vector<std::string>{"mainData"}), FileNames(empty));
    EXPECT_STREQ("", empty.GetLevelName(0).c_str());
}

TEST_F(BuildSettingsTest, ScenesAreFoundByNameWithoutCaseFolderOrExtension)
{
    const BuildSettings& settings =
        Make({"Scenes/Main.unity", "Other/MyScene.level", "Scenes/Sub/myscene.unity", "NoExtension", "Dots.in.name.x"});
    // Folder and extension are dropped from the stored path, not from the name asked for, so
    // "Scenes/Main" and "Main.unity" miss although scene 0 is stored as Scenes/Main.unity. Only
    // the last extension goes: "Dots.in.name.x" is found as "Dots.in.name".
    const struct
    {
        const char* name;
        int index;
    } cases[] = {
        {"MAIN", 0},        {"main", 0},         {"MyScene", 1}, // the first of two equal names
        {"noextension", 3}, {"Dots.in.name", 4}, {"Scenes/Main", -1}, {"Main.unity", -1}, {"", -1}, {"Missing", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.index, settings.GetLevelIndex(c.name)) << c.name;

    // The name keeps its stored case. Index 2 is reachable by index alone, since a lookup of its
    // name stops at index 1.
    EXPECT_STREQ("myscene", settings.GetLevelName(2).c_str());
    // The count, 5 here, is the first index past the end, and -1 is what a failed lookup returns,
    // so handing that result straight back must give an empty name.
    for (int outOfRange : {-1, settings.GetLevelCount(), 1000})
    {
        EXPECT_STREQ("", settings.GetLevelName(outOfRange).c_str()) << outOfRange;
        EXPECT_STREQ("", settings.GetLevelPathName(outOfRange).c_str()) << outOfRange;
    }
}

TEST_F(BuildSettingsTest, HashesAreLookedUpByKeyAndZeroWhenAbsent)
{
    BuildSettings& settings = Make({});
    settings.runtimeClassHashes[1] = Hash128(11, 12);
    settings.runtimeClassHashes[114] = Hash128(21, 22);
    // Keys order by their first eight bytes before the last eight.
    settings.scriptHashes[Hash128(1, 9)] = Hash128(5, 5);
    // This key pairs a larger first half with a smaller last half. Ordering by the last half would
    // put it ahead of (1, 9) and fail the check on begin().
    settings.scriptHashes[Hash128(2, 0)] = Hash128(6, 6);

    EXPECT_EQ(Hash128(21, 22), settings.GetClassHash(114));
    EXPECT_FALSE(settings.GetClassHash(4).IsValid());
    EXPECT_EQ(Hash128(5, 5), settings.GetScriptHash(Hash128(1, 9)));
    // The halves of a stored key swapped round make a different key.
    EXPECT_FALSE(settings.GetScriptHash(Hash128(9, 1)).IsValid());
    EXPECT_EQ(Hash128(1, 9), settings.scriptHashes.begin()->first);
}

TEST_F(BuildSettingsTest, TheStoredLayoutKeepsItsFieldOrder)
{
    BuildSettings& settings = Make({});
    TypeTree tree;
    BuildTypeTree(settings, tree);
    std::vector<std::string> fields;
    // Next moves between siblings, so the list holds the top-level fields and not the nodes inside
    // arrays or strings.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.emplace_back(child.Name());
    EXPECT_EQ((std::vector<std::string>{"levels", "preloadedPlugins", "enableDynamicBatching", "isDebugBuild",
                                        "usesOnMouseEvents", "hasClusterRendering", "m_Version", "m_AuthToken",
                                        "runtimeClassHashes", "scriptHashes"}),
              fields);
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
}

TEST_F(BuildSettingsTest, ADataFileBringsBackEveryFieldAndNamesTheSceneFiles)
{
    BuildSettings* source = &Make({"A/First.unity", "B/Second.unity"});
    source->preloadedPlugins = {"Audio", "Net"};
    source->isDebugBuild = false;
    source->hasClusterRendering = true;
    source->m_Version = "5.0.0f4";
    source->m_AuthToken = "token";
    source->runtimeClassHashes[1] = Hash128(3, 4);
    source->scriptHashes[Hash128(7, 8)] = Hash128(9, 10);
    SerializedFileWriter writer;
    writer.AddObject(*source, 1);
    WriteFixture(writer, "mainData");

    int id;
    {
        // The lock covers just the id lookup and is released before the object is loaded through
        // its PPtr.
        PersistentManagerAutoLock lock(Manager());
        id = Manager().GetInstanceIDFromPathAndFileID("mainData", 1);
    }
    BuildSettings* loaded = dynamic_pptr_cast<BuildSettings>(static_cast<Object*>(PPtr<Object>(id)));
    ASSERT_NE(nullptr, loaded);
    m_Made.push_back(loaded);
    EXPECT_EQ((std::vector<std::string>{"mainData", "level0"}), FileNames(*loaded));
    EXPECT_EQ(source->preloadedPlugins, loaded->preloadedPlugins);
    EXPECT_FALSE(loaded->isDebugBuild);
    EXPECT_TRUE(loaded->hasClusterRendering);
    // Left at its default in the source; it is stored right before isDebugBuild, so a shifted read
    // would show up around here.
    EXPECT_TRUE(loaded->enableDynamicBatching);
    EXPECT_STREQ("token", loaded->m_AuthToken.c_str());
    EXPECT_EQ(0x05008004, loaded->GetNumericVersion());
    EXPECT_EQ(Hash128(3, 4), loaded->GetClassHash(1));
    EXPECT_EQ(Hash128(9, 10), loaded->GetScriptHash(Hash128(7, 8)));
}

namespace
{
// Records the plug-ins the platform is asked to find and load.
class PluginRecordingPlatform : public PlatformServices
{
public:
    // Answers that the plug-in was not found, so nothing real is loaded. Both names are still
    // expected, which means one failed search must not end the list.
    const char* FindNativePlugin(const char* name) override
    {
        loads.push_back(name);
        return nullptr;
    }
    // Keeps repeats, so a loader registered twice would show as Native, Second, Native, Second.
    std::vector<std::string> loads;
};
} // namespace

TEST_F(BuildSettingsTest, PreloadedPluginsAreLoadedOnceAfterTheSettingsInOrder)
{
    PluginRecordingPlatform platform;
    InstallPlatformServices(&platform);
    BuildSettings& first = Make({});
    first.preloadedPlugins = {"Native", "Second"};
    Make({}); // another settings object must not register the loader again
    Object* saved = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
    // The second object has no plug-ins, so the names can only come from this one, and they are
    // read when the callback fires, after both objects were awakened.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, &first);

    GlobalCallbacks::Get().afterSettingsLoaded.Invoke();
    SetManagerPtrInContext(ManagerContext::kBuildSettings, saved);
    // The platform is a local object, so the installed pointer has to be cleared before the test
    // returns.
    InstallPlatformServices(nullptr);
    EXPECT_EQ((std::vector<std::string>{"Native", "Second"}), platform.loads);
}
