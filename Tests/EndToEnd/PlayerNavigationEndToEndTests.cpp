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

// Builds Games/<game>.json into a player installed as `name` in a fresh work folder, runs it in
// batch mode until it quits and returns its output; the folder goes when the test passed.
class PlayerNavigationTest : public ::testing::Test
{
protected:
    std::string Run(const std::string& game, const std::string& name)
    {
        m_Folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / (game + "-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, m_Folder.string(), name);
        EXPECT_FALSE(player.empty());
        std::string output;
        if (player.empty() ||
            !BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, std::string(KAVRI_END_TO_END_GAMES) + "/" + game + ".json",
                           (m_Folder / (name + "_Data")).string(), output))
        {
            ADD_FAILURE() << output;
            return output;
        }
        PlayerProcess process;
        if (!process.Start(player, {"-batchmode", "-nolog"}))
        {
            ADD_FAILURE() << process.Output();
            return process.Output();
        }
        EXPECT_EQ(0, process.WaitForExit(kNavigationRunBound)) << process.Output();
        output = process.Output();
        for (const char* absent : {"AddressSanitizer", "runtime error", "Exception", "rror"})
            EXPECT_EQ(std::string::npos, output.find(absent)) << absent << "\n" << output;
        return output;
    }

    void TearDown() override
    {
        if (!HasFailure() && !m_Folder.empty())
            fs::remove_all(m_Folder);
    }

    fs::path m_Folder;
};
} // namespace

// Games/NavMeshHill.json: a terrain 32 m square with a 2 m ridge along z at x 16 on rolling
// ground, baked from the terrain itself. The agent, sent from (3, 16) to (29, 16), walks over the
// ridge on the terrain's surface: at no frame is it more than 0.1 from the terrain's height.
TEST_F(PlayerNavigationTest, AnAgentCrossesAHillyTerrainOnItsSurface)
{
    const std::string output = Run("NavMeshHill", "Hill");
    EXPECT_NE(std::string::npos, output.find("[Hill] destination set True")) << output;
    EXPECT_NE(std::string::npos, output.find("[Hill] arrived at (29.0 16.0)")) << output;
    EXPECT_GT(NumberAfter(output, "[Hill] highest "), 1.8) << "over the ridge, not through it\n" << output;
    EXPECT_LT(NumberAfter(output, "[Hill] largest gap "), 0.1) << output;
}

// Games/NavMeshWalk.json: floors x 0 to 20 and 24 to 34 (z 0 to 20), a wall over x 8 to 12 and z 4
// to 16, a link from (19, 10) to (25, 10). The agent, sent from (2, 10) to (30, 10), walks the path
// the script calculated: its walked length is within 1% of the path's.
TEST_F(PlayerNavigationTest, AnAgentWalksAroundAWallAndOverALinkToItsDestination)
{
    const std::string output = Run("NavMeshWalk", "Navigation");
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
}

// Games/NavMeshCarving.json: two rooms (x 0 to 9 and 11 to 20) joined by a corridor at z 8 to 12
// that a carving door closes, and a carving pillar at (5, 10) between the agent and the corridor.
// The door moves out of the corridor and back while the script asks for paths between the rooms;
// then it is set down in the other room, in the agent's way, and the agent walks there around the
// pillar and the door.
TEST_F(PlayerNavigationTest, AMovingCarvingObstacleOpensAndClosesACorridor)
{
    const std::string output = Run("NavMeshCarving", "Carving");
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
}

// Games/NavMeshScenes.json: three scenes with floors of their own (Hub x 0 to 10, Wing x 20 to
// 30, Far z 40 to 50). Wing loaded additively into Hub brings its floor beside Hub's; Far loaded
// in place of both holds its own floor alone.
TEST_F(PlayerNavigationTest, AnAdditiveSceneBringsItsNavigationAndALaterSceneHasItsOwn)
{
    const std::string output = Run("NavMeshScenes", "Scenes");
    for (const char* line :
         {"[Scenes] first: hub True wing False far False", "[Scenes] added: hub True wing True far False",
          "[Scenes] replaced: hub False wing False far True"})
        EXPECT_NE(std::string::npos, output.find(line)) << line << "\n" << output;
}
