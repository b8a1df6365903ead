// Recording from SDL2's capture devices: SDL2's disk driver stands in for a microphone (it
// captures the raw float samples of a file), and a driver that does not exist gives no device.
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
