// The imposter atlas's width and strips and the billboard tilt, against the worked values.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Terrain/TreeImposterLayout.h"

TEST(ImposterAtlasLayout, RoundsTheStripsToTheNearerPowerOfTwoUpTo2048)
{
    // Each tree adds 256 times its aspect ratio plus 1, the ratio counting as 1 at most: 2 gives
    // 257 like 1 does. From 643, 512 is 131 away and 1024 is 381.
    const ImposterAtlasLayout three = ComputeImposterAtlasLayout(dynamic_array<float>{{0.5f, 1, 2}, kMemTempAlloc});
    // t = 129 + 257 + 257 = 643: 1024 is farther than 512.
    EXPECT_EQ(three.width, 512);
    const float texel = 1.0f / 512;
    const float strips[3] = {128.0f / 643, 256.0f / 643, 256.0f / 643};
    float x = 0;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(three.areas[size_t(i)].x, x + texel) << i;
        // Each area is a texel narrower than its strip on both sides, so the step to the next one
        // below uses the full strip: the second begins at 128/643 + 1/512.
        EXPECT_FLOAT_EQ(three.areas[size_t(i)].width, strips[i] - 2 * texel) << i;
        EXPECT_EQ(three.areas[size_t(i)].y, 0) << i;
        EXPECT_EQ(three.areas[size_t(i)].height, 1) << i;
        x += strips[i];
    }
    const struct
    {
        int count;
        float aspect;
        int width;
    } cases[] = {
        {40, 1, 2048},   // t = 10,280
        {1, 1, 256},     // t = 257: 256 is nearer than 512
        {1, 0.5f, 128},  // t = 129
        {3, 0.25f, 256}, // t = 195: 128 and 256 are 67 and 61 away
        {0, 1, 1},       // no prototypes: an atlas of one texel, no strips
    };
    for (const auto& c : cases)
    {
        const ImposterAtlasLayout layout =
            ComputeImposterAtlasLayout(dynamic_array<float>(size_t(c.count), c.aspect, kMemTempAlloc));
        EXPECT_EQ(layout.width, c.width) << c.count << " x " << c.aspect;
        EXPECT_EQ(layout.areas.size(), size_t(c.count));
    }
}

// The offset is 1 minus the cosine of the pitch. The tilt fits (pitch - 40) / 50, never below 0.1:
// 65 gives 25 / 50 = 0.5. A pitch of 350 counts as 10 and so stays at 0.1, where the plain formula
// would give 6.2.
TEST(BillboardTiltParams, TiltFromFortyDegreesOfPitchAndCountPitchesPastNinetyAsUpward)
{
    const struct
    {
        float pitchDegrees;
        float offset;
        float tilt;
    } cases[] = {
        {30, 1 - std::cos(30 * 0.0174532925f), 0.1f},
        {65, 1 - std::cos(65 * 0.0174532925f), 0.5f},
        {90, 1, 1},
        {350, 1 - std::cos(10 * 0.0174532925f), 0.1f},
        {0, 0, 0.1f},
    };
    for (const auto& c : cases)
    {
        const BillboardTiltParams params = ComputeBillboardTiltParams(c.pitchDegrees * 0.0174532925f);
        EXPECT_NEAR(params.offset, c.offset, 1e-5f) << c.pitchDegrees;
        EXPECT_NEAR(params.tilt, c.tilt, 1e-5f) << c.pitchDegrees;
    }
}
