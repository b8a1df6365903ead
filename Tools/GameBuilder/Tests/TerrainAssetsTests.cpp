// Terrain assets and the Terrain and TerrainCollider components written by the game builder: the
// asset read back by the player's own class from "resources.assets" (heights, size, layers and
// their alphamap textures, heights from greyscale images, detail layers with their counts), the
// components pointing at it, and the faults of a description, each naming the file, the terrain
// or component and the field.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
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
    // Builds the JSON rows of heights, the outer loop along z and the inner one along x, as the
    // reader expects. Multiples of 1/32 need at most five decimals, so the six that std::to_string
    // prints lose nothing: x = 1 gives 0.031250.
    std::string rows;
    for (int z = 0; z < 33; ++z)
    {
        std::string row;
        for (int x = 0; x < 33; ++x)
            row += (x == 0 ? "" : ", ") + std::to_string(x / 32.0);
        rows += (z == 0 ? "[" : ", [") + row + "]";
    }
    // The Terrain and the TerrainCollider spell the asset's path in different letter cases, so the
    // test can check that both reach the same asset.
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
    // The last entry is raw JSON text, so a case can put a value out of range there. A fault in
    // that place is found only if the reader checks through to the end of the last row.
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

// Writes the ramp game before each test, so the tests only load and inspect the result.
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
    // The asset is named after the last part of its path, 'Terrains/Ramp'.
    EXPECT_STREQ("Ramp", data->GetName());
    // The description gives heights as fractions from 0 to 1, while GetHeight answers in units of
    // the terrain's size: sample x = 5 is 5 / 32 of 8, or 1.25. The comparison below allows a
    // small tolerance.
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
    // The name "diffuse" in the description is stored as the number 1.
    EXPECT_EQ(1, terrain->GetMaterialType());
    EXPECT_FALSE(terrain->GetCastShadows());

    auto* collider = dynamic_pptr_cast<TerrainCollider>(LoadComponentOf(ClassID(TerrainCollider), "Ground"));
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(data, collider->GetTerrainData()) << "the same asset, letter case aside";
    EXPECT_TRUE(collider->GetEnabled());
}

// Reads each description from text under the name "game.json", without a fixture or any files on
// disk. The pictures the text names are not written here, so each fault must be reported ahead of
// any complaint about a missing picture.
TEST(TerrainDescriptions, FaultsNameTheFileTheTerrainOrComponentAndTheField)
{
    // Resolutions must be 16 x 2^L + 1: 33 is 16 x 2 + 1, while 39 is no multiple of 16 and 48 is
    // three times 16, which is no power of two, so 40 and 49 are refused. Cases without a
    // resolution get 33 samples a side. An empty 'heights' still counts as given beside
    // 'heightsFile'. Rows, entries, layers and terrains are counted from 1 in the messages.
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
        // Both texts of a case are spliced in as raw JSON, so 'terrains' may be something other
        // than an array. 'Art/Grass' is the valid texture, and 'Art/Locked' exists only for the
        // case that needs an unreadable one.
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
        // Position 0 means that the error starts with the expected text, so the file name must
        // come first. What follows may differ, which lets a case give only the part it cares
        // about.
        EXPECT_EQ(0u, error.find(c.message)) << c.what << ": " << error;
    }
}

namespace
{
// A PNG file of side x side pixels: channels 1 (grey) or 4 (RGBA), depth 8 or 16 bits; pixel
// (x, row) of the file's rows from the top takes value(x, row) in every colour channel (alpha
// full).
template<class Value> void WriteTestPNG(const std::string& path, int side, int channels, int depth, Value value)
{
    FILE* file = fopen(path.c_str(), "wb");
    // A fatal assertion returns from the enclosing function, which therefore must return void. It
    // leaves only this helper, and the calling test goes on.
    ASSERT_NE(file, nullptr) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    // The header has to be set before png_write_info, and that has to come before the first row.
    // Channels other than 1 are declared as RGBA, so 4 is the only other count whose row layout
    // fits.
    png_set_IHDR(png, info, side, side, depth, channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int bytes = depth / 8;
    // One row without padding, reused for each line of the picture: 33 grey pixels of 16 bits take
    // 33 x 1 x 2 = 66 bytes.
    std::vector<png_byte> row(size_t(side) * channels * bytes);
    for (int r = 0; r < side; ++r)
    {
        for (int x = 0; x < side; ++x)
            for (int c = 0; c < channels; ++c)
            {
                // Channel 3 exists only in RGBA pictures and is the alpha, filled with the largest
                // value of the depth: (1 << 8) - 1 = 255, or 65535 for 16 bits.
                const unsigned v = c == 3 ? (1u << depth) - 1 : unsigned(value(x, r));
                // Byte offset of the sample within the row. For x = 2 and c = 1 in an 8-bit RGBA
                // picture it is (2 x 4 + 1) x 1 = 9.
                png_byte* at = &row[(size_t(x) * channels + c) * bytes];
                if (bytes == 2)
                {
                    // PNG stores 16-bit samples with the high byte first, whatever the machine's
                    // own order: 0x1234 becomes 0x12, 0x34.
                    at[0] = png_byte(v >> 8);
                    at[1] = png_byte(v & 0xFF);
                }
                else
                    at[0] = png_byte(v);
            }
        png_write_row(png, row.data());
    }
    // The end of the image must be written while both the libpng structures and the file are still
    // open. libpng does not close a file handed to png_init_io, so fclose does, which also flushes
    // the data before a test reads the picture.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(file);
}

// The fixture's folder holds the description's files; the game is read from there.
class TerrainFilesTest : public WrittenResourcesTest
{
protected:
    bool Read(const std::string& text, GameDescription& game, std::string& error)
    {
        // The stream is a temporary, destroyed at the end of this statement. That closes and
        // flushes the file before the next line reads it.
        std::ofstream(m_Folder / "game.json", std::ios::binary) << text;
        return ReadGameDescriptionFile(m_Folder / "game.json", game, error);
    }
    // Reads and then builds in the same folder, which therefore holds both the description's files
    // and the written game. A failed assertion ends only this method, so the tests still check
    // what they load before using it.
    void Write(const std::string& text)
    {
        GameDescription game;
        std::string error;
        ASSERT_TRUE(Read(text, game, error)) << error;
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    }
    // With a stone prefab for mesh detail layers.
    static std::string StonyGame(const std::string& terrain)
    {
        // The terrain text is inserted after a comma, so it must hold at least one field. Detail
        // layers refer to the prefab by its name, 'Stone', and its triangle is listed as 0, 2, 1,
        // an order the mesh test looks for again.
        return R"({"companyName": "Studio", "productName": "Hills",
            "textures": [{"file": "grass.png", "path": "Art/Grass", "readable": true}],
            "meshes": [{"path": "Meshes/Stone", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
                        "uv": [[0, 0], [1, 0], [0, 1]], "triangles": [0, 2, 1]}],
            "treePrefabs": [{"name": "Stone", "components": [{"type": "MeshFilter", "mesh": "Meshes/Stone"},
                                                              {"type": "MeshRenderer", "materials": ["Default-Diffuse"]}]}],
            "terrains": [{"path": "Terrains/Hill", "resolution": 33, "size": [32, 8, 32], )" +
               terrain + R"(}],
            "scenes": [{"name": "Main", "objects": [{"name": "Ground", "components": [{"type": "Transform"},
              {"type": "Terrain", "terrainData": "Terrains/Hill"}]}]}]})";
    }
    static std::string Game(const std::string& terrain, const std::string& component = "")
    {
        // The terrain text must not be empty, since a comma stands before it. The component text
        // follows a finished field, so when given it must begin with its own comma.
        return R"({"companyName": "Studio", "productName": "Hills",
            "textures": [{"file": "grass.png", "path": "Art/Grass", "readable": true}],
            "terrains": [{"path": "Terrains/Hill", "resolution": 33, "size": [32, 8, 32], )" +
               terrain + R"(}],
            "scenes": [{"name": "Main", "objects": [{"name": "Ground", "components": [{"type": "Transform"},
              {"type": "Terrain", "terrainData": "Terrains/Hill")" +
               component + "}]}]}]}";
    }
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        // Both descriptions of this fixture list grass.png as a texture, so it has to exist before
        // any of them is read.
        WriteTestPNG(m_Folder / "grass.png", 4, 4, 8, [](int, int) { return 200; });
    }
};
} // namespace

// Checks the reader's result directly and writes no game: the heights are still fractions from 0
// to 1 in the description, not units of the terrain.
TEST_F(TerrainFilesTest, HeightsComeFromGreyPNGsOfSixteenAndEightBitsBottomRowFirst)
{
    const struct
    {
        int depth;
        unsigned largest;
    } cases[] = {{16, 65535}, {8, 255}};
    for (const auto& c : cases)
    {
        // The value grows with x and with the file's rows from the bottom (z).
        const auto value = [&](int x, int row) { return (x + (32 - row) * 33) * c.largest / (33 * 33 - 1); };
        // The values run from 0 at the left of the bottom row to the largest at the right of the
        // top row, where 32 + 32 x 33 = 1088 = 33 x 33 - 1. Multiplying before dividing keeps the
        // precision, and 1088 x 65535 still fits in 32 bits.
        WriteTestPNG(m_Folder / "hill.png", 33, 1, c.depth, value);
        GameDescription game;
        std::string error;
        ASSERT_TRUE(Read(Game(R"("heightsFile": "hill.png")"), game, error)) << error;
        const std::vector<float>& heights = game.terrains[0].heights;
        ASSERT_EQ(heights.size(), 33u * 33u);
        // The samples are stored row by row along z, and z = 0 is the last row of the file, hence
        // row 32 - z. With 8 bits, x = 19 and z = 7 give (19 + 7 x 33) x 255 / 1088 = 58 after
        // rounding down, so the height is 58 / 255.
        for (int z : {0, 7, 32})
            for (int x : {0, 19, 32})
                EXPECT_FLOAT_EQ(heights[size_t(z) * 33 + x], float(value(x, 32 - z)) / float(c.largest))
                    << c.depth << " bits at " << x << ", " << z;
    }
}

TEST_F(TerrainFilesTest, DetailLayersKeepTheirPrototypesCountsAndWavingGrass)
{
    // Counts rise along x: the red channel of the density image.
    WriteTestPNG(m_Folder / "density.png", 16, 4, 8, [](int x, int) { return x; });
    // The first text goes into the terrain and the second, with its leading comma, into the
    // Terrain component. The density picture is 16 pixels square to match detailResolution.
    Write(Game(R"("detailResolution": 16, "detailResolutionPerPatch": 8,
        "details": [{"texture": "Art/Grass", "renderMode": "grass", "minWidth": 0.5, "maxWidth": 1,
                     "minHeight": 2, "maxHeight": 3, "noiseSpread": 0.25, "healthyColor": [0, 1, 0, 1],
                     "dryColor": [1, 1, 0, 1], "density": "density.png"}],
        "wavingGrass": {"strength": 0.2, "amount": 0.3, "speed": 0.4, "tint": [1, 0.5, 0.25, 1]})",
               R"(, "detailObjectDistance": 40, "detailObjectDensity": 0.5, "drawTreesAndFoliage": false)"));
    auto* terrain = dynamic_pptr_cast<Terrain>(LoadComponentOf(ClassID(Terrain), "Ground"));
    ASSERT_NE(nullptr, terrain);
    EXPECT_EQ(40, terrain->GetDetailObjectDistance());
    EXPECT_EQ(0.5f, terrain->GetDetailObjectDensity());
    EXPECT_FALSE(terrain->GetDrawTreesAndFoliage());
    TerrainData* data = terrain->GetTerrainData();
    ASSERT_NE(nullptr, data);
    DetailDatabase& details = data->GetDetailDatabase();
    // 16 samples a side in patches of 8 make 2 patches a side.
    EXPECT_EQ(2, details.GetPatchCount());
    EXPECT_EQ(8, details.GetPatchSamples());
    ASSERT_EQ(1u, details.GetDetailPrototypes().size());
    const DetailPrototype& grass = details.GetDetailPrototypes()[0];
    // The mode "grass" is stored as 2, and the 0 below marks a layer drawn from a texture and not
    // from a prefab's mesh.
    EXPECT_EQ(2, grass.renderMode);
    EXPECT_EQ(0, grass.usePrototypeMesh);
    EXPECT_EQ(0.5f, grass.minWidth);
    EXPECT_EQ(3, grass.maxHeight);
    EXPECT_EQ(0.25f, grass.noiseSpread);
    EXPECT_EQ(ColorRGBAf(1, 1, 0, 1), grass.dryColor);
    EXPECT_NE(0, grass.prototypeTexture.GetInstanceID());
    // All grass: the loading thread may pack the atlas from the listed textures.
    ASSERT_EQ(1u, details.GetPreloadTextureAtlasData().size());
    // The atlas list must hold the same texture the prototype refers to, which is compared by
    // instance ID.
    EXPECT_EQ(grass.prototypeTexture.GetInstanceID(), details.GetPreloadTextureAtlasData()[0].GetInstanceID());
    // Filling with -1 makes a cell that GetLayer leaves untouched differ from every valid count,
    // including the 0 expected at x = 0.
    std::vector<int> counts(16 * 16, -1);
    // Asks for the whole 16 x 16 grid of layer 0, starting at sample (0, 0), so the buffer needs
    // 256 entries.
    details.GetLayer(0, 0, 16, 16, 0, counts.data());
    // The red value is taken as the count itself, without scaling: a pixel of red 9 gives 9
    // details. Checking the first and the last row shows that the counts do not change along z.
    for (int z : {0, 15})
        for (int x : {0, 1, 9, 15})
            EXPECT_EQ(counts[size_t(z) * 16 + x], x) << x << ", " << z;
    EXPECT_EQ(0.2f, details.GetWavingGrassStrength());
    EXPECT_EQ(0.3f, details.GetWavingGrassAmount());
    EXPECT_EQ(0.4f, details.GetWavingGrassSpeed());
    EXPECT_EQ(ColorRGBAf(1, 0.5f, 0.25f, 1), details.GetWavingGrassTint());
}

// One grass layer and two layers of the same prefab, the second asking for "grass", show how the
// kind of layer decides the stored mode and whether the atlas can be listed ahead of time.
TEST_F(TerrainFilesTest, MeshDetailLayersNameAPrefabAndLeaveTheAtlasToTheMainThread)
{
    // 8 pixels square to match the detailResolution of 8. The three layers share this one picture.
    WriteTestPNG(m_Folder / "density.png", 8, 4, 8, [](int, int) { return 1; });
    Write(StonyGame(R"("detailResolution": 8, "details": [
        {"texture": "Art/Grass", "density": "density.png"},
        {"prefab": "Stone", "minWidth": 0.5, "maxWidth": 0.5, "density": "density.png"},
        {"prefab": "Stone", "renderMode": "grass", "density": "density.png"}])"));
    auto* terrain = dynamic_pptr_cast<Terrain>(LoadComponentOf(ClassID(Terrain), "Ground"));
    ASSERT_NE(nullptr, terrain);
    DetailDatabase& details = terrain->GetTerrainData()->GetDetailDatabase();
    ASSERT_EQ(3u, details.GetDetailPrototypes().size());
    const DetailPrototype& grass = details.GetDetailPrototypes()[0];
    EXPECT_EQ(0, grass.usePrototypeMesh);
    // A texture layer without a renderMode is stored with mode 0, unlike a mesh layer, whose
    // default is 1.
    EXPECT_EQ(0, grass.renderMode);
    const int expectedModes[] = {1, 2}; // vertex-lit unless asked to wave
    // Starts at 1 to skip the grass layer, so expectedModes is read at i - 1: layer 1 expects 1
    // and layer 2, which asks for "grass", expects 2.
    for (size_t i = 1; i < 3; ++i)
    {
        const DetailPrototype& stone = details.GetDetailPrototypes()[i];
        EXPECT_EQ(1, stone.usePrototypeMesh) << i;
        EXPECT_EQ(expectedModes[i - 1], stone.renderMode) << i;
        EXPECT_EQ(0, stone.prototypeTexture.GetInstanceID()) << i;
        // The prefab is reached through the prototype's own reference, and being persistent shows
        // that it is an object stored in a file and not one made only in memory.
        Kavri::GameObject* prefab = stone.prototype;
        ASSERT_NE(nullptr, prefab) << i;
        EXPECT_STREQ("Stone", prefab->GetName());
        EXPECT_TRUE(prefab->IsPersistent());
    }
    EXPECT_EQ(0.5f, details.GetDetailPrototypes()[1].maxWidth);
    // The game does have one texture layer, yet the list stays empty: mesh layers among the
    // prototypes are enough to rule out listing the atlas textures. With the single grass layer of
    // the previous test it had one entry.
    EXPECT_TRUE(details.GetPreloadTextureAtlasData().empty());
    // Prepared on the main thread: the stone's triangle, its uvs inside the atlas.
    details.RefreshPrototypes();
    // These arrays are read only after RefreshPrototypes has run. The three vertices and the order
    // 0, 2, 1 are those of 'Meshes/Stone', so the triangle keeps its winding.
    EXPECT_EQ(3u, details.GetDetailPrototypes()[1].vertices.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 2, 1}), details.GetDetailPrototypes()[1].triangles);
    details.Cleanup();
}

TEST_F(TerrainFilesTest, FaultsOfDetailsAndImagesNameTheFileTheTerrainTheLayerAndTheField)
{
    // Each picture is wrong in one way only: rgb.png has the right 33 pixels a side but is in
    // colour, small.png is grey but only 17 a side, and density8.png is a valid density that does
    // not fit a grid of 16.
    WriteTestPNG(m_Folder / "rgb.png", 33, 4, 8, [](int, int) { return 1; });
    WriteTestPNG(m_Folder / "small.png", 17, 1, 16, [](int, int) { return 1; });
    WriteTestPNG(m_Folder / "density8.png", 8, 4, 8, [](int, int) { return 1; });
    // The game is read from disk here, so the errors start with the full path of the description
    // and not with a bare file name.
    const std::string file = m_Folder / "game.json";
    const struct
    {
        const char* what;
        std::string terrain;
        std::string message; // the start of the message
    } cases[] = {
        {"details without a grid", R"("details": [{"texture": "Art/Grass", "density": "d.png"}])",
         file + ": terrain #1 ('Terrains/Hill'): field 'detailResolution' must be given"},
        {"a grid of part patches", R"("detailResolution": 20, "detailResolutionPerPatch": 8)",
         file + ": terrain #1 ('Terrains/Hill'): field 'detailResolution' must be a multiple of "
                "'detailResolutionPerPatch' (8), not 20"},
        {"small patches", R"("detailResolutionPerPatch": 4)",
         file + ": terrain #1 ('Terrains/Hill'): field 'detailResolutionPerPatch' must be an integer from 8"},
        {"an unknown texture", R"("detailResolution": 8, "details": [{"texture": "Art/Gras", "density": "d.png"}])",
         file + ": terrain #1 ('Terrains/Hill'), detail layer #1: field 'texture' names 'Art/Gras', which is not "
                "the path of one of the game's textures (did you mean 'Art/Grass'?)"},
        {"an unknown mode",
         R"("detailResolution": 8, "details": [{"texture": "Art/Grass", "renderMode": "mesh", "density": "d.png"}])",
         file + ": terrain #1 ('Terrains/Hill'), detail layer #1: field 'renderMode' is 'mesh'"},
        {"widths the wrong way round",
         R"("detailResolution": 8, "details": [{"texture": "Art/Grass", "minWidth": 2, "maxWidth": 1,
            "density": "d.png"}])",
         file + ": terrain #1 ('Terrains/Hill'), detail layer #1: field 'maxWidth' must not be below 'minWidth'"},
        {"no density", R"("detailResolution": 8, "details": [{"texture": "Art/Grass"}])",
         file + ": terrain #1 ('Terrains/Hill'), detail layer #1: field 'density' is missing"},
        {"a misspelt waving key", R"("wavingGrass": {"sped": 1})",
         file + ": terrain #1 ('Terrains/Hill'), wavingGrass: unknown field 'sped' (did you mean 'speed'?)"},
        {"a missing density file",
         R"("detailResolution": 8, "details": [{"texture": "Art/Grass", "density": "nowhere.png"}])",
         file + ": terrain #1 ('Terrains/Hill'), detail layer #1: field 'density' names 'nowhere.png', which is not "
                "a readable file"},
        {"a density of the wrong size",
         R"("detailResolution": 16, "details": [{"texture": "Art/Grass", "density": "density8.png"}])",
         file + ": terrain #1 ('Terrains/Hill'), detail layer #1: field 'density' names 'density8.png', which is 8 x "
                "8 pixels, but the detail grid is 16 samples square"},
        {"colour heights", R"("heightsFile": "rgb.png")",
         file + ": terrain #1 ('Terrains/Hill'): field 'heightsFile' names 'rgb.png', which is not a greyscale PNG"},
        {"heights of the wrong size", R"("heightsFile": "small.png")",
         file + ": terrain #1 ('Terrains/Hill'): field 'heightsFile' names 'small.png', which is 17 x 17 pixels, but "
                "the heightmap has 33 samples a side"},
    };
    // The picture d.png does not exist yet while these cases run. Those that name it must
    // therefore be refused for their own fault before the density file is looked for. A grid of 20
    // samples fails because 20 leaves 4 over when divided into patches of 8.
    for (const auto& c : cases)
    {
        GameDescription game;
        std::string error;
        EXPECT_FALSE(Read(Game(c.terrain), game, error)) << c.what;
        EXPECT_EQ(0u, error.find(c.message)) << c.what << ": " << error;
    }
    // These cases need the description with the 'Stone' prefab, so they have a table and a loop of
    // their own. A detail layer must name either a texture or a prefab, so both giving the two and
    // giving neither are refused.
    const struct
    {
        const char* what;
        std::string terrain;
        std::string message;
    } meshCases[] = {
        {"a misspelt prefab", R"("detailResolution": 8, "details": [{"prefab": "Ston", "density": "d.png"}])",
         file + ": terrain #1 ('Terrains/Hill'), detail layer #1: field 'prefab' names 'Ston', which is not a root "
                "object of 'treePrefabs' (did you mean 'Stone'?)"},
        {"a texture and a prefab",
         R"("detailResolution": 8, "details": [{"texture": "Art/Grass", "prefab": "Stone", "density": "d.png"}])",
         file + ": terrain #1 ('Terrains/Hill'), detail layer #1: needs exactly one of 'texture' (grass) and "
                "'prefab' (a mesh)"},
        {"neither", R"("detailResolution": 8, "details": [{"density": "d.png"}])",
         file + ": terrain #1 ('Terrains/Hill'), detail layer #1: needs exactly one of"},
        {"a billboard mesh",
         R"("detailResolution": 8, "details": [{"prefab": "Stone", "renderMode": "billboard", "density": "d.png"}])",
         file + ": terrain #1 ('Terrains/Hill'), detail layer #1: field 'renderMode' must be \"vertexLit\" or "
                "\"grass\" for a mesh"},
    };
    // From here on the density file exists with the right size, so a missing picture cannot be the
    // reason for a refusal.
    WriteTestPNG(m_Folder / "d.png", 8, 4, 8, [](int, int) { return 1; });
    for (const auto& c : meshCases)
    {
        GameDescription game;
        std::string error;
        EXPECT_FALSE(Read(StonyGame(c.terrain), game, error)) << c.what;
        EXPECT_EQ(0u, error.find(c.message)) << c.what << ": " << error;
    }
}

TEST_F(TerrainFilesTest, AlphamapChannelsPastTheLayersWeighNothing)
{
    // Every channel of every image at full weight: an image without alpha reads as opaque.
    WriteTestPNG(m_Folder / "full.png", 16, 4, 8, [](int, int) { return 255; });
    // Layers take the channels in the order red, green, blue, alpha. With three layers the alpha
    // is therefore unused and must read 0, although the picture has 255 there. A fifth layer
    // starts the second image, where only red keeps its weight.
    const struct
    {
        int layers;
        size_t image;
        unsigned char argb[4]; // the image's first texel as stored: alpha, red, green, blue
    } cases[] = {
        {1, 0, {0, 255, 0, 0}},       {2, 0, {0, 255, 255, 0}},     {3, 0, {0, 255, 255, 255}},
        {4, 0, {255, 255, 255, 255}}, {5, 0, {255, 255, 255, 255}}, {5, 1, {0, 255, 0, 0}},
    };
    for (const auto& c : cases)
    {
        // One picture serves four layers, and (layers + 3) / 4 rounds up: 4 layers need 1 picture
        // and 5 need 2. Naming any other number of pictures would be refused.
        std::string layers, images;
        for (int i = 0; i < c.layers; ++i)
            layers += std::string(i > 0 ? ", " : "") + R"({"texture": "Art/Grass"})";
        for (int i = 0; i < (c.layers + 3) / 4; ++i)
            images += std::string(i > 0 ? ", " : "") + R"("full.png")";
        GameDescription game;
        std::string error;
        ASSERT_TRUE(Read(Game(R"("layers": [)" + layers + R"(], "alphamaps": [)" + images + "]"), game, error))
            << error;
        // Guards the index below: image 1 exists only in the case of five layers, which makes two
        // images.
        ASSERT_GT(game.terrains[0].alphamaps.size(), c.image);
        const std::vector<unsigned char>& texels = game.terrains[0].alphamaps[c.image];
        // Four bytes for each of 16 x 16 texels, or 1024. No alphamapResolution is given, so the
        // 16-pixel picture fits the default.
        ASSERT_EQ(texels.size(), 16u * 16u * 4u);
        // Looks at the first and the last texel, at bytes 0 and 1020. The picture is uniform, so
        // both must match the same four values, and a clearing that stopped early would show at
        // the end.
        for (size_t at : {size_t(0), texels.size() - 4})
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_EQ(c.argb[channel], texels[at + size_t(channel)])
                    << c.layers << " layers, image " << c.image << ", texel " << at / 4 << ", channel " << channel;
    }
}
