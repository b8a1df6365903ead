// Texture2D.ReadPixels in a game's script on the real kavri-player, in a window on a virtual X
// server, on each GL device: the texel the read wrote is the colour the camera rendered; and a
// canvas renderer whose parent is deactivated is gone from the next frame read.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/EndToEnd/WindowedGameTest.h"
#include "Tests/Support/VirtualXServer.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kReadBackStartBound(120);
constexpr std::chrono::seconds kReadBackExitBound(60);

struct ReadBackCase
{
    const char* device;              // for the test's name
    std::vector<const char*> option; // the device's command-line option
};

void PrintTo(const ReadBackCase& c, std::ostream* out) { *out << c.device; }

class PlayerReadBack : public testing::TestWithParam<ReadBackCase>
{
};
}

TEST_P(PlayerReadBack, ReadPixelsAfterACameraRenderReadsTheRenderedPixels)
{
    const ReadBackCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    const fs::path folder =
        fs::path(KAVRI_END_TO_END_WORK_FOLDER) / (std::string("ReadBack-") + c.device + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "ReadBack");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, std::string(KAVRI_END_TO_END_GAMES) + "/ReadBack.json",
                              (folder / "ReadBack_Data").string(), output))
        << output;
    VirtualXServer server(640, 480);
    ASSERT_TRUE(server.Started());
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("DISPLAY", server.Display().c_str(), 1);
    std::vector<std::string> arguments = {"-screen-width",      "320", "-screen-height", "240",
                                          "-screen-fullscreen", "0",   "-nolog"};
    for (const char* option : c.option)
        arguments.push_back(option);
    PlayerProcess process;
    ASSERT_TRUE(process.Start(player, arguments)) << process.Output();
    const bool read = process.WaitForOutput("ReadBack texel ", kReadBackStartBound);
    process.Signal(SIGTERM);
    const int exitCode = process.WaitForExit(kReadBackExitBound);
    unsetenv("DISPLAY");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(read) << process.Output();
    EXPECT_EQ(0, exitCode) << process.Output();
    // The clear colour (1, 0.5, 0.25) in bytes, within a step of rounding; the texture held black.
    const std::string log = process.Output();
    int r = -1, g = -1, b = -1;
    ASSERT_EQ(3, std::sscanf(log.c_str() + log.find("ReadBack texel "), "ReadBack texel %d %d %d", &r, &g, &b)) << log;
    EXPECT_NEAR(r, 255, 1) << log;
    EXPECT_NEAR(g, 128, 1) << log;
    EXPECT_NEAR(b, 64, 1) << log;
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Devices, PlayerReadBack,
                         testing::Values(ReadBackCase{"OpenGL", {}}, ReadBackCase{"GLES30", {"-force-gles30"}},
                                         ReadBackCase{"GLES20", {"-force-gles20"}}),
                         [](const testing::TestParamInfo<ReadBackCase>& info) { return info.param.device; });

namespace
{
// A game whose script reads back what its camera drew and logs it, each line ending with the
// pixel's bytes; the last line shows the game is done.
struct ScriptReadBackCase
{
    const char* title; // the player's name and window title
    const char* game;  // Games/<game>
    const char* last;  // the start of the last line logged
    std::vector<const char*> lines;
};

void PrintTo(const ScriptReadBackCase& c, std::ostream* out) { *out << c.title; }

class PlayerScriptReadBack : public WindowedGameTest, public testing::WithParamInterface<ScriptReadBackCase>
{
protected:
    PlayerScriptReadBack() : WindowedGameTest(GetParam().title, GetParam().game) {}
};

TEST_P(PlayerScriptReadBack, TheScriptReadsWhatTheCameraDrew)
{
    const ScriptReadBackCase& c = GetParam();
    ASSERT_TRUE(m_Player.WaitForOutput(c.last, kReadBackStartBound)) << m_Player.Output();
    const std::string& log = m_Player.Output();
    for (const char* line : c.lines)
        EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
}

INSTANTIATE_TEST_SUITE_P(
    Games, PlayerScriptReadBack,
    testing::Values(
        // Games/CanvasHide.json: the screen's centre, read after the camera drew, is the green
        // board of a world-space canvas; once the board's parent is deactivated the board is gone
        // at once (the black clear colour), and activated again it is back.
        ScriptReadBackCase{"CanvasHide",
                           "CanvasHide.json",
                           "[CanvasHide] back ",
                           {"[CanvasHide] shown 0 255 0", "[CanvasHide] hidden 0 0 0", "[CanvasHide] back 0 255 0"}},
        // Games/SkinnedRootMove.json: a skinned arm whose root bone starts out of sight is moved
        // below the camera; the renderer's bounds follow its bones, so it is not culled where it
        // was: the pixel of its lower half is the background first, then the arm's orange
        // (0.9, 0.5, 0.1).
        ScriptReadBackCase{"SkinnedRootMove",
                           "SkinnedRootMove.json",
                           "[SkinnedRootMove] moved ",
                           {"[SkinnedRootMove] away 26 51 102", "[SkinnedRootMove] moved 230 128 26"}}),
    [](const testing::TestParamInfo<ScriptReadBackCase>& info) { return std::string(info.param.title); });
} // namespace
