// 3D channels and the built-in units through the WAV writer: roll-off, pan and spread, the
// Doppler shift, the filters against their transfer functions, echo repeats and the reverb's
// decay time.
#include <cmath>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"

using namespace AudioKit;
using AudioKitTest::LoadSound;
using AudioKitTest::MakeWavFloat;
using AudioKitTest::NrtSystem;

namespace
{
// Renders short test sounds offline into WAV files and compares the samples read back with levels,
// frequencies and decay times worked out by hand or by formula. Most tests build a RenderedKit,
// whose channel starts paused, then place the channel or add units to the master group, and call
// Render to mix, close the system and read the file. Because Render closes the system, all setup
// must come before it and a kit renders once; tests with several cases build a new kit for each.
// Tests that need no file, or that must act between two blocks, drive NrtSystem directly.
const int kRate = 48000;
const unsigned kBlock = 1024;

// The process id keeps test processes running side by side from writing the same file. The name
// goes into the path as it stands, so case names may hold spaces or colons but no slash, which
// would point into another directory.
std::string SpatialWavPath(const char* name)
{
    return std::string(::testing::TempDir()) + "kavri-audiokit-fx-" + name + "-" + std::to_string(getpid()) + ".wav";
}

// A kit writing `name`'s WAV file, a sound made from `samples` (mono) with `mode`, and its channel.
struct RenderedKit
{
    std::string path;
    NrtSystem kit;
    Sound* sound = nullptr;
    Channel* channel = nullptr;

    // The checks are EXPECT rather than ASSERT because a fatal gtest assertion returns from its
    // function, which a constructor does not allow.
    RenderedKit(const char* name, const std::vector<float>& samples, unsigned mode, int speakerMode)
        : path(SpatialWavPath(name))
    {
        EXPECT_EQ(kit.Start(kOutputWavWriterNrt, kRate, speakerMode, kBlock, path.c_str()), kOk);
        EXPECT_EQ(LoadSound(kit.system, MakeWavFloat(samples, 1, kRate), &sound, mode), kOk);
        // Started paused, so that position, velocity and units are all in place before the first
        // block is mixed.
        EXPECT_EQ(kit.system->playSound(kChannelFree, sound, true, &channel), kOk);
    }
    ChannelGroup* Master()
    {
        ChannelGroup* master = nullptr;
        kit.system->getMasterChannelGroup(&master);
        return master;
    }
    // Mixes `blocks` blocks, closes the kit and gives what it wrote.
    std::vector<float> Render(int blocks)
    {
        channel->setPaused(false);
        for (int i = 0; i < blocks; ++i)
            kit.system->update();
        // Closed before the file is read, so that the writer has finished with it. The system
        // itself is released later, by NrtSystem's destructor.
        kit.system->close();
        std::vector<float> output;
        int channels = 0, rate = 0;
        // Samples come back interleaved, so a stereo render holds left and right in turn. The
        // channel count and rate are dropped: callers know them from the kit they built.
        AudioKitTest::ReadWavFloatFile(path, output, channels, rate);
        std::remove(path.c_str());
        return output;
    }
};

// The range counts frames, while stride is the number of interleaved channels and offset picks one
// of them. With stride 2 and offset 1, frame 10 is sample 21. An empty range gives 0 instead of
// dividing by zero.
double Rms(const std::vector<float>& samples, size_t from, size_t to, size_t stride = 1, size_t offset = 0)
{
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = from * stride + offset; i < to * stride; i += stride, ++n)
        sum += double(samples[i]) * double(samples[i]);
    return n == 0 ? 0.0 : std::sqrt(sum / double(n));
}

// Upward zero crossings per second over frames [from, to).
double MeasuredFrequency(const std::vector<float>& samples, size_t from, size_t to)
{
    size_t first = 0, last = 0, count = 0;
    // Starts one past `from` because each step also looks at the sample before it.
    for (size_t i = from + 1; i < to; ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            if (count == 0)
                first = i;
            last = i;
            ++count;
        }
    // Dividing whole periods by the frames between the first and last crossing keeps the partial
    // periods at both ends out of the result. Eleven crossings 48 frames apart span 480 frames, so
    // 10 * 48000 / 480 gives 1000 Hz. Fewer than two crossings hold no full period and give 0.
    return count < 2 ? 0.0 : double(count - 1) * kRate / double(last - first);
}
} // namespace

TEST(AudioKitSpatial, RolloffPanAndSpreadFollowTheListener)
{
    // A constant mono signal of 0.5 at (x, 0, z) with min distance 1; listener at the origin
    // facing +z with +y up, so +x is its right.
    struct Case
    {
        const char* name;
        float x, z, panLevel, spread;
        float left, right; // stereo output
    };
    // Levels are 0.5 * min distance / distance, then panned: at 4 that is 0.5 / 4 = 0.125, at 2 it
    // is 0.25. Spread 90 lets half of the 0.25 into the far side. Pan level 0.5 lies midway
    // between the 3D level 0.125 and the 2D level 0.5, which is 0.3125.
    const Case cases[] = {
        {"ahead at 4: a quarter", 0, 4, 1, 0, 0.125f, 0.125f},
        {"inside min distance: full", 0, 0.5f, 1, 0, 0.5f, 0.5f},
        {"right at 2: right only", 2, 0, 1, 0, 0.0f, 0.25f},
        {"left at 2: left only", -2, 0, 1, 0, 0.25f, 0.0f},
        {"right, spread 90: half pan", 2, 0, 1, 90, 0.125f, 0.25f},
        {"right, spread 180: centred", 2, 0, 1, 180, 0.25f, 0.25f},
        {"pan level 0: 2D", 2, 0, 0, 0, 0.5f, 0.5f},
        {"pan level 0.5: blend", 0, 4, 0.5f, 0, 0.3125f, 0.3125f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderedKit kit(c.name, std::vector<float>(kRate, 0.5f), kModeLoopNormal | kMode3D, kSpeakerModeStereo);
        const Vector position = {c.x, 0, c.z};
        ASSERT_EQ(kit.channel->set3DAttributes(&position, nullptr), kOk);
        ASSERT_EQ(kit.channel->set3DMinMaxDistance(1.0f, 500.0f), kOk);
        ASSERT_EQ(kit.channel->set3DPanLevel(c.panLevel), kOk);
        ASSERT_EQ(kit.channel->set3DSpread(c.spread), kOk);
        const std::vector<float> out = kit.Render(2);
        // Two blocks of 1024 frames with two samples each, 4096 in all. The check also guards the
        // indexing below against a file that could not be read.
        ASSERT_EQ(out.size(), 2 * 2 * kBlock);
        // Frame 100 of the interleaved output: sample 200 is left and 201 is right. The signal is
        // constant, so one frame stands for the level.
        EXPECT_NEAR(out[2 * 100], c.left, 1e-5);
        EXPECT_NEAR(out[2 * 100 + 1], c.right, 1e-5);
    }
}

// At the tested distance of 4 this gives 0.5, while inverse roll-off from a minimum distance of 1
// would give 0.25, so the two can be told apart in the output.
float HalfGain(Channel*, float distance) { return distance > 3.0f ? 0.5f : 1.0f; }

TEST(AudioKitSpatial, TheRolloffCallbackReplacesTheKitsRolloffOnlyFor3DChannels)
{
    for (unsigned mode : {kModeLoopNormal | kMode3D, unsigned(kModeLoopNormal)})
    {
        RenderedKit kit("callback", std::vector<float>(kRate, 0.5f), mode, kSpeakerModeMono);
        ASSERT_EQ(kit.kit.system->set3DRolloffCallback(&HalfGain), kOk);
        // The 2D channel gets the same position, and the call must succeed there too; only the
        // mode differs between the two runs.
        const Vector position = {0, 0, 4};
        ASSERT_EQ(kit.channel->set3DAttributes(&position, nullptr), kOk);
        const std::vector<float> out = kit.Render(1);
        // In 3D the callback's 0.5 halves the 0.5 signal to 0.25. In 2D neither callback nor
        // distance counts, so 0.5 comes through.
        EXPECT_NEAR(out[10], (mode & kMode3D) ? 0.25f : 0.5f, 1e-6);
    }
}

TEST(AudioKitSpatial, MotionAlongTheLineShiftsThePitch)
{
    // 1000 Hz heard with speed of sound 340: f (340 + listener towards) / (340 + source away).
    struct Case
    {
        const char* name;
        float sourceVelocityZ, listenerVelocityZ, dopplerLevel;
        double expected;
    };
    // The source sits ahead on +z, so a positive source velocity moves away and lowers the pitch
    // (340 / 374 gives about 909 Hz), while a positive listener velocity moves towards it and
    // raises it (1100 Hz). At level 2 a speed of 17 counts as 34, so the last case expects the
    // same pitch as the first.
    const Case cases[] = {
        {"source away at 34", 34, 0, 1, 1000.0 * 340 / 374},
        {"source towards at 34", -34, 0, 1, 1000.0 * 340 / 306},
        {"listener towards at 34", 0, 34, 1, 1000.0 * 374 / 340},
        {"doppler level 0", 34, 0, 0, 1000.0},
        {"level 2 doubles the effect", 17, 0, 2, 1000.0 * 340 / 374},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderedKit kit(c.name, AudioKitTest::SineWave(1000.0, kRate, kRate), kModeLoopNormal | kMode3D,
                        kSpeakerModeMono);
        const Vector position = {0, 0, 10}, velocity = {0, 0, c.sourceVelocityZ};
        const Vector listenerVelocity = {0, 0, c.listenerVelocityZ};
        ASSERT_EQ(kit.kit.system->set3DListenerAttributes(0, nullptr, &listenerVelocity, nullptr, nullptr), kOk);
        ASSERT_EQ(kit.channel->set3DAttributes(&position, &velocity), kOk);
        // The minimum distance equals the source's distance of 10, so roll-off leaves the sine at
        // full level.
        ASSERT_EQ(kit.channel->set3DMinMaxDistance(10.0f, 500.0f), kOk);
        ASSERT_EQ(kit.channel->set3DDopplerLevel(c.dopplerLevel), kOk);
        const std::vector<float> out = kit.Render(24);
        // The first two blocks are skipped to leave the start out of the measurement. The
        // remaining 22 blocks, about 0.47 s, hold hundreds of periods, so a crossing misplaced by
        // a frame stays well inside the 0.2 % tolerance.
        EXPECT_NEAR(MeasuredFrequency(out, 2048, out.size()), c.expected, c.expected * 0.002);
    }
}

TEST(AudioKitEffects, FiltersFollowTheirTransferFunctions)
{
    // Two-pole responses, with x = tan(pi f / rate) / tan(pi cutoff / rate):
    // low-pass 1 / sqrt((1 - x^2)^2 + (x / Q)^2), high-pass x^2 times that.
    struct Case
    {
        const char* name;
        int type;
        float cutoff, q;
    };
    const Case cases[] = {
        {"low-pass 1 kHz", kDspTypeLowPass, 1000, 1},
        {"low-pass 5 kHz, Q 3", kDspTypeLowPass, 5000, 3},
        {"high-pass 1 kHz", kDspTypeHighPass, 1000, 1},
        {"high-pass 300 Hz, Q 2", kDspTypeHighPass, 300, 2},
    };
    for (const Case& c : cases)
        for (double frequency : {100.0, 1000.0, 8000.0})
        {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(frequency)) + " Hz");
            RenderedKit kit("filter", AudioKitTest::SineWave(frequency, kRate, kRate), kModeLoopNormal,
                            kSpeakerModeMono);
            DSP* unit = nullptr;
            ASSERT_EQ(kit.kit.system->createDSPByType(c.type, &unit), kOk);
            ASSERT_EQ(unit->setParameter(0, c.cutoff), kOk);
            ASSERT_EQ(unit->setParameter(1, c.q), kOk);
            ASSERT_EQ(kit.Master()->addDSP(unit, nullptr), kOk);
            const std::vector<float> out = kit.Render(16);
            const double expected =
                AudioKitTest::TwoPoleGain(c.type == kDspTypeHighPass, frequency, c.cutoff, c.q, kRate);
            // A sine of amplitude 0.5, SineWave's default, has an RMS of 0.5 / sqrt(2), so the
            // ratio is the filter's gain. Skipping 4096 frames lets the filter's starting
            // transient die away first.
            const double measured = Rms(out, 4096, out.size()) / (0.5 / std::sqrt(2.0));
            // The tolerance is 1 % of the gain, with a floor of 1e-4 that takes over for gains
            // below 0.01.
            EXPECT_NEAR(measured, expected, std::max(0.01 * expected, 1e-4));
        }
}

TEST(AudioKitEffects, ParametersAreCheckedAndKeptInRange)
{
    NrtSystem kit;
    ASSERT_EQ(kit.Start(kOutputNoSoundNrt, kRate, kSpeakerModeStereo, kBlock), kOk);
    DSP* unit = nullptr;
    EXPECT_EQ(kit.system->createDSPByType(99, &unit), kErrUnsupported);
    ASSERT_EQ(kit.system->createDSPByType(kDspTypeEcho, &unit), kOk);
    float value = 0;
    // A value beyond the range is clamped and still reported as success, so the read-back gives
    // 5000. An index past the last parameter and a NaN are refused instead.
    EXPECT_EQ(unit->setParameter(0, 9000.0f), kOk);
    EXPECT_EQ(unit->getParameter(0, &value), kOk);
    EXPECT_EQ(value, 5000.0f);
    EXPECT_EQ(unit->setParameter(5, 1.0f), kErrInvalidParam);
    EXPECT_EQ(unit->setParameter(1, std::nanf("")), kErrInvalidParam);
    // A description left at zero declares no parameters, so even index 0 is out of range for the
    // custom unit.
    DSPDescription description = {};
    DSP* custom = nullptr;
    ASSERT_EQ(kit.system->createDSP(&description, &custom), kOk);
    EXPECT_EQ(custom->setParameter(0, 1.0f), kErrInvalidParam);
}

TEST(AudioKitEffects, EchoRepeatsAtTheDelayScaledByTheDecay)
{
    std::vector<float> impulse(kRate, 0.0f);
    impulse[0] = 1.0f;
    RenderedKit kit("echo", impulse, kModeDefault, kSpeakerModeMono);
    DSP* unit = nullptr;
    ASSERT_EQ(kit.kit.system->createDSPByType(kDspTypeEcho, &unit), kOk);
    unit->setParameter(0, 100.0f); // 4800 frames
    unit->setParameter(1, 0.5f);
    unit->setParameter(3, 0.8f); // dry
    unit->setParameter(4, 0.6f); // wet
    ASSERT_EQ(kit.Master()->addDSP(unit, nullptr), kOk);
    const std::vector<float> out = kit.Render(16);
    // The dry impulse comes first at 0.8. Repeats follow every 4800 frames (100 ms * 48), each
    // half the one before: 0.6, 0.3, 0.15. The 16 blocks give 16384 frames, enough to reach the
    // third repeat at 14400.
    EXPECT_FLOAT_EQ(out[0], 0.8f);
    EXPECT_FLOAT_EQ(out[4800], 0.6f);
    EXPECT_FLOAT_EQ(out[9600], 0.3f);
    EXPECT_FLOAT_EQ(out[14400], 0.15f);
    // The frames on either side must be exactly zero: the repeat falls on one whole frame and is
    // not smeared over its neighbours.
    EXPECT_EQ(out[4799], 0.0f);
    EXPECT_EQ(out[4801], 0.0f);
}

TEST(AudioKitEffects, TheChorusesThreeTapsSitAtTheirSweptDelays)
{
    // An impulse through the chorus: the dry level at once, then each tap's wet level where its
    // delay puts it. The taps' delays are delay x (1 + depth x sin(phase + 0, 90, 180 degrees)),
    // the phase 0 at the start and held there by a rate of 0: 10 ms, 15 ms and 10 ms here.
    struct Case
    {
        const char* name;
        float depth;
        std::vector<std::pair<size_t, float>> heard; // frame, level
    };
    // 10 ms is frame 480 and 15 ms is frame 720. Without depth all three taps meet at 480 and add
    // up to 0.6. At half depth only the 90 degree tap moves, to 10 * (1 + 0.5) ms, taking its 0.3
    // to frame 720.
    const Case cases[] = {
        {"no depth", 0.0f, {{0, 0.4f}, {480, 0.2f + 0.3f + 0.1f}}},
        {"half depth", 0.5f, {{0, 0.4f}, {480, 0.2f + 0.1f}, {720, 0.3f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> impulse(kRate / 10, 0.0f);
        impulse[0] = 1.0f;
        RenderedKit kit("chorus", impulse, kModeDefault, kSpeakerModeMono);
        DSP* unit = nullptr;
        ASSERT_EQ(kit.kit.system->createDSPByType(kDspTypeChorus, &unit), kOk);
        const float parameters[] = {0.4f, 0.2f, 0.3f, 0.1f, 10.0f, 0.0f, c.depth}; // dry, wet 1-3, ms, Hz, depth
        for (int p = 0; p < 7; ++p)
            ASSERT_EQ(unit->setParameter(p, parameters[p]), kOk);
        ASSERT_EQ(kit.Master()->addDSP(unit, nullptr), kOk);
        const std::vector<float> out = kit.Render(2);
        ASSERT_GE(out.size(), 1024u);
        for (size_t frame = 0; frame < 1024; ++frame)
        {
            // Frames that the case does not list must be silent, so a stray or misplaced tap fails
            // as surely as a missing one.
            float expected = 0.0f;
            for (const auto& [at, level] : c.heard)
                if (at == frame)
                    expected = level;
            ASSERT_NEAR(out[frame], expected, 1e-6f) << "frame " << frame;
        }
    }
}

TEST(AudioKitEffects, ReverbDecaysInItsDecayTime)
{
    for (float decay : {0.5f, 1.49f, 3.0f})
    {
        SCOPED_TRACE(decay);
        std::vector<float> impulse(kRate, 0.0f);
        impulse[0] = 1.0f;
        RenderedKit kit("reverb", impulse, kModeDefault, kSpeakerModeMono);
        DSP* unit = nullptr;
        ASSERT_EQ(kit.kit.system->createDSPByType(kDspTypeSfxReverb, &unit), kOk);
        unit->setParameter(0, -10000.0f); // no dry signal
        unit->setParameter(1, -1000.0f);
        unit->setParameter(3, decay);
        unit->setParameter(4, 0.83f);
        unit->setParameter(5, -10000.0f);
        unit->setParameter(7, 200.0f);
        ASSERT_EQ(kit.Master()->addDSP(unit, nullptr), kOk);
        // Renders about twice the decay time plus 8 blocks, so the tail has fallen far below the
        // -25 dB point that ReverbDecayTime needs. For 0.5 s that is 46 + 8 = 54 blocks, or 1.15
        // s.
        const std::vector<float> out = kit.Render(int(decay * 2 * kRate / kBlock) + 8);
        EXPECT_NEAR(AudioKitTest::ReverbDecayTime(out, kRate), decay, decay * 0.15);
    }
}

TEST(AudioKitEffects, RemovingAUnitKeepsTheRestOfTheChain)
{
    RenderedKit kit("remove", std::vector<float>(kRate, 0.5f), kModeLoopNormal, kSpeakerModeMono);
    DSP* first = nullptr;
    DSP* second = nullptr;
    ASSERT_EQ(kit.kit.system->createDSPByType(kDspTypeDistortion, &first), kOk);
    ASSERT_EQ(kit.kit.system->createDSPByType(kDspTypeEcho, &second), kOk);
    second->setParameter(4, 0.0f); // echo with only its dry path: passes the signal
    ASSERT_EQ(kit.Master()->addDSP(first, nullptr), kOk);
    ASSERT_EQ(kit.Master()->addDSP(second, nullptr), kOk);
    // Both units come out and only the echo goes back in, which also shows that a removed unit
    // stays alive and can be added again.
    ASSERT_EQ(first->remove(), kOk);
    ASSERT_EQ(second->remove(), kOk);
    ASSERT_EQ(kit.Master()->addDSP(second, nullptr), kOk);
    const std::vector<float> out = kit.Render(1);
    EXPECT_FLOAT_EQ(out[100], 0.5f);
}

// Zero input gives a constant 0.25 rather than silence, so the output shows whether the callback
// ran even when nothing feeds it.
Result HalveInput(DSPState*, float* in, float* out, unsigned length, int inChannels, int)
{
    for (unsigned i = 0; i < length * unsigned(inChannels); ++i)
        out[i] = 0.25f + in[i] * 0.5f;
    return kOk;
}

TEST(AudioKitEffects, APlayedUnitIsTheChannelsSourceUntilReleased)
{
    NrtSystem kit;
    const std::string path = SpatialWavPath("playdsp");
    ASSERT_EQ(kit.Start(kOutputWavWriterNrt, kRate, kSpeakerModeMono, kBlock, path.c_str()), kOk);
    DSPDescription description = {};
    description.read = &HalveInput;
    DSP* unit = nullptr;
    ASSERT_EQ(kit.system->createDSP(&description, &unit), kOk);
    Channel* channel = nullptr;
    ASSERT_EQ(kit.system->playDSP(kChannelFree, unit, false, &channel), kOk);
    EXPECT_EQ(kit.system->playDSP(kChannelFree, unit, false, nullptr), kErrInvalidParam);
    kit.system->update();
    float wave[4] = {};
    ASSERT_EQ(channel->getWaveData(wave, 4, 0), kOk);
    // A played unit has no input signal, so the callback's offset of 0.25 is all that is heard.
    EXPECT_FLOAT_EQ(wave[3], 0.25f);
    ASSERT_EQ(unit->release(), kOk);
    // This update mixes the second block, after the release. The channel has lost its source by
    // then, and its handle is no longer valid.
    kit.system->update();
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), kErrInvalidHandle);
    kit.system->close();
    std::vector<float> out;
    int channels = 0, rate = 0;
    ASSERT_TRUE(AudioKitTest::ReadWavFloatFile(path, out, channels, rate));
    std::remove(path.c_str());
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    // Sample 5 of the second block: the file keeps running after the release, but silent.
    EXPECT_EQ(out[kBlock + 5], 0.0f);
}
