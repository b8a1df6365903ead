// The Winelib player (kavri-player-winelib, run by wine64 on a virtual X server) on a game the
// builder wrote (Games/Direct3D9Scene.json): its third frame on Direct3D 9 matches its third
// frame on OpenGL, and pixels the scene fixes hold on both.
#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/EndToEnd/RGBImage.h"
#include "Tests/Support/VirtualXServer.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kPlayerBound(240);
constexpr int kWidth = 320, kHeight = 240;

// What cmake/winelib-run.sh needs to run the player under wine64: the build's own prefix (made
// by the KavriWinePrefix entry), Wine's loader and server, and the display both runs share (so
// Wine's server and desktop stay on one screen between them).
void SetWineEnvironment(const std::string& display)
{
    setenv("KAVRI_WINE_PREFIX", KAVRI_WINE_PREFIX, 1);
    setenv("KAVRI_WINE_LOADER", KAVRI_WINE_LOADER, 1);
    setenv("KAVRI_WINESERVER", KAVRI_WINESERVER, 1);
    setenv("DISPLAY", display.c_str(), 1);
}

struct DeviceRun
{
    const char* name;
    const char* option;
    const char* creation; // what the player prints when the device is made
};

// Runs the installed player on the device until it has kept frame 3 and quit after frame 5
// ("-measure-frames 1 4": four frames of warm-up, one measured).
void RunToThirdFrame(const std::string& player, const fs::path& folder, const DeviceRun& device, RGBImage& image)
{
    const fs::path frame = folder / (std::string("frame-") + device.name + ".png");
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    PlayerProcess process;
    ASSERT_TRUE(
        process.Start(KAVRI_WINE_LOADER, {player, "-screen-width", std::to_string(kWidth), "-screen-height",
                                          std::to_string(kHeight), "-screen-fullscreen", "0", "-screenshot",
                                          frame.string(), "3", "-measure-frames", "1", "4", "-nolog", device.option}))
        << process.Output();
    const bool taken = process.WaitForOutput("Screenshot of frame 3 taken", kPlayerBound);
    const int exitCode = process.WaitForExit(kPlayerBound);
    ASSERT_TRUE(taken) << process.Output();
    EXPECT_EQ(0, exitCode) << process.Output();
    EXPECT_NE(std::string::npos, process.Output().find(device.creation))
        << "the player did not run on " << device.name << "\n"
        << process.Output();
    ASSERT_TRUE(ReadPNG(frame.string(), image)) << process.Output();
    ASSERT_EQ(kWidth, image.width);
    ASSERT_EQ(kHeight, image.height);
}

struct Probe
{
    const char* what;
    int x, y; // from the top left
    int r, g, b;
};

// The scene's camera sees 20.8 pixels a unit at the quads' depth (vertical field of 60 degrees,
// 10 units ahead, 240 pixels high). The flat quad (3 units wide, centred 3 units left and 1.5 up)
// is the game shader's program colour, red; the card (as far right) shows Art/Checker.png through
// a texture stage, 7.8 pixels a texel, its top-left 2 x 2 texels blue (30, 60, 200) and the two
// cells right of them cream, then orange; the lit quad (centred 2 units down) faces a directional
// light of (1, 0.6, 0.2) at half intensity without ambient light; the rest is the camera's
// background colour (0.1, 0.2, 0.4).
const Probe kProbes[] = {
    {"the program's red", 98, 89, 255, 0, 0},
    {"the card's blue top-left cell", 199, 66, 30, 60, 200},
    {"the background's corner", 5, 5, 26, 51, 102},
    {"the background between the quads", 160, 89, 26, 51, 102},
};
constexpr int kProbeTolerance = 8;
// Rasterizers differ on edge pixels (and the two devices light the lit quad by vertex and by
// pixel): at most this share of pixels may differ by more than kPixelTolerance in a channel.
constexpr double kDifferingShare = 0.01;
constexpr int kPixelTolerance = 8;
} // namespace

TEST(PlayerWinelibFrame, Direct3D9DrawsTheBuiltSceneAsOpenGLDoes)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    const fs::path folder = fs::path(KAVRI_WINELIB_WORK_FOLDER) / ("Direct3D9Scene-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Wine runs "<name>.exe.so" as "<name>.exe", which finds "<name>_Data" beside it.
    const std::string player = InstallPlayerAs(KAVRI_WINELIB_PLAYER, folder.string(), "Direct3D9Scene.exe.so");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_END_TO_END_GAMES "/Direct3D9Scene.json",
                              (folder / "Direct3D9Scene_Data").string(), output))
        << output;

    // Wine's Direct3D draws through the server's GLX.
    VirtualXServer server(640, 480, 0, 0, true);
    ASSERT_TRUE(server.Started());
    SetWineEnvironment(server.Display());
    const DeviceRun devices[] = {{"OpenGL", "-force-opengl", "OpenGL:\n"}, {"Direct3D9", "-force-d3d9", "Direct3D:\n"}};
    RGBImage frames[2];
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(devices[i].name);
        ASSERT_NO_FATAL_FAILURE(RunToThirdFrame(player, folder, devices[i], frames[i]));
        for (const Probe& probe : kProbes)
        {
            const uint8_t* pixel = frames[i].At(probe.x, probe.y);
            EXPECT_NEAR(probe.r, pixel[0], kProbeTolerance) << probe.what;
            EXPECT_NEAR(probe.g, pixel[1], kProbeTolerance) << probe.what;
            EXPECT_NEAR(probe.b, pixel[2], kProbeTolerance) << probe.what;
        }
    }
    size_t differing = 0;
    for (size_t i = 0; i < frames[0].rgb.size(); i += 3)
        for (size_t channel = 0; channel < 3; ++channel)
            if (std::abs(int(frames[0].rgb[i + channel]) - int(frames[1].rgb[i + channel])) > kPixelTolerance)
            {
                ++differing;
                break;
            }
    EXPECT_LE(double(differing), kDifferingShare * kWidth * kHeight)
        << differing << " pixels differ; the frames are in " << folder;
    if (!HasFailure())
        fs::remove_all(folder);
}
