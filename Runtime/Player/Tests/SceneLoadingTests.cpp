// Scene loads through the preload manager on scene files written into a data folder: the files
// chosen for a scene, single loads that unload the previous scene (keeping the objects flagged
// to survive) and send "OnLevelWasLoaded", additive loads, scenes from a loaded bundle, and
// scenes that cannot be loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Tests/MessageTestSupport.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/BuildSettings.h"
#include "Runtime/Player/PlayerLoading.h"
#include "Runtime/Player/SceneLoading.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using Kavri::GameObject;

// One "OnLevelWasLoaded" as a test component saw it.
struct LevelMessage
{
    std::string gameObject;
    int levelIndex;
    // Whether the component's ID was already in the awake log at the moment the message arrived.
    bool componentWasAwake;
};
// At namespace scope because the message handler is a free function. Tests clear it between loads
// so that each check sees the messages of one load only.
std::vector<LevelMessage> s_Messages;

// The receiver is the component, not its game object. The cast holds because the handler is
// registered for PersistentTestComponent alone.
void RecordLevelWasLoaded(Object* receiver, int, MessageData& data)
{
    const int componentID = receiver->GetInstanceID();
    const std::vector<PersistentTestAwake>& awakes = GetPersistentTestAwakeLog();
    // The awake log is searched while the message is being handled. Looking after the load would
    // not tell whether the awake came before the message or after it.
    const bool awake = std::any_of(awakes.begin(), awakes.end(),
                                   [componentID](const PersistentTestAwake& a) { return a.instanceID == componentID; });
    s_Messages.push_back({static_cast<Kavri::Component*>(receiver)->GetGameObject().GetName(), data.GetInt(), awake});
}

struct SceneNode
{
    const char* name;
    const char* parent; // null for a root
    bool active;
};

// The position is the scene's index. Index 0 is read from "mainData" and index n from "level"
// followed by n - 1, so "Main" at 1 is "level0". "Missing" at 3 would need "level2", which the
// fixture does not write.
const char* const kLevels[] = {"Assets/Scenes/Menu.unity", "Assets/Scenes/Main.unity", "Assets/Extra.unity",
                               "Assets/Missing.unity"};
// The fixed end of the refusal; the tests put the part with the scene's name and index in front of
// it.
const std::string kNoSuchLevelText = "couldn't be loaded because it has not been added to the build settings.\n"
                                     "To add a level to the build settings use the menu File->Build Settings...";

// Gives each test a build of four scenes with files for the first three, an otherwise empty
// manager context, and a handler that records "OnLevelWasLoaded". Tests load scenes by name or
// index, then compare the live game objects, the level record and the recorded messages.
class SceneLoadingTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        // Registered before the message tables are built below, so that they are built with this
        // handler in place.
        GameObject::RegisterMessageHandler(ClassID(PersistentTestComponent), kLevelWasLoaded, &RecordLevelWasLoaded,
                                           kIntMessageParameter);
        m_Tables.Build();
        s_Messages.clear();
        InitializeManagerContext();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        {
            m_SavedSlots[slot] = GetManagerPtrFromContext(slot);
            SetManagerPtrInContext(slot, nullptr);
        }
        dynamic_array<int> existing(kMemTempAlloc);
        Object::FindAllDerivedObjects(ClassID(Object), &existing);
        m_Existing.insert(existing.begin(), existing.end());

        // Made after the snapshot of existing objects, so TearDown destroys it with the rest of
        // the test's objects.
        BuildSettings* build = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings)));
        // The list is filled directly and the awake call then follows as it would for settings
        // read from disk.
        build->levels.assign(std::begin(kLevels), std::end(kLevels));
        build->AwakeFromLoad(kDidLoadFromDisk);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, build);
        // The cast picks the overload that takes a LoadLevelOperation.
        SetHandleLevelLoadedFunction(static_cast<void (*)(LoadLevelOperation&)>(&HandleLevelLoaded));
        // The record of the loaded level is shared by all tests, so it is set back before each
        // one.
        ResetLevelState(0);

        // Three files for four listed scenes: an empty one for "Menu", then "Main" and "Extra".
        // "Main" has a root with a child and an inactive root, so one load covers parenting and
        // the active flag.
        WriteFixture(SerializedFileWriter(), "mainData");
        WriteScene("level0", {{"Root", nullptr, true}, {"Child", "Root", true}, {"Inactive", nullptr, false}});
        WriteScene("level1", {{"Other", nullptr, true}});
    }

    void TearDown() override
    {
        // The preload manager goes before the objects that its operations work on.
        PreloadManager::Destroy();
        SetHandleLevelLoadedFunction(nullptr);
        dynamic_array<int> live(kMemTempAlloc);
        // Game objects go first, through the call that takes children and components along. A
        // child may therefore be gone when its own ID comes up, which is why the pointer is
        // checked.
        Object::FindAllDerivedObjects(ClassID(GameObject), &live);
        for (int id : live)
        {
            if (m_Existing.count(id) == 0)
                if (Object* object = Object::IDToPointer(id))
                    DestroyObjectHighLevel(object);
        }
        // The second pass collects afresh, so it lists only what the first one left, such as the
        // build settings.
        live.clear();
        Object::FindAllDerivedObjects(ClassID(Object), &live);
        for (int id : live)
        {
            if (m_Existing.count(id) == 0)
                DestroySingleObject(Object::IDToPointer(id));
        }
        // Restored last, when the test's managers are gone.
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, m_SavedSlots[slot]);
        PersistentManagerTest::TearDown();
    }

    // Writes game objects with a transform and a test component each; the sources are gone
    // before anything is loaded.
    void WriteScene(const char* fileName, std::initializer_list<SceneNode> nodes)
    {
        SerializedFileWriter writer;
        std::vector<GameObject*> made;
        // A game object is followed by its components, so in "level0" Root takes 1 to 3 (object,
        // transform, test component), Child 4 to 6 and Inactive 7 to 9.
        int64_t pathID = 1;
        for (const SceneNode& node : nodes)
        {
            // The null pointer ends the list of component class names.
            GameObject& gameObject = CreateGameObject(node.name, "Transform", "PersistentTestComponent", nullptr);
            if (node.parent != nullptr)
            {
                // Only the objects made so far are searched, so a parent must be listed before its
                // children.
                auto parent = std::find_if(made.begin(), made.end(),
                                           [&](GameObject* g) { return std::string(g->GetName()) == node.parent; });
                gameObject.QueryComponent<Transform>()->SetParent((*parent)->QueryComponent<Transform>(),
                                                                  Transform::kDefaultParentingOptions);
            }
            // Set before the file is written, so the stored object carries the node's flag.
            gameObject.SetActiveBitInternal(node.active);
            made.push_back(&gameObject);
            writer.AddObject(gameObject, pathID++);
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                writer.AddObject(*gameObject.GetComponentPtrAtIndex(i), pathID++);
        }
        WriteFixture(writer, fileName);
        // Roots only: each takes its children along.
        std::vector<GameObject*> roots;
        // All roots are picked out before any is destroyed, because destroying one also removes
        // children that "made" still points to.
        std::copy_if(made.begin(), made.end(), std::back_inserter(roots),
                     [](GameObject* g) { return g->QueryComponent<Transform>()->GetParent() == nullptr; });
        for (GameObject* root : roots)
            DestroyObjectHighLevel(root);
    }

    // The live game objects of that name.
    static std::vector<GameObject*> Find(const char* name)
    {
        // Inactive game objects are found too; the tests count on this to tell an inactive object
        // from an unloaded one.
        dynamic_array<Object*> all(kMemTempAlloc);
        Object::FindObjectsOfType(ClassID(GameObject), &all);
        std::vector<GameObject*> found;
        for (Object* object : all)
        {
            if (std::string(object->GetName()) == name)
                found.push_back(static_cast<GameObject*>(object));
        }
        return found;
    }
    static size_t Count(const char* name) { return Find(name).size(); }

    // Checks every recorded message for the expected index and for an awake receiver, then returns
    // the receivers' names. A multiset ignores the order of sending but still shows a game object
    // that was told twice.
    static std::multiset<std::string> Receivers(int levelIndex)
    {
        std::multiset<std::string> names;
        for (const LevelMessage& message : s_Messages)
        {
            EXPECT_EQ(levelIndex, message.levelIndex) << message.gameObject;
            EXPECT_TRUE(message.componentWasAwake) << message.gameObject;
            names.insert(message.gameObject);
        }
        return names;
    }

    MessageTests::ScopedMessageTables m_Tables;
    Object* m_SavedSlots[ManagerContext::kManagerCount] = {};
    std::set<int> m_Existing;
};
} // namespace

TEST_F(SceneLoadingTest, ScenesAreFoundInTheDataFolderByIndexOrName)
{
    // A scene is asked for by index with an empty name, or by name with index -1. Names match
    // without folder, extension or case: "EXTRA" finds "Assets/Extra.unity" at index 2, hence
    // "level1" and "sharedassets2.assets".
    const struct
    {
        const char* name;
        int index;
        const char* path;
        const char* sharedAssets;
        int levelIndex;
    } cases[] = {
        {"", 0, "mainData", "sharedassets0.assets", 0},
        {"", 1, "level0", "sharedassets1.assets", 1},
        {"main", -1, "level0", "sharedassets1.assets", 1},
        {"EXTRA", -1, "level1", "sharedassets2.assets", 2},
    };
    for (const auto& c : cases)
    {
        KavriStr path, sharedAssets;
        // A value that no case expects, so a call that left it unset would be noticed.
        int levelIndex = 99;
        ASSERT_TRUE(PlayerGetLevelFiles(c.name, c.index, path, sharedAssets, levelIndex)) << c.name << c.index;
        EXPECT_STREQ(c.path, path.c_str());
        EXPECT_STREQ(c.sharedAssets, sharedAssets.c_str());
        EXPECT_EQ(c.levelIndex, levelIndex);
    }
}

TEST_F(SceneLoadingTest, AScenelessNameOrIndexOrAMissingFileIsRefusedWithTheBuildSettingsMessage)
{
    // A scene is loaded first so that the checks at the end can show that the refusals left it
    // alone.
    ASSERT_TRUE(PlayerLoadLevel("", 1, false));
    s_Messages.clear();
    const struct
    {
        const char* name;
        int index;
        const char* expected;
    } cases[] = {
        {"Missing", -1, "Level 'Missing' (3) "}, // in the build settings, but no file
        {"Nowhere", -1, "Level 'Nowhere' (-1) "},
        {"", 4, "Level '' (4) "},
        {"", -7, "Level '' (-7) "},
    };
    // The bracketed number is the index the request came to: "Missing" is found at 3, "Nowhere"
    // gives -1, and 4 is one past the last scene.
    for (const auto& c : cases)
    {
        KavriTestSupport::LogCapture log;
        EXPECT_FALSE(PlayerLoadLevel(c.name, c.index, false));
        EXPECT_TRUE(log.Contains(c.expected + kNoSuchLevelText)) << log.Text();
        // The asynchronous call refuses at once with a null operation, so nothing is left pending.
        EXPECT_EQ(nullptr, PlayerLoadLevelAsync(c.name, c.index, kLoadAdditiveLevelAsync));
        EXPECT_FALSE(IsLoadingLevel());
    }
    // The level record, the scene's objects and the message log must be as they were before the
    // four refused pairs of loads.
    EXPECT_EQ(1, GetLoadedLevelIndex());
    EXPECT_EQ(1u, Count("Root"));
    EXPECT_TRUE(s_Messages.empty());
}

TEST_F(SceneLoadingTest, ASingleLoadReplacesTheSceneAndTellsTheNewOne)
{
    // Loaded by name alone: the index 1 and the path "level0" checked below are worked out from
    // the build settings.
    ASSERT_TRUE(PlayerLoadLevel("Main", -1, false));
    EXPECT_EQ(1, GetLoadedLevelIndex());
    EXPECT_STREQ("Main", GetLoadedLevelName().c_str());
    EXPECT_STREQ("level0", GetLoadedLevelPath().c_str());
    ASSERT_EQ(1u, Count("Root"));
    EXPECT_EQ(1u, Count("Inactive"));
    // Inactive game objects are not told.
    EXPECT_EQ((std::multiset<std::string>{"Root", "Child"}), Receivers(1));

    s_Messages.clear();
    // This time by index with an empty name; the recorded name "Extra" comes from the build
    // settings.
    ASSERT_TRUE(PlayerLoadLevel("", 2, false));
    EXPECT_EQ(2, GetLoadedLevelIndex());
    EXPECT_STREQ("Extra", GetLoadedLevelName().c_str());
    // The inactive root has to go too, so the unload cannot be limited to active objects.
    for (const char* gone : {"Root", "Child", "Inactive"})
        EXPECT_EQ(0u, Count(gone)) << gone;
    EXPECT_EQ(1u, Count("Other"));
    EXPECT_EQ((std::multiset<std::string>{"Other"}), Receivers(2));
}

TEST_F(SceneLoadingTest, AnAdditiveLoadKeepsTheSceneAndItsRecord)
{
    ASSERT_TRUE(PlayerLoadLevel("Main", -1, false));
    s_Messages.clear();
    ASSERT_TRUE(PlayerLoadLevel("Extra", -1, true));
    EXPECT_EQ(1u, Count("Root"));
    EXPECT_EQ(1u, Count("Other"));
    EXPECT_TRUE(Find("Other")[0]->IsActive());
    EXPECT_TRUE(s_Messages.empty());
    // The record still names the scene of the last single load, although objects of a second scene
    // are now present.
    EXPECT_EQ(1, GetLoadedLevelIndex());
    EXPECT_STREQ("level0", GetLoadedLevelPath().c_str());
}

TEST_F(SceneLoadingTest, ObjectsFlaggedToSurviveKeepWhatTheyReferenceAndTheirOwnFlags)
{
    ASSERT_TRUE(PlayerLoadLevel("Main", -1, false));
    GameObject* root = Find("Root")[0];
    AddDontDestroyOnLoad(root);
    AddDontDestroyOnLoad(root); // twice is harmless
    AddDontDestroyOnLoad(nullptr);
    // An object may be destroyed after it was flagged. The next load must cope with that entry.
    GameObject& gone = CreateGameObject("Gone", "Transform", nullptr);
    AddDontDestroyOnLoad(&gone);
    DestroyObjectHighLevel(&gone);
    // Survives through its own hide flag, without being passed to AddDontDestroyOnLoad. "Plain"
    // has neither and must go.
    GameObject& flagged = CreateGameObjectWithHideFlags("Flagged", true, kDontSaveInEditor, "Transform", nullptr);
    CreateGameObject("Plain", "Transform", nullptr);
    s_Messages.clear();

    ASSERT_TRUE(PlayerLoadLevel("Extra", -1, false));
    ASSERT_EQ(1u, Count("Root"));
    EXPECT_EQ(1u, Count("Child")); // a child of a surviving root
    EXPECT_EQ(1u, Count("Flagged"));
    EXPECT_EQ(0u, Count("Plain"));
    EXPECT_EQ(0u, Count("Inactive"));
    // Surviving must leave no mark: Root and Child end with no hide flags, while "Flagged" keeps
    // exactly the one it was made with.
    EXPECT_EQ(0, root->GetHideFlags());
    EXPECT_EQ(0, Find("Child")[0]->GetHideFlags());
    EXPECT_EQ(kDontSaveInEditor, flagged.GetHideFlags());
    // The survivors are told of the new scene too.
    EXPECT_EQ((std::multiset<std::string>{"Root", "Child", "Other"}), Receivers(2));
}

TEST_F(SceneLoadingTest, AnAsynchronousLoadIsPendingUntilItIntegrates)
{
    // The request returns before the scene is in place; the operation stays pending until the
    // preload manager finishes it.
    LoadLevelOperation* operation = PlayerLoadLevelAsync("Main", -1, kLoadLevel);
    ASSERT_NE(nullptr, operation);
    EXPECT_TRUE(IsLoadingLevel());
    GetPreloadManager().CompleteAllOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(IsLoadingLevel());
    // The caller gives up its hold only after the last look at the operation. The level record is
    // kept apart from it and can still be read.
    operation->Release();
    EXPECT_EQ(1, GetLoadedLevelIndex());
    EXPECT_EQ((std::multiset<std::string>{"Root", "Child"}), Receivers(1));
}

// Additive scenes load on the loading thread while each frame of the main thread makes and
// destroys game objects and components, as scripts do; every scene arrives whole beside what
// the frames left.
TEST_F(SceneLoadingTest, AdditiveAsynchronousLoadsIntegrateWhileFramesAddAndDestroyComponents)
{
    std::vector<LoadLevelOperation*> operations;
    for (const char* scene : {"Main", "Extra"})
    {
        operations.push_back(PlayerLoadLevelAsync(scene, -1, kLoadAdditiveLevelAsync));
        ASSERT_NE(nullptr, operations.back()) << scene;
    }
    // Lives through all frames, gaining and losing a component in each one.
    GameObject& spawner = CreateGameObject("Spawner", "Transform", nullptr);
    GameObject* previous = nullptr;
    for (int frame = 0; frame < 40; ++frame)
    {
        GameObject& made = CreateGameObject("Made", "Transform", "PersistentTestComponent", nullptr);
        KavriStr error;
        Kavri::Component* added = AddComponentByClassName(spawner, "PersistentTestComponent", &error);
        ASSERT_NE(nullptr, added) << error.c_str();
        // Destroying a component leaves its game object in place, so the spawner can take another
        // in the next frame.
        DestroyObjectHighLevel(added);
        // Each object is destroyed one frame after it was made, so 40 are made, 39 destroyed, and
        // one "Made" remains for the count below.
        if (previous != nullptr)
            DestroyObjectHighLevel(previous);
        previous = &made;
        // Gives finished loads the chance to integrate in between the frames' own changes.
        GetPreloadManager().UpdatePreloading();
    }
    // The 40 frames need not be enough for both loads, so whatever is still pending is completed
    // here.
    GetPreloadManager().CompleteAllOperations();
    for (LoadLevelOperation* operation : operations)
    {
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
    }
    EXPECT_FALSE(IsLoadingLevel());
    EXPECT_EQ(1u, Count("Root"));
    EXPECT_EQ(1u, Count("Child"));
    EXPECT_EQ(1u, Count("Other"));
    EXPECT_EQ(1u, Count("Made"));
    // Just the transform: every component added in the loop is gone again.
    EXPECT_EQ(1, spawner.GetComponentCount());
    EXPECT_TRUE(s_Messages.empty()); // additive loads send no "OnLevelWasLoaded"
}

TEST_F(SceneLoadingTest, ABundleSceneLoadsByNameAndIsRecordedUnderIt)
{
    // The name is not in the build settings, so it becomes available only once the bundle's file
    // is loaded.
    EXPECT_FALSE(IsStreamedLevelAvailable("Intro"));
    // The file of "Extra" is opened under a bundle path, so the scene "Intro" holds the game
    // object "Other". The scene's name appears twice in that path, which is how it is found by
    // name.
    ASSERT_TRUE(Manager().LoadFileStream("archive:/BuildPlayer-Intro/BuildPlayer-Intro", At("level1"), 0));
    EXPECT_TRUE(IsStreamedLevelAvailable("Intro"));
    KavriStr path, sharedAssets;
    int levelIndex = 5;
    ASSERT_TRUE(PlayerGetLevelFiles("Intro", -1, path, sharedAssets, levelIndex));
    EXPECT_STREQ("archive:/BuildPlayer-Intro/BuildPlayer-Intro", path.c_str());
    EXPECT_STREQ("archive:/BuildPlayer-Intro/BuildPlayer-Intro.sharedAssets", sharedAssets.c_str());
    // Written over the 5 set above: a bundle scene has no index in the build settings.
    EXPECT_EQ(-1, levelIndex);

    // No shared assets file was written for the bundle, and the load must succeed without one.
    ASSERT_TRUE(PlayerLoadLevel("Intro", -1, false));
    EXPECT_EQ(-1, GetLoadedLevelIndex());
    EXPECT_STREQ("Intro", GetLoadedLevelName().c_str());
    EXPECT_EQ(1u, Count("Other"));
    // The message carries the same -1 as the level record.
    EXPECT_EQ((std::multiset<std::string>{"Other"}), Receivers(-1));

    // A scene from the build replaces it and its name.
    s_Messages.clear();
    ASSERT_TRUE(PlayerLoadLevel("Main", -1, false));
    // The name recorded for the bundle scene must not outlive it; the build's own name takes over.
    EXPECT_STREQ("Main", GetLoadedLevelName().c_str());
}

// A loaded level finds the current quality level applied again, whatever changed the values the
// level applies in the meantime.
TEST_F(SceneLoadingTest, ALoadedLevelGetsTheQualityLevelAppliedAgain)
{
    auto* quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
    quality->Reset();
    // SetUp left this slot empty, so the test supplies the quality settings to be applied.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    quality->SetAnisotropicTextures(2);
    // Moves the live limit away from the 2 set through the quality level. Only applying the level
    // again during the load can bring it back.
    Texture::SetAnisoLimit(0);
    ASSERT_TRUE(PlayerLoadLevel("Main", -1, false));
    EXPECT_EQ(2, Texture::GetAnisoLimit());
    // The limit belongs to the class and not to an object, so destroying the test's objects would
    // not undo it.
    Texture::ResetClassState();
}
