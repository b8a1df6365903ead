// The microphone through the test capture device (a WAV file played as input, the option
// "audio-record-test-wav"): nothing without the user's leave, device names, the refusals of
// Start, a recording's samples and position, its end, and what happens without any device; and through one of SDL2's
// capture devices (SDL2's disk driver, which captures a file's raw samples). The other tests name an SDL2 audio driver
// that does not exist, so that the machine's own microphones stay out of them.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <gtest/gtest.h>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/PlayerManagers/UserAuthorization.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

using AudioTests::AudioSettingsRow;
using AudioTests::StartedAudioManager;
using KavriTestSupport::LogCapture;

namespace
{
// 48 kHz blocks of 1024 frames; the input is 8 kHz, so each block records 1024 / 6 frames.
AudioSettingsRow MicrophoneSettings()
{
    AudioSettingsRow settings;
    settings.speakerMode = 1;
    settings.sampleRate = 48000;
    settings.dspBufferSize = 1024;
    return settings;
}

// The standalone player grants the microphone as it starts; the tests do the same.
void GrantMicrophone() { GetUserAuthorizationManager().GrantWithoutRequest(kUserAuthorizationMicrophone); }

// The test capture device playing a sine, without the user's leave.
class MicrophoneInputFixture : public testing::Test
{
protected:
    std::vector<std::string> Options()
    {
        m_Input.resize(8000);
        for (size_t i = 0; i < m_Input.size(); ++i)
            m_Input[i] = 0.5f * std::sin(float(i) * 0.01f);
        const std::string input = m_Folder / "voice.wav";
        AudioTests::WriteFloatWav(input, m_Input, 1, 8000);
        return {"-audio-output-wav", m_Folder / "mix.wav", "-audio-record-test-wav", input};
    }
    static void Render(AudioManager& manager, int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            manager.Update();
            manager.GetSoundManager()->Update();
        }
    }

    ScopedEnvironmentVariable m_NoCaptureDevices{"SDL_AUDIODRIVER", "no-such-driver"};
    TemporaryFolder m_Folder;
    std::vector<float> m_Input;
};

class AudioMicrophoneFixture : public MicrophoneInputFixture
{
protected:
    AudioMicrophoneFixture() { GrantMicrophone(); }
};
} // namespace

// First in the file: the grant of the other tests lasts for the rest of the process.
TEST_F(MicrophoneInputFixture, WithoutTheUsersLeaveNothingIsListedOrRecorded)
{
    UserAuthorizationManager& authorization = GetUserAuthorizationManager();
    ASSERT_FALSE(authorization.HasUserAuthorization(kUserAuthorizationMicrophone)) << "runs before any grant";
    StartedAudioManager manager(MicrophoneSettings(), Options());
    EXPECT_TRUE(manager->GetRecordDevices().empty());
    EXPECT_EQ(manager->StartRecord(0, false, 1, 8000), 0);
    EXPECT_FALSE(manager->IsRecording(0));
    // Once the user grants the request, the device is listed and records.
    UserAuthorizationOperation* request = authorization.RequestUserAuthorization(kUserAuthorizationMicrophone);
    EXPECT_FALSE(request->IsDone());
    authorization.ReplyToUserAuthorizationRequest(true);
    EXPECT_TRUE(request->IsDone());
    request->Release();
    EXPECT_EQ(manager->GetRecordDevices().size(), 1u);
    const int clipID = manager->StartRecord(0, false, 1, 8000);
    EXPECT_NE(clipID, 0);
    DestroySingleObject(Object::IDToPointer(clipID));
}

TEST_F(AudioMicrophoneFixture, DevicesAreListedAndLookedUpByName)
{
    StartedAudioManager manager(MicrophoneSettings(), Options());
    const std::vector<KavriStr> devices = manager->GetRecordDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0], KavriStr("Test capture (voice.wav)"));
    EXPECT_EQ(manager->GetMicrophoneDeviceIDFromName(devices[0]), 0);
    EXPECT_EQ(manager->GetMicrophoneDeviceIDFromName("Nobody"), 0);
    int minimum = -1, maximum = -1;
    manager->GetDeviceCaps(0, &minimum, &maximum);
    EXPECT_EQ(minimum, 8000);
    EXPECT_EQ(maximum, 8000);
}

TEST_F(AudioMicrophoneFixture, StartRefusesNoLengthAndNoFrequency)
{
    StartedAudioManager manager(MicrophoneSettings(), Options());
    struct Case
    {
        int length, frequency;
        const char* error;
    };
    for (const Case& c : {Case{0, 0, "Length of the recording must be greater than zero (0)"},
                          Case{1, 0, "Frequency must be greater than zero (0)"},
                          Case{-2, 8000, "Length of the recording must be greater than zero (0)"}})
    {
        LogCapture log;
        EXPECT_EQ(manager->StartRecord(0, false, c.length, c.frequency), 0);
        EXPECT_TRUE(log.Contains(c.error)) << log.Text();
    }
}

TEST_F(AudioMicrophoneFixture, ARecordingHoldsTheInputAndEndsAtItsLength)
{
    StartedAudioManager manager(MicrophoneSettings(), Options());
    const int clipID = manager->StartRecord(0, false, 1, 8000);
    ASSERT_NE(clipID, 0);
    AudioClip* clip = dynamic_pptr_cast<AudioClip>(Object::IDToPointer(clipID));
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "Microphone");
    EXPECT_EQ(clip->GetChannels(), 1);
    EXPECT_EQ(clip->GetSampleCount(), 8000u);
    EXPECT_TRUE(manager->IsRecording(0));
    Render(*manager, 6); // 6 blocks of 1024 at 48 kHz: 1024 frames at 8 kHz
    EXPECT_EQ(manager->GetRecordPosition(0), 1024u);
    std::vector<float> recorded(1024);
    ASSERT_TRUE(clip->GetData(recorded.data(), 1024, 0));
    for (size_t i = 0; i < recorded.size(); ++i)
        ASSERT_NEAR(recorded[i], m_Input[i], 1.0 / 16384) << "frame " << i; // 16-bit samples
    Render(*manager, 44);                                                   // past the 8000 frames of one second
    EXPECT_FALSE(manager->IsRecording(0));
    DestroySingleObject(clip);
}

TEST_F(AudioMicrophoneFixture, EndStopsALoopingRecording)
{
    StartedAudioManager manager(MicrophoneSettings(), Options());
    const int clipID = manager->StartRecord(0, true, 1, 8000);
    ASSERT_NE(clipID, 0);
    Render(*manager, 60);
    EXPECT_TRUE(manager->IsRecording(0));
    manager->EndRecord(0);
    EXPECT_FALSE(manager->IsRecording(0));
    DestroySingleObject(Object::IDToPointer(clipID));
}

TEST(AudioMicrophone, WithoutADeviceNothingIsListedOrRecorded)
{
    GrantMicrophone();
    ScopedEnvironmentVariable noCaptureDevices("SDL_AUDIODRIVER", "no-such-driver");
    StartedAudioManager manager;
    EXPECT_TRUE(manager->GetRecordDevices().empty());
    LogCapture log;
    EXPECT_EQ(manager->StartRecord(0, false, 1, 8000), 0);
    EXPECT_TRUE(log.Contains("Failed to get record driver caps. result=37")) << log.Text();
    EXPECT_FALSE(manager->IsRecording(0));
    EXPECT_EQ(manager->GetRecordPosition(0), 0u);
}

TEST(AudioMicrophone, ACaptureDeviceOfSDL2RecordsIntoTheClip)
{
    GrantMicrophone();
    TemporaryFolder folder;
    const std::string input = folder / "voice.raw";
    const std::vector<float> samples(16000, 0.25f);
    FILE* file = std::fopen(input.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(samples.data(), sizeof(float), samples.size(), file);
    std::fclose(file);
    ScopedEnvironmentVariable driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironmentVariable in("SDL_DISKAUDIOFILEIN", input.c_str());
    ScopedEnvironmentVariable out("SDL_DISKAUDIOFILE", "/dev/null");
    ScopedEnvironmentVariable delay("SDL_DISKAUDIODELAY", "1");
    StartedAudioManager manager(MicrophoneSettings(), {"-audio-output-wav", folder / "mix.wav"});
    const std::vector<KavriStr> devices = manager->GetRecordDevices();
    ASSERT_EQ(devices.size(), 1u);
    const int device = manager->GetMicrophoneDeviceIDFromName(devices[0]);
    EXPECT_EQ(device, 0);
    int minimum = 0, maximum = 0;
    manager->GetDeviceCaps(device, &minimum, &maximum);
    EXPECT_EQ(minimum, 8000);
    EXPECT_EQ(maximum, 48000);
    const int clipID = manager->StartRecord(device, false, 1, 8000);
    ASSERT_NE(clipID, 0);
    AudioClip* clip = dynamic_pptr_cast<AudioClip>(Object::IDToPointer(clipID));
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "Microphone");
    // The device's own thread records: wait (bounded) for the second to fill.
    for (int i = 0; i < 500 && manager->IsRecording(device); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(manager->IsRecording(device));
    EXPECT_EQ(manager->GetRecordPosition(device), 8000u);
    std::vector<float> recorded(8000);
    ASSERT_TRUE(clip->GetData(recorded.data(), 8000, 0));
    EXPECT_EQ(recorded[0], 0.25f); // float samples: the device offers float
    EXPECT_EQ(recorded[7999], 0.25f);
    manager->EndRecord(device);
    DestroySingleObject(clip);
}
