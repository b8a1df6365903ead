// A scene's realtime GI written by the game builder: the bake's patches (where each texel lands
// in the world, its normal, area and albedo), the GI files in the data folder's "Lightmaps" (the
// kit reads the core back), the lightmap settings' scene mapping and the renderers' realtime
// lightmap index and scale/offset read back by the persistent manager, the layout the engine's
// class describes, and the faults of a description.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <nlohmann/json.hpp>
#include "External/GIKit/GIKitDataFiles.h"
#include "External/GIKit/GIKitSystemFile.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Terrain/Terrain.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// A wall mesh of 2 x 2 units in its XY plane facing -Z, its second UV set covering 0..1; two walls
// in one system (4 texels a side): one turned to face -X at x 2 (scaled 0.5 in y), one facing the
// camera, of a red material.
std::string RealtimeGIGame(const std::string& gi)
{
    // The raw string is cut in two so that `gi` lands as the value of "realtimeGI"; it must be a
    // complete JSON value, or the whole description stops parsing. "Plain" (the Quad primitive, no
    // mesh of the game) and "Empty" (no components) are there for the fault cases. The quaternion
    // of "Side" is a quarter turn about y, which carries the mesh's -Z normal to -X and its local
    // x to world -z.
    return R"({"companyName": "Studio", "productName": "Bounce",
    "meshes": [{"path": "Meshes/Wall", "vertices": [[-1, -1, 0], [1, -1, 0], [-1, 1, 0], [1, 1, 0]],
                "normals": [[0, 0, -1], [0, 0, -1], [0, 0, -1], [0, 0, -1]],
                "uv2": [[0, 0], [1, 0], [0, 1], [1, 1]], "triangles": [0, 2, 1, 2, 3, 1]}],
    "materials": [{"path": "Materials/Red", "shader": "Kavri/Diffuse", "colors": {"_Color": [0.8, 0.1, 0.2, 1]}}],
    "scenes": [{"name": "Main", "realtimeGI": )" +
           gi + R"(,
        "objects": [
          {"name": "Side", "components": [
             {"type": "Transform", "position": [2, 0, 0], "rotation": [0, 0.70710678, 0, 0.70710678], "scale": [1, 0.5, 1]},
             {"type": "MeshFilter", "mesh": "Meshes/Wall"}, {"type": "MeshRenderer", "materials": ["Default-Diffuse"]}]},
          {"name": "Back", "components": [
             {"type": "Transform", "position": [0, 0, 3]},
             {"type": "MeshFilter", "mesh": "Meshes/Wall"}, {"type": "MeshRenderer", "materials": ["Materials/Red"]}]},
          {"name": "Plain", "components": [{"type": "MeshFilter", "mesh": "Quad"}, {"type": "MeshRenderer"}]},
          {"name": "Empty"}]}]})";
}

// The order of the names sets the patch order: "Side" bakes into patches 0 to 15 and "Back" into
// 16 to 31, and the tests index patches, instances and renderer records by it. The scale of 2 and
// the usage of 50 are looked for again in the loaded lightmap settings.
const char* const kTwoWalls = R"({"systems": [{"objects": ["Side", "Back"], "texels": 4}], "indirectScale": 2,
                                  "cpuUsage": 50})";

// Gives a test the two-wall game both in memory and on disk. The bake happens while the
// description is read, so `game` already holds the hashes and file bytes that the written folder
// is compared with.
class RealtimeGIWritersTest : public WrittenResourcesTest
{
protected:
    // The base fixture is set up first, then the game is read, which bakes it, then written. A
    // fatal failure here keeps the test body from running, so the tests can index scenes[0]
    // without checking that the read worked.
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        std::string error;
        ASSERT_TRUE(ReadGameDescription(RealtimeGIGame(kTwoWalls), "game.json", game, error)) << error;
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    }

    // Finds a game object of the written scene by name: lists what "mainData" holds, turns the
    // entries of the GameObject class into objects through the manager, and returns the first
    // whose name matches. The result is null when no name matches.
    Kavri::GameObject* LoadObject(const char* name)
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
        // pathIDs and classIDs are parallel arrays, so one index serves both. The class is
        // compared before the object is asked for, so this loop requests no components or settings
        // just to look at their names.
        for (size_t i = 0; i < pathIDs.size(); ++i)
            if (classIDs[i] == ClassID(GameObject))
                if (auto* object = dynamic_pptr_cast<Kavri::GameObject>(
                        PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i])));
                    object != nullptr && std::string(object->GetName()) == name)
                    return object;
        return nullptr;
    }

    // Filled by SetUp. Its baked systems are the expected values for what the tests read back from
    // the folder and from the manager.
    GameDescription game;
};
} // namespace

// Checks the patches through the core file's bytes instead of the baker's own structures, so a
// mistake in writing that file shows up here as well as one in the bake.
TEST_F(RealtimeGIWritersTest, TheBakeLaysEachWallsTexelsOnItInTheWorld)
{
    ASSERT_EQ(1u, game.scenes[0].realtimeGI.baked.size());
    const BakedGISystem& baked = game.scenes[0].realtimeGI.baked[0];
    // This is the side of a square that holds the system, so it is the larger of the two
    // dimensions. The system itself is 8 x 4 texels, as the core file states below.
    EXPECT_EQ(8, baked.atlasSize) << "two squares of 4 side by side";
    GIKit::Guid guid;
    GIKit::SystemData system;
    std::string error;
    ASSERT_TRUE(GIKit::ReadSystemCoreFile(baked.coreFile.data(), baked.coreFile.size(), guid, system, error)) << error;
    EXPECT_EQ(baked.inputSystemHash.hashData.u64[0], guid.a);
    EXPECT_EQ(8u, system.atlasWidth);
    EXPECT_EQ(4u, system.atlasHeight);
    // 2 walls x 4 x 4 texels = 32. The second UV set fills the whole 0..1 square, so no texel
    // centre falls outside the triangles and no patch is dropped.
    ASSERT_EQ(32u, system.patches.size()) << "every texel centre lies on a wall";
    // Patches are numbered by wall, then row, then column. 16 + 4 * 2 + 1 = 25 is column 1, row 2
    // of the second wall: local x is -1 + 1.5 x 0.5 = -0.25 and y is -1 + 2.5 x 0.5 = 0.25, moved
    // to z 3 by the transform. Its atlas column is 4 + 1 = 5, since the wall's square starts at
    // column 4.
    const struct
    {
        const char* what;
        size_t patch;
        GIKit::Vec3 position, normal;
        float area;
        GIKit::Rgb albedo;
        uint32_t texelX, texelY;
    } cases[] = {
        // The side wall: local (x, y) -> world (2, y / 2, -x) after the turn and the scale; texel
        // (0, 0) is local (-0.75, -0.75), a quarter unit by an eighth: area 0.125 of 2 x 1.
        {"side, first texel", 0, {2, -0.375f, 0.75f}, {-1, 0, 0}, 0.125f, {1, 1, 1}, 0, 0},
        {"side, last texel", 15, {2, 0.375f, -0.75f}, {-1, 0, 0}, 0.125f, {1, 1, 1}, 3, 3},
        // The back wall: its own square, the next four columns; its material's colour.
        {"back, first texel", 16, {-0.75f, -0.75f, 3}, {0, 0, -1}, 0.25f, {0.8f, 0.1f, 0.2f}, 4, 0},
        {"back, a middle texel", 16 + 4 * 2 + 1, {-0.25f, 0.25f, 3}, {0, 0, -1}, 0.25f, {0.8f, 0.1f, 0.2f}, 5, 2},
    };
    for (const auto& c : cases)
    {
        const GIKit::Patch& p = system.patches[c.patch];
        // Positions, normals and areas pass through a quaternion given to eight digits, so they
        // are compared within a tolerance.
        EXPECT_NEAR(c.position.x, p.position.x, 1e-5f) << c.what;
        EXPECT_NEAR(c.position.y, p.position.y, 1e-5f) << c.what;
        EXPECT_NEAR(c.position.z, p.position.z, 1e-5f) << c.what;
        EXPECT_NEAR(c.normal.x, p.normal.x, 1e-5f) << c.what;
        EXPECT_NEAR(c.normal.y, p.normal.y, 1e-5f) << c.what;
        EXPECT_NEAR(c.normal.z, p.normal.z, 1e-5f) << c.what;
        EXPECT_NEAR(c.area, p.area, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(c.albedo.r, p.albedo.r) << c.what;
        EXPECT_FLOAT_EQ(c.albedo.g, p.albedo.g) << c.what;
        EXPECT_EQ(c.texelX, p.texelX) << c.what;
        EXPECT_EQ(c.texelY, p.texelY) << c.what;
    }
}

// Follows the links between the written parts: the system's hash gives the file paths, the mapping
// in the lightmap settings carries the same hashes, and the mapping's records name the renderers
// that carry the lightmap index and scale/offset.
TEST_F(RealtimeGIWritersTest, TheFilesTheMappingAndTheRenderersLeadToEachOther)
{
    const BakedGISystem& baked = game.scenes[0].realtimeGI.baked[0];
    for (const char* extension : {"iws.sse", "vis", "rsc.sse", "taw", "rnt", "ecm"})
    {
        // The path comes from the runtime's own function and the radiosity system hash, not from
        // the input system hash that the core file carries as its guid. A file written under
        // another name or folder fails here.
        const std::filesystem::path path = std::filesystem::path(m_Folder.Path()) / "Lightmaps" /
                                           GetGIDataFilePath(baked.radiositySystemHash, extension).c_str();
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        if (std::string(extension) == "rnt")
        {
            // Binary mode matters: on Windows a text stream would translate line endings and could
            // stop early at a control byte, corrupting the data.
            std::ifstream in(path, std::ios::binary);
            // The extra parentheses around the first iterator keep this from being parsed as the
            // declaration of a function named `bytes`.
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            GIDirectionalityTexture texture;
            std::string error;
            ASSERT_TRUE(ParseDirectionalityTexture(bytes.data(), bytes.size(), texture, error)) << error;
            // The texture has the system's real extent, 8 x 4, and not the 8 x 8 square of its
            // atlas.
            EXPECT_EQ(8, texture.width);
            EXPECT_EQ(4, texture.height);
        }
    }
    // The kit's further files: each wall an instance of its 16 patches under its renderer's
    // instance hash, full visibility, each patch's own texel.
    GIKit::InputWorkspace workspace;
    GIKit::Visibility visibility;
    GIKit::AlbedoMaterialData material;
    std::string error;
    // These files are parsed from the baked bytes in memory; their presence on disk was checked by
    // the loop above.
    ASSERT_TRUE(GIKit::ReadInputWorkspaceFile(baked.inputWorkspaceFile.data(), baked.inputWorkspaceFile.size(),
                                              workspace, error))
        << error;
    ASSERT_EQ(2u, workspace.instances.size());
    // Instance 1 is "Back", the second name in the system, so its patches start right after the 16
    // of "Side".
    EXPECT_EQ(16u, workspace.instances[1].firstPatch);
    EXPECT_EQ(16u, workspace.instances[1].patchCount);
    EXPECT_EQ(baked.instanceHashes[1].hashData.u64[0], workspace.instances[1].hash.a);
    ASSERT_TRUE(GIKit::ReadVisibilityFile(baked.visibilityFile.data(), baked.visibilityFile.size(), visibility, error))
        << error;
    // One byte for each ordered pair of patches, so 32 patches take 1024 entries.
    EXPECT_EQ(32u * 32u, visibility.visible.size());
    ASSERT_TRUE(GIKit::ReadAlbedoMaterialFile(baked.albedoMaterialFile.data(), baked.albedoMaterialFile.size(),
                                              material, error))
        << error;
    // The same patch 25 as "a middle texel" in the bake's test: the column counts from the left of
    // the whole system, 4 + 1, and not from the left of the wall.
    EXPECT_EQ(5u, material.texelX[16 + 4 * 2 + 1]);

    auto* settings = dynamic_pptr_cast<LightmapSettings>(LoadFirst(ClassID(LightmapSettings)));
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(2.0f, settings->GetGISettings().m_IndirectOutputScale);
    EXPECT_EQ(50, settings->GetRuntimeCPUUsage());
    const GISceneMapping& mapping = settings->GetSceneMapping();
    ASSERT_EQ(1u, mapping.m_Systems.size());
    ASSERT_EQ(1u, mapping.m_SystemAtlases.size());
    ASSERT_EQ(2u, mapping.m_Renderers.size());
    // Both hashes have to survive the round trip, as they do different jobs: the input hash
    // matches the guid in the core file, the radiosity hash leads to the files in "Lightmaps".
    EXPECT_EQ(baked.inputSystemHash, mapping.m_Systems[0].inputSystemHash);
    EXPECT_EQ(baked.radiositySystemHash, mapping.m_Systems[0].radiositySystemHash);
    EXPECT_EQ(2u, mapping.m_Systems[0].rendererSize);
    EXPECT_EQ(8, mapping.m_SystemAtlases[0].atlasSize);
    EXPECT_EQ(baked.atlasHash, mapping.m_SystemAtlases[0].atlasHash);
    // Scale x and y, then offset x and y, measured against the system's own 8 x 4 texels: 4 / 8 =
    // 0.5 wide, 4 / 4 = 1 high, starting at 4 / 8 = 0.5.
    EXPECT_EQ(Vector4f(0.5f, 1.0f, 0.5f, 0.0f), mapping.m_Renderers[1].dynamicLightmapSTInSystem)
        << "the back wall: the right half of its system";

    // The renderers' own scale and offset are measured against the square 8 x 8 atlas, so the y
    // scale is 4 / 8 = 0.5 where the mapping's record has 1. `record` is the renderer's place in
    // the mapping, which follows the order of the names in the system.
    const struct
    {
        const char* object;
        int index;
        Vector4f scaleOffset;
        size_t record;
    } renderers[] = {{"Side", 0, Vector4f(0.5f, 0.5f, 0.0f, 0.0f), 0},
                     {"Back", 0, Vector4f(0.5f, 0.5f, 0.5f, 0.0f), 1}};
    for (const auto& r : renderers)
    {
        Kavri::GameObject* object = LoadObject(r.object);
        ASSERT_NE(nullptr, object) << r.object;
        const MeshRenderer* renderer = object->QueryComponent<MeshRenderer>();
        ASSERT_NE(nullptr, renderer);
        EXPECT_EQ(r.index, int(renderer->GetLightmapIndices().indices[kDynamicLightmap])) << r.object;
        EXPECT_EQ(r.scaleOffset, renderer->GetLightmapST(kDynamicLightmap)) << r.object;
        // The mapping refers to renderers by pointer to an object. Equal instance IDs show that
        // the record resolves to the very component found on the named object, and not merely to
        // some renderer.
        EXPECT_EQ(renderer->GetInstanceID(), mapping.m_Renderers[r.record].renderer.GetInstanceID()) << r.object;
    }
    const MeshRenderer* plain = LoadObject("Plain")->QueryComponent<MeshRenderer>();
    // 0xFFFF is the index of a renderer without a realtime lightmap. Zero would not do as the
    // mark, since it is the index of the first atlas.
    EXPECT_EQ(0xFFFF, int(plain->GetLightmapIndices().indices[kDynamicLightmap])) << "not in a system";
}

TEST_F(RealtimeGIWritersTest, TheWrittenLayoutIsTheEnginesOwn)
{
    LoadFirst(ClassID(LightmapSettings));
    // These are the two classes of this game that carry realtime GI data: the settings with the
    // scene mapping, and the renderers with their index and scale/offset.
    ExpectEngineLayouts("mainData", {ClassID(LightmapSettings), ClassID(MeshRenderer)});
}

// A scene in a bundle is baked like a scene of the build, and its GI files go to the "Lightmaps"
// folder beside the game's data, not into the bundle.
TEST_F(RealtimeGIWritersTest, AnAssetBundlesSceneFindsItsSystemsFilesInTheGamesLightmaps)
{
    // The walls' scene moved into an asset bundle, beside an empty scene of the build.
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(RealtimeGIGame(kTwoWalls));
    // A copy by value, taken before root["scenes"] is replaced below; a reference would see the
    // new, empty scene instead of the walls.
    nlohmann::ordered_json scene = root["scenes"][0];
    scene["name"] = "Bounce";
    // The explicit array() calls matter: nlohmann reads a brace list made up of pairs that start
    // with a string as an object, so the one-scene list and the empty object list have to be named
    // as arrays.
    root["scenes"] = nlohmann::ordered_json::array({{{"name", "Main"}, {"objects", nlohmann::ordered_json::array()}}});
    root["assetBundles"] =
        nlohmann::ordered_json::array({{{"name", "walls"}, {"file", "walls.bundle"}, {"scene", scene}}});
    GameDescription bundled;
    std::string error;
    ASSERT_TRUE(ReadGameDescription(root.dump(), "game.json", bundled, error)) << error;
    // The bundle's scene comes after the scene of the build, hence index 1 below.
    ASSERT_EQ(2u, bundled.scenes.size());
    ASSERT_EQ(1u, bundled.scenes[1].realtimeGI.baked.size());
    // The fixture has already written the same walls to m_Folder. A folder of its own makes sure
    // that the files found below come from the bundled game.
    TemporaryFolder folder;
    ASSERT_TRUE(WriteGameFiles(bundled, folder.Path(), error)) << error;
    const BakedGISystem& baked = bundled.scenes[1].realtimeGI.baked[0];
    for (const char* extension : {"iws.sse", "vis", "rsc.sse", "taw", "rnt", "ecm"})
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(folder.Path()) / "Lightmaps" /
                                                     GetGIDataFilePath(baked.radiositySystemHash, extension).c_str()))
            << extension;
}

namespace
{
// A terrain of 33 x 33 samples over 32 x 4 x 32 at (10, 0, 20) rising along z (each row's height
// z / 32), in chunks of 4 texels; a wall beside it.
std::string TerrainGIGame(const std::string& gi)
{
    // The outer list runs along z and the inner one along x. std::to_string keeps six decimals,
    // and the multiples of 1/32 need at most five (0.03125), so the ramp's heights reach the
    // reader exactly. They run from 0 to 1 and are scaled by the size's y of 4.
    std::string heights = "[";
    for (int z = 0; z < 33; ++z)
    {
        heights += z > 0 ? ", [" : "[";
        for (int x = 0; x < 33; ++x)
            heights += (x > 0 ? ", " : "") + std::to_string(z / 32.0);
        heights += "]";
    }
    heights += "]";
    // "Ground" must stay object 0 and "Wall" object 1, as a test below indexes them. "Bare" has a
    // Terrain without terrain data: the scene may contain it, and it becomes a fault once a
    // realtime GI terrain names it.
    return R"({"companyName": "Studio", "productName": "Ramp",
    "meshes": [{"path": "Meshes/Wall", "vertices": [[-1, -1, 0], [1, -1, 0], [-1, 1, 0], [1, 1, 0]],
                "normals": [[0, 0, -1], [0, 0, -1], [0, 0, -1], [0, 0, -1]],
                "uv2": [[0, 0], [1, 0], [0, 1], [1, 1]], "triangles": [0, 2, 1, 2, 3, 1]}],
    "terrains": [{"path": "Terrains/Ramp", "resolution": 33, "size": [32, 4, 32], "heights": )" +
           heights + R"(}],
    "scenes": [{"name": "Main", "realtimeGI": )" +
           gi + R"(,
        "objects": [
          {"name": "Ground", "components": [{"type": "Transform", "position": [10, 0, 20]},
                                            {"type": "Terrain", "terrainData": "Terrains/Ramp"}]},
          {"name": "Wall", "components": [{"type": "MeshFilter", "mesh": "Meshes/Wall"}, {"type": "MeshRenderer"}]},
          {"name": "Bare", "components": [{"type": "Terrain"}]}]}]})";
}

// Derives from the walls' fixture for LoadObject and `game`, but fills them from the terrain's
// game.
class RealtimeGITerrainTest : public RealtimeGIWritersTest
{
protected:
    // Calls the set-up of the grandparent on purpose. The direct parent's SetUp would first read
    // the two-wall game into `game` and write it into the same folder, mixing its files with the
    // terrain's.
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        std::string error;
        ASSERT_TRUE(
            ReadGameDescription(TerrainGIGame(R"({"terrains": [{"object": "Ground", "chunks": [2, 1], "texels": 4}]})"),
                                "game.json", game, error))
            << error;
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    }
};
} // namespace

TEST_F(RealtimeGITerrainTest, ATerrainsChunksLieOnItsSurfaceSideBySideInItsAtlas)
{
    const SceneRealtimeGIDescription& gi = game.scenes[0].realtimeGI;
    ASSERT_EQ(2u, gi.baked.size()) << "two chunks along x";
    ASSERT_EQ(1u, gi.atlases.size());
    // The two chunks cover 8 x 4 texels; the atlas takes the larger side for both dimensions.
    EXPECT_EQ(8, gi.atlases[0].size) << "two chunks of 4 texels side by side, square";
    // Chunk (1, 0), texel (0, 0): terrain coordinates ((4 + 0.5) / 8, 0.5 / 4) = (0.5625, 0.125),
    // height 0.125 x 4; the ramp rises 4 over 32 along z, so its normal is (0, 1, -0.125)
    // normalised and a texel's 4 x 8 ground stands on 32 sqrt(1 + 0.125^2) of slope.
    GIKit::Guid guid;
    GIKit::SystemData system;
    std::string error;
    // Each chunk is a system with a core file of its own. Index 1 is the second chunk along x, (1,
    // 0).
    const std::vector<uint8_t>& core = gi.baked[1].coreFile;
    ASSERT_TRUE(GIKit::ReadSystemCoreFile(core.data(), core.size(), guid, system, error)) << error;
    // Inside its core file a chunk is 4 texels wide and knows nothing of its neighbour; its place
    // in the shared atlas is kept in the mapping's offset, checked below.
    EXPECT_EQ(4u, system.atlasWidth);
    ASSERT_EQ(16u, system.patches.size());
    const GIKit::Patch& patch = system.patches[0];
    // The terrain's position plus the scaled coordinates: x is 10 + 0.5625 x 32 = 28, y is 0.125 x
    // 4 = 0.5, z is 20 + 0.125 x 32 = 24.
    EXPECT_NEAR(28.0f, patch.position.x, 1e-4f);
    EXPECT_NEAR(0.5f, patch.position.y, 1e-4f);
    EXPECT_NEAR(24.0f, patch.position.z, 1e-4f);
    const float length = std::sqrt(1.0f + 0.125f * 0.125f);
    EXPECT_NEAR(1.0f / length, patch.normal.y, 1e-4f);
    EXPECT_NEAR(-0.125f / length, patch.normal.z, 1e-4f);
    EXPECT_NEAR(32.0f * length, patch.area, 1e-3f);
    EXPECT_EQ(guid.a, gi.baked[1].inputSystemHash.hashData.u64[0]);

    // The mapping: both chunk systems in the terrain's atlas at their offsets, each with the
    // terrain's record over the whole terrain; the terrain's chunks listed.
    auto* settings = dynamic_pptr_cast<LightmapSettings>(LoadFirst(ClassID(LightmapSettings)));
    ASSERT_NE(nullptr, settings);
    const GISceneMapping& mapping = settings->GetSceneMapping();
    ASSERT_EQ(2u, mapping.m_Systems.size());
    // The offset is in texels: the second chunk starts where the first one's 4 columns end.
    EXPECT_EQ(4, mapping.m_Systems[1].atlasOffsetX);
    EXPECT_EQ(0, mapping.m_Systems[1].atlasIndex);
    ASSERT_EQ(1u, mapping.m_SystemAtlases.size());
    EXPECT_EQ(8, mapping.m_SystemAtlases[0].atlasSize);
    ASSERT_EQ(1u, mapping.m_TerrainChunks.size());
    EXPECT_EQ(2, mapping.m_TerrainChunks[0].numChunksInX);
    EXPECT_EQ(1, mapping.m_TerrainChunks[0].numChunksInY);
    // Two records for one terrain, one for each chunk's system. Both name the same component, and
    // both have the scale and offset of the whole terrain, not of a chunk.
    ASSERT_EQ(2u, mapping.m_Renderers.size());
    Kavri::GameObject* ground = LoadObject("Ground");
    ASSERT_NE(nullptr, ground);
    const Terrain* terrain = ground->QueryComponent<Terrain>();
    ASSERT_NE(nullptr, terrain);
    for (const GIRendererInformation& record : mapping.m_Renderers)
    {
        EXPECT_EQ(terrain->GetInstanceID(), record.renderer.GetInstanceID());
        EXPECT_EQ(Vector4f(1, 1, 0, 0), record.dynamicLightmapSTInSystem);
    }
    // `first` starts at -1, which is no valid system index, so the 0 expected below has to come
    // from the lookup.
    int first = -1, chunksX = 0, chunksY = 0;
    EXPECT_TRUE(mapping.FindTerrainChunks(terrain->GetInstanceID(), first, chunksX, chunksY));
    EXPECT_EQ(0, first);
    // The terrain's realtime lightmap: the atlas's top half (two chunks wide, one high).
    EXPECT_EQ(0, terrain->GetRealtimeLightmapIndex());
    // The 8 x 4 texels in use, against the 8 x 8 atlas: 8 / 8 wide, 4 / 8 high, no offset.
    EXPECT_EQ(Vector4f(1, 0.5f, 0, 0), terrain->GetRealtimeLightmapST());
}

// Reads the description and writes nothing: the bake, the atlas layout and the values stored in
// the component descriptions are all there once the read returns.
TEST(RealtimeGIDescriptions, ATerrainsAtlasFollowsTheSystemsOfMeshes)
{
    GameDescription game;
    std::string error;
    ASSERT_TRUE(ReadGameDescription(TerrainGIGame(R"({"systems": [{"objects": ["Wall"], "texels": 2}],
                                                     "terrains": [{"object": "Ground", "chunks": [1, 2]}]})"),
                                    "game.json", game, error))
        << error;
    const SceneRealtimeGIDescription& gi = game.scenes[0].realtimeGI;
    ASSERT_EQ(3u, gi.baked.size()) << "the wall's system, then the terrain's two chunks";
    ASSERT_EQ(2u, gi.atlases.size());
    EXPECT_EQ(0, gi.baked[0].atlasIndex);
    EXPECT_EQ(2, gi.atlases[0].size);
    EXPECT_EQ(1, gi.baked[2].atlasIndex);
    // The terrain gives no "texels", so a chunk has the default of 8 a side. Two chunks along z
    // make 8 x 16 texels, in a square atlas of 16.
    EXPECT_EQ(8, gi.baked[2].atlasOffsetY) << "the second chunk along z, 8 texels down";
    // System 0 is the wall's, so the terrain's atlas starts at system 1 and holds systems 1 and 2.
    EXPECT_EQ(1, gi.atlases[1].firstSystem);
    EXPECT_EQ(16, gi.atlases[1].size);
    // The bake also fills in the scene's own component descriptions. The terrain gets the index of
    // its atlas, 1, while the wall's renderer keeps 0.
    const TerrainComponentDescription& ground = *FindComponent<TerrainComponentDescription>(game.scenes[0].objects[0]);
    EXPECT_EQ(1, ground.realtimeLightmapIndex);
    EXPECT_EQ(0.5f, ground.realtimeLightmapScaleOffset[0]) << "one chunk of two along x";
    EXPECT_EQ(1.0f, ground.realtimeLightmapScaleOffset[1]);
    EXPECT_EQ(0, FindComponent<MeshRendererDescription>(game.scenes[0].objects[1])->realtimeLightmapIndex);
}

TEST(RealtimeGIDescriptions, ATerrainsFaultsNameTheTerrainObjectAndField)
{
    // `message` is a fragment to be found in the error, so some cases give just the part that
    // tells them apart. Chunks of 9 and texels of 65 lie one past their limits. An empty terrain
    // list counts as having no systems at all, so the last case gets the message about 'systems'.
    const struct
    {
        const char* what;
        const char* gi;
        const char* message;
    } cases[] = {
        {"unknown object", R"({"terrains": [{"object": "Grund"}]})",
         "'realtimeGI', terrain 0, object 'Grund': no object of the scene has this name"},
        {"no terrain", R"({"terrains": [{"object": "Wall"}]})", "object 'Wall': needs a Terrain component"},
        {"in a system too", R"({"systems": [{"objects": ["Ground"]}]})", "object 'Ground': needs a MeshRenderer"},
        {"no asset", R"({"terrains": [{"object": "Bare"}]})",
         "object 'Bare', component Terrain: field 'terrainData' must name one of the game's terrains"},
        {"chunks", R"({"terrains": [{"object": "Ground", "chunks": [9, 1]}]})",
         "terrain 0: field 'chunks' must be two integers from 1 to 8"},
        {"texels", R"({"terrains": [{"object": "Ground", "texels": 65}]})", "terrain 0: field 'texels'"},
        {"no object", R"({"terrains": [{}]})", "terrain 0: field 'object'"},
        {"unknown key", R"({"terrains": [{"object": "Ground", "size": 3}]})", "unknown field 'size'"},
        {"twice", R"({"terrains": [{"object": "Ground"}, {"object": "Ground"}]})",
         "terrain 1, object 'Ground': the object is in a realtime GI system already"},
        {"neither", R"({"terrains": []})", "field 'systems' must be a non-empty array of systems"},
    };
    for (const auto& c : cases)
    {
        // A fresh game and error for each case, so that a message left by the case before cannot
        // satisfy the search.
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(TerrainGIGame(c.gi), "game.json", game, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}

TEST(RealtimeGIDescriptions, FaultsNameTheSceneSystemObjectAndField)
{
    // Texels of 65 are refused by the field's own range, while 64 passes it and meets the next
    // limit: two walls of 64 x 64 make 8192 patches, over 4096. One such wall would reach the
    // limit exactly.
    const struct
    {
        const char* what;
        const char* gi;
        const char* message;
    } cases[] = {
        {"no systems", R"({})", "scene 'Main', 'realtimeGI': field 'systems' must be a non-empty array of systems"},
        {"unknown key", R"({"systems": [{"objects": ["Back"]}], "bounces": 3})",
         "'realtimeGI': unknown field 'bounces'"},
        {"texels", R"({"systems": [{"objects": ["Back"], "texels": 65}]})", "system 0: field 'texels'"},
        {"no objects", R"({"systems": [{"objects": []}]})", "system 0: field 'objects' must be a non-empty array"},
        {"unknown object", R"({"systems": [{"objects": ["Bak"]}]})",
         "system 0, object 'Bak': no object of the scene has this name"},
        {"object twice", R"({"systems": [{"objects": ["Back"]}, {"objects": ["Back"]}]})",
         "system 1, object 'Back': the object is in a realtime GI system already"},
        {"no renderer", R"({"systems": [{"objects": ["Empty"]}]})", "object 'Empty': needs a MeshRenderer component"},
        {"a primitive", R"({"systems": [{"objects": ["Plain"]}]})",
         "object 'Plain', component MeshFilter: field 'mesh' must name one of the game's meshes"},
        {"indirect scale", R"({"systems": [{"objects": ["Back"]}], "indirectScale": -1})", "field 'indirectScale'"},
        {"cpu usage", R"({"systems": [{"objects": ["Back"]}], "cpuUsage": 101})", "field 'cpuUsage'"},
        {"too many patches", R"({"systems": [{"objects": ["Back", "Side"], "texels": 64}]})",
         "system 0: bakes into more than the 4096 patches a system may have (use fewer objects or texels)"},
    };
    for (const auto& c : cases)
    {
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(RealtimeGIGame(c.gi), "game.json", game, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
    // 65 objects of 64 texels would need an atlas wider than the kit reads: refused before baking.
    std::string wide = R"({"companyName": "Studio", "productName": "Wide",
        "meshes": [{"path": "Meshes/Wall", "vertices": [[-1, -1, 0], [1, -1, 0], [-1, 1, 0]],
                    "normals": [[0, 0, -1], [0, 0, -1], [0, 0, -1]], "uv2": [[0, 0], [1, 0], [0, 1]],
                    "triangles": [0, 2, 1]}],
        "scenes": [{"name": "Main", "realtimeGI": {"systems": [{"texels": 64, "objects": [)";
    // The names go into the system's list and the objects into the scene's list, two places in the
    // JSON, so one loop builds two strings and they are joined afterwards.
    std::string objects;
    for (int i = 0; i < 65; ++i)
    {
        wide += (i > 0 ? ", \"W" : "\"W") + std::to_string(i) + "\"";
        // The std::string around the literal is needed: the conditional gives a plain character
        // pointer, and two of those cannot be added.
        objects += (i > 0 ? ", " : "") + std::string(R"({"name": "W)") + std::to_string(i) +
                   R"(", "components": [{"type": "MeshFilter", "mesh": "Meshes/Wall"}, {"type": "MeshRenderer"}]})";
    }
    wide += "]}]}, \"objects\": [" + objects + "]}]}";
    GameDescription wideGame;
    std::string wideError;
    EXPECT_FALSE(ReadGameDescription(wide, "game.json", wideGame, wideError));
    // 65 x 64 = 4160. The objects would exceed the patch limit as well, so getting this message
    // shows that the width is checked first.
    EXPECT_NE(std::string::npos, wideError.find("system 0: needs an atlas 4160 texels wide, more than the 4096"))
        << wideError;

    GameDescription game;
    std::string error;
    std::string noUV = RealtimeGIGame(R"({"systems": [{"objects": ["Back"]}]})");
    // 41 is the exact length of the searched text with its last comma and space, so the remaining
    // JSON stays valid. The text must match RealtimeGIGame to the character: if it is not found,
    // replace() throws std::out_of_range.
    noUV.replace(noUV.find(R"("uv2": [[0, 0], [1, 0], [0, 1], [1, 1]], )"), 41, "");
    EXPECT_FALSE(ReadGameDescription(noUV, "game.json", game, error));
    EXPECT_NE(std::string::npos,
              error.find("object 'Back', mesh 'Meshes/Wall': needs a normal and a second UV set (\"uv2\") for every "
                         "vertex"))
        << error;
}
