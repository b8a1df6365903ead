// The time inside a leaf clip for a state's normalized time: looping with offsets (negative
// ones wrapping into [0, 1)), clamping without loop, reverse play and the seconds of a clip
// range.
#include <gtest/gtest.h>
#include "Runtime/Animator/Evaluation/ClipTime.h"

TEST(ClipTime, NormalizedTimesFollowLoopOffsetAndDirection)
{
    struct Case
    {
        float t, offset;
        bool loop, reverse;
        float normalized, cycles;
    };
    const Case cases[] = {
        {1.25f, 0.0f, true, false, 0.25f, 1.0f},  {1.25f, 0.0f, false, false, 1.0f, 1.0f},
        {0.5f, 0.7f, true, false, 0.2f, 1.0f},    {0.5f, 0.7f, true, true, 0.8f, 1.0f},
        {0.5f, 0.7f, false, false, 0.5f, 1.0f},   {-0.25f, 0.0f, false, false, 0.0f, -1.0f},
        {0.1f, -0.3f, true, false, 0.8f, -1.0f},  {-2.25f, 0.0f, true, false, 0.75f, -3.0f},
        {0.0f, 0.0f, true, true, 1.0f, 0.0f},     {3.0f, 0.0f, true, false, 0.0f, 3.0f},
        {-1e-9f, 0.0f, true, false, 0.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        const ClipTime time = ComputeClipTime(c.t, 0.0f, 1.0f, c.offset, c.loop, c.reverse);
        EXPECT_NEAR(time.normalized, c.normalized, 1e-6f) << c.t << " " << c.offset << " " << c.loop << c.reverse;
        EXPECT_GE(time.normalized, 0.0f);
        EXPECT_LE(time.normalized, 1.0f);
        if (c.loop)
            EXPECT_EQ(time.cycles, c.cycles) << c.t << " " << c.offset;
    }
}

TEST(ClipTime, SecondsLieInTheClipRange)
{
    const ClipTime time = ComputeClipTime(0.25f, 2.0f, 4.0f, 0.0f, true, false);
    EXPECT_FLOAT_EQ(time.seconds, 2.5f);
    EXPECT_FLOAT_EQ(ComputeClipTime(0.25f, 2.0f, 4.0f, 0.0f, true, true).seconds, 3.5f);
}
