// A game the builder wrote, run by the Winelib player on Wine's Direct3D 11 ("-force-d3d11")
// under a virtual X server of the run script's own, its third frame written by "-screenshot" and
// compared with the OpenGL player's reference frame of the same game; pixels the scene fixes are
// checked on their own as well.
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/EndToEnd/RGBImage.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kBuildBound(180);
constexpr std::chrono::seconds kFrameBound(240);
constexpr std::chrono::seconds kExitBound(60);
// As the OpenGL frames: a channel may differ by 8 of 255, at most 0.5% of the pixels by more.
constexpr int kChannelTolerance = 8;
constexpr double kPixelsBeyondTolerance = 0.005;

struct Probe
{
    int x, y; // from the top left
    int r, g, b;
};
}

// Games/VertexLit.json: the default diffuse cube lit per vertex by the sun. Direct3D 11 runs the
// diffuse shader's fixed-function pass through the device's generated shader pair (the shader's
// first sub-shader carries OpenGL programs only). The probes are the OpenGL frame's: the faces'
// ambient plus the sun's Lambert terms, doubled by the pass's combiner.
TEST(WinelibPlayerFrame, VertexLitCubeOnDirect3D11MatchesTheOpenGLFrame)
{
    const fs::path folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("Winelib-VertexLit-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, std::string(KAVRI_END_TO_END_GAMES) + "/VertexLit.json",
                              (folder / "VertexLit_Data").string(), output))
        << output;
    // The player module named after the game finds "VertexLit_Data" beside it.
    const std::string player = InstallPlayerAs(KAVRI_WINELIB_PLAYER, folder.string(), "VertexLit.exe.so");
    ASSERT_FALSE(player.empty());
    const fs::path frame = folder / "frame.png";
    // The run script starts a virtual X server of its own without a display.
    unsetenv("DISPLAY");
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    PlayerProcess process;
    // A session of its own: the script, Wine and the X server are stopped together.
    ASSERT_TRUE(process.Start("/usr/bin/setsid", {KAVRI_WINELIB_RUN, player, "-force-d3d11", "-force-gfx-direct",
                                                  "-screen-width", "320", "-screen-height", "240", "-screen-fullscreen",
                                                  "0", "-screenshot", frame.string(), "3", "-nolog"}))
        << process.Output();
    const bool rendered = process.WaitForOutput("Screenshot of frame 3 taken", kFrameBound);
    kill(-process.ProcessID(), SIGTERM);
    process.WaitForExit(kExitBound);
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(rendered) << process.Output();
    EXPECT_NE(std::string::npos, process.Output().find("Direct3D 11.0 [level 11.0]")) << process.Output();

    RGBImage actual, expected;
    ASSERT_TRUE(ReadPNGOnceWritten(frame.string(), actual)) << process.Output();
    ASSERT_TRUE(ReadPNG(std::string(KAVRI_END_TO_END_REFERENCES) + "/VertexLit.png", expected));
    ASSERT_EQ(expected.width, actual.width);
    ASSERT_EQ(expected.height, actual.height);
    size_t beyond = 0;
    for (size_t i = 0; i < actual.rgb.size(); i += 3)
    {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(actual.rgb[i + c]) - int(expected.rgb[i + c])));
        beyond += worst > kChannelTolerance ? 1 : 0;
    }
    EXPECT_LE(double(beyond), kPixelsBeyondTolerance * double(actual.width * actual.height))
        << beyond << " pixels differ from the OpenGL frame; this frame is kept at " << frame;
    const Probe probes[] = {
        {125, 110, 227, 218, 192}, {91, 110, 134, 130, 117}, {108, 140, 51, 51, 51}, {20, 20, 13, 13, 26}};
    for (const Probe& probe : probes)
    {
        const uint8_t* pixel = actual.At(probe.x, probe.y);
        EXPECT_NEAR(pixel[0], probe.r, kChannelTolerance) << "(" << probe.x << ", " << probe.y << ")";
        EXPECT_NEAR(pixel[1], probe.g, kChannelTolerance) << "(" << probe.x << ", " << probe.y << ")";
        EXPECT_NEAR(pixel[2], probe.b, kChannelTolerance) << "(" << probe.x << ", " << probe.y << ")";
    }
    if (!HasFailure())
        fs::remove_all(folder);
}
