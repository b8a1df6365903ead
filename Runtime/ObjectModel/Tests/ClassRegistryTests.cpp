#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/TextureClasses.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Tests/ClassRegistryTestSupport.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"

// The texture stand-ins serve as plain asset classes here.
using PlaceholderTextures::Cubemap;
using PlaceholderTextures::Texture;
using PlaceholderTextures::Texture2D;

using namespace ObjectModelTests;

namespace
{
// Every class the object model registers alone: class ID, registered name, base class ID and
// kind. The class IDs are the type IDs of the file format. The core classes of the layers above
// (TimeManager 5, DelayedCallManager 98, MonoManager 116, PlayerSettings 129, BuildSettings 141,
// ResourceManager 147, PreloadData 150) are checked by those layers' tests, which register them; MonoBehaviour and
// MonoScript are stand-ins here until the scripting host hands in its own.
const ClassRow kClassTable[] = {
    {0, "Object", -1, kAbstract},
    {1, "GameObject", 18, kPlain},
    {2, "Component", 18, kPlain},
    {3, "LevelGameManager", 9, kAbstract},
    {4, "Transform", 2, kPlain},
    {6, "GlobalGameManager", 9, kAbstract},
    {8, "Behaviour", 2, kAbstract},
    {9, "GameManager", 0, kAbstract},
    {11, "AudioManager", 6, kPlain},
    {12, "ParticleAnimator", 2, kPlain},
    {13, "InputManager", 6, kPlain},
    {15, "EllipsoidParticleEmitter", 88, kPlain},
    {18, "EditorExtension", 0, kPlain},
    {19, "Physics2DSettings", 6, kPlain},
    {20, "Camera", 8, kSealed},
    {21, "Material", 130, kPlain},
    {23, "MeshRenderer", 25, kSealed},
    {25, "Renderer", 2, kAbstract},
    {26, "ParticleRenderer", 25, kPlain},
    {27, "Texture", 130, kAbstract},
    {28, "Texture2D", 27, kPlain},
    {29, "SceneSettings", 3, kPlain},
    {30, "GraphicsSettings", 6, kPlain},
    {33, "MeshFilter", 2, kPlain},
    {41, "OcclusionPortal", 2, kPlain},
    {43, "Mesh", 130, kPlain},
    {45, "Skybox", 8, kPlain},
    {47, "QualitySettings", 6, kPlain},
    {48, "Shader", 49, kPlain},
    {49, "TextAsset", 130, kPlain},
    {50, "Rigidbody2D", 2, kSealed},
    {53, "Collider2D", 8, kAbstract},
    {54, "Rigidbody", 2, kSealed},
    {55, "PhysicsManager", 6, kPlain},
    {56, "Collider", 2, kAbstract},
    {57, "Joint", 2, kAbstract},
    {58, "CircleCollider2D", 53, kSealed},
    {59, "HingeJoint", 57, kSealed},
    {60, "PolygonCollider2D", 53, kSealed},
    {61, "BoxCollider2D", 53, kSealed},
    {62, "PhysicsMaterial2D", 130, kPlain},
    {64, "MeshCollider", 56, kSealed},
    {65, "BoxCollider", 56, kSealed},
    {68, "EdgeCollider2D", 53, kSealed},
    {72, "ComputeShader", 130, kPlain},
    {74, "AnimationClip", 207, kPlain},
    {75, "ConstantForce", 8, kPlain},
    {76, "WorldParticleCollider", 2, kPlain},
    {78, "TagManager", 6, kPlain},
    {81, "AudioListener", 180, kPlain},
    {82, "AudioSource", 180, kPlain},
    {83, "AudioClip", 271, kPlain},
    {84, "RenderTexture", 27, kPlain},
    {87, "MeshParticleEmitter", 88, kPlain},
    {88, "ParticleEmitter", 2, kAbstract},
    {89, "Cubemap", 28, kPlain},
    {90, "Avatar", 130, kPlain},
    {91, "AnimatorController", 93, kPlain},
    {92, "GUILayer", 8, kPlain},
    {93, "RuntimeAnimatorController", 130, kAbstract},
    {94, "ScriptMapper", 6, kPlain},
    {95, "Animator", 8, kPlain},
    {96, "TrailRenderer", 25, kPlain},
    {102, "TextMesh", 2, kPlain},
    {104, "RenderSettings", 3, kPlain},
    {108, "Light", 8, kSealed},
    {109, "CGProgram", 49, kPlain},
    {111, "Animation", 8, kSealed},
    {114, "MonoBehaviour", 8, kSealed},
    {115, "MonoScript", 49, kPlain},
    {117, "Texture3D", 27, kPlain},
    {119, "Projector", 8, kPlain},
    {120, "LineRenderer", 25, kPlain},
    {121, "Flare", 130, kPlain},
    {122, "Halo", 8, kPlain},
    {123, "LensFlare", 8, kPlain},
    {124, "FlareLayer", 8, kPlain},
    {125, "HaloLayer", 8, kPlain},
    {126, "NavMeshAreas", 6, kPlain},
    {127, "HaloManager", 3, kPlain},
    {128, "Font", 130, kPlain},
    {130, "NamedObject", 18, kAbstract},
    {131, "GUITexture", 133, kPlain},
    {132, "GUIText", 133, kPlain},
    {133, "GUIElement", 8, kAbstract},
    {134, "PhysicMaterial", 130, kPlain},
    {135, "SphereCollider", 56, kSealed},
    {136, "CapsuleCollider", 56, kSealed},
    {137, "SkinnedMeshRenderer", 25, kPlain},
    {138, "FixedJoint", 57, kSealed},
    {142, "AssetBundle", 130, kPlain},
    {143, "CharacterController", 56, kSealed},
    {144, "CharacterJoint", 57, kSealed},
    {145, "SpringJoint", 57, kSealed},
    {146, "WheelCollider", 56, kSealed},
    {148, "NetworkView", 8, kPlain},
    {149, "NetworkManager", 6, kPlain},
    {152, "MovieTexture", 237, kPlain},
    {153, "ConfigurableJoint", 57, kSealed},
    {154, "TerrainCollider", 56, kPlain},
    {155, "MasterServerInterface", 6, kPlain},
    {156, "TerrainData", 130, kPlain},
    {157, "LightmapSettings", 3, kPlain},
    {158, "WebCamTexture", 27, kPlain},
    {164, "AudioReverbFilter", 181, kPlain},
    {165, "AudioHighPassFilter", 181, kPlain},
    {166, "AudioChorusFilter", 181, kPlain},
    {167, "AudioReverbZone", 8, kPlain},
    {168, "AudioEchoFilter", 181, kPlain},
    {169, "AudioLowPassFilter", 181, kPlain},
    {170, "AudioDistortionFilter", 181, kPlain},
    {171, "SparseTexture", 27, kPlain},
    {180, "AudioBehaviour", 8, kAbstract},
    {181, "AudioFilter", 8, kAbstract},
    {182, "WindZone", 8, kPlain},
    {183, "Cloth", 8, kSealed},
    {184, "SubstanceArchive", 130, kPlain},
    {185, "ProceduralMaterial", 21, kPlain},
    {186, "ProceduralTexture", 27, kPlain},
    {191, "OffMeshLink", 8, kPlain},
    {192, "OcclusionArea", 2, kPlain},
    {193, "Tree", 2, kSealed},
    {194, "NavMeshObsolete", 130, kPlain},
    {195, "NavMeshAgent", 8, kPlain},
    {196, "NavMeshSettings", 3, kPlain},
    {198, "ParticleSystem", 2, kPlain},
    {199, "ParticleSystemRenderer", 25, kPlain},
    {200, "ShaderVariantCollection", 130, kPlain},
    {205, "LODGroup", 2, kPlain},
    {207, "Motion", 130, kAbstract},
    {208, "NavMeshObstacle", 8, kPlain},
    {212, "SpriteRenderer", 25, kSealed},
    {213, "Sprite", 130, kPlain},
    {215, "ReflectionProbe", 8, kSealed},
    {218, "Terrain", 8, kPlain},
    {220, "LightProbeGroup", 8, kPlain},
    {221, "AnimatorOverrideController", 93, kPlain},
    {222, "CanvasRenderer", 2, kSealed},
    {223, "Canvas", 8, kSealed},
    {224, "RectTransform", 4, kSealed},
    {225, "CanvasGroup", 8, kSealed},
    {226, "BillboardAsset", 130, kPlain},
    {227, "BillboardRenderer", 25, kSealed},
    {228, "SpeedTreeWindAsset", 130, kPlain},
    {229, "AnchoredJoint2D", 230, kAbstract},
    {230, "Joint2D", 8, kAbstract},
    {231, "SpringJoint2D", 229, kSealed},
    {232, "DistanceJoint2D", 229, kSealed},
    {233, "HingeJoint2D", 229, kSealed},
    {234, "SliderJoint2D", 229, kSealed},
    {235, "WheelJoint2D", 229, kSealed},
    {237, "BaseVideoTexture", 27, kAbstract},
    {238, "NavMeshData", 130, kPlain},
    {240, "AudioMixer", 130, kPlain},
    {246, "PhysicsUpdateBehaviour2D", 8, kAbstract},
    {247, "ConstantForce2D", 246, kSealed},
    {248, "Effector2D", 8, kAbstract},
    {249, "AreaEffector2D", 248, kSealed},
    {250, "PointEffector2D", 248, kSealed},
    {251, "PlatformEffector2D", 248, kSealed},
    {252, "SurfaceEffector2D", 248, kSealed},
    {258, "LightProbes", 130, kPlain},
    {271, "SampleClip", 130, kPlain},
    {272, "AudioMixerSnapshot", 130, kPlain},
    {273, "AudioMixerGroup", 130, kPlain},
    {280, "NScreenBridge", 0, kPlain},
    {290, "AssetBundleManifest", 130, kPlain},
    {300, "RuntimeInitializeOnLoadManager", 6, kPlain},
};

class ClassRegistry : public ::testing::Test
{
protected:
    void SetUp() override { EnsureObjectModelInitialized(); }
};

TEST_F(ClassRegistry, EveryClassIsRegisteredWithItsNameBaseAndFlags)
{
    ASSERT_EQ(168u, sizeof(kClassTable) / sizeof(kClassTable[0]));
    int registered = 0;
    for (int classID = 0; classID < Object::ms_MaxClassID; ++classID)
        registered += Object::ClassIDToRTTI(classID) != nullptr ? 1 : 0;
    EXPECT_EQ(168, registered);
    for (const ClassRow& row : kClassTable)
        ExpectClassRegisteredAs(row);
}

TEST_F(ClassRegistry, EveryConcreteClassProducesAnObjectOfItsOwnClass)
{
    for (const ClassRow& row : kClassTable)
        ExpectClassProducesItsOwnObjects(row);
}

TEST_F(ClassRegistry, CoreClassesOfTheLayersAboveAreLeftOutUntilTheyAreHandedIn)
{
    const int aboveClassIDs[] = {5, 98, 116, 129, 141, 147, 150};
    for (int classID : aboveClassIDs)
    {
        EXPECT_EQ(nullptr, Object::ClassIDToRTTI(classID)) << classID;
        EXPECT_EQ(nullptr, Object::Produce(classID)) << classID;
    }
}

TEST_F(ClassRegistry, DerivedFromQueriesFollowTheBaseChain)
{
    struct Case
    {
        int derived;
        int base;
        bool expected;
    };
    const Case cases[] = {
        {ClassID(Texture2D), ClassID(NamedObject), true},
        {ClassID(NamedObject), ClassID(Texture2D), false},
        {ClassID(Cubemap), ClassID(Texture), true},
        {ClassID(RectTransform), ClassID(Component), true},
        {ClassID(AudioClip), ClassID(SampleClip), true},
        {ClassID(Camera), ClassID(Renderer), false},
        {ClassID(GameObject), ClassID(Component), false},
        {7, ClassID(Object), false},   // not a registered class
        {301, ClassID(Object), false}, // outside every table
        {ClassID(Object), 301, false},
        {-1, ClassID(Object), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Object::IsDerivedFromClassID(c.derived, c.base)) << c.derived << " from " << c.base;

    std::vector<int> renderers;
    Object::FindAllDerivedClasses(ClassID(Renderer), renderers, true);
    EXPECT_EQ((std::vector<int>{23, 26, 96, 120, 137, 199, 212, 227}), renderers);

    std::vector<int> withAbstract;
    Object::FindAllDerivedClasses(ClassID(Collider2D), withAbstract, false);
    EXPECT_EQ((std::vector<int>{53, 58, 60, 61, 68}), withAbstract);

    std::vector<int> none;
    Object::FindAllDerivedClasses(7, none, false);
    EXPECT_TRUE(none.empty());

    ScopedObject<Texture2D> texture;
    EXPECT_TRUE(texture->IsDerivedFrom(ClassID(Texture)));
    EXPECT_TRUE(texture->IsDerivedFrom<NamedObject>());
    EXPECT_FALSE(texture->IsDerivedFrom<Kavri::Component>());
}

TEST_F(ClassRegistry, NameQueriesAreExactAndCaseSensitive)
{
    struct Case
    {
        const char* name;
        int expected;
    };
    const Case cases[] = {
        {"GameObject", 1}, {"gameobject", -1}, {"GAMEOBJECT", -1}, {"GameObject ", -1},
        {"Texture2D", 28}, {"Object", 0},      {"", -1},           {"PPtr<Texture2D>", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Object::StringToClassID(c.name)) << "'" << c.name << "'";
    EXPECT_EQ(1, Object::StringToClassID(KavriStr("GameObject")));
    EXPECT_EQ(-1, Object::StringToClassID(static_cast<const char*>(nullptr)));

    EXPECT_EQ("", Object::ClassIDToString(7));
    EXPECT_EQ(0, Object::GetSuperClassID(7));
    EXPECT_EQ(0, Object::GetSuperClassID(ClassID(Object)));
    EXPECT_EQ(ClassID(Texture), Object::GetSuperClassID(ClassID(Texture2D)));
    EXPECT_FALSE(Object::IsClassIDSealed(7));
    EXPECT_TRUE(Object::IsValidClassID(300));
    EXPECT_FALSE(Object::IsValidClassID(301));
    EXPECT_FALSE(Object::IsValidClassID(-1));
}

TEST_F(ClassRegistry, StaticMembersNameTheClass)
{
    EXPECT_EQ(28, Texture2D::GetClassIDStatic());
    EXPECT_STREQ("Texture2D", Texture2D::GetClassStringStatic());
    EXPECT_STREQ("PPtr<Texture2D>", Texture2D::GetPPtrTypeString());
    EXPECT_STREQ("PPtr<Object>", Object::GetPPtrTypeString());
    EXPECT_STREQ("PPtr<EditorExtension>", EditorExtension::GetPPtrTypeString());
    EXPECT_STREQ("PPtr<GameObject>", Kavri::GameObject::GetPPtrTypeString());
    EXPECT_STREQ("PPtr<NamedObject>", NamedObject::GetPPtrTypeString());
    EXPECT_EQ(nullptr, NamedObject::PRODUCE(kMemBaseObject, kCreationDefault));
}

TEST_F(ClassRegistry, ProducingAnAbstractOrUnknownClassGivesNullAndTakesNoInstanceID)
{
    ScopedObject<Kavri::GameObject> before;
    EXPECT_EQ(nullptr, Object::Produce(ClassID(GameManager)));
    EXPECT_EQ(nullptr, Object::Produce(ClassID(Renderer)));
    EXPECT_EQ(nullptr, Object::Produce(ClassID(Object)));
    EXPECT_EQ(nullptr, Object::Produce(7));
    EXPECT_EQ(nullptr, Object::Produce(1000));
    ScopedObject<Kavri::GameObject> after;
    EXPECT_EQ(before.GetInstanceID() - 2, after.GetInstanceID());
}

TEST_F(ClassRegistry, ProduceWithAPresetInstanceIDRegistersAsTheModeSays)
{
    struct Case
    {
        ObjectCreationMode mode;
        int instanceID;
        bool inTable;
    };
    const Case cases[] = {
        {kCreationDefault, 900002, true},
        {kCreationFromLoadingThread, 900004, false},
        {kCreationWithoutLock, 900006, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Object* object = Object::Produce(ClassID(Texture2D), c.instanceID, kMemBaseObject, c.mode);
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(c.instanceID, object->GetInstanceID());
        EXPECT_EQ(ClassID(Texture2D), object->GetClassID());
        EXPECT_EQ(c.inTable ? object : nullptr, Object::IDToPointer(c.instanceID));
        if (!c.inTable)
            Object::RegisterInstanceID(object); // as the persistent manager does later
        EXPECT_EQ(object, Object::IDToPointer(c.instanceID));
        DestroySingleObject(object);
        EXPECT_EQ(nullptr, Object::IDToPointer(c.instanceID));
    }
}

TEST_F(ClassRegistry, NewRunTimeObjectsOfEveryModeTakeTheNextID)
{
    const ObjectCreationMode modes[] = {kCreationDefault, kCreationFromLoadingThread, kCreationWithoutLock};
    ScopedObject<Kavri::GameObject> first;
    int expected = first.GetInstanceID();
    for (ObjectCreationMode mode : modes)
    {
        Object* object = Object::Produce(ClassID(GameObject), 0, kMemBaseObject, mode);
        expected -= 2;
        EXPECT_EQ(expected, object->GetInstanceID());
        EXPECT_EQ(object, Object::IDToPointer(expected));
        EXPECT_EQ(kMemBaseObject, object->GetMemoryLabel());
        DestroySingleObject(object);
    }
}

// The following run in a fresh process (the death-test style that starts the test program
// anew), where no class has been registered yet; each check returns whether it held.

bool RegisteringAClassRegistersItsBasesFirst()
{
    NamedObject::RegisterClass();
    const Object::RTTI* named = Object::ClassIDToRTTI(ClassID(NamedObject));
    const Object::RTTI* extension = Object::ClassIDToRTTI(ClassID(EditorExtension));
    const Object::RTTI* object = Object::ClassIDToRTTI(ClassID(Object));
    const bool basesFirst = named != nullptr && extension != nullptr && object != nullptr && named->base == extension &&
                            extension->base == object && object->base == nullptr && object->factory == nullptr &&
                            object->isAbstract && Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr;
    // A second registration of a registered ID changes nothing.
    Object::RegisterClass(ClassID(NamedObject), ClassID(Object), "Renamed", 1, nullptr, false, true);
    const bool unchanged = basesFirst && Object::ClassIDToString(ClassID(NamedObject)) == "NamedObject" &&
                           Object::StringToClassID("Renamed") == -1 && named->isAbstract;
    return basesFirst && unchanged;
}

TEST(ClassRegistryFresh, RegisteringAClassRegistersItsBasesFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(RegisteringAClassRegistersItsBasesFirst() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

std::vector<int>& CallOrder()
{
    static std::vector<int> s_Order;
    return s_Order;
}
void ReplacedCallback() { CallOrder().push_back(-1); }
void Initialize12() { CallOrder().push_back(12); }
void Initialize40() { CallOrder().push_back(40); }
void PostInitialize12() { CallOrder().push_back(-12); }
void Cleanup12() { CallOrder().push_back(1012); }
void Cleanup40() { CallOrder().push_back(1040); }

bool ClassCallbacksRunInOrderAndADuplicateIsReported()
{
    LogCapture log;
    RegisterInitializeClassCallback(40, nullptr, &Initialize40, nullptr, &Cleanup40);
    RegisterInitializeClassCallback(12, nullptr, &ReplacedCallback, nullptr, nullptr);
    const bool noErrorYet = log.GetText().empty();
    // The newer callbacks win, with an error.
    RegisterInitializeClassCallback(12, nullptr, &Initialize12, &PostInitialize12, &Cleanup12);
    const bool reported = log.Contains("ClassID: 12 is already registered. ClassID's have to be unique");

    Object::InitializeAllClasses();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    Object::CleanupAllClasses();
    Object::CleanupAllClasses(); // the table is gone: nothing runs twice
    Object::CallInitializeClass();
    const bool order = CallOrder() == std::vector<int>{12, 40, -12, 1012, 1040};
    return noErrorYet && reported && order;
}

TEST(ClassRegistryFresh, ClassCallbacksRunInAscendingClassIDOrderAndADuplicateIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ClassCallbacksRunInOrderAndADuplicateIsReported() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
} // namespace
