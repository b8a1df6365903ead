/*
 * Compares the class table with a hand-written copy of the same classes, then checks how
 * registration functions are put into its rows and called. The first three tests read the table as
 * they find it. The others change rows, so each runs a bool helper inside EXPECT_EXIT, where
 * std::exit turns the helper's answer into the exit code that the parent process checks. The
 * registration functions append to one shared vector, from which a helper can read which of them
 * ran and in what order.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <iterator>
#include <vector>
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Tests/ClassRegistryTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace ObjectModelTests;
using KavriTestSupport::LogCapture;

namespace
{
// The classes of the file format, written out here row by row from its table of class IDs (not
// from ClassList.h): class ID, registered name, base class ID (-1: none) and kind. The class IDs
// are the type IDs stored in serialized files.
const ClassRow kFileFormatClasses[] = {
    {0, "Object", -1, kAbstract},
    {1, "GameObject", 18, kPlain},
    {2, "Component", 18, kPlain},
    {3, "LevelGameManager", 9, kAbstract},
    {4, "Transform", 2, kPlain},
    {5, "TimeManager", 6, kPlain},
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
    {98, "DelayedCallManager", 6, kPlain},
    {102, "TextMesh", 2, kPlain},
    {104, "RenderSettings", 3, kPlain},
    {108, "Light", 8, kSealed},
    {109, "CGProgram", 49, kPlain},
    {111, "Animation", 8, kSealed},
    {114, "MonoBehaviour", 8, kSealed},
    {115, "MonoScript", 49, kPlain},
    {116, "MonoManager", 6, kPlain},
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
    {129, "PlayerSettings", 6, kPlain},
    {130, "NamedObject", 18, kAbstract},
    {131, "GUITexture", 133, kPlain},
    {132, "GUIText", 133, kPlain},
    {133, "GUIElement", 8, kAbstract},
    {134, "PhysicMaterial", 130, kPlain},
    {135, "SphereCollider", 56, kSealed},
    {136, "CapsuleCollider", 56, kSealed},
    {137, "SkinnedMeshRenderer", 25, kPlain},
    {138, "FixedJoint", 57, kSealed},
    {141, "BuildSettings", 6, kPlain},
    {142, "AssetBundle", 130, kPlain},
    {143, "CharacterController", 56, kSealed},
    {144, "CharacterJoint", 57, kSealed},
    {145, "SpringJoint", 57, kSealed},
    {146, "WheelCollider", 56, kSealed},
    {147, "ResourceManager", 6, kPlain},
    {148, "NetworkView", 8, kPlain},
    {149, "NetworkManager", 6, kPlain},
    {150, "PreloadData", 130, kPlain},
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

// Rows are compared by position, not looked up by ID, so the table must keep the ascending ID
// order of the list above. A new class needs a row at the same index in both, and a higher count
// below.
TEST(ClassTable, HoldsEveryClassOfTheFileFormatWithItsNameBaseAndKind)
{
    const std::span<const ClassTableRow> table = GetClassTable();
    // Pins the length of the expected list itself. Without the number, a class missing from both
    // the list and the table would go unnoticed, as their sizes would still agree.
    ASSERT_EQ(175u, std::size(kFileFormatClasses));
    // Has to end the test on a mismatch: the loop runs to the table's size, and a longer table
    // would index past the end of the expected list.
    ASSERT_EQ(std::size(kFileFormatClasses), table.size());
    for (size_t i = 0; i < table.size(); ++i)
    {
        const ClassRow& expected = kFileFormatClasses[i];
        const ClassTableRow& row = table[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(expected.classID, row.classID);
        EXPECT_STREQ(expected.name, row.name);
        EXPECT_EQ(expected.baseClassID, row.baseClassID);
        // One kind is spread over two flags. Camera, listed as kSealed, expects isAbstract false
        // and isSealed true; Mesh, listed as kPlain, expects both false. A row with both flags set
        // fails for every kind.
        EXPECT_EQ(expected.kind == kAbstract, row.isAbstract);
        EXPECT_EQ(expected.kind == kSealed, row.isSealed);
        // Compares addresses, so the lookup must return the table's own row and not an equal one
        // elsewhere. Two rows sharing an ID would fail too, since one answer can't match both.
        EXPECT_EQ(&row, FindClassTableRow(expected.classID));
    }
}

// Bases are found by ID, so a base may stand after the classes derived from it:
// EllipsoidParticleEmitter, 15, names ParticleEmitter, 88, as its base.
TEST(ClassTable, EveryBaseIsARowThatCanBeDerivedFrom)
{
    for (const ClassTableRow& row : GetClassTable())
    {
        SCOPED_TRACE(row.name);
        if (row.classID == ClassID(Object))
        {
            // Object is the root and the one row allowed to have no base. The list above writes
            // that base as -1, so both tests pass together only if kClassIDUndefined equals -1.
            EXPECT_EQ(kClassIDUndefined, row.baseClassID);
            continue;
        }
        const ClassTableRow* base = FindClassTableRow(row.baseClassID);
        ASSERT_NE(nullptr, base);
        EXPECT_FALSE(base->isSealed) << "base " << base->name;
    }
}

TEST(ClassTable, HasNoRowForAnIDOutsideIt)
{
    // Probes both ends of the ID range and the gaps inside it: 7 lies between 6 and 8, 10 between
    // 9 and 11, 297 and 299 between 290 and 300. A lookup that returned the nearest row instead of
    // an exact match would fail.
    for (int classID : {-1, 7, 10, 297, 299, 301, 1000})
    {
        EXPECT_EQ(nullptr, FindClassTableRow(classID)) << classID;
        // Null is also the answer for a row that exists but hasn't been filled, as TerrainData's
        // shows further down, so this function alone can't tell a caller whether an ID has a row.
        EXPECT_EQ(nullptr, GetClassRegistration(classID)) << classID;
    }
}

// The following run in a fresh process (the death-test style that starts the test program
// anew), where no row has been filled yet; each check returns whether it held.

std::vector<int>& RowCalls()
{
    // Nothing here clears the vector, so the exact comparison in the order check relies on a
    // process in which no registration function has run yet.
    static std::vector<int> s_Calls;
    return s_Calls;
}
void RegisterFontRow() { RowCalls().push_back(ClassID(Font)); }
void RegisterAvatarRow() { RowCalls().push_back(ClassID(Avatar)); }
// The negated ID gives this function a different body from RegisterFontRow. A linker that merges
// identical functions therefore can't give both one address, which the refill check needs, as it
// tells them apart by address.
void RegisterOtherFontRow() { RowCalls().push_back(-ClassID(Font)); }

bool FilledRowsAreCalledInTheListsOrder()
{
    // Filled as Font, then Avatar, the reverse of the list below, so calling rows in the order
    // they were filled would record 128, 90 and fail.
    SetClassRegistrations({{kClassIDFont, &RegisterFontRow}, {kClassIDAvatar, &RegisterAvatarRow}});
    // TerrainData has a row but no function in it. Standing between the two others, it shows that
    // an empty row doesn't end the walk through the list.
    const ClassIDType list[] = {kClassIDAvatar, kClassIDTerrainData, kClassIDFont};
    RegisterClassesFromTable(list);
    return RowCalls() == std::vector<int>{ClassID(Avatar), ClassID(Font)} &&
           GetClassRegistration(ClassID(TerrainData)) == nullptr;
}

TEST(ClassTableFresh, FilledRowsAreCalledInTheListsOrderAndEmptyOnesPassedOver)
{
    // googletest restores its flags after each test, so every test that needs this style sets it
    // for itself, before the EXPECT_EXIT that depends on it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(FilledRowsAreCalledInTheListsOrder() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

bool RefillingARowIsReportedOnlyForAnotherClass()
{
    LogCapture log;
    SetClassRegistrations({{kClassIDFont, &RegisterFontRow}});
    SetClassRegistrations({{kClassIDFont, &RegisterFontRow}}); // a library's registration run again
    // Must be read before the next fill, whose message lands in the same capture.
    const bool quietForTheSameClass = log.GetText().empty();
    SetClassRegistrations({{kClassIDFont, &RegisterOtherFontRow}});
    const bool reported = log.Contains("ClassID: 128 is filled by two different classes");
    // The report doesn't block the new entry: the function set last replaces the earlier one.
    const bool laterWins = GetClassRegistration(ClassID(Font)) == &RegisterOtherFontRow;
    // Setting a null function empties the row, and the lookup then answers as for a row never
    // filled.
    SetClassRegistrations({{kClassIDFont, nullptr}});
    const bool emptied = GetClassRegistration(ClassID(Font)) == nullptr;
    return quietForTheSameClass && reported && laterWins && emptied;
}

TEST(ClassTableFresh, RefillingARowIsReportedOnlyWhenAnotherClassClaimsIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(RefillingARowIsReportedOnlyForAnotherClass() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

bool AnIDWithoutARowIsReportedAndSkipped()
{
    LogCapture log;
    // ID 7 falls in the gap between 6 and 8, so it is made with a cast. The entry without a row
    // comes first: finding Avatar's function in its row afterwards shows that the call carries on
    // past an entry it can't place.
    SetClassRegistrations({{static_cast<ClassIDType>(7), &RegisterFontRow}, {kClassIDAvatar, &RegisterAvatarRow}});
    return log.Contains("ClassID: 7 has no row in the class table") && GetClassRegistration(7) == nullptr &&
           GetClassRegistration(ClassID(Avatar)) == &RegisterAvatarRow;
}

TEST(ClassTableFresh, AnIDWithoutARowIsReportedAndSkipped)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(AnIDWithoutARowIsReportedAndSkipped() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
} // namespace
