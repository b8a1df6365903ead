// The documentation checked against the real tools: the key reference page is exactly what
// `kavri-game-builder --keys` prints, and the game of Docs/MakingAGame.md, taken from the page's
// own blocks (its files and the copies of its assets), builds and runs in the real player until
// its script logs its line, and the mistakes the page lists give the messages it quotes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "Tests/EndToEnd/GuidePage.h"
#include "Tests/EndToEnd/PlayerProcess.h"

namespace fs = std::filesystem;

namespace
{
std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Lays out the guide's first game in folder "game" as the page tells: the assets block's two
// copies and the files of the marked blocks.
void WriteGuideGame(const std::string& page, const fs::path& game)
{
    ASSERT_EQ((std::vector<std::string>{"game.json", "Scripts/Spin.cs"}), GuideFileNames(page, "guide"));
    std::string error;
    ASSERT_EQ(2, LayOutGuideGame(page, "guide", fs::path(KAVRI_DOCS_FOLDER).parent_path(), game, error)) << error;
}
} // namespace

TEST(GameBuilderRoundTrip, TheKeyReferencePageIsWhatTheBuilderPrints)
{
    PlayerProcess builder;
    ASSERT_TRUE(builder.Start(KAVRI_GAME_BUILDER_EXECUTABLE, {"--keys"})) << builder.Output();
    ASSERT_EQ(0, builder.WaitForExit(std::chrono::seconds(60))) << builder.Output();
    // On a difference, print the page again: kavri-game-builder --keys > Docs/GameBuilderKeys.md
    EXPECT_EQ(builder.Output(), ReadText(fs::path(KAVRI_DOCS_FOLDER) / "GameBuilderKeys.md"));
}

TEST(GameBuilderRoundTrip, TheGuidesGameBuildsAndRuns)
{
    const std::string page = ReadText(fs::path(KAVRI_DOCS_FOLDER) / "MakingAGame.md");
    ASSERT_FALSE(page.empty());
    const fs::path folder = fs::path(KAVRI_ROUND_TRIP_WORK_FOLDER) / ("guide-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const fs::path game = folder / "HelloCube";
    WriteGuideGame(page, game);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, (game / "Build").string(), "HelloCube");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, (game / "game.json").string(),
                              (game / "Build" / "HelloCube_Data").string(), output))
        << output;

    PlayerProcess process;
    ASSERT_TRUE(process.Start(player, {"-batchmode", "-nolog"})) << process.Output();
    // The script's line names what it found wired: its field, the sound and the material's image.
    EXPECT_TRUE(process.WaitForOutput("Hello Cube runs: 45 degrees per second, sound 'Chime', texture 'Star'",
                                      std::chrono::seconds(60)))
        << process.Output();
    // A few frames of Update after Start, then a close request, which the player answers by quitting.
    EXPECT_TRUE(process.WaitForOutput("First frame completed", std::chrono::seconds(30))) << process.Output();
    process.Signal(SIGTERM);
    EXPECT_EQ(0, process.WaitForExit(std::chrono::seconds(30))) << process.Output();
    for (const char* fault : {"Exception", "Error executing"})
        EXPECT_EQ(std::string::npos, process.Output().find(fault)) << process.Output();
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

// The guide's table of mistakes quotes the builder: each mistake made in the guide's game gives
// exactly the message the page shows for it.
TEST(GameBuilderRoundTrip, TheGuidesMistakesGiveTheMessagesItQuotes)
{
    const std::string page = ReadText(fs::path(KAVRI_DOCS_FOLDER) / "MakingAGame.md");
    ASSERT_FALSE(page.empty());
    const fs::path folder = fs::path(KAVRI_ROUND_TRIP_WORK_FOLDER) / ("guide-mistakes-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const fs::path game = folder / "HelloCube";
    WriteGuideGame(page, game);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::string description = ReadText(game / "game.json");

    struct Case
    {
        const char* written; // in the guide's game.json
        const char* mistake; // what replaces it
    };
    const Case cases[] = {
        {"\"position\": [0, 1, -4]", "\"postion\": [0, 1, -4]"},
        {"\"intensity\": 1.0", "\"intensity\": \"bright\""},
        {", \"path\": \"Art/Star\"}", "}"},
        {"\"materials\": [\"Materials/Crate\"]", "\"materials\": [\"Materials/Crates\"]"},
        {"\"file\": \"Art/star.png\"", "\"file\": \"Art/stars.png\""},
        {"\"class\": \"HelloCube.Spin\"", "\"class\": \"HelloCube.Spinn\""},
        {"\"degreesPerSecond\": 45.0", "\"degreesPerSecnd\": 45.0"},
        {"\"degreesPerSecond\": 45.0", "\"degreesPerSecond\": \"fast\""},
    };
    for (const Case& c : cases)
    {
        std::string mistaken = description;
        const size_t at = mistaken.find(c.written);
        ASSERT_NE(std::string::npos, at) << c.written;
        mistaken.replace(at, strlen(c.written), c.mistake);
        std::ofstream(game / "game.json", std::ios::binary | std::ios::trunc) << mistaken;
        std::string output;
        EXPECT_FALSE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, (game / "game.json").string(),
                                   (game / "Build" / "HelloCube_Data").string(), output))
            << c.mistake;
        // The message as the page shows it: from the description's name to the end of its first line.
        const size_t begin = output.find("game.json: ");
        ASSERT_NE(std::string::npos, begin) << output;
        std::string message = output.substr(begin, output.find('\n', begin) - begin);
        // Paths the builder resolved name the game's folder, which the page's reader is in.
        const std::string inFolder = (game / "").string();
        for (size_t path = message.find(inFolder); path != std::string::npos; path = message.find(inFolder))
            message.erase(path, inFolder.size());
        EXPECT_NE(std::string::npos, page.find("`" + message + "`")) << c.mistake << " gives: " << message;
    }
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}
