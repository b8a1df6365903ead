// A windowed player takes a close request (SIGTERM) within a frame or two at the quality level a
// game without a "quality" entry starts on (anisotropic filtering forced on): a grid of 12 x 12
// cubes of the diffuse material whose 8 x 8 checker texture (no mip maps, the builder's default)
// repeats 64 times across each face, so many texels fall in a pixel, in a 640 x 480 window,
// drawn by Mesa's llvmpipe on two threads (as on a two-core machine) on a virtual X server. With
// anisotropy sent to that texture a frame took seconds and a close request waited for it. Each
// start is signalled once its first frame is done, after a delay that moves the signal across
// the frames that follow, and must end with exit status 0 within the bound.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/VirtualXServer.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kStartBound(120);
// A frame or two of this game, with the engine's shutdown after it: 120-250 ms measured on an
// idle machine, 2-3 s with the slow frames. The bound leaves room for a loaded two-core CI
// machine running other suites beside this one while still telling the two apart.
constexpr std::chrono::milliseconds kCloseBound(1000);
// Beyond the bound the player is still waited for, so the report says how late it was (the
// player's own fallback ends a close request after ten seconds).
constexpr std::chrono::seconds kHungBound(30);
constexpr int kStarts = 20;
// The goal on an idle machine, counted and reported (not asserted: a loaded CI machine may miss it).
constexpr std::chrono::milliseconds kPromptBound(500);

// The game's description: side x side cubes 1.5 apart, turned alike, a camera that sees the
// whole grid, a sun and flat ambient light, the texture repeated `repeats` times across a face;
// no "quality" entry.
std::string CubeGridGame(int side, int repeats)
{
    const double spacing = 1.5;
    // The grid's half width over tan 30 degrees (the camera is 60 degrees high), and a margin.
    const double distance = side * spacing * 0.5 / 0.57735 + 2.0;
    std::ostringstream game;
    game << R"({"companyName": "Kavri Tests", "productName": "CloseRequest",
  "settings": {"defaultScreenWidth": 640, "defaultScreenHeight": 480, "defaultIsFullScreen": false,
               "displayResolutionDialog": 0, "runInBackground": true},
  "textures": [{"file": "Art/Checker.png", "path": "Art/Checker"}],
  "materials": [{"path": "Materials/Checker", "shader": "Kavri/Diffuse",
                 "textures": {"_MainTex": {"texture": "Art/Checker", "scale": [)"
         << repeats << ", " << repeats << R"(]}}}],
  "scenes": [{"name": "Main",
    "renderSettings": {"ambientMode": "flat", "ambientSkyColor": [0.2, 0.2, 0.2, 1]},
    "objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [
        {"type": "Transform", "position": [0, 0, -)"
         << distance << R"(]},
        {"type": "Camera", "clearFlags": "solidColor", "backgroundColor": [0.05, 0.05, 0.1, 1]}]},
      {"name": "Sun", "components": [
        {"type": "Transform", "rotation": [0.40822, -0.23457, 0.10938, 0.87543]},
        {"type": "Light", "lightType": "directional", "color": [1, 0.95, 0.8, 1], "intensity": 1}]})";
    for (int cube = 0; cube < side * side; ++cube)
        game << R"(,
      {"name": "Cube)"
             << cube << R"(", "components": [
        {"type": "Transform", "position": [)"
             << (cube % side - (side - 1) * 0.5) * spacing << ", " << (cube / side - (side - 1) * 0.5) * spacing
             << R"(, 0], "rotation": [0.2798, 0.3647, 0.1159, 0.8806]},
        {"type": "MeshFilter", "mesh": "Cube"},
        {"type": "MeshRenderer", "materials": ["Materials/Checker"]}]})";
    game << "]}]}\n";
    return game.str();
}
} // namespace

TEST(PlayerCloseRequest, AWindowedGameAtTheDefaultQualityLevelEndsWithinTheBoundOfEverySigterm)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    const fs::path folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("CloseRequest-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "CloseRequest");
    ASSERT_FALSE(player.empty());
    fs::create_directories(folder / "Game" / "Art");
    fs::copy_file(KAVRI_END_TO_END_GAMES "/Art/Checker.png", folder / "Game" / "Art" / "Checker.png");
    std::ofstream(folder / "Game" / "game.json") << CubeGridGame(12, 64);
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, (folder / "Game" / "game.json").string(),
                              (folder / "CloseRequest_Data").string(), output))
        << output;
    VirtualXServer server(1024, 768);
    ASSERT_TRUE(server.Started());
    const ScopedEnvironmentVariable display("DISPLAY", server.Display().c_str());
    const ScopedEnvironmentVariable preferences("XDG_CONFIG_HOME", (folder / "config").c_str());
    const ScopedEnvironmentVariable rasterizerThreads("LP_NUM_THREADS", "2");
    // The sanitizer's leak scan at exit (hundreds of milliseconds) is not part of the answer;
    // every other end-to-end test checks the same shutdown for leaks. Later options win.
    const char* sanitizerOptions = getenv("ASAN_OPTIONS");
    const ScopedEnvironmentVariable sanitizer(
        "ASAN_OPTIONS", (std::string(sanitizerOptions != nullptr ? sanitizerOptions : "") + ":detect_leaks=0").c_str());

    std::ostringstream times;
    int late = 0;
    int prompt = 0;
    for (int start = 0; start < kStarts; ++start)
    {
        PlayerProcess process;
        ASSERT_TRUE(process.Start(player, {"-nolog"})) << process.Output();
        ASSERT_TRUE(process.WaitForOutput("First frame completed", kStartBound)) << process.Output();
        // 0 to 190 ms after the first frame: the request meets the frames at different points.
        usleep(useconds_t(start % 5 * 47 * 1000));
        const auto signalled = std::chrono::steady_clock::now();
        process.Signal(SIGTERM);
        const int exitCode = process.WaitForExit(kHungBound);
        const auto taken =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
        times << " " << taken.count();
        EXPECT_EQ(0, exitCode) << "start " << start << "\n" << process.Output();
        late += taken > kCloseBound ? 1 : 0;
        prompt += taken <= kPromptBound ? 1 : 0;
    }
    EXPECT_EQ(0, late) << late << " of " << kStarts << " close requests took longer than " << kCloseBound.count()
                       << " ms; ms from the signal to the exit:" << times.str();
    RecordProperty("closeMilliseconds", times.str());
    RecordProperty("closedWithin500Milliseconds", std::to_string(prompt) + " of " + std::to_string(kStarts));
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}
