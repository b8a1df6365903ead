// Movie textures fed from a download while its bytes arrive: nothing loads before enough bytes
// are there, pictures appear as bytes arrive, running out of bytes is no end until the download
// is complete, the duration estimate that decides readiness, and the references to the download.
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/IAudio.h"
#include "Runtime/Audio/movie/MovieSound.h"
#include "Runtime/Audio/movie/MovieTexture.h"
#include "Runtime/Audio/Tests/MovieTestFile.h"
#include "Runtime/Audio/Tests/MovieTextureFixture.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"

using MovieTests::FrameColour;
using MovieTests::MakeMovie;
using MovieTests::MovieShape;
using MovieTests::Rgb;
using MovieTests::s_Now;

namespace
{
// A download whose bytes arrive when the test says so. Every arrival moves the received bytes to
// a new buffer, as a growing transport buffer may, so a reader that keeps an old pointer reads
// freed memory; reading the partial data outside the lock fails the test.
class ArrivingDownload final : public WWW
{
public:
    explicit ArrivingDownload(std::vector<uint8_t> file) : m_File(std::move(file)) {}

    void Arrive(size_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const size_t end = std::min(m_File.size(), m_Received.size() + bytes);
        std::vector<uint8_t> grown(m_File.begin(), m_File.begin() + std::ptrdiff_t(end));
        m_Received.swap(grown);
        m_Progress = float(m_Received.size()) / float(m_File.size());
    }
    void ArriveAll() { Arrive(m_File.size()); }
    size_t Received() const { return m_Received.size(); }
    size_t Size() const { return m_File.size(); }
    void SetProgress(float progress) { m_Progress = progress; }
    void SetETA(double seconds) { m_ETA = seconds; }

    const uint8_t* GetPartialData() const override
    {
        EXPECT_TRUE(m_Locked) << "the partial data is read under its lock";
        return m_Received.data();
    }
    uint32_t GetPartialSize() const override { return uint32_t(m_Received.size()); }
    void LockPartialData() override
    {
        m_Mutex.lock();
        m_Locked = true;
    }
    void UnlockPartialData() override
    {
        m_Locked = false;
        m_Mutex.unlock();
    }
    float GetProgress() const override { return m_Progress; }
    double GetETA() const override { return IsDone() ? 0.0 : m_ETA; }
    bool IsRequestDone() const override { return m_Received.size() == m_File.size(); }
    const char* GetUrl() const override { return "http://localhost/movie.ogv"; }

private:
    std::vector<uint8_t> m_File;
    std::vector<uint8_t> m_Received;
    float m_Progress = 0;
    double m_ETA = std::numeric_limits<double>::infinity();
    bool m_Locked = false;
    std::mutex m_Mutex;
};

class MovieStreamFixture : public MovieTests::MovieTextureFixture
{
protected:
    void TearDown() override
    {
        MovieTextureFixture::TearDown();
        for (ArrivingDownload* download : m_Downloads)
        {
            EXPECT_EQ(1, download->GetRefCount()) << "the movie gave its references back";
            download->Release();
        }
    }

    ArrivingDownload* NewDownload(std::vector<uint8_t> file)
    {
        m_Downloads.push_back(new ArrivingDownload(std::move(file)));
        return m_Downloads.back();
    }
    ArrivingDownload* NewDownload(const MovieShape& shape) { return NewDownload(MakeMovie(shape)); }
    // A movie texture made from the download; it and the clip it makes are destroyed after the
    // test (before the download's last reference goes).
    MovieTexture* NewStreamMovie(ArrivingDownload& download)
    {
        auto* movie = static_cast<MovieTexture*>(Object::Produce(ClassID(MovieTexture)));
        movie->Reset();
        movie->SetMovieStream(&download);
        return Keep(movie);
    }
    MovieTexture* Keep(MovieTexture* movie)
    {
        m_Objects.insert(m_Objects.begin(), movie);
        if (AudioClip* clip = movie->GetAudioClip())
            m_Objects.push_back(clip);
        return movie;
    }
    // One frame of the game at `now`: the index of the picture it shows (from its time at 16 per
    // second, its colour checked), or -1.
    int Step(MovieTexture& movie, double now)
    {
        s_Now = now;
        movie.ClearDidUpdateThisFrame();
        movie.UpdateVideoTexture();
        if (!movie.DidUpdateThisFrame())
            return -1;
        const int frame = int(std::lround(movie.GetMoviePlayback().GetVideoFrameTime() * 16.0)) - 1;
        const Rgb centre = Centre(movie), expected = FrameColour(frame);
        EXPECT_TRUE(std::abs(centre.r - expected.r) <= 6 && std::abs(centre.g - expected.g) <= 6 &&
                    std::abs(centre.b - expected.b) <= 6)
            << "picture " << frame << " shows its own colour";
        return frame;
    }

    std::vector<ArrivingDownload*> m_Downloads;
};

// Pictures and sound; the sound makes the file long enough to arrive in many pieces (solid-colour
// pictures take few bytes). No audio source plays it, so the pictures follow the time manager.
MovieShape StreamShape(int frames)
{
    MovieShape shape;
    shape.width = 320;
    shape.height = 240;
    shape.framesPerSecond = 16; // frame times exact in binary
    shape.frames = frames;
    return shape;
}
} // namespace

TEST_F(MovieStreamFixture, PicturesAppearAsBytesArriveAndAStalledDownloadIsNoEnd)
{
    MovieShape shape = StreamShape(160);
    ArrivingDownload* download = NewDownload(shape);
    MovieTexture* movie = NewStreamMovie(*download);

    download->Arrive(MoviePlayback::kMinStreamBytes - 1);
    EXPECT_FALSE(movie->IsReadyToPlay());
    movie->Play();
    EXPECT_FALSE(movie->IsPlaying()) << "nothing loads before 16384 bytes have arrived";

    download->Arrive(1);
    ASSERT_GT(download->Size(), size_t(3 * MoviePlayback::kMinStreamBytes))
        << "the movie is longer than its first part";
    movie->Play();
    ASSERT_TRUE(movie->IsPlaying());
    EXPECT_EQ(320, movie->GetVideoWidth());
    EXPECT_EQ(240, movie->GetVideoHeight());

    // The first part plays until its bytes are used up; then the movie waits, still playing.
    std::vector<int> shown;
    int step = 1;
    for (int idle = 0; idle < 5 && step < shape.frames; ++step)
    {
        const int frame = Step(*movie, step / 16.0);
        if (frame >= 0)
            shown.push_back(frame);
        idle = frame >= 0 ? 0 : idle + 1;
    }
    ASSERT_FALSE(shown.empty()) << "pictures from the first bytes";
    EXPECT_LT(shown.back(), shape.frames - 1) << "the last picture's bytes have not arrived";
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(-1, Step(*movie, s_Now));
    }
    EXPECT_TRUE(movie->IsPlaying()) << "running out of bytes is no end while the download goes on";

    // The rest arrives in pieces, one per frame, and the pictures go on from where they stopped.
    const size_t firstPart = shown.size();
    const size_t piece = 4096;
    for (int frames = 0; movie->IsPlaying() && frames < 4 * shape.frames; ++frames)
    {
        download->Arrive(piece);
        const int frame = Step(*movie, s_Now + 1 / 16.0);
        if (frame >= 0)
            shown.push_back(frame);
    }
    EXPECT_TRUE(download->IsDone());
    EXPECT_FALSE(movie->IsPlaying()) << "the movie ends once the download is complete and played";
    ASSERT_GT(shown.size(), firstPart) << "pictures from the later bytes";
    for (size_t i = 1; i < shown.size(); ++i)
    {
        EXPECT_LT(shown[i - 1], shown[i]) << "pictures in order, at " << i;
    }
    // The game's time went on while the movie waited; its clock catches up at most 0.1 s per
    // query and drops the pictures it passes, so the very last one may be late.
    EXPECT_GE(shown.back(), shape.frames - 2) << "pictures up to the end of the download";
}

TEST_F(MovieStreamFixture, ReadinessFollowsTheRemainingDownloadTimeAgainstTheDuration)
{
    // The movie's bit rate: 500000 for the pictures (the encoder states no target) and the sound
    // encoder's nominal rate; the estimate is the whole size (received / progress) at that rate.
    vorbis_info sound;
    vorbis_info_init(&sound);
    ASSERT_EQ(0, vorbis_encode_init_vbr(&sound, 2, 44100, 0.3f));
    const double bytesPerSecond = (500000.0 + double(sound.bitrate_nominal)) / 8.0;
    vorbis_info_clear(&sound);
    struct Case
    {
        const char* name;
        const char* durationTag;
        float progress;
        double eta;
        float duration; // after the query; -1 when none
        bool ready;
    };
    const Case cases[] = {
        {"stated duration, enough time left", "4", 0.5f, 4.3, 4.0f, true},
        {"stated duration, too long left", "4", 0.5f, 4.5, 4.0f, false},
        {"estimated from a quarter", nullptr, 0.25f, 0.0, 0.0f, true},
        {"no progress yet: no estimate", nullptr, 0.0f, 1.0, -1.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MovieShape shape = StreamShape(64);
        shape.durationTag = c.durationTag;
        ArrivingDownload* download = NewDownload(shape);
        MovieTexture* movie = NewStreamMovie(*download);
        download->Arrive(MoviePlayback::kMinStreamBytes);
        ASSERT_FALSE(download->IsDone());
        download->SetProgress(c.progress);
        const double received = double(download->Received());
        const float expected = c.durationTag == nullptr && c.progress > 0
                                   ? float(std::trunc(received / double(c.progress)) / bytesPerSecond)
                                   : c.duration;
        // The estimated case waits only a little less than its own duration.
        download->SetETA(c.durationTag == nullptr && c.progress > 0 ? double(expected) * 1.05 : c.eta);
        EXPECT_EQ(c.ready, movie->IsReadyToPlay());
        EXPECT_FLOAT_EQ(expected, movie->GetDuration());
        // Once the download is complete the movie is ready whatever the estimate said.
        download->ArriveAll();
        EXPECT_TRUE(movie->IsReadyToPlay());
    }
}

TEST_F(MovieStreamFixture, ShortAndCutDownloadsAndTheModulesMovieWithItsSoundClip)
{
    // A complete download shorter than the minimum still loads: it will not grow.
    MovieShape tiny;
    tiny.frames = 2;
    tiny.audioChannels = 0;
    ArrivingDownload* small = NewDownload(tiny);
    MovieTexture* smallMovie = NewStreamMovie(*small);
    small->ArriveAll();
    ASSERT_LT(small->Received(), size_t(MoviePlayback::kMinStreamBytes));
    EXPECT_TRUE(smallMovie->IsReadyToPlay());
    EXPECT_TRUE(smallMovie->IsLoaded());

    // A download that ended before its headers is refused and stays unloaded.
    MovieShape withSound;
    withSound.frames = 40;
    std::vector<uint8_t> file = MakeMovie(withSound);
    file.resize(200);
    ArrivingDownload* cut = NewDownload(file);
    MovieTexture* cutMovie = NewStreamMovie(*cut);
    cut->ArriveAll();
    EXPECT_FALSE(cutMovie->IsReadyToPlay());
    EXPECT_FALSE(cutMovie->IsLoaded());
    cutMovie->Play();
    EXPECT_FALSE(cutMovie->IsPlaying());

    // The audio module's movie of a download (what scripts get): its clip learns the sound's
    // channels and rate once the movie loads.
    ArrivingDownload* sound = NewDownload(withSound);
    const bool moduleWasUp = GetIAudio() != nullptr;
    if (!moduleWasUp)
        SetupModule(PlayerModule::Audio);
    ASSERT_NE(nullptr, GetIAudio());
    MovieTexture* soundMovie = Keep(GetIAudio()->CreateMovieTextureFromWWW(*sound));
    if (!moduleWasUp)
        CleanupModule(PlayerModule::Audio);
    ASSERT_NE(nullptr, soundMovie);
    EXPECT_EQ(sound, soundMovie->GetMovieStream());
    AudioClip* clip = soundMovie->GetAudioClip();
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(&soundMovie->GetMoviePlayback(), clip->GetMoviePlayback());
    sound->ArriveAll();
    ASSERT_TRUE(soundMovie->IsReadyToPlay());
    ASSERT_NE(nullptr, clip->GetMovieQueue()) << "the clip's queue takes the movie's sound";
    EXPECT_EQ(2, clip->GetMovieQueue()->GetChannels());
    EXPECT_EQ(44100, clip->GetMovieQueue()->GetRate());
    EXPECT_EQ(3, sound->GetRefCount()) << "the test, the texture and its decoder hold the download";
}

// The movie's sound clip destroyed before the movie (as the exit clean-up may, or a script's
// DestroyImmediate(movie.audioClip)): the movie forgets it and plays, stops and goes on without it.
TEST_F(MovieStreamFixture, TheSoundClipDestroyedFirstIsForgottenByItsMovie)
{
    ArrivingDownload* download = NewDownload(StreamShape(8));
    MovieTexture* movie = NewStreamMovie(*download);
    download->ArriveAll();
    ASSERT_TRUE(movie->IsReadyToPlay());
    AudioClip* clip = movie->GetAudioClip();
    ASSERT_NE(nullptr, clip);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), clip));
    DestroySingleObject(clip);
    EXPECT_EQ(nullptr, movie->GetMoviePlayback().GetMovieAudioClip());
    EXPECT_EQ(nullptr, movie->GetAudioClip());
    movie->Play();
    Step(*movie, 0.1);
    movie->Stop();
    movie->Play();
    Step(*movie, 0.2);
}
