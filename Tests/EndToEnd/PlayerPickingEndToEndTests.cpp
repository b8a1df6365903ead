// Picking through the real player: xdotool clicks into a virtual X server, and a script of the
// test game casts a ray from the main camera through the mouse position (Physics.Raycast) and
// logs the object it meets. Two crates without renderers stand apart: one left of the centre at
// the camera's height, one right of it and a metre higher.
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
const char* const kTitle = "PickingProbe";

class PlayerPickingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirtualXServer::Available())
            GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
        m_Folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("Picking-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        m_PlayerPath = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, m_Folder.string(), kTitle);
        ASSERT_FALSE(m_PlayerPath.empty());
        std::string output;
        ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_END_TO_END_GAMES "/Picking.json",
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

    fs::path m_Folder;
    std::string m_PlayerPath;
    std::unique_ptr<VirtualXServer> m_Server;
    PlayerProcess m_Player;
    std::string m_Window;
};

// The camera at z -10 looks at the crates at z 0 with a 60 degree field of view in a 320 x 240
// window: the left crate (x -2, y 0) is seen around (118, 120) from the window's top left, the
// right one (x 2, y 1) around (202, 99). Each click must report its own line, in order.
TEST_F(PlayerPickingTest, ClicksPickTheCrateUnderTheCursor)
{
    struct Click
    {
        int x, y;
        const char* expected; // the picked object's name, or "nothing"
    };
    const Click clicks[] = {
        {118, 120, "LeftCrate"}, {202, 99, "RightCrate"}, {160, 120, "nothing"}, // between the crates
        {202, 120, "nothing"},                                                   // below the right crate
        {118, 99, "nothing"},                                                    // above the left crate
        {121, 123, "LeftCrate"},
    };
    int number = 0;
    for (const Click& click : clicks)
    {
        Xdotool("mousemove --window " + m_Window + " " + std::to_string(click.x) + " " + std::to_string(click.y));
        Xdotool("click 1");
        const std::string line = "pick " + std::to_string(++number) + ": ";
        ASSERT_TRUE(m_Player.WaitForOutput(line, kEventBound)) << m_Player.Output();
        // The log line may carry the script's place after the message.
        const std::string& output = m_Player.Output();
        const size_t at = output.find(line) + line.size();
        const size_t end = output.find_first_of(" \n(", at);
        EXPECT_EQ(click.expected, output.substr(at, end == std::string::npos ? std::string::npos : end - at))
            << click.x << " " << click.y;
    }
}
} // namespace
