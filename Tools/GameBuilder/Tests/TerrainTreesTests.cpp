// Trees of terrain assets written by the game builder: the tree prefabs stored after the terrains
// in "resources.assets" as persistent game objects, the prototypes pointing at them and the trees
// read back by the player's own class, and the faults of a description, each naming the file, the
// terrain, the prototype or tree and the field.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
std::string ForestGame(const std::string& trees)
{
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
        {"name": "Ground", "components": [{"type": "Terrain", "terrainData": "Terrains/Forest"}]}]}]})";
}

const char* kPlanted = R"("treePrototypes": [{"prefab": "Oak", "bendFactor": 0.5}, {"prefab": "Pine"}],
    "trees": [{"position": [0.25, 0, 0.75], "prototype": 1, "widthScale": 2, "heightScale": 1.5, "rotation": 1,
               "color": [10, 20, 30, 40], "lightmapColor": [200, 150, 100, 50]},
              {"position": [1, 0.5, 0]}])";

class TerrainTreesTest : public WrittenResourcesTest
{
};
} // namespace

TEST_F(TerrainTreesTest, PrototypesPointAtThePersistentPrefabsAndTreesComeBackAsGiven)
{
    WriteGame(ForestGame(kPlanted).c_str());
    auto* data = dynamic_pptr_cast<TerrainData>(LoadFirst(ClassID(TerrainData), "resources.assets"));
    ASSERT_NE(nullptr, data);
    const TreeDatabase& trees = data->GetTreeDatabase();
    ASSERT_EQ(2u, trees.GetTreePrototypes().size());
    const char* names[] = {"Oak", "Pine"};
    for (size_t i = 0; i < 2; ++i)
    {
        Kavri::GameObject* prefab = trees.GetTreePrototypes()[i].prefab;
        ASSERT_NE(nullptr, prefab) << i;
        EXPECT_STREQ(names[i], prefab->GetName());
        EXPECT_TRUE(prefab->IsPersistent()) << "an asset, so the terrain may plant it";
        ASSERT_NE(nullptr, prefab->QueryComponent<MeshFilter>());
        EXPECT_FALSE(prefab->QueryComponent<MeshFilter>()->GetSharedMesh().IsNull());
    }
    EXPECT_EQ(nullptr, static_cast<Kavri::GameObject*>(trees.GetTreePrototypes()[0].prefab)->QueryComponent<Tree>());
    const Tree* wind = static_cast<Kavri::GameObject*>(trees.GetTreePrototypes()[1].prefab)->QueryComponent<Tree>();
    ASSERT_NE(nullptr, wind) << "the pine carries its Tree component";
    EXPECT_TRUE(wind->GetSpeedTreeWindAsset().IsNull());
    EXPECT_EQ(0.5f, trees.GetTreePrototypes()[0].bendFactor);
    EXPECT_EQ(1.0f, trees.GetTreePrototypes()[1].bendFactor);
    ASSERT_EQ(2, trees.GetTreeInstanceCount());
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
    EXPECT_EQ(0, second.index);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), second.color);
    // Awoken after the load, the records say how each prototype is drawn.
    ASSERT_EQ(2u, trees.GetPrototypes().size());
    EXPECT_EQ(kTreeKindMesh, trees.GetPrototypes()[1].kind);
}

TEST(TerrainTreeDescriptions, FaultsNameTheFileTheTerrainThePrototypeOrTreeAndTheField)
{
    const std::string where = "game.json: terrain #1 ('Terrains/Forest')";
    const struct
    {
        const char* what;
        std::string trees;
        std::string message; // the start of the message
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
        {"a tree of no kind",
         R"("treePrototypes": [{"prefab": "Pine"}], "trees": [{"position": [0, 0, 0]}, {"position": [0, 0, 0], "prototype": 1}])",
         where + ", tree #2: field 'prototype'"},
        {"a tree without position", R"("treePrototypes": [{"prefab": "Pine"}], "trees": [{"prototype": 0}])",
         where + ", tree #1: field 'position' is required"},
        {"prototypes not an array", R"("treePrototypes": {})",
         where + ": field 'treePrototypes' must be an array of tree prototypes"},
    };
    for (const auto& c : cases)
    {
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(ForestGame(c.trees), "game.json", game, error)) << c.what;
        EXPECT_EQ(0u, error.find(c.message)) << c.what << ": " << error;
    }
}
