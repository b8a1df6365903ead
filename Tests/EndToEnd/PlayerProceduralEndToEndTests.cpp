// A procedural material built by kavri-game-builder, in the real kavri-player in a window on a
// virtual X server: the disc its graph generates at load shows on a quad in the colour of its
// "tint" input, and after a script sets the tint (beyond the input's range, so clamped) and
// calls RebuildTextures, the next frames show the disc in the new colour. The game's script
// captures both screens (Games/ProceduralTint.json, Scripts/ProceduralTint.cs).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/EndToEnd/RGBImage.h"
#include "Tests/Support/VirtualXServer.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kProceduralStartBound(120);
constexpr std::chrono::seconds kProceduralExitBound(60);
constexpr int kTolerance = 8;

struct Probe
{
    const char* what;
    int x, y;
    int load[3];    // the screen once the material generated at load shows
    int rebuilt[3]; // after the script's rebuild
};

// The quad spans about 98 to 222 across and 58 to 182 down the 320 x 240 screen; the disc is a
// quarter of the quad's side in radius around the screen's centre.
constexpr Probe kProbes[] = {
    {"the disc's centre", 160, 120, {255, 0, 0}, {0, 128, 255}},
    {"the disc near its edge", 175, 125, {255, 0, 0}, {0, 128, 255}},
    {"the quad outside the disc", 110, 70, {0, 0, 0}, {0, 0, 0}},
    {"the background", 10, 10, {26, 51, 102}, {26, 51, 102}},
};
} // namespace

TEST(PlayerProceduralMaterial, TheGeneratedTextureShowsAndARebuildAfterAScriptChangeShowsInTheNextFrames)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    const fs::path folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("Procedural-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "ProceduralTint");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE,
                              std::string(KAVRI_END_TO_END_GAMES) + "/ProceduralTint.json",
                              (folder / "ProceduralTint_Data").string(), output))
        << output;
    VirtualXServer server(320, 240);
    ASSERT_TRUE(server.Started());
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("DISPLAY", server.Display().c_str(), 1);
    PlayerProcess process;
    const bool started =
        process.Start(player, {"-screen-width", "320", "-screen-height", "240", "-screen-fullscreen", "0", "-nolog"});
    const bool captured = started && process.WaitForOutput("procedural screens captured", kProceduralStartBound);
    // The last capture is complete once the shutdown has waited for its thread.
    process.Signal(SIGTERM);
    const int exitCode = started ? process.WaitForExit(kProceduralExitBound) : -1;
    unsetenv("DISPLAY");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(captured) << process.Output();
    ASSERT_EQ(0, exitCode) << process.Output();
    EXPECT_NE(std::string::npos, process.Output().find("procedural material found: True")) << process.Output();

    RGBImage load, rebuilt;
    ASSERT_TRUE(ReadPNGOnceWritten((folder / "procedural-load.png").string(), load)) << process.Output();
    ASSERT_TRUE(ReadPNGOnceWritten((folder / "procedural-rebuilt.png").string(), rebuilt)) << process.Output();
    ASSERT_EQ(320, load.width);
    ASSERT_EQ(240, load.height);
    ASSERT_EQ(320, rebuilt.width);
    ASSERT_EQ(240, rebuilt.height);
    for (const Probe& probe : kProbes)
        for (int channel = 0; channel < 3; ++channel)
        {
            EXPECT_NEAR(load.At(probe.x, probe.y)[channel], probe.load[channel], kTolerance)
                << probe.what << ", channel " << channel << ", at load";
            EXPECT_NEAR(rebuilt.At(probe.x, probe.y)[channel], probe.rebuilt[channel], kTolerance)
                << probe.what << ", channel " << channel << ", after the rebuild";
        }
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}
