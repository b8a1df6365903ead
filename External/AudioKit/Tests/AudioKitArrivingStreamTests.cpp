// A stream whose file arrives while it plays (a download, read through the create-info's own file
// hooks): checked sample by sample through the WAV writer. The test's hooks give only the bytes it
// has let arrive, answering "not ready" past them until it declares the file complete.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"

using namespace AudioKit;
using AudioKitTest::MakeWavFloat;
using AudioKitTest::NrtSystem;

// Named, so that the unity build's other test files keep their own helpers' names.
namespace AudioKitArrivingStreamTests
{
namespace
{
const int kRate = 48000;
const unsigned kBlock = 256;

struct ArrivingFile
{
    std::vector<uint8_t> bytes;
    std::atomic<size_t> arrived{0};
    std::atomic<bool> complete{false};
    std::atomic<int> opens{0}, closes{0};
};
ArrivingFile s_File;

Result OpenFile(const char*, int, unsigned* size, void** handle, void**)
{
    ++s_File.opens;
    *size = unsigned(s_File.bytes.size());
    *handle = new size_t(0); // the read position
    return kOk;
}

Result CloseFile(void* handle, void*)
{
    ++s_File.closes;
    delete static_cast<size_t*>(handle);
    return kOk;
}

Result ReadFile(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    size_t& at = *static_cast<size_t*>(handle);
    const bool complete = s_File.complete;
    const size_t arrived = complete ? s_File.bytes.size() : s_File.arrived.load();
    *read = 0;
    if (at >= arrived && !complete)
        return kErrNotReady;
    const size_t n = std::min<size_t>(size, arrived - std::min(at, arrived));
    std::memcpy(buffer, s_File.bytes.data() + at, n);
    at += n;
    *read = unsigned(n);
    return n < size && complete ? kErrFileEof : kOk;
}

Result CreateArriving(System* system, Sound** sound)
{
    CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.useropen = &OpenFile;
    info.userclose = &CloseFile;
    info.userread = &ReadFile;
    return system->createStream("arriving", kModeLoopOff, &info, sound);
}

std::vector<float> Ramp(size_t frames)
{
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = float(i + 1) / float(frames);
    return samples;
}

unsigned Length(Sound* sound)
{
    unsigned length = 0;
    EXPECT_EQ(sound->getLength(&length, kTimeUnitPcm), kOk);
    return length;
}

bool Starving(Sound* sound)
{
    bool starving = false;
    EXPECT_EQ(sound->getOpenState(nullptr, nullptr, &starving, nullptr), kOk);
    return starving;
}

bool IsPlaying(Channel* channel)
{
    bool playing = false;
    return channel->isPlaying(&playing) == kOk && playing;
}
} // namespace

TEST(AudioKitArrivingStream, AStreamPlaysWhatHasArrivedHoldsWhereItEndsAndEndsWithItsFile)
{
    const std::vector<float> ramp = Ramp(4000);
    s_File.bytes = MakeWavFloat(ramp, 1, kRate);
    s_File.arrived = 20; // not even the header
    s_File.complete = false;
    s_File.opens = s_File.closes = 0;
    const size_t header = s_File.bytes.size() - ramp.size() * sizeof(float);
    const std::string path =
        std::string(::testing::TempDir()) + "kavri-audiokit-arriving-" + std::to_string(getpid()) + ".wav";
    const size_t held = 6 * kBlock; // mixed while only the first 1000 frames have arrived
    {
        NrtSystem kit;
        ASSERT_EQ(kit.Start(kOutputWavWriterNrt, kRate, kSpeakerModeMono, kBlock, path.c_str()), kOk);
        Sound* sound = nullptr;
        EXPECT_EQ(CreateArriving(kit.system, &sound), kErrNotReady) << "its header has not arrived";
        EXPECT_EQ(sound, nullptr);
        EXPECT_EQ(s_File.closes.load(), s_File.opens.load());

        // The sound is made once its header has arrived, with every frame present decoded.
        s_File.arrived = header + 1000 * sizeof(float) + 2; // and half a frame more
        ASSERT_EQ(CreateArriving(kit.system, &sound), kOk);
        EXPECT_EQ(Length(sound), 1000u);
        EXPECT_TRUE(Starving(sound));
        void *first = nullptr, *second = nullptr;
        unsigned firstLength = 0, secondLength = 0;
        EXPECT_EQ(sound->lock(0, 4, &first, &second, &firstLength, &secondLength), kErrNotReady)
            << "its samples are not whole before its file is";

        // It plays what arrived, then holds where the frames end: it neither plays nor ends.
        Channel* channel = nullptr;
        ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, &channel), kOk);
        for (size_t mixed = 0; mixed < held; mixed += kBlock)
            kit.system->update();
        EXPECT_TRUE(IsPlaying(channel));
        unsigned position = 0;
        ASSERT_EQ(channel->getPosition(&position, kTimeUnitPcm), kOk);
        EXPECT_EQ(position, 1000u);

        // The rest arrives: the channel goes on from where it held, and ends with the file.
        s_File.complete = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Starving(sound) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(Length(sound), 4000u);
        for (int block = 0; block < 13; ++block)
            kit.system->update();
        EXPECT_FALSE(IsPlaying(channel));
        ASSERT_EQ(sound->lock(0, unsigned(ramp.size() * sizeof(float)), &first, &second, &firstLength, &secondLength),
                  kOk);
        EXPECT_EQ(0, std::memcmp(first, ramp.data(), firstLength));
        EXPECT_EQ(firstLength, ramp.size() * sizeof(float));
        sound->unlock(first, second, firstLength, secondLength);
        ASSERT_EQ(sound->release(), kOk);
        EXPECT_EQ(s_File.closes.load(), 2) << "the file is closed when its sound goes";

        // A file that is no WAV or Ogg Vorbis makes no sound.
        s_File.bytes.assign(40, 'x');
        ASSERT_NE(CreateArriving(kit.system, &sound), kOk);
        EXPECT_EQ(s_File.closes.load(), 3);
    }
    std::vector<float> output;
    int channels = 0, rate = 0;
    ASSERT_TRUE(AudioKitTest::ReadWavFloatFile(path, output, channels, rate));
    std::remove(path.c_str());
    ASSERT_GE(output.size(), held + 3000);
    for (size_t i = 0; i < held + 3000; ++i)
    {
        // 1000 frames, silence while the channel held, then the other 3000 frames.
        const float expected = i < 1000 ? ramp[i] : i < held ? 0.0f : ramp[1000 + i - held];
        ASSERT_EQ(output[i], expected) << "frame " << i;
    }
}
} // namespace AudioKitArrivingStreamTests
