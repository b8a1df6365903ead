// The remote screen between two processes: the test's child plays the other process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/Windows/Screen/NScreen.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Player/ScreenManager.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
// The player's side: a screen of 4 x 2 pixels that records the switches the other process asks
// for, and a device whose read-back numbers the pixels.
class RemoteViewedScreen : public ScreenManager
{
public:
    RemoteViewedScreen() { SetSizeFromFloats(4.0f, 2.0f); }
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        switches.push_back({width, height, fullscreen, refreshRate});
        return true;
    }
    struct Switch
    {
        int width, height;
        bool fullscreen;
        int refreshRate;
    };
    std::vector<Switch> switches;
};

class RemoteViewedPlatform : public PlatformServices
{
public:
    ScreenManager* CreateScreenManager() override { return new RemoteViewedScreen; }
};

class NumberedPixelsDevice : public NullGfxDevice
{
public:
    bool CaptureScreenshot(int, int, int width, int height, uint8_t* rgba) override
    {
        for (int i = 0; i < width * height; ++i)
        {
            rgba[4 * i + 0] = static_cast<uint8_t>(i);
            rgba[4 * i + 1] = 0x11;
            rgba[4 * i + 2] = 0x22;
            rgba[4 * i + 3] = 0; // the bridge makes it opaque
        }
        return true;
    }
};

// The other process: creates the block, writes what it wants and waits for the player's frame.
// Exit code 0 when the pixels it got back are the expected ones.
[[noreturn]] void RunRemoteScreen(int id, int readyFd, int goFd)
{
    NScreenSharedMem block(("KavriRemoteGameNScreen" + std::to_string(id)).c_str(), kNScreenPixelAreaSize, true);
    if (!block.Open() || !block.Lock())
        _exit(10);
    block.Write(NScreenOffsets::kWantedWidth, 4);
    block.Write(NScreenOffsets::kWantedHeight, 2);
    block.Write(NScreenOffsets::kMouseX, 100);
    block.Write(NScreenOffsets::kMouseY, 50);
    block.Write(NScreenOffsets::kMouseButton, 1);
    block.Write(NScreenOffsets::kMouseButtonState, 0);
    const int keys[][2] = {{97, 4}, {98, 5}, {99, 9}};
    for (int i = 0; i < 3; ++i)
    {
        block.Write(NScreenOffsets::kKeyCodes + 4 * i, keys[i][0]);
        block.Write(NScreenOffsets::kKeyTypes + 4 * i, keys[i][1]);
    }
    block.Write(NScreenOffsets::kKeyCount, 3);
    block.Write(NScreenOffsets::kResetRequest, 1);
    block.Unlock();
    char byte = 1;
    (void)!write(readyFd, &byte, 1);
    (void)!read(goFd, &byte, 1); // the player's frame has run
    if (!block.Lock())
        _exit(11);
    const uint8_t* pixels = block.GetPixels();
    for (int i = 0; i < 8; ++i)
    {
        if (pixels[4 * i] != i || pixels[4 * i + 1] != 0x11 || pixels[4 * i + 3] != 255)
            _exit(12);
    }
    const bool cleared = block.Read(NScreenOffsets::kKeyCount) == 0 && block.Read(NScreenOffsets::kResetRequest) == 0 &&
                         block.Read(NScreenOffsets::kMouseButtonState) == 2;
    block.Unlock();
    (void)!write(readyFd, &byte, 1);
    (void)!read(goFd, &byte, 1); // the player has closed its side
    _exit(cleared ? 0 : 13);
}

class NScreen : public ::testing::Test
{
protected:
    NScreen()
    {
        InstallPlatformServices(&m_Platform);
        CreateScreenManager();
        SetGfxDevice(&m_Device);
    }
    ~NScreen() override
    {
        SetGfxDevice(nullptr);
        DestroyScreenManager();
        InstallPlatformServices(nullptr);
    }
    std::vector<RemoteViewedScreen::Switch>& Switches()
    {
        return static_cast<RemoteViewedScreen&>(GetScreenManager()).switches;
    }

    RemoteViewedPlatform m_Platform;
    NumberedPixelsDevice m_Device;
};
} // namespace

TEST_F(NScreen, AFrameAndTheInputStateRoundTripBetweenTwoProcesses)
{
    const int id = 7000 + getpid() % 1000;
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    if (child == 0)
        RunRemoteScreen(id, ready[1], go[0]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);

    NScreenConnection bridge;
    ASSERT_TRUE(bridge.Open(id));
    bridge.Update();
    // The wanted size is the screen's: the screen is read back, nothing is switched.
    EXPECT_TRUE(Switches().empty());

    byte = 1;
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    bridge.Close();
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(NScreen, OutOfRangeCountsAndSizesAreClampedToTheBlock)
{
    const std::string name = "KavriRemoteGameNScreen" + std::to_string(8000 + getpid() % 1000);
    NScreenSharedMem other(name.c_str(), kNScreenPixelAreaSize, true);
    ASSERT_TRUE(other.Open());
    struct stat info;
    const int fd = shm_open(("/" + name).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fstat(fd, &info), 0);
    close(fd);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A size whose image could not fit, and far more key events than the arrays hold.
    other.Write(NScreenOffsets::kWantedWidth, 100000);
    other.Write(NScreenOffsets::kWantedHeight, 100000);
    other.Write(NScreenOffsets::kKeyCount, 1 << 30);
    other.Write(NScreenOffsets::kMouseButtonState, 2);
    for (int i = 0; i < kNScreenMaxKeyEvents; ++i)
        other.Write(NScreenOffsets::kKeyTypes + 4 * i, 4);

    NScreenConnection bridge;
    ASSERT_TRUE(bridge.Open(std::stoi(name.substr(strlen("KavriRemoteGameNScreen")))));
    bridge.Update();
    // One windowed switch at the display's default rate, to a size whose image fits the block.
    ASSERT_EQ(Switches().size(), 1u);
    EXPECT_LE(static_cast<int64_t>(Switches()[0].width) * Switches()[0].height * 4, kNScreenPixelAreaSize);
    EXPECT_FALSE(Switches()[0].fullscreen);
    EXPECT_EQ(Switches()[0].refreshRate, 0);
    EXPECT_EQ(other.Read(NScreenOffsets::kKeyCount), 0);
}

TEST_F(NScreen, ABlockOwnedByAnotherUserOrOpenToOthersIsRefused)
{
    const std::string name = "/KavriRemoteGameNScreen" + std::to_string(9000 + getpid() % 1000);
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    fchmod(fd, 0666);
    close(fd);
    NScreenConnection bridge;
    EXPECT_FALSE(bridge.Open(std::stoi(name.substr(strlen("/KavriRemoteGameNScreen")))));
    EXPECT_FALSE(bridge.IsOpen());
    shm_unlink(name.c_str());
}

namespace
{
bool SharedObjectExists(const std::string& name)
{
    const int fd = shm_open(("/" + name).c_str(), O_RDONLY, 0);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

bool SemaphoreExists(const std::string& name)
{
    struct stat info;
    return stat(("/dev/shm/sem." + name + ".lock").c_str(), &info) == 0;
}
} // namespace

TEST_F(NScreen, ThePlayerRemovesWhatItMadeAndLeavesThePeersBlock)
{
    const int id = 10000 + getpid() % 1000;
    const std::string name = "KavriRemoteGameNScreen" + std::to_string(id);
    {
        // No peer: the player makes the block and its lock, and removes both when it closes.
        NScreenConnection bridge;
        ASSERT_TRUE(bridge.Open(id));
        EXPECT_TRUE(SharedObjectExists(name));
        EXPECT_TRUE(SemaphoreExists(name));
        bridge.Close();
        EXPECT_FALSE(SharedObjectExists(name));
        EXPECT_FALSE(SemaphoreExists(name));
    }
    {
        // The peer's block and lock outlive the player's connection.
        NScreenSharedMem peer(name.c_str(), kNScreenPixelAreaSize, true);
        ASSERT_TRUE(peer.Open());
        NScreenConnection bridge;
        ASSERT_TRUE(bridge.Open(id));
        bridge.Close();
        EXPECT_TRUE(SharedObjectExists(name));
        EXPECT_TRUE(SemaphoreExists(name));
        peer.Close();
        EXPECT_FALSE(SharedObjectExists(name));
    }
}

TEST_F(NScreen, APeerThatShrinksTheBlockCostsFramesNotTheProcess)
{
    const std::string name = "KavriRemoteGameNScreen" + std::to_string(11000 + getpid() % 1000);
    NScreenSharedMem peer(name.c_str(), kNScreenPixelAreaSize, true);
    ASSERT_TRUE(peer.Open());
    peer.Write(NScreenOffsets::kWantedWidth, 4);
    peer.Write(NScreenOffsets::kWantedHeight, 2);
    peer.Write(NScreenOffsets::kKeyCount, 3);
    NScreenConnection bridge;
    ASSERT_TRUE(bridge.Open(std::stoi(name.substr(strlen("KavriRemoteGameNScreen")))));

    const int fd = shm_open(("/" + name).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ConsoleCapture log;
    for (off_t size : {off_t(0), off_t(kNScreenHeaderSize), off_t(kNScreenHeaderSize + 16)})
    {
        ASSERT_EQ(ftruncate(fd, size), 0);
        bridge.Update(); // would fault on the first byte past the end
    }
    EXPECT_EQ(log.Text(), "NScreenSharedMem: the block \"/" + name + "\" is smaller than " +
                              std::to_string(kNScreenHeaderSize + kNScreenPixelAreaSize) +
                              " bytes; its frames are skipped\n");

    // Back to its size, the exchange resumes.
    ASSERT_EQ(ftruncate(fd, kNScreenHeaderSize + kNScreenPixelAreaSize), 0);
    close(fd);
    peer.Write(NScreenOffsets::kWantedWidth, 4);
    peer.Write(NScreenOffsets::kWantedHeight, 2);
    peer.Write(NScreenOffsets::kKeyCount, 3);
    bridge.Update();
    EXPECT_TRUE(Switches().empty());
    EXPECT_EQ(peer.Read(NScreenOffsets::kKeyCount), 0);
    EXPECT_EQ(peer.GetPixels()[3], 255);
}

namespace
{
// A peer that cuts the block to nothing in the middle of the player's frame, without the lock:
// while the screen is read back, or while the screen switches to the wanted size. With the first
// page of a mapping gone, any touch of it would fault.
class ShrinkingPeer
{
public:
    explicit ShrinkingPeer(const std::string& name) : m_Fd(shm_open(("/" + name).c_str(), O_RDWR, 0)) {}
    ~ShrinkingPeer()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    ShrinkingPeer(const ShrinkingPeer&) = delete;
    ShrinkingPeer& operator=(const ShrinkingPeer&) = delete;
    bool IsOpen() const { return m_Fd >= 0; }
    void CutToNothing() { shrunk = ftruncate(m_Fd, 0) == 0; }
    bool shrunk = false;

private:
    int m_Fd;
};

ShrinkingPeer* s_ShrinkingPeer = nullptr;

class ShrinkWhileReadingBackDevice : public NumberedPixelsDevice
{
public:
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override
    {
        s_ShrinkingPeer->CutToNothing();
        return NumberedPixelsDevice::CaptureScreenshot(x, y, width, height, rgba);
    }
};

class ShrinkWhileSwitchingScreen : public RemoteViewedScreen
{
public:
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        s_ShrinkingPeer->CutToNothing();
        return RemoteViewedScreen::SetResolutionImmediate(width, height, fullscreen, refreshRate);
    }
};

class ShrinkWhileSwitchingPlatform : public PlatformServices
{
public:
    ScreenManager* CreateScreenManager() override { return new ShrinkWhileSwitchingScreen; }
};
} // namespace

TEST_F(NScreen, APeerThatShrinksTheBlockInTheMiddleOfAFrameCostsThatFrame)
{
    const int id = 12000 + getpid() % 1000;
    const std::string name = "KavriRemoteGameNScreen" + std::to_string(id);
    ShrinkWhileReadingBackDevice shrinkWhileReadingBack;
    ShrinkWhileSwitchingPlatform shrinkWhileSwitching;
    // Whether the frame switches the screen to another size instead of reading it back.
    for (const bool wantsOtherSize : {false, true})
    {
        SCOPED_TRACE(wantsOtherSize ? "cut while switching" : "cut while reading back");
        if (wantsOtherSize)
        {
            SetGfxDevice(nullptr);
            DestroyScreenManager();
            InstallPlatformServices(&shrinkWhileSwitching);
            CreateScreenManager();
        }
        else
        {
            SetGfxDevice(&shrinkWhileReadingBack);
        }
        NScreenSharedMem peer(name.c_str(), kNScreenPixelAreaSize, true);
        ASSERT_TRUE(peer.Open());
        peer.Write(NScreenOffsets::kWantedWidth, wantsOtherSize ? 8 : 4);
        peer.Write(NScreenOffsets::kWantedHeight, 2);
        peer.Write(NScreenOffsets::kKeyCount, 3);
        NScreenConnection bridge;
        ASSERT_TRUE(bridge.Open(id));
        ShrinkingPeer shrinking(name);
        ASSERT_TRUE(shrinking.IsOpen());
        s_ShrinkingPeer = &shrinking;

        ConsoleCapture log;
        bridge.Update(); // faulted on the first byte touched past the end
        EXPECT_TRUE(shrinking.shrunk);
        bridge.Update(); // the next frame finds the block short and skips it
        EXPECT_NE(log.Text().find("is smaller than"), std::string::npos) << log.Text();
        s_ShrinkingPeer = nullptr;

        SetGfxDevice(&m_Device);
        DestroyScreenManager();
        InstallPlatformServices(&m_Platform);
        CreateScreenManager();
    }
}
