// The Island sample played in the real player. In batch mode its scripted demo walks the beach,
// picks up shells, goes through the hut's door into the tide pool, catches the pebbles, pushes a
// crate back on the island and quits by itself. In a window of a virtual X server (the default quality level) xdotool
// walks the walker up the beach to a shell, whose count the screen's label and the canvas's gauge show, and left into
// the rock pool; there the arrow keys move the tide pool's paddle, seen in the photos the game saves; last, a close
// request ends the player.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/EndToEnd/RGBImage.h"
#include "Tests/EndToEnd/WindowedGameTest.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kPlayBound(60);
// A frame or two of a bigger scene than the close-request test's, and the engine's shutdown,
// while other suites load the machine (1.2 s seen with three times as many jobs as cores); the
// close-request test holds the tighter bound on its small game.
constexpr std::chrono::milliseconds kCloseBound(2000);

// The tide pool's paddle: its blue (0.25, 0.35, 0.8) sprite, lit by nothing, over the sand.
bool IsPaddleBlue(const uint8_t* rgb) { return rgb[2] > 150 && rgb[0] < 100 && rgb[1] < 120; }
// The heads-up canvas's gauge fills: health in red (220, 40, 30), shells in pink (255, 180, 190).
bool IsHealthRed(const uint8_t* rgb) { return rgb[0] > 180 && rgb[1] < 80 && rgb[2] < 80; }
bool IsShellPink(const uint8_t* rgb) { return rgb[0] > 220 && rgb[1] > 150 && rgb[1] < 210 && rgb[2] > 160; }

// A gauge's fill on the 320 x 240 screen from its anchors (x from the left, y from the bottom,
// as fractions of the screen), the fill's right edge at `fraction` of the gauge.
void ExpectGaugeFill(const PixelBox& fill, float left, float right, float bottom, float top, float fraction)
{
    ASSERT_TRUE(fill.Found()) << "no gauge fill on the canvas";
    const double x0 = left * 320.0, x1 = x0 + (right - left) * 320.0 * fraction;
    const double y0 = (1.0 - top) * 240.0, y1 = (1.0 - bottom) * 240.0;
    EXPECT_NEAR(x0, fill.minX, 1.5);
    EXPECT_NEAR(x1, fill.maxX + 1, 1.5);
    EXPECT_NEAR(y0, fill.minY, 1.5);
    EXPECT_NEAR(y1, fill.maxY + 1, 1.5);
}

TEST(PlayerIslandDemo, TheScriptedDemoPlaysBothScenesAndQuitsByItself)
{
    const fs::path folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("IslandDemo-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "Island");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(
        BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_ISLAND_GAME, (folder / "Island_Data").string(), output))
        << output;
    PlayerProcess process;
    ASSERT_TRUE(process.Start(player, {"-batchmode", "-nolog", "-replay-input", KAVRI_ISLAND_DEMO_KEYS}))
        << process.Output();
    EXPECT_EQ(0, process.WaitForExit(kPlayBound)) << process.Output();
    const std::string& log = process.Output();
    // In order: the sail's flag loaded from an asset bundle, the walk (a character controller, its body animated by
    // an Animator), the shells, the crab's chase over the navigation mesh, the door, the 2D mini-game's catches (2D
    // bodies meeting a kinematic paddle the keys move), the island again with what the voyage carries over the level
    // loads, a rigid body the walker pushes, a fall into the sea and its splash of particles (the burst's 40), and
    // Escape. The driftwood log spans x 5.6 to 6.0 and its obstacle carves a hole reaching out by the crab's radius,
    // 0.45: a ray over the mesh west from the crab's home at x 7 stops near 0.55 m. The palm at (5, 2) is a terrain
    // tree at 0.9 times its prefab, on the plateau at height 0.5: the ray dropped on it meets the top of its 3-unit
    // capsule, in the terrain collider, at 0.5 + 0.9 x 3 = 3.2 (the bare ground would be met at 0.5).
    size_t at = 0;
    for (const char* line : {"scene 'Island' starts with 0 shells, 0 pebbles, health 3",
                             "palms: 6 palms stand on the island's terrain",
                             "palms: a ray dropped at (5, 2) meets 'Island' at height 3.2",
                             "the sail flies the flag from 'flags.bundle' (24 x 16)",
                             "the Animator plays the stride",
                             "'Shell 1' picked up: 1 shells",
                             "'Shell 2' picked up: 2 shells",
                             "crab: chases the walker over the navigation mesh",
                             "crab: the driftwood log's carving stops a ray from home after 0.5 m",
                             "the door opens to 'Tidepool'",
                             "scene 'Tidepool' starts with 2 shells",
                             "5 pebbles to catch",
                             "caught 'Pebble 1'",
                             "caught 'Pebble 2'",
                             "caught 'Pebble 3'",
                             "caught 'Pebble 4'",
                             "caught 'Pebble 5'",
                             "caught 5 of 5 pebbles",
                             "scene 'Island' starts with 2 shells, 5 pebbles, health 3",
                             "pushed 'Driftwood Crate'",
                             "fell into the sea: back on the beach",
                             "sea: a splash of 40 drops",
                             "escape pressed in 'Island': quitting with 2 shells and 5 pebbles",
                             " ms a frame on average over "})
    {
        const size_t found = log.find(line, at);
        ASSERT_NE(std::string::npos, found) << "after offset " << at << ": " << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(std::string::npos, log.find("Exception")) << log;
    EXPECT_EQ(std::string::npos, log.find("script on this Behaviour is missing")) << log;
    EXPECT_EQ(std::string::npos, log.find("no wind zone named")) << log;
    // The batch demo asks for no photo the null device cannot take.
    EXPECT_EQ(std::string::npos, log.find("Failed to capture screen shot")) << log;
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

class PlayerIslandTest : public WindowedGameTest
{
protected:
    PlayerIslandTest() : WindowedGameTest("Island", KAVRI_ISLAND_GAME) {}

    bool Saw(const std::string& line) { return m_Player.WaitForOutput(line, kPlayBound); }
    // Presses P and reads the photo the game saves.
    void TakePhoto(int number, RGBImage& photo)
    {
        Xdotool("key p");
        ASSERT_TRUE(Saw("photo " + std::to_string(number) + " asked for")) << m_Player.Output();
        ASSERT_TRUE(
            ReadPNGOnceWritten((m_Folder / ("island-photo-" + std::to_string(number) + ".png")).string(), photo))
            << m_Player.Output();
        ASSERT_EQ(320, photo.width);
        ASSERT_EQ(240, photo.height);
    }
    // Holds key until the line appears.
    bool HoldUntil(const char* key, const std::string& line)
    {
        Xdotool(std::string("keydown ") + key);
        const bool seen = Saw(line);
        Xdotool(std::string("keyup ") + key);
        return seen;
    }
};

TEST_F(PlayerIslandTest, TheKeysWalkToAShellAndTheTidePoolWhosePaddleTheyMoveAndACloseRequestEndsIt)
{
    Xdotool("windowfocus --sync " + m_Window);
    ASSERT_TRUE(Saw("scene 'Island' starts with 0 shells")) << m_Player.Output();
    // The label "Shells: 0 of 5" at the top left, in the GUI skin's white.
    RGBImage before, paused, after;
    ASSERT_NO_FATAL_FAILURE(TakePhoto(1, before));
    // M opens the pause menu, a box of buttons in the middle of the screen (on a 320 x 240 screen
    // 180 x 140 pixels from (70, 50)), and stops the island's clock; its Resume button closes it.
    Xdotool("key m");
    ASSERT_TRUE(Saw("menu: opens: the island holds still")) << m_Player.Output();
    ASSERT_NO_FATAL_FAILURE(TakePhoto(2, paused));
    int boxChanged = 0, outsideChanged = 0;
    const auto differs = [](const uint8_t* a, const uint8_t* b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24;
    };
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
        {
            const bool inBox = x >= 72 && x < 248 && y >= 52 && y < 188;
            const bool nearBox = x >= 66 && x < 254 && y >= 46 && y < 194;
            if (inBox)
                boxChanged += differs(before.At(x, y), paused.At(x, y)) ? 1 : 0;
            else if (!nearBox && y > 40)
                outsideChanged += differs(before.At(x, y), paused.At(x, y)) ? 1 : 0;
        }
    EXPECT_GT(boxChanged, 176 * 136 / 2) << "no menu box in the middle of the paused island";
    EXPECT_LT(outsideChanged, 320 * 200 / 20) << "the island changed around the menu while paused";
    // The menu is on the heads-up canvas: the panel 180 x 140 about the screen's middle, its
    // Resume button 140 x 26 centred 27 above the middle, so from (90, 80) to (230, 106), in
    // (90, 110, 150) with its label's white glyphs in the middle. A click there closes the menu.
    const auto buttonBlue = [](const uint8_t* rgb) {
        return std::abs(rgb[0] - 90) < 12 && std::abs(rgb[1] - 110) < 12 && std::abs(rgb[2] - 150) < 12;
    };
    const PixelBox button = BoxOfPixels(paused, 80, 70, 240, 110, buttonBlue);
    ASSERT_TRUE(button.Found()) << "no Resume button on the menu";
    EXPECT_NEAR(90, button.minX, 1.5);
    EXPECT_NEAR(229, button.maxX, 1.5);
    EXPECT_NEAR(80, button.minY, 1.5);
    EXPECT_NEAR(105, button.maxY, 1.5);
    int glyphPixels = 0;
    for (int y = 82; y < 104; ++y)
        for (int x = 120; x < 200; ++x)
            glyphPixels += paused.At(x, y)[0] > 200 && paused.At(x, y)[1] > 200 && paused.At(x, y)[2] > 200 ? 1 : 0;
    EXPECT_GT(glyphPixels, 40) << "no label on the Resume button";
    Xdotool("mousemove --window " + m_Window + " 160 93 click 1");
    ASSERT_TRUE(Saw("menu: Resume clicked")) << m_Player.Output();
    ASSERT_TRUE(Saw("menu: closes: the island goes on")) << m_Player.Output();
    // Up walks north, away from the camera: the first shell lies three metres ahead.
    ASSERT_TRUE(HoldUntil("Up", "'Shell 1' picked up: 1 shells")) << m_Player.Output();
    ASSERT_NO_FATAL_FAILURE(TakePhoto(3, after));
    // The menu went with Resume: its button's blue no longer fills its place.
    int buttonPixelsLeft = 0;
    for (int y = 80; y < 106; ++y)
        for (int x = 90; x < 230; ++x)
            buttonPixelsLeft += buttonBlue(after.At(x, y)) ? 1 : 0;
    EXPECT_LT(buttonPixelsLeft, 140 * 26 / 4) << "the menu stays on the screen after Resume";
    // The label's digit changed: its white pixels differ, while the word before it stays.
    const auto white = [](const uint8_t* rgb) { return rgb[0] > 200 && rgb[1] > 200 && rgb[2] > 200; };
    int changed = 0;
    for (int y = 8; y < 30; ++y)
        for (int x = 60; x < 80; ++x)
            changed += white(before.At(x, y)) != white(after.At(x, y)) ? 1 : 0;
    EXPECT_GT(changed, 10) << "the shell count on the screen did not change";
    EXPECT_EQ(BoxOfPixels(before, 0, 0, 58, 30, white).minX, BoxOfPixels(after, 0, 0, 58, 30, white).minX);
    // The canvas's gauges at the top right: health full (3 of 3) in both photos; the shell gauge
    // empty, then a fifth full.
    ExpectGaugeFill(BoxOfPixels(before, 200, 0, 320, 40, IsHealthRed), 0.7f, 0.97f, 0.92f, 0.97f, 1.0f);
    EXPECT_FALSE(BoxOfPixels(before, 200, 0, 320, 40, IsShellPink).Found());
    ExpectGaugeFill(BoxOfPixels(after, 200, 0, 320, 40, IsHealthRed), 0.7f, 0.97f, 0.92f, 0.97f, 1.0f);
    ExpectGaugeFill(BoxOfPixels(after, 200, 0, 320, 40, IsShellPink), 0.7f, 0.97f, 0.86f, 0.9f, 0.2f);

    // Left walks west, into the rock pool beside the path: the tide pool loads (on the beach, not
    // by a fall into the sea and a walk back from the start).
    ASSERT_TRUE(HoldUntil("Left", "the door opens to 'Tidepool'")) << m_Player.Output();
    EXPECT_EQ(std::string::npos, m_Player.Output().find("fell into the sea")) << m_Player.Output();
    ASSERT_TRUE(Saw("5 pebbles to catch")) << m_Player.Output();
    // The orthographic camera shows 10 units in 240 pixels: the paddle, 3 x 0.5 units at (0, -4),
    // is 72 x 12 pixels about (160, 216).
    RGBImage start, moved;
    ASSERT_NO_FATAL_FAILURE(TakePhoto(4, start));
    const PixelBox paddle = BoxOfPixels(start, 0, 180, 320, 240, IsPaddleBlue);
    ASSERT_TRUE(paddle.Found()) << "no paddle in the tide pool's photo";
    EXPECT_NEAR(160.0, paddle.MiddleX(), 1.5);
    EXPECT_NEAR(216.0, paddle.MiddleY(), 1.5);
    EXPECT_NEAR(72, paddle.maxX - paddle.minX + 1, 2);
    EXPECT_NEAR(12, paddle.maxY - paddle.minY + 1, 2);
    // Left moves it left by 7 units a second, as far as 4 units (96 pixels) from the middle.
    Xdotool("keydown Left");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Xdotool("keyup Left");
    ASSERT_NO_FATAL_FAILURE(TakePhoto(5, moved));
    const PixelBox left = BoxOfPixels(moved, 0, 180, 320, 240, IsPaddleBlue);
    ASSERT_TRUE(left.Found()) << "no paddle in the tide pool's photo";
    EXPECT_LT(left.MiddleX(), 160.0 - 24.0) << "the paddle did not move a unit left";
    EXPECT_GE(left.MiddleX(), 160.0 - 96.0 - 1.5);
    EXPECT_NEAR(216.0, left.MiddleY(), 1.5);

    // A close request (SIGTERM) ends the game within a frame or two.
    const auto signalled = std::chrono::steady_clock::now();
    m_Player.Signal(SIGTERM);
    EXPECT_EQ(0, m_Player.WaitForExit(std::chrono::seconds(30))) << m_Player.Output();
    const auto taken =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    EXPECT_LE(taken.count(), kCloseBound.count()) << "the close request took " << taken.count() << " ms";
    EXPECT_EQ(m_Player.Output().find("Exception"), std::string::npos) << m_Player.Output();
}
} // namespace
