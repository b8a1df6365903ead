// Keyboard and mouse input through the real player: xdotool drives a virtual X server, SDL turns
// its events into window messages, the input layer into the input manager's states, and a
// script of the test game logs what Input tells it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/Support/VirtualXServer.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kStartBound(60);
constexpr std::chrono::seconds kEventBound(20);
const char* const kTitle = "InputProbe";

class PlayerInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirtualXServer::Available())
            GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
        m_Folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("Input-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        m_PlayerPath = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, m_Folder.string(), kTitle);
        ASSERT_FALSE(m_PlayerPath.empty());
        std::string output;
        ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_END_TO_END_GAMES "/Input.json",
                                  (m_Folder / (std::string(kTitle) + "_Data")).string(), output))
            << output;
        m_Server = std::make_unique<VirtualXServer>(640, 480);
        ASSERT_TRUE(m_Server->Started());
        setenv("XDG_CONFIG_HOME", (m_Folder / "config").c_str(), 1);
        setenv("DISPLAY", m_Server->Display().c_str(), 1);
        ASSERT_TRUE(m_Player.Start(m_PlayerPath, {"-screen-width", "320", "-screen-height", "240", "-nolog"}))
            << m_Player.Output();
        ASSERT_TRUE(m_Player.WaitForOutput("First frame completed", kStartBound)) << m_Player.Output();
        for (int i = 0; i < 250 && !m_Server->IsWindowShown(kTitle); ++i)
            usleep(20 * 1000);
        m_Window = Xdotool("search --name " + std::string(kTitle));
        m_Window = m_Window.substr(0, m_Window.find('\n'));
        ASSERT_FALSE(m_Window.empty());
        // The pointer goes into the window first, and the window takes the keyboard.
        Xdotool("mousemove --window " + m_Window + " 100 60");
        Xdotool("windowfocus --sync " + m_Window);
    }
    void TearDown() override
    {
        if (m_Player.IsRunning())
        {
            m_Player.Signal(SIGTERM);
            m_Player.WaitForExit(std::chrono::seconds(30));
        }
        unsetenv("DISPLAY");
        unsetenv("XDG_CONFIG_HOME");
        m_Server.reset();
        if (!HasFailure())
            fs::remove_all(m_Folder);
    }

    std::string Xdotool(const std::string& arguments)
    {
        return VirtualXServer::RunCommand("DISPLAY=" + m_Server->Display() + " xdotool " + arguments);
    }
    bool Saw(const std::string& line) { return m_Player.WaitForOutput(line, kEventBound); }

    fs::path m_Folder;
    std::string m_PlayerPath;
    std::unique_ptr<VirtualXServer> m_Server;
    PlayerProcess m_Player;
    std::string m_Window;
};

// One player run for both (its start-up is most of the time): keys, the axis they drive and the
// typed text (backspace and return typed as characters too), then clicks, a drag with two
// buttons held and both wheels.
TEST_F(PlayerInputTest, KeysTextClicksDragsAndWheelsReachTheScript)
{
    Xdotool("key space");
    EXPECT_TRUE(Saw("input: space down")) << m_Player.Output();
    Xdotool("keydown Right");
    EXPECT_TRUE(Saw("input: right down")) << m_Player.Output();
    EXPECT_TRUE(Saw("input: horizontal rises")) << m_Player.Output();
    Xdotool("keyup Right");
    Xdotool("type Hi");
    // One frame may take both letters or each its own.
    EXPECT_TRUE(Saw("input: typed [H")) << m_Player.Output();
    EXPECT_TRUE(Saw("i]")) << m_Player.Output();
    Xdotool("key BackSpace Return");
    EXPECT_TRUE(Saw("\\b")) << m_Player.Output();
    EXPECT_TRUE(Saw("\\r")) << m_Player.Output();

    // (100, 60) from the top left of a 320 x 240 window is (100, 179) from the bottom left.
    Xdotool("click 1");
    EXPECT_TRUE(Saw("input: mouse 0 down at 100 179 0")) << m_Player.Output();
    Xdotool("mousedown 1");
    Xdotool("mousedown 2");
    EXPECT_TRUE(Saw("input: two buttons held")) << m_Player.Output();
    Xdotool("mousemove --window " + m_Window + " 150 100");
    Xdotool("mouseup 2");
    Xdotool("mouseup 1");
    EXPECT_TRUE(Saw("input: mouse 0 up at 150 139")) << m_Player.Output();
    Xdotool("click 4"); // the wheel away from the user
    EXPECT_TRUE(Saw("input: scroll 0 1")) << m_Player.Output();
    Xdotool("click 7"); // the horizontal wheel to the right
    EXPECT_TRUE(Saw("input: scroll 1 0")) << m_Player.Output();
}
} // namespace
