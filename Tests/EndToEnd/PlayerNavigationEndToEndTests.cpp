// Navigation driven by a script in the real kavri-player (batch mode, built with the sanitizers as
// the tests are): an agent on a baked level walks around a wall that is not walkable and over an
// off-mesh link across a gap, while the script asks the navigation mesh for points, rays, walls
// and the path it then walks. The script logs what it saw and quits by itself.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kNavigationRunBound(120);

// The number after the line's prefix, or NaN without the line.
double NumberAfter(const std::string& output, const std::string& prefix)
{
    const size_t at = output.find(prefix);
    return at == std::string::npos ? std::nan("") : std::stod(output.substr(at + prefix.size()));
}
} // namespace

// Games/NavMeshWalk.json: floors x 0 to 20 and 24 to 34 (z 0 to 20), a wall over x 8 to 12 and z 4
// to 16, a link from (19, 10) to (25, 10). The agent, sent from (2, 10) to (30, 10), walks the path
// the script calculated: its walked length is within 1% of the path's.
TEST(PlayerNavigationTest, AnAgentWalksAroundAWallAndOverALinkToItsDestination)
{
    const fs::path folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("NavMeshWalk-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "Navigation");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, std::string(KAVRI_END_TO_END_GAMES) + "/NavMeshWalk.json",
                              (folder / "Navigation_Data").string(), output))
        << output;
    PlayerProcess process;
    ASSERT_TRUE(process.Start(player, {"-batchmode", "-nolog"})) << process.Output();
    EXPECT_EQ(0, process.WaitForExit(kNavigationRunBound)) << process.Output();
    output = process.Output();
    for (const char* absent : {"AddressSanitizer", "runtime error", "Exception", "rror"})
        EXPECT_EQ(std::string::npos, output.find(absent)) << absent << "\n" << output;

    EXPECT_NE(std::string::npos, output.find("[Nav] sampled True (5.0 5.0)")) << output;
    EXPECT_NE(std::string::npos, output.find("[Nav] raycast blocked True")) << output;
    EXPECT_NE(std::string::npos, output.find("[Nav] closest edge True")) << output;
    EXPECT_NE(std::string::npos, output.find("[Nav] path True PathComplete corners (2.0 10.0)")) << output;
    EXPECT_NE(std::string::npos, output.find("[Nav] destination set True")) << output;
    EXPECT_NE(std::string::npos, output.find("[Nav] crossing the link of Ledge from (19.0 10.0) to (25.0 10.0)"))
        << output;
    EXPECT_NE(std::string::npos, output.find("[Nav] arrived at (30.0 10.0)")) << output;
    const double planned = NumberAfter(output, "[Nav] planned ");
    const double walked = NumberAfter(output, "[Nav] walked ");
    EXPECT_GT(planned, 28.0) << "around the wall, not through it\n" << output;
    EXPECT_NEAR(walked, planned, planned * 0.01) << output;
    if (!HasFailure())
        fs::remove_all(folder);
}

// Games/NavMeshCarving.json: two rooms (x 0 to 9 and 11 to 20) joined by a corridor at z 8 to 12
// that a carving door closes, and a carving pillar at (5, 10) between the agent and the corridor.
// The door moves out of the corridor and back while the script asks for paths between the rooms;
// then it is set down in the other room, in the agent's way, and the agent walks there around the
// pillar and the door.
TEST(PlayerNavigationTest, AMovingCarvingObstacleOpensAndClosesACorridor)
{
    const fs::path folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("NavMeshCarving-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "Carving");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE,
                              std::string(KAVRI_END_TO_END_GAMES) + "/NavMeshCarving.json",
                              (folder / "Carving_Data").string(), output))
        << output;
    PlayerProcess process;
    ASSERT_TRUE(process.Start(player, {"-batchmode", "-nolog"})) << process.Output();
    EXPECT_EQ(0, process.WaitForExit(kNavigationRunBound)) << process.Output();
    output = process.Output();
    for (const char* absent : {"AddressSanitizer", "runtime error", "Exception", "rror"})
        EXPECT_EQ(std::string::npos, output.find(absent)) << absent << "\n" << output;

    for (const char* line :
         {"[Carve] door closed PathPartial", "[Carve] door opened PathComplete",
          "[Carve] door closed again PathPartial", "[Carve] door aside PathComplete", "[Carve] destination set True",
          "[Carve] arrived at (18.0 10.0)", "[Carve] frames inside the pillar 0 and the door 0\n"})
        EXPECT_NE(std::string::npos, output.find(line)) << line << "\n" << output;
    // Around the pillar and the door: more corners than around the pillar alone, and longer.
    const auto pathLine = [&output](const std::string& name) {
        const size_t at = output.find("[Carve] " + name + " PathComplete corners ");
        return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
    };
    const std::string opened = pathLine("door opened"), aside = pathLine("door aside");
    ASSERT_FALSE(opened.empty() || aside.empty()) << output;
    EXPECT_GT(NumberAfter(aside, "corners "), NumberAfter(opened, "corners ")) << aside;
    EXPECT_GT(NumberAfter(aside, " length "), NumberAfter(opened, " length ") + 0.5) << aside;
    if (!HasFailure())
        fs::remove_all(folder);
}
