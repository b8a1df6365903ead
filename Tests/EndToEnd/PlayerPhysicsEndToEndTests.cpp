// 3D physics driven by scripts in the real kavri-player (batch mode, built with the sanitizers as
// the tests are): a coin destroyed by its own "OnTriggerEnter", a character controller walked up a
// step and into a slope too steep for it, boxes on slopes whose physic materials a script made,
// and a hinge and a breaking joint. Each game's scripts log what they saw and quit by themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kRunBound(90);

class PlayerPhysicsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        m_Folder =
            fs::path(KAVRI_END_TO_END_WORK_FOLDER) / (std::string(test->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        m_Player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, m_Folder.string(), "Physics");
        ASSERT_FALSE(m_Player.empty());
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(m_Folder);
    }

    // Builds the game, runs it until its scripts quit, and gives its output.
    std::string Play(const char* game)
    {
        std::string output;
        const std::string description = std::string(KAVRI_END_TO_END_GAMES) + "/" + game;
        if (!BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, description, (m_Folder / "Physics_Data").string(), output))
        {
            ADD_FAILURE() << output;
            return output;
        }
        PlayerProcess player;
        if (!player.Start(m_Player, {"-batchmode", "-nolog"}))
        {
            ADD_FAILURE() << player.Output();
            return player.Output();
        }
        EXPECT_EQ(0, player.WaitForExit(kRunBound)) << player.Output();
        output = player.Output();
        for (const char* absent : {"AddressSanitizer", "runtime error", "Exception", "rror"})
            EXPECT_EQ(std::string::npos, output.find(absent)) << absent << "\n" << output;
        return output;
    }

    // Each line appears, in this order.
    static void ExpectInOrder(const std::string& output, std::initializer_list<const char*> lines)
    {
        size_t at = 0;
        for (const char* line : lines)
        {
            const size_t found = output.find(line, at);
            ASSERT_NE(std::string::npos, found) << line << "\n" << output;
            at = found;
        }
    }

    fs::path m_Folder;
    std::string m_Player;
};
} // namespace

// The coin's trigger stay outlived the coin and was read by the next step.
TEST_F(PlayerPhysicsTest, ACoinDestroyedInItsOwnTriggerEnterLeavesNothingBehind)
{
    const std::string output = Play("Coin.json");
    ExpectInOrder(output, {"[Coin] Coin picked up by Ball", "[Coin] 30 steps after the pickup: the coin is gone"});
    EXPECT_NE(std::string::npos, output.find("[Coin] Ball entered Coin")) << output;
    EXPECT_EQ(std::string::npos, output.find("stays in Coin")) << output;
    EXPECT_EQ(std::string::npos, output.find("still touched")) << output;
}

// Games/Walker.json: the walker lands (centre 1.08: a 2 m capsule a skin above the ground), climbs
// the 0.25 step, comes down again and stops at the foot of the 60 degree slope (about x 8.4 less
// its radius) with its side and its feet touching (flags 5); the dropper falls by SimpleMove.
TEST_F(PlayerPhysicsTest, ACharacterControllerClimbsAStepAndStopsAtASteepSlope)
{
    const std::string output = Play("Walker.json");
    ExpectInOrder(output, {"[Walker] landed: Below grounded True y 108", "[Walker] climbed the step: x",
                           "[Walker] hit Slope: normal -87 50", "[Walker] stopped: x 812 rise 0 5 grounded True"});
    EXPECT_NE(std::string::npos, output.find("[Walker] Dropper grounded by SimpleMove at y 108")) << output;
}

// Games/Friction.json: on 30 degree slopes (tan 30 = 0.58), a box whose static friction a script
// set to 0.9 (its dynamic friction 0.2) holds, and one set to 0.1 slides.
TEST_F(PlayerPhysicsTest, FrictionAScriptSetsHoldsOrLetsABoxSlideOnASlope)
{
    const std::string output = Play("Friction.json");
    EXPECT_NE(std::string::npos, output.find("[Friction] Sticky held (material Default (Instance))")) << output;
    EXPECT_NE(std::string::npos, output.find("[Friction] Slick slid (material Default (Instance))")) << output;
}

// Games/Joints.json: a limited hinge swings down to its limit and rests there; a 10 kg weight on
// a fixed joint that breaks at 50 N hears "OnJointBreak" with that force, loses the joint and falls.
TEST_F(PlayerPhysicsTest, ScriptsSeeAHingeSwingToItsLimitAndAJointBreak)
{
    const std::string output = Play("Joints.json");
    ExpectInOrder(output, {"[Joints] Anvil OnJointBreak 50", "[Joints] Anvil after the break: joint gone, fell True"});
    EXPECT_NE(std::string::npos, output.find("[Joints] Lamp limits -60 to 60, swung True, rests at its limit True"))
        << output;
}
