// A game whose script has a field of every kind, written by kavri-game-builder and run by the
// real kavri-player: the script prints every value it was given, so each value is checked after
// the whole trip (the description, the tool's writer, the file, the player's reader, the script).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"

namespace fs = std::filesystem;

// Installs a copy of the player, builds the game's data beside it, runs it until the script prints
// its end marker, asks it to quit, and only then compares the captured output with a table of
// expected lines. The steps up to the marker are assertions, since nothing after them makes sense
// if one fails. The line checks are expectations, so one run reports every wrong value. The work
// folder is deleted only when all checks passed, so a failed run leaves its files to look at.
TEST(GameBuilderRoundTrip, EveryFieldKindArrivesInThePlayersScript)
{
    // The process ID keeps test runs going on at the same time out of each other's folder; the
    // removal below clears what an earlier process with the same ID may have left.
    const fs::path folder = fs::path(KAVRI_ROUND_TRIP_WORK_FOLDER) / ("fields-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "RoundTrip");
    ASSERT_FALSE(player.empty());
    std::string output;
    // The player is started without being told where its data is, so the folder must stand beside
    // it and carry its name plus "_Data".
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_ROUND_TRIP_GAME,
                              (folder / "RoundTrip_Data").string(), output))
        << output;

    PlayerProcess process;
    ASSERT_TRUE(process.Start(player, {"-batchmode", "-nolog"})) << process.Output();
    // The close request must wait for this marker, or the player could quit before the script has
    // printed all its values.
    ASSERT_TRUE(process.WaitForOutput("probe done", std::chrono::seconds(60))) << process.Output();
    process.Signal(SIGTERM);
    EXPECT_EQ(0, process.WaitForExit(std::chrono::seconds(30))) << process.Output();
    const std::string printed = process.Output();

    // The unsigned values lie above the signed range of their width: 250 read as a signed byte
    // would print as -6, and 60000 as a signed 16-bit number would print as -5536.
    const char* const kLines[] = {
        "probe flag=True",
        "probe s8=-100",
        "probe u8=250",
        "probe s16=-30000",
        "probe u16=60000",
        "probe letter=K",
        "probe count=42",
        "probe u32=4000000000",
        "probe s64=-9000000000000",
        "probe u64=18000000000000000000",
        "probe speed=2.5",
        "probe precise=0.1",
        "probe title=Gruesse, world",
        "probe mode=Auto",
        "probe level=High",
        "probe v2=(1.5 -2)",
        "probe v3=(1 2 3)",
        "probe v4=(1 2 3 4)",
        "probe turn=(0 0.6 0 0.8)",
        "probe area=(10 20 300 400)",
        "probe tint=(1 0.5 0.25 1)",
        "probe tint32=255 128 1 0",
        "probe matrix=(1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16)",
        "probe box=(1 2 3 0.5 1.5 2.5)",
        "probe mask=1025",
        "probe numbers=3,-1,4",
        "probe names=alpha,,gamma",
        "probe flags=True,False,True",
        "probe path=(0 0 1)(0 1 0)",
        "probe leg=3 front (0.5 1)",
        "probe legs=[1 a][2 b]",
        "probe pairs=[-5 True][6 False]",
        "probe other=Target",
        "probe otherTransform=Second",
        "probe others=2 Second null",
        "probe nobody=null",
        "probe lore=Lore Once upon a frame.",
        "probe plain=Plain Kavri/Unlit Color",
        "probe materials=3 Other null Plain",
        "probe nod=Nod 1",
        "probe noClip=null",
        "probe curve=(0 0 0 1)(1 2 0.5 0) 2/8",
        "probe gradient=(1 0 0 255)@0 (0 0 1 255)@1 1@0 0.2@1",
        "probe padding=RectOffset (l:1 r:2 t:3 b:4)",
        "probe style='button' size 14 bold 1 align 4 wrap True rich False clip 1 image 2 offset (1 -1) fixed 120x30 "
        "stretch False/True hover (1 1 0 1) normal (0 0 0 1) border RectOffset (l:4 r:4 t:6 b:6) overflow "
        "RectOffset (l:0 r:0 t:0 b:-2)",
        "probe curves=2  8/8 (2 3 0 0) 8/8",
    };
    // The added newline makes each value match to its end: without it "probe count=42" would also
    // be found in "probe count=425". The order of the lines is not checked.
    for (const char* line : kLines)
        EXPECT_NE(std::string::npos, printed.find(std::string(line) + "\n")) << line << "\n" << printed;
    EXPECT_EQ(std::string::npos, printed.find("Exception")) << printed;
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}
