// The grid arithmetic of heightmaps: the resolution a request gives, patch counts and indices,
// and the rounding of normalized heights to stored samples.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Terrain/HeightmapLayout.h"

using namespace TerrainPatches;

// Requests, levels and heights go through the pure layout functions and are compared with fixed
// tables, so no terrain object is built and the tests share no state or order. Both sides of a
// band's limit are listed, since a shifted threshold shows only there. In each row samples = 16 *
// 2^levels + 1, as in 16 * 32 + 1 = 513 for 5 levels.
TEST(HeightmapLayout, ResolutionRequestsGiveTheGridOfTheirBand)
{
    const struct
    {
        // Bands do not pick the nearest grid: 85 is closer to 65 than to 129, yet gives 129.
        int request, samples, levels;
    } cases[] = {
        {-5, 33, 1},     {0, 33, 1},         {16, 33, 1},        {50, 33, 1},    {51, 65, 2},     {84, 65, 2},
        {85, 129, 3},    {152, 129, 3},      {153, 257, 4},      {288, 257, 4},  {289, 513, 5},   {300, 513, 5},
        {500, 513, 5},   {513, 513, 5},      {560, 513, 5},      {561, 1025, 6}, {1104, 1025, 6}, {1105, 2049, 7},
        {2192, 2049, 7}, {34816, 32769, 11}, {40000, 32769, 11},
    };
    for (const auto& c : cases)
    {
        const HeightmapGridSize grid = GridSizeForResolution(c.request);
        EXPECT_EQ(grid.samples, c.samples) << c.request;
        EXPECT_EQ(grid.levels, c.levels) << c.request;
    }
}

TEST(HeightmapLayout, AnAdjustedSizeIsNotClampedFirst)
{
    EXPECT_EQ(GridSizeForRequest(600).samples, 1025);
    // The smallest grid holds even without the clamp.
    EXPECT_EQ(GridSizeForRequest(-100).samples, 33);
    // Past the clamp of a resolution request the rule goes on doubling.
    EXPECT_EQ(GridSizeForRequest(40000).samples, 65537);
    EXPECT_EQ(GridSizeForResolution(40000).samples, 32769);
}

TEST(HeightmapLayout, PatchTablesListLevelsFromTheFinestToTheRoot)
{
    // 513 samples: 5 levels, 32 x 32 patches at the finest level.
    EXPECT_EQ(PatchCount(5), 1024 + 256 + 64 + 16 + 4 + 1);
    // The root comes last, after 1024 + 256 + 64 + 16 + 4 = 1364 finer patches.
    EXPECT_EQ(PatchIndex(0, 0, 5, 5), 1364);
    const struct
    {
        // An index is the level's start plus pz * side + px: (1, 1) at level 4 gives 1360 + 1 * 2
        // + 1 = 1363.
        int px, pz, level, index;
    } cases[] = {
        {0, 0, 0, 0},    {31, 0, 0, 31},  {0, 1, 0, 32},     {31, 31, 0, 1023}, {0, 0, 1, 1024},
        {1, 0, 1, 1025}, {0, 1, 1, 1040}, {15, 15, 1, 1279}, {0, 0, 2, 1280},   {1, 1, 4, 1363},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PatchIndex(c.px, c.pz, c.level, 5), c.index) << c.px << "," << c.pz << "@" << c.level;
    EXPECT_EQ(PatchCount(1), 5);
    EXPECT_EQ(PatchesPerSide(0, 5), 32);
    EXPECT_EQ(PatchesPerSide(5, 5), 1);
}

TEST(HeightmapLayout, NormalizedHeightsRoundHalfUpIntoTheSampleRange)
{
    // Converting NaN or infinity to an integer is undefined in C++, so both need a settled result:
    // 0 and 32766.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float height;
        int sample;
    } cases[] = {
        {0.5f, 16383}, // 16383 + 0.5 truncated
        {1.5f, 32766},     {1.0f, 32766},     {-0.2f, 0},
        {0.0f, 0},         {nan, 0},          {1.0f / 32766, 1},
        {0.4f / 32766, 0}, {0.6f / 32766, 1}, {std::numeric_limits<float>::infinity(), 32766},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeightToSample(c.height), c.sample) << c.height;
}
