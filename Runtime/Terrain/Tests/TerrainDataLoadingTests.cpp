// Terrain assets loaded back: from data files of both byte orders unchanged, and from stored
// records that are damaged, each repaired or refused with a message naming the asset.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Terrain/HeightmapLayout.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace TerrainTests;
using KavriTestSupport::LogCapture;

namespace
{
class TerrainDataFileTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        // The loader makes objects by their class, so the terrain classes have to be known before
        // a test reads a file.
        EnsureTerrainClassesRegistered();
        PersistentManagerTest::SetUp();
    }
    void TearDown() override
    {
        // The loaded assets belong to the fixture and are destroyed while the persistent manager
        // they came from is still set up.
        for (Object* object : m_Loaded)
            DestroySingleObject(object);
        PersistentManagerTest::TearDown();
    }

    // Writes the asset to a data file, asks the manager for the instance ID that belongs to the
    // file's path and the object's ID in it, and resolves that ID, which loads the object. The
    // result is a different object from the source, and the fixture destroys it, not the caller.
    TerrainData& WriteAndLoad(TerrainData& source, SerializedFileEndianess endianess, const std::string& name)
    {
        SerializedFileWriter writer;
        // The 1 is the object's ID within the file. The lookup below has to use the same number.
        writer.AddObject(source, 1);
        EXPECT_TRUE(writer.WriteToFile(At(name), 14, endianess));
        int id;
        {
            // The lock covers the lookup only and is released at the end of this block, before the
            // pointer is resolved.
            PersistentManagerAutoLock lock(Manager());
            id = Manager().GetInstanceIDFromPathAndFileID(At(name), 1);
        }
        // Turning the pointer into an object is the step that reads the file, so messages about
        // the loaded data appear here.
        TerrainData* loaded = PPtr<TerrainData>(id);
        EXPECT_NE(loaded, nullptr);
        m_Loaded.push_back(loaded);
        return *loaded;
    }

    std::vector<Object*> m_Loaded;
};
} // namespace

// Fills each part of an asset with values that differ from one another where it matters, then
// compares what comes back from a little-endian and a big-endian file. The log is compared in
// full, so an unexpected repair message fails the test too.
TEST_F(TerrainDataFileTest, ComesBackFromDataFilesOfBothByteOrders)
{
    Scoped<TerrainData> source;
    source->SetName("Valley");
    Heightmap& heightmap = source->GetHeightmap();
    heightmap.SetResolution(65);
    heightmap.SetSize(Vector3f(640, 80, 320));
    heightmap.SetThickness(3);
    std::vector<float> ramp(65 * 65);
    // Each row climbs from 0 in column 0 to 1 in column 64, and column 32 holds 0.5. The samples
    // use many different byte pairs, so bytes swapped wrongly would show.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i % 65) / 64;
    heightmap.SetHeights(0, 0, 65, 65, ramp.data(), false);
    SplatPrototype splat;
    splat.tileSize = Vector2f(4, 8);
    source->GetSplatDatabase().GetSplatPrototypes() = {splat, splat};
    // One alphamap texture serves four layers, so a single entry is enough for the two layers
    // above. With none, loading would add a message about missing textures.
    source->GetSplatDatabase().GetAlphaTextures().resize(1);
    TreePrototype treeKind;
    treeKind.bendFactor = 0.25f;
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.25f, 0.75f);
    // All the channels differ in both colours, so a swapped pair cannot go unseen.
    tree.color = ColorRGBA32(10, 20, 30, 40);
    tree.lightmapColor = ColorRGBA32(200, 150, 100, 50);
    source->GetTreeDatabase().GetTreePrototypes() = {treeKind};
    source->GetTreeDatabase().GetInstances() = {tree, tree};
    source->GetDetailDatabase().GetDetailPrototypes().resize(1);
    // 32 samples a side in patches of 16 give 2 patches a side and 4 in all, the two numbers
    // checked at the end.
    source->GetDetailDatabase().SetDetailResolution(32, 16);

    // Each order has its own file name, so the second round loads a new asset and does not meet
    // the first one again.
    const struct
    {
        SerializedFileEndianess endianess;
        const char* file;
    } orders[] = {{kLittleEndian, "little"}, {kBigEndian, "big"}};
    for (const auto& order : orders)
    {
        // The capture starts before the load, because the messages compared below are given during
        // it.
        LogCapture log;
        TerrainData& loaded = WriteAndLoad(*source, order.endianess, order.file);
        // The layers have no textures: the base map shows them white, saying so; the tree kind has
        // no prefab, so it cannot be drawn, saying so.
        EXPECT_EQ(log.GetText(), "Terrain splat 0 is null.\n\nTerrain splat 1 is null.\n\n"
                                 "A tree couldn't be loaded because the prefab is missing.\n\n")
            << order.file;
        EXPECT_STREQ(loaded.GetName(), "Valley");
        const Heightmap& read = loaded.GetHeightmap();
        EXPECT_EQ(read.GetWidth(), 65);
        // A 65 x 65 grid has 4 patches a side, and two halvings lead from 4 to the single root
        // patch.
        EXPECT_EQ(read.GetLevels(), 2);
        EXPECT_EQ(read.GetThickness(), 3);
        EXPECT_EQ(read.GetSize(), Vector3f(640, 80, 320));
        EXPECT_EQ(std::vector<int16_t>(read.GetSamples().begin(), read.GetSamples().end()),
                  std::vector<int16_t>(heightmap.GetSamples().begin(), heightmap.GetSamples().end()));
        // Level 2 is the top level here, so this is the error stored for the root patch.
        EXPECT_EQ(read.GetPrecomputedError(0, 0, 2), heightmap.GetPrecomputedError(0, 0, 2));
        EXPECT_EQ(loaded.GetSplatDatabase().GetSplatPrototypes().size(), 2u);
        EXPECT_EQ(loaded.GetSplatDatabase().GetSplatPrototypes()[1].tileSize, Vector2f(4, 8));
        // The trees are stored inside the detail record and come back into the tree lists.
        ASSERT_EQ(loaded.GetTreeDatabase().GetInstances().size(), 2u);
        EXPECT_EQ(loaded.GetTreeDatabase().GetInstances()[1].position, tree.position);
        // Packed colours inside the record list keep their channel order in either byte order.
        for (const TreeInstance& read : loaded.GetTreeDatabase().GetInstances())
        {
            EXPECT_EQ((std::vector<int>{read.color.r, read.color.g, read.color.b, read.color.a}),
                      (std::vector<int>{10, 20, 30, 40}))
                << order.file;
            EXPECT_EQ((std::vector<int>{read.lightmapColor.r, read.lightmapColor.g, read.lightmapColor.b,
                                        read.lightmapColor.a}),
                      (std::vector<int>{200, 150, 100, 50}))
                << order.file;
        }
        EXPECT_EQ(loaded.GetTreeDatabase().GetTreePrototypes()[0].bendFactor, 0.25f);
        // The patch count is per side, while the list below holds the whole 2 x 2 grid.
        EXPECT_EQ(loaded.GetDetailDatabase().GetPatchCount(), 2);
        EXPECT_EQ(loaded.GetDetailDatabase().GetPatches().size(), 4u);
    }
}

namespace
{
// The stored records of a terrain asset with every field open to damage.
struct StoredHeightmap
{
    // The defaults form a valid flat record: 33 x 33 samples and 4 + 1 = 5 patches, with one error
    // each and a minimum and maximum each, 10 values. A test then damages one part and can be sure
    // that nothing else is wrong.
    std::vector<int16_t> heights = std::vector<int16_t>(33 * 33, 0);
    std::vector<float> errors = std::vector<float>(5, 0.0f);
    std::vector<float> minMax = std::vector<float>(10, 0.0f);
    int width = 33, height = 33;
    float thickness = 1;
    int levels = 1;
    Vector3f scale = Vector3f(1, 1, 1);
    static const char* GetTypeString() { return "Heightmap"; }
    // The record holds numbers only, with no references to other objects.
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(heights, "m_Heights");
        // The padding belongs to the stored form. 1089 samples take 2178 bytes, which is no
        // multiple of 4, so the next list would otherwise begin off its boundary.
        transfer.Align();
        transfer.Transfer(errors, "m_PrecomputedError");
        transfer.Transfer(minMax, "m_MinMaxPatchHeights");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(thickness, "m_Thickness");
        transfer.Transfer(levels, "m_Levels");
        transfer.Transfer(scale, "m_Scale");
    }
};
// Empty lists agree with each other, as no layers need no alphamap textures. Adding layers without
// textures is therefore damage in itself.
struct StoredSplats
{
    std::vector<SplatPrototype> splats;
    std::vector<PPtr<Texture2D>> alphaTextures;
    int alphamapResolution = 512;
    int baseMapResolution = 512;
    static const char* GetTypeString() { return "SplatDatabase"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(splats, "m_Splats");
        transfer.Transfer(alphaTextures, "m_AlphaTextures");
        transfer.Transfer(alphamapResolution, "m_AlphamapResolution");
        transfer.Transfer(baseMapResolution, "m_BaseMapResolution");
    }
};
// Holds only the fields that the checks look at. The asset's own detail record has more, such as
// the grass settings, and since reading goes by the stored type tree, they can be left out here.
struct StoredDetails
{
    std::vector<DetailPatch> patches;
    std::vector<DetailPrototype> prototypes;
    // A count of 0 fits the empty patch list. With 8 samples a side, a patch needs 8 x 8 = 64
    // counts for each of its layers.
    int patchCount = 0, patchSamples = 8;
    std::vector<TreeInstance> trees;
    std::vector<TreePrototype> treeKinds;
    static const char* GetTypeString() { return "DetailDatabase"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(patches, "m_Patches");
        transfer.Transfer(prototypes, "m_DetailPrototypes");
        transfer.Transfer(patchCount, "m_PatchCount");
        transfer.Transfer(patchSamples, "m_PatchSamples");
        transfer.Transfer(trees, "m_TreeInstances");
        transfer.Transfer(treeKinds, "m_TreePrototypes");
    }
};
// Joins the partial records under the asset's own field names, so that reading fills a real
// TerrainData with the damage in it.
struct StoredTerrainData
{
    // The repair messages quote the asset's name, and the test looks for this one.
    std::string name = "Damaged";
    StoredSplats splats;
    StoredDetails details;
    StoredHeightmap heightmap;
    static const char* GetTypeString() { return "TerrainData"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(splats, "m_SplatDatabase");
        transfer.Transfer(details, "m_DetailDatabase");
        transfer.Transfer(heightmap, "m_Heightmap");
    }
};

// Makes a patch with one layer and the given number of counts, each of them 3. For the default 8
// samples a side 64 counts are right, so another number is damage, and so is a layer without a
// prototype.
DetailPatch PatchWithLayer(uint8_t layer, size_t counts)
{
    DetailPatch patch;
    patch.layerIndices.push_back(layer);
    patch.numberOfObjects.resize(counts, 3);
    return patch;
}

// The state that a refused heightmap falls back to: the 33 x 33 grid with one level and no relief.
// The samples are counted too, so that the size and the data are known to agree.
bool IsFlatSmallestGrid(const TerrainData& data)
{
    const Heightmap& heightmap = data.GetHeightmap();
    // The bounds are floats worked out from samples, so the top is compared with a small tolerance
    // instead of exactly 0.
    return heightmap.GetWidth() == 33 && heightmap.GetHeight() == 33 && heightmap.GetLevels() == 1 &&
           heightmap.GetSamples().size() == 33u * 33 && heightmap.GetBounds().GetMax().y <= 0.0001f;
}
} // namespace

// Runs each case through the same steps: damage a valid record, read it into an asset, wake the
// asset, then check the message, the name in it and the repaired state. A new check in the loading
// code needs only a new row here.
TEST(TerrainDataLoadChecks, DamagedRecordsAreRepairedOrRefusedWithAMessage)
{
    const struct Case
    {
        const char* what;
        // Changes a record that is valid when it is handed over.
        std::function<void(StoredTerrainData&)> damage;
        const char* message; // a fragment of the message it gives
        // Looks at the asset after the repair. A message alone would not show that the bad value
        // is gone.
        std::function<bool(const TerrainData&)> holds;
    } cases[] = {
        {"too few samples", [](StoredTerrainData& s) { s.heightmap.heights.resize(100); },
         "is not a grid the terrain can use", &IsFlatSmallestGrid},
        {"a size the patches cannot cover",
         [](StoredTerrainData& s) {
             // 900 samples do match 30 x 30, so the sample count is in order and the size itself
             // must be what is refused: 29 steps cannot be split into patches of 16.
             s.heightmap.width = s.heightmap.height = 30;
             s.heightmap.heights.resize(900);
         },
         "is not a grid the terrain can use", &IsFlatSmallestGrid},
        {"a grid that is not square", [](StoredTerrainData& s) { s.heightmap.height = 65; },
         "is not a grid the terrain can use", &IsFlatSmallestGrid},
        {"no levels", [](StoredTerrainData& s) { s.heightmap.levels = 0; }, "is not a grid the terrain can use",
         &IsFlatSmallestGrid},
        {"a huge level count", [](StoredTerrainData& s) { s.heightmap.levels = 40; },
         "is not a grid the terrain can use", &IsFlatSmallestGrid},
        {"samples out of range",
         [](StoredTerrainData& s) {
             // One value lies below the range and one is a single step above it. Each moves to the
             // nearest end, -5 to 0 and 32767 to 32766.
             s.heightmap.heights[0] = -5;
             s.heightmap.heights[40] = 32767;
         },
         "2 stored height samples lie outside 0 .. 32766",
         [](const TerrainData& d) {
             // Sample 40 is in row 1, column 7 of a grid 33 wide, so it lies under patch 0, 0. The
             // stored tables said that patch was flat, and a top near 1 shows that they were
             // replaced.
             const Heightmap& h = d.GetHeightmap();
             // The repaired samples are drawn: the tables were computed again around them.
             return h.GetSamples()[0] == 0 && h.GetSamples()[40] == 32766 &&
                    h.GetPatchBounds(0, 0, 0).GetMax().y > 0.999f;
         }},
        {"short level-of-detail tables", [](StoredTerrainData& s) { s.heightmap.errors.resize(2); },
         "level-of-detail tables do not match",
         [](const TerrainData& d) { return d.GetHeightmap().GetPrecomputedError(0, 0, 1) == 0; }},
        {"a scale that is not a number",
         [](StoredTerrainData& s) { s.heightmap.scale.y = std::numeric_limits<float>::quiet_NaN(); },
         "heightmap height", [](const TerrainData& d) { return d.GetHeightmap().GetScale().y == 1; }},
        {"an alphamap resolution out of range", [](StoredTerrainData& s) { s.splats.alphamapResolution = 5; },
         "alphamap resolution",
         [](const TerrainData& d) { return d.GetSplatDatabase().GetAlphamapResolution() == 512; }},
        {"too few alphamap textures", [](StoredTerrainData& s) { s.splats.splats.resize(5); },
         "5 splat layers need 2 alphamap textures but 0 are stored",
         [](const TerrainData& d) { return d.GetSplatDatabase().GetAlphaTextures().size() == 2; }},
        {"more splat layers than a terrain holds",
         [](StoredTerrainData& s) {
             // 300 layers are cut to 256, and at four layers to a texture that takes 64 textures.
             // The small resolutions keep those textures small.
             s.splats.splats.resize(300);
             s.splats.alphamapResolution = 16;
             s.splats.baseMapResolution = 16;
         },
         "300 splat layers are stored, more than the 256 a terrain holds",
         [](const TerrainData& d) {
             return d.GetSplatDatabase().GetDepth() == 256 && d.GetSplatDatabase().GetAlphaTextureCount() == 64;
         }},
        {"a patch list that does not fit the patch count", [](StoredTerrainData& s) { s.details.patchCount = 3; },
         "0 detail patches are stored for a 3 x 3 patch grid",
         [](const TerrainData& d) { return d.GetDetailDatabase().GetPatchCount() == 0; }},
        {"a negative patch count", [](StoredTerrainData& s) { s.details.patchCount = -4; }, "detail patch count",
         [](const TerrainData& d) { return d.GetDetailDatabase().GetPatchCount() == 0; }},
        {"a patch naming a missing layer",
         [](StoredTerrainData& s) {
             // The patch grid is 1 x 1 and the 64 counts are right, so the only thing wrong is
             // layer 2, as there are no detail prototypes at all.
             s.details.patchCount = 1;
             s.details.patches = {PatchWithLayer(2, 64)};
         },
         "1 detail patches name missing detail layers",
         [](const TerrainData& d) { return d.GetDetailDatabase().GetPatches()[0].layerIndices.empty(); }},
        {"a patch with too few counts",
         [](StoredTerrainData& s) {
             // Here layer 0 does exist, which leaves the 10 counts in place of 64 as the only
             // damage.
             s.details.patchCount = 1;
             s.details.prototypes.resize(1);
             s.details.patches = {PatchWithLayer(0, 10)};
         },
         "hold the wrong number of counts",
         [](const TerrainData& d) { return d.GetDetailDatabase().GetPatches()[0].numberOfObjects.empty(); }},
        {"trees of a missing kind",
         [](StoredTerrainData& s) {
             // With one kind, 0 is the only index that can be used. The second tree points just
             // past the end and the third before the start, so both are dropped and the first
             // remains.
             s.details.treeKinds.resize(1);
             s.details.trees.resize(3);
             s.details.trees[1].index = 1;
             s.details.trees[2].index = -1;
         },
         "2 trees name a tree prototype that does not exist",
         [](const TerrainData& d) { return d.GetTreeDatabase().GetInstances().size() == 1; }},
        {"tree positions that are no numbers",
         [](StoredTerrainData& s) {
             // Two of the three trees are damaged, each in one component. Only that component
             // becomes 0, so the first tree ends at (0, 0.5, 0.5) and is not moved to the origin.
             s.details.treeKinds.resize(1);
             s.details.trees.resize(3);
             s.details.trees[0].position = Vector3f(NAN, 0.5f, 0.5f);
             s.details.trees[2].position.z = -INFINITY;
         },
         "the stored position of 2 trees is not a finite number; 0 is used",
         [](const TerrainData& d) {
             return d.GetTreeDatabase().GetInstances()[0].position == Vector3f(0, 0.5f, 0.5f);
         }},
        {"tree scales beyond use",
         [](StoredTerrainData& s) {
             s.details.treeKinds.resize(1);
             s.details.trees.resize(2);
             // A finite number, but far beyond the limit of 10000, so testing for NaN and infinity
             // alone would let it pass.
             s.details.trees[0].widthScale = 3.4e38f;
             // Damages the other scale of another tree. The scales are counted separately, which
             // is why the message expected for widthScale speaks of 1 tree and not 2.
             s.details.trees[1].heightScale = NAN;
         },
         "the stored widthScale of 1 trees is not a finite number or beyond 10000; 1 is used",
         [](const TerrainData& d) {
             const std::vector<TreeInstance>& trees = d.GetTreeDatabase().GetInstances();
             return trees[0].widthScale == 1 && trees[1].heightScale == 1;
         }},
        {"a tree rotation and a bend factor that are no numbers",
         [](StoredTerrainData& s) {
             s.details.treeKinds.resize(1);
             // Two fields with different fallbacks are damaged together: the bend factor returns
             // to 1, while the rotation returns to 0. The message is checked for the bend factor
             // and the rotation by its value.
             s.details.treeKinds[0].bendFactor = INFINITY;
             s.details.trees.resize(1);
             s.details.trees[0].rotation = NAN;
         },
         "the stored bendFactor of 1 tree prototypes is not a finite number; 1 is used",
         [](const TerrainData& d) {
             return d.GetTreeDatabase().GetInstances()[0].rotation == 0 &&
                    d.GetTreeDatabase().GetTreePrototypes()[0].bendFactor == 1;
         }},
    };
    for (const Case& c : cases)
    {
        // The record and the asset are new for each case, so one kind of damage cannot hide or
        // cause another.
        StoredTerrainData stored;
        c.damage(stored);
        Scoped<TerrainData> data;
        TransferTest::ReadStoredThroughTypeTree(stored, *data);
        // The capture begins after the read, so the messages found are those given while the asset
        // wakes up, the step that checks and repairs the data.
        LogCapture log;
        data->AwakeFromLoad(kLoadedFromFileAwakeFromLoad);
        EXPECT_TRUE(log.Contains(c.message)) << c.what << ": " << log.GetText();
        // A message has to name the asset in quotes, or a user with many terrains could not tell
        // which one is damaged.
        EXPECT_TRUE(log.Contains("'Damaged'")) << c.what;
        EXPECT_TRUE(c.holds(*data)) << c.what;
    }
}

// The counterpart of the damaged cases: a check that is too strict would speak up here. The record
// includes a detail patch, so the patch checks have something to pass.
TEST(TerrainDataLoadChecks, AnUndamagedRecordLoadsSilently)
{
    StoredTerrainData stored;
    stored.details.patchCount = 1;
    stored.details.prototypes.resize(1);
    // One patch for a 1 x 1 grid, a layer that exists, and 8 x 8 = 64 counts.
    stored.details.patches = {PatchWithLayer(0, 64)};
    Scoped<TerrainData> data;
    TransferTest::ReadStoredThroughTypeTree(stored, *data);
    LogCapture log;
    data->AwakeFromLoad(kLoadedFromFileAwakeFromLoad);
    EXPECT_EQ(log.GetText(), "");
    // The counts are still there, so the patch was not quietly emptied.
    EXPECT_EQ(data->GetDetailDatabase().GetPatches()[0].numberOfObjects.size(), 64u);
}
