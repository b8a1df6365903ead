// A game with run-on-load methods, written by kavri-game-builder (which finds the marked methods
// in the compiled scripts) and run by the real kavri-player: the methods run once, in declaration
// order, after the first scene's objects have received Awake and before they Start; one that
// throws is logged and the next still runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"

namespace fs = std::filesystem;

TEST(GameBuilderRoundTrip, RunOnLoadMethodsRunAfterTheFirstSceneWakes)
{
    const fs::path folder = fs::path(KAVRI_ROUND_TRIP_WORK_FOLDER) / ("run-on-load-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "Boot");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(
        BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_RUN_ON_LOAD_GAME, (folder / "Boot_Data").string(), output))
        << output;

    PlayerProcess process;
    ASSERT_TRUE(process.Start(player, {"-batchmode", "-nolog"})) << process.Output();
    // The probe quits once started: no close request is needed.
    EXPECT_EQ(0, process.WaitForExit(std::chrono::seconds(60))) << process.Output();
    const std::string printed = process.Output();

    const char* const kInOrder[] = {"boot Awake", "boot run-on-load First, scene awake=True",
                                    "InvalidOperationException: boot failure at load", "boot run-on-load Second",
                                    "boot Start"};
    size_t at = 0;
    for (const char* line : kInOrder)
    {
        const size_t found = printed.find(line, at);
        ASSERT_NE(std::string::npos, found) << "missing or out of order: " << line << "\n" << printed;
        at = found;
    }
    for (const char* once : {"boot run-on-load First", "boot run-on-load Second"})
        EXPECT_EQ(printed.find(once), printed.rfind(once)) << once << "\n" << printed;
    EXPECT_EQ(std::string::npos, printed.find("boot Unmarked")) << printed;
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}
