// The capture layer and web camera textures over a scripted back-end: the size search, frame
// rates, opening faults, polling with the stall check and reopening, the frame conversion with a
// padded stride, unique device names, the play, pause and stop lifecycle and disconnection.
#include <gtest/gtest.h>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include "External/V4L2/V4L2TestSource.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Textures/VideoCapture/VideoCaptureManager.h"
#include "Runtime/Textures/WebCamTexture.h"
#include "Runtime/PlayerManagers/UserAuthorization.h"
#include "Tests/Support/LogCapture.h"

using TextureTests::EnsureTextureClassesRegistered;

namespace
{
// A back-end whose devices, sizes, frames and failures the test sets; it records what it was
// asked. Frames are one blue-green-red-unused colour over the whole size.
struct FakeCaptureScript
{
    std::vector<std::string> names;
    // The nine numbers are the least, greatest and step of the width, the same for the height, the
    // subtype, and the shortest and longest frame interval in units of 100 ns. Here widths run
    // from 160 to 640 by 160 and heights from 120 to 480 by 120, so 320 x 240 is on offer.
    std::vector<VideoCaptureCapability> capabilities = {{160, 640, 160, 120, 480, 120, 7, 0, 10000000}};
    // Open reports this as the device's current size, independently of the capabilities.
    int currentWidth = 320, currentHeight = 240;
    bool failOpen = false;
    std::deque<int> reads; // results of ReadFrame in turn; 0 once empty
    // The channels differ from one another, so a swapped order in the conversion shows up in the
    // checks.
    uint8_t blue = 10, green = 20, red = 30;
    // What was asked.
    int opens = 0;
    int closes = 0;
    // The arguments of the latest Start, which show the size, subtype and interval the manager
    // settled on.
    int lastWidth = 0, lastHeight = 0;
    uint32_t lastSubtype = 0;
    int64_t lastInterval = 0;
};

// Keeps a reference to the script, not a copy, so a test can change failures and frames after the
// manager has taken ownership of the back-end. The script must therefore outlive the manager;
// tests that build their own manager declare the script first. The device index is ignored, so
// devices share one set of capabilities and one frame queue.
class FakeCaptureBackend final : public VideoCaptureBackend
{
public:
    explicit FakeCaptureBackend(FakeCaptureScript& script) : m_Script(script) {}

    std::vector<std::string> ListDevices() override { return m_Script.names; }
    bool Open(int, std::vector<VideoCaptureCapability>& capabilities, int& width, int& height,
              std::string& error) override
    {
        // Counted before the failure check, so a refused opening counts as well.
        ++m_Script.opens;
        if (m_Script.failOpen)
        {
            error = "/dev/video9: open failed: No such device";
            return false;
        }
        capabilities = m_Script.capabilities;
        width = m_Script.currentWidth;
        height = m_Script.currentHeight;
        return true;
    }
    // Accepts the requested size unchanged, although the references would let it answer with
    // another. The size is kept because ReadFrame receives only a bare pointer and must know how
    // many pixels to fill.
    bool Start(int, int& width, int& height, uint32_t subtype, int64_t interval, std::string&) override
    {
        m_Script.lastWidth = width;
        m_Script.lastHeight = height;
        m_Script.lastSubtype = subtype;
        m_Script.lastInterval = interval;
        m_Width = width;
        m_Height = height;
        return true;
    }
    // A positive result delivers a frame, 0 means none has arrived and a negative one is a fault
    // with its text in error. The buffer must hold 4 bytes for each pixel of the size given to
    // Start.
    int ReadFrame(int, uint8_t* bgrx, std::string& error) override
    {
        if (m_Script.reads.empty())
            return 0;
        const int result = m_Script.reads.front();
        m_Script.reads.pop_front();
        if (result < 0)
            error = "VIDIOC_DQBUF failed: No such device";
        if (result > 0)
            for (int i = 0; i < m_Width * m_Height; ++i)
            {
                bgrx[i * 4] = m_Script.blue;
                bgrx[i * 4 + 1] = m_Script.green;
                bgrx[i * 4 + 2] = m_Script.red;
                bgrx[i * 4 + 3] = 0;
            }
        return result;
    }
    void Close(int) override { ++m_Script.closes; }

private:
    FakeCaptureScript& m_Script;
    int m_Width = 0, m_Height = 0;
};

// The process-wide manager built over the fake back-end for one test, and put back afterwards;
// without the user's leave to use the web camera (the standalone player grants it at start).
class UngrantedWebCamTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTextureClassesRegistered();
        // The process-wide manager as a player starts it, before anything was granted: a test
        // that ran earlier in this process may have granted the web camera.
        UserAuthorizationManager& authorization = GetUserAuthorizationManager();
        // Destroying and rebuilding in place resets the state while the object keeps its address,
        // so the getter goes on returning the same, now fresh, manager.
        authorization.~UserAuthorizationManager();
        new (&authorization) UserAuthorizationManager();
        s_Script = &m_Script;
        m_PreviousHooks = GetVideoCaptureBackendHooks();
        // The lambda captures nothing and finds the current test's script through the static
        // pointer, which must be set before a back-end is created.
        GetVideoCaptureBackendHooks().createBackend = []() -> std::unique_ptr<VideoCaptureBackend> {
            return std::make_unique<FakeCaptureBackend>(*s_Script);
        };
        // Drops any manager built earlier over another back-end, so that the next use builds one
        // through the hook just set.
        DestroyVideoCaptureManager();
    }
    void TearDown() override
    {
        // The manager goes first, while the script its back-end refers to is still in place. Only
        // then are the hooks put back, so a later manager is built through the previous ones.
        DestroyVideoCaptureManager();
        GetVideoCaptureBackendHooks() = m_PreviousHooks;
        s_Script = nullptr;
    }

    // The devices the script lists, counted again as the script property "devices" does.
    void SetDevices(const std::vector<std::string>& names)
    {
        // The list itself is not needed here: the call is made for the recount, which has to
        // follow the change of names.
        m_Script.names = names;
        std::vector<WebCamDevice> listed;
        WebCamTexture::GetDeviceNames(listed, true);
    }

    // The fixture owns the texture and destroys it together with its other members, which happens
    // after TearDown. A test must not destroy the returned pointer itself.
    WebCamTexture* NewTexture(const std::string& device = std::string())
    {
        auto* texture = static_cast<WebCamTexture*>(Object::Produce(ClassID(WebCamTexture)));
        texture->SetDevice(device);
        m_Textures.emplace_back(texture, [](WebCamTexture* t) { DestroySingleObject(t); });
        return texture;
    }

    FakeCaptureScript m_Script;
    VideoCaptureBackendHooks m_PreviousHooks;
    std::vector<std::unique_ptr<WebCamTexture, void (*)(WebCamTexture*)>> m_Textures;
    static FakeCaptureScript* s_Script;
};

class WebCamTextureTest : public UngrantedWebCamTextureTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it rebuilds the authorization manager, which would wipe out
        // a grant made before it.
        UngrantedWebCamTextureTest::SetUp();
        GetUserAuthorizationManager().GrantWithoutRequest(kUserAuthorizationWebCam);
    }
};

FakeCaptureScript* UngrantedWebCamTextureTest::s_Script = nullptr;
} // namespace

TEST(VideoCaptureSizeSearch, ExactSizesWinThenTheNearestPairThenNothing)
{
    const VideoCaptureCapability coarse = {100, 300, 100, 100, 300, 100, 1, 200000, 400000};
    const VideoCaptureCapability fine = {640, 640, 1, 480, 480, 1, 2, 333333, 333333};
    // A step of 0 makes no size selectable, even though 320 x 240 lies inside the range. The
    // choice then comes back as -1 x -1 with subtype 0 and interval -1.
    const VideoCaptureCapability flat = {0, 640, 0, 0, 480, 0, 3, 0, 0};
    struct Case
    {
        const char* name;
        std::vector<VideoCaptureCapability> capabilities;
        int wantedWidth, wantedHeight;
        int64_t interval;
        int width, height;
        uint32_t subtype;
        int64_t chosenInterval;
    };
    // For 290 x 210 the nearest candidates are 300 x 200, off by 10 + 10 = 20, and 640 x 480, off
    // by 350 + 270 = 620, so the first wins. Its wanted interval of 500000 is cut to the longest
    // offered, 400000, just as 100000 is raised to 200000 in the first row.
    const Case cases[] = {
        {"0 x 0: the first one's largest", {coarse, fine}, 0, 0, 100000, 300, 300, 1, 200000},
        {"offered exactly", {coarse, fine}, 640, 480, -1, 640, 480, 2, 333333},
        {"nearest by the sum of differences", {coarse, fine}, 290, 210, 500000, 300, 200, 1, 400000},
        {"ties go to the earlier", {{0, 0, 1, 0, 0, 1, 4, 0, 0}, {20, 20, 1, 0, 0, 1, 5, 0, 0}}, 10, 0, 0, 0, 0, 4, 0},
        {"granularity 0 is never chosen", {flat}, 320, 240, -1, -1, -1, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // In the tie row the widths 0 and 20 are both 10 away from the wanted 10, and the entry
        // listed first is kept.
        const VideoCaptureSizeChoice choice =
            PickCaptureSize(c.capabilities, c.wantedWidth, c.wantedHeight, c.interval);
        EXPECT_EQ(c.width, choice.width);
        EXPECT_EQ(c.height, choice.height);
        EXPECT_EQ(c.subtype, choice.subtype);
        EXPECT_EQ(c.chosenInterval, choice.frameInterval);
    }
}

TEST(VideoCaptureDevices, FrameRatesOpeningFaultsAndSecondSizing)
{
    FakeCaptureScript script;
    script.names = {"Cam A", "Cam B"};
    VideoCaptureManager manager(std::make_unique<FakeCaptureBackend>(script));
    EXPECT_EQ(2, manager.EnumerateDevices());
    EXPECT_STREQ("Cam B", manager.DeviceNameAt(1));
    EXPECT_EQ(nullptr, manager.DeviceNameAt(20));

    // The interval is 10000000 divided by the rate, in whole units, so 30 frames per second become
    // 333333. A rate of 0 is stored as -1, which asks for no particular interval.
    manager.SetRequestedFrameRate(0, 30);
    EXPECT_EQ(333333, manager.GetRecord(0).frameInterval);
    manager.SetRequestedFrameRate(1, 0);
    EXPECT_EQ(-1, manager.GetRecord(1).frameInterval);

    KavriTestSupport::LogCapture log;
    EXPECT_FALSE(manager.OpenDeviceWithSize(3, 0, 0));
    EXPECT_TRUE(log.Contains("Device 3 not found - you have 2 devices available"));
    ASSERT_TRUE(manager.OpenDeviceWithSize(0, 320, 240));
    EXPECT_EQ(320, manager.CaptureWidth(0));
    EXPECT_EQ(240, manager.CaptureHeight(0));
    // The rate requested before opening is what reaches the back-end, since 333333 lies within the
    // 0 to 10000000 the script offers.
    EXPECT_EQ(333333, script.lastInterval);
    EXPECT_FALSE(manager.OpenDeviceWithSize(0, 320, 240));
    EXPECT_TRUE(log.Contains("Can't setup, device 0 is currently being used"));

    // Closing replaces the whole record, so the requested frame rate goes with it and has to be
    // set again for the next opening.
    manager.CloseDevice(0);
    EXPECT_FALSE(manager.GetRecord(0).ready);
    EXPECT_EQ(-1, manager.GetRecord(0).frameInterval) << "a fresh record";
    script.failOpen = true;
    EXPECT_FALSE(manager.OpenDeviceWithSize(1, 0, 0));
    EXPECT_TRUE(log.Contains("ERROR - Could not find specified video device: /dev/video9: open failed"));
    EXPECT_FALSE(manager.GetRecord(1).setupStarted) << "the failed record is replaced";

    // A record on its own, without a manager. The first call fixes 4 x 2 at 4 bytes per pixel, 32
    // bytes; the second is logged and changes neither the width nor the byte count.
    VideoCaptureDevice record;
    record.AllocateFrameBuffers(4, 2);
    record.AllocateFrameBuffers(8, 8);
    EXPECT_TRUE(log.Contains("Error camera size should not be set more than once"));
    EXPECT_EQ(4, record.width);
    EXPECT_EQ(32u, record.frameBytes);
}

TEST(VideoCaptureDevices, FramesAreConvertedIntoPaddedRowsKeepingAlpha)
{
    FakeCaptureScript script;
    script.names = {"Cam"};
    // Equal limits leave 2 x 2 as the single size, which keeps the expected bytes short enough to
    // write out.
    script.capabilities = {{2, 2, 1, 2, 2, 1, 7, 0, 0}};
    script.reads = {1, 1};
    VideoCaptureManager manager(std::make_unique<FakeCaptureBackend>(script));
    ASSERT_TRUE(manager.OpenDeviceWithSize(0, 2, 2));
    EXPECT_EQ(0, manager.PollNewFrame(1)) << "a slot without a device";
    EXPECT_EQ(1, manager.PollNewFrame(0));
    EXPECT_EQ(1, manager.PollNewFrame(0)) << "the frame waits until copied; the next one is not read";
    // One scripted result is left, which proves that the second poll did not go to the back-end.
    EXPECT_EQ(1u, script.reads.size());

    // Rows are 12 bytes apart but carry only 2 pixels, 8 bytes. The 0xEE filling shows which bytes
    // the copy leaves alone.
    std::vector<uint8_t> destination(3 * 4 * 2, 0xEE);
    ASSERT_TRUE(manager.CopyLatestFrame(0, destination.data(), 3 * 4));
    // Blue, green, red, unused becomes alpha, red, green, blue. Alpha is not written, so it stays
    // 0xEE, as do the 4 padding bytes at the end of each row.
    const std::vector<uint8_t> row = {0xEE, 30, 20, 10, 0xEE, 30, 20, 10, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(row, std::vector<uint8_t>(destination.begin(), destination.begin() + 12));
    EXPECT_EQ(row, std::vector<uint8_t>(destination.begin() + 12, destination.end()));
    // The copy above used up the frame, and no poll has read another since.
    EXPECT_FALSE(manager.CopyLatestFrame(0, destination.data(), 12)) << "no new frame";
}

TEST(VideoCaptureDevices, AStalledDeviceIsReopenedAndAFailedReopenAnswersMinusOne)
{
    FakeCaptureScript script;
    script.names = {"Cam"};
    VideoCaptureManager manager(std::make_unique<FakeCaptureBackend>(script));
    ASSERT_TRUE(manager.OpenDeviceWithSize(0, 320, 240));
    script.reads = {1};
    EXPECT_EQ(1, manager.PollNewFrame(0));
    std::vector<uint8_t> frame(320 * 240 * 4);
    ASSERT_TRUE(manager.CopyLatestFrame(0, frame.data(), 320 * 4));
    // Nothing arrives any more: the reopen waits for more than 400 polls in all and 61 without a frame.
    int polls = 1;
    // The script has no results left, so each read answers 0. The bound of 1000 ends the loop if
    // the device is not reopened.
    while (script.opens == 1 && polls < 1000)
    {
        // The poll that reopens the device answers 0 as well, because the reopening succeeds.
        EXPECT_EQ(0, manager.PollNewFrame(0));
        ++polls;
    }
    EXPECT_EQ(2, script.opens);
    // One poll with a frame and 401 without. The 61 empty polls are reached long before that, so
    // here the total is what decides.
    EXPECT_EQ(402, polls);
    EXPECT_TRUE(manager.GetRecord(0).ready);
    EXPECT_EQ(320, manager.GetRecord(0).wantedWidth) << "the reopen asks for the size it had";

    // A device that fails outright is reopened at once; when that fails the poll answers -1.
    KavriTestSupport::LogCapture log;
    // The read fault starts the reopening and the refused open makes it fail; the stall counts
    // play no part.
    script.reads = {-1};
    script.failOpen = true;
    EXPECT_EQ(-1, manager.PollNewFrame(0));
    EXPECT_TRUE(log.Contains("Error reading from camera: VIDIOC_DQBUF failed"));
    EXPECT_FALSE(manager.GetRecord(0).ready);
}

TEST_F(UngrantedWebCamTextureTest, PlayWithoutTheUsersLeaveOpensNothingUntilItIsGranted)
{
    UserAuthorizationManager& authorization = GetUserAuthorizationManager();
    ASSERT_FALSE(authorization.HasUserAuthorization(kUserAuthorizationWebCam)) << "a fresh manager has granted nothing";
    SetDevices({"Cam"});
    WebCamTexture* texture = NewTexture("Cam");
    {
        KavriTestSupport::LogCapture log;
        texture->Play();
        EXPECT_TRUE(log.Contains("Cannot use web cam, since the user has not authorized this!")) << log.Text();
    }
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_EQ(0, m_Script.opens);
    // The request has to exist before it can be answered. Release then gives up the reference the
    // test received with it.
    UserAuthorizationOperation* request = authorization.RequestUserAuthorization(kUserAuthorizationWebCam);
    authorization.ReplyToUserAuthorizationRequest(true);
    request->Release();
    texture->Play();
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_EQ(1, m_Script.opens);
}

TEST_F(WebCamTextureTest, DuplicateNamesGetNumbersAndNameTheirOwnDevice)
{
    SetDevices({"Cam", "Cam", "Cam", "Other"});
    std::vector<WebCamDevice> devices;
    WebCamTexture::GetDeviceNames(devices, true);
    ASSERT_EQ(4u, devices.size());
    EXPECT_EQ("Cam", devices[0].name);
    EXPECT_EQ("Cam 1", devices[1].name);
    // "Cam 1" is taken by the second device, so the third gets a further number after that name
    // instead of becoming "Cam 2".
    EXPECT_EQ("Cam 1 2", devices[2].name);
    EXPECT_EQ("Other", devices[3].name);
    EXPECT_EQ(1, devices[0].flags);

    WebCamTexture* texture = NewTexture("Cam 1");
    texture->Play();
    EXPECT_TRUE(texture->IsPlaying());
    // The numbered name leads to the second of three cameras that the back-end itself lists under
    // one name.
    EXPECT_EQ(1, texture->GetDeviceIndex().value_or(-2));
}

TEST_F(WebCamTextureTest, MissingDevicesAndHeldDevicesLeaveTheTextureIdle)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> devices;
        const char* device;
        const char* message;
    };
    const Case cases[] = {
        {"no device",
         {},
         "",
         "No available webcams are found. Either there is no webcam connected, or they are all in use by other "
         "applications (like Skype)."},
        {"unknown name", {"Cam"}, "Cma", "Cannot find webcam device Cma."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetDevices(c.devices);
        WebCamTexture* texture = NewTexture(c.device);
        KavriTestSupport::LogCapture log;
        texture->Play();
        EXPECT_FALSE(texture->IsPlaying());
        EXPECT_FALSE(texture->IsCapturing());
        // -1 has to be stored as the index: an optional without a value would give -2 and fail the
        // check.
        EXPECT_EQ(-1, texture->GetDeviceIndex().value_or(-2));
        EXPECT_TRUE(log.Contains(c.message)) << log.GetText();
    }

    SetDevices({"Cam"});
    WebCamTexture* first = NewTexture();
    // Holds device 0 for the rest of the test, so the second texture finds the camera listed but
    // in use.
    first->Play();
    ASSERT_TRUE(first->IsPlaying());
    WebCamTexture* second = NewTexture("Cam");
    KavriTestSupport::LogCapture log;
    second->Play();
    EXPECT_TRUE(log.Contains("Can't setup, device 0 is currently being used"));
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_EQ(-1, second->GetDeviceIndex().value_or(-2));
}

TEST_F(WebCamTextureTest, PauseKeepsTheDeviceStopClosesItAndFramesReachTheBuffer)
{
    SetDevices({"Cam"});
    // Equal limits leave 4 x 2 as the single size, so the texture gets it whatever size it asks
    // for.
    m_Script.capabilities = {{4, 4, 1, 2, 2, 1, 7, 0, 0}};
    WebCamTexture* texture = NewTexture();
    texture->SetRequestedFPS(0.5f);
    texture->Play();
    ASSERT_TRUE(texture->IsCapturing());
    EXPECT_EQ(-1, m_Script.lastInterval) << "0.5 frames per second truncates to none";
    EXPECT_EQ(4, texture->GetVideoWidth());
    // The buffer is read as 32-bit values here. On a little-endian machine 255 is the bytes 255,
    // 0, 0, 0: full alpha and no red, green or blue.
    EXPECT_EQ(255u, texture->GetVideoBuffer()[0]) << "opaque black before the first frame";

    m_Script.reads = {1};
    // Update polls the device and copies the frame into the buffer, so the scripted frame must be
    // queued before it.
    texture->Update();
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    const uint8_t* pixel = reinterpret_cast<const uint8_t*>(texture->GetVideoBuffer());
    EXPECT_EQ(255, pixel[0]) << "alpha kept";
    EXPECT_EQ(30, pixel[1]);
    EXPECT_EQ(20, pixel[2]);
    EXPECT_EQ(10, pixel[3]);

    texture->Pause();
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_TRUE(texture->IsCapturing());
    texture->Play();
    EXPECT_EQ(1, m_Script.opens) << "resumed without reopening";

    texture->Stop();
    EXPECT_FALSE(texture->IsCapturing());
    EXPECT_EQ(nullptr, texture->GetVideoBuffer());
    // One close in all, so the Pause earlier left the device open.
    EXPECT_EQ(1, m_Script.closes);
    texture->Play();
    EXPECT_EQ(2, m_Script.opens) << "the next Play opens the device anew";
}

TEST_F(WebCamTextureTest, ADisconnectedCameraStopsTheTexture)
{
    SetDevices({"Cam"});
    WebCamTexture* texture = NewTexture();
    texture->Play();
    ASSERT_TRUE(texture->IsPlaying());
    // The failed read makes the manager try to reopen the device, and failOpen makes that fail
    // too. Together they give the poll the answer -1, on which the texture stops itself.
    m_Script.reads = {-1};
    m_Script.failOpen = true;
    KavriTestSupport::LogCapture log;
    texture->Update();
    EXPECT_TRUE(log.Contains("Error capturing camera feed. Maybe the camera has been disconnected?"));
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_FALSE(texture->IsCapturing());
    // Stopping leaves the texture usable: once the device can be opened again, Play starts it as
    // before.
    m_Script.failOpen = false;
    texture->Play();
    EXPECT_TRUE(texture->IsPlaying());
}

// The Video4Linux2 back-end over its layer's test source, the real path below the manager: the
// size it settles on from the wanted one, the frame interval, and frame 0's colour bars (band b of
// 8 in bar colour b: white, yellow, cyan, green, magenta, red, blue, black) in alpha-red-green-blue.
TEST(VideoCaptureV4L2, TheTestSourceOpensAtTheNearestSizeAndHandsOverItsFirstFrame)
{
    struct SizeCase
    {
        int wantedWidth, wantedHeight, width, height;
    };
    // 64 x 48 is met exactly, 15 x 9 goes to 16 x 16, and 0 x 0 leaves the choice to the size
    // search, which settles on 1920 x 1080.
    const SizeCase cases[] = {{64, 48, 64, 48}, {15, 9, 16, 16}, {0, 0, 1920, 1080}};
    const uint8_t bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    // The source must be on before a manager lists its devices. It is switched off at the end so
    // that later tests do not find it among theirs.
    V4L2::EnableTestSource(true);
    for (const SizeCase& c : cases)
    {
        // A new manager for each size starts with fresh records, so the frame rate is requested
        // again each time.
        VideoCaptureManager manager(CreateV4L2VideoCaptureBackend());
        const int count = manager.EnumerateDevices();
        ASSERT_GE(count, 1);
        const int index = count - 1; // after any real camera
        EXPECT_STREQ("Kavri Test Source", manager.DeviceNameAt(index));
        manager.SetRequestedFrameRate(index, 30);
        ASSERT_TRUE(manager.OpenDeviceWithSize(index, c.wantedWidth, c.wantedHeight));
        ASSERT_EQ(c.width, manager.CaptureWidth(index)) << c.wantedWidth << " x " << c.wantedHeight;
        ASSERT_EQ(c.height, manager.CaptureHeight(index)) << c.wantedWidth << " x " << c.wantedHeight;
        EXPECT_EQ(333333, manager.GetRecord(index).frameInterval);
        ASSERT_EQ(1, manager.PollNewFrame(index)) << "frame 0 is due as capture starts";
        // 0xAA marks the alpha bytes, which the copy must leave alone. The rows are packed, so the
        // stride is width times 4.
        std::vector<uint8_t> argb(size_t(c.width) * size_t(c.height) * 4, 0xAA);
        ASSERT_TRUE(manager.CopyLatestFrame(index, argb.data(), c.width * 4));
        // The first and the last row are both sampled, because a wrong stride would leave the
        // first row intact and shift the last.
        for (int band = 0; band < 8; ++band)
            for (const int y : {0, c.height - 1})
            {
                // Half a band is width / 16. At width 64 band 3 covers 24 to 31 and is sampled at
                // 24 + 4 = 28; at width 16 a band is 2 pixels wide and band 3 is sampled at 6 + 1
                // = 7.
                const int x = band * c.width / 8 + c.width / 16; // the band's middle
                const uint8_t* pixel = &argb[(size_t(y) * size_t(c.width) + size_t(x)) * 4];
                EXPECT_EQ(0xAA, pixel[0]) << "alpha is kept";
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_EQ(bars[band][channel], pixel[1 + channel])
                        << c.width << " x " << c.height << ": channel " << channel << " of (" << x << ", " << y << ")";
            }
        manager.CloseDevice(index);
    }
    V4L2::EnableTestSource(false);
}
