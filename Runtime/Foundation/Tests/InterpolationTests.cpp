/*
 * Checks SmoothStep against a table: t is clamped to 0..1, then s = 3t² - 2t³ blends between the
 * two ends, so t = 0.75 gives 27/16 - 54/64 = 0.84375, or 8.4375 of 10.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Interpolation.h"

TEST(Interpolation, SmoothStepClampsAndEases)
{
    struct Case
    {
        float from, to, t, expected;
    };
    const Case cases[] = {
        {0.0f, 10.0f, -1.0f, 0.0f}, {0.0f, 10.0f, 0.0f, 0.0f},     {0.0f, 10.0f, 0.25f, 1.5625f}, // s = 3/16 - 2/64
        {0.0f, 10.0f, 0.5f, 5.0f},  {0.0f, 10.0f, 0.75f, 8.4375f}, {0.0f, 10.0f, 1.0f, 10.0f},
        {0.0f, 10.0f, 2.0f, 10.0f}, {10.0f, 0.0f, 0.25f, 8.4375f}, // runs downwards as well
        {-5.0f, 5.0f, 0.5f, 0.0f},  {3.0f, 3.0f, 0.7f, 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SmoothStep(c.from, c.to, c.t), c.expected) << c.from << " " << c.to << " " << c.t;
}
