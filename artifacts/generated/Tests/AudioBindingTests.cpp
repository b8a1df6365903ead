// The audio settings and the listener's game-wide values, from scripts, with the audio manager
// started as the player starts it (on the no-sound output where there is no device).
#include <gtest/gtest.h>
#include <string>
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedAudioManager.h"

using BindingTests::RunManaged;

TEST(AudioBindings, ConfigurationResetAndTheChangeEvent)
{
    ScopedAudioManager audio;
    KavriTestSupport::LogCapture log;
    EXPECT_EQ(RunManaged("KavriBindingTests.AudioSettingsTests::Configuration"),
              "Stereo 48000 1024 32 512 Stereo|True 22050 512 4 1 False|44100 512");
    EXPECT_TRUE(log.Contains("Setting AudioSettings.outputSampleRate is deprecated"));
}

TEST(AudioBindings, ListenerVolumePauseAndTheClock)
{
    ScopedAudioManager audio;
    EXPECT_EQ(RunManaged("KavriBindingTests.AudioSettingsTests::ListenerAndClock"), "0.25 False True True");
}

TEST(AudioBindings, WithoutTheAudioManagerEveryValueReadsZero)
{
    EXPECT_EQ(RunManaged("KavriBindingTests.AudioSettingsTests::ListenerAndClock"), "0 False False True");
}
