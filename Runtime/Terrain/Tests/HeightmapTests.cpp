// Heightmap queries and edits against values worked out from the samples by hand: interpolation
// over a cell's two triangles, clamped reads, normals and steepness of ramps, level-of-detail
// errors of a spike, delayed updates, and rectangles that do not fit the grid.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>
#include "Runtime/Terrain/HeightmapLayout.h"
#include "Runtime/Terrain/PatchVertex.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

using namespace TerrainTests;
using namespace TerrainPatches;

namespace
{
// A 33 x 33 terrain asset, 32 x 32 x 32 world units (one unit per sample step and per 1/32 of
// the height range), flat unless a test raises samples.
class HeightmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        heightmap().SetResolution(33);
        heightmap().SetSize(Vector3f(32, 32, 32));
    }
    Heightmap& heightmap() { return m_Data->GetHeightmap(); }
    void SetSample(int x, int z, float normalized)
    {
        ASSERT_TRUE(heightmap().SetHeights(x, z, 1, 1, &normalized, false));
    }

    Scoped<TerrainData> m_Data;
};

// The world height of a sample set to the normalized value, after rounding to a stored sample.
float Stored(float normalized) { return HeightToSample(normalized) * (32.0f / 32766.0f); }
} // namespace

TEST_F(HeightmapTest, ReadsClampEachCoordinateIntoTheGrid)
{
    SetSample(0, 5, 0.25f);
    SetSample(32, 32, 0.75f);
    EXPECT_FLOAT_EQ(heightmap().GetHeight(-3, 5), Stored(0.25f));
    EXPECT_FLOAT_EQ(heightmap().GetHeight(40, 99), Stored(0.75f));
    EXPECT_FLOAT_EQ(heightmap().GetInterpolatedHeight(1, 1), Stored(0.75f));
    EXPECT_FLOAT_EQ(heightmap().GetInterpolatedHeight(1.2f, 1.2f), Stored(0.75f));
    // Coordinates no index can hold read the border instead of converting out of range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(heightmap().GetInterpolatedHeight(1e30f, 1e30f), Stored(0.75f));
    EXPECT_FLOAT_EQ(heightmap().GetInterpolatedHeight(nan, 5.0f / 32), Stored(0.25f));
    EXPECT_EQ(heightmap().GetInterpolatedNormal(-1e30f, nan), Vector3f(0, 1, 0));
    EXPECT_EQ(heightmap().GetSize(), Vector3f(32, 32, 32));
}

TEST_F(HeightmapTest, ACellIsTwoTrianglesSplitAlongItsDiagonal)
{
    // Only the corner (x + 1, z) of cell (4, 4) is raised: the triangle below the diagonal
    // (tx > tz) slopes up to it, the one above it stays flat.
    SetSample(5, 4, 0.5f);
    const float corner = Stored(0.5f);
    const struct
    {
        float tx, tz, expected;
    } cases[] = {
        {0.5f, 0.25f, corner * 0.25f}, // on the raised triangle: tx - tz of the corner
        {0.75f, 0.0f, corner * 0.75f},
        {1.0f, 0.0f, corner},
        {0.25f, 0.5f, 0},
        {0.5f, 0.5f, 0}, // the diagonal belongs to the flat triangle
    };
    for (const auto& c : cases)
        EXPECT_NEAR(heightmap().GetInterpolatedHeight((4 + c.tx) / 32, (4 + c.tz) / 32), c.expected, 1e-4f)
            << c.tx << "," << c.tz;
}

TEST_F(HeightmapTest, PointsOffTheTerrainOrNotANumberSampleAsNoHit)
{
    SetSample(32, 0, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float u, v;
        bool hit;
    } cases[] = {{0.5f, 0.5f, true},      {1.0f, 0.0f, true}, {1.0001f, 0.5f, false},
                 {-0.0001f, 0.5f, false}, {nan, 0.5f, false}, {0.5f, nan, false}};
    for (const auto& c : cases)
    {
        float height = -7;
        EXPECT_EQ(heightmap().SampleHeight(c.u, c.v, height), c.hit) << c.u << "," << c.v;
        if (!c.hit)
            EXPECT_EQ(height, -7);
    }
    float height = 0;
    ASSERT_TRUE(heightmap().SampleHeight(1, 0, height));
    EXPECT_FLOAT_EQ(height, 32);
}

TEST_F(HeightmapTest, RampsHaveTheNormalAndSteepnessOfTheirSlope)
{
    // A ramp rising by `rise` world units per sample step along one axis: its normal leans
    // against the slope with angle atan(rise).
    const struct
    {
        float rise;
        bool alongX;
    } cases[] = {{0, true}, {0.5f, true}, {1, true}, {1, false}, {std::sqrt(3.0f) * 0.5f, false}};
    for (const auto& c : cases)
    {
        std::vector<float> values(33 * 33);
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x)
                values[z * 33 + x] = c.rise * (c.alongX ? x : z) / 32;
        ASSERT_TRUE(heightmap().SetHeights(0, 0, 33, 33, values.data(), false));
        const float degrees = std::atan(c.rise) * 180 / 3.14159265f;
        EXPECT_NEAR(heightmap().GetSteepness(0.4f, 0.6f), degrees, 0.05f) << c.rise;
        const Vector3f normal = heightmap().GetInterpolatedNormal(0.4f, 0.6f);
        const float lean = -c.rise / std::sqrt(1 + c.rise * c.rise);
        EXPECT_NEAR(c.alongX ? normal.x : normal.z, lean, 1e-3f) << c.rise;
        EXPECT_NEAR(normal.y, 1 / std::sqrt(1 + c.rise * c.rise), 1e-3f) << c.rise;
        EXPECT_NEAR(Magnitude(normal), 1, 1e-5f);
    }
}

TEST_F(HeightmapTest, AFlatTerrainHasNoErrorThinBoundsAndUprightNormals)
{
    for (int index = 0; index < PatchCount(1); ++index)
        EXPECT_EQ(heightmap().GetPatchMaximumHeight(index), 0) << index;
    for (int level = 0; level <= 1; ++level)
        for (int p = 0; p < PatchesPerSide(level, 1) * PatchesPerSide(level, 1); ++p)
        {
            const int px = p % PatchesPerSide(level, 1), pz = p / PatchesPerSide(level, 1);
            EXPECT_EQ(heightmap().GetPrecomputedError(px, pz, level), 0);
            EXPECT_FLOAT_EQ(heightmap().GetPatchBounds(px, pz, level).GetExtent().y, 0.0001f);
        }
    EXPECT_EQ(heightmap().GetInterpolatedNormal(0.3f, 0.8f), Vector3f(0, 1, 0));
    EXPECT_EQ(heightmap().GetSteepness(0.3f, 0.8f), 0);
    const AABB bounds = heightmap().GetBounds();
    EXPECT_EQ(bounds.GetMin().x, 0);
    EXPECT_EQ(bounds.GetMax().z, 32);
}

TEST_F(HeightmapTest, ASpikeBetweenCoarseVerticesIsTheCoarsePatchesError)
{
    // Sample (5, 7) is skipped by the level-1 patch (stride 2): drawn there the surface lies at
    // 0, so the root's error is the spike's full height; the finest patches draw every sample.
    SetSample(5, 7, 0.5f);
    const float spike = Stored(0.5f);
    EXPECT_NEAR(heightmap().GetPrecomputedError(0, 0, 1), spike, 1e-4f);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(heightmap().GetPrecomputedError(p % 2, p / 2, 0), 0);
    // The patch holding the spike reaches up to it; its neighbour along x does not.
    EXPECT_NEAR(heightmap().GetPatchBounds(0, 0, 0).GetMax().y, spike, 1e-4f);
    EXPECT_FLOAT_EQ(heightmap().GetPatchBounds(1, 0, 0).GetExtent().y, 0.0001f);
}

TEST_F(HeightmapTest, ADelayedEditLeavesItsPatchesUncomputedUntilAskedFor)
{
    heightmap().SetResolution(129); // 3 levels: 8 x 8, 4 x 4, 2 x 2 patches and the root
    heightmap().SetSize(Vector3f(128, 32, 128));
    const float value = 0.5f;
    ASSERT_TRUE(heightmap().SetHeights(37, 90, 1, 1, &value, true));
    std::set<int> delayed;
    for (int level = 0; level <= 3; ++level)
        for (int pz = 0; pz < PatchesPerSide(level, 3); ++pz)
            for (int px = 0; px < PatchesPerSide(level, 3); ++px)
                if (std::isinf(heightmap().GetPrecomputedError(px, pz, level)))
                    delayed.insert(PatchIndex(px, pz, level, 3));
    // Every patch whose samples include (37, 90) waits, at every level.
    for (int level = 0; level <= 3; ++level)
    {
        const int span = 16 << level;
        EXPECT_TRUE(delayed.count(PatchIndex(37 / span, 90 / span, level, 3))) << level;
    }
    std::vector<int> recomputed;
    heightmap().RecomputeInvalidPrecomputedError(recomputed);
    EXPECT_EQ(std::set<int>(recomputed.begin(), recomputed.end()), delayed);
    EXPECT_TRUE(std::is_sorted(recomputed.begin(), recomputed.end()));
    // The root then carries the error an immediate edit gives.
    const float root = heightmap().GetPrecomputedError(0, 0, 3);
    ASSERT_TRUE(heightmap().SetHeights(37, 90, 1, 1, &value, false));
    EXPECT_EQ(heightmap().GetPrecomputedError(0, 0, 3), root);
    EXPECT_GT(root, 0);
    heightmap().RecomputeInvalidPrecomputedError(recomputed);
    EXPECT_TRUE(recomputed.empty());
}

TEST_F(HeightmapTest, RectanglesOutsideTheGridAreRefusedWithoutChange)
{
    const struct
    {
        int x, z, w, h;
        bool fits;
    } cases[] = {
        {0, 0, 33, 33, true}, {32, 32, 1, 1, true},         {10, 10, 0, 0, true}, {32, 0, 2, 1, false},
        {0, 32, 1, 2, false}, {-1, 0, 1, 1, false},         {0, -1, 1, 1, false}, {4, 4, -1, 1, false},
        {4, 4, 1, -1, false}, {1, 1, 2147483647, 1, false},
    };
    std::vector<float> values(33 * 33, 0.5f);
    std::vector<float> read(33 * 33, -1.0f);
    for (const auto& c : cases)
    {
        SetUp();
        EXPECT_EQ(heightmap().ContainsRectangle(c.x, c.z, c.w, c.h), c.fits);
        EXPECT_EQ(heightmap().SetHeights(c.x, c.z, c.w, c.h, values.data(), false), c.fits);
        EXPECT_EQ(heightmap().GetHeights(c.x, c.z, c.w, c.h, read.data()), c.fits);
        if (!c.fits)
            EXPECT_EQ(*std::max_element(heightmap().GetSamples().begin(), heightmap().GetSamples().end()), 0)
                << c.x << "," << c.z << " " << c.w << "x" << c.h;
    }
}

TEST_F(HeightmapTest, HeightsComeBackInRowsAlongX)
{
    const float values[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}; // 3 wide along x, 2 along z
    ASSERT_TRUE(heightmap().SetHeights(7, 20, 3, 2, values, false));
    EXPECT_FLOAT_EQ(heightmap().GetHeight(9, 20), Stored(0.3f));
    EXPECT_FLOAT_EQ(heightmap().GetHeight(7, 21), Stored(0.4f));
    float read[6];
    ASSERT_TRUE(heightmap().GetHeights(7, 20, 3, 2, read));
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(read[i], values[i], 0.5f / 32766) << i;
}

TEST(HeightmapSeams, NormalsAlongABorderReadTheNeighbourAndMatchAcrossTheSeam)
{
    // One surface over two 33 x 33 terrains side by side along x (east starts where west ends).
    const auto surface = [](int globalX, int z) {
        return 0.3f + 0.2f * std::sin(0.2f * globalX) + 0.1f * std::cos(0.3f * z);
    };
    Scoped<TerrainData> west, east;
    for (auto [data, offset] : {std::pair{&west, 0}, std::pair{&east, 32}})
    {
        Heightmap& heightmap = (*data)->GetHeightmap();
        heightmap.SetResolution(33);
        heightmap.SetSize(Vector3f(32, 32, 32));
        std::vector<float> values(33 * 33);
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x)
                values[z * 33 + x] = surface(x + offset, z);
        ASSERT_TRUE(heightmap.SetHeights(0, 0, 33, 33, values.data(), false));
    }
    // The same surface as one 65 x 65 terrain: its normal at the seam's samples is the oracle.
    Scoped<TerrainData> joined;
    joined->GetHeightmap().SetResolution(65);
    joined->GetHeightmap().SetSize(Vector3f(64, 32, 64));
    std::vector<float> joinedValues(65 * 65);
    for (int z = 0; z < 65; ++z)
        for (int x = 0; x < 65; ++x)
            joinedValues[z * 65 + x] = surface(x, z);
    ASSERT_TRUE(joined->GetHeightmap().SetHeights(0, 0, 65, 65, joinedValues.data(), false));
    const Heightmap& westMap = west->GetHeightmap();
    const Heightmap& eastMap = east->GetHeightmap();
    Heightmap::Neighbors westSides, eastSides;
    westSides.right = &eastMap;
    eastSides.left = &westMap;
    PatchVertex westBorder[289], eastBorder[289], westAlone[289];
    westMap.FillPatchVertices(1, 0, 0, westSides, westBorder); // column i = 16 is x = 32, the seam
    eastMap.FillPatchVertices(0, 0, 0, eastSides, eastBorder); // column i = 0 is the seam
    westMap.FillPatchVertices(1, 0, 0, Heightmap::Neighbors(), westAlone);
    bool aloneDiffers = false;
    for (int j = 1; j < 16; ++j)
    {
        const Vector3f& a = westBorder[16 * 17 + j].normal;
        const Vector3f& b = eastBorder[0 * 17 + j].normal;
        EXPECT_NEAR(a.x, b.x, 1e-6f) << j;
        EXPECT_NEAR(a.y, b.y, 1e-6f) << j;
        EXPECT_NEAR(a.z, b.z, 1e-6f) << j;
        const Vector3f oracle = joined->GetHeightmap().GetSampleNormal(32, j);
        EXPECT_NEAR(a.x, oracle.x, 1e-5f) << j;
        EXPECT_NEAR(a.z, oracle.z, 1e-5f) << j;
        aloneDiffers = aloneDiffers || std::fabs(westAlone[16 * 17 + j].normal.x - a.x) > 1e-3f;
    }
    EXPECT_TRUE(aloneDiffers) << "without its neighbour the border's normals clamp and differ";
}
