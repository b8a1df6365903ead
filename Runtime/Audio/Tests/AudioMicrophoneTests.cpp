// The microphone through the test capture device (a WAV file played as input, the option
// "audio-record-test-wav"): device names, the refusals of Start, a recording's samples and
// position, its end, and what happens without any device.
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Tests/Support/LogCapture.h"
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

class AudioMicrophoneFixture : public testing::Test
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

    TemporaryFolder m_Folder;
    std::vector<float> m_Input;
};
} // namespace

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
    StartedAudioManager manager;
    EXPECT_TRUE(manager->GetRecordDevices().empty());
    LogCapture log;
    EXPECT_EQ(manager->StartRecord(0, false, 1, 8000), 0);
    EXPECT_TRUE(log.Contains("Failed to get record driver caps. result=37")) << log.Text();
    EXPECT_FALSE(manager->IsRecording(0));
    EXPECT_EQ(manager->GetRecordPosition(0), 0u);
}
