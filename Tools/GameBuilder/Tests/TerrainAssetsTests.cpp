// Terrain assets and the Terrain and TerrainCollider components written by the game builder: the
// asset read back by the player's own class from "resources.assets" (heights, size, layers and
// their alphamap textures), the components pointing at it, and the faults of a description, each
// naming the file, the terrain or component and the field.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/TerrainPhysics/TerrainCollider.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// A 33 x 33 ramp rising along x from 0 to 1, over 32 x 8 x 16 units.
std::string RampGame()
{
    std::string rows;
    for (int z = 0; z < 33; ++z)
    {
        std::string row;
        for (int x = 0; x < 33; ++x)
            row += (x == 0 ? "" : ", ") + std::to_string(x / 32.0);
        rows += (z == 0 ? "[" : ", [") + row + "]";
    }
    return R"({"companyName": "Studio", "productName": "Hills",
      "terrains": [{"path": "Terrains/Ramp", "resolution": 33, "size": [32, 8, 16], "heights": [)" +
           rows + R"(], "baseMapResolution": 32}],
      "scenes": [{"name": "Main", "objects": [
        {"name": "Ground", "components": [{"type": "Transform", "position": [1, 2, 3]},
          {"type": "Terrain", "terrainData": "terrains/ramp", "pixelError": 2, "basemapDistance": 300,
           "materialType": "diffuse", "castShadows": false},
          {"type": "TerrainCollider", "terrainData": "Terrains/Ramp"}]}]}]})";
}

// side rows of side zeros, the very last entry replaced by last.
std::string FlatRows(int side, const char* last)
{
    std::string rows = "[";
    for (int z = 0; z < side; ++z)
    {
        rows += z == 0 ? "[" : ", [";
        for (int x = 0; x < side; ++x)
            rows += std::string(x == 0 ? "" : ", ") + (z == side - 1 && x == side - 1 ? last : "0");
        rows += "]";
    }
    return rows + "]";
}

class TerrainAssetsTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        WriteGame(RampGame().c_str());
    }
};
} // namespace

TEST_F(TerrainAssetsTest, TheComponentsShareTheAssetWithItsHeightsSizeAndSettings)
{
    auto* terrain = dynamic_pptr_cast<Terrain>(LoadComponentOf(ClassID(Terrain), "Ground"));
    ASSERT_NE(nullptr, terrain);
    TerrainData* data = terrain->GetTerrainData();
    ASSERT_NE(nullptr, data);
    EXPECT_STREQ("Ramp", data->GetName());
    const Heightmap& heightmap = data->GetHeightmap();
    EXPECT_EQ(33, heightmap.GetWidth());
    EXPECT_EQ(Vector3f(32, 8, 16), heightmap.GetSize());
    // Heights along x: sample x is x / 32 of the range, the same on every row along z.
    for (int x : {0, 5, 32})
        for (int z : {0, 9})
            EXPECT_NEAR(heightmap.GetHeight(x, z), 8.0f * x / 32, 1e-3f) << x << ", " << z;
    EXPECT_EQ(32, data->GetSplatDatabase().GetBaseMapResolution());
    EXPECT_EQ(0, data->GetSplatDatabase().GetAlphaTextureCount()) << "no layers, no alphamaps";
    EXPECT_EQ(2, terrain->GetHeightmapPixelError());
    EXPECT_EQ(300, terrain->GetBasemapDistance());
    EXPECT_EQ(1, terrain->GetMaterialType());
    EXPECT_FALSE(terrain->GetCastShadows());

    auto* collider = dynamic_pptr_cast<TerrainCollider>(LoadComponentOf(ClassID(TerrainCollider), "Ground"));
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(data, collider->GetTerrainData()) << "the same asset, letter case aside";
    EXPECT_TRUE(collider->GetEnabled());
}

TEST(TerrainDescriptions, FaultsNameTheFileTheTerrainOrComponentAndTheField)
{
    const struct
    {
        const char* what;
        std::string terrains;
        const char* components;
        const char* message; // the start of the message
    } cases[] = {
        {"not an array", R"({})", "[]", "game.json: field 'terrains' must be an array of terrains"},
        {"no path", R"([{"resolution": 17}])", "[]", "game.json: terrain #1: field 'path' is missing"},
        {"misspelt key", R"([{"path": "T", "hieghts": []}])", "[]",
         "game.json: terrain #1: unknown field 'hieghts' (did you mean 'heights'?)"},
        {"a resolution no quadtree covers", R"([{"path": "T", "resolution": 40}])", "[]",
         "game.json: terrain #1 ('T'): field 'resolution' must be 16 x 2^L + 1 samples (33, 65, 129, ..., 4097), not "
         "40"},
        {"three patches a side", R"([{"path": "T", "resolution": 49}])", "[]",
         "game.json: terrain #1 ('T'): field 'resolution' must be 16 x 2^L + 1 samples"},
        {"a flat size", R"([{"path": "T", "size": [10, 0, 10]}])", "[]",
         "game.json: terrain #1 ('T'): field 'size' must be three numbers above 0"},
        {"too few rows", R"([{"path": "T", "heights": [[0]]}])", "[]",
         "game.json: terrain #1 ('T'): field 'heights' must be 33 rows (one per sample along z) of 33 numbers"},
        {"heights both ways", R"([{"path": "T", "heightsFile": "h.raw", "heights": []}])", "[]",
         "game.json: terrain #1 ('T'): field 'heightsFile' cannot be given together with 'heights'"},
        {"one row", R"([{"path": "T", "heights": [[0]]}])", "[]",
         "game.json: terrain #1 ('T'): field 'heights' must be 33 rows (one per sample along z) of 33 numbers"},
        {"a height above the range", R"([{"path": "T", "heights": )" + FlatRows(33, "2") + "}]", "[]",
         "game.json: terrain #1 ('T'): field 'heights' row #33, entry #33 must be a number from 0 to 1"},
        {"a layer of no texture", R"([{"path": "T", "layers": [{"texture": "Art/Gras"}]}])", "[]",
         "game.json: terrain #1 ('T'), layer #1: field 'texture' names 'Art/Gras', which is not the path of one of "
         "the game's textures (did you mean 'Art/Grass'?)"},
        {"an unreadable layer texture", R"([{"path": "T", "layers": [{"texture": "Art/Locked"}]}])", "[]",
         "game.json: terrain #1 ('T'), layer #1: field 'texture' names 'Art/Locked', which must be a readable 2D "
         "texture"},
        {"a zero tile", R"([{"path": "T", "layers": [{"texture": "Art/Grass", "tileSize": [0, 4]}]}])", "[]",
         "game.json: terrain #1 ('T'), layer #1: field 'tileSize' must be two numbers above 0"},
        {"an alphamap too many",
         R"([{"path": "T", "layers": [{"texture": "Art/Grass"}], "alphamaps": ["a.png", "b.png"]}])", "[]",
         "game.json: terrain #1 ('T'): field 'alphamaps' must name 1 PNG files, one for every four layers"},
        {"a small alphamap", R"([{"path": "T", "alphamapResolution": 8}])", "[]",
         "game.json: terrain #1 ('T'): field 'alphamapResolution'"},
        {"a component of no terrain", R"([{"path": "Terrains/Hill"}])",
         R"([{"type": "Terrain", "terrainData": "Terrains/Hil"}])",
         "game.json: scene 'Main', object 'Thing', component Terrain: field 'terrainData' names 'Terrains/Hil', "
         "which is not the path of one of the game's terrains (did you mean 'Terrains/Hill'?)"},
        {"a collider of no terrain", R"([])", R"([{"type": "TerrainCollider", "terrainData": "Hill"}])",
         "game.json: scene 'Main', object 'Thing', component TerrainCollider: field 'terrainData' names 'Hill', "
         "which is not the path of one of the game's terrains"},
        {"an unknown material type", R"([])", R"([{"type": "Terrain", "materialType": "shiny"}])",
         "game.json: scene 'Main', object 'Thing', component Terrain: field 'materialType' is 'shiny'"},
        {"two terrains", R"([])", R"([{"type": "Terrain"}, {"type": "Terrain"}])",
         "game.json: scene 'Main', object 'Thing', component Terrain: a game object has at most one Terrain"},
    };
    for (const auto& c : cases)
    {
        const std::string text =
            R"({"companyName": "Studio", "productName": "Hills",
                "textures": [{"file": "grass.png", "path": "Art/Grass"},
                             {"file": "locked.png", "path": "Art/Locked", "readable": false}],
                "terrains": )" +
            c.terrains + R"(, "scenes": [{"name": "Main", "objects": [{"name": "Thing", "components": )" +
            c.components + "}]}]}";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_EQ(0u, error.find(c.message)) << c.what << ": " << error;
    }
}
