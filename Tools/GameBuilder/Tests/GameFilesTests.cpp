// The files the game builder writes, read back by the player's own persistent manager: the same
// game objects, hierarchy, transforms, components and manager values come out; and the layouts
// it describes by itself are the ones the engine's classes describe, so they load on the fast,
// type-tree-free path.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Settings/GraphicsSettings.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/ManagerWriters.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/SceneWriter.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"

namespace
{
// The parent is an index into the scene's object list, and -1 makes the object a root. An index
// refers to an object pushed earlier, so the order of the push_back calls in MakeGame matters.
// Fields not set here keep the description's defaults.
GameObjectDescription MakeObject(const char* name, int parent = -1)
{
    GameObjectDescription object;
    object.name = name;
    object.parent = parent;
    return object;
}

// The class goes into the namespace "Game", so a reference to a script made here has to name it in
// full, as in "Game.Alpha".
ScriptComponentDescription MakeScript(const char* className, bool enabled = true)
{
    ScriptComponentDescription script;
    script.className = className;
    script.nameSpace = "Game";
    script.enabled = enabled;
    // One float field gives the component some data of its own behind the common part. The layout
    // test overwrites the field list of the scripts that need references instead.
    ScriptFieldValue speed;
    speed.name = "speed";
    speed.value.kind = ScriptValue::kFloat;
    speed.value.number = 2.5;
    script.fields.push_back(speed);
    return script;
}

// Two scenes: a root with two children (one inactive, with a disabled script) and a grandchild;
// the second scene's object runs the same script from the level file.
GameDescription MakeGame()
{
    GameDescription game;
    game.companyName = "Studio";
    game.productName = "Game";
    game.tags = {"Enemy"};
    game.scriptSources = {"/unused/A.cs"};
    // The three time values differ from one another, so a writer that swapped two of them would
    // fail when the time manager is read back.
    game.settings.fixedTimestep = 0.01f;
    game.settings.maximumAllowedTimestep = 0.25f;
    game.settings.timeScale = 0.5f;

    SceneDescription main;
    main.name = "Main";
    // The objects land at index 0 (Root), 1 (Left), 2 (Right) and 3 (Leaf). The parent arguments
    // below count on these positions, so inserting an object in between means renumbering them.
    GameObjectDescription root = MakeObject("Root");
    root.layer = 9;
    root.tag = "Player";
    root.position[0] = 1;
    root.position[1] = 2;
    root.position[2] = 3;
    // Index 1 is y and index 3 is w. The pair forms a unit quaternion, 0.36 + 0.64 = 1, so
    // normalizing it would not change the values the test compares.
    root.rotation[1] = 0.6f;
    root.rotation[3] = 0.8f;
    // Only z is changed. The test expects (1, 1, 4) back, which also checks that the untouched
    // axes default to 1 rather than 0.
    root.scale[2] = 4;
    main.objects.push_back(root);
    GameObjectDescription left = MakeObject("Left", 0);
    left.active = false;
    left.tag = "Enemy";
    left.scripts.push_back(MakeScript("Mover", false));
    main.objects.push_back(left);
    GameObjectDescription right = MakeObject("Right", 0);
    right.hasCamera = true;
    right.camera.clearFlags = 2;
    right.camera.fieldOfView = 35;
    right.camera.depth = 3;
    right.camera.cullingMask = 0x30;
    // Index 2 of the viewport is its width, read back through GetNormalizedViewportRect().
    right.camera.viewport[2] = 0.5f;
    right.camera.enabled = false;
    main.objects.push_back(right);
    // Parent 2 is Right, which puts Leaf two levels below Root.
    main.objects.push_back(MakeObject("Leaf", 2));
    game.scenes.push_back(main);

    SceneDescription second;
    second.name = "Second";
    GameObjectDescription lone = MakeObject("Lone");
    // Mover is used in the first scene too, so its script asset has to be shared between the
    // files: three script components in the game, but two script assets.
    lone.scripts.push_back(MakeScript("Mover"));
    lone.scripts.push_back(MakeScript("Spinner"));
    lone.hasCamera = true;
    second.objects.push_back(lone);
    game.scenes.push_back(second);

    QualityLevelDescription low, high;
    low.name = "Low";
    low.shadowCascades = 2;
    high.name = "High";
    high.antiAliasing = 4;
    high.shadowDistance = 90;
    game.quality.levels = {low, high};
    // The index picks the second level, High, so the current level's values read back as 4 for
    // anti-aliasing and 90 for shadow distance.
    game.quality.current = 1;
    return game;
}

// Each test gets its own freshly written game folder: the first scene and the managers in
// "mainData", the second scene in "level0". The helpers load objects from those files on demand
// through the base fixture's Manager(), so a test that wants an object must first ask for it by
// file.
class GameFilesTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        // The player's classes (the time manager, the settings) join the core registration.
        RegisterPlayerCoreClasses();
        PersistentManagerTest::SetUp();
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against files
        // that were only partly written. The writer's own error text becomes the failure message.
        ASSERT_TRUE(WriteGameFiles(MakeGame(), m_Folder.Path(), error)) << error;
    }
    // Destroys whatever the test loaded from the two files before the base fixture is torn down. A
    // test that loads from another scene file needs that file's name added to the list here.
    void TearDown() override
    {
        for (const char* file : {"mainData", "level0"})
        {
            // The ids are gathered in a local set first, so destroying objects cannot disturb the
            // collection being walked.
            std::set<int32_t> loaded;
            Manager().GetLoadedInstanceIDsAtPath(KavriStr(file), loaded);
            for (int32_t id : loaded)
                DestroySingleObject(Object::IDToPointer(id));
        }
        PersistentManagerTest::TearDown();
    }

    // Every game object of the file by name, loaded through the persistent manager after the
    // script assets (as the player has them in memory before it loads any scene).
    std::map<std::string, Kavri::GameObject*> LoadGameObjects(const char* file)
    {
        // Names are the keys, so two objects with the same name would collapse into one entry.
        // Scenes used with this helper need unique names, and the tests check the map's size
        // before they rely on it.
        std::map<std::string, Kavri::GameObject*> objects;
        dynamic_array<int64_t> scripts(kMemTempAlloc);
        dynamic_array<int32_t> scriptClassIDs(kMemTempAlloc);
        // The two arrays run in parallel: entry i of one is the file id and entry i of the other
        // its class. Scripts are listed from "mainData" even when the scene asked for is "level0",
        // because that is where the assets live.
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), scripts, scriptClassIDs);
        for (size_t i = 0; i < scripts.size(); ++i)
        {
            if (scriptClassIDs[i] == ClassID(MonoScript))
                PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), scripts[i]));
        }
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr(file), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            // Entries of other classes are not requested here; the tests reach transforms, cameras
            // and scripts through their game object.
            if (classIDs[i] != ClassID(GameObject))
                continue;
            const int instanceID = Manager().GetInstanceIDFromPathAndFileID(KavriStr(file), pathIDs[i]);
            auto* object = dynamic_pptr_cast<Kavri::GameObject>(PPtrToObject(instanceID));
            // An object that fails to load is left out of the map, so it shows up as a wrong count
            // or as an exception from at(), not as a null pointer inside a test.
            if (object != nullptr)
                objects[object->GetName()] = object;
        }
        return objects;
    }
    // Returns the first entry of the class in the file's own order, loading only that one. The
    // result is null when the file holds no such class, which is why callers cast it and then
    // assert that it is not null.
    Object* LoadFirstOfClass(const char* file, int classID)
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr(file), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            if (classIDs[i] == classID)
                return PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr(file), pathIDs[i]));
        }
        return nullptr;
    }
    // Relies on the transform being component 0 of every game object. The cast is unchecked, so a
    // change in the component order would have to be followed here.
    static Transform& TransformOf(Kavri::GameObject& object)
    {
        return static_cast<Transform&>(object.GetComponentAtIndex(0));
    }
};
} // namespace

TEST_F(GameFilesTest, TheFirstSceneReadsBackWithItsHierarchyAndValues)
{
    // The capture has to exist before the load, since the messages checked at the end are logged
    // while the objects are being read.
    KavriTestSupport::LogCapture log;
    std::map<std::string, Kavri::GameObject*> objects = LoadGameObjects("mainData");
    // Root, Left, Right and Leaf: an inactive object is written and loaded like any other.
    ASSERT_EQ(4u, objects.size());
    Kavri::GameObject& root = *objects.at("Root");
    EXPECT_EQ(9u, root.GetLayer());
    // "Player" is not among the game's own tags; it resolves to a built-in tag value.
    EXPECT_EQ(uint32_t(kPlayerTag), root.GetTag());
    EXPECT_TRUE(root.IsSelfActive());
    const Transform& rootTransform = TransformOf(root);
    EXPECT_EQ(Vector3f(1, 2, 3), rootTransform.GetLocalPosition());
    EXPECT_FLOAT_EQ(0.6f, rootTransform.GetLocalRotation().y);
    EXPECT_FLOAT_EQ(0.8f, rootTransform.GetLocalRotation().w);
    EXPECT_EQ(Vector3f(1, 1, 4), rootTransform.GetLocalScale());
    EXPECT_EQ(nullptr, rootTransform.GetParent());
    ASSERT_EQ(2, rootTransform.GetChildrenCount());
    // Comparing addresses proves that the hierarchy and the components lead to the same transform
    // instances, and that children keep the scene's order.
    EXPECT_EQ(&TransformOf(*objects.at("Left")), &rootTransform.GetChild(0));
    EXPECT_EQ(&TransformOf(*objects.at("Right")), &rootTransform.GetChild(1));
    EXPECT_EQ(&TransformOf(*objects.at("Right")), TransformOf(*objects.at("Leaf")).GetParent());

    Kavri::GameObject& left = *objects.at("Left");
    EXPECT_FALSE(left.IsSelfActive());
    // "Enemy" is the first entry of the game's tag list, so it gets the first user tag value.
    EXPECT_EQ(uint32_t(kFirstUserTag), left.GetTag());
    ASSERT_EQ(2, left.GetComponentCount());
    EXPECT_EQ(ClassID(MonoBehaviour), left.GetComponentClassIDAtIndex(1));
    // The enabled flag belongs to Behaviour, so the check needs no knowledge of the script's
    // class.
    auto* script = dynamic_pptr_cast<Behaviour>(left.GetComponentPtrAtIndex(1));
    ASSERT_NE(nullptr, script);
    EXPECT_FALSE(script->GetEnabled());
    EXPECT_EQ(&left, script->GetGameObjectPtr());
    // Nothing was read short or long. (Without a scripting runtime the script components find no
    // class for their script: that warning is expected.)
    EXPECT_FALSE(log.Contains("Read ")) << log.Text();
    EXPECT_FALSE(log.Contains("Recursive")) << log.Text();
}

TEST_F(GameFilesTest, CamerasAndQualityLevelsReadBack)
{
    KavriTestSupport::LogCapture log;
    std::map<std::string, Kavri::GameObject*> objects = LoadGameObjects("mainData");
    Kavri::GameObject& right = *objects.at("Right");
    ASSERT_EQ(2, right.GetComponentCount());
    auto* camera = dynamic_pptr_cast<Camera>(right.GetComponentPtrAtIndex(1));
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(&right, camera->GetGameObjectPtr());
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_EQ(2u, camera->GetClearFlags());
    EXPECT_FLOAT_EQ(35.0f, camera->GetFov());
    EXPECT_FLOAT_EQ(3.0f, camera->GetDepth());
    EXPECT_EQ(0x30u, camera->GetCullingMask());
    EXPECT_FLOAT_EQ(0.5f, camera->GetNormalizedViewportRect().width);
    // MakeGame sets neither the near plane nor the stereo separation, so these two lines check the
    // defaults that reach the file.
    EXPECT_FLOAT_EQ(0.3f, camera->GetNear());
    EXPECT_FLOAT_EQ(0.022f, camera->GetStereoSeparation());

    auto* quality = dynamic_pptr_cast<QualitySettings>(LoadFirstOfClass("mainData", ClassID(QualitySettings)));
    ASSERT_NE(nullptr, quality);
    ASSERT_EQ(2, quality->GetQualitySettingsCount());
    EXPECT_EQ(1, quality->GetCurrentIndex());
    EXPECT_EQ("Low", quality->GetQualityForIndex(0).name);
    EXPECT_EQ(2, quality->GetQualityForIndex(0).shadowCascades);
    EXPECT_EQ(4, quality->GetCurrent().antiAliasing);
    EXPECT_FLOAT_EQ(90.0f, quality->GetShadowDistance());
    EXPECT_FALSE(log.Contains("Read ")) << log.Text();
}

TEST_F(GameFilesTest, ALevelFileHoldsItsSceneAndReachesTheScriptsInMainData)
{
    std::map<std::string, Kavri::GameObject*> objects = LoadGameObjects("level0");
    ASSERT_EQ(1u, objects.size());
    Kavri::GameObject& lone = *objects.at("Lone");
    // The camera comes between the transform and the scripts.
    ASSERT_EQ(4, lone.GetComponentCount());
    EXPECT_EQ(ClassID(Camera), lone.GetComponentClassIDAtIndex(1));
    EXPECT_EQ(ClassID(MonoBehaviour), lone.GetComponentClassIDAtIndex(3));
    // Starts at 1 because the transform at index 0 is not a Behaviour. The camera and both scripts
    // are, so one loop covers them.
    for (int i = 1; i < 4; ++i)
    {
        auto* script = dynamic_pptr_cast<Behaviour>(lone.GetComponentPtrAtIndex(i));
        ASSERT_NE(nullptr, script);
        EXPECT_TRUE(script->GetEnabled());
        EXPECT_EQ(&lone, script->GetGameObjectPtr());
    }
    SerializedFile* level = Manager().GetSerializedFile(KavriStr("level0"));
    ASSERT_NE(nullptr, level);
    ASSERT_EQ(1u, level->GetExternals().size());
    EXPECT_EQ("mainData", level->GetExternals()[0].pathName);
    // Each script's components refer to its asset in "mainData" through the script table.
    ASSERT_EQ(2u, level->GetScriptTypes().size());
    for (const LocalSerializedObjectIdentifier& script : level->GetScriptTypes())
    {
        // File index 0 stands for the file itself and externals count from 1, so 1 means the first
        // external, "mainData", which sits at position 0 of GetExternals().
        EXPECT_EQ(1, script.localSerializedFileIndex);
        EXPECT_EQ(ClassID(MonoScript),
                  Manager().GetSerializedClassID(KavriStr("mainData"), script.localIdentifierInFile));
    }
}

TEST_F(GameFilesTest, TheManagersCarryTheGamesSettings)
{
    auto* time = dynamic_pptr_cast<TimeManager>(LoadFirstOfClass("mainData", ClassID(TimeManager)));
    ASSERT_NE(nullptr, time);
    EXPECT_FLOAT_EQ(0.01f, time->GetFixedDeltaTime());
    EXPECT_FLOAT_EQ(0.25f, time->GetMaximumDeltaTime());
    EXPECT_FLOAT_EQ(0.5f, time->GetTimeScale());

    auto* tags = dynamic_pptr_cast<TagManager>(LoadFirstOfClass("mainData", ClassID(TagManager)));
    ASSERT_NE(nullptr, tags);
    EXPECT_EQ(int(kFirstUserTag), tags->StringToTag("Enemy"));
    EXPECT_EQ(int(kPlayerTag), tags->StringToTag("Player"));

    // The deferred paths' light shaders are the two built-in ones.
    auto* graphics = dynamic_pptr_cast<GraphicsSettings>(LoadFirstOfClass("mainData", ClassID(GraphicsSettings)));
    ASSERT_NE(nullptr, graphics);
    // Comparing instance ids is enough to show that both references are set and distinct, without
    // touching the shaders themselves.
    const int deferredShader = graphics->GetDeferred().m_Shader.GetInstanceID();
    const int prePassShader = graphics->GetLegacyDeferred().m_Shader.GetInstanceID();
    EXPECT_NE(0, deferredShader);
    EXPECT_NE(0, prePassShader);
    EXPECT_NE(deferredShader, prePassShader);
    EXPECT_EQ(1, graphics->GetDeferred().m_Mode);

    // The global managers come first, in the order of the manager context's slots.
    dynamic_array<int64_t> pathIDs(kMemTempAlloc);
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
    // After the 18 managers come the two script assets, Mover and Spinner, and then the first
    // scene, where Root's game object is followed directly by its transform.
    const int expected[] = {
        ClassID(PlayerSettings),   ClassID(InputManager),      ClassID(TagManager),
        ClassID(AudioManager),     ClassID(ScriptMapper),      ClassID(MonoManager),
        ClassID(GraphicsSettings), ClassID(TimeManager),       ClassID(DelayedCallManager),
        ClassID(PhysicsManager),   ClassID(BuildSettings),     ClassID(QualitySettings),
        ClassID(ResourceManager),  ClassID(NetworkManager),    ClassID(MasterServerInterface),
        ClassID(NavMeshAreas),     ClassID(Physics2DSettings), ClassID(RuntimeInitializeOnLoadManager),
        ClassID(MonoScript),       ClassID(MonoScript),        ClassID(GameObject),
        ClassID(Transform)};
    // Ties the list to the engine's own slot names, so a slot that is reordered or inserted fails
    // here by name. The slot count must stay within the list's length.
    for (size_t slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        EXPECT_STREQ(GetManagerContextSlotName(int(slot)), Object::ClassIDToString(expected[slot]).c_str());
    // More objects follow the listed ones, so the size is only a lower bound; the assertion keeps
    // the loop below from reading past the end.
    ASSERT_GE(classIDs.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(expected[i], classIDs[i]) << "entry " << i;
}

TEST_F(GameFilesTest, TheDescribedLayoutsAreTheEnginesOwn)
{
    // Called for its loading alone; the returned map is not needed.
    LoadGameObjects("mainData");
    // Only the classes listed are compared, so a further class that the builder describes must be
    // added here to be covered.
    ExpectEngineLayouts("mainData", {ClassID(GameObject), ClassID(Transform), ClassID(TimeManager), ClassID(TagManager),
                                     ClassID(PlayerSettings), ClassID(BuildSettings), ClassID(MonoScript),
                                     ClassID(RuntimeInitializeOnLoadManager), ClassID(Camera), ClassID(QualitySettings),
                                     ClassID(GraphicsSettings)});
}

// Needs no fixture, since LayOutScene only assigns ids and nothing is written or loaded.
TEST(SceneLayout, ScriptComponentsFollowTheGameObjectsInSceneOrderWhateverTheyReferTo)
{
    // Three objects: "A" with a script referring to "C"'s script and to itself, "B" with two
    // scripts (the second referring to "A"'s), "C" with one.
    SceneDescription scene;
    scene.objects = {MakeObject("A"), MakeObject("B"), MakeObject("C")};
    // The target is given as an object name plus a full class name, so it can point at a component
    // whose id has not been assigned yet.
    auto reference = [](const char* field, const char* object, const char* className) {
        ScriptFieldValue value;
        value.name = field;
        value.value.kind = ScriptValue::kScriptReference;
        value.value.text = object;
        value.value.elementClass = className;
        return value;
    };
    scene.objects[0].scripts = {MakeScript("Alpha")};
    // One reference points forward to a later object and one points back at its own component;
    // neither may change the order of the ids.
    scene.objects[0].scripts[0].fields = {reference("next", "C", "Game.Gamma"), reference("self", "A", "Game.Alpha")};
    scene.objects[1].scripts = {MakeScript("Beta"), MakeScript("Delta")};
    scene.objects[1].scripts[1].fields = {reference("first", "A", "Game.Alpha")};
    scene.objects[2].scripts = {MakeScript("Gamma")};

    const SceneLayout layout = LayOutScene(scene, 10);
    // Numbering starts at the given 10 and each game object takes two ids, so three objects fill
    // 10 to 15 and the first script gets 16.
    EXPECT_EQ((std::vector<int64_t>{10, 12, 14}), layout.gameObjects);
    // The player resolves references between script components in either order.
    EXPECT_EQ((std::vector<std::vector<int64_t>>{{16}, {17, 18}, {19}}), layout.scripts);
    // The end is one past the last id used: 10 + 3 * 2 + 4 scripts = 20, the first id free for
    // whatever follows the scene.
    EXPECT_EQ(20, layout.end);
}
