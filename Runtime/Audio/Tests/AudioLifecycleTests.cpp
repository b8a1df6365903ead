// Start, reset and shutdown of the audio manager on the real-time no-sound output, whose mixer
// runs on a thread of the kit: nothing (channel, sound, thread) is left behind. This suite also
// runs under ThreadSanitizer.
#include <dirent.h>
#include <gtest/gtest.h>
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Tests/Support/TemporaryFolder.h"

using AudioTests::AudioSettingsRow;
using AudioTests::StartedAudioManager;

namespace
{
int CountThreads()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

int PlayingChannels(AudioManager& manager)
{
    int count = -1;
    manager.GetKitSystem()->getChannelsPlaying(&count);
    return count;
}
} // namespace

TEST(AudioLifecycle, ResetAndShutdownLeaveNoChannelSoundOrThreadBehind)
{
    AudioTests::EnsureAudioClassesRegistered();
    TemporaryFolder folder;
    const std::string path = folder / "loop.wav";
    AudioTests::WriteFloatWav(path, std::vector<float>(4096, 0.25f), 1, 48000);
    AudioSettingsRow settings;
    settings.dspBufferSize = 128;
    // A first start and shutdown lets the process make the threads it keeps (a sanitizer's own).
    StartedAudioManager(settings).Shutdown();
    const int threadsBefore = CountThreads();
    StartedAudioManager manager(settings);
    for (int round = 0; round < 3; ++round)
    {
        SoundManager& sounds = *manager->GetSoundManager();
        StreamedResource resource;
        resource.m_Source = path.c_str();
        SoundHandle sound = sounds.GetHandle(resource, -1, AudioKit::kModeLoopNormal, 0, 0, false);
        ASSERT_TRUE(sound.IsValid());
        std::vector<SoundChannel> channels;
        for (int i = 0; i < 4; ++i)
        {
            channels.push_back(sound.CreateChannel(true));
            channels.back()->m_Paused = false;
            channels.back()->UpdatePauseState();
        }
        EXPECT_EQ(PlayingChannels(*manager), 4);
        manager->Update();
        // The restart stops every channel (their handles read as empty) and releases every sound.
        AudioConfiguration config = manager->GetConfiguration();
        config.dspBufferSize = 64 << round;
        ASSERT_TRUE(manager->SetConfiguration(config));
        for (const SoundChannel& channel : channels)
            EXPECT_FALSE(channel.IsValid());
        EXPECT_FALSE(sound.IsValid());
        EXPECT_EQ(PlayingChannels(*manager), 0);
    }
    manager.Shutdown();
    EXPECT_EQ(CountThreads(), threadsBefore);
}
