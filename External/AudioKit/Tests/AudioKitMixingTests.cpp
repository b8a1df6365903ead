// The kit's mixer through its non-real-time outputs: exact rendering, scheduled starts, the
// clock, groups and units, resampling, channel ends.
#include <cmath>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"

using namespace AudioKit;
using AudioKitTest::LoadSound;
using AudioKitTest::MakeWavFloat;
using AudioKitTest::MakeWavPcm16;
using AudioKitTest::NrtSystem;

namespace
{
// The signal is a sine of amplitude 0.5 plus noise between -0.125 and 0.125, so it stays within
// 0.625 of zero and leaves headroom in both float and 16-bit form. The noise starts from a fixed
// seed and relies on 32-bit unsigned wraparound, so repeated calls give the same samples.
std::vector<float> TestSignal(size_t frames)
{
    std::vector<float> samples(frames);
    uint32_t noise = 12345;
    for (size_t i = 0; i < frames; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly; dividing by 2^24 gives a
        // value from 0 up to but not including 1, which is then scaled and centred on zero.
        samples[i] = 0.5f * std::sin(float(i) * 0.05f) + float(noise >> 8) / float(1 << 24) * 0.25f - 0.125f;
    }
    return samples;
}

// The process id keeps test processes running at the same time from writing one another's files;
// the name keeps the cases within a process apart.
std::string TempWavPath(const char* name)
{
    return std::string(::testing::TempDir()) + "kavri-audiokit-" + name + "-" + std::to_string(getpid()) + ".wav";
}

// Shared by the tests that install CountEnd and counted over all their channels, so a test has to
// set it back to 0 before it relies on the number.
int s_EndCallbacks = 0;
Result CountEnd(Channel*, ChannelCallbackType type, void*, void*)
{
    if (type == kChannelCallbackEnd)
        ++s_EndCallbacks;
    return kOk;
}
} // namespace

// Five updates of 256 frames render 1280 frames for a sound of 1000, so the comparison covers both
// the samples and the 280 frames of silence after the sound has ended. The kit lives in an inner
// scope so that it is gone before its file is read back.
TEST(AudioKitMixing, RendersA2DSoundAtVolumeOneExactlyThroughTheWavWriter)
{
    struct Case
    {
        const char* name;
        bool integer;
    };
    for (const Case& c : {Case{"float", false}, Case{"pcm16", true}})
    {
        SCOPED_TRACE(c.name);
        const std::string path = TempWavPath(c.name);
        const std::vector<float> input = TestSignal(1000);
        std::vector<int16_t> integers(input.size());
        for (size_t i = 0; i < input.size(); ++i)
            integers[i] = int16_t(input[i] * 32767.0f);
        {
            NrtSystem kit;
            ASSERT_EQ(kit.Start(kOutputWavWriterNrt, 44100, kSpeakerModeMono, 256, path.c_str()), kOk);
            Sound* sound = nullptr;
            ASSERT_EQ(LoadSound(kit.system,
                                c.integer ? MakeWavPcm16(integers, 1, 44100) : MakeWavFloat(input, 1, 44100), &sound),
                      kOk);
            Channel* channel = nullptr;
            ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, &channel), kOk);
            for (int block = 0; block < 5; ++block)
                kit.system->update();
        }
        std::vector<float> output;
        int channels = 0, rate = 0;
        ASSERT_TRUE(AudioKitTest::ReadWavFloatFile(path, output, channels, rate));
        std::remove(path.c_str());
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(rate, 44100);
        ASSERT_EQ(output.size(), 5u * 256u);
        for (size_t i = 0; i < output.size(); ++i)
        {
            // The test makes its integers with a factor of 32767, but the kit reads them back over
            // 32768, so the 16-bit case is compared with the integer and not with the input. For
            // example 0.5 becomes 16383 and comes back as about 0.49997, which is 30 times further
            // from 0.5 than the tolerance allows.
            const float expected = i >= input.size() ? 0.0f : c.integer ? float(integers[i]) / 32768.0f : input[i];
            ASSERT_NEAR(output[i], expected, 1e-6) << "frame " << i;
        }
    }
}

// The start time is an absolute clock value, not a distance from the play call: the clock stands
// at 128 when the sound is played, yet the impulse must land on frame 300 and not on 428. Frame
// 300 is 44 frames into the third block of 128, so the start must also be exact within a block.
TEST(AudioKitMixing, AScheduledStartLandsOnItsExactFrameAndTheClockCountsBlocks)
{
    const std::string path = TempWavPath("scheduled");
    {
        NrtSystem kit;
        ASSERT_EQ(kit.Start(kOutputWavWriterNrt, 48000, kSpeakerModeMono, 128, path.c_str()), kOk);
        std::vector<float> impulse(64, 0.0f);
        impulse[0] = 1.0f;
        Sound* sound = nullptr;
        ASSERT_EQ(LoadSound(kit.system, MakeWavFloat(impulse, 1, 48000), &sound), kOk);
        kit.system->update(); // the clock moves to 128
        // The high word starts at 1 so that reading 0 proves the call wrote it.
        unsigned high = 1, low = 0;
        kit.system->getDSPClock(&high, &low);
        EXPECT_EQ(high, 0u);
        EXPECT_EQ(low, 128u);
        Channel* channel = nullptr;
        // Starting paused lets the delay be set before the channel can be rendered; unpausing then
        // leaves the clock to decide when it begins.
        ASSERT_EQ(kit.system->playSound(kChannelFree, sound, true, &channel), kOk);
        ASSERT_EQ(channel->setDelay(kDelayDspClockStart, 0, 300), kOk);
        channel->setPaused(false);
        for (int block = 0; block < 3; ++block)
            kit.system->update();
        kit.system->getDSPClock(&high, &low);
        EXPECT_EQ(low, 4u * 128u);
    }
    std::vector<float> output;
    int channels = 0, rate = 0;
    ASSERT_TRUE(AudioKitTest::ReadWavFloatFile(path, output, channels, rate));
    std::remove(path.c_str());
    ASSERT_EQ(output.size(), 512u);
    // Exact equality holds here because an impulse of 1 at volume one passes through without any
    // rounding.
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ(output[i], i == 300 ? 1.0f : 0.0f) << "frame " << i;
}

// Three channels share one sound of 300 frames and end in different ways. The stopped one reports
// its end inside stop(), the plain one in the second update (256 frames, then the last 44), and
// the looping one not at all, so the counter goes 1, 1, 2.
TEST(AudioKitMixing, ChannelsEndInTheUpdateOrAtStopAndThenAnswerInvalidHandle)
{
    NrtSystem kit;
    ASSERT_EQ(kit.Start(kOutputNoSoundNrt, 48000, kSpeakerModeStereo, 256, nullptr), kOk);
    Sound* sound = nullptr;
    ASSERT_EQ(LoadSound(kit.system, MakeWavFloat(TestSignal(300), 1, 48000), &sound), kOk);
    s_EndCallbacks = 0;
    Channel* ends = nullptr;
    Channel* stopped = nullptr;
    Channel* looping = nullptr;
    ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, &ends), kOk);
    ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, &stopped), kOk);
    ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, &looping), kOk);
    // The looping channel gets the callback too, so a wrong end of it would show in the count.
    for (Channel* channel : {ends, stopped, looping})
        channel->setCallback(&CountEnd);
    // The loop mode is set on this channel and not on the sound, so the other channels playing the
    // same sound still run out.
    looping->setMode(kModeLoopNormal);
    EXPECT_EQ(stopped->stop(), kOk);
    EXPECT_EQ(s_EndCallbacks, 1);
    kit.system->update(); // 256 of 300 frames
    EXPECT_EQ(s_EndCallbacks, 1);
    kit.system->update();
    EXPECT_EQ(s_EndCallbacks, 2);
    bool playing = true;
    // The pointer to an ended channel can still be called: it answers with an error, which is how
    // a caller that missed the callback learns of the end.
    EXPECT_EQ(ends->isPlaying(&playing), kErrInvalidHandle);
    EXPECT_EQ(ends->setVolume(0.5f), kErrInvalidHandle);
    EXPECT_EQ(looping->isPlaying(&playing), kOk);
    EXPECT_TRUE(playing);
    int count = 0;
    kit.system->getChannelsPlaying(&count);
    EXPECT_EQ(count, 1);
}

namespace
{
// The length counts frames and the buffers are interleaved, so the loop covers length times
// channels. The output channel count is ignored, which relies on it being equal to the input's.
Result HalveUnit(DSPState*, float* in, float* out, unsigned length, int inChannels, int)
{
    for (unsigned i = 0; i < length * unsigned(inChannels); ++i)
        out[i] = in[i] * 0.5f;
    return kOk;
}
} // namespace

// The first block takes the long way: a sound in the inner group passes the outer group's volume
// and the unit on the master group, giving 0.8 x 0.5 x 0.5 = 0.2 on the left. The second block
// plays straight into the master group with the unit bypassed and gives 0.8 on both sides. The
// sound is exactly one block of 64 frames, so the first channel adds nothing to the second block.
TEST(AudioKitMixing, GroupVolumesAndUnitsShapeTheMixAlongTheTree)
{
    const std::string path = TempWavPath("groups");
    {
        NrtSystem kit;
        ASSERT_EQ(kit.Start(kOutputWavWriterNrt, 48000, kSpeakerModeStereo, 64, path.c_str()), kOk);
        ChannelGroup* master = nullptr;
        ChannelGroup* outer = nullptr;
        ChannelGroup* inner = nullptr;
        kit.system->getMasterChannelGroup(&master);
        kit.system->createChannelGroup("outer", &outer);
        kit.system->createChannelGroup("inner", &inner);
        ASSERT_EQ(outer->addGroup(inner), kOk);
        EXPECT_EQ(inner->addGroup(outer), kErrInvalidParam); // would make a cycle
        outer->setVolume(0.5f);
        DSPDescription description = {};
        std::snprintf(description.name, sizeof(description.name), "Halve");
        description.read = &HalveUnit;
        DSP* unit = nullptr;
        ASSERT_EQ(kit.system->createDSP(&description, &unit), kOk);
        // A unit added to a group becomes its new head, so the group's whole mix passes through
        // it; the head check below relies on this.
        ASSERT_EQ(master->addDSP(unit, nullptr), kOk);
        DSP* head = nullptr;
        master->getDSPHead(&head);
        EXPECT_EQ(head, unit);
        char name[32];
        head->getInfo(name, nullptr, nullptr, nullptr, nullptr);
        EXPECT_STREQ(name, "Halve");
        Sound* sound = nullptr;
        ASSERT_EQ(LoadSound(kit.system, MakeWavFloat(std::vector<float>(64, 0.8f), 1, 48000), &sound), kOk);
        Channel* channel = nullptr;
        kit.system->playSound(kChannelFree, sound, true, &channel);
        channel->setChannelGroup(inner);
        channel->setPan(-1.0f); // all on the left
        channel->setPaused(false);
        kit.system->update();
        unit->setBypass(true);
        kit.system->playSound(kChannelFree, sound, false, &channel);
        kit.system->update();
    }
    std::vector<float> output;
    int channels = 0, rate = 0;
    ASSERT_TRUE(AudioKitTest::ReadWavFloatFile(path, output, channels, rate));
    std::remove(path.c_str());
    ASSERT_EQ(channels, 2);
    // Two blocks of 64 stereo frames make 256 interleaved samples, so index 128 is the left sample
    // of the second block's first frame.
    ASSERT_EQ(output.size(), 2u * 128u);
    EXPECT_FLOAT_EQ(output[0], 0.8f * 0.5f * 0.5f); // group volume, then the unit
    EXPECT_FLOAT_EQ(output[1], 0.0f);
    EXPECT_FLOAT_EQ(output[128], 0.8f); // bypassed unit, master group: centre, full gain
    EXPECT_FLOAT_EQ(output[129], 0.8f);
}

namespace
{
// A unit whose every sample is the count of frames it made before: it tells how often it ran.
Result CountingUnit(DSPState* state, float*, float* out, unsigned length, int, int outChannels)
{
    // The counter is the test's own float, handed over as the description's userdata, so the test
    // can read it after the kit is gone. It moves on once a frame, not once a channel.
    float& made = *static_cast<float*>(state->plugindata);
    for (unsigned i = 0; i < length; ++i, made += 1.0f)
        for (int c = 0; c < outChannels; ++c)
            out[i * unsigned(outChannels) + unsigned(c)] = made;
    return kOk;
}
} // namespace

// A unit read by two outputs renders once a block and both read that block: its state (a
// counter, an echo's delay line, a channel's position) moves on once. The graph's output is then
// (1 + the second reader's volume) times the unit's own signal.
TEST(AudioKitMixing, AUnitFeedingTwoOutputsRendersOnceABlock)
{
    const unsigned kBlockFrames = 256;
    const int kBlocks = 6;
    const float kSecondVolume = 0.5f;
    // Static constants need no capture, which lets the lambdas below use them and still convert to
    // plain function pointers.
    static constexpr size_t kEchoDelay = 480; // 10 ms at 48 kHz
    static constexpr float kDecay = 0.5f;
    struct Case
    {
        const char* name;
        // What the fanned-out unit gives at frame n.
        float (*signal)(size_t n);
    };
    const Case cases[] = {
        {"counting unit", [](size_t n) { return float(n); }},
        // An impulse through the echo: dry at 0, then wet x decay^(k - 1) at k delays.
        {"echo",
         [](size_t n) {
             // Frame 0 needs its own answer because the unsigned exponent below would wrap around
             // there. After that, frames 480, 960 and 1440 give 1, 0.5 and 0.25, and the frames
             // between them are silent.
             if (n == 0)
                 return 1.0f;
             return n % kEchoDelay == 0 ? std::pow(kDecay, float(n / kEchoDelay - 1)) : 0.0f;
         }},
        // A channel's voice: a ramp sound at the output rate.
        {"channel", [](size_t n) { return float(n) / 4096.0f; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = TempWavPath("fan-out");
        // Declared outside the kit's scope because the unit writes to it for as long as the kit
        // renders, and it is checked afterwards.
        float counted = 0.0f;
        {
            NrtSystem kit;
            ASSERT_EQ(kit.Start(kOutputWavWriterNrt, 48000, kSpeakerModeMono, kBlockFrames, path.c_str()), kOk);
            ChannelGroup* master = nullptr;
            ChannelGroup* source = nullptr;
            ChannelGroup* second = nullptr;
            kit.system->getMasterChannelGroup(&master);
            kit.system->createChannelGroup("source", &source);
            kit.system->createChannelGroup("second", &second);
            second->setVolume(kSecondVolume);
            DSP* secondHead = nullptr;
            second->getDSPHead(&secondHead);
            DSP* fanned = nullptr; // read by the master group (through `source`) and by `second`
            Sound* sound = nullptr;
            Channel* channel = nullptr;
            if (std::string(c.name) == "counting unit")
            {
                DSPDescription description = {};
                description.read = &CountingUnit;
                description.userdata = &counted;
                ASSERT_EQ(kit.system->createDSP(&description, &fanned), kOk);
                ASSERT_EQ(source->addDSP(fanned, nullptr), kOk);
            }
            else if (std::string(c.name) == "echo")
            {
                std::vector<float> impulse(1, 1.0f);
                ASSERT_EQ(LoadSound(kit.system, MakeWavFloat(impulse, 1, 48000), &sound), kOk);
                ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, &channel), kOk);
                channel->setChannelGroup(source);
                ASSERT_EQ(kit.system->createDSPByType(kDspTypeEcho, &fanned), kOk);
                // Parameter 0 is the delay in milliseconds: 10 ms at 48 kHz are the 480 frames of
                // kEchoDelay. Parameter 1 is the decay from one repeat to the next.
                fanned->setParameter(0, 10.0f);
                fanned->setParameter(1, kDecay);
                ASSERT_EQ(source->addDSP(fanned, nullptr), kOk);
            }
            else
            {
                // The ramp is as long as the whole rendering, 6 x 256 = 1536 frames, so the
                // channel does not run out before the last compared frame.
                std::vector<float> ramp(kBlockFrames * kBlocks);
                for (size_t n = 0; n < ramp.size(); ++n)
                    ramp[n] = c.signal(n);
                ASSERT_EQ(LoadSound(kit.system, MakeWavFloat(ramp, 1, 48000), &sound), kOk);
                ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, &channel), kOk);
                DSP* masterHead = nullptr;
                master->getDSPHead(&masterHead);
                int inputs = 0;
                masterHead->getNumInputs(&inputs);
                // The two groups feed the master's head as well; the channel was connected last,
                // so its voice is the last input.
                ASSERT_EQ(masterHead->getInput(inputs - 1, &fanned, nullptr), kOk); // the channel's voice
            }
            // This makes the second reader. It is connected before the first update, so both
            // readers start from the unit's frame 0.
            ASSERT_EQ(secondHead->addInput(fanned, nullptr), kOk);
            int outputs = 0;
            fanned->getNumOutputs(&outputs);
            EXPECT_EQ(outputs, 2);
            for (int block = 0; block < kBlocks; ++block)
                kit.system->update();
        }
        std::vector<float> output;
        int channels = 0, rate = 0;
        ASSERT_TRUE(AudioKitTest::ReadWavFloatFile(path, output, channels, rate));
        std::remove(path.c_str());
        ASSERT_EQ(output.size(), size_t(kBlockFrames) * kBlocks);
        for (size_t n = 0; n < output.size(); ++n)
        {
            // The master group hears the unit once at full volume and once through the second
            // group at 0.5, so the counting unit's frame 100 comes out as 150. Had the unit run
            // again for the second reader, the two would have carried different frames.
            const float expected = (1.0f + kSecondVolume) * c.signal(n);
            // The tolerance grows with values above 1, as float rounding does; the counter's
            // output reaches about 2300. Only the first bad frame is reported, to keep one fault
            // from filling the log.
            if (std::fabs(output[n] - expected) > 1e-6f * std::max(1.0f, expected))
            {
                ADD_FAILURE() << "frame " << n << ": " << output[n] << ", expected " << expected;
                break;
            }
        }
        // 1536 frames when rendered once a block; a run for each reader would have made it 3072.
        if (std::string(c.name) == "counting unit")
            EXPECT_EQ(counted, float(kBlockFrames * kBlocks));
    }
}

// While a unit is played on a channel, neither another unit nor a group may take it as an input.
// Stopping the channel frees it at once, without an update, and the connection refused before is
// then accepted.
TEST(AudioKitMixing, APlayedUnitFeedsItsChannelOnly)
{
    NrtSystem kit;
    ASSERT_EQ(kit.Start(kOutputNoSoundNrt, 48000, kSpeakerModeStereo, 256), kOk);
    DSPDescription description = {};
    description.read = &HalveUnit;
    DSP* played = nullptr;
    DSP* reader = nullptr;
    ASSERT_EQ(kit.system->createDSP(&description, &played), kOk);
    ASSERT_EQ(kit.system->createDSP(&description, &reader), kOk);
    Channel* channel = nullptr;
    ASSERT_EQ(kit.system->playDSP(kChannelFree, played, false, &channel), kOk);
    ChannelGroup* master = nullptr;
    kit.system->getMasterChannelGroup(&master);
    EXPECT_EQ(reader->addInput(played, nullptr), kErrInvalidParam);
    EXPECT_EQ(master->addDSP(played, nullptr), kErrInvalidParam);
    channel->stop();
    EXPECT_EQ(reader->addInput(played, nullptr), kOk);
}

// 2400 frames at 24 kHz become 4800 at 48 kHz, which is exactly 10 blocks of 480. One block more
// is allowed for the end to be noticed.
TEST(AudioKitMixing, ResamplesASoundAtAnotherRateToTheOutputRate)
{
    NrtSystem kit;
    ASSERT_EQ(kit.Start(kOutputNoSoundNrt, 48000, kSpeakerModeMono, 480, nullptr), kOk);
    // 0.1 s of a 24 kHz sound plays for about 0.2 s at 48 kHz.
    Sound* sound = nullptr;
    ASSERT_EQ(LoadSound(kit.system, MakeWavFloat(TestSignal(2400), 1, 24000), &sound), kOk);
    Channel* channel = nullptr;
    kit.system->playSound(kChannelFree, sound, false, &channel);
    // Nothing is rendered until an update, so resetting the counter and installing the callback
    // after the play call cannot miss the end.
    s_EndCallbacks = 0;
    channel->setCallback(&CountEnd);
    int blocks = 0;
    // The limit of 100 blocks makes a sound that never ends fail the test instead of hanging it.
    while (s_EndCallbacks == 0 && blocks < 100)
    {
        kit.system->update();
        ++blocks;
    }
    EXPECT_GE(blocks, 10);
    EXPECT_LE(blocks, 11);
}

// The checks follow the system's life, and their order matters: settings before init, then what
// init refuses, then what a running system refuses, then a restart after close.
TEST(AudioKitConfiguration, RefusesWhatItCannotDoWithItsOwnCodes)
{
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOk);
    // A mode the kit knows but does not offer gets a different code from a number that is no mode
    // at all.
    EXPECT_EQ(system->setSpeakerMode(kSpeakerModeMatrix), kErrUnsupported);
    EXPECT_EQ(system->setSpeakerMode(42), kErrInvalidParam);
    EXPECT_EQ(system->setSoftwareFormat(0, kFormatPcmFloat, 0, 8, 0), kErrInvalidParam);
    EXPECT_EQ(system->setDSPBufferSize(0, 4), kErrInvalidParam);
    // The failed init leaves the system uninitialized: creating a sound is still refused after it,
    // and the later init without the profiling flag succeeds.
    EXPECT_EQ(system->init(16, kInitEnableProfile, nullptr), kErrNetSocket);
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound("x.wav", kModeDefault, nullptr, &sound), kErrUninitialized);
    system->setOutput(kOutputNoSoundNrt);
    ASSERT_EQ(system->init(16, kInitNormal, nullptr), kOk);
    // The speaker mode can only be chosen before init; a running system refuses even a valid one.
    EXPECT_EQ(system->setSpeakerMode(kSpeakerModeStereo), kErrInitialized);
    EXPECT_EQ(system->createSound("/nonexistent/x.wav", kModeDefault, nullptr, &sound), kErrFileNotFound);
    EXPECT_STRNE(ResultText(kErrFileNotFound), ResultText(kErrFormat));
    EXPECT_STREQ(ResultText(12345), "Unknown error.");
    system->close();
    ASSERT_EQ(system->init(16, kInitNormal, nullptr), kOk); // a closed system starts again
    // The test created this system itself, without NrtSystem, so it has to release it too.
    system->release();
}
