// The light probes a terrain bakes for its trees, written by the game builder: one probe per tree
// at its foot in the world, after the scene's own probes, a probe set the terrain's scene mapping
// entry leads to (its own entry, or its realtime GI entries), a probe set core for realtime GI,
// the coefficients' sources (given, the scene's probes, its ambient light), nothing without the
// key or trees, and the faults of a description.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "External/GIKit/GIKitDataFiles.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Terrain/Terrain.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"
#include "Tools/GameBuilder/TreeProbeSets.h"

namespace
{
// A record of 27 coefficients: red, green and blue constant terms, and a mark in the last blue
// coefficient so records cannot pass for each other.
std::string Record(float red, float green, float blue, float mark = 0)
{
    std::string text = "[";
    for (int k = 0; k < 27; ++k)
    {
        const float value = k == 0 ? red : k == 9 ? green : k == 18 ? blue : k == 26 ? mark : 0.0f;
        text += (k > 0 ? ", " : "") + std::to_string(value);
    }
    return text + "]";
}

// A terrain of 100 x 10 x 50 with three trees, at (10, 0, 20) under a parent at (0, 5, 0): the
// trees' feet are at (35, 5, 45), (60, 7, 25) and (110, 15, 70). terrainKeys follow the
// component's "terrainData"; sceneKeys open the scene.
std::string GroveGame(const std::string& terrainKeys, const std::string& sceneKeys = "")
{
    return R"({"companyName": "Studio", "productName": "Grove",
      "meshes": [{"path": "Meshes/Trunk", "vertices": [[0, 0, 0], [1, 0, 0], [0, 4, 0]], "triangles": [0, 2, 1]}],
      "treePrefabs": [{"name": "Pine", "components": [{"type": "MeshFilter", "mesh": "Meshes/Trunk"},
                                                      {"type": "MeshRenderer", "materials": ["Default-Diffuse"]}]}],
      "terrains": [{"path": "Terrains/Grove", "resolution": 33, "size": [100, 10, 50],
                    "treePrototypes": [{"prefab": "Pine"}],
                    "trees": [{"position": [0.25, 0, 0.5]}, {"position": [0.5, 0.2, 0.1]}, {"position": [1, 1, 1]}]},
                   {"path": "Terrains/Bare", "resolution": 33}],
      "scenes": [{"name": "Main", )" +
           sceneKeys + R"("objects": [
        {"name": "Holder", "components": [{"type": "Transform", "position": [0, 5, 0]}]},
        {"name": "Ground", "parent": "Holder", "components": [{"type": "Transform", "position": [10, 0, 20]},
                                                               {"type": "Terrain", "terrainData": "Terrains/Grove")" +
           terrainKeys + R"(}]}]}]})";
}

const Vector3f kFeet[3] = {Vector3f(35, 5, 45), Vector3f(60, 7, 25), Vector3f(110, 15, 70)};

// Four probes of a large corner tetrahedron that holds every tree, whose red constant term is
// x / 100 + z / 50 and green y / 100: linear, so the blend at a tree gives exactly its value there.
const char* const kSceneProbes = R"("lightProbes": {
    "positions": [[0, 0, 0], [400, 0, 0], [0, 400, 0], [0, 0, 400]],
    "coefficients": [[0, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],
                     [4, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],
                     [0, 0,0,0,0,0,0,0,0, 4,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],
                     [8, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0]],
    "tetrahedra": [[1, 2, 3, 0]]}, )";

GameDescription ReadGame(const std::string& text)
{
    GameDescription game;
    std::string error;
    EXPECT_TRUE(ReadGameDescription(text, "game.json", game, error)) << error;
    return game;
}

class TreeProbeSetsTest : public WrittenResourcesTest
{
protected:
    Terrain* LoadTerrain() { return dynamic_pptr_cast<Terrain>(LoadComponentOf(ClassID(Terrain), "Ground")); }
    LightmapSettings* LoadSettings()
    {
        return dynamic_pptr_cast<LightmapSettings>(LoadFirst(ClassID(LightmapSettings)));
    }
};
} // namespace

// Each tree's probe lies at its foot with its own record; the terrain's scene mapping entry (its
// own, outside every system) carries the hash the probes' set is found under; the set's core is
// written for realtime GI; every layout is the engine's.
TEST_F(TreeProbeSetsTest, EveryTreeHasItsProbeInTheSetTheTerrainsMappingEntryNames)
{
    WriteGame(GroveGame(R"(, "bakeLightProbesForTrees": true, "treeProbeCoefficients": [)" + Record(1, 0, 0, 1) + ", " +
                        Record(0, 1, 0, 2) + ", " + Record(0, 0, 1, 3) + "]")
                  .c_str());
    Terrain* terrain = LoadTerrain();
    ASSERT_NE(nullptr, terrain);
    EXPECT_TRUE(terrain->GetBakeLightProbesForTrees());
    LightmapSettings* settings = LoadSettings();
    ASSERT_NE(nullptr, settings);
    const LightProbes* probes = settings->GetLightProbes();
    ASSERT_NE(nullptr, probes);
    ASSERT_EQ(3, probes->GetProbeCount());
    EXPECT_EQ(0, probes->GetCellCount()) << "the trees' probes are not tetrahedralised";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(kFeet[i], probes->GetData().m_Positions[size_t(i)]) << "tree " << i;
        const SphericalHarmonicsL2& record = probes->GetBakedCoefficients()[size_t(i)];
        EXPECT_EQ(float(i + 1), record.sh[26]) << "tree " << i << " has its own record";
        EXPECT_EQ(1.0f, record.GetCoefficient(i, 0)) << "tree " << i;
    }

    const GISceneMapping& mapping = settings->GetSceneMapping();
    ASSERT_EQ(1u, mapping.m_Renderers.size());
    EXPECT_TRUE(mapping.m_Systems.empty());
    const GIRendererInformation* entry = mapping.FindRenderer(terrain->GetInstanceID());
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(-1, entry->systemId);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), entry->dynamicLightmapSTInSystem) << "the identity, as without a record";
    EXPECT_EQ(std::make_pair(0, 3), probes->FindNonTetrahedralizedProbeSet(entry->instanceHash));

    const std::filesystem::path core = std::filesystem::path(m_Folder.Path()) / "Lightmaps" /
                                       GetGIDataFilePath(entry->instanceHash, GetGIPlatformExtension("rpc")).c_str();
    std::ifstream in(core, std::ios::binary);
    ASSERT_TRUE(in) << core;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GIKit::ProbeSetCore read;
    std::string error;
    ASSERT_TRUE(GIKit::ReadProbeSetCoreFile(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_EQ(entry->instanceHash.hashData.u64[0], read.guid.a);
    ASSERT_EQ(3u, read.positions.size());
    EXPECT_EQ(110.0f, read.positions[2].x);

    ExpectEngineLayouts("mainData", {ClassID(LightProbes), ClassID(LightmapSettings), ClassID(Terrain)});
}

// A terrain in realtime GI: its chunks' entries carry the set's hash, so it gets no entry of its
// own; the tree probes follow the scene's probes, whose realtime GI set keeps its own size.
TEST_F(TreeProbeSetsTest, ARealtimeGITerrainsEntriesLeadToItsTreesProbesAfterTheScenesOwn)
{
    WriteGame(GroveGame(R"(, "bakeLightProbesForTrees": true)",
                        std::string(kSceneProbes) +
                            R"("realtimeGI": {"terrains": [{"object": "Ground", "chunks": [2, 1], "texels": 4}]}, )")
                  .c_str());
    LightmapSettings* settings = LoadSettings();
    Terrain* terrain = LoadTerrain();
    ASSERT_NE(nullptr, settings);
    ASSERT_NE(nullptr, terrain);
    const LightProbes* probes = settings->GetLightProbes();
    ASSERT_NE(nullptr, probes);
    EXPECT_EQ(7, probes->GetProbeCount());
    EXPECT_EQ("", probes->GetData().Validate());
    EXPECT_EQ(kFeet[0], probes->GetData().m_Positions[4]);
    const auto& sets = probes->GetData().m_ProbeSets;
    ASSERT_EQ(2u, sets.size());
    EXPECT_EQ(std::make_pair(0, 4), std::make_pair(sets[0].m_Offset, sets[0].m_Size)) << "the scene's own";
    const GISceneMapping& mapping = settings->GetSceneMapping();
    EXPECT_EQ(2u, mapping.m_Renderers.size()) << "the two chunks' entries only";
    for (const GIRendererInformation& record : mapping.m_Renderers)
        EXPECT_EQ(std::make_pair(4, 3), probes->FindNonTetrahedralizedProbeSet(record.instanceHash));
    EXPECT_EQ(std::make_pair(-1, 0), probes->FindNonTetrahedralizedProbeSet(sets[0].m_Hash))
        << "the scene's probes are found by their tetrahedra, not by hash";
}

// Without the key, with it off, or on a terrain without trees: no probes, no lightmap settings,
// and the terrain stores the flag as given.
TEST_F(TreeProbeSetsTest, NothingIsWrittenWithoutTheKeyOrTrees)
{
    const struct
    {
        const char* what;
        std::string keys;
    } cases[] = {
        {"no key", ""},
        {"off", R"(, "bakeLightProbesForTrees": false)"},
    };
    for (const auto& c : cases)
    {
        const GameDescription game = ReadGame(GroveGame(c.keys));
        ASSERT_FALSE(game.scenes.empty());
        EXPECT_FALSE(game.scenes[0].HasLightmapSettings()) << c.what;
        EXPECT_TRUE(BakeTreeProbeSets(game, game.scenes[0]).empty()) << c.what;
    }
    std::string bare = GroveGame(R"(, "bakeLightProbesForTrees": true)");
    bare.replace(bare.find(R"("terrainData": "Terrains/Grove")"), 31, R"("terrainData": "Terrains/Bare")");
    const GameDescription treeless = ReadGame(bare);
    ASSERT_FALSE(treeless.scenes.empty());
    EXPECT_FALSE(treeless.scenes[0].HasLightmapSettings()) << "a terrain without trees";

    WriteGame(GroveGame(R"(, "bakeLightProbesForTrees": false)").c_str());
    EXPECT_EQ(nullptr, LoadFirst(ClassID(LightProbes)));
    EXPECT_EQ(nullptr, LoadFirst(ClassID(LightmapSettings)));
    ASSERT_NE(nullptr, LoadTerrain());
    EXPECT_FALSE(LoadTerrain()->GetBakeLightProbesForTrees());
}

// Where the coefficients come from: one given record for every tree; else the scene's probes
// blended at each tree as the player blends them; else the scene's ambient light in linear space.
TEST(TreeProbeSetDescriptions, TheCoefficientsComeFromTheRecordTheScenesProbesOrItsAmbientLight)
{
    const std::string on = R"(, "bakeLightProbesForTrees": true)";
    const float half = GammaToLinearSpace(0.5f), quarter = GammaToLinearSpace(0.25f);
    // The component names its terrain letter case aside.
    std::string lowerCase = GroveGame(on + R"(, "treeProbeCoefficients": )" + Record(0.5f, 2, 3));
    lowerCase.replace(lowerCase.find(R"("terrainData": "Terrains/Grove")"), 31, R"("terrainData": "terrains/grove")");
    const struct
    {
        const char* what;
        std::string game;
        float expected[3][2]; // per tree: red and green constant terms
        float blue;           // every tree's blue constant term
    } cases[] = {
        {"one record, the terrain named in lower case", lowerCase, {{0.5f, 2}, {0.5f, 2}, {0.5f, 2}}, 3},
        {"the scene's probes", GroveGame(on, kSceneProbes), {{1.25f, 0.05f}, {1.1f, 0.07f}, {2.5f, 0.15f}}, 0},
        {"flat ambient",
         GroveGame(on, R"("renderSettings": {"ambientMode": "flat", "ambientSkyColor": [0.5, 0.25, 1, 1]}, )"),
         {{half, quarter}, {half, quarter}, {half, quarter}},
         1},
    };
    for (const auto& c : cases)
    {
        const GameDescription game = ReadGame(c.game);
        ASSERT_FALSE(game.scenes.empty()) << c.what;
        const std::vector<TreeProbeSetDescription> sets = BakeTreeProbeSets(game, game.scenes[0]);
        ASSERT_EQ(1u, sets.size()) << c.what;
        ASSERT_EQ(3u, sets[0].coefficients.size()) << c.what;
        for (size_t tree = 0; tree < 3; ++tree)
        {
            const std::array<float, 27>& record = sets[0].coefficients[tree];
            EXPECT_NEAR(c.expected[tree][0], record[0], 1e-4f) << c.what << ", tree " << tree;
            EXPECT_NEAR(c.expected[tree][1], record[9], 1e-4f) << c.what << ", tree " << tree;
            EXPECT_NEAR(c.blue, record[18], 1e-4f) << c.what << ", tree " << tree;
            for (int k : {1, 2, 3, 10, 19})
                EXPECT_NEAR(0.0f, record[size_t(k)], 1e-4f) << c.what << ": no direction in coefficient " << k;
        }
    }
    // Trilight ambient: red sky above, blue ground below; the probes lean the same way.
    const GameDescription trilight =
        ReadGame(GroveGame(on, R"("renderSettings": {"ambientMode": "trilight", "ambientSkyColor": [1, 0, 0, 1],
                                  "ambientEquatorColor": [0, 0, 0, 1], "ambientGroundColor": [0, 0, 1, 1]}, )"));
    ASSERT_FALSE(trilight.scenes.empty());
    const std::array<float, 27> record = BakeTreeProbeSets(trilight, trilight.scenes[0])[0].coefficients[0];
    EXPECT_GT(record[1], 0.0f) << "red from above (+y)";
    EXPECT_LT(record[18 + 1], 0.0f) << "blue from below";
    EXPECT_EQ(0.0f, record[9]) << "no green";
}

TEST(TreeProbeSetDescriptions, FaultsNameTheFileSceneObjectComponentAndField)
{
    const std::string where = "game.json: scene 'Main', object 'Ground', component Terrain";
    const std::string on = R"(, "bakeLightProbesForTrees": true, "treeProbeCoefficients": )";
    std::string shortRecord = Record(1, 1, 1);
    shortRecord.replace(shortRecord.rfind(", "), std::string::npos, "]");
    std::string huge = Record(1, 1, 1);
    huge.replace(huge.rfind(", "), std::string::npos, ", 3.5e38]");
    std::string infinite = Record(1, 1, 1);
    infinite.replace(infinite.rfind(", "), std::string::npos, ", 1e400]");
    const struct
    {
        const char* what;
        std::string keys;
        std::string message; // the start of the message
    } cases[] = {
        {"26 numbers", on + shortRecord, where + ": field 'treeProbeCoefficients' must be an array of 27 numbers"},
        {"a short record of three", on + "[" + Record(1, 1, 1) + ", " + shortRecord + ", " + Record(1, 1, 1) + "]",
         where + ", tree probe #2: field 'treeProbeCoefficients' must be an array of 27 numbers"},
        {"two records for three trees", on + "[" + Record(1, 1, 1) + ", " + Record(1, 1, 1) + "]",
         where + ": field 'treeProbeCoefficients' holds 2 records, but terrain 'Terrains/Grove' has 3 trees (give one "
                 "record for every tree, or one per tree)"},
        {"beyond a float", on + huge,
         where + ": field 'treeProbeCoefficients' holds 3.5e+38, beyond the range of a float"},
        {"beyond a double", on + infinite,
         "game.json: field 'scenes[0].objects[1].components[1].treeProbeCoefficients[26]' is 1e400"},
        {"not an array", on + "{}",
         where + ": field 'treeProbeCoefficients' must be an array of 27 numbers or an array"},
        {"empty", on + "[]", where + ": field 'treeProbeCoefficients' must be an array of 27 numbers or an array"},
        {"records without baking", R"(, "treeProbeCoefficients": )" + Record(1, 1, 1),
         where + ": field 'treeProbeCoefficients' gives the trees' probes, but 'bakeLightProbesForTrees' is not on"},
        {"not a boolean", R"(, "bakeLightProbesForTrees": 1)", where + ": field 'bakeLightProbesForTrees'"},
    };
    for (const auto& c : cases)
    {
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(GroveGame(c.keys), "game.json", game, error)) << c.what;
        EXPECT_EQ(0u, error.find(c.message)) << c.what << ": " << error;
    }
    // A bundle's prefab has no scene to hold its trees' probes.
    std::string bundled = GroveGame("");
    bundled.replace(bundled.find(R"("scenes")"), 0, R"("assetBundles": [{"name": "b", "file": "b.bundle", "prefabs": [
        {"name": "Hill", "components": [{"type": "Terrain", "terrainData": "Terrains/Grove",
                                         "bakeLightProbesForTrees": true}]}]}], )");
    GameDescription game;
    std::string error;
    EXPECT_FALSE(ReadGameDescription(bundled, "game.json", game, error));
    EXPECT_NE(std::string::npos,
              error.find("object 'Hill', component Terrain: field 'bakeLightProbesForTrees' is on, but the terrain is "
                         "a prefab of an asset bundle"))
        << error;
}
