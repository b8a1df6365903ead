/*
 * Checks the conversions between half and float in both directions. Every one of the 65536 half
 * patterns is widened, compared with a value worked out in double by ExpectedHalfValue, and
 * narrowed back to the same bits. A table then covers floats at the edges of the half range and
 * between its steps. The last test lets several threads fill and use one converter at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Math/Half.h"

namespace
{
uint32_t BitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The value a half's bits stand for, from the IEEE definition.
double ExpectedHalfValue(uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    const double sign = (h & 0x8000) ? -1.0 : 1.0;
    if (exponent == 0)
        return sign * std::ldexp(mantissa, -24);
    if (exponent == 31)
        return mantissa == 0 ? sign * std::numeric_limits<double>::infinity()
                             : std::numeric_limits<double>::quiet_NaN();
    // The hidden bit makes the significand 1024 + mantissa, and 25 is the exponent bias 15 plus
    // the ten mantissa bits. For 0x3C00 that is 1024·2^(15 - 25) = 1.
    return sign * std::ldexp(1024 + mantissa, exponent - 25);
}
}

TEST(Half, EveryHalfConvertsToItsExactValueAndBack)
{
    // The counter is wider than a half because a uint16_t would wrap after 0xFFFF and the loop
    // would not end.
    for (uint32_t h = 0; h <= 0xFFFF; ++h)
    {
        const uint16_t half = uint16_t(h);
        float value;
        HalfToFloat(half, value);

        const double expected = ExpectedHalfValue(half);
        if (std::isnan(expected))
        {
            ASSERT_TRUE(std::isnan(value)) << std::hex << h;
            // The ten mantissa bits become the top of the float's mantissa.
            ASSERT_EQ((BitsOf(value) >> 13) & 0x3FF, h & 0x3FFu) << std::hex << h;
        }
        else
        {
            ASSERT_EQ(static_cast<double>(value), expected) << std::hex << h;
            // 0.0 == -0.0, so the comparison above cannot tell the two zeros apart; the sign needs
            // its own check.
            ASSERT_EQ(std::signbit(value), (h & 0x8000) != 0) << std::hex << h;
        }

        ASSERT_EQ(FloatToHalf(value), half) << std::hex << h;
    }
}

TEST(Half, FloatsOutsideTheHalfGridTruncateClampOrFlushToZero)
{
    // Narrowing drops the low 13 mantissa bits. 1.99999988 is the float just below 2, and dropping
    // them leaves ten ones, 0x3FFF, where rounding to nearest would give 2, 0x4000. The same step
    // empties the mantissa of NaN 0x7F800001, which leaves the pattern of infinity.
    struct Case
    {
        float value;
        uint16_t half;
        const char* what;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.0f, 0x3C00, "one"},
        {-2.0f, 0xC000, "negative two"},
        {65504.0f, 0x7BFF, "largest half"},
        {65520.0f, 0x7BFF, "halfway to the next binade truncates"},
        {65535.0f, 0x7BFF, "just below 2^16 truncates"},
        {65536.0f, 0x7C00, "2^16 is beyond the range"},
        {1e6f, 0x7C00, "far beyond the range"},
        {-1e6f, 0xFC00, "far beyond, negative"},
        {inf, 0x7C00, "infinity"},
        {-inf, 0xFC00, "negative infinity"},
        {1.0f + 0.0009765625f, 0x3C01, "one half-precision step above one"},
        {1.0f + 0.00048828125f, 0x3C00, "below the half's precision truncates"},
        {1.99999988f, 0x3FFF, "truncates towards zero, not to nearest"},
        {std::ldexp(1.0f, -14), 0x0400, "smallest normal half (2^-14)"},
        {std::ldexp(1023.0f, -24), 0x03FF, "largest subnormal half"},
        {std::ldexp(1.0f, -15), 0x0200, "subnormal 2^-15"},
        {std::ldexp(1.0f, -24), 0x0001, "smallest subnormal half (2^-24)"},
        {std::ldexp(3.0f, -25), 0x0001, "1.5 times 2^-24 truncates"},
        {std::ldexp(1.0f, -25), 0x0000, "2^-25 flushes to zero"},
        {-std::ldexp(1.0f, -25), 0x8000, "negative 2^-25 flushes to negative zero"},
        {1e-30f, 0x0000, "tiny"},
        {0.0f, 0x0000, "zero"},
        {-0.0f, 0x8000, "negative zero"},
        {FloatFromBits(0x7FC00000), 0x7E00, "quiet NaN keeps its top mantissa bits"},
        {FloatFromBits(0xFFC00001), 0xFE00, "negative NaN"},
        {FloatFromBits(0x7F800001), 0x7C00, "NaN with only low mantissa bits becomes infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.what << std::hex << " got 0x" << FloatToHalf(c.value);
}

TEST(Half, HalfToFloatOfSpecialPatterns)
{
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(HalfToFloat(0x7BFF), 65504.0f);
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(BitsOf(HalfToFloat(0x8000)), 0x80000000u);
    EXPECT_EQ(HalfToFloat(0xFC00), -std::numeric_limits<float>::infinity());
}

TEST(Half, ConverterIsFilledOnceAndConcurrentFirstUsesAgree)
{
    FloatToHalfConverter converter;
    EXPECT_FALSE(converter.IsInitialized());

    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&converter, &mismatches, t] {
            // Several threads can see false here and call InitializeTables together, so the call
            // must leave correct tables for each of them.
            if (!converter.IsInitialized())
                converter.InitializeTables();
            // 0x7C00 is the first pattern that is not finite; the step of 7 samples about 4500 of
            // the finite non-negative halves.
            for (uint32_t h = 0; h < 0x7C00; h += 7)
            {
                if (converter.Convert(HalfToFloat(uint16_t(h))) != h)
                    ++mismatches[t];
            }
        });
    }
    // The counts and the flag are read after the joins, when no thread can still be writing them.
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_TRUE(converter.IsInitialized());
    for (int count : mismatches)
        EXPECT_EQ(count, 0);
}
