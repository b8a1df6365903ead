// The audio settings and the listener's game-wide values, from scripts, with the audio manager
// started as the player starts it (on the no-sound output where there is no device).
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
class ScopedAudioManager
{
public:
    ScopedAudioManager() : m_Manager(static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager))))
    {
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    ~ScopedAudioManager()
    {
        m_Manager->MainThreadCleanup();
        SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(m_Manager);
    }
    ScopedAudioManager(const ScopedAudioManager&) = delete;
    ScopedAudioManager& operator=(const ScopedAudioManager&) = delete;

private:
    AudioManager* m_Manager;
};
} // namespace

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
