/*
 * Fixes the exact output of the Rand generator and of the conversions from its 32-bit draws to
 * floats, bytes and ranged integers. Seeding fills four state words, and each Get advances them,
 * so results depend on the seed and the number of draws made before. Any change to the seeding,
 * the step or a conversion alters sequences that callers can reproduce from a seed, and shows up
 * here.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "Runtime/Foundation/Math/Random.h"

TEST(Random, SeedZeroGivesTheKnownStateAndSequence)
{
    // Default construction equals seed 0. Each further word is the previous one times 1812433253
    // plus 1, modulo 2^32: 0, 1, 1812433254, 1900727103.
    Rand rand;
    EXPECT_EQ(rand.x, 0u);
    EXPECT_EQ(rand.y, 1u);
    EXPECT_EQ(rand.z, 1812433254u);
    EXPECT_EQ(rand.w, 1900727103u);

    EXPECT_EQ(rand.Get(), 1900725526u);
    EXPECT_EQ(rand.Get(), 1900725046u);
    EXPECT_EQ(rand.Get(), 559298752u);
}

TEST(Random, EqualSeedsAndCopiesGiveEqualSequences)
{
    for (uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu})
    {
        Rand a(seed);
        Rand b;
        b.SetSeed(seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(a.Get(), b.Get()) << seed;

        // Copied after 1000 draws: the copy continues from the current state, not from the seed.
        Rand copy = a;
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(copy.Get(), a.Get()) << seed;
    }

    Rand one(1);
    Rand two(2);
    EXPECT_NE(one.Get(), two.Get());
}

TEST(Random, GetSeedIsTheFirstStateWord)
{
    Rand rand(777);
    EXPECT_EQ(rand.GetSeed(), 777u);
    rand.Get();
    EXPECT_EQ(rand.GetSeed(), 1u + 777u * 1812433253u); // the old y moved into x
}

TEST(Random, FloatsCoverTheClosedUnitRangeFromTheLow23Bits)
{
    struct Case
    {
        uint32_t value;
        float expected;
    };
    const Case cases[] = {
        {0u, 0.0f},
        {0x7FFFFFu, 1.0f},
        {0xFF800000u, 0.0f}, // only the low 23 bits count
        {0xFFFFFFFFu, 1.0f},
        {0x400000u, 4194304.0f / 8388607.0f},
        {1u, 1.0f / 8388607.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Rand::GetFloatFromInt(c.value), c.expected) << std::hex << c.value;
    // EXPECT_FLOAT_EQ tolerates a few units in the last place; the upper end must be exactly 1.
    EXPECT_EQ(Rand::GetFloatFromInt(0x7FFFFFu), 1.0f);
}

TEST(Random, BytesAreBits15To22)
{
    EXPECT_EQ(Rand::GetByteFromInt(0x007F8000u), 255);
    EXPECT_EQ(Rand::GetByteFromInt(0x00008000u), 1);
    EXPECT_EQ(Rand::GetByteFromInt(0xFF807FFFu), 0);
}

TEST(Random, DerivedValuesStayInTheirRanges)
{
    Rand rand(42);
    for (int i = 0; i < 10000; ++i)
    {
        const float f = rand.GetFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        const float s = rand.GetSignedFloat();
        ASSERT_GE(s, -1.0f);
        ASSERT_LE(s, 1.0f);
        // The bounds are given in descending order on purpose.
        const float r = Rand::RangeFloat(rand, 5.0f, -3.0f);
        ASSERT_GE(r, -3.0f);
        ASSERT_LE(r, 5.0f);
    }
}

TEST(Random, RangedIntsUseTheModuloOfTheDifference)
{
    // Seed 0 draws 1900725526 first.
    Rand ascending;
    // 1900725526 % 10 = 6 is added to the first bound; with the bounds swapped it is subtracted,
    // 10 - 6 = 4.
    EXPECT_EQ(RangedRandomInt(ascending, 0, 10), 6);
    Rand descending;
    EXPECT_EQ(RangedRandomInt(descending, 10, 0), 4);

    struct Case
    {
        int min, max;
        int lowest, highest; // the range of results
    };
    // The second bound is excluded in either direction. The full int span of 4294967295 still fits
    // an unsigned 32-bit difference.
    const Case cases[] = {
        {2, 5, 2, 4},
        {5, 2, 3, 5},
        {-3, 3, -3, 2},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
        {INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX},
    };
    for (const Case& c : cases)
    {
        Rand rand(9);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i)
        {
            const int v = RangedRandomInt(rand, c.min, c.max);
            ASSERT_GE(v, c.lowest) << c.min << " " << c.max;
            ASSERT_LE(v, c.highest) << c.min << " " << c.max;
            seen.insert(v);
        }
        // Widened first, since the difference overflows int for the extreme rows. Only small
        // ranges can be expected to show every value in 2000 draws.
        if (static_cast<long long>(c.highest) - c.lowest < 10)
        {
            EXPECT_EQ(int(seen.size()), c.highest - c.lowest + 1) << c.min << " " << c.max;
        }
    }
}

TEST(Random, RangedIntWithEqualBoundsDoesNotDraw)
{
    Rand rand(3);
    const Rand before = rand;
    EXPECT_EQ(RangedRandomInt(rand, 7, 7), 7);
    // A draw would move y into x, so an unchanged x shows that the state did not advance.
    EXPECT_EQ(rand.x, before.x);
    EXPECT_EQ(rand.w, before.w);
}

TEST(Random, ScriptingGeneratorIsOneSharedInstance) { EXPECT_EQ(&GetScriptingRand(), &GetScriptingRand()); }
