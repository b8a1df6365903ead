// The detail layers' counts painted and read back by rectangles of the detail grid: across patch
// borders, clamped to a byte, a layer leaving the patches where it is painted out, and the
// refusals of unknown layers and of an empty grid.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace TerrainTests;
using KavriTestSupport::LogCapture;

namespace
{
// A grid of 4 x 4 patches of 16 samples with two detail layers.
class DetailLayersTest : public TerrainSceneTest
{
protected:
    void SetUp() override
    {
        TerrainSceneTest::SetUp();
        details().GetDetailPrototypes().resize(2);
        details().SetDetailResolution(64, 16);
    }
    DetailDatabase& details() { return m_Data->GetDetailDatabase(); }

    std::vector<int> Read(int x, int y, int width, int height, int layer)
    {
        std::vector<int> out(size_t(width) * size_t(height), -1);
        details().GetLayer(x, y, width, height, layer, out.data());
        return out;
    }
};
} // namespace

TEST_F(DetailLayersTest, CountsComeBackAcrossPatchBordersClampedToAByte)
{
    // 3 x 2 samples straddling the border between patches 0 and 1 along x.
    const std::vector<int> painted = {1, 2, 300, 4, -5, 6};
    details().SetLayer(15, 3, 3, 2, 1, painted.data());
    EXPECT_EQ(Read(15, 3, 3, 2, 1), (std::vector<int>{1, 2, 255, 4, 0, 6}));
    // A wider read: the painted block inside zeros of the same layer, nothing of the other.
    EXPECT_EQ(Read(14, 3, 5, 1, 1), (std::vector<int>{0, 1, 2, 255, 0}));
    EXPECT_EQ(Read(15, 3, 3, 2, 0), (std::vector<int>(6, -1))) << "layer 0 is in no patch: left as given";
    // Only the two patches touched hold the layer.
    EXPECT_EQ(details().GetSupportedLayers(0, 0, 64, 64), (std::vector<int>{1}));
    EXPECT_EQ(details().GetSupportedLayers(40, 40, 4, 4), (std::vector<int>{}));
    const std::vector<DetailPatch>& patches = details().GetPatches();
    EXPECT_EQ(patches[0].layerIndices.size(), 1u);
    EXPECT_EQ(patches[1].layerIndices.size(), 1u);
    EXPECT_EQ(patches[2].layerIndices.size(), 0u);
    EXPECT_FALSE(patches[0].dirty) << "dirty marks are cleared once the users heard of them";
    // Painting zeros over the layer's counts takes it out of both patches.
    const std::vector<int> zeros(6, 0);
    details().SetLayer(15, 3, 3, 2, 1, zeros.data());
    EXPECT_EQ(details().GetSupportedLayers(0, 0, 64, 64), (std::vector<int>{}));
    EXPECT_TRUE(patches[0].numberOfObjects.empty());
}

TEST_F(DetailLayersTest, UnknownLayersAndAnEmptyGridAreRefused)
{
    const std::vector<int> ones(4, 1);
    const struct
    {
        int layer;
        int resolution;
        const char* message;
    } cases[] = {
        {2, 64, "Detail index out of bounds in DetailDatabase.SetLayers\n\n"},
        {-1, 64, "Detail index out of bounds in DetailDatabase.SetLayers\n\n"},
        {0, 8, "Terrain has zero detail resolution\n\n"},
    };
    for (const auto& c : cases)
    {
        details().SetDetailResolution(c.resolution, 16);
        LogCapture log;
        details().SetLayer(0, 0, 2, 2, c.layer, ones.data());
        EXPECT_EQ(log.GetText(), c.message) << c.layer << " " << c.resolution;
        for (const DetailPatch& patch : details().GetPatches())
            EXPECT_TRUE(patch.layerIndices.empty());
    }
}

// Rectangles wholly beside the grid touch no sample, while a rectangle overlapping it reads and
// paints just its part inside. The last patch holds counts, so a rectangle clamped onto it would
// write before the caller's array (the sanitizer build stops there).
TEST_F(DetailLayersTest, RectanglesBesideTheGridTouchNoSample)
{
    const std::vector<int> ones(64 * 64, 1);
    details().SetLayer(0, 0, 64, 64, 0, ones.data());
    const struct
    {
        int x, y, width, height;
        int expectedTotal; // -1 for every element left as given
    } cases[] = {
        {64, 0, 2, 2, -4}, {0, 64, 3, 1, -3},      {100000, 100000, 2, 2, -4}, {-5, 0, 4, 1, -4},
        {0, -9, 1, 8, -8}, {62, 62, 4, 4, 4 - 12}, {-2, -2, 4, 4, 4 - 12},
    };
    for (const auto& c : cases)
    {
        const std::vector<int> out = Read(c.x, c.y, c.width, c.height, 0);
        int total = 0;
        for (int value : out)
            total += value;
        EXPECT_EQ(total, c.expectedTotal) << c.x << " " << c.y;
        const std::vector<int> zeros(size_t(c.width) * size_t(c.height), 0);
        details().SetLayer(c.x, c.y, c.width, c.height, 0, zeros.data());
    }
    // Only the two overlapping rectangles' corners were cleared.
    const std::vector<int> all = Read(0, 0, 64, 64, 0);
    int total = 0;
    for (int value : all)
        total += value;
    EXPECT_EQ(total, 64 * 64 - 8);
}

// The grid's side stays within 4096 samples: a script asking for a hundred million samples gets
// a 512 x 512 patch grid (not 10000 x 10000 patch records, gigabytes) and a warning.
TEST_F(DetailLayersTest, DetailResolutionsBeyondTheLargestGridAreLowered)
{
    const struct
    {
        int resolution, perPatch;
        int patchCount, patchSamples;
        bool warned;
    } cases[] = {
        {64, 16, 4, 16, false},       {4096, 8, 512, 8, false},
        {100000000, 8, 512, 8, true}, {2147483647, 1000, 4, 1000, true},
        {-5, 16, 0, 16, false},       {4096, 3000, 4, 1000, false},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        details().SetDetailResolution(c.resolution, c.perPatch);
        EXPECT_EQ(details().GetPatchCount(), c.patchCount) << c.resolution;
        EXPECT_EQ(details().GetPatchSamples(), c.patchSamples) << c.resolution;
        EXPECT_EQ(details().GetPatches().size(), size_t(c.patchCount) * size_t(c.patchCount));
        EXPECT_EQ(log.Contains("is more than the 4096 a terrain holds; 4096 is used."), c.warned) << log.GetText();
    }
}
