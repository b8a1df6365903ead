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
