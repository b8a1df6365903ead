// Filter components on sources and listeners through the recorded mix: the low-pass and
// high-pass filters against their transfer functions, echo repeats, a reverb preset's decay
// time, what each filter sends its unit, bypassing and the distance-driven low-pass cutoff.
#include <cmath>
#include <gtest/gtest.h>
#include "External/AudioKit/AudioKit.h"
#include "External/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioBuiltinFilters.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"

using namespace AudioTests;

namespace
{

// A 2D looping source of `samples` with the named filters, playing from the first rendered block.
AudioSource& MakeFilteredSource(AudioComponentScene& scene, const std::vector<float>& samples,
                                std::initializer_list<const char*> components, bool loop = true)
{
    AudioSource& source = Get<AudioSource>(scene.Make("Filtered", Vector3f(0, 0, 0), components));
    source.SetClip(&scene.MakeClip(samples));
    // A blend of 0 keeps distance and direction out of the level, so the tests can compare the mix
    // with absolute gains. The object's place at the origin then does not matter.
    source.SetSpatialBlend(0);
    source.SetLoop(loop);
    return source;
}

// Renders `blocks`, then gives the frames from the source's start on.
std::vector<float> PlayAndRecord(AudioComponentScene& scene, AudioSource& source, int blocks)
{
    // The clock is read before Play because the recording also holds the blocks mixed earlier. The
    // clock's value is used as the index of the source's first frame, so that out[0] in the tests
    // is the clip's frame 0.
    const size_t start = size_t(scene.manager().GetDSPClock());
    source.Play();
    scene.Render(blocks);
    std::vector<float> mix = scene.Finish();
    // The min keeps the iterator inside a recording shorter than `start`. The result is then
    // empty, so callers assert its size before they index it.
    return std::vector<float>(mix.begin() + std::ptrdiff_t(std::min(start, mix.size())), mix.end());
}

// Root mean square over the half-open range [from, to). `to` must be above `from`, or the division
// is by zero, and no larger than the vector's size, which is not checked here.
double Rms(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return std::sqrt(sum / double(to - from));
}

float Parameter(AudioFilter& filter, int index)
{
    // Starting from NaN means that a read which writes nothing fails the caller's comparison,
    // where a start of 0 could pass for a real value of 0.
    float value = NAN;
    filter.GetDSP()->getParameter(index, &value);
    return value;
}
} // namespace

TEST(AudioFilterComponents, LowAndHighPassFollowTheirTransferFunctionsAtThreeFrequencies)
{
    struct Case
    {
        const char* name;
        const char* component;
        float cutoff;
        bool highPass;
    };
    const Case cases[] = {
        {"low-pass 1 kHz", "AudioLowPassFilter", 1000, false},
        {"high-pass 2 kHz", "AudioHighPassFilter", 2000, true},
    };
    for (const Case& c : cases)
        for (double frequency : {200.0, 2000.0, 10000.0})
        {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(frequency)) + " Hz");
            // A scene serves one run only, since PlayAndRecord finishes its recording. Each pair
            // of filter and frequency therefore builds its own.
            AudioComponentScene scene;
            AudioSource& source = MakeFilteredSource(
                scene, AudioKitTest::SineWave(frequency, kComponentRate, kComponentRate), {"AudioSource", c.component});
            if (c.highPass)
            {
                AudioHighPassFilter& filter = Get<AudioHighPassFilter>(source.GetGameObject());
                filter.m_CutoffFrequency = c.cutoff;
                // Writing the field changes only the component; Update carries it to the DSP unit.
                // It runs before the source plays, so the recording has the wanted cutoff from its
                // first frame.
                filter.Update();
            }
            else
            {
                AudioLowPassFilter& filter = Get<AudioLowPassFilter>(source.GetGameObject());
                filter.m_CutoffFrequency = c.cutoff;
                filter.Update();
            }
            const std::vector<float> out = PlayAndRecord(scene, source, 12);
            // Resonance 1 (the components' default).
            const double expected = AudioKitTest::TwoPoleGain(c.highPass, frequency, c.cutoff, 1.0, kComponentRate);
            // Twelve blocks are rendered and more than eleven required, so the measured window
            // below ends inside the recording.
            ASSERT_GT(out.size(), 11u * kComponentBlock);
            // The first 4096 frames are left out because the filter is still settling there.
            // Dividing by the RMS of a sine of amplitude 0.5, about 0.354, turns the level into a
            // gain that compares directly with the transfer function.
            const double measured = Rms(out, 4096, 11 * kComponentBlock) / (0.5 / std::sqrt(2.0));
            // The tolerance is 1% of the expected gain, but at least 2e-4. The floor takes over
            // for gains below 0.02, where 1% would ask for more precision than a strongly damped
            // tone gives.
            EXPECT_NEAR(measured, expected, std::max(0.01 * expected, 2e-4));
        }
}

TEST(AudioFilterComponents, EchoRepeatsTheSourceAtItsDelay)
{
    // A single frame of 1 followed by silence lets each repeat be read off as one sample. The
    // source does not loop, so no second impulse can mix with the repeats.
    std::vector<float> impulse(kComponentRate, 0.0f);
    impulse[0] = 1.0f;
    AudioComponentScene scene;
    AudioSource& source = MakeFilteredSource(scene, impulse, {"AudioSource", "AudioEchoFilter"}, false);
    AudioEchoFilter& echo = Get<AudioEchoFilter>(source.GetGameObject());
    echo.m_Delay = 100; // 4800 frames
    echo.m_DecayRatio = 0.5f;
    echo.m_DryMix = 0.8f;
    echo.m_WetMix = 0.6f;
    echo.Update();
    const std::vector<float> out = PlayAndRecord(scene, source, 16);
    ASSERT_GT(out.size(), 14401u);
    // The dry impulse comes first at 0.8. The first repeat has the wet level, 0.6, and each later
    // one is multiplied by the decay ratio: 0.6 * 0.5 = 0.3, then 0.3 * 0.5 = 0.15, at multiples
    // of 4800 frames.
    EXPECT_FLOAT_EQ(out[0], 0.8f);
    EXPECT_FLOAT_EQ(out[4800], 0.6f);
    EXPECT_FLOAT_EQ(out[9600], 0.3f);
    EXPECT_FLOAT_EQ(out[14400], 0.15f);
}

TEST(AudioFilterComponents, AReverbPresetDecaysInItsDecayTime)
{
    // Presets 1 (1.49 s) and 6 (2.31 s), without the dry signal.
    for (int preset : {1, 6})
    {
        SCOPED_TRACE(preset);
        std::vector<float> impulse(kComponentRate, 0.0f);
        impulse[0] = 1.0f;
        AudioComponentScene scene;
        AudioSource& source = MakeFilteredSource(scene, impulse, {"AudioSource", "AudioReverbFilter"}, false);
        AudioReverbFilter& reverb = Get<AudioReverbFilter>(source.GetGameObject());
        // In millibels, so -100 dB: the direct impulse would otherwise stand far above the tail
        // whose decay is measured.
        reverb.m_DryLevel = -10000;
        reverb.SetReverbPreset(preset);
        // Read after the preset is set, as the preset replaces the component's own decay time.
        const float decay = reverb.m_DecayTime;
        // Twice the decay time is recorded, 2.98 s for preset 1, so that the measured fall lies
        // well within it. The conversion drops a partial block.
        const std::vector<float> out = PlayAndRecord(scene, source, int(decay * 2 * kComponentRate / kComponentBlock));
        // The 15% margins still tell the presets apart: preset 1 may reach 1.71 s at most, while
        // preset 6 must reach at least 1.96 s.
        EXPECT_NEAR(AudioKitTest::ReverbDecayTime(out, kComponentRate), decay, decay * 0.15);
    }
}

TEST(AudioFilterComponents, TheReverbFilterSendsItsValuesOrItsPresets)
{
    AudioComponentScene scene;
    AudioReverbFilter& reverb =
        Get<AudioReverbFilter>(scene.Make("Room", Vector3f(0, 0, 0), {"AudioSource", "AudioReverbFilter"}));
    // A new filter has preset 27 and sends its own defaults, in parameter order.
    const float defaults[14] = {0, 0, 0, 1, 0.5f, -10000, 0, 0, 0.04f, 100, 100, 5000, 0, 250};
    for (int i = 0; i < 14; ++i)
        EXPECT_FLOAT_EQ(Parameter(reverb, i), defaults[i]) << "parameter " << i;
    // With preset 1 a room level set by hand is replaced by the preset's on the same update.
    reverb.SetReverbPreset(1);
    reverb.m_Room = -500;
    reverb.Update();
    EXPECT_EQ(Parameter(reverb, 1), -1000.0f);
    EXPECT_FLOAT_EQ(Parameter(reverb, 3), 1.49f);
    // The room roll-off of 10 is clamped to 0 and never sent.
    reverb.CheckConsistency();
    EXPECT_EQ(reverb.m_RoomRolloff, 0.0f);
}

TEST(AudioFilterComponents, ClampsAndDefaults)
{
    AudioComponentScene scene;
    Kavri::GameObject& holder = scene.Make(
        "Filters", Vector3f(0, 0, 0), {"AudioSource", "AudioChorusFilter", "AudioLowPassFilter", "AudioEchoFilter"});
    AudioChorusFilter& chorus = Get<AudioChorusFilter>(holder);
    chorus.m_Rate = 25;
    chorus.m_Delay = 0;
    chorus.CheckConsistency();
    EXPECT_EQ(chorus.m_Rate, 20.0f);
    EXPECT_FLOAT_EQ(chorus.m_Delay, 0.1f);
    AudioLowPassFilter& lowPass = Get<AudioLowPassFilter>(holder);
    lowPass.Reset();
    ASSERT_EQ(lowPass.lowpassLevelCustomCurve.m_Curve.size(), 1u);
    // Reset leaves one key that holds the default cutoff of 5000 Hz as a level: 1 - 5000 / 22000 =
    // 0.773. A higher level means a lower cutoff.
    EXPECT_NEAR(lowPass.lowpassLevelCustomCurve.m_Curve[0].value, 1.0f - 5000.0f / 22000.0f, 1e-6);
    AudioEchoFilter& echo = Get<AudioEchoFilter>(holder);
    echo.m_Delay = 0x80000000u; // read as negative: becomes the minimum
    echo.CheckConsistency();
    EXPECT_EQ(echo.m_Delay, 10u);
    // The echo sends its delay as a float and leaves parameter 2 alone.
    echo.m_Delay = 250;
    echo.Update();
    EXPECT_EQ(Parameter(echo, 0), 250.0f);
}

TEST(AudioFilterComponents, ADisabledFilterIsBypassed)
{
    AudioComponentScene scene;
    AudioSource& source =
        MakeFilteredSource(scene, std::vector<float>(kComponentRate, 0.5f), {"AudioSource", "AudioDistortionFilter"});
    Get<AudioDistortionFilter>(source.GetGameObject()).SetEnabled(false);
    const std::vector<float> out = PlayAndRecord(scene, source, 2);
    ASSERT_GT(out.size(), 100u);
    // The input is constant, so any frame would serve; an unchanged 0.5 shows that the distortion
    // was not applied.
    EXPECT_FLOAT_EQ(out[100], 0.5f);
}

TEST(AudioFilterComponents, AFilterOnTheListenerProcessesTheFXGroups)
{
    AudioComponentScene scene;
    AudioListener& listener = scene.MakeListener();
    AddComponentsByNames(listener.GetGameObject(), "AudioDistortionFilter", nullptr); // connected on adding
    AudioDistortionFilter& distortion = Get<AudioDistortionFilter>(listener.GetGameObject());
    distortion.m_DistortionLevel = 0.5f; // drive 2: 3x / (1 + 2|x|)
    distortion.Update();
    // This source has no filter of its own, so a change in its sound can come only from the
    // listener's.
    AudioSource& heard = MakeFilteredSource(scene, std::vector<float>(kComponentRate, 0.5f), {"AudioSource"});
    const std::vector<float> out = PlayAndRecord(scene, heard, 2);
    ASSERT_GT(out.size(), 100u);
    // With x = 0.5 the formula gives 1.5 / 2 = 0.75, against 0.5 without the filter.
    EXPECT_NEAR(out[100], 0.75f, 1e-6);
}

TEST(AudioFilterComponents, ALowPassLevelCurveDrivesTheCutoffByDistance)
{
    AudioComponentScene scene;
    scene.MakeListener();
    Kavri::GameObject& speaker = scene.Make("Far", Vector3f(0, 0, 50), {"AudioSource", "AudioLowPassFilter"});
    AudioSource& source = Get<AudioSource>(speaker);
    source.SetClip(&scene.MakeClip(std::vector<float>(kComponentRate, 0.5f)));
    // At 50 units of 100 the source is halfway along the curve, which is read at 0.5.
    source.SetMaxDistance(100);
    AudioLowPassFilter& lowPass = Get<AudioLowPassFilter>(speaker);
    const float keptCutoff = lowPass.m_CutoffFrequency;
    source.Play();
    scene.Render(1);
    EXPECT_EQ(lowPass.m_CutoffFrequency, keptCutoff); // one key: not driven
    lowPass.lowpassLevelCustomCurve.m_Curve.resize(2);
    lowPass.lowpassLevelCustomCurve.m_Curve[0] = AnimationCurve::Keyframe();
    lowPass.lowpassLevelCustomCurve.m_Curve[1] = AnimationCurve::Keyframe();
    lowPass.lowpassLevelCustomCurve.m_Curve[1].time = 1.0f;
    lowPass.lowpassLevelCustomCurve.m_Curve[1].value = 1.0f;
    // Slopes of 1 at both ends make the curve between (0, 0) and (1, 1) a straight line, so its
    // value at 0.5 is exactly 0.5.
    lowPass.lowpassLevelCustomCurve.m_Curve[0].outSlope = lowPass.lowpassLevelCustomCurve.m_Curve[1].inSlope = 1.0f;
    scene.Render(1);
    // Level 0 stands for 22000 Hz and level 1 for 10 Hz, so 0.5 gives 11005 Hz. The test never
    // calls the filter's Update: rendering a block must change both the field and, as the next
    // check shows, the unit's parameter.
    EXPECT_NEAR(lowPass.m_CutoffFrequency, 22000.0f - 21990.0f * 0.5f, 0.5f);
    EXPECT_NEAR(Parameter(lowPass, 0), 22000.0f - 21990.0f * 0.5f, 0.5f);
}
