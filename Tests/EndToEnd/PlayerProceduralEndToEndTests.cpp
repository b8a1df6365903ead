// A procedural material built by kavri-game-builder, in the real kavri-player in a window on a
// virtual X server (Games/ProceduralTint.json, Scripts/ProceduralTint.cs, whose script captures
// both screens): the disc its graph generates at load shows on a quad in the colour of its
// "tint" input, and after the script sets the tint of the renderer's instance of the material
// (beyond the input's range, so clamped) and calls RebuildTextures, the next frames show the
// disc in the new colour on the instance's own textures. The material keeps
// its generated textures in the cache: the game runs twice, and between the runs the cached
// disc is painted green, so the second run's load shows the cache served it, while its rebuild
// after the changed input still shows the newly generated colour.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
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
    bool inDisc;   // shows the tint
    int colour[3]; // outside the disc
};

// The quad spans about 98 to 222 across and 58 to 182 down the 320 x 240 screen; the disc is a
// quarter of the quad's side in radius around the screen's centre.
constexpr Probe kProbes[] = {
    {"the disc's centre", 160, 120, true, {}},
    {"the disc near its edge", 175, 125, true, {}},
    {"the quad outside the disc", 110, 70, false, {0, 0, 0}},
    {"the background", 10, 10, false, {26, 51, 102}},
};

struct Screens
{
    RGBImage load, rebuilt;
};

// Runs the installed game until its script has captured both screens.
void RunGame(const std::string& player, const fs::path& folder, Screens& screens)
{
    for (const char* name : {"procedural-load.png", "procedural-rebuilt.png"})
        fs::remove(folder / name);
    VirtualXServer server(320, 240);
    ASSERT_TRUE(server.Started());
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    setenv("DISPLAY", server.Display().c_str(), 1);
    PlayerProcess process;
    const bool started =
        process.Start(player, {"-screen-width", "320", "-screen-height", "240", "-screen-fullscreen", "0", "-nolog"});
    const bool captured = started && process.WaitForOutput("procedural screens captured", kProceduralStartBound);
    // The last capture is complete once the shutdown has waited for its thread.
    process.Signal(SIGTERM);
    const int exitCode = started ? process.WaitForExit(kProceduralExitBound) : -1;
    unsetenv("DISPLAY");
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(captured) << process.Output();
    ASSERT_EQ(0, exitCode) << process.Output();
    EXPECT_NE(std::string::npos, process.Output().find("procedural material found: True")) << process.Output();
    EXPECT_NE(std::string::npos, process.Output().find("procedural instance made: True")) << process.Output();
    ASSERT_TRUE(ReadPNGOnceWritten((folder / "procedural-load.png").string(), screens.load)) << process.Output();
    ASSERT_TRUE(ReadPNGOnceWritten((folder / "procedural-rebuilt.png").string(), screens.rebuilt)) << process.Output();
    ASSERT_EQ(320, screens.load.width);
    ASSERT_EQ(240, screens.load.height);
    ASSERT_EQ(320, screens.rebuilt.width);
    ASSERT_EQ(240, screens.rebuilt.height);
}

void ExpectScreen(const RGBImage& screen, const int (&tint)[3], const std::string& when)
{
    for (const Probe& probe : kProbes)
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(screen.At(probe.x, probe.y)[channel], probe.inDisc ? tint[channel] : probe.colour[channel],
                        kTolerance)
                << probe.what << ", channel " << channel << ", " << when;
}

// Paints every red texel of the cached RGBA files green (the header's 16 bytes kept); the number
// of files changed.
int PaintCachedRedGreen(const fs::path& cache)
{
    int painted = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(cache))
    {
        if (entry.path().extension() != ".cache")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        bool changed = false;
        for (size_t at = 16; at + 4 <= bytes.size(); at += 4)
            if (uint8_t(bytes[at]) == 255 && bytes[at + 1] == 0 && bytes[at + 2] == 0)
            {
                bytes[at] = 0;
                bytes[at + 1] = char(255);
                changed = true;
            }
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
        painted += changed ? 1 : 0;
    }
    return painted;
}
} // namespace

TEST(PlayerProceduralMaterial, GeneratedAtLoadRebuiltAfterAScriptChangeAndServedFromTheCacheInTheNextRun)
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
    const int red[3] = {255, 0, 0}, green[3] = {0, 255, 0}, blue[3] = {0, 128, 255}; // blue: (0, 0.5, 2) clamped

    Screens first;
    ASSERT_NO_FATAL_FAILURE(RunGame(player, folder, first));
    ExpectScreen(first.load, red, "generated at load");
    ExpectScreen(first.rebuilt, blue, "after the rebuild");

    // The load's disc was cached, the rebuild's was not (its input differs from the stored one).
    ASSERT_EQ(1, PaintCachedRedGreen(folder / "cache"));
    Screens second;
    ASSERT_NO_FATAL_FAILURE(RunGame(player, folder, second));
    ExpectScreen(second.load, green, "served from the cache in the second run");
    ExpectScreen(second.rebuilt, blue, "after the rebuild in the second run");
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}
