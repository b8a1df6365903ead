// The level of the guide's chapter "A level, step by step" (Docs/MakingAGame.md), laid out from
// the page's own blocks and run in the real player: in batch mode its scripted demo walks the
// character on its Animator, the crab finds a path over the baked navigation mesh, the spray bursts,
// the HUD's button leads to the 2D scene and back, and the game quits by itself; in a window its
// frames show the sky, the HUD's title and button where their rect transforms put them (the button
// in its normal and its hover look), and the 2D scene's shelf with the pebble come to rest on it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include "Tests/EndToEnd/GuidePage.h"
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/EndToEnd/RGBImage.h"
#include "Tests/EndToEnd/WindowedGameTest.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kPlayBound(60);

// Lays the chapter's game out once per process; the path of its description.
const std::string& LevelGame()
{
    static const std::string path = [] {
        std::ifstream file(fs::path(KAVRI_DOCS_FOLDER) / "MakingAGame.md", std::ios::binary);
        const std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const fs::path game =
            fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("LevelGuide-" + std::to_string(getpid())) / "Cove";
        fs::remove_all(game);
        std::string error;
        if (LayOutGuideGame(page, "level", fs::path(KAVRI_DOCS_FOLDER).parent_path(), game, error) < 0)
            return "laying out the chapter's game failed: " + error;
        return (game / "game.json").string();
    }();
    return path;
}

bool Near(const uint8_t* rgb, int r, int g, int b, int tolerance)
{
    return std::abs(rgb[0] - r) <= tolerance && std::abs(rgb[1] - g) <= tolerance && std::abs(rgb[2] - b) <= tolerance;
}

// The camera's background, (0.55, 0.75, 0.95) of the cove and (0.87, 0.8, 0.62) of the pool.
bool IsCoveSky(const uint8_t* rgb) { return Near(rgb, 140, 191, 242, 6); }
bool IsPoolSand(const uint8_t* rgb) { return Near(rgb, 222, 204, 158, 6); }
bool IsWhite(const uint8_t* rgb) { return rgb[0] > 220 && rgb[1] > 220 && rgb[2] > 220; }
bool IsDark(const uint8_t* rgb) { return rgb[0] < 70 && rgb[1] < 70 && rgb[2] < 70; }

int CountPixels(const RGBImage& image, int x0, int y0, int x1, int y1, bool (*picks)(const uint8_t*))
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += picks(image.At(x, y)) ? 1 : 0;
    return count;
}

TEST(PlayerLevelGuideDemo, TheChaptersGamePlaysItsDemoThroughBothScenesAndQuits)
{
    ASSERT_EQ('/', LevelGame()[0]) << LevelGame();
    const fs::path folder = fs::path(LevelGame()).parent_path().parent_path() / "Batch";
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "Cove");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, LevelGame(), (folder / "Cove_Data").string(), output))
        << output;
    PlayerProcess process;
    ASSERT_TRUE(process.Start(player, {"-batchmode", "-nolog"})) << process.Output();
    EXPECT_EQ(0, process.WaitForExit(kPlayBound)) << process.Output();
    const std::string& log = process.Output();
    size_t at = 0;
    for (const char* line :
         {"[Cove] director: visit 1 of the cove", "[Cove] walker: the Animator plays 'Walk'",
          "[Cove] spray: 30 drops in the air", "[Cove] director: to the pool",
          "[HudButton] 'Pool Button' clicked: 'OnPool' sent to 'Director'", "[Cove] pool: the pebble lands on 'Shelf'",
          "[Cove] director: visit 2 of the cove", "[Cove] director: back from the pool; frame time: "})
    {
        const size_t found = log.find(line, at);
        ASSERT_NE(std::string::npos, found) << "after offset " << at << ": " << line << "\n" << log;
        at = found;
    }
    EXPECT_NE(std::string::npos, log.find("[Cove] crab: a path of ")) << log;
    EXPECT_EQ(std::string::npos, log.find("Exception")) << log;
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

class PlayerLevelGuideTest : public WindowedGameTest
{
protected:
    PlayerLevelGuideTest() : WindowedGameTest("Cove", LevelGame().c_str()) {}

    bool Saw(const std::string& line) { return m_Player.WaitForOutput(line, kPlayBound); }
    void TakePhoto(int number, RGBImage& photo)
    {
        Xdotool("key p");
        ASSERT_TRUE(Saw("[Cove] director: photo " + std::to_string(number) + " asked for")) << m_Player.Output();
        ASSERT_TRUE(ReadPNGOnceWritten((m_Folder / ("cove-photo-" + std::to_string(number) + ".png")).string(), photo))
            << m_Player.Output();
        ASSERT_EQ(320, photo.width);
        ASSERT_EQ(240, photo.height);
    }
};

TEST_F(PlayerLevelGuideTest, TheHudLiesWhereItsAnchorsPutItAndTheButtonLeadsToThe2DScene)
{
    ASSERT_TRUE(Saw("[Cove] director: visit 1 of the cove")) << m_Player.Output();
    Xdotool("mousemove --window " + m_Window + " 20 200");
    RGBImage cove, hovered, pool;
    ASSERT_NO_FATAL_FAILURE(TakePhoto(1, cove));
    // The far edge of the sea plane (z 60, 9 units below the camera turned 25 degrees down, a
    // vertical field of 60 degrees) lies about 51 pixels from the top: the sky above it, below
    // the title's band (the top 15%, 36 pixels).
    EXPECT_EQ(CountPixels(cove, 0, 38, 320, 48, IsCoveSky), 320 * 10) << "no sky above the sea";
    EXPECT_EQ(CountPixels(cove, 0, 120, 320, 195, IsCoveSky), 0) << "sky where the island and the sea lie";
    // The title: white glyphs with their dark shadow, in the middle of its band.
    EXPECT_GT(CountPixels(cove, 110, 0, 210, 36, IsWhite), 30) << "no title text";
    EXPECT_GT(CountPixels(cove, 110, 0, 210, 36, IsDark), 15) << "no shadow under the title";
    EXPECT_EQ(CountPixels(cove, 0, 0, 100, 36, IsWhite), 0) << "title text outside its middle";
    // The button: 80 x 30 pixels, its bottom right corner 10 pixels in from the screen's (pivot
    // (1, 0) at the anchor (1, 0), position (-10, 10)): x 230 to 310, y 200 to 230 from the top;
    // its normal colour (60, 80, 120) at the edges its label leaves bare.
    const PixelBox button =
        BoxOfPixels(cove, 200, 170, 320, 240, [](const uint8_t* rgb) { return Near(rgb, 60, 80, 120, 3); });
    ASSERT_TRUE(button.Found()) << "no button in its normal look";
    EXPECT_EQ(230, button.minX);
    EXPECT_EQ(309, button.maxX);
    EXPECT_EQ(200, button.minY);
    EXPECT_EQ(229, button.maxY);
    EXPECT_GT(CountPixels(cove, 250, 205, 290, 225, IsWhite), 10) << "no label on the button";
    // Under the pointer it takes its hover colour (90, 110, 150).
    Xdotool("mousemove --window " + m_Window + " 236 205");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_NO_FATAL_FAILURE(TakePhoto(2, hovered));
    EXPECT_TRUE(Near(hovered.At(234, 203), 90, 110, 150, 3))
        << int(hovered.At(234, 203)[0]) << " " << int(hovered.At(234, 203)[1]) << " " << int(hovered.At(234, 203)[2]);
    // A click leads to the pool: the orthographic camera (5 units up from the middle, 24 pixels
    // a unit) shows the shelf (6 x 0.5 units at y -3: x 88 to 232, y 186 to 198) and the pebble
    // at rest on it (radius 0.4: its middle 10 pixels above the shelf's top).
    Xdotool("click 1");
    ASSERT_TRUE(Saw("[Cove] director: to the pool")) << m_Player.Output();
    ASSERT_TRUE(Saw("[Cove] pool: the pebble lands on 'Shelf'")) << m_Player.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_NO_FATAL_FAILURE(TakePhoto(3, pool));
    EXPECT_TRUE(IsPoolSand(pool.At(5, 5)));
    const PixelBox shelf = BoxOfPixels(pool, 0, 0, 320, 240,
                                       [](const uint8_t* rgb) { return rgb[2] > 150 && rgb[0] < 100 && rgb[1] < 120; });
    ASSERT_TRUE(shelf.Found()) << "no shelf";
    EXPECT_NEAR(88, shelf.minX, 1.5);
    EXPECT_NEAR(231, shelf.maxX, 1.5);
    EXPECT_NEAR(186, shelf.minY, 1.5);
    EXPECT_NEAR(197, shelf.maxY, 1.5);
    EXPECT_FALSE(IsPoolSand(pool.At(160, 176))) << "no pebble resting on the shelf";
    EXPECT_TRUE(IsPoolSand(pool.At(160, 150))) << "the pebble is not at rest on the shelf";
    ASSERT_TRUE(Saw("[Cove] director: visit 2 of the cove")) << m_Player.Output();
    EXPECT_EQ(std::string::npos, m_Player.Output().find("Exception")) << m_Player.Output();
}
} // namespace
