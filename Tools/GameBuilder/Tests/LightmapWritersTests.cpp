// A scene's lightmaps and light probes written by the game builder: the lightmap settings read
// back by the persistent manager (their textures with the lightmap usage, the mode, the scene's
// probes), the renderer's lightmap index and scale/offset, the layout the engine's class
// describes, and the faults of a description, each naming file, scene, object, component and
// field.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// The second map names "Art/BakedDir" and the first writes the same path as "art/bakeddir", so
// texture lookup has to ignore case for the scene to be read. Only the first texture has a usage,
// which leaves the other to show the default. Each coefficient row holds 27 numbers and there is
// one row per probe position; the single tetrahedron lists those positions by index. The wall's
// lightmapIndex 1 is the highest that two maps allow.
const char* const kLightmappedGame = R"({"companyName": "Studio", "productName": "Baked",
    "textures": [{"file": "a.png", "path": "Art/Baked", "usage": "lightmapRGBM"},
                 {"file": "b.png", "path": "Art/BakedDir"}],
    "scenes": [{"name": "Main",
        "lightmaps": {"mode": "combined", "maps": [{"lightmap": "Art/Baked", "indirect": "art/bakeddir"},
                                                   {"lightmap": "Art/BakedDir"}]},
        "lightProbes": {"positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]],
            "coefficients": [[1, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],
                             [2, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],
                             [3, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],
                             [4, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0]],
            "tetrahedra": [[1, 2, 3, 0]]},
        "objects": [{"name": "Wall", "components": [{"type": "MeshFilter", "mesh": "Quad"},
            {"type": "MeshRenderer", "lightmapIndex": 1, "lightmapScaleOffset": [0.5, 0.25, 0.5, 0]}]}]}]})";

class LightmapWritersTest : public WrittenResourcesTest
{
protected:
    // The description is parsed from memory, so "a.png" and "b.png" never exist on disk. Their
    // pixels must therefore be filled in after the read and before the write. A failed ASSERT here
    // keeps the test body from running on a half-written folder.
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        GameDescription game;
        std::string error;
        ASSERT_TRUE(ReadGameDescription(kLightmappedGame, "game.json", game, error)) << error;
        // The pictures, as the builder decodes them from the files: 2 x 2 of one grey each.
        for (TextureAssetDescription& texture : game.textures)
        {
            texture.width = texture.height = 2;
            // 16 bytes are 2 x 2 pixels of 4 bytes, alpha included. Comparing addresses picks out
            // the first texture, which gets 100, while the other gets 200.
            texture.pixels.assign(16, uint8_t(&texture == &game.textures[0] ? 100 : 200));
        }
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    }

    // Returns the first game object listed in "mainData" without looking at its name, which is
    // enough because the description has one object. A second object in the scene would make the
    // result depend on the order in the file. Null means that the file lists no game object.
    Kavri::GameObject* LoadWall()
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        // Fills two parallel arrays: classIDs[i] is the class of the object stored under
        // pathIDs[i].
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
            if (classIDs[i] == ClassID(GameObject))
                return dynamic_pptr_cast<Kavri::GameObject>(
                    PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i])));
        return nullptr;
    }
};
} // namespace

TEST_F(LightmapWritersTest, TheSettingsNameTheLightmapsAndTheScenesProbes)
{
    auto* settings = dynamic_pptr_cast<LightmapSettings>(LoadFirst(ClassID(LightmapSettings)));
    ASSERT_NE(nullptr, settings);
    // "combined" is stored as 1, its place counted from 0 in the list single, combined, separate.
    EXPECT_EQ(1, settings->GetLightmapsMode());
    // Fatal on a wrong count, because the entries 0 and 1 are indexed below.
    ASSERT_EQ(2u, settings->GetLightmaps().size());
    const Texture2D* baked = settings->GetLightmaps()[0].m_Lightmap;
    const Texture2D* directional = settings->GetLightmaps()[0].m_IndirectLightmap;
    ASSERT_NE(nullptr, baked);
    ASSERT_NE(nullptr, directional);
    EXPECT_EQ(2, baked->GetUsageMode()) << "an RGBM lightmap";
    EXPECT_EQ(0, directional->GetUsageMode());
    // Both spellings of the path have to end at one texture object, so the pointers are compared
    // and not the names. The cast turns the stored reference into a plain pointer that the macro
    // can compare.
    EXPECT_EQ(directional, static_cast<const Texture2D*>(settings->GetLightmaps()[1].m_Lightmap));
    // The second map gives no "indirect", which is allowed and is read back as a null reference.
    EXPECT_EQ(nullptr, static_cast<const Texture2D*>(settings->GetLightmaps()[1].m_IndirectLightmap));
    // Its decode vector follows the first lightmap: five times alpha in gamma space.
    EXPECT_EQ(Vector4f(5.0f, 1.0f, 0.0f, 0.0f), settings->GetLightmapDecodeValues());

    const LightProbes* probes = settings->GetLightProbes();
    ASSERT_NE(nullptr, probes);
    EXPECT_EQ(4, probes->GetProbeCount());
    EXPECT_TRUE(settings->HasTetrahedralizedLightProbes());
    // The description says nothing about indirect light, so this checks the value that stands when
    // the field is left out.
    EXPECT_EQ(1.0f, settings->GetGISettings().m_IndirectOutputScale);
    EXPECT_TRUE(settings->GetSceneMapping().m_Renderers.empty());

    Kavri::GameObject* wall = LoadWall();
    ASSERT_NE(nullptr, wall);
    const MeshRenderer* renderer = wall->QueryComponent<MeshRenderer>();
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(1, renderer->GetLightmapIndexInt());
    // The four numbers arrive in the order in which the description gives them: 0.5, 0.25, 0.5, 0.
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 0.5f, 0.0f), renderer->GetLightmapST());
}

// Compares one class in "mainData"; the mesh renderer that carries the lightmap index is not part
// of this check.
TEST_F(LightmapWritersTest, TheWrittenLayoutIsTheEnginesOwn)
{
    LoadFirst(ClassID(LightmapSettings));
    ExpectEngineLayouts("mainData", {ClassID(LightmapSettings)});
}

// Needs no fixture, since each description is refused while it is being read and nothing is
// written. The picture files it names need not exist either.
TEST(LightmapDescriptions, FaultsNameTheFileSceneObjectComponentAndField)
{
    const struct
    {
        const char* what;
        // Pasted in right after the scene's "name" field and its comma, so each fragment starts
        // with a field and ends without a comma. Being a std::string, it also lets the raw
        // literals around it be joined with +.
        std::string scene;
        // Searched for anywhere in the error, so a row may begin at the part it cares about. The
        // first row starts at "game.json" and thereby checks the file name too.
        const char* message;
    } cases[] = {
        {"unknown lightmap texture", R"("lightmaps": {"maps": [{"lightmap": "Art/Bakd"}]}, "objects": [])",
         "game.json: scene 'Main', lightmaps, lightmap #1: field 'lightmap' names 'Art/Bakd', which is not a "
         "texture of the game (did you mean 'Art/Baked'?)"},
        {"no lightmap texture", R"("lightmaps": {"maps": [{"indirect": "Art/Baked"}]}, "objects": [])",
         "scene 'Main', lightmaps, lightmap #1: field 'lightmap'"},
        {"mode", R"("lightmaps": {"mode": "dual", "maps": []}, "objects": [])",
         "scene 'Main', lightmaps: field 'mode' is 'dual', which is not one of 'single', 'combined', 'separate'"},
        {"maps missing", R"("lightmaps": {"mode": "single"}, "objects": [])",
         "scene 'Main', lightmaps: field 'maps' must be an array of lightmaps"},
        {"index past the lightmaps",
         R"("lightmaps": {"maps": [{"lightmap": "Art/Baked"}]}, "objects": [{"name": "Wall", "components": [
             {"type": "MeshRenderer", "lightmapIndex": 1}]}])",
         "scene 'Main', object 'Wall', component MeshRenderer: field 'lightmapIndex' is 1, but the scene has 1 "
         "lightmaps"},
        {"index without lightmaps",
         R"("objects": [{"name": "Wall", "components": [{"type": "MeshRenderer", "lightmapIndex": 0}]}])",
         "component MeshRenderer: field 'lightmapIndex' is 0, but the scene has 0 lightmaps"},
        {"scale/offset",
         R"("objects": [{"name": "Wall", "components": [{"type": "MeshRenderer", "lightmapScaleOffset": [1, 1]}]}])",
         "component MeshRenderer: field 'lightmapScaleOffset' must be an array of 4 numbers"},
    };
    for (const auto& c : cases)
    {
        // "Art/Baked" is the one texture here, so it is the suggestion expected for "Art/Bakd".
        // With one map in the scene, index 1 is already past the end; with none, even index 0 is
        // refused.
        const std::string text =
            R"({"companyName": "Studio", "productName": "Baked", "textures": [{"file": "a.png", "path": "Art/Baked"}],
                "scenes": [{"name": "Main", )" +
            c.scene + "}]}";
        GameDescription game;
        std::string error;
        // EXPECT, not ASSERT, so that one failing row does not hide the rows after it; c.what
        // tells which row it was.
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }

    // A faulty texture cannot go through the table above, whose texture list is fixed, so it is
    // checked by itself. Entries are counted from 1 in messages: the first texture is "texture
    // #1".
    GameDescription game;
    std::string error;
    EXPECT_FALSE(ReadGameDescription(R"({"companyName": "Studio", "productName": "Baked",
        "textures": [{"file": "a.png", "path": "Art/Baked", "usage": "rgbm"}], "scenes": []})",
                                     "game.json", game, error));
    EXPECT_NE(std::string::npos,
              error.find("texture #1: field 'usage' must be one of \"default\", \"lightmapDoubleLDR\", "
                         "\"lightmapRGBM\""))
        << error;
}
