/*
 * Checks the permutation table behind the Perlin noise and the properties callers can build on:
 * zero at whole coordinates, symmetry about the axes, a period of 256, small changes for small
 * steps, and finite results for any float. Most tests use the raw PerlinNoise2D; the range test
 * uses the normalised form, which shifts and scales the raw value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "Runtime/Foundation/Math/PerlinNoise.h"

TEST(Noise, PermutationHoldsEveryByteOnce)
{
    const int* p = GetPerlinNoisePermutation();
    // Sorted in a copy because the table is const. A repeated byte would push out another one, so
    // equality with 0 to 255 proves both completeness and uniqueness.
    int sorted[256];
    std::copy(p, p + 256, sorted);
    std::sort(sorted, sorted + 256);
    int expected[256];
    std::iota(expected, expected + 256, 0);
    EXPECT_TRUE(std::equal(sorted, sorted + 256, expected));

    // The sorted comparison accepts any order, so the first ten and last three entries pin the
    // actual sequence.
    const int head[] = {151, 160, 137, 91, 90, 15, 131, 13, 201, 95};
    EXPECT_TRUE(std::equal(head, head + 10, p));
    EXPECT_EQ(p[253], 61);
    EXPECT_EQ(p[254], 156);
    EXPECT_EQ(p[255], 180);
}

TEST(Noise, IsZeroOnTheLattice)
{
    // Includes 255 and 256, on either side of the wrap, and negative coordinates. The comparison
    // is exact because the offset from a lattice point is zero there.
    for (float x : {0.0f, 1.0f, 17.0f, 255.0f, 256.0f, 1000.0f, -3.0f})
    {
        for (float y : {0.0f, 2.0f, 99.0f, 511.0f, -8.0f})
            EXPECT_EQ(PerlinNoise2D(x, y), 0.0f) << x << ", " << y;
    }
}

TEST(Noise, KnownValues)
{
    EXPECT_FLOAT_EQ(PerlinNoise2D(0.5f, 0.5f), -0.25f);
    // The raw value is 0 at the origin, which leaves only the normalising offset over its scale,
    // about 0.465.
    EXPECT_FLOAT_EQ(PerlinNoiseNormalized(0.0f, 0.0f), 0.69f / 1.483f);
}

TEST(Noise, IsMirroredAboutBothAxesAndRepeatsEvery256)
{
    const float points[][2] = {
        {0.5f, 0.5f}, {3.25f, 10.75f}, {100.125f, 7.5f}, {0.375f, 200.875f}, {42.0625f, 0.3125f}};
    for (const auto& p : points)
    {
        const float x = p[0];
        const float y = p[1];
        const float value = PerlinNoise2D(x, y);
        // A reflection, not a continuation of the pattern: -0.5 gives exactly the value of 0.5.
        EXPECT_EQ(PerlinNoise2D(-x, y), value) << x << ", " << y;
        EXPECT_EQ(PerlinNoise2D(x, -y), value) << x << ", " << y;
        EXPECT_EQ(PerlinNoise2D(-x, -y), value) << x << ", " << y;
        // The fractions above are exact in single precision after adding 256 or 512.
        EXPECT_EQ(PerlinNoise2D(x + 256.0f, y), value) << x << ", " << y;
        EXPECT_EQ(PerlinNoise2D(x, y + 512.0f), value) << x << ", " << y;
    }
}

TEST(Noise, VariesSmoothlyAndStaysCloseToTheUnitRangeWhenNormalized)
{
    // Both start within the accepted limits, so only a sampled value can make the range checks
    // fail.
    float lowest = 1.0f;
    float highest = 0.0f;
    bool varies = false;
    for (int i = 0; i < 200; ++i)
    {
        for (int j = 0; j < 200; ++j)
        {
            // The steps do not divide 1, so samples fall at many different positions within the
            // cells.
            const float x = i * 0.173f;
            const float y = j * 0.131f;
            const float n = PerlinNoiseNormalized(x, y);
            lowest = std::min(lowest, n);
            highest = std::max(highest, n);
            // The gradients are at most sqrt(2) long and the fade curve's slope at most 1.875,
            // so a step of 0.001 changes the raw value by well under 0.01.
            ASSERT_LT(std::fabs(PerlinNoise2D(x + 0.001f, y) - PerlinNoise2D(x, y)), 0.01f) << x << ", " << y;
            // Guards against a constant function, which would pass the smoothness and range
            // checks. The reference is the value at lattice points.
            varies = varies || std::fabs(n - 0.69f / 1.483f) > 0.1f;
        }
    }
    EXPECT_TRUE(varies);
    // Normalised noise may leave 0 to 1 slightly, so callers needing a strict range have to clamp.
    EXPECT_GT(lowest, -0.2f);
    EXPECT_LT(highest, 1.2f);
}

TEST(Noise, HugeAndNonFiniteCoordinatesGiveFiniteValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Beyond 2^24 every float is a whole number; 3e9 is a multiple of 256, so the period
    // brings it back to 0.
    EXPECT_EQ(PerlinNoise2D(3e9f, 0.5f), PerlinNoise2D(0.0f, 0.5f));
    // 3e9 already exceeds a 32-bit int, so a direct conversion to int would be undefined for every
    // value here. Each is tried on both axes.
    for (float v : {3e9f, 1e30f, -1e30f, inf, -inf, nan})
    {
        EXPECT_TRUE(std::isfinite(PerlinNoise2D(v, 0.25f))) << v;
        EXPECT_TRUE(std::isfinite(PerlinNoise2D(0.25f, v))) << v;
    }
}
