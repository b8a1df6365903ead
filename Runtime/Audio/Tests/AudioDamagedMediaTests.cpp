// Damaged sound files in a game's data: the messages name the clip as well as the file, and the
// scene object whose source tries to play it (a movie's sound also names the movie texture).
#include <climits>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/movie/MovieTexture.h"
#include "Runtime/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/Textures/Texture.h"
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

// A clip in a game's data folder with a frequency no sound has: the load reports it, naming the
// clip, and the clip reads as 0 Hz with no samples rather than converting a product past 32 bits.
TEST(AudioDamagedMedia, AStoredFrequencyOutsideItsRangeIsReportedOnLoad)
{
    const int32_t frequencies[] = {0, -1, -48000, INT32_MIN, INT32_MAX, AudioClip::kMaxUserFrequency + 1};
    for (int32_t frequency : frequencies)
    {
        SCOPED_TRACE(frequency);
        AudioComponentScene scene;
        AudioClip& clip = scene.MakeClip(std::vector<float>(4800, 0.25f));
        clip.SetName("Siren");
        clip.m_Frequency = frequency;
        clip.m_Length = 3.0f;
        AwakeFromLoadQueue queue(kMemTempAlloc);
        queue.Add(clip);
        KavriTestSupport::LogCapture log;
        queue.AwakeAllLoadedFromFile();
        EXPECT_TRUE(log.Contains("Audio clip 'Siren' stores a frequency of")) << log.Text();
        EXPECT_EQ(clip.GetFrequency(), 0);
        EXPECT_EQ(clip.GetSampleCount(), 0u);
    }
}

TEST(AudioDamagedMedia, AStoredLengthPastThirtyTwoBitsOfSamplesIsNotConvertedUnchecked)
{
    AudioComponentScene scene;
    AudioClip& clip = scene.MakeClip(std::vector<float>(4800, 0.25f));
    clip.m_Frequency = 48000;
    const struct
    {
        float length;
        uint32_t samples;
    } cases[] = {{1.0f, 48000u}, {1e30f, UINT32_MAX}, {INFINITY, UINT32_MAX}, {NAN, 0u}, {-2.0f, 0u}};
    for (const auto& row : cases)
    {
        clip.m_Length = row.length;
        EXPECT_EQ(clip.GetSampleCount(), row.samples) << row.length;
    }
}

// A movie texture whose bytes are no movie cannot give its clip a sound: the source that plays the
// clip says so, naming its scene object, the clip and the movie.
TEST(AudioDamagedMedia, ASourcePlayingADamagedMoviesClipNamesTheMovie)
{
    AudioComponentScene scene;
    RegisterTextureClasses();
    auto* movie = static_cast<MovieTexture*>(Object::Produce(ClassID(MovieTexture)));
    movie->SetName("Trailer");
    const std::vector<uint8_t> garbage(3000, 'x');
    movie->SetMovieData(garbage.data(), garbage.size());
    AudioClip& clip = scene.MakeClip(std::vector<float>(4800, 0.25f));
    clip.SetName("Trailer sound");
    movie->SetAudioClip(&clip);
    KavriTestSupport::LogCapture log;
    movie->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(movie->IsDataDamaged());

    AudioSource& source = Get<AudioSource>(scene.Make("Cinema screen", Vector3f(0, 0, 0), {"AudioSource"}));
    source.SetClip(&clip);
    source.Play(0.0);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(log.Contains("AudioSource on 'Cinema screen' cannot play audio clip 'Trailer sound': the data of its "
                             "movie texture 'Trailer' is damaged"))
        << log.Text();
    clip.SetMoviePlayback(nullptr);
    DestroySingleObject(movie);
}
