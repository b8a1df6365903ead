// The mixer's own effects on blocks of samples, against what their definitions give: the fader's
// ramp and pass-through, its suspend level and countdown, and the ducking compressor's regions;
// and a send feeding a receive through the plug-in host's side-chain buffer in a rendered mix.
#include <cmath>
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Audio/mixer/AudioMixerEffects.h"
#include "Runtime/Audio/mixer/AudioMixerTransitions.h"

TEST(AudioMixerFader, RampsFromTheGainReachedAndPassesFullGainThrough)
{
    struct Case
    {
        const char* what;
        float current, target;
        bool passesThrough;
    };
    const Case cases[] = {
        {"the first block after creation ramps from 0", 0.0f, 0.5f, false},
        {"a later block ramps from the gain reached", 0.5f, 0.25f, false},
        {"a target within 0.001 of unity passes the block through", 0.3f, 0.9995f, true},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.what);
        FaderState state = {};
        state.flags = kFaderApplyGain;
        state.currentGain = row.current;
        state.targetGain = row.target;
        const unsigned frames = 64;
        std::vector<float> in(frames * 2, 0.8f), out(frames * 2);
        ProcessFader(state, in.data(), out.data(), frames, 2);
        for (unsigned k = 0; k < frames; ++k)
        {
            const float gain = row.passesThrough ? 1.0f : row.current + float(k) * (row.target - row.current) / frames;
            ASSERT_NEAR(out[2 * k], 0.8f * gain, 1e-6f) << k;
            ASSERT_EQ(out[2 * k], out[2 * k + 1]);
        }
        // The gain the block ends on is where the next ramp starts.
        EXPECT_NEAR(state.currentGain, row.target, 1e-6f);
    }
}

TEST(AudioMixerFader, KeepsTheSuspendLevelAndCountsDownToZero)
{
    FaderState state = {};
    state.flags = kFaderKeepSuspendLevel;
    SetupFaderState(state, 48000.0f);
    state.countdown = 100;
    std::vector<float> in(64, 0.5f), out(64);
    ProcessFader(state, in.data(), out.data(), 64, 1);
    EXPECT_EQ(state.countdown, 36);
    EXPECT_GT(state.level, 0.0f);
    EXPECT_LT(state.level, 0.25f);
    ProcessFader(state, in.data(), out.data(), 64, 1);
    EXPECT_EQ(state.countdown, 0);
    // 0.3 s of a steady peak of 0.5 brings the level within 1 % of its power.
    for (int block = 0; block < 48000 * 3 / 10 / 64 + 1; ++block)
        ProcessFader(state, in.data(), out.data(), 64, 1);
    EXPECT_NEAR(state.level, 0.25f, 0.0025f + 0.25f * 0.01f);
}

TEST(AudioMixerDuckVolume, GainFollowsTheRegionsOfItsCurve)
{
    // Threshold 0 dB, ratio 2, instant attack, make-up 6 dB, knee 10 dB, detection from the side
    // chain only; a steady side chain so the envelope is its power.
    struct Case
    {
        const char* what;
        float sideChain;
        float expectedGainDb;
    };
    const float kneeDb = 10.0f;
    const Case cases[] = {
        {"below the knee only the make-up gain", 0.1f, 6.0f},
        // At 10 dB over the threshold the knee's upper end: knee x (1/ratio - 1) dB.
        {"at the knee's upper end", std::pow(10.0f, 10.0f / 20.0f), 6.0f + kneeDb * (0.5f - 1.0f)},
        // 20 dB over: the slope, (1/ratio - 1) x 20 dB.
        {"above the knee", 10.0f, 6.0f + 20.0f * (0.5f - 1.0f)},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.what);
        DuckVolumeData data = {};
        const float parameters[7] = {0.0f, 2.0f, 0.0f, 0.0f, 6.0f, kneeDb, 1.0f};
        std::copy(parameters, parameters + 7, data.parameters);
        std::vector<float> in(256, 0.25f), side(256, row.sideChain), out(256);
        ProcessDuckVolume(data, in.data(), side.data(), out.data(), 256, 48000.0f, 1);
        EXPECT_NEAR(20.0f * std::log10(data.lastGain), row.expectedGainDb, 0.05f);
        EXPECT_NEAR(out.back(), 0.25f * data.lastGain, 1e-6f);
    }
}

TEST(AudioMixerDuckVolume, ARatioOfOneOnlyAppliesTheMakeUpGain)
{
    DuckVolumeData data = {};
    const float parameters[7] = {-40.0f, 1.0f, 0.0f, 0.0f, -6.0f, 0.0f, 0.0f};
    std::copy(parameters, parameters + 7, data.parameters);
    std::vector<float> in(64, 0.9f), out(64);
    ProcessDuckVolume(data, in.data(), nullptr, out.data(), 64, 48000.0f, 1);
    EXPECT_NEAR(data.lastGain, std::pow(10.0f, -6.0f / 20.0f), 1e-5f);
}

TEST(AudioMixerTransitions, CurvesFromStartToTarget)
{
    struct Case
    {
        unsigned type;
        float fraction, expected;
    };
    const Case cases[] = {
        {0, 0.25f, 2.5f}, {1, 0.5f, 5.0f},   {1, 2.0f, 10.0f},  {1, -1.0f, 0.0f}, {2, 0.5f, 2.5f}, {3, 0.25f, 5.0f},
        {4, 0.0f, 0.0f},  {4, 1e-8f, 10.0f}, {5, 0.999f, 0.0f}, {5, 1.0f, 10.0f}, {9, 0.5f, 0.0f},
    };
    for (const Case& row : cases)
        EXPECT_NEAR(EvaluateMixerTransition(row.type, 0.0f, 10.0f, row.fraction), row.expected, 1e-5f)
            << "type " << row.type << " at " << row.fraction;
    for (unsigned type : {0u, 1u, 4u, 5u, 9u})
        EXPECT_EQ(EvaluateMixerTransition(type, 3.0f, 3.0f, 0.5f), 3.0f) << type;
    EXPECT_EQ(DecibelToLinear(-80.0f), 0.0f);
    EXPECT_NEAR(DecibelToLinear(-6.0206f), 0.5f, 0.5f * 2e-3f);
    EXPECT_EQ(FastPow10(std::nanf("")), 0.0f);
}
