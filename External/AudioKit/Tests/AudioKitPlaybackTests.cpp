// How channels move through their sounds, checked sample by sample through the WAV writer: a
// frequency of 0 holds a channel in place, a negative one plays it backwards, a surround sound
// mixes down onto a stereo output, a user stream is read as it plays, and a paced non-real-time
// output mixes the blocks its caller's time adds up to.
#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"

using namespace AudioKit;
using AudioKitTest::LoadSound;
using AudioKitTest::MakeWavFloat;
using AudioKitTest::NrtSystem;

// Named, so that the unity build's other test files keep their own helpers' names.
namespace AudioKitPlaybackTests
{
namespace
{
const int kRate = 48000;
const unsigned kBlock = 256;

std::string TempWavPath(const char* name)
{
    return std::string(::testing::TempDir()) + "kavri-audiokit-playback-" + name + "-" + std::to_string(getpid()) +
           ".wav";
}

// A ramp whose every sample names its frame.
std::vector<float> Ramp(size_t frames)
{
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = float(i + 1) / float(frames);
    return samples;
}

std::vector<float> ReadMix(const std::string& path, int expectedChannels)
{
    std::vector<float> output;
    int channels = 0, rate = 0;
    EXPECT_TRUE(AudioKitTest::ReadWavFloatFile(path, output, channels, rate));
    EXPECT_EQ(channels, expectedChannels);
    std::remove(path.c_str());
    return output;
}

bool IsPlaying(Channel* channel)
{
    bool playing = false;
    return channel->isPlaying(&playing) == kOk && playing;
}

// A user stream's reader: a ramp of `length` frames read from where it was last told to go.
struct RampStream
{
    size_t length = 3000;
    uint64_t at = 0;
    int reads = 0;
    std::vector<unsigned> jumps;
};
RampStream s_Stream;

Result ReadRamp(Sound*, void* data, unsigned bytes)
{
    ++s_Stream.reads;
    float* out = static_cast<float*>(data);
    for (unsigned i = 0; i < bytes / sizeof(float); ++i, ++s_Stream.at)
        out[i] = float(s_Stream.at % s_Stream.length + 1) / float(s_Stream.length);
    return kOk;
}

Result JumpRamp(Sound*, int subsound, unsigned position, TimeUnit unit)
{
    EXPECT_EQ(subsound, 0);
    EXPECT_EQ(unit, kTimeUnitPcm);
    s_Stream.jumps.push_back(position);
    s_Stream.at = position;
    return kOk;
}
} // namespace

TEST(AudioKitPlayback, AtFrequencyZeroAChannelHoldsItsPlaceAndResumesWhenTheFrequencyRises)
{
    const std::string path = TempWavPath("hold");
    const std::vector<float> ramp = Ramp(1000);
    {
        NrtSystem kit;
        ASSERT_EQ(kit.Start(kOutputWavWriterNrt, kRate, kSpeakerModeMono, kBlock, path.c_str()), kOk);
        Sound* sound = nullptr;
        ASSERT_EQ(LoadSound(kit.system, MakeWavFloat(ramp, 1, kRate), &sound), kOk);
        Channel* channel = nullptr;
        ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, &channel), kOk);
        kit.system->update();
        ASSERT_EQ(channel->setFrequency(0.0f), kOk);
        for (int block = 0; block < 3; ++block)
            kit.system->update();
        // The one-shot channel has not ended: it waits where it stopped.
        EXPECT_TRUE(IsPlaying(channel));
        unsigned position = 0;
        ASSERT_EQ(channel->getPosition(&position, kTimeUnitPcm), kOk);
        EXPECT_EQ(position, kBlock);
        ASSERT_EQ(channel->setFrequency(float(kRate)), kOk);
        for (int block = 0; block < 3; ++block)
            kit.system->update();
        EXPECT_FALSE(IsPlaying(channel));
    }
    const std::vector<float> output = ReadMix(path, 1);
    ASSERT_EQ(output.size(), 7u * kBlock);
    for (size_t i = 0; i < output.size(); ++i)
    {
        // One block of the ramp, three held blocks of silence, then the rest of the ramp.
        const size_t held = 3 * kBlock;
        const float expected = i < kBlock               ? ramp[i]
                               : i < kBlock + held      ? 0.0f
                               : i - held < ramp.size() ? ramp[i - held]
                                                        : 0.0f;
        ASSERT_EQ(output[i], expected) << "frame " << i;
    }
}

TEST(AudioKitPlayback, ANegativeFrequencyPlaysTheSoundBackwards)
{
    struct Case
    {
        const char* name;
        unsigned start; // PCM position the channel starts from
        bool loop;
        size_t frames; // frames checked
    };
    const std::vector<float> ramp = Ramp(1000);
    for (const Case& c : {Case{"from the end", 1000, false, 1024}, Case{"looping through the start", 10, true, 1024}})
    {
        SCOPED_TRACE(c.name);
        const std::string path = TempWavPath("backwards");
        {
            NrtSystem kit;
            ASSERT_EQ(kit.Start(kOutputWavWriterNrt, kRate, kSpeakerModeMono, kBlock, path.c_str()), kOk);
            Sound* sound = nullptr;
            ASSERT_EQ(
                LoadSound(kit.system, MakeWavFloat(ramp, 1, kRate), &sound, c.loop ? kModeLoopNormal : kModeDefault),
                kOk);
            Channel* channel = nullptr;
            ASSERT_EQ(kit.system->playSound(kChannelFree, sound, true, &channel), kOk);
            ASSERT_EQ(channel->setPosition(c.start, kTimeUnitPcm), kOk);
            ASSERT_EQ(channel->setFrequency(-float(kRate)), kOk);
            channel->setPaused(false);
            for (size_t block = 0; block < c.frames / kBlock; ++block)
                kit.system->update();
            EXPECT_EQ(IsPlaying(channel), c.loop);
        }
        const std::vector<float> output = ReadMix(path, 1);
        ASSERT_EQ(output.size(), c.frames);
        for (size_t i = 0; i < output.size(); ++i)
        {
            // Frame start - 1 first, then down to frame 0, then (looping) from the last frame.
            float expected = 0.0f;
            if (i < c.start)
                expected = ramp[c.start - 1 - i];
            else if (c.loop)
                expected = ramp[ramp.size() - 1 - (i - c.start) % ramp.size()];
            ASSERT_EQ(output[i], expected) << "frame " << i;
        }
    }
}

TEST(AudioKitPlayback, ASurroundSoundMixesDownOntoAStereoOutputWithItsCentreLfeAndSurrounds)
{
    // Each channel holds its own level, so each output side is a sum the coefficients predict.
    struct Case
    {
        const char* name;
        std::vector<float> levels;
        // Of each channel on the left and on the right: 1, -3 dB (h) or 0.
        std::vector<float> left, right;
    };
    const float h = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {"5.1", {0.1f, 0.2f, 0.3f, 0.05f, 0.07f, 0.11f}, {1, 0, h, h, h, 0}, {0, 1, h, h, 0, h}},
        {"7.1",
         {0.1f, 0.2f, 0.3f, 0.05f, 0.07f, 0.11f, 0.13f, 0.17f},
         {1, 0, h, h, h, 0, h, 0},
         {0, 1, h, h, 0, h, 0, h}},
        {"quad", {0.1f, 0.2f, 0.07f, 0.11f}, {1, 0, h, 0}, {0, 1, 0, h}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int channels = int(c.levels.size());
        std::vector<float> samples;
        for (int frame = 0; frame < int(kBlock); ++frame)
            samples.insert(samples.end(), c.levels.begin(), c.levels.end());
        const std::string path = TempWavPath("surround");
        {
            NrtSystem kit;
            ASSERT_EQ(kit.Start(kOutputWavWriterNrt, kRate, kSpeakerModeStereo, kBlock, path.c_str()), kOk);
            Sound* sound = nullptr;
            ASSERT_EQ(LoadSound(kit.system, MakeWavFloat(samples, channels, kRate), &sound), kOk);
            ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, nullptr), kOk);
            kit.system->update();
        }
        double left = 0.0, right = 0.0;
        for (int s = 0; s < channels; ++s)
        {
            left += double(c.levels[s]) * c.left[s];
            right += double(c.levels[s]) * c.right[s];
        }
        const std::vector<float> output = ReadMix(path, 2);
        ASSERT_EQ(output.size(), 2u * kBlock);
        for (size_t frame = 0; frame < kBlock; ++frame)
        {
            ASSERT_NEAR(output[2 * frame], left, 1e-6) << "frame " << frame;
            ASSERT_NEAR(output[2 * frame + 1], right, 1e-6) << "frame " << frame;
        }
    }
}

TEST(AudioKitPlayback, AUserStreamIsReadAsItPlaysAndToldOfEveryJump)
{
    s_Stream = RampStream();
    const std::string path = TempWavPath("stream");
    const std::vector<float> ramp = Ramp(s_Stream.length);
    const size_t looped = 14 * kBlock; // past the end once
    {
        NrtSystem kit;
        ASSERT_EQ(kit.Start(kOutputWavWriterNrt, kRate, kSpeakerModeMono, kBlock, path.c_str()), kOk);
        CreateSoundExInfo info = {};
        info.cbsize = sizeof(info);
        info.length = unsigned(s_Stream.length * sizeof(float));
        info.numchannels = 1;
        info.defaultfrequency = kRate;
        info.format = kFormatPcmFloat;
        info.pcmreadcallback = &ReadRamp;
        info.pcmsetposcallback = &JumpRamp;
        Sound* sound = nullptr;
        ASSERT_EQ(kit.system->createStream(nullptr, kModeOpenUser | kModeLoopNormal, &info, &sound), kOk);
        // Nothing is read before the stream plays; its length is the whole stream's.
        EXPECT_EQ(s_Stream.reads, 0);
        unsigned length = 0;
        ASSERT_EQ(sound->getLength(&length, kTimeUnitPcm), kOk);
        EXPECT_EQ(length, s_Stream.length);
        void *first = nullptr, *second = nullptr;
        unsigned firstLength = 0, secondLength = 0;
        EXPECT_EQ(sound->lock(0, 4, &first, &second, &firstLength, &secondLength), kErrUnsupported);

        Channel* channel = nullptr;
        ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, &channel), kOk);
        kit.system->update();
        EXPECT_GT(s_Stream.reads, 0);
        EXPECT_TRUE(s_Stream.jumps.empty());
        for (size_t block = 1; block < looped / kBlock; ++block)
            kit.system->update();
        // The loop back to the start is the only jump so far.
        EXPECT_EQ(s_Stream.jumps, std::vector<unsigned>{0});
        // A seek is a jump too.
        ASSERT_EQ(channel->setPosition(100, kTimeUnitPcm), kOk);
        kit.system->update();
        EXPECT_EQ(s_Stream.jumps, (std::vector<unsigned>{0, 100}));
        // Playing the stream again takes it over from the first channel, from its start.
        Channel* again = nullptr;
        ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, &again), kOk);
        kit.system->update();
        EXPECT_EQ(s_Stream.jumps, (std::vector<unsigned>{0, 100, 0}));
        EXPECT_FALSE(IsPlaying(channel));
        EXPECT_TRUE(IsPlaying(again));
    }
    const std::vector<float> output = ReadMix(path, 1);
    ASSERT_EQ(output.size(), looped + 2 * kBlock);
    for (size_t i = 0; i < output.size(); ++i)
    {
        const size_t frame = i < looped            ? i % ramp.size()
                             : i < looped + kBlock ? 100 + i - looped
                                                   : i - looped - kBlock;
        ASSERT_EQ(output[i], ramp[frame]) << "frame " << i;
    }
}

TEST(AudioKitPlayback, APacedNonRealTimeOutputMixesTheBlocksItsCallersTimeAddsUpTo)
{
    const std::string path = TempWavPath("paced");
    {
        NrtSystem kit;
        ASSERT_EQ(kit.Start(kOutputWavWriterNrt, kRate, kSpeakerModeStereo, 1024, path.c_str()), kOk);
        // Unpaced, an update mixes one block.
        kit.system->update();
        unsigned high = 0, low = 0;
        kit.system->getDSPClock(&high, &low);
        EXPECT_EQ(low, 1024u);
        EXPECT_EQ(kit.system->advanceNonRealTime(-1.0), kErrInvalidParam);
        EXPECT_EQ(kit.system->advanceNonRealTime(std::nan("")), kErrInvalidParam);
        // Two seconds of frames of a 60 Hz game: the mix keeps its time within a block.
        for (int frame = 0; frame < 120; ++frame)
        {
            ASSERT_EQ(kit.system->advanceNonRealTime(1.0 / 60.0), kOk);
            kit.system->update();
        }
        kit.system->getDSPClock(&high, &low);
        EXPECT_EQ(low, 1024u + 2u * kRate / 1024u * 1024u);
    }
    const std::vector<float> output = ReadMix(path, 2);
    EXPECT_EQ(output.size(), 2u * (1024u + 2u * kRate / 1024u * 1024u));

    NrtSystem realTime;
    ASSERT_EQ(realTime.Start(kOutputNoSound, kRate, kSpeakerModeStereo, 1024), kOk);
    EXPECT_EQ(realTime.system->advanceNonRealTime(0.5), kErrUnsupported);
}
TEST(AudioKitPlayback, TheWavWriterStopsWritingAtItsLimitWhileTheMixGoesOn)
{
    const std::string path = TempWavPath("limit");
    {
        AudioKit::System* system = nullptr;
        ASSERT_EQ(System_Create(&system), kOk);
        EXPECT_EQ(system->setOutputFileLimit(kMaxWavDataBytes + 1), kErrInvalidParam);
        // Two and a half stereo blocks: the file ends on the last whole frame within the limit.
        ASSERT_EQ(system->setOutputFileLimit(uint64_t(kBlock) * 8u * 5u / 2u + 3u), kOk);
        NrtSystem kit;
        kit.system = system;
        ASSERT_EQ(system->setOutput(kOutputWavWriterNrt), kOk);
        system->setSpeakerMode(kSpeakerModeStereo);
        system->setDSPBufferSize(kBlock, 4);
        ASSERT_EQ(system->init(8, kInitNormal, const_cast<char*>(path.c_str())), kOk);
        for (int block = 0; block < 4; ++block)
            system->update();
        unsigned high = 0, low = 0;
        system->getDSPClock(&high, &low);
        EXPECT_EQ(low, 4u * kBlock);
    }
    EXPECT_EQ(ReadMix(path, 2).size(), 2u * (kBlock * 5u / 2u));
}

} // namespace AudioKitPlaybackTests
