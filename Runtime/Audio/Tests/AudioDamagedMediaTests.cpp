// Damaged sound files in a game's data: the messages name the clip as well as the file, and the
// scene object whose source tries to play it.
#include <fstream>
#include <gtest/gtest.h>
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioSourceTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace AudioTests;

TEST(AudioDamagedMedia, MessagesNameTheClipAndTheSceneObjectThatPlaysIt)
{
    AudioComponentScene scene;
    AudioClip& clip = scene.MakeClip(std::vector<float>(4800, 0.25f));
    clip.SetName("Theme");
    std::ofstream(clip.m_Resource.m_Source.c_str(), std::ios::binary | std::ios::trunc) << "RIFF, then nothing a sound";
    KavriTestSupport::LogCapture log;
    EXPECT_FALSE(clip.Reload());
    EXPECT_TRUE(log.Contains("audio clip 'Theme'")) << log.Text();
    EXPECT_TRUE(log.Contains(clip.m_Resource.m_Source.c_str())) << log.Text();

    AudioSource& source = Get<AudioSource>(scene.Make("Jukebox", Vector3f(0, 0, 0), {"AudioSource"}));
    source.SetClip(&clip);
    source.Play(0.0);
    EXPECT_TRUE(log.Contains("AudioSource on 'Jukebox' cannot play audio clip 'Theme'")) << log.Text();
}
