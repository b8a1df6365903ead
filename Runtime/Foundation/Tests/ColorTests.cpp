/*
 * Checks the colour helpers against tables of worked values: quantising floats to 8 and 16 bits,
 * the two gamma curves, and the conversions between the float and the packed colour. The tests
 * share no state, so their order does not matter. The curves are pinned at single points first and
 * then run as a pair, because a round trip alone would not notice an error that cancels itself
 * out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Foundation/Math/Color.h"

TEST(Color, NormalizedFloatsQuantiseWithClampingAndRoundingHalfUp)
{
    struct Case
    {
        float value;
        int byteValue;
        int uint16Value;
    };
    // The scaled value gets 0.5 added and is then truncated: 0.5 * 255 + 0.5 is exactly 128, and
    // 0.5 * 65535 + 0.5 is exactly 32768. NaN compares false with everything, so the clamp has to
    // send it to 0 on purpose.
    const Case cases[] = {
        {0.5f, 128, 32768},
        {1.5f, 255, 65535},
        {-1.0f, 0, 0},
        {0.0f, 0, 0},
        {1.0f, 255, 65535},
        {0.25f, 64, 16384}, // 63.75 + 0.5 and 16383.75 + 0.5
        {0.001f, 0, 66},    // 0.255 + 0.5 truncates to 0
        {0.002f, 1, 131},   // 0.51 + 0.5 truncates to 1
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {std::numeric_limits<float>::infinity(), 255, 65535},
        {-std::numeric_limits<float>::infinity(), 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NormalizedFloatToByte(c.value), c.byteValue) << c.value;
        EXPECT_EQ(NormalizedFloatToUInt16(c.value), c.uint16Value) << c.value;
    }
}

TEST(Color, GammaCurvesTakeTheRightBranchAtEachBoundary)
{
    struct Case
    {
        float input;
        float toLinear;
        float toGamma;
    };
    const Case cases[] = {
        {-0.5f, -0.5f / 12.92f, 0.0f}, // negatives: first branch / 0
        {0.0f, 0.0f, 0.0f},
        {0.0031308f, 0.0031308f / 12.92f, 0.04044994f}, // last value of the linear segment
        {0.04045f, 0.04045f / 12.92f, 0.22221143f},
        {0.5f, 0.21404114f, 0.73536064f}, // 0.5^0.41666, not 0.5^(1/2.4) (0.73535698)
        {1.0f, 1.0f, 1.0f},               // x^2.2 and x^0.45454547 branches
        {2.0f, 4.5947934f, 1.370351f},
    };
    for (const Case& c : cases)
    {
        // The tolerance is absolute up to 1 and relative above it, so the result 4.5947934 for
        // input 2 may be off by about 4.6e-6.
        EXPECT_NEAR(GammaToLinearSpace(c.input), c.toLinear, 1e-6f * std::fmax(1.0f, std::fabs(c.toLinear))) << c.input;
        EXPECT_NEAR(LinearToGammaSpace(c.input), c.toGamma, 1e-6f * std::fmax(1.0f, c.toGamma)) << c.input;
    }
    EXPECT_EQ(GammaToLinearSpace(1.0f), 1.0f);
}

TEST(Color, GammaCurvesInvertEachOtherOverTheUnitRange)
{
    for (int i = 0; i <= 100; ++i)
    {
        const float x = i / 100.0f;
        // The tolerance is looser than in the table, since the exponent 0.41666 is not quite the
        // inverse of 2.4 and the pair cannot cancel exactly.
        EXPECT_NEAR(LinearToGammaSpace(GammaToLinearSpace(x)), x, 1e-4f) << x;
    }
}

TEST(Color, ColorConversionsLeaveAlphaLinear)
{
    const ColorRGBAf c(0.5f, 0.0f, 1.0f, 0.5f);
    const ColorRGBAf linear = GammaToLinearSpaceColor(c);
    EXPECT_NEAR(linear.r, 0.21404114f, 1e-6f);
    EXPECT_EQ(linear.g, 0.0f);
    EXPECT_EQ(linear.b, 1.0f);
    EXPECT_EQ(linear.a, 0.5f);
    EXPECT_EQ(LinearToGammaSpaceColor(c).a, 0.5f);
}

TEST(Color, PackedColorIsRgbaInMemoryAndLittleEndianWord)
{
    const ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.GetUInt32(), 0x44332211u);
    EXPECT_EQ(ColorRGBA32::FromUInt32(0x44332211u), c);

    // Reads the object's bytes directly, so the memory order is checked apart from the word that
    // GetUInt32 returns.
    unsigned char bytes[4];
    std::memcpy(bytes, &c, sizeof(bytes));
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(bytes[3], 0x44);
}

TEST(Color, PackedAndFloatColoursConvertThroughByteQuantisation)
{
    const ColorRGBA32 packed(ColorRGBAf(0.5f, 1.5f, -1.0f, 1.0f));
    EXPECT_EQ(packed, ColorRGBA32(128, 255, 0, 255));

    const ColorRGBAf unpacked = ColorRGBA32(0, 51, 255, 128).ToColorRGBAf();
    EXPECT_EQ(unpacked.r, 0.0f);
    EXPECT_FLOAT_EQ(unpacked.g, 0.2f);
    EXPECT_EQ(unpacked.b, 1.0f);
    EXPECT_FLOAT_EQ(unpacked.a, 128.0f / 255.0f);

    // Every byte survives the round trip through floats.
    for (int v = 0; v < 256; ++v)
    {
        // Channels get different values, for example (10, 245, 5, 10) for v = 10, so mixing up
        // neighbours shows. The float error is far below the half step that rounding absorbs.
        const ColorRGBA32 original(uint8_t(v), uint8_t(255 - v), uint8_t(v / 2), uint8_t(v));
        EXPECT_EQ(ColorRGBA32(original.ToColorRGBAf()), original) << v;
    }
}
