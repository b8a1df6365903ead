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
#include "Platform/Windows/NScreen.h"

namespace
{
struct KeyEvent
{
    int key;
    bool down;
};
std::vector<KeyEvent> g_Keys;
std::vector<std::pair<int, int>> g_Resolutions;
float g_MouseX, g_MouseY, g_DeltaX, g_DeltaY;
int g_Resets;
int g_ScreenW = 4, g_ScreenH = 2;

void ScreenRect(int& x, int& y, int& width, int& height)
{
    x = y = 0;
    width = g_ScreenW;
    height = g_ScreenH;
}
void SetResolution(int width, int height)
{
    g_Resolutions.emplace_back(width, height);
}
bool ReadScreen(int, int, int width, int height, uint8_t* rgba)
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
void SetKey(int key, bool down)
{
    g_Keys.push_back({key, down});
}
void SetMouse(float x, float y, float dx, float dy, float, float)
{
    g_MouseX = x;
    g_MouseY = y;
    g_DeltaX = dx;
    g_DeltaY = dy;
}
void ResetInput()
{
    ++g_Resets;
}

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
        NScreenHooks hooks;
        hooks.getScreenRect = &ScreenRect;
        hooks.setResolution = &SetResolution;
        hooks.readScreen = &ReadScreen;
        hooks.setKey = &SetKey;
        hooks.setMouse = &SetMouse;
        hooks.resetInput = &ResetInput;
        SetNScreenHooks(hooks);
        g_Keys.clear();
        g_Resolutions.clear();
        g_Resets = 0;
    }
    ~NScreen() override { SetNScreenHooks(NScreenHooks()); }
};
} // namespace

TEST_F(NScreen, AFrameAndKeyEventsRoundTripBetweenTwoProcesses)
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
    // The mouse button (key 323 + 1), then the key events of types 4 and 5; type 9 is dropped.
    ASSERT_EQ(g_Keys.size(), 3u);
    EXPECT_EQ(g_Keys[0].key, 324);
    EXPECT_TRUE(g_Keys[0].down);
    EXPECT_EQ(g_Keys[1].key, 97);
    EXPECT_TRUE(g_Keys[1].down);
    EXPECT_EQ(g_Keys[2].key, 98);
    EXPECT_FALSE(g_Keys[2].down);
    EXPECT_EQ(g_MouseX, 100.0f);
    EXPECT_EQ(g_DeltaY, 50.0f);
    EXPECT_EQ(g_Resets, 1);
    EXPECT_TRUE(g_Resolutions.empty());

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
    EXPECT_EQ(g_Keys.size(), static_cast<size_t>(kNScreenMaxKeyEvents));
    ASSERT_EQ(g_Resolutions.size(), 1u);
    EXPECT_LE(static_cast<int64_t>(g_Resolutions[0].first) * g_Resolutions[0].second * 4, kNScreenPixelAreaSize);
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
