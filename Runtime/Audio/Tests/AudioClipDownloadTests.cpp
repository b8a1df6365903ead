// Clips of downloads (the audio module's CreateAudioClipFromWWW, what scripts' WWW.GetAudioClip
// asks for) over a local HTTP server of the test's own: a float WAV from the kit's test writer and
// an Ogg Vorbis sine from the Vorbis encoder, read back sample by sample once the download is
// done, streamed or not, 2D or 3D, the type from the URL or the argument; the refused kinds and
// failed downloads.
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/IAudio.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/Tests/MovieTestFile.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Tests/Support/LocalHTTPServer.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

using KavriTestSupport::LogCapture;

namespace
{
const int kRate = 44100;

std::vector<float> Ramp(size_t frames)
{
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = 0.7f * std::sin(float(i) * 0.021f) * std::cos(float(i) * 0.0009f);
    return samples;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the clip gives a channel (stopped at once).
bool GivesChannel(AudioClip& clip)
{
    SoundChannel channel = clip.CreateChannel(true);
    if (!channel.IsValid())
        return false;
    channel->Stop();
    return true;
}

bool WaitUntilDone(WWW& download)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!download.IsDone() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return download.IsDone();
}

class AudioClipDownloadFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        AudioTests::EnsureAudioClassesRegistered();
        m_ModuleWasUp = GetIAudio() != nullptr;
        if (!m_ModuleWasUp)
            SetupModule(PlayerModule::Audio);
        const std::string wav = m_Folder / "ramp.wav";
        AudioTests::WriteFloatWav(wav, Ramp(6000), 1, kRate);
        m_Wav = FileText(wav);
        MovieTests::MovieShape shape;
        shape.video = false;
        shape.audioChannels = 1;
        shape.audioRate = kRate;
        shape.toneHz = 441.0f;
        shape.frames = 5; // half a second
        const std::vector<uint8_t> ogg = MovieTests::MakeMovie(shape);
        m_Ogg.assign(ogg.begin(), ogg.end());
        shape.frames = 40; // four seconds: most of its bytes are sound, not the codec's headers
        const std::vector<uint8_t> longOgg = MovieTests::MakeMovie(shape);
        m_LongOgg.assign(longOgg.begin(), longOgg.end());
    }
    void TearDown() override
    {
        DestroyClips();
        for (WWW* download : m_Downloads)
            download->Release();
        if (!m_ModuleWasUp)
            CleanupModule(PlayerModule::Audio);
    }
    WWW& Download(const std::string& path)
    {
        m_Downloads.push_back(WWW::Create(m_Server.Url(path).c_str(), nullptr, -1, {}));
        return *m_Downloads.back();
    }
    AudioClip* Clip(WWW& download, bool threeD, bool stream, int type)
    {
        AudioClip* clip = GetIAudio()->CreateAudioClipFromWWW(download, threeD, stream, false, type);
        if (clip != nullptr)
            m_Clips.push_back(clip);
        return clip;
    }
    // Before the manager that made their sounds stops.
    void DestroyClips()
    {
        for (AudioClip* clip : m_Clips)
            DestroySingleObject(clip);
        m_Clips.clear();
    }
    std::string Mix() const { return m_Folder / "mix.wav"; }
    // A mono output at the files' rate, in blocks of 256 frames, recorded into Mix().
    static AudioTests::AudioSettingsRow MonoAtTheFilesRate()
    {
        AudioTests::AudioSettingsRow mono;
        mono.speakerMode = 1;
        mono.sampleRate = kRate;
        mono.dspBufferSize = 256;
        return mono;
    }
    // Starts the clip once, 2D at volume 1 past the listener's filters; the DSP clock it starts on.
    static size_t PlayOnce(AudioClip& clip, AudioManager& manager)
    {
        SoundChannel channel = clip.CreateChannel(true);
        EXPECT_TRUE(channel.IsValid());
        if (!channel.IsValid())
            return 0;
        channel->setChannelGroup(manager.GetChannelGroup_NoFX_IgnoreVolume());
        channel->SetLoop(false);
        channel->m_Paused = false;
        channel->UpdatePauseState();
        return size_t(manager.GetDSPClock());
    }
    // Mixes blocks until at least `frames` frames more are mixed; the frames mixed.
    static size_t MixFrames(AudioManager& manager, size_t frames)
    {
        size_t mixed = 0;
        for (; mixed < frames; mixed += 256)
        {
            manager.Update();
            manager.GetSoundManager()->Update();
        }
        return mixed;
    }
    std::vector<float> Samples(AudioClip& clip)
    {
        std::vector<float> samples(clip.GetSampleCount() * uint32_t(clip.GetChannels()));
        if (!clip.GetData(samples.data(), clip.GetSampleCount(), 0))
            samples.clear();
        return samples;
    }

    TemporaryFolder m_Folder;
    LocalHTTPServer m_Server;
    std::string m_Wav, m_Ogg, m_LongOgg;
    std::vector<WWW*> m_Downloads;
    std::vector<AudioClip*> m_Clips;
    bool m_ModuleWasUp = false;
};
} // namespace

TEST_F(AudioClipDownloadFixture, AClipIsReadyOnceItsDownloadIsDoneAndHoldsTheFilesSamples)
{
    // The WAV is held back until the test lets it go, so the clip is seen before and after.
    std::atomic<bool> release{false};
    const std::string wav = m_Wav;
    m_Server.SetAnswer("/held/ramp.wav", [&release, wav](int socket, const std::string&) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!release && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        LocalHTTPServer::SendAll(socket, LocalHTTPServer::Response("200 OK", wav));
    });
    m_Server.Set("/ramp.wav", LocalHTTPServer::Response("200 OK", m_Wav));
    m_Server.Set("/sound?name=ramp", LocalHTTPServer::Response("200 OK", m_Wav));
    m_Server.Set("/tone.ogg", LocalHTTPServer::Response("200 OK", m_Ogg));
    AudioTests::StartedAudioManager manager;

    WWW& held = Download("/held/ramp.wav");
    AudioClip* early = Clip(held, true, false, 0);
    ASSERT_NE(nullptr, early);
    EXPECT_FALSE(early->IsReadyToPlay()) << "the download is still running";
    EXPECT_FALSE(GivesChannel(*early)) << "no channel before the sound exists";
    release = true;
    ASSERT_TRUE(WaitUntilDone(held));
    EXPECT_TRUE(early->IsReadyToPlay());
    EXPECT_EQ(Ramp(6000), Samples(*early));
    EXPECT_TRUE(GivesChannel(*early));

    // Streamed or not, 2D or 3D, the type from the extension or the argument (20: WAV).
    struct Case
    {
        const char* path;
        bool threeD, stream;
        int type;
    };
    const Case wavCases[] = {
        {"/ramp.wav", false, false, 0},
        {"/ramp.wav", true, false, 0},
        {"/sound?name=ramp", false, false, 20},
    };
    for (const Case& c : wavCases)
    {
        SCOPED_TRACE(c.path);
        WWW& download = Download(c.path);
        ASSERT_TRUE(WaitUntilDone(download));
        AudioClip* clip = Clip(download, c.threeD, c.stream, c.type);
        ASSERT_NE(nullptr, clip);
        ASSERT_TRUE(clip->IsReadyToPlay());
        EXPECT_EQ(1, clip->GetChannels());
        EXPECT_EQ(kRate, clip->GetFrequency());
        EXPECT_EQ(c.threeD, clip->m_Legacy3D);
        EXPECT_EQ(Ramp(6000), Samples(*clip));
    }

    // The Ogg Vorbis sine: lossy, so near the tone.
    {
        WWW& download = Download("/tone.ogg");
        ASSERT_TRUE(WaitUntilDone(download));
        AudioClip* clip = Clip(download, true, false, 0);
        ASSERT_NE(nullptr, clip);
        ASSERT_TRUE(clip->IsReadyToPlay());
        EXPECT_EQ(1, clip->GetChannels());
        EXPECT_EQ(kRate, clip->GetFrequency());
        const std::vector<float> samples = Samples(*clip);
        ASSERT_EQ(size_t(kRate / 2), samples.size());
        double worst = 0;
        for (size_t i = 1000; i < samples.size() - 1000; ++i)
            worst =
                std::max(worst, std::fabs(double(samples[i]) - 0.5 * std::sin(2.0 * M_PI * 441.0 * double(i) / kRate)));
        EXPECT_LT(worst, 0.05);
    }
    DestroyClips();
}

TEST_F(AudioClipDownloadFixture, StreamedClipsPlayTheirFilesSamples)
{
    // A streamed clip's samples cannot be read back: they are heard, 2D at volume 1 on a mono
    // output at the files' rate, through the WAV writer.
    m_Server.Set("/ramp.wav", LocalHTTPServer::Response("200 OK", m_Wav));
    m_Server.Set("/tone.ogg", LocalHTTPServer::Response("200 OK", m_Ogg));
    struct Case
    {
        const char* path;
        size_t frames;
        double tolerance; // against the ramp or the tone
    };
    const Case cases[] = {{"/ramp.wav", 6000, 1e-6}, {"/tone.ogg", size_t(kRate / 2), 0.05}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        size_t start = 0;
        {
            AudioTests::StartedAudioManager manager(MonoAtTheFilesRate(), {"-audio-output-wav", Mix()});
            WWW& download = Download(c.path);
            ASSERT_TRUE(WaitUntilDone(download));
            AudioClip* clip = Clip(download, false, true, 0);
            ASSERT_NE(nullptr, clip);
            ASSERT_TRUE(clip->IsReadyToPlay());
            start = PlayOnce(*clip, *manager);
            MixFrames(*manager, c.frames + 2048);
            DestroyClips();
        }
        const std::vector<float> output = AudioTests::ReadWrittenWav(Mix());
        ASSERT_GE(output.size(), start + c.frames);
        const std::vector<float> ramp = Ramp(6000);
        double worst = 0;
        for (size_t at = 1000; at + 1000 < c.frames; ++at)
        {
            const double expected =
                c.frames == ramp.size() ? double(ramp[at]) : 0.5 * std::sin(2.0 * M_PI * 441.0 * double(at) / kRate);
            worst = std::max(worst, std::fabs(double(output[start + at]) - expected));
        }
        EXPECT_LT(worst, c.tolerance);
    }
}

TEST_F(AudioClipDownloadFixture, AStreamedClipPlaysWhileItsDownloadArrives)
{
    // The server sends the first part of the file and holds the rest back until the test lets it
    // go: the streamed clip is ready and its first samples are mixed meanwhile; afterwards the
    // whole mix is the whole file, sample for sample (the sine against the same file's clip that
    // was not streamed, decoded whole).
    struct Case
    {
        const char* path;
        const std::string* file;
        size_t firstQuarters; // the first part: this many quarters of the file
    };
    const Case cases[] = {{"/slow/ramp.wav", &m_Wav, 1}, {"/slow/tone.ogg", &m_LongOgg, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::string wholePath = std::string(c.path).substr(std::string(c.path).rfind('/'));
        m_Server.Set(wholePath, LocalHTTPServer::Response("200 OK", *c.file));
        // Shared with the server's thread, which may outlive a failed case.
        const auto release = std::make_shared<std::atomic<bool>>(false);
        const std::string response = LocalHTTPServer::Response("200 OK", *c.file);
        const size_t firstBytes = c.file->size() * c.firstQuarters / 4;
        const size_t firstPart = response.size() - c.file->size() + firstBytes;
        m_Server.SetAnswer(c.path, [release, response, firstPart](int socket, const std::string&) {
            LocalHTTPServer::SendAll(socket, response.substr(0, firstPart));
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!*release && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            LocalHTTPServer::SendAll(socket, response.substr(firstPart));
        });
        std::vector<float> whole;
        size_t start = 0, mixedEarly = 0;
        {
            AudioTests::StartedAudioManager manager(MonoAtTheFilesRate(), {"-audio-output-wav", Mix()});
            WWW& complete = Download(wholePath);
            ASSERT_TRUE(WaitUntilDone(complete));
            AudioClip* reference = Clip(complete, false, false, 0);
            ASSERT_NE(nullptr, reference);
            ASSERT_TRUE(reference->IsReadyToPlay());
            whole = Samples(*reference);
            ASSERT_FALSE(whole.empty());

            WWW& download = Download(c.path);
            AudioClip* clip = Clip(download, false, true, 0);
            ASSERT_NE(nullptr, clip);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            auto arrivedBytes = [&download] {
                WWWPartialDataLock lock(download);
                return size_t(download.GetPartialSize());
            };
            while (arrivedBytes() < firstBytes && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(clip->IsReadyToPlay()) << "the first part has arrived";
            ASSERT_FALSE(download.IsDone());
            EXPECT_EQ(1, clip->GetChannels());
            EXPECT_EQ(kRate, clip->GetFrequency());
            const size_t arrived = clip->GetSampleCount();
            ASSERT_GE(arrived, 256u);
            ASSERT_LT(arrived, whole.size());
            start = PlayOnce(*clip, *manager);
            // Only what has arrived is mixed before the rest is sent.
            mixedEarly = MixFrames(*manager, arrived / 256 * 256);
            *release = true;
            ASSERT_TRUE(WaitUntilDone(download));
            while (clip->GetSampleCount() < whole.size() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(whole.size(), size_t(clip->GetSampleCount()));
            MixFrames(*manager, whole.size() + 2048 - mixedEarly);
            DestroyClips();
        }
        const std::vector<float> output = AudioTests::ReadWrittenWav(Mix());
        ASSERT_GE(output.size(), start + whole.size());
        EXPECT_GT(mixedEarly, 0u);
        for (size_t at = 0; at < whole.size(); ++at)
            ASSERT_NEAR(output[start + at], whole[at], 1e-6) << "frame " << at;
    }
}

TEST_F(AudioClipDownloadFixture, AStreamedClipWhoseDownloadIsCutPlaysWhatArrivedAndSaysSoOnce)
{
    // The server announces the whole file, sends a quarter of it and closes the connection.
    const std::string response = LocalHTTPServer::Response("200 OK", m_Wav);
    const size_t quarter = response.size() - m_Wav.size() + m_Wav.size() / 4;
    const auto release = std::make_shared<std::atomic<bool>>(false);
    m_Server.SetAnswer("/cut/ramp.wav", [release, response, quarter](int socket, const std::string&) {
        LocalHTTPServer::SendAll(socket, response.substr(0, quarter));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!*release && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    AudioTests::StartedAudioManager manager;
    WWW& download = Download("/cut/ramp.wav");
    AudioClip* clip = Clip(download, false, true, 0);
    ASSERT_NE(nullptr, clip);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!clip->IsReadyToPlay() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(clip->IsReadyToPlay());
    LogCapture log;
    *release = true;
    ASSERT_TRUE(WaitUntilDone(download));
    ASSERT_NE(nullptr, download.GetError());
    EXPECT_TRUE(clip->IsReadyToPlay()) << "what arrived still plays";
    EXPECT_TRUE(clip->IsReadyToPlay());
    EXPECT_EQ(1, log.Count("The audio clip's download of")) << log.Text();
    EXPECT_TRUE(log.Contains("/cut/ramp.wav")) << log.Text();
    EXPECT_TRUE(GivesChannel(*clip));
    DestroyClips();
}

TEST_F(AudioClipDownloadFixture, RefusedKindsGiveNoClipAndFailedDownloadsNeverGetReady)
{
    m_Server.Set("/noise.bin", LocalHTTPServer::Response("200 OK", m_Wav));
    m_Server.Set("/song.mp3", LocalHTTPServer::Response("200 OK", "ID3"));
    m_Server.Set("/song.xm", LocalHTTPServer::Response("200 OK", "Extended Module: "));
    m_Server.Set("/fake.wav", LocalHTTPServer::Response("200 OK", "not a sound at all"));
    AudioTests::StartedAudioManager manager;
    struct Refusal
    {
        const char* path;
        bool stream;
        int type;
        const char* error;
    };
    const Refusal refusals[] = {
        {"/noise.bin", false, 0, "Unable to determine the audio type from the URL"},
        {"/song.mp3", false, 0, "Streaming of 'mp3' on this platform is not supported"},
        {"/song.xm", true, 0, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime"},
        {"/noise.bin", true, 10, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime"},
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.path);
        LogCapture log;
        EXPECT_EQ(nullptr, Clip(Download(r.path), false, r.stream, r.type));
        EXPECT_TRUE(log.Contains(r.error)) << log.Text();
    }

    // A download that fails, or brings no sound, leaves its clip unready with one error.
    const char* const failures[] = {"/missing.wav", "/fake.wav"};
    for (const char* path : failures)
    {
        SCOPED_TRACE(path);
        WWW& download = Download(path);
        AudioClip* clip = Clip(download, false, false, 0);
        ASSERT_NE(nullptr, clip);
        ASSERT_TRUE(WaitUntilDone(download));
        LogCapture log;
        EXPECT_FALSE(clip->IsReadyToPlay());
        EXPECT_FALSE(clip->IsReadyToPlay());
        EXPECT_EQ(1, log.Count("The audio clip's download of")) << log.Text();
        EXPECT_FALSE(GivesChannel(*clip));
    }
    DestroyClips();
}
