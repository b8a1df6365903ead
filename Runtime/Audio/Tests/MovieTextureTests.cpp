// Movie textures over movies made in the test with the Theora and Vorbis encoders: pictures reach
// the texture in order and in their colours, the sound plays through the audio kit within one
// picture of them, looping and stopping, the picture buffer's sizes, and movies that are refused.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/movie/MovieSound.h"
#include "Runtime/Audio/movie/MovieTexture.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/Tests/MovieTestFile.h"
#include "Runtime/Audio/Tests/MovieTextureFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

using MovieTests::FrameColour;
using MovieTests::MakeMovie;
using MovieTests::MovieShape;
using MovieTests::Rgb;

using MovieTests::MovieTextureFixture;
using MovieTests::s_Now;

TEST_F(MovieTextureFixture, PicturesReachTheTextureInOrderInTheirColoursAndTheMovieStopsAtTheEnd)
{
    MovieShape shape;
    shape.audioChannels = 0;
    shape.framesPerSecond = 16; // frame times exact in binary
    MovieTexture* movie = NewMovie(MakeMovie(shape));
    movie->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(movie->IsLoaded());
    EXPECT_EQ(64, movie->GetVideoWidth());
    EXPECT_EQ(48, movie->GetVideoHeight());
    movie->Play();
    ASSERT_TRUE(movie->IsPlaying());
    // Frame k (time (k + 1) / 16, its end) shows once the clock has reached it.
    for (int frame = 0; frame < shape.frames; ++frame)
    {
        s_Now = (frame + 1) / 16.0;
        movie->ClearDidUpdateThisFrame();
        movie->UpdateVideoTexture();
        ASSERT_TRUE(movie->DidUpdateThisFrame()) << "frame " << frame;
        const Rgb centre = Centre(*movie);
        const Rgb expected = FrameColour(frame);
        EXPECT_NEAR(expected.r, centre.r, 6) << "frame " << frame;
        EXPECT_NEAR(expected.g, centre.g, 6) << "frame " << frame;
        EXPECT_NEAR(expected.b, centre.b, 6) << "frame " << frame;
    }
    for (int i = 0; i < 3 && movie->IsPlaying(); ++i)
    {
        s_Now += 0.1;
        movie->UpdateVideoTexture();
    }
    EXPECT_FALSE(movie->IsPlaying()) << "a movie that does not loop stops at its end";
}

TEST_F(MovieTextureFixture, ALoopingMovieRewindsAtItsEnd)
{
    MovieShape shape;
    shape.audioChannels = 0;
    shape.frames = 3;
    shape.framesPerSecond = 16;
    MovieTexture* movie = NewMovie(MakeMovie(shape), true);
    movie->AwakeFromLoad(kDefaultAwakeFromLoad);
    movie->Play();
    std::vector<int> shown;
    for (int step = 1; step <= 9; ++step)
    {
        s_Now = step / 16.0;
        movie->ClearDidUpdateThisFrame();
        movie->UpdateVideoTexture();
        if (movie->DidUpdateThisFrame())
            shown.push_back(FrameOf(Centre(*movie)));
    }
    EXPECT_TRUE(movie->IsPlaying());
    ASSERT_GE(shown.size(), 4u);
    // After the rewind the clock starts one step (at most 0.1 s) in, so the first picture may
    // already be late.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), std::vector<int>(shown.begin(), shown.begin() + 3));
    EXPECT_LE(shown[3], 1) << "the movie started again";

    movie->Stop();
    EXPECT_FALSE(movie->IsPlaying());
    movie->Play();
    EXPECT_TRUE(movie->IsPlaying());
    int shownAgain = 0;
    for (int step = 10; step <= 16; ++step)
    {
        s_Now = step / 16.0;
        movie->ClearDidUpdateThisFrame();
        movie->UpdateVideoTexture();
        shownAgain += movie->DidUpdateThisFrame() ? 1 : 0;
    }
    EXPECT_GT(shownAgain, 0) << "a picture within 7 updates of playing again";
}

TEST_F(MovieTextureFixture, AOnePictureMovieShowsItsPictureOnEveryLoopWhenFramesAreSlowerThanIt)
{
    // Its picture lasts 1/16 s; frames come every 3/32 s (within the clock's 0.1-s step), so on
    // every run the clock has passed the picture's time before it is decoded.
    MovieShape shape;
    shape.audioChannels = 0;
    shape.frames = 1;
    shape.framesPerSecond = 16;
    MovieTexture* movie = NewMovie(MakeMovie(shape), true);
    movie->AwakeFromLoad(kDefaultAwakeFromLoad);
    movie->Play();
    int shown = 0;
    const int updates = 12;
    for (int step = 1; step <= updates; ++step)
    {
        s_Now = step * 3 / 32.0;
        movie->ClearDidUpdateThisFrame();
        movie->UpdateVideoTexture();
        shown += movie->DidUpdateThisFrame() ? 1 : 0;
    }
    EXPECT_TRUE(movie->IsPlaying());
    // Each run takes two updates: one shows the picture, the next finds the end and rewinds.
    EXPECT_GE(shown, updates / 2 - 1) << "the picture on every loop";
}

TEST_F(MovieTextureFixture, TheSoundPlaysThroughTheKitWithinOnePictureOfThePictures)
{
    TemporaryFolder folder;
    AudioTests::AudioSettingsRow settings;
    settings.sampleRate = 44100;
    settings.dspBufferSize = 256;
    AudioTests::StartedAudioManager manager(settings, {"-audio-output-wav", folder / "mix.wav"});
    MovieShape shape;
    shape.frames = 24;
    MovieTexture* movie = NewMovie(MakeMovie(shape));
    AudioClip* clip = NewClip();
    movie->SetAudioClip(clip);
    movie->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(movie->GetMoviePlayback().MovieHasAudio());
    ASSERT_EQ(&movie->GetMoviePlayback(), clip->GetMoviePlayback());
    // What an audio source does with the movie's clip.
    SoundChannel channel = clip->CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    movie->Play();

    const double block = 256.0 / 44100.0;
    int last = -1, shown = 0;
    int64_t mostPlayed = 0;
    for (int step = 0; step < 1200 && movie->IsPlaying(); ++step)
    {
        s_Now += block;
        manager->Update();
        movie->ClearDidUpdateThisFrame();
        movie->UpdateVideoTexture();
        mostPlayed = std::max<int64_t>(mostPlayed, clip->GetMovieQueue()->FramesPlayed());
        if (!movie->DidUpdateThisFrame())
            continue;
        const double pictureTime = movie->GetMoviePlayback().GetVideoFrameTime();
        const double played = double(clip->GetMovieQueue()->FramesPlayed()) / 44100.0;
        EXPECT_NEAR(played, pictureTime, 0.1) << "picture at " << pictureTime;
        const int frame = FrameOf(Centre(*movie));
        EXPECT_EQ((int(std::lround(pictureTime * 10)) - 1) % 8, frame) << "colour of the picture at " << pictureTime;
        EXPECT_GT(pictureTime, last / 10.0) << "pictures come in order";
        last = int(std::lround(pictureTime * 10));
        ++shown;
    }
    EXPECT_GE(shown, 16) << "most pictures are shown, late ones dropped";
    EXPECT_GT(mostPlayed, 44100 * 18 / 10) << "the tone reached the kit";
    EXPECT_FALSE(movie->IsPlaying()) << "the movie ended";
}

// A player that has run for a while (its clock far from zero): a movie with sound shows pictures
// from its start, and again when, after looping, it is stopped and played (its audio source
// playing the clip again).
TEST_F(MovieTextureFixture, WithSoundPicturesShowLateInARunAndAfterALoopAStopAndAPlay)
{
    TemporaryFolder folder;
    AudioTests::AudioSettingsRow settings;
    settings.sampleRate = 44100;
    settings.dspBufferSize = 256;
    AudioTests::StartedAudioManager manager(settings, {"-audio-output-wav", folder / "mix.wav"});
    s_Now = 50.0;
    MovieShape shape;
    shape.frames = 6;
    MovieTexture* movie = NewMovie(MakeMovie(shape), true);
    AudioClip* clip = NewClip();
    movie->SetAudioClip(clip);
    movie->AwakeFromLoad(kDefaultAwakeFromLoad);
    SoundChannel channel = clip->CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    movie->Play();
    auto picturesWithin = [&](int updates) {
        int shown = 0;
        for (int i = 0; i < updates; ++i)
        {
            s_Now += 0.05;
            manager->Update();
            movie->ClearDidUpdateThisFrame();
            movie->UpdateVideoTexture();
            shown += movie->DidUpdateThisFrame() ? 1 : 0;
        }
        return shown;
    };
    EXPECT_GT(picturesWithin(7), 0) << "the first pictures";
    EXPECT_GT(picturesWithin(30), 0) << "pictures while it loops";
    movie->Stop();
    channel = clip->CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    movie->Play();
    EXPECT_GT(picturesWithin(7), 0) << "pictures after stop and play";
}

TEST_F(MovieTextureFixture, PictureBuffersAreSizedForTheDevice)
{
    struct Case
    {
        int npot, width, height, textureWidth, textureHeight, paddedWidth, paddedHeight;
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {0, 320, 240, 512, 256, 321, 241, 0.625f, 0.9375f},
        {2, 320, 240, 320, 240, 320, 240, 1.0f, 1.0f},
        {0, 64, 48, 64, 64, 64, 49, 1.0f, 0.75f},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().npot = c.npot;
        MovieShape shape;
        shape.width = c.width;
        shape.height = c.height;
        shape.frames = 1;
        shape.audioChannels = 0;
        MovieTexture* movie = NewMovie(MakeMovie(shape));
        ASSERT_TRUE(movie->LoadMovie());
        EXPECT_EQ(c.textureWidth, movie->GetTextureWidth()) << c.width << " npot " << c.npot;
        EXPECT_EQ(c.textureHeight, movie->GetTextureHeight()) << c.width << " npot " << c.npot;
        EXPECT_EQ(c.paddedWidth, movie->GetPaddedWidth()) << c.width << " npot " << c.npot;
        EXPECT_EQ(c.paddedHeight, movie->GetPaddedHeight()) << c.width << " npot " << c.npot;
        EXPECT_FLOAT_EQ(c.scaleX, movie->GetUVScaleX());
        EXPECT_FLOAT_EQ(c.scaleY, movie->GetUVScaleY());
        // Opaque black until the first picture.
        EXPECT_EQ(0xFFu, movie->GetImageBuffer()[0]);
    }
}

TEST_F(MovieTextureFixture, TheTopPictureRowIsTheLastBufferRowAndOddSizesStayInsideTheBuffer)
{
    // A 5 x 3 picture: top row white, the rest black; coded as 16 x 16 planes.
    MovieShape shape;
    shape.width = 5;
    shape.height = 3;
    shape.frames = 1;
    shape.audioChannels = 0;
    for (int npot : {0, 2})
    {
        GetGraphicsCaps().npot = npot;
        MovieTexture* movie = NewMovie(MakeMovie(shape));
        ASSERT_TRUE(movie->LoadMovie());
        std::vector<uint8_t> y(16 * 16, 16), u(64, 128), v(64, 128);
        std::fill(y.begin(), y.begin() + 16, 235);
        YUVPicture picture;
        picture.y = y.data();
        picture.u = u.data();
        picture.v = v.data();
        picture.width = 5;
        picture.height = 3;
        picture.yStride = 16;
        picture.uvStride = 8;
        movie->ConvertYUVToBuffer(picture);
        const auto red = [&](int row, int column) {
            return reinterpret_cast<const uint8_t*>(movie->GetImageBuffer() + row * movie->GetPaddedWidth() +
                                                    column)[1];
        };
        EXPECT_GE(red(2, 0), 250) << "the top row is buffer row height - 1 (npot " << npot << ")";
        EXPECT_EQ(0, red(0, 0)) << "the bottom row is buffer row 0";
    }
}

TEST_F(MovieTextureFixture, BrokenMoviesAreRefusedWithAMessageAndPlayDoesNothing)
{
    MovieShape plain;
    plain.frames = 2;
    const std::vector<uint8_t> whole = MakeMovie(plain);
    MovieShape wide = plain;
    wide.width = 8208;
    wide.height = 16;
    wide.audioChannels = 0;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message; // logged, or null
    };
    const Case cases[] = {
        {"empty", {}, nullptr},
        {"not Ogg", std::vector<uint8_t>(5000, 'x'), "Movie texture 'Broken' could not be loaded: its 5000 bytes"},
        {"cut in the first page", std::vector<uint8_t>(whole.begin(), whole.begin() + 40),
         "Movie texture 'Broken' could not be loaded: its 40 bytes"},
        {"cut in the headers", std::vector<uint8_t>(whole.begin(), whole.begin() + 200),
         "Movie texture 'Broken' could not be loaded: its 200 bytes"},
        {"picture too large", MakeMovie(wide), "is not supported: at most 8192 x 8192"},
    };
    for (const Case& c : cases)
    {
        KavriTestSupport::LogCapture log;
        MovieTexture* movie = NewMovie(c.bytes);
        movie->SetName("Broken");
        movie->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_FALSE(movie->IsLoaded()) << c.what;
        movie->Play();
        EXPECT_FALSE(movie->IsPlaying()) << c.what;
        EXPECT_FALSE(movie->IsReadyToPlay()) << c.what;
        EXPECT_EQ(nullptr, movie->GetImageBuffer()) << c.what;
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << c.what << ": " << log.GetText();
        EXPECT_LE(log.Count("could not be loaded"), 1) << c.what << ": said once";
    }
    // A movie cut in its pictures plays what it has and stops.
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() * 2 / 3);
    MovieTexture* movie = NewMovie(cut);
    movie->AwakeFromLoad(kDefaultAwakeFromLoad);
    movie->Play();
    for (int i = 0; i < 40 && movie->IsPlaying(); ++i)
    {
        s_Now += 0.1;
        movie->UpdateVideoTexture();
    }
    EXPECT_FALSE(movie->IsPlaying());
}

// A movie's clip reads the shape of the movie's sound from its Vorbis header as soon as the movie
// is awoken, before anything plays; a movie awoken again (a reload) parses its headers again from
// the start and stays whole.
TEST_F(MovieTextureFixture, AMoviesClipTellsItsSoundsShapeBeforePlayingAndASecondAwakeningKeepsTheMovie)
{
    struct Case
    {
        const char* what;
        bool video;
        int channels, rate;
        const char* durationTag; // the stated duration, or none
        float length;            // the clip's length: the movie's duration, -1 without one
    };
    const Case cases[] = {
        {"stereo with pictures", true, 2, 44100, "2.5", 2.5f},
        {"mono sound only", false, 1, 22050, nullptr, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MovieShape shape;
        shape.video = c.video;
        shape.audioChannels = c.channels;
        shape.audioRate = c.rate;
        shape.durationTag = c.durationTag;
        MovieTexture* movie = NewMovie(MakeMovie(shape));
        AudioClip* clip = NewClip();
        movie->SetAudioClip(clip);
        KavriTestSupport::LogCapture log;
        for (int awakening = 0; awakening < 2; ++awakening)
        {
            movie->AwakeFromLoad(kDefaultAwakeFromLoad);
            EXPECT_TRUE(movie->IsLoaded()) << "awakening " << awakening;
            EXPECT_EQ(c.channels, clip->GetChannels());
            EXPECT_EQ(c.rate, clip->GetFrequency());
            EXPECT_FLOAT_EQ(c.length, clip->GetLength());
            // Samples of every channel over the movie's duration; none without a duration.
            EXPECT_EQ(c.length < 0 ? 0u : uint32_t(float(c.rate) * c.length * float(c.channels)),
                      clip->GetSampleCount());
        }
        EXPECT_EQ(0, log.Count("could not be loaded")) << log.GetText();
        EXPECT_EQ(0, log.Count("rror")) << log.GetText();
        movie->Play();
        EXPECT_TRUE(movie->IsPlaying());
    }
}
