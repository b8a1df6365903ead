/*
 * Checks GradientNEW from key setup through evaluation to the sample table built from it. The
 * setters sort the keys and store times as 16-bit fractions of 65535; Evaluate blends in integer
 * arithmetic, so the expected channels are exact and need no tolerance. Colour and alpha share
 * m_Keys, with the alpha list in the a channel, but have separate times and counts. Some tests
 * write the fields directly to reach states such as counts above 8.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Math/Gradient.h"

namespace
{
typedef GradientNEW::ColorKey ColorKey;
typedef GradientNEW::AlphaKey AlphaKey;

const ColorRGBAf kBlack(0, 0, 0, 1);
const ColorRGBAf kWhite(1, 1, 1, 1);
const ColorRGBAf kRed(1, 0, 0, 1);
const ColorRGBAf kGreen(0, 1, 0, 1);
const ColorRGBAf kBlue(0, 0, 1, 1);

// Compares field by field so that padding in the struct cannot matter. The arrays are compared
// whole, so slots past the key counts must match too.
bool SameBytes(const GradientNEW& a, const GradientNEW& b)
{
    return std::memcmp(a.m_Keys, b.m_Keys, sizeof(a.m_Keys)) == 0 &&
           std::memcmp(a.m_ColorTimes, b.m_ColorTimes, sizeof(a.m_ColorTimes)) == 0 &&
           std::memcmp(a.m_AlphaTimes, b.m_AlphaTimes, sizeof(a.m_AlphaTimes)) == 0 &&
           a.m_NumColorKeys == b.m_NumColorKeys && a.m_NumAlphaKeys == b.m_NumAlphaKeys;
}
}

TEST(Gradient, DefaultIsOpaqueWhiteEverywhere)
{
    const GradientNEW gradient;
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);
    EXPECT_EQ(gradient.m_ColorTimes[1], 65535);
    EXPECT_EQ(gradient.m_AlphaTimes[1], 65535);
    EXPECT_EQ(gradient.m_Keys[2], ColorRGBA32(0, 0, 0, 0));
    for (float t : {-1.0f, 0.0f, 0.3f, 0.5f, 1.0f, 2.0f})
        EXPECT_EQ(gradient.Evaluate(t), ColorRGBA32(255, 255, 255, 255)) << t;
}

TEST(Gradient, EvaluateInterpolatesColourAndAlphaInFixedPoint)
{
    GradientNEW gradient;
    const ColorKey colors[] = {{kRed, 0.0f}, {kBlue, 1.0f}};
    const AlphaKey alphas[] = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    gradient.SetKeys(colors, 2, alphas, 2);

    // For t = 0.25, u is 16383.75 rounded to 16384 and f is 64. Red moves by -255·64 >> 8, which
    // is -63.75 rounded down to -64, giving 191; blue moves by 255·64 >> 8 = 63. Falling and
    // rising channels therefore do not mirror each other exactly at every step.
    struct Case
    {
        float t;
        ColorRGBA32 expected;
    };
    // u = t·65535 rounded; f = ((u << 16) / 65535) >> 8; a channel moves by (c1 - c0)·f >> 8
    // with the shift rounding towards minus infinity.
    const Case cases[] = {
        {-0.5f, ColorRGBA32(255, 0, 0, 0)},    {0.0f, ColorRGBA32(255, 0, 0, 0)},
        {0.25f, ColorRGBA32(191, 0, 63, 63)},  // f = 64
        {0.5f, ColorRGBA32(127, 0, 127, 127)}, // f = 128
        {1.0f, ColorRGBA32(0, 0, 255, 255)},   // f = 256
        {3.0f, ColorRGBA32(0, 0, 255, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gradient.Evaluate(c.t), c.expected) << c.t;
}

TEST(Gradient, BlackToWhiteAtHalfIs127)
{
    GradientNEW gradient;
    const ColorKey colors[] = {{kBlack, 0.0f}, {kWhite, 1.0f}};
    gradient.SetColorKeys(colors, 2);
    // Half of 65535 rounds up to 32768, which gives f = 128, and 255·128 >> 8 = 127. Alpha stays
    // 255 because SetColorKeys leaves the default alpha keys in place.
    EXPECT_EQ(gradient.Evaluate(0.5f), ColorRGBA32(127, 127, 127, 255));
}

TEST(Gradient, FallingAlphaWrapsCorrectly)
{
    GradientNEW gradient;
    const AlphaKey alphas[] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    gradient.SetAlphaKeys(alphas, 2);
    EXPECT_EQ(gradient.Evaluate(0.5f).a, 127);
    EXPECT_EQ(gradient.Evaluate(0.25f).a, 191);
    EXPECT_EQ(gradient.Evaluate(1.0f).a, 0);
}

TEST(Gradient, KeysAreSortedStablyAndASharedTimeEvaluatesToTheFirstKey)
{
    GradientNEW gradient;
    // Red and green share time 0.5 and red is given first, so a stable sort must keep it ahead of
    // green.
    const ColorKey colors[] = {{kWhite, 1.0f}, {kRed, 0.5f}, {kBlack, 0.0f}, {kGreen, 0.5f}};
    gradient.SetColorKeys(colors, 4);

    ASSERT_EQ(gradient.m_NumColorKeys, 4);
    const uint16_t times[] = {0, 32768, 32768, 65535};
    const ColorRGBA32 order[] = {ColorRGBA32(0, 0, 0, 0), ColorRGBA32(255, 0, 0, 0), ColorRGBA32(0, 255, 0, 0),
                                 ColorRGBA32(255, 255, 255, 0)};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(gradient.m_ColorTimes[i], times[i]) << i;
        // The a channel is left out because it belongs to the alpha keys; the zeros in order are
        // not expected values.
        EXPECT_EQ(gradient.m_Keys[i].r, order[i].r) << i;
        EXPECT_EQ(gradient.m_Keys[i].g, order[i].g) << i;
        EXPECT_EQ(gradient.m_Keys[i].b, order[i].b) << i;
    }
    EXPECT_EQ(gradient.Evaluate(0.5f), ColorRGBA32(255, 0, 0, 255));
}

TEST(Gradient, TooFewKeysBecomeTwoAndTooManyAreCut)
{
    GradientNEW gradient;
    // One key cannot form a segment: its time 0.3 is dropped and its colour is put at both 0 and
    // 65535.
    const ColorKey one[] = {{kRed, 0.3f}};
    gradient.SetColorKeys(one, 1);
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_ColorTimes[0], 0);
    EXPECT_EQ(gradient.m_ColorTimes[1], 65535);
    for (float t : {0.0f, 0.7f, 1.0f})
        EXPECT_EQ(gradient.Evaluate(t), ColorRGBA32(255, 0, 0, 255)) << t;

    const AlphaKey noAlpha[1] = {};
    gradient.SetAlphaKeys(noAlpha, -3);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);

    // Nine keys: the ninth (blue at time 0) is ignored, so t = 0 is still red.
    ColorKey nine[9];
    for (int i = 0; i < 8; ++i)
        nine[i] = {kRed, i / 7.0f};
    nine[8] = {kBlue, 0.0f};
    gradient.SetColorKeys(nine, 9);
    EXPECT_EQ(gradient.m_NumColorKeys, 8);
    EXPECT_EQ(gradient.Evaluate(0.0f), ColorRGBA32(255, 0, 0, 255));
}

TEST(Gradient, ColourAndAlphaKeysAreIndependent)
{
    // Neither list is in time order. After sorting, slot 0 pairs the blue of time 0.1 with the
    // alpha of time 0, which shows that the two lists share slots but not times.
    const ColorKey colors[] = {{kGreen, 0.9f}, {kBlue, 0.1f}, {kRed, 0.5f}};
    const AlphaKey alphas[] = {{0.2f, 0.8f}, {0.6f, 0.2f}, {1.0f, 0.4f}, {0.0f, 0.0f}};

    GradientNEW colorFirst;
    colorFirst.SetColorKeys(colors, 3);
    colorFirst.SetAlphaKeys(alphas, 4);

    GradientNEW alphaFirst;
    alphaFirst.SetAlphaKeys(alphas, 4);
    alphaFirst.SetColorKeys(colors, 3);

    EXPECT_TRUE(SameBytes(colorFirst, alphaFirst));
    EXPECT_EQ(colorFirst.m_Keys[0].a, 0);   // alpha key at time 0
    EXPECT_EQ(colorFirst.m_Keys[0].b, 255); // colour key at time 0.1
}

TEST(Gradient, SamplesMergeColourAndAlphaTimes)
{
    GradientNEW gradient;
    const AlphaKey alphas[] = {{1.0f, 0.0f}, {0.0f, 0.5f}, {1.0f, 1.0f}};
    gradient.SetAlphaKeys(alphas, 3);

    GradientSamples samples;
    gradient.BuildSamples(samples);
    // The default colour keys sit at 0 and 65535, where two of the alpha keys also sit, so five
    // keys merge into three samples.
    ASSERT_EQ(samples.count, 3);
    EXPECT_EQ(samples.times[0], 0u);
    EXPECT_EQ(samples.times[1], 32768u);
    EXPECT_EQ(samples.times[2], 65535u);
    EXPECT_EQ(samples.colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(samples.colors[1], 0x00FFFFFFu);
    EXPECT_EQ(samples.colors[2], 0xFFFFFFFFu);
    // reciprocals[j] belongs to the interval from sample j - 1 to sample j. The lengths 32768 and
    // 32767 both give 512 + 1 = 513.
    EXPECT_EQ(samples.reciprocals[1], (1u << 24) / 32768 + 1);
    EXPECT_EQ(samples.reciprocals[2], (1u << 24) / 32767 + 1);
}

TEST(Gradient, SamplesOfSixteenDistinctKeysAreSorted)
{
    GradientNEW gradient;
    ColorKey colors[8];
    AlphaKey alphas[8];
    for (int i = 0; i < 8; ++i)
    {
        // Sevenths and odd sixteenths do not meet: the closest are 1/112 apart, about 585 steps of
        // 65535, so rounding cannot join two times. The colours are given last time first, so the
        // samples come out ascending only if they are sorted.
        colors[i] = {kWhite, (7 - i) / 7.0f};
        alphas[i] = {1.0f, (2 * i + 1) / 16.0f};
    }
    gradient.SetKeys(colors, 8, alphas, 8);

    GradientSamples samples;
    gradient.BuildSamples(samples);
    ASSERT_EQ(samples.count, 16);
    for (int j = 1; j < 16; ++j)
    {
        EXPECT_LT(samples.times[j - 1], samples.times[j]) << j;
        EXPECT_EQ(samples.reciprocals[j], (1u << 24) / (samples.times[j] - samples.times[j - 1]) + 1) << j;
    }
}

TEST(Gradient, KeyCountsReadFromAFileAreMadeSafe)
{
    struct Case
    {
        uint8_t storedColor, storedAlpha;
        uint8_t color, alpha;
    };
    const Case cases[] = {
        {200, 9, 8, 8}, // beyond the key arrays: cut to 8
        {0, 1, 2, 2},   // repaired as the key setters do
        {5, 3, 5, 3},
    };
    for (const Case& c : cases)
    {
        GradientNEW gradient;
        gradient.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
        gradient.m_Keys[1] = ColorRGBA32(1, 2, 3, 4);
        gradient.m_ColorTimes[0] = 100;
        gradient.m_AlphaTimes[0] = 100;
        gradient.m_NumColorKeys = c.storedColor;
        gradient.m_NumAlphaKeys = c.storedAlpha;
        gradient.ValidateKeyCounts();
        EXPECT_EQ(gradient.m_NumColorKeys, c.color);
        EXPECT_EQ(gradient.m_NumAlphaKeys, c.alpha);
        // Only the row with stored counts 0 and 1 gets here. Even a count of 0 keeps key 0: it is
        // copied to key 1 with its alpha, and the times are spread to the two ends, replacing the
        // 100 set above.
        if (c.storedColor < 2)
        {
            EXPECT_EQ(gradient.m_Keys[1], ColorRGBA32(10, 20, 30, 40));
            EXPECT_EQ(gradient.m_ColorTimes[0], 0);
            EXPECT_EQ(gradient.m_ColorTimes[1], 65535);
            EXPECT_EQ(gradient.m_AlphaTimes[0], 0);
        }
    }
}

TEST(Gradient, OversizedCountsNeverReachPastTheKeys)
{
    // Counts as a file could hold them, before validation: only the 8 keys are used.
    GradientNEW gradient;
    for (int i = 0; i < 8; ++i)
    {
        gradient.m_Keys[i] = ColorRGBA32(uint8_t(i * 30), 0, 0, uint8_t(i * 30));
        gradient.m_ColorTimes[i] = uint16_t(i * 9000);
        gradient.m_AlphaTimes[i] = uint16_t(i * 9000);
    }
    GradientNEW limited = gradient;
    limited.m_NumColorKeys = 8;
    limited.m_NumAlphaKeys = 8;
    gradient.m_NumColorKeys = 255;
    gradient.m_NumAlphaKeys = 255;

    for (float t : {0.0f, 0.4f, 0.96f, 1.0f})
        EXPECT_EQ(gradient.Evaluate(t), limited.Evaluate(t)) << t;

    GradientSamples samples;
    gradient.BuildSamples(samples);
    // Colour and alpha times are equal slot by slot, so the 16 usable keys merge into 8 samples.
    EXPECT_EQ(samples.count, 8);
}
