// The real kavri-player process with a window on a virtual X server: the start-up resolution
// from the command line, full screen over the monitor, batch mode with no window even where a
// display exists, and a remote screen whose frame exchange runs every frame.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <semaphore.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/Support/VirtualXServer.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kStartBound(60);
constexpr std::chrono::seconds kExitBound(30);
// The product name of the test game, which titles its window.
const char* const kWindowTitle = "Hierarchy";
const int kScreenWidth = 1280, kScreenHeight = 1024;

class PlayerWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirtualXServer::Available())
            GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        m_Folder =
            fs::path(KAVRI_END_TO_END_WORK_FOLDER) / (std::string(test->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        m_Player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, m_Folder.string(), "Orbit");
        ASSERT_FALSE(m_Player.empty());
        std::string output;
        ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_END_TO_END_GAME,
                                  (m_Folder / "Orbit_Data").string(), output))
            << output;
        m_Server = std::make_unique<VirtualXServer>(kScreenWidth, kScreenHeight);
        ASSERT_TRUE(m_Server->Started());
        // The player's preferences live in the test's folder, so no run sees another's.
        setenv("XDG_CONFIG_HOME", (m_Folder / "config").c_str(), 1);
        setenv("DISPLAY", m_Server->Display().c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("DISPLAY");
        unsetenv("XDG_CONFIG_HOME");
        m_Server.reset();
        if (!HasFailure())
            fs::remove_all(m_Folder);
    }

    // Starts the player with its log on standard output and waits for its first frame.
    void StartPlayer(PlayerProcess& player, std::vector<std::string> arguments)
    {
        arguments.push_back("-nolog");
        ASSERT_TRUE(player.Start(m_Player, arguments)) << player.Output();
        ASSERT_TRUE(player.WaitForOutput("First frame completed", kStartBound)) << player.Output();
    }

    // The window's geometry once it is the expected one, or what the server reports when the
    // bound passes.
    VirtualXServer::Geometry WaitForWindow(const VirtualXServer::Geometry& expected)
    {
        VirtualXServer::Geometry seen;
        for (int i = 0; i < 250; ++i)
        {
            seen = m_Server->WindowGeometry(kWindowTitle);
            if (seen == expected)
                break;
            usleep(20 * 1000);
        }
        return seen;
    }

    fs::path m_Folder;
    std::string m_Player;
    std::unique_ptr<VirtualXServer> m_Server;
};

// The block and lock of a remote screen, made as the other process makes them.
class RemoteScreenBlock
{
public:
    explicit RemoteScreenBlock(int id) : m_Name("/KavriRemoteGameNScreen" + std::to_string(id))
    {
        const int fd = shm_open(m_Name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0 || ftruncate(fd, kSize) != 0)
            return;
        void* view = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        m_View = view != MAP_FAILED ? static_cast<int32_t*>(view) : nullptr;
        m_Lock = sem_open((m_Name + ".lock").c_str(), O_CREAT | O_EXCL, 0600, 1);
    }
    ~RemoteScreenBlock()
    {
        if (m_View != nullptr)
            munmap(m_View, kSize);
        if (m_Lock != SEM_FAILED)
            sem_close(m_Lock);
        shm_unlink(m_Name.c_str());
        sem_unlink((m_Name + ".lock").c_str());
    }
    bool IsOpen() const { return m_View != nullptr && m_Lock != SEM_FAILED; }
    // The 32-bit field at the byte offset, read or written under the lock.
    int32_t Read(int offset)
    {
        sem_wait(m_Lock);
        const int32_t value = __atomic_load_n(&m_View[offset / 4], __ATOMIC_SEQ_CST);
        sem_post(m_Lock);
        return value;
    }
    void Write(int offset, int32_t value)
    {
        sem_wait(m_Lock);
        m_View[offset / 4] = value;
        sem_post(m_Lock);
    }

private:
    static constexpr size_t kSize = 304 + 3686400;
    std::string m_Name;
    int32_t* m_View = nullptr;
    sem_t* m_Lock = SEM_FAILED;
};
} // namespace

TEST_F(PlayerWindowTest, TheWindowOpensAtTheStartupResolutionOfTheCommandLine)
{
    struct Case
    {
        std::vector<std::string> arguments;
        VirtualXServer::Geometry expected;
    };
    // Windowed sizes are centred on the monitor; full screen covers it (the game letterboxed).
    const Case cases[] = {
        {{"-screen-width", "800", "-screen-height", "600"}, {240, 212, 800, 600}},
        {{"-screen-width", "640", "-screen-height", "480", "-screen-fullscreen", "0"}, {320, 272, 640, 480}},
        {{"-screen-width", "800", "-screen-height", "600", "-screen-fullscreen", "1"},
         {0, 0, kScreenWidth, kScreenHeight}},
    };
    for (const Case& c : cases)
    {
        PlayerProcess player;
        StartPlayer(player, c.arguments);
        const VirtualXServer::Geometry seen = WaitForWindow(c.expected);
        EXPECT_EQ(seen, c.expected) << seen << "\n" << player.Output();
        EXPECT_TRUE(m_Server->IsWindowShown(kWindowTitle));
        player.Signal(SIGTERM);
        EXPECT_EQ(0, player.WaitForExit(kExitBound)) << player.Output();
    }
}

#ifndef KAVRI_SCREEN_PIXEL_EXECUTABLE
#define KAVRI_SCREEN_PIXEL_EXECUTABLE "" // not built: the test below skips
#endif
namespace
{
// The screen's pixel at (x, y) as "r g b", read from outside the player.
std::string ScreenPixel(const VirtualXServer& server, int x, int y)
{
    std::string line = VirtualXServer::RunCommand("DISPLAY=" + server.Display() + " " + KAVRI_SCREEN_PIXEL_EXECUTABLE +
                                                  " " + std::to_string(x) + " " + std::to_string(y));
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}
}

TEST_F(PlayerWindowTest, TheWindowShowsTheClearColourAndShutsTheRenderThreadDownQuietly)
{
    if (*KAVRI_SCREEN_PIXEL_EXECUTABLE == '\0')
        GTEST_SKIP() << "kavri-screen-pixel was not built: libX11's headers are missing (Debian libx11-dev)";
    // A magenta root shows where the window is not, and under a window that never drew; the
    // window shows the colour the player clears its screen with (opaque black: the game draws
    // nothing yet).
    VirtualXServer::RunCommand("DISPLAY=" + m_Server->Display() + " " + KAVRI_SCREEN_PIXEL_EXECUTABLE + " root ff00ff");
    ASSERT_EQ(ScreenPixel(*m_Server, 5, 5), "255 0 255") << "the screen as read from outside";
    PlayerProcess player;
    StartPlayer(player, {"-screen-width", "640", "-screen-height", "480", "-screen-fullscreen", "0"});
    const VirtualXServer::Geometry expected{320, 272, 640, 480};
    ASSERT_EQ(WaitForWindow(expected), expected) << player.Output();
    std::string inside;
    for (int i = 0; i < 250 && inside != "0 0 0"; ++i)
    {
        inside = ScreenPixel(*m_Server, expected.x + 320, expected.y + 240);
        usleep(20 * 1000);
    }
    EXPECT_EQ(inside, "0 0 0") << player.Output();
    EXPECT_EQ(ScreenPixel(*m_Server, expected.x - 5, expected.y + 240), "255 0 255") << "beside the window";
    player.Signal(SIGTERM);
    EXPECT_EQ(0, player.WaitForExit(kExitBound)) << player.Output();
    EXPECT_EQ(player.Output().find("GLContext: failed to activate"), std::string::npos) << player.Output();
}

TEST_F(PlayerWindowTest, BatchModeOpensNoWindowWhereADisplayExists)
{
    PlayerProcess player;
    StartPlayer(player, {"-batchmode"});
    EXPECT_EQ(m_Server->WindowGeometry(kWindowTitle), VirtualXServer::Geometry{}) << player.Output();
    player.Signal(SIGTERM);
    EXPECT_EQ(0, player.WaitForExit(kExitBound)) << player.Output();
}

TEST_F(PlayerWindowTest, ARemoteScreenExchangesWithThePlayerEveryFrameAndKeepsTheWindowHidden)
{
    const int id = 5000 + getpid() % 1000;
    RemoteScreenBlock block(id);
    ASSERT_TRUE(block.IsOpen());
    const int kWantedWidth = 0, kWantedHeight = 4, kKeyCount = 32, kKeyTypes = 164;
    block.Write(kWantedWidth, 320);
    block.Write(kWantedHeight, 240);
    PlayerProcess player;
    StartPlayer(player, {"-nscreenid", std::to_string(id)});
    // Each frame clears the key events it took; key events keep being taken frame after frame.
    for (int round = 0; round < 2; ++round)
    {
        block.Write(kKeyTypes, 9);
        block.Write(kKeyCount, 1);
        int count = 1;
        for (int i = 0; i < 500 && count != 0; ++i)
        {
            usleep(10 * 1000);
            count = block.Read(kKeyCount);
        }
        EXPECT_EQ(count, 0) << player.Output();
    }
    // The window itself is never shown.
    EXPECT_FALSE(m_Server->IsWindowShown(kWindowTitle));
    player.Signal(SIGTERM);
    EXPECT_EQ(0, player.WaitForExit(kExitBound)) << player.Output();
}
