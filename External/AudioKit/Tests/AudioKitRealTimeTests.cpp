// The no-sound output's own mixing thread: it advances the clock in real time, stops at close,
// and allocates nothing while it mixes. These suites also run under ThreadSanitizer.
//
// Allocations are counted through the sanitizers' allocation hooks (every malloc, calloc,
// realloc and operator new of the process, the C libraries' included), on the mixing thread
// only. A build without a sanitizer has no hooks: the count is skipped there.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>
#include "External/AudioKit/AudioKitInternal.h"
#include "External/AudioKit/Tests/AudioKitTestSupport.h"

using namespace AudioKit;
using AudioKitTest::LoadSound;
using AudioKitTest::MakeWavFloat;

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*)) __attribute__((weak));

namespace
{
std::atomic<int> s_MixingAllocations{0};

void CountMixingAllocation(const volatile void*, size_t)
{
    if (SystemData::IsMixingThread())
        s_MixingAllocations.fetch_add(1, std::memory_order_relaxed);
}
void IgnoreFree(const volatile void*) {}

// Installs the hook once per process; false without a sanitizer.
bool CountingAllocations()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                  __sanitizer_install_malloc_and_free_hooks(&CountMixingAllocation, &IgnoreFree) != 0;
    return installed;
}

std::vector<float> Noise(size_t frames)
{
    std::vector<float> samples(frames);
    uint32_t seed = 99;
    for (float& v : samples)
    {
        seed = seed * 1664525u + 1013904223u;
        v = float(seed >> 8) / float(1 << 24) - 0.5f;
    }
    return samples;
}

// Waits (up to 10 s on a busy machine) until the output's thread has mixed `frames` more frames.
bool WaitForFrames(System* system, unsigned frames)
{
    unsigned start = 0;
    system->getDSPClock(nullptr, &start);
    unsigned now = start;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (now - start < frames && std::chrono::steady_clock::now() < deadline)
    {
        system->update();
        system->getDSPClock(nullptr, &now);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return now - start >= frames;
}

Result PassUnit(DSPState*, float* in, float* out, unsigned length, int inChannels, int)
{
    for (unsigned i = 0; i < length * unsigned(inChannels); ++i)
        out[i] = in[i] * 0.9f;
    return kOk;
}

float RolloffByDistance(Channel*, float distance) { return 1.0f / (1.0f + distance); }
} // namespace

TEST(AudioKitRealTime, TheNoSoundOutputAdvancesTheClockOnItsThreadAndStopsAtClose)
{
    System* system = nullptr;
    System_Create(&system);
    system->setOutput(kOutputNoSound);
    system->setDSPBufferSize(64, 2);
    system->setSoftwareFormat(48000, kFormatPcmFloat, 0, 8, 0);
    ASSERT_EQ(system->init(16, kInitNormal, nullptr), kOk);
    Sound* sound = nullptr;
    ASSERT_EQ(LoadSound(system, MakeWavFloat(Noise(64), 1, 48000), &sound), kOk);
    Channel* channel = nullptr;
    system->playSound(kChannelFree, sound, false, &channel);
    // The output's thread mixes in real time: wait (up to 10 s on a busy machine) until the clock
    // has passed four blocks and an update has reported the 64-frame sound's channel as ended.
    unsigned low = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(low >= 256 && ended) && std::chrono::steady_clock::now() < deadline)
    {
        system->update();
        system->getDSPClock(nullptr, &low);
        ended = channel->isPlaying(nullptr) == kErrInvalidHandle;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(low, 256u);
    EXPECT_TRUE(ended);
    system->close();
    system->release();
}

// Everything the mixer does, set up on this thread while the output's thread mixes: sounds at
// the output rate and at another (resampled), 2D and 3D channels with a roll-off callback and
// the Doppler shift, channels that end and new ones, groups with volumes and their wave rings, a
// user unit, every built-in unit (an echo's delay changed as it plays), a unit read by two
// outputs, wet and dry mixes, a played unit, a 3D reverb zone and the test capture device.
TEST(AudioKitRealTime, TheMixingThreadAllocatesNothing)
{
    if (!CountingAllocations())
        GTEST_SKIP() << "allocations are counted through a sanitizer's hooks";
    const std::string captureFile =
        std::string(::testing::TempDir()) + "kavri-audiokit-rt-capture-" + std::to_string(getpid()) + ".wav";
    {
        const std::vector<uint8_t> wav = MakeWavFloat(Noise(4800), 2, 48000);
        FILE* file = std::fopen(captureFile.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(wav.data(), 1, wav.size(), file);
        std::fclose(file);
    }
    System* system = nullptr;
    System_Create(&system);
    system->setOutput(kOutputNoSound);
    system->setDSPBufferSize(256, 2);
    system->setSoftwareFormat(48000, kFormatPcmFloat, 0, 8, 0);
    system->setSpeakerMode(kSpeakerModeStereo);
    ASSERT_EQ(system->setRecordTestFile(captureFile.c_str()), kOk);
    ASSERT_EQ(system->init(32, kInitNormal, nullptr), kOk);
    system->set3DRolloffCallback(&RolloffByDistance);
    s_MixingAllocations = 0;

    Sound* atRate = nullptr;
    Sound* resampled = nullptr;
    Sound* stereo = nullptr;
    Sound* shortSound = nullptr;
    ASSERT_EQ(LoadSound(system, MakeWavFloat(Noise(4800), 1, 48000), &atRate, kModeLoopNormal), kOk);
    ASSERT_EQ(LoadSound(system, MakeWavFloat(Noise(4410), 1, 44100), &resampled, kModeLoopNormal | kMode3D), kOk);
    ASSERT_EQ(LoadSound(system, MakeWavFloat(Noise(9600), 2, 48000), &stereo, kModeLoopNormal), kOk);
    ASSERT_EQ(LoadSound(system, MakeWavFloat(Noise(300), 1, 22050), &shortSound), kOk);
    CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = 16000;
    info.format = kFormatPcm16;
    info.length = 16000 * 2;
    Sound* recording = nullptr;
    ASSERT_EQ(system->createSound(nullptr, kModeOpenUser, &info, &recording), kOk);
    ASSERT_EQ(system->recordStart(0, recording, true), kOk);

    ChannelGroup* master = nullptr;
    ChannelGroup* music = nullptr;
    ChannelGroup* effects = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("music", &music);
    system->createChannelGroup("effects", &effects);
    music->setVolume(0.7f);
    effects->setPitch(1.1f);
    float wave[64];
    ASSERT_EQ(effects->getWaveData(wave, 64, 0), kOk); // the group's ring from now on
    for (int type :
         {kDspTypeLowPass, kDspTypeHighPass, kDspTypeEcho, kDspTypeDistortion, kDspTypeChorus, kDspTypeSfxReverb})
    {
        DSP* unit = nullptr;
        ASSERT_EQ(system->createDSPByType(type, &unit), kOk);
        ASSERT_EQ((type % 2 == 0 ? music : effects)->addDSP(unit, nullptr), kOk);
        if (type == kDspTypeChorus)
            unit->setMix(0.5f, 0.5f);
    }
    DSPDescription description = {};
    description.read = &PassUnit;
    DSP* user = nullptr;
    DSP* played = nullptr;
    ASSERT_EQ(system->createDSP(&description, &user), kOk);
    ASSERT_EQ(system->createDSP(&description, &played), kOk);
    ASSERT_EQ(music->addDSP(user, nullptr), kOk);
    DSP* effectsHead = nullptr;
    effects->getDSPHead(&effectsHead);
    ASSERT_EQ(effectsHead->addInput(user, nullptr), kOk); // `user` now feeds two outputs
    DSP* echo = nullptr;
    ASSERT_EQ(system->createDSPByType(kDspTypeEcho, &echo), kOk);
    ASSERT_EQ(master->addDSP(echo, nullptr), kOk);
    Reverb* zone = nullptr;
    ASSERT_EQ(system->createReverb(&zone), kOk);
    const Vector origin = {0, 0, 0};
    zone->set3DAttributes(&origin, 5.0f, 20.0f);
    ReverbProperties hall = {};
    zone->getProperties(&hall);
    hall.room = -500;
    hall.decayTime = 2.0f;
    zone->setProperties(&hall);

    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(kChannelFree, atRate, false, &channel), kOk);
    channel->setChannelGroup(music);
    ReverbChannelProperties send = {};
    send.room = -300;
    channel->setReverbProperties(&send);
    ASSERT_EQ(system->playSound(kChannelFree, stereo, false, &channel), kOk);
    channel->setChannelGroup(effects);
    Channel* moving = nullptr;
    ASSERT_EQ(system->playSound(kChannelFree, resampled, false, &moving), kOk);
    ASSERT_EQ(system->playDSP(kChannelFree, played, false, &channel), kOk);
    ASSERT_TRUE(WaitForFrames(system, 256 * 8));

    // Changes while it mixes: a channel at the output rate turned to another, an echo's new delay,
    // moving 3D sources, channels that end and new ones.
    Channel* retuned = nullptr;
    ASSERT_EQ(system->playSound(kChannelFree, atRate, false, &retuned), kOk);
    retuned->setFrequency(30000.0f);
    echo->setParameter(0, 250.0f);
    for (int round = 0; round < 8; ++round)
    {
        const Vector position = {float(round), 0, 5}, velocity = {10, 0, 0};
        moving->set3DAttributes(&position, &velocity);
        Channel* once = nullptr;
        ASSERT_EQ(system->playSound(kChannelFree, shortSound, false, &once), kOk);
        once->setChannelGroup(effects);
        ASSERT_TRUE(WaitForFrames(system, 256 * 2));
    }
    system->close();
    EXPECT_EQ(s_MixingAllocations.load(), 0);
    system->release();
    std::remove(captureFile.c_str());
}
