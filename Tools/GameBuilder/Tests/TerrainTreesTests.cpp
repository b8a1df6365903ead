// Trees of terrain assets written by the game builder: the tree prefabs stored after the terrains
// in "resources.assets" as persistent game objects (with levels of detail and a billboard, and a
// Tree component naming a tree wind asset), the prototypes pointing at them and the trees read
// back by the player's own class, and the faults of a description, each naming the file, the
// terrain, the wind asset, the object and component, the prototype or tree and the field.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// Builds a whole game description around two pasted pieces of JSON. The trees piece follows a
// comma inside the terrain object, so it must hold at least one field and must not end in a comma.
// The groundComponents piece comes before the Terrain component, so when it is not empty it must
// end with its own comma.
std::string ForestGame(const std::string& trees, const std::string& groundComponents = "")
{
    // Pine is listed before Oak and only Pine has a Tree component. The tests rely on both facts,
    // so a change to the order or the components here must be carried over to their expectations.
    return R"({"companyName": "Studio", "productName": "Forest",
      "meshes": [{"path": "Meshes/Trunk", "vertices": [[0, 0, 0], [1, 0, 0], [0, 4, 0]], "triangles": [0, 2, 1]}],
      "treePrefabs": [
        {"name": "Pine", "components": [{"type": "MeshFilter", "mesh": "Meshes/Trunk"},
                                        {"type": "MeshRenderer", "materials": ["Default-Diffuse"]},
                                        {"type": "Tree"}]},
        {"name": "Oak", "components": [{"type": "MeshFilter", "mesh": "Meshes/Trunk"},
                                       {"type": "MeshRenderer", "materials": ["Default-Diffuse"]}]}],
      "terrains": [{"path": "Terrains/Forest", "resolution": 33, "size": [100, 10, 100], )" +
           trees + R"(}],
      "scenes": [{"name": "Main", "objects": [
        {"name": "Ground", "components": [)" +
           groundComponents + R"({"type": "Terrain", "terrainData": "Terrains/Forest"}]}]}]})";
}

// The prototypes are given in the opposite order to the prefabs, so prototype 1 is Pine although
// Pine is the first prefab. The first tree sets every field the test reads back; the second gives
// a position alone and so shows the defaults.
const char* kPlanted = R"("treePrototypes": [{"prefab": "Oak", "bendFactor": 0.5}, {"prefab": "Pine"}],
    "trees": [{"position": [0.25, 0, 0.75], "prototype": 1, "widthScale": 2, "heightScale": 1.5, "rotation": 1,
               "color": [10, 20, 30, 40], "lightmapColor": [200, 150, 100, 50]},
              {"position": [1, 0.5, 0]}])";

// Adds nothing to the base fixture but a suite name of its own. Tests that only read a description
// use plain TEST under other suite names, since they write no game.
class TerrainTreesTest : public WrittenResourcesTest
{
};
} // namespace

TEST_F(TerrainTreesTest, PrototypesPointAtThePersistentPrefabsAndTreesComeBackAsGiven)
{
    WriteGame(ForestGame(kPlanted).c_str());
    // The terrain data is looked up by class, which is enough because the description holds a
    // single terrain. The pointer is asserted before use, as all the later checks go through it.
    auto* data = dynamic_pptr_cast<TerrainData>(LoadFirst(ClassID(TerrainData), "resources.assets"));
    ASSERT_NE(nullptr, data);
    const TreeDatabase& trees = data->GetTreeDatabase();
    ASSERT_EQ(2u, trees.GetTreePrototypes().size());
    // Expected names by prototype index, not by prefab order. A pointer resolved by the prefab's
    // place in the list would give Pine for index 0 and fail here.
    const char* names[] = {"Oak", "Pine"};
    for (size_t i = 0; i < 2; ++i)
    {
        Kavri::GameObject* prefab = trees.GetTreePrototypes()[i].prefab;
        ASSERT_NE(nullptr, prefab) << i;
        EXPECT_STREQ(names[i], prefab->GetName());
        EXPECT_TRUE(prefab->IsPersistent()) << "an asset, so the terrain may plant it";
        ASSERT_NE(nullptr, prefab->QueryComponent<MeshFilter>());
        // The mesh is a separate asset named by path, so a reference that is not null shows that
        // the link from the prefab's MeshFilter was written too.
        EXPECT_FALSE(prefab->QueryComponent<MeshFilter>()->GetSharedMesh().IsNull());
    }
    // Oak was described without a Tree component and must come back without one. Together with the
    // check on Pine this shows that components stay with their own prefab.
    EXPECT_EQ(nullptr, static_cast<Kavri::GameObject*>(trees.GetTreePrototypes()[0].prefab)->QueryComponent<Tree>());
    const Tree* wind = static_cast<Kavri::GameObject*>(trees.GetTreePrototypes()[1].prefab)->QueryComponent<Tree>();
    ASSERT_NE(nullptr, wind) << "the pine carries its Tree component";
    // The pine's Tree component has no 'windAsset' field, which must be stored as a null reference
    // and not refused.
    EXPECT_TRUE(wind->GetSpeedTreeWindAsset().IsNull());
    // Oak gives 0.5 and Pine leaves the field out, which must yield 1. Both values are exact in
    // binary, so plain equality is enough.
    EXPECT_EQ(0.5f, trees.GetTreePrototypes()[0].bendFactor);
    EXPECT_EQ(1.0f, trees.GetTreePrototypes()[1].bendFactor);
    ASSERT_EQ(2, trees.GetTreeInstanceCount());
    // Trees keep the order of the description. This one has prototype 1, the pine, and each of its
    // values differs from the default where the second tree shows one.
    const TreeInstance& first = trees.GetInstances()[0];
    EXPECT_EQ(Vector3f(0.25f, 0, 0.75f), first.position);
    EXPECT_EQ(1, first.index);
    EXPECT_EQ(2, first.widthScale);
    EXPECT_EQ(1.5f, first.heightScale);
    EXPECT_EQ(1, first.rotation);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), first.color);
    EXPECT_EQ(ColorRGBA32(200, 150, 100, 50), first.lightmapColor);
    const TreeInstance& second = trees.GetInstances()[1];
    EXPECT_EQ(Vector3f(1, 0.5f, 0), second.position);
    // With no 'prototype' the tree takes index 0, the oak, and with no 'color' it is opaque white,
    // 255 in all four channels.
    EXPECT_EQ(0, second.index);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), second.color);
    // Awoken after the load, the records say how each prototype is drawn.
    ASSERT_EQ(2u, trees.GetPrototypes().size());
    // Index 1 is the pine, which has a MeshFilter and MeshRenderer but no LODGroup, so it is
    // classed as a plain mesh tree. The oak with levels of detail in a later test gets the other
    // kind.
    EXPECT_EQ(kTreeKindMesh, trees.GetPrototypes()[1].kind);
}

TEST(TerrainTreeDescriptions, FaultsNameTheFileTheTerrainThePrototypeOrTreeAndTheField)
{
    // Terrains are counted from 1 in messages, and the path follows in brackets. Every row adds
    // its own ending to this prefix, so a change to the wording is made once.
    const std::string where = "game.json: terrain #1 ('Terrains/Forest')";
    // Each row has a single thing wrong, so that the expected message is the one reported. In the
    // last row the ground stands at (10, 0, 20); with a size of 100 x 10 x 100 the message must
    // give x from 10 to 110 and z from 20 to 120, not the bare size.
    const struct
    {
        const char* what;
        std::string trees;
        // Rows may stop early where another row already checks the full wording, as those for 'at'
        // do after "[x, z]".
        std::string message;     // the start of the message
        // The default lets the rows that need no Transform leave this member out. A value is
        // pasted before the Terrain component and so ends with a comma.
        std::string ground = ""; // the terrain object's other components
    } cases[] = {
        {"a misspelt prefab", R"("treePrototypes": [{"prefab": "Pin"}])",
         where + ", tree prototype #1: field 'prefab' names 'Pin', which is not a root object of 'treePrefabs' (did "
                 "you mean 'Pine'?)"},
        {"no prefab", R"("treePrototypes": [{"bendFactor": 1}])",
         where + ", tree prototype #1: field 'prefab' is missing"},
        {"an unknown key", R"("treePrototypes": [{"prefab": "Pine", "bend": 1}])",
         where + ", tree prototype #1: unknown field 'bend'"},
        {"trees without kinds", R"("trees": [{"position": [0, 0, 0]}])",
         where + ", tree #1: plants a tree, but the terrain has no 'treePrototypes'"},
        {"a tree off the terrain", R"("treePrototypes": [{"prefab": "Pine"}], "trees": [{"position": [1.5, 0, 0]}])",
         where + ", tree #1: field 'position' must be three numbers from 0 to 1"},
        {"a tree beyond the terrain's width", R"("treePrototypes": [{"prefab": "Pine"}], "trees": [{"at": [101, 5]}])",
         where + ", tree #1: field 'at' must be [x, z] (the tree stands on the ground) or [x, y, z], in world "
                 "coordinates on the terrain: x from 0 to 100, y from 0 to 10, z from 0 to 100"},
        {"a tree above the height range", R"("treePrototypes": [{"prefab": "Pine"}], "trees": [{"at": [1, 11, 5]}])",
         where + ", tree #1: field 'at' must be [x, z]"},
        {"a place of one number", R"("treePrototypes": [{"prefab": "Pine"}], "trees": [{"at": [1]}])",
         where + ", tree #1: field 'at' must be [x, z]"},
        {"both forms of place",
         R"("treePrototypes": [{"prefab": "Pine"}], "trees": [{"at": [1, 1], "position": [0, 0, 0]}])",
         where + ", tree #1: field 'position' cannot be given together with 'at'"},
        {"a tree of no kind",
         R"("treePrototypes": [{"prefab": "Pine"}], "trees": [{"position": [0, 0, 0]}, {"position": [0, 0, 0], "prototype": 1}])",
         where + ", tree #2: field 'prototype'"},
        {"a tree without place", R"("treePrototypes": [{"prefab": "Pine"}], "trees": [{"prototype": 0}])",
         where + ", tree #1: field 'at' is required"},
        {"prototypes not an array", R"("treePrototypes": {})",
         where + ": field 'treePrototypes' must be an array of tree prototypes"},
        {"a terrain off the origin", R"("treePrototypes": [{"prefab": "Pine"}], "trees": [{"at": [5, 5]}])",
         where + ", tree #1: field 'at' must be [x, z] (the tree stands on the ground) or [x, y, z], in world "
                 "coordinates on the terrain: x from 10 to 110, y from 0 to 10, z from 20 to 120",
         R"({"type": "Transform", "position": [10, 0, 20]}, )"},
    };
    for (const auto& c : cases)
    {
        // The game and the error are new for each row, so nothing read or reported for one row can
        // reach the next.
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(ForestGame(c.trees, c.ground), "game.json", game, error)) << c.what;
        // A result of 0 means that the error begins with the message. A message found further on,
        // or not at all, fails the check.
        EXPECT_EQ(0u, error.find(c.message)) << c.what << ": " << error;
    }
}

// Checks the conversion from 'at' to stored shares: the terrain's corner is subtracted from the
// world position and the rest divided by the terrain's size. When the height is left out, it is
// taken from the height samples under the tree.
TEST(TerrainTreeDescriptions, TreesPlacedInWorldCoordinatesAreStoredAsSharesAndStandOnTheGroundByDefault)
{
    // A slope rising along x from 0 to the whole height range (10 units).
    std::string heights = "\"heights\": [";
    // Builds 33 equal rows of 33 samples to match the terrain's resolution. Sample x has the
    // height x / 32, so the last is exactly 1. These fractions need at most five decimals, and the
    // six that to_string prints lose nothing.
    for (int z = 0; z < 33; ++z)
    {
        heights += z == 0 ? "[" : ", [";
        for (int x = 0; x < 33; ++x)
            heights += (x == 0 ? "" : ", ") + std::to_string(x / 32.0);
        heights += "]";
    }
    heights += "], ";
    // With the corner at (-50, -2, -50), x = 0 gives (0 + 50) / 100 = 0.5 and z = -25 gives 0.25;
    // the slope makes the height equal the x share, 0.5. For x = 1.5625 the share is 0.515625,
    // which is 16.5 samples along, so the height must be blended from samples 16 and 17. A given
    // height of 3 becomes (3 + 2) / 10 = 0.5, although the ground there is at 0.1.
    const struct
    {
        const char* at;
        float position[3];
    } cases[] = {
        {"[0, -25]", {0.5f, 0.5f, 0.25f}},           // on a sample
        {"[1.5625, 50]", {0.515625f, 0.515625f, 1}}, // between samples, on the far edge
        {"[-50, -50]", {0, 0, 0}},                   // the corner
        {"[-40, 3, -30]", {0.1f, 0.5f, 0.2f}},       // a height of its own, however the ground lies
    };
    // The scene puts the terrain's corner at (-50, -2, -50): world coordinates count from the origin.
    const std::string placed = R"({"type": "Transform", "position": [-50, -2, -50]}, )";
    for (const auto& c : cases)
    {
        GameDescription game;
        std::string error;
        const std::string trees =
            heights + R"("treePrototypes": [{"prefab": "Pine"}], "trees": [{"at": )" + c.at + "}]";
        // Stops the test on failure, because the next line indexes the first terrain and its first
        // tree, which exist only after a successful read.
        ASSERT_TRUE(ReadGameDescription(ForestGame(trees, placed), "game.json", game, error)) << c.at << ": " << error;
        const float* position = game.terrains[0].trees[0].position;
        // Shares come from a subtraction and a division in floating point, and values such as 0.1
        // have no exact binary form, hence the small tolerance.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.position[i], position[i], 1e-5f) << c.at << " component " << i;
    }
}

namespace
{
// An oak with two levels of detail (a mesh, then a billboard card) whose mesh level carries a
// Tree component swaying with a tree wind asset.
std::string WindyOakGame(const std::string& wind, const std::string& tree)
{
    // The wind piece is the content of an array and may be one or more objects. The tree piece
    // follows a comma in the component list of 'Oak High', so it must be a component and cannot be
    // empty. Only 'Oak' is a root object; the other two hang below it and are named as renderers
    // by its LODGroup.
    return R"({"companyName": "Studio", "productName": "Forest",
      "meshes": [{"path": "Meshes/Trunk", "vertices": [[0, 0, 0], [1, 0, 0], [0, 4, 0]], "triangles": [0, 2, 1]}],
      "billboards": [{"path": "Cards/Oak", "width": 2, "height": 4, "imageTexCoords": [[0, 0, 1, 1]],
                      "vertices": [[0, 0], [1, 0], [1, 1], [0, 1]], "indices": [0, 1, 2, 0, 2, 3]}],
      "treeWinds": [)" +
           wind + R"(],
      "treePrefabs": [
        {"name": "Oak", "components": [{"type": "LODGroup", "size": 4, "lods": [
            {"screenRelativeHeight": 0.5, "renderers": ["Oak High"]},
            {"screenRelativeHeight": 0.1, "renderers": ["Oak Card"]}]}]},
        {"name": "Oak High", "parent": "Oak", "components": [{"type": "MeshFilter", "mesh": "Meshes/Trunk"},
            {"type": "MeshRenderer", "materials": ["Default-Diffuse"]}, )" +
           tree + R"(]},
        {"name": "Oak Card", "parent": "Oak", "components": [{"type": "BillboardRenderer", "billboard": "Cards/Oak"}]}],
      "terrains": [{"path": "Terrains/Forest", "resolution": 33, "size": [100, 10, 100],
                    "treePrototypes": [{"prefab": "Oak"}], "trees": [{"position": [0.5, 0, 0.5], "rotation": 1.5}]}],
      "scenes": [{"name": "Main", "objects": [
        {"name": "Ground", "components": [{"type": "Terrain", "terrainData": "Terrains/Forest"}]}]}]})";
}

// The last entry of each oscillation row differs from the others, 2 and 4, so a lost row or a
// shifted entry shows up. Fields such as 'branch1' are left out on purpose for the checks of
// default values.
const char* kPineWind = R"({"path": "Trees/PineWind", "strengthResponse": 7, "directionResponse": 1.5,
    "globalDistance": [0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9],
    "oscillation": [[1, 1, 1, 1, 1, 1, 1, 1, 1, 2], [3, 3, 3, 3, 3, 3, 3, 3, 3, 4]],
    "branch2": {"turbulence": 0.9, "whip": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]},
    "branchAnchor": [0, 3, 0], "options": ["GLOBAL_WIND", "BRANCH_DIRECTIONAL_2"]})";
} // namespace

TEST_F(TerrainTreesTest, LevelOfDetailPrefabsAndTheirTreeWindAssetsComeBackAsGiven)
{
    WriteGame(WindyOakGame(kPineWind, R"({"type": "Tree", "windAsset": "trees/pinewind"})").c_str());
    auto* data = dynamic_pptr_cast<TerrainData>(LoadFirst(ClassID(TerrainData), "resources.assets"));
    ASSERT_NE(nullptr, data);
    const TreeDatabase& trees = data->GetTreeDatabase();
    ASSERT_EQ(1u, trees.GetPrototypes().size());
    EXPECT_EQ(kTreeKindLOD, trees.GetPrototypes()[0].kind) << "a group whose last level is the billboard";
    EXPECT_FALSE(trees.GetPrototypes()[0].billboardRenderer.IsNull());
    EXPECT_EQ(1.5f, trees.GetInstances()[0].rotation);

    const LODGroup* group = trees.GetPrototypes()[0].lodGroup;
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(2, group->GetLODCount());
    // Level 0 lists the single renderer 'Oak High'. The test reaches the Tree component through
    // this renderer's game object, so the link from group to child must have survived the writing.
    const Renderer* high = group->GetLODs()[0].renderers[0].renderer;
    ASSERT_NE(nullptr, high);
    const Tree* tree = high->GetGameObject().QueryComponent<Tree>();
    ASSERT_NE(nullptr, tree);
    SpeedTreeWindAsset* wind = tree->GetSpeedTreeWindAsset();
    ASSERT_NE(nullptr, wind) << "the Tree names the wind asset by its path, letter case aside";
    // The asset's name is the last part of its path, in the letter case of the asset's own 'path'
    // and not that of the reference.
    EXPECT_STREQ("PineWind", wind->GetName());
    const SpeedTreeWindParams& params = wind->GetParams();
    EXPECT_EQ(7.0f, params.m_sParams.m_fStrengthResponse);
    EXPECT_EQ(1.5f, params.m_sParams.m_fDirectionResponse);
    EXPECT_EQ(0.5f, params.m_sParams.m_afGlobalDistance[5]);
    EXPECT_EQ(2.0f, params.m_sParams.m_afOscillation[0][9]);
    EXPECT_EQ(4.0f, params.m_sParams.m_afOscillation[1][9]);
    EXPECT_EQ(0.0f, params.m_sParams.m_afOscillation[2][9]) << "rows not given stay zero";
    // The value 0.9 has no exact binary form, so equality holds only if the reader rounds it to
    // the same float as the literal does.
    EXPECT_EQ(0.9f, params.m_sParams.m_BranchLevel2.m_fTurbulence);
    EXPECT_EQ(10.0f, params.m_sParams.m_BranchLevel2.m_afWhip[9]);
    EXPECT_EQ(0.3f, params.m_sParams.m_BranchLevel1.m_fTurbulence) << "a default kept";
    EXPECT_EQ(3.0f, params.BranchWindAnchor1);
    // Walks through all switches and not just the two named ones, so a switch set by mistake is
    // caught as well as one that is lost.
    for (int option = 0; option < kWindOptionCount; ++option)
        EXPECT_EQ(option == kWindOptionGlobalWind || option == kWindOptionBranchDirectional2, params.m_Options[option])
            << SpeedTreeWindParams::OptionName(option);
    // The asset's hash is the block's: a default block hashes otherwise.
    SpeedTreeWindParams defaults;
    EXPECT_NE(ComputeWindParamsHash(defaults), wind->GetParamsHash());
    // The hash is computed again from the parameters that were read back, so the stored hash and
    // the stored block must agree with each other.
    EXPECT_EQ(ComputeWindParamsHash(params), wind->GetParamsHash());
}

TEST(TreeWindDescriptions, FaultsNameTheFileTheWindAssetOrComponentAndTheField)
{
    const std::string wind = "game.json: tree wind #1 ('Trees/PineWind')";
    // Faults in a prefab's components are reported as if the prefabs were objects of a scene
    // called 'Tree prefabs', although the description has no scene of that name.
    const std::string tree = "game.json: scene 'Tree prefabs', object 'Oak High', component Tree";
    // The wind and the tree piece are both given in each row, and just one of them is wrong. In
    // the row with a path taken, 'Cards/Oak' already belongs to the billboard of the description,
    // so paths must differ across kinds of asset too.
    const struct
    {
        const char* what;
        std::string wind;
        std::string tree;
        std::string message; // the start of the message
    } cases[] = {
        {"a misspelt wind asset", kPineWind, R"({"type": "Tree", "windAsset": "Trees/PineWnd"})",
         tree + ": field 'windAsset' names 'Trees/PineWnd', which is not the path of one of the game's tree winds "
                "(did you mean 'Trees/PineWind'?)"},
        {"a curve of nine", R"({"path": "Trees/PineWind", "globalDistance": [0, 0, 0, 0, 0, 0, 0, 0, 0]})",
         R"({"type": "Tree"})", wind + ": field 'globalDistance' must be an array of 10 numbers"},
        {"an unknown switch", R"({"path": "Trees/PineWind", "options": ["GLOBAL_WINDS"]})", R"({"type": "Tree"})",
         wind + ": field 'options' entry #1 names 'GLOBAL_WINDS', which is not a wind switch (did you mean "
                "'GLOBAL_WIND'?)"},
        {"an unknown branch key", R"({"path": "Trees/PineWind", "branch1": {"twist": 1}})", R"({"type": "Tree"})",
         wind + ", branch1: unknown field 'twist'"},
        {"too many oscillators",
         R"({"path": "Trees/PineWind", "oscillation": [)" +
             [] {
                 // Eleven rows are one more than the ten allowed. Each row has the right length of
                 // ten numbers, so the count of rows is all there is to refuse.
                 std::string rows;
                 for (int i = 0; i < 11; ++i)
                     rows += std::string(i == 0 ? "" : ", ") + "[0, 0, 0, 0, 0, 0, 0, 0, 0, 0]";
                 return rows;
             }() +
             "]}",
         R"({"type": "Tree"})", wind + ": field 'oscillation' must be an array of at most 10 curves"},
        {"a path taken", R"({"path": "Cards/Oak"})", R"({"type": "Tree"})", "game.json: tree wind #1: field 'path'"},
        {"not a number", R"({"path": "Trees/PineWind", "strengthResponse": "fast"})", R"({"type": "Tree"})",
         wind + ": field 'strengthResponse'"},
    };
    for (const auto& c : cases)
    {
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(WindyOakGame(c.wind, c.tree), "game.json", game, error)) << c.what;
        // The error must begin with the expected text, which leaves the rest of the wording free,
        // as in the row that ends after the name 'strengthResponse'.
        EXPECT_EQ(0u, error.find(c.message)) << c.what << ": " << error;
    }
}
