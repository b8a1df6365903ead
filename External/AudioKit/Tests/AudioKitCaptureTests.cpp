// SDL2 as the kit's device. Its disk driver stands in for a microphone (it captures the raw float
// samples of a file) and for a speaker (it writes what it plays to a file, and gives the device up
// when a write fails); a driver that does not exist gives no device.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"

using namespace AudioKit;
using AudioKitTest::NrtSystem;

namespace
{
// Sets an environment variable for the scope.
struct ScopedVariable
{
    std::string name;
    ScopedVariable(const char* n, const std::string& value) : name(n) { setenv(n, value.c_str(), 1); }
    ~ScopedVariable() { unsetenv(name.c_str()); }
};

Sound* MakeRecordingSound(System* system, int frames, int rate)
{
    CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = rate;
    info.format = kFormatPcm16;
    info.length = unsigned(frames) * 2;
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(nullptr, kModeOpenUser | kModeSoftware | kMode3D, &info, &sound), kOk);
    return sound;
}
} // namespace

TEST(AudioKitCapture, ACaptureDeviceRecordsIntoTheSoundUntilItIsFull)
{
    const std::string input = std::string(::testing::TempDir()) + "kavri-capture-" + std::to_string(getpid()) + ".raw";
    std::vector<float> samples(16000, 0.25f);
    FILE* file = std::fopen(input.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(samples.data(), sizeof(float), samples.size(), file);
    std::fclose(file);
    ScopedVariable driver("SDL_AUDIODRIVER", "disk");
    ScopedVariable in("SDL_DISKAUDIOFILEIN", input);
    ScopedVariable out("SDL_DISKAUDIOFILE", "/dev/null");
    ScopedVariable delay("SDL_DISKAUDIODELAY", "1");
    NrtSystem kit;
    ASSERT_EQ(kit.Start(kOutputNoSoundNrt, 48000, kSpeakerModeStereo, 1024), kOk);
    int count = 0;
    ASSERT_EQ(kit.system->getRecordNumDrivers(&count), kOk);
    ASSERT_EQ(count, 1);
    char name[256] = {};
    ASSERT_EQ(kit.system->getRecordDriverInfo(0, name, sizeof(name)), kOk);
    EXPECT_GT(std::strlen(name), 0u);
    unsigned caps = 0;
    ASSERT_EQ(kit.system->getRecordDriverCaps(0, &caps, nullptr, nullptr), kOk);
    EXPECT_EQ(caps, 0x80u);
    Sound* sound = MakeRecordingSound(kit.system, 4000, 8000);
    ASSERT_EQ(kit.system->recordStart(0, sound, false), kOk);
    bool recording = true;
    for (int i = 0; i < 500 && recording; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kit.system->isRecording(0, &recording);
    }
    EXPECT_FALSE(recording); // the sound filled up
    unsigned position = 0;
    kit.system->getRecordPosition(0, &position);
    EXPECT_EQ(position, 4000u);
    void* data = nullptr;
    void* unused = nullptr;
    unsigned length = 0, unusedLength = 0;
    ASSERT_EQ(sound->lock(0, 8000, &data, &unused, &length, &unusedLength), kOk);
    const int16_t* pcm = static_cast<const int16_t*>(data);
    EXPECT_EQ(pcm[0], int16_t(0.25f * 32767.0f));
    EXPECT_EQ(pcm[3999], int16_t(0.25f * 32767.0f));
    sound->unlock(data, unused, length, unusedLength);
    EXPECT_EQ(kit.system->recordStop(0), kOk);
    // A looping recording ends when its sound is released.
    Sound* looping = MakeRecordingSound(kit.system, 800, 8000);
    ASSERT_EQ(kit.system->recordStart(0, looping, true), kOk);
    ASSERT_EQ(looping->release(), kOk);
    kit.system->isRecording(0, &recording);
    EXPECT_FALSE(recording);
    // Closing the kit while recording closes the device.
    Sound* open = MakeRecordingSound(kit.system, 800, 8000);
    ASSERT_EQ(kit.system->recordStart(0, open, true), kOk);
    kit.system->close();
    std::remove(input.c_str());
}

TEST(AudioKitCapture, WithoutACaptureDeviceThereIsNoDriver)
{
    ScopedVariable driver("SDL_AUDIODRIVER", "no-such-driver");
    NrtSystem kit;
    ASSERT_EQ(kit.Start(kOutputNoSoundNrt, 48000, kSpeakerModeStereo, 1024), kOk);
    int count = -1;
    ASSERT_EQ(kit.system->getRecordNumDrivers(&count), kOk);
    EXPECT_EQ(count, 0);
    Sound* sound = MakeRecordingSound(kit.system, 800, 8000);
    EXPECT_EQ(kit.system->recordStart(0, sound, false), kErrInvalidParam);
    char name[32];
    EXPECT_EQ(kit.system->getRecordDriverInfo(0, name, sizeof(name)), kErrInvalidParam);
}

TEST(AudioKitSdlOutput, PlaysThroughSdlsDiskDriverSampleForSample)
{
    const std::string output = std::string(::testing::TempDir()) + "kavri-sdl-out-" + std::to_string(getpid()) + ".raw";
    ScopedVariable driver("SDL_AUDIODRIVER", "disk");
    ScopedVariable out("SDL_DISKAUDIOFILE", output);
    ScopedVariable delay("SDL_DISKAUDIODELAY", "1");
    std::vector<float> ramp(3000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i + 1) / float(ramp.size());
    {
        NrtSystem kit;
        ASSERT_EQ(kit.Start(kOutputSdl, 48000, kSpeakerModeStereo, 1024), kOk);
        Sound* sound = nullptr;
        ASSERT_EQ(AudioKitTest::LoadSound(kit.system, AudioKitTest::MakeWavFloat(ramp, 1, 48000), &sound), kOk);
        ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, nullptr), kOk);
        unsigned clock = 0;
        for (int i = 0; i < 1000 && clock < 8 * 1024; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            kit.system->getDSPClock(nullptr, &clock);
        }
        ASSERT_GE(clock, 8u * 1024u);
    }
    // The device's file: SDL2 wrote the mix as it was given, float stereo frames.
    FILE* file = std::fopen(output.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<float> written(16 * 1024);
    written.resize(std::fread(written.data(), sizeof(float), written.size(), file));
    std::fclose(file);
    std::remove(output.c_str());
    size_t start = 0;
    while (start < written.size() && written[start] == 0.0f)
        start += 2;
    ASSERT_LE((start / 2 + ramp.size()) * 2, written.size());
    for (size_t k = 0; k < ramp.size(); ++k)
    {
        ASSERT_EQ(written[start + 2 * k], ramp[k]) << "frame " << k;
        ASSERT_EQ(written[start + 2 * k + 1], ramp[k]) << "frame " << k;
    }
}

namespace
{
int s_DeviceListChanges = 0;
Result CountDeviceListChanges(System*, SystemCallbackType type, void*, void*)
{
    if (type == kSystemCallbackDeviceListChanged)
        ++s_DeviceListChanges;
    return kOk;
}
} // namespace

TEST(AudioKitSdlOutput, ALostDeviceKeepsTheClockRunningAndTellsTheDeviceListChanged)
{
    // SDL2's disk driver gives up its device when a write fails: /dev/full fails every write.
    ScopedVariable driver("SDL_AUDIODRIVER", "disk");
    ScopedVariable out("SDL_DISKAUDIOFILE", "/dev/full");
    ScopedVariable delay("SDL_DISKAUDIODELAY", "1");
    s_DeviceListChanges = 0;
    NrtSystem kit;
    ASSERT_EQ(System_Create(&kit.system), kOk);
    ASSERT_EQ(kit.system->setOutput(kOutputSdl), kOk);
    ASSERT_EQ(kit.system->setCallback(&CountDeviceListChanges), kOk);
    ASSERT_EQ(kit.system->init(8, kInitNormal, nullptr), kOk);
    // The change is told from an update, on the caller's thread.
    for (int i = 0; i < 1000 && s_DeviceListChanges == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kit.system->update();
    }
    EXPECT_EQ(s_DeviceListChanges, 1);
    unsigned lost = 0, now = 0;
    kit.system->getDSPClock(nullptr, &lost);
    for (int i = 0; i < 1000 && now < lost + 8 * 1024; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kit.system->getDSPClock(nullptr, &now);
    }
    EXPECT_GE(now, lost + 8u * 1024u);
    kit.system->update();
    EXPECT_EQ(s_DeviceListChanges, 1);
    // Opening the default device again works while it lasts; the loss is told once more.
    EXPECT_EQ(kit.system->setDriver(0), kOk);
    for (int i = 0; i < 1000 && s_DeviceListChanges == 1; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kit.system->update();
    }
    EXPECT_EQ(s_DeviceListChanges, 2);
}
