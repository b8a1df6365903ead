// Movie and web camera textures from scripts on the real runtime: a movie made with the encoders
// reports its readiness, length and loop flag and plays, pauses and stops; web camera textures
// made by scripts over a scripted capture back-end list devices with unique names, keep what was
// asked for, refuse pixel reads while stopped and give the delivered frame's colour while playing.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/PlayerManagers/UserAuthorization.h"
#include "Runtime/Audio/Tests/MovieTestFile.h"
#include "Runtime/Audio/movie/MovieTexture.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Textures/VideoCapture/VideoCaptureManager.h"
#include "Runtime/Textures/WebCamTexture.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
std::string RunVideoTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.VideoTextureTests::") + method).c_str());
}

MovieTexture* NewMovie(const std::vector<uint8_t>& bytes)
{
    auto* movie = static_cast<MovieTexture*>(Object::Produce(ClassID(MovieTexture)));
    movie->SetMovieData(bytes.data(), bytes.size());
    movie->AwakeFromLoad(kDefaultAwakeFromLoad);
    return movie;
}

TEST(VideoTextureBindings, AMovieReportsItselfAndPlaysPausesAndStops)
{
    MovieTests::MovieShape shape;
    shape.audioChannels = 0;
    shape.durationTag = "0.8";
    const int movieID = NewMovie(MovieTests::MakeMovie(shape))->GetInstanceID();
    EXPECT_EQ(RunVideoTest("MovieState"), "True 0.80 False False True 64x48");
    EXPECT_EQ(RunVideoTest("PlayLoopPauseStop"), "True True False False");
    auto* movie = static_cast<MovieTexture*>(Object::IDToPointer(movieID));
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->GetMoviePlayback().GetLoop());
    EXPECT_EQ(RunVideoTest("DestroyedMovie"), "NullReferenceException");
    EXPECT_EQ(Object::IDToPointer(movieID), nullptr);

    // A movie whose bytes are no Ogg file is not ready and does not play.
    const std::vector<uint8_t> junk(300, 0x5A);
    const int junkID = NewMovie(junk)->GetInstanceID();
    EXPECT_EQ(RunVideoTest("MovieState"), "False -1.00 False False True 16x16");
    EXPECT_EQ(RunVideoTest("PlayMovie"), "False");
    DestroySingleObject(Object::IDToPointer(junkID));
}

// Two devices of one name; each delivers 64 x 48 frames of one colour when the test says so.
struct CameraScript
{
    std::vector<std::string> names;
    int framesWaiting = 0;
};
CameraScript* s_Script = nullptr;

class ScriptedCamera final : public VideoCaptureBackend
{
public:
    std::vector<std::string> ListDevices() override { return s_Script->names; }
    bool Open(int, std::vector<VideoCaptureCapability>& capabilities, int& width, int& height, std::string&) override
    {
        capabilities = {{64, 64, 1, 48, 48, 1, 7, 0, 10000000}};
        width = 64;
        height = 48;
        return true;
    }
    bool Start(int, int& width, int& height, uint32_t, int64_t, std::string&) override
    {
        width = 64;
        height = 48;
        return true;
    }
    int ReadFrame(int, uint8_t* bgrx, std::string&) override
    {
        if (s_Script->framesWaiting == 0)
            return 0;
        --s_Script->framesWaiting;
        for (int i = 0; i < 64 * 48; ++i)
        {
            bgrx[i * 4] = 10;      // blue
            bgrx[i * 4 + 1] = 20;  // green
            bgrx[i * 4 + 2] = 200; // red
            bgrx[i * 4 + 3] = 0;
        }
        return 1;
    }
    void Close(int) override {}
};

class WebCamBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // As the standalone player does at start.
        GetUserAuthorizationManager().GrantWithoutRequest(kUserAuthorizationWebCam);
        s_Script = &m_Script;
        m_PreviousHooks = GetVideoCaptureBackendHooks();
        GetVideoCaptureBackendHooks().createBackend = []() -> std::unique_ptr<VideoCaptureBackend> {
            return std::make_unique<ScriptedCamera>();
        };
        DestroyVideoCaptureManager();
    }
    void TearDown() override
    {
        DestroyVideoCaptureManager();
        GetVideoCaptureBackendHooks() = m_PreviousHooks;
        s_Script = nullptr;
    }
    CameraScript m_Script;
    VideoCaptureBackendHooks m_PreviousHooks;
};

TEST_F(WebCamBindings, ScriptsListCamerasAndReadPixelsOnlyWhilePlaying)
{
    m_Script.names = {"Desk Camera", "Desk Camera"};
    EXPECT_EQ(RunVideoTest("Devices"), "2 [Desk Camera] 1 [Desk Camera 1] 1");
    EXPECT_EQ(RunVideoTest("MakeCamera"), "Desk Camera 64x48 15 Desk Camera 1 0 False 0 False Elsewhere 7.5 320x200");
    {
        KavriTestSupport::LogCapture log;
        EXPECT_EQ(RunVideoTest("PixelsWhileStopped"), "0,0,0,0 0 4 0 True");
        EXPECT_TRUE(log.Contains("Cannot get pixels when webcam is not running"));
        EXPECT_TRUE(log.Contains("Input color array length needs to match width * height, but 3 != 16 * 16"));
    }
    EXPECT_EQ(RunVideoTest("PlayCamera"), "True 64x48");
    m_Script.framesWaiting = 1;
    VideoTextures::UpdateAll();
    EXPECT_EQ(RunVideoTest("PixelsWhilePlaying"), "True 200,20,10,255 200,20,10,255 3072 200,20,10,255 True "
                                                  "200,20,10,255 4 200,20,10,255");
    EXPECT_EQ(RunVideoTest("StopCamera"), "False");
}

TEST_F(WebCamBindings, ACameraMadeWithoutANameOnAMachineWithoutCamerasNamesNone)
{
    EXPECT_EQ(RunVideoTest("Devices"), "0");
    EXPECT_EQ(RunVideoTest("CameraWithoutDevices"), "no camera available.");
}
} // namespace
