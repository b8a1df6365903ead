// Scripts' downloads against the test's own server on 127.0.0.1: a coroutine that yields a
// download resumes once it is done, the reads of a download's state and results, its movie and
// its sound clips.
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/Tests/MovieTestFile.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Tests/Support/LocalHTTPServer.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"
#include "artifacts/generated/Tests/ScopedAudioManager.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
// Static rather than a fixture member, because the internal call below is a plain function with no
// fixture to ask. It holds a server only between SetUp and TearDown, so scripts may ask for an
// address only while a test runs.
std::unique_ptr<LocalHTTPServer> s_DownloadServer;
// Lets the held download's server send the rest of its file.
std::shared_ptr<std::atomic<bool>> s_ReleaseHeld;

// Gives a script the full address of a path on the running test's server, so the managed tests
// need not know which address that server has.
MonoString* LocalServer_Url(MonoString* path)
{
    return scripting_string_new(s_DownloadServer->Url(scripting_cpp_string_for(path).c_str()).c_str());
}

class WWWBindings : public testing::Test
{
protected:
    // Registered once for the whole suite. The function looks up s_DownloadServer at each call, so
    // the one registration serves every test although each makes its own server.
    static void SetUpTestSuite()
    {
        MonoApi::mono_add_internal_call("KavriBindingTests.LocalServer::Url",
                                        reinterpret_cast<const void*>(&LocalServer_Url));
    }
    void SetUp() override
    {
        s_DownloadServer = std::make_unique<LocalHTTPServer>();
        // A fatal failure in SetUp makes gtest skip the test body, so no script asks a server that
        // did not start.
        ASSERT_TRUE(s_DownloadServer->Started());
        s_DownloadServer->Set("/hello", LocalHTTPServer::Response("200 OK", "hello world"));
        s_DownloadServer->Set("/missing", LocalHTTPServer::Response("404 Not Found", "gone"));
        // Sends the request's body back, with "tagged " before it when the header line X-Game:
        // orbit came along. The body starts 4 characters after the start of the blank line's mark,
        // so posting "hi" with the header gives "tagged hi".
        s_DownloadServer->SetAnswer("/echo", [](int socket, const std::string& request) {
            const bool tagged = request.find("X-Game: orbit\r\n") != std::string::npos;
            LocalHTTPServer::SendAll(
                socket, LocalHTTPServer::Response("200 OK", (tagged ? "tagged " : "") +
                                                                request.substr(request.find("\r\n\r\n") + 4)));
        });
        // A silent movie whose duration tag is the 0.80 that AMoviePlaysFromADownload expects.
        MovieTests::MovieShape shape;
        shape.audioChannels = 0;
        shape.durationTag = "0.8";
        const std::vector<uint8_t> movie = MovieTests::MakeMovie(shape);
        s_DownloadServer->Set("/movie.ogv",
                              LocalHTTPServer::Response("200 OK", std::string(movie.begin(), movie.end())));
        // A float WAV of 500 samples at 8 kHz holding i / 1000 at sample i.
        std::vector<float> ramp(500);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = float(i) / 1000.0f;
        const std::vector<uint8_t> wavBytes = AudioKitTest::MakeWavFloat(ramp, 1, 8000);
        const std::string wav(wavBytes.begin(), wavBytes.end());
        s_DownloadServer->Set("/ramp.wav", LocalHTTPServer::Response("200 OK", wav));
        // The same bytes under a path without an extension, so the name gives no hint of the sound
        // format.
        s_DownloadServer->Set("/ramp", LocalHTTPServer::Response("200 OK", wav));
        // The header and the first 200 samples at once, the rest once the test lets it go.
        const std::string response = LocalHTTPServer::Response("200 OK", wav);
        // The response less the WAV is the HTTP head, and the WAV less 500 * 4 sample bytes is its
        // own header. Adding 200 * 4 puts the cut after sample 199: 800 sample bytes go at once
        // and 1200 wait.
        const size_t first = response.size() - wav.size() + (wav.size() - ramp.size() * 4) + 200 * 4;
        s_ReleaseHeld = std::make_shared<std::atomic<bool>>(false);
        // The handler holds its own reference to the flag, so the flag lives as long as the
        // handler, even after s_ReleaseHeld takes the next test's flag.
        s_DownloadServer->SetAnswer("/held/ramp.wav",
                                    [release = s_ReleaseHeld, response, first](int socket, const std::string&) {
                                        LocalHTTPServer::SendAll(socket, response.substr(0, first));
                                        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                                        // The deadline lets the handler end after 20 s even if
                                        // nobody sets the flag.
                                        while (!*release && std::chrono::steady_clock::now() < end)
                                            std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                        LocalHTTPServer::SendAll(socket, response.substr(first));
                                    });
        // Announces 1000 bytes but sends only the 4 of "some", then holds the handler for 200 ms,
        // so a script can look at a download that has begun and is not done.
        s_DownloadServer->SetAnswer("/slow", [](int socket, const std::string&) {
            LocalHTTPServer::SendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nsome");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        });
    }
    // The flag is set before the server goes, so a handler still holding back the rest of its file
    // leaves its loop at once instead of waiting out its 20 s.
    void TearDown() override
    {
        *s_ReleaseHeld = true;
        s_DownloadServer.reset();
    }
};
} // namespace

TEST_F(WWWBindings, AYieldedDownloadResumesItsCoroutineOnceDone)
{
    EXPECT_EQ("waits:False", RunManaged("KavriBindingTests.WWWTests::Start"));
    std::string resumed;
    // Frames until the download is done: 30 s leaves room for a machine loaded by other suites.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // NextFrame returns empty text until the coroutine has resumed. If that never happens, the
    // loop ends at the deadline and the comparison below fails instead of the test hanging.
    while (resumed.empty() && std::chrono::steady_clock::now() < giveUp)
    {
        resumed = RunManaged("KavriBindingTests.WWWTests::NextFrame");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Disposing twice does nothing more; a disposed download answers no question.
    EXPECT_EQ("resumes:True:hello world:none:11:11 WWW class has already been disposed.", resumed);
    EXPECT_EQ("", RunManaged("KavriBindingTests.WWWTests::End"));
}

TEST_F(WWWBindings, ErrorsPostsAndBlockingReads)
{
    // One field for each request, parted by bars. The 4 after the 404 equals the length of the
    // body "gone", and "tagged hi" shows that both the header and the posted body reached /echo.
    EXPECT_EQ("404 Not Found:4|tagged hi:1|hello world|0:0|False", RunManaged("KavriBindingTests.WWWTests::Requests"));
}

TEST_F(WWWBindings, TheCachingCallsReachTheDownloadCache)
{
    TemporaryFolder home;
    // Points the cache at the temporary folder for this test. Locals are destroyed in reverse
    // order, so the variable's scope ends before the folder's.
    ScopedEnvironmentVariable cacheHome("XDG_CACHE_HOME", home.Path().c_str());
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("12960000|3600|True|True|-1|False|False|False|True|True|null",
              RunManaged("KavriBindingTests.WWWTests::CachingCalls"));
    EXPECT_TRUE(log.Contains("Cache expiration may not be higher then 12960000")) << log.Text();
    EXPECT_TRUE(log.Contains("WWWCached data can only be accessed using the assetBundle property!")) << log.Text();
    // The cached download's load ran on the loading thread, which must stop before the runtime.
    PreloadManager::Destroy();
}

TEST_F(WWWBindings, ScriptsGetSoundClipsFromDownloads)
{
    ScopedAudioManager audio;
    // Sets the audio module up only when no audio interface exists yet and the module has a set-up
    // function. The flag then makes sure the test cleans up only what it set up itself.
    const bool published = GetIAudio() == nullptr && GetModuleLifetime(PlayerModule::Audio).setup != nullptr;
    if (published)
        SetupModule(PlayerModule::Audio);
    // Both clips report the ramp's 1 channel, 8000 Hz and 500 samples.
    EXPECT_EQ("Loaded 1 8000 500 True|Loaded 1 8000 500 True|True|True",
              RunManaged("KavriBindingTests.WWWTests::ClipsFromDownloads"));
    if (published)
        CleanupModule(PlayerModule::Audio);
}

TEST_F(WWWBindings, AScriptsStreamedClipIsReadyWhileItsDownloadArrives)
{
    ScopedAudioManager audio;
    const bool published = GetIAudio() == nullptr && GetModuleLifetime(PlayerModule::Audio).setup != nullptr;
    if (published)
        SetupModule(PlayerModule::Audio);
    // The 200 samples are those before the server's cut. The flag is set only in TearDown, so the
    // rest of the file is still held back while the script looks.
    EXPECT_EQ("Loaded False 1 8000 200", RunManaged("KavriBindingTests.WWWTests::StreamedClipWhileDownloading"));
    if (published)
        CleanupModule(PlayerModule::Audio);
}

TEST_F(WWWBindings, AMoviePlaysFromADownload)
{
    // The movie comes from the audio module, published here as the player's module set-up does.
    const bool published = GetIAudio() == nullptr && GetModuleLifetime(PlayerModule::Audio).setup != nullptr;
    if (published)
        SetupModule(PlayerModule::Audio);
    EXPECT_EQ("True 0.80 64x48", RunManaged("KavriBindingTests.WWWTests::MovieFromDownload"));
    if (published)
        CleanupModule(PlayerModule::Audio);
}
