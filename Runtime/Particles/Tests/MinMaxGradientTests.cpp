// The integer colour arithmetic, the evaluation of pre-sampled gradients, MinMaxGradient in its
// four modes and its stored form in both byte orders.
#include <gtest/gtest.h>
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/PackedColor.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"

using namespace Particles;

namespace
{
// Comparing the packed 32-bit values checks all four channels at once. The casts to int make the
// message print numbers, because a stream prints 8-bit channels as characters.
void ExpectColor(ColorRGBA32 actual, ColorRGBA32 expected, const char* name)
{
    EXPECT_EQ(actual.GetUInt32(), expected.GetUInt32())
        << name << ": got " << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", " << int(actual.a);
}

// The expected values follow c0 + floor((c1 - c0) × weight / 256). Half way up from 0 to 255 is
// 127.5, which floors to 127; half way down adds floor(-127.5) = -128 and also gives 127. From 10
// to 9 at weight 1 the step is floor(-1/256) = -1, so the result is already 9, where rounding
// toward zero would leave 10.
TEST(PackedColor, LerpFloorsEveryChannelTowardMinusInfinity)
{
    struct Case
    {
        const char* name;
        ColorRGBA32 c0, c1;
        // Counted in 256ths, so 256 and not 255 gives the second colour exactly: 255 × 255 / 256
        // floors to 254.
        uint32_t weight;
        ColorRGBA32 expected;
    } cases[] = {
        {"rising half way", {0, 0, 0, 0}, {255, 255, 255, 255}, 128, {127, 127, 127, 127}},
        {"falling half way floors down", {255, 255, 255, 255}, {0, 0, 0, 0}, 128, {127, 127, 127, 127}},
        {"falling by one step of weight", {10, 10, 10, 10}, {9, 9, 9, 9}, 1, {9, 9, 9, 9}},
        {"weight 255 stops short of the end", {0, 0, 0, 0}, {255, 100, 1, 0}, 255, {254, 99, 0, 0}},
        {"weight 256 is the end", {3, 200, 7, 90}, {250, 1, 7, 91}, 256, {250, 1, 7, 91}},
        {"channels apart", {0, 255, 100, 40}, {255, 0, 200, 40}, 64, {63, 191, 125, 40}},
    };
    for (const Case& c : cases)
        ExpectColor(LerpColor(c.c0, c.c1, c.weight), c.expected, c.name);
}

// The expected values fit particle × (module + 1) / 256, rounded down. White multiplies by 256/256
// and changes nothing, 127 halves exactly (200 becomes 100, 255 becomes 127), and black leaves at
// most 255/256, which rounds to 0.
TEST(PackedColor, MultiplyKeepsWhiteAndClearsToBlack)
{
    struct Case
    {
        const char* name;
        ColorRGBA32 particle, module, expected;
    } cases[] = {
        {"white module leaves the colour", {12, 200, 255, 0}, {255, 255, 255, 255}, {12, 200, 255, 0}},
        {"black module clears it", {12, 200, 255, 90}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"half", {200, 255, 1, 100}, {127, 127, 127, 127}, {100, 127, 0, 50}},
    };
    for (const Case& c : cases)
        ExpectColor(MultiplyColor(c.particle, c.module), c.expected, c.name);
}

// Red at 0.25 and blue at 0.75, with the alpha keys at the same times.
GradientNEW RedToBlue()
{
    GradientNEW gradient;
    const GradientNEW::ColorKey colors[2] = {{ColorRGBAf(1, 0, 0, 1), 0.25f}, {ColorRGBAf(0, 0, 1, 1), 0.75f}};
    // Alpha comes from these keys and not from the fourth component of the colour keys: after 0.75
    // the tests expect alpha 0 although the blue key has 1 there.
    const GradientNEW::AlphaKey alphas[2] = {{1.0f, 0.25f}, {0.0f, 0.75f}};
    gradient.SetKeys(colors, 2, alphas, 2);
    return gradient;
}

TEST(PackedGradient, HoldsTheEndColoursOutsideItsKeysAndLerpsBetween)
{
    GradientSamples samples;
    // The samples must be built before EvaluatePackedGradient can use them. At 0.5 the age is (0.5
    // - 0.25) / (0.75 - 0.25) = half way between the keys, weight 128, so red falls from 255 to
    // 127 and blue rises from 0 to 127.
    RedToBlue().BuildSamples(samples);
    struct Case
    {
        const char* name;
        float t;
        ColorRGBA32 expected;
    } cases[] = {
        {"before the first key", 0.0f, {255, 0, 0, 255}}, {"a negative age", -3.0f, {255, 0, 0, 255}},
        {"after the last key", 1.0f, {0, 0, 255, 0}},     {"half way: weight 128", 0.5f, {127, 0, 127, 127}},
        {"at the first key", 0.25f, {255, 0, 0, 255}},
    };
    for (const Case& c : cases)
        ExpectColor(EvaluatePackedGradient(samples, c.t), c.expected, c.name);

    // With no samples there is nothing to interpolate, and the result is white, the colour that
    // leaves a particle unchanged in MultiplyColor.
    GradientSamples empty{};
    ExpectColor(EvaluatePackedGradient(empty, 0.5f), {255, 255, 255, 255}, "fewer than two samples");
}

// Only maxGradient is set; the other gradient keeps its default. The random-gradient case expects
// what white gives for it: half way between 255 and 127 is 191, and half way between 255 and 0
// floors to 127.
TEST(MinMaxGradient, EvaluatesEachMode)
{
    MinMaxGradient value;
    value.minColor = ColorRGBA32(0, 0, 0, 0);
    value.maxColor = ColorRGBA32(255, 255, 255, 255);
    value.maxGradient = RedToBlue();
    struct Case
    {
        const char* name;
        int16_t state;
        // A random byte, so at most 255, used as a weight out of 256. That is why 64 gives 63 and
        // 255 gives 254 between black and white.
        uint32_t weight;
        ColorRGBA32 expected;
    } cases[] = {
        {"constant colour", kGradientColor, 77, {255, 255, 255, 255}},
        {"gradient ignores the weight", kGradientGradient, 200, {127, 0, 127, 127}},
        {"random colours lerp by the byte", kGradientRandomColors, 64, {63, 63, 63, 63}},
        {"the largest byte never reaches the upper colour", kGradientRandomColors, 255, {254, 254, 254, 254}},
        {"random gradients lerp the two gradients", kGradientRandomGradients, 128, {191, 127, 191, 191}},
    };
    for (const Case& c : cases)
    {
        value.minMaxState = c.state;
        PackedGradientPair packed;
        // Evaluate reads the gradients from this pair, so it is built after the value has been set
        // up and before the call.
        value.BuildPackedGradients(packed);
        ExpectColor(value.Evaluate(packed, 0.5f, c.weight), c.expected, c.name);
    }
    value.minMaxState = kGradientRandomGradients;
    PackedGradientPair packed;
    value.BuildPackedGradients(packed);
    // This path takes no pre-built pair. It must match to the bit, so a change in the rounding of
    // either path has to be made in both.
    ExpectColor(EvaluateRandomGradients(value, 0.5f, 128), value.Evaluate(packed, 0.5f, 128),
                "the sampled and the direct evaluation agree");
}

TEST(MinMaxGradient, StoredFormRoundTripsInBothByteOrders)
{
    MinMaxGradient value;
    value.maxGradient = RedToBlue();
    value.minColor = ColorRGBA32(1, 2, 3, 4);
    value.maxColor = ColorRGBA32(250, 251, 252, 253);
    value.minMaxState = kGradientRandomGradients;
    // The byte order is a template argument, so the run-time flag has to choose between two
    // instantiations.
    for (int swap = 0; swap < 2; ++swap)
    {
        MinMaxGradient read;
        const dynamic_array<uint8_t> bytes =
            swap ? TransferTest::WriteValue<true>(value) : TransferTest::WriteValue<false>(value);
        // Two gradients of 68 bytes, two colours of 4 and the 16-bit mode padded to 4, 148 bytes
        // in all.
        EXPECT_EQ(bytes.size(), 68u + 68u + 4u + 4u + 4u);
        if (swap)
            TransferTest::ReadValue<true>(bytes, read);
        else
            TransferTest::ReadValue<false>(bytes, read);
        ExpectColor(read.minColor, value.minColor, "minColor");
        ExpectColor(read.maxColor, value.maxColor, "maxColor");
        EXPECT_EQ(read.minMaxState, kGradientRandomGradients);
        EXPECT_EQ(read.maxGradient.m_NumColorKeys, 2);
        // The first colour time could pass by being left at a default, so the second one is
        // compared as well as the count.
        EXPECT_EQ(read.maxGradient.m_ColorTimes[1], value.maxGradient.m_ColorTimes[1]);
        ExpectColor(read.maxGradient.Evaluate(0.5f), value.maxGradient.Evaluate(0.5f), "maxGradient");
    }
    // A mode below the valid range; the reader must not only check the upper end.
    value.minMaxState = -2;
    MinMaxGradient read;
    TransferTest::ReadValue<false>(TransferTest::WriteValue<false>(value), read);
    EXPECT_EQ(read.minMaxState, kGradientColor) << "an unknown mode reads as the constant colour";
}
} // namespace
