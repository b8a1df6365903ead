// Sprite renderers and skinned mesh renderers written by the game builder, with the skinning data
// of their meshes: read back by the persistent manager into the engine's own classes, and the
// faults of a description, each naming file, scene, object, component and field.
#include <gtest/gtest.h>
#include <cctype>
#include <string>
#include <vector>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// An opaque 4 x 4 picture for a quad sprite.
std::string RendererTestDotPicture()
{
    // 4 x 4 pixels of 4 bytes, all 255: opaque white.
    std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    // The row length is 16 bytes, 4 pixels of 4 bytes. The image is built over the vector's
    // memory, so `pixels` must live until the encoding is done.
    const ImageReference image(4, 4, 16, kTexFormatRGBA32, pixels.data());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // ASSERT_TRUE cannot be used here: it returns without a value, and this function returns a
    // string.
    EXPECT_TRUE(EncodeImageToPNG(image, bytes));
    // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string LowerCaseForSkinTests(std::string text)
{
    // The cast matters: std::tolower is undefined for negative values, which a plain char above
    // 127 can have.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A sprite, a two-bone arm mesh, and a scene with a sprite renderer and a skinned arm whose bones
// are listed after it. `objects` replaces the scene's objects when given.
std::string RendererTestDescription(const std::string& objects = "")
{
    // An empty string stands for "use the standard scene"; a scene without objects has to be asked
    // for as "[]". The standard scene names its sprite as "sprites/dot" although the path is
    // "Sprites/Dot", so a reference in another case is covered too.
    const std::string scene =
        objects.empty() ? R"([{"name": "Hero", "components": [{"type": "SpriteRenderer", "sprite": "sprites/dot",
                   "color": [1, 0.5, 0, 1], "sortingOrder": -3}]},
                 {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "mesh": "Meshes/Arm",
                   "bones": ["Shoulder", "Elbow"], "rootBone": "Shoulder", "quality": 2,
                   "updateWhenOffscreen": true, "blendShapeWeights": [25], "materials": ["Default-Diffuse"]}]},
                 {"name": "Shoulder"}, {"name": "Elbow", "parent": "Shoulder"}])"
                        : objects;
    // The arm has three vertices and two bind poses: vertex 0 follows bone 0, vertex 1 follows
    // bone 1, and vertex 2 is shared half and half. The second pose has -1 as its fourth number, a
    // shift along x. The tests check these values and the count of two.
    return R"({"companyName": "Studio", "productName": "Game",
        "textures": [{"file": "dot.png", "path": "Art/Dot"}],
        "sprites": [{"path": "Sprites/Dot", "texture": "Art/Dot", "meshType": "fullRect"}],
        "meshes": [{"path": "Meshes/Arm", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2],
                    "bindPoses": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], [1,0,0,-1, 0,1,0,0, 0,0,1,0, 0,0,0,1]],
                    "boneWeights": [{"weights": [1, 0, 0, 0], "bones": [0, 0, 0, 0]},
                                    {"weights": [1, 0, 0, 0], "bones": [1, 0, 0, 0]},
                                    {"weights": [0.5, 0.5, 0, 0], "bones": [0, 1, 0, 0]}]}],
        "scenes": [{"name": "Main", "objects": )" +
           scene + "}]}";
}

class SkinAndSpriteWritersTest : public WrittenResourcesTest
{
protected:
    // The description names dot.png in its textures, so the picture is written before a test reads
    // any description.
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        TemporaryFolder::WriteFile(m_Source / "dot.png", RendererTestDotPicture());
    }

    bool Read(const std::string& description, GameDescription& game, std::string& error)
    {
        TemporaryFolder::WriteFile(m_Source / "game.json", description);
        return ReadGameDescriptionFile(m_Source / "game.json", game, error);
    }

    // Gives the first object in mainData whose class ID equals T's exactly, so an object of a
    // derived class is passed over. Null means there is none. It suits scenes with a single object
    // of the class, as in the standard scene.
    template<class T> T* LoadFirst()
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
            if (classIDs[i] == T::GetClassIDStatic())
                return dynamic_pptr_cast<T>(
                    PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i])));
        return nullptr;
    }

    // Holds the inputs, game.json and dot.png, apart from the written game in m_Folder.
    TemporaryFolder m_Source;
};
} // namespace

TEST_F(SkinAndSpriteWritersTest, RenderersComeBackWithTheirSpriteMeshBonesAndValues)
{
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read(RendererTestDescription(), game, error)) << error;
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;

    SpriteRenderer* sprite = LoadFirst<SpriteRenderer>();
    ASSERT_NE(nullptr, sprite);
    EXPECT_STREQ("Hero", sprite->GetGameObject().GetName());
    ASSERT_NE(nullptr, sprite->GetSprite());
    // The sprite's name is the last part of its path: "Sprites/Dot" gives "Dot".
    EXPECT_STREQ("Dot", sprite->GetSprite()->GetName());
    EXPECT_EQ(ColorRGBAf(1, 0.5f, 0, 1), sprite->GetColor());
    // The description says nothing about shadows, so this is the value the builder gives a sprite
    // renderer by itself.
    EXPECT_EQ(kShadowCastingOff, sprite->GetShadowCastingMode());

    SkinnedMeshRenderer* arm = LoadFirst<SkinnedMeshRenderer>();
    ASSERT_NE(nullptr, arm);
    EXPECT_STREQ("Body", arm->GetGameObject().GetName());
    Mesh* mesh = arm->GetMesh();
    ASSERT_NE(nullptr, mesh);
    EXPECT_STREQ("Arm", mesh->GetName());
    ASSERT_EQ(2u, mesh->GetBindposeCount());
    // Row 0, column 3 holds the fourth number of the pose's list, which shows that the 16 numbers
    // are read row by row.
    EXPECT_EQ(-1.0f, mesh->GetBindposes()[1].Get(0, 3));
    ASSERT_NE(nullptr, mesh->GetBoneWeights());
    // Vertex 1 follows the second bone, and vertex 2 below has its second weight at 0.5.
    EXPECT_EQ(1, mesh->GetBoneWeights()[1].boneIndex[0]);
    EXPECT_EQ(0.5f, mesh->GetBoneWeights()[2].weight[1]);
    // The count is asserted first because the next two lines index the bones.
    ASSERT_EQ(2u, arm->GetBoneCount());
    // The order must be that of the description, since bone indices in the mesh point into this
    // list. Both bones come after "Body" in the scene, so they are references to objects listed
    // later.
    const Transform* shoulder = arm->GetBones()[0];
    const Transform* elbow = arm->GetBones()[1];
    ASSERT_NE(nullptr, shoulder);
    ASSERT_NE(nullptr, elbow);
    EXPECT_STREQ("Shoulder", shoulder->GetGameObject().GetName());
    EXPECT_STREQ("Elbow", elbow->GetGameObject().GetName());
    // The root bone must be the same Transform as the first bone, not merely one of the same name.
    EXPECT_EQ(shoulder, arm->GetRootBone());
    EXPECT_EQ(2, arm->GetQuality());
    EXPECT_TRUE(arm->GetUpdateWhenOffscreen());
    // The weight is kept even though the mesh in the description has no blend shapes.
    EXPECT_EQ(1u, arm->GetBlendShapeWeights().size());

    // The sprite renderer draws with the built-in sprite material when given none; the arm with
    // the material it names (both references into the built-in files).
    const struct
    {
        const char* what;
        const Renderer* renderer;
        const char* file;
        int64_t pathID;
    } materials[] = {{"sprite", sprite, kBuiltinResourcePath, 10754}, {"arm", arm, kBuiltinExtraPathInPlayer, 1}};
    for (const auto& m : materials)
    {
        // One material is expected for the sprite renderer as well, although its description lists
        // none.
        ASSERT_EQ(1, m.renderer->GetMaterialCount()) << m.what;
        // The reference is turned back into a file and an identifier within it, so the check is
        // about what was written and not about the material's contents.
        SerializedObjectIdentifier where;
        ASSERT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(m.renderer->GetMaterial(0).GetInstanceID(), where))
            << m.what;
        // Both sides are lowered because the manager's path may differ from the constant in letter
        // case.
        EXPECT_EQ(LowerCaseForSkinTests(m.file),
                  LowerCaseForSkinTests(Manager().FileIndexToPath(where.serializedFileIndex).c_str()))
            << m.what;
        EXPECT_EQ(m.pathID, where.localIdentifierInFile) << m.what;
    }
}

TEST_F(SkinAndSpriteWritersTest, FaultsNameTheFileSceneObjectComponentAndField)
{
    const struct
    {
        const char* what;
        // Each text replaces the scene's objects and is meant to hold a single fault. The unknown
        // bone case names two bones to match the two bind poses, so the count check passes and the
        // name look-up is reached; it also adds an "Elbow" object for the suggestion to find.
        std::string objects;
        const char* message;
    } cases[] = {
        {"unknown sprite", R"([{"name": "Hero", "components": [{"type": "SpriteRenderer", "sprite": "Sprites/Dto"}]}])",
         "game.json: scene 'Main', object 'Hero', component SpriteRenderer: field 'sprite' names 'Sprites/Dto', "
         "which is not a path of 'sprites' (did you mean 'Sprites/Dot'?)"},
        {"colour", R"([{"name": "Hero", "components": [{"type": "SpriteRenderer", "color": [2, 0, 0, 1]}]}])",
         "object 'Hero', component SpriteRenderer: field 'color' must hold colour components from 0 to 1"},
        {"unknown material",
         R"([{"name": "Hero", "components": [{"type": "SpriteRenderer", "materials": ["Sprites-Defualt"]}]}])",
         "object 'Hero', component SpriteRenderer: field 'materials' entry #1 names 'Sprites-Defualt', which is "
         "neither a built-in material"},
        {"sorting order", R"([{"name": "Hero", "components": [{"type": "SpriteRenderer", "sortingOrder": 40000}]}])",
         "component SpriteRenderer: field 'sortingOrder' must be"},
        {"bone count", R"([{"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "mesh": "Meshes/Arm",
             "bones": ["Body"]}]}])",
         "object 'Body', component SkinnedMeshRenderer: field 'bones' names 1 bones, but the mesh has 2 bind poses"},
        {"unknown bone", R"([{"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "mesh": "Meshes/Arm",
             "bones": ["Body", "Elbw"]}]}, {"name": "Elbow"}])",
         "game.json: scene 'Main', object 'Body', component SkinnedMeshRenderer: field 'bones' names 'Elbw', which "
         "is not an object of the scene (did you mean 'Elbow'?)"},
        {"quality", R"([{"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "quality": 3}]}])",
         "component SkinnedMeshRenderer: field 'quality' must be 0 (the quality level's), 1, 2 or 4"},
        {"misspelt key", R"([{"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "rootbone": "x"}]}])",
         "component SkinnedMeshRenderer: unknown field 'rootbone' (did you mean 'rootBone'?)"},
        {"component type", R"([{"name": "Body", "components": [{"type": "SkinedMeshRenderer"}]}])",
         "(did you mean 'SkinnedMeshRenderer'?)"},
    };
    for (const auto& c : cases)
    {
        // Adds the case's name to any failure reported in this pass of the loop, so the checks
        // need not repeat it.
        SCOPED_TRACE(c.what);
        GameDescription game;
        std::string error;
        EXPECT_FALSE(Read(RendererTestDescription(c.objects), game, error));
        // The expected text may stand anywhere in the error, which lets most cases leave out the
        // file and scene. The unknown sprite and unknown bone cases spell out the place from
        // "game.json" on.
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
}

TEST_F(SkinAndSpriteWritersTest, MeshSkinningDataIsChecked)
{
    // The mesh object is left open after the comma, so a case can append its skinning fields; the
    // text added in the loop closes it.
    const std::string arm = R"("meshes": [{"path": "Meshes/Arm", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
        "triangles": [0, 1, 2], )";
    const struct
    {
        const char* what;
        // Must be complete fields without a trailing comma. Other rules are satisfied where they
        // could hide the one under test: the weights without poses come as three records for three
        // vertices, and the empty bone path matches the single pose in number. With one pose,
        // index 0 is the sole valid bone, so record #2, which names bone 1, is refused with "from
        // 0 to 0".
        std::string skin;
        const char* message;
    } cases[] = {
        {"weights without poses", R"("boneWeights": [{"weights": [1,0,0,0], "bones": [0,0,0,0]},
            {"weights": [1,0,0,0], "bones": [0,0,0,0]}, {"weights": [1,0,0,0], "bones": [0,0,0,0]}])",
         "mesh #1: field 'boneWeights' needs 'bindPoses'"},
        {"one record short", R"("bindPoses": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]],
            "boneWeights": [{"weights": [1,0,0,0], "bones": [0,0,0,0]}])",
         "mesh #1: field 'boneWeights' must hold one record per vertex (3)"},
        {"bone beyond the poses", R"("bindPoses": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]],
            "boneWeights": [{"weights": [1,0,0,0], "bones": [0,0,0,0]}, {"weights": [1,0,0,0], "bones": [1,0,0,0]},
                            {"weights": [1,0,0,0], "bones": [0,0,0,0]}])",
         "mesh #1, bone weight #2: field 'bones' must hold bone indices from 0 to 0"},
        {"short pose", R"("bindPoses": [[1, 0, 0]])", "mesh #1: field 'bindPoses'"},
        {"a bone path short", R"("bindPoses": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]], "bonePaths": [])",
         "mesh #1: field 'bonePaths' must hold one bone path per bind pose (1)"},
        {"an empty bone path", R"("bindPoses": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]], "bonePaths": [""])",
         "mesh #1: field 'bonePaths' must hold bone paths"},
        {"a root bone path alone", R"("rootBonePath": "Hips")", "mesh #1: field 'rootBonePath' needs 'bonePaths'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameDescription game;
        std::string error;
        // `arm` opens the mesh list and its one mesh, `skin` fills in the rest, and "}]" closes
        // both. The scene is empty, so no renderer can cause the failure.
        EXPECT_FALSE(Read(R"({"companyName": "Studio", "productName": "Game", )" + arm + c.skin +
                              R"(}], "scenes": [{"name": "Main", "objects": []}]})",
                          game, error));
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
}
