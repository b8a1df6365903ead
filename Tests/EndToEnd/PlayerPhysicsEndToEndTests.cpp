// 3D and 2D physics driven by scripts in the real kavri-player (batch mode, built with the
// sanitizers as the tests are): a coin destroyed by its own "OnTriggerEnter", a character
// controller walked up a step and into a slope too steep for it, boxes on slopes whose physic
// materials a script made, and a hinge and a breaking joint; in 2D, a coin destroyed by its own
// "OnTriggerEnter2D", a crate heard landing, resting and thrown off the ground, and an arm turned
// by a hinge's motor beside a balloon pushed by an area effector. Each game's
// scripts log what they saw and quit by themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

// Games/TerrainDrop.json: a flat terrain asset of the builder (64 x 10 x 64 at height 1, samples
// every 2 units) with its collider; the ball's script raises a plateau through the scripting calls
// (samples 12 to 20 along x and z to 0.75: 7.5 above the terrain, 8.5 in the world) before the
// ball, dropped from 20 over the plateau's middle, reaches it. The collider follows the edit: the
// ball rests with its lowest point at that height, which the terrain samples under it too.
TEST_F(PlayerPhysicsTest, ABallRestsOnTheTerrainAtTheHeightAScriptGaveIt)
{
    const std::string output = Play("TerrainDrop.json");
    const size_t at = output.find("[Terrain] rest ");
    ASSERT_NE(std::string::npos, at) << output;
    float rest = 0, sampled = 0, height = 0;
    ASSERT_EQ(3, std::sscanf(output.c_str() + at, "[Terrain] rest %f sampled %f height %f", &rest, &sampled, &height))
        << output;
    const float expected = 1.0f + 0.75f * 10.0f;
    EXPECT_NEAR(height, 0.75f, 1e-3f) << output;
    EXPECT_NEAR(sampled, expected, 1e-3f) << output;
    EXPECT_NEAR(rest, expected, 0.05f) << output;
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

// Games/Coin2D.json: the ball falls through the coin's trigger; the coin destroys itself in its
// "OnTriggerEnter2D", and no later message reaches or names it; the ball lands on the ground.
TEST_F(PlayerPhysicsTest, A2DCoinDestroyedInItsOwnTriggerEnterLeavesNothingBehind)
{
    const std::string output = Play("Coin2D.json");
    ExpectInOrder(output, {"[Coin2D] Coin picked up by Ball",
                           "[Coin2D] 30 steps after the pickup: the coin is gone, touching the ground True"});
    EXPECT_NE(std::string::npos, output.find("[Coin2D] Ball entered Coin")) << output;
    for (const char* absent : {"stays in Coin", "still touched", "left"})
        EXPECT_EQ(std::string::npos, output.find(absent)) << absent << "\n" << output;
}

// Games/Queries2D.json: once the crate sleeps on the ground (its top at y 1.02), a ray down from
// y 5 at x 3 meets its top, then the ground's (y 0); rays leftwards from x 10 meet the L-shaped
// polygon ledge (x 6 to 8, its upper right quarter cut away) at its right side (x 8) low down and
// at the inner side of its notch (x 7) higher up; a point in the notch is empty, one in the
// ledge's upper left quarter finds it.
TEST_F(PlayerPhysicsTest, ScriptsQueryThe2DWorldBuiltByTheBuilder)
{
    const std::string output = Play("Queries2D.json");
    ExpectInOrder(output, {"[Queries2D] down: Crate 102 Ground 0 | left: Ledge 800 200, Ledge 700 300 | notch empty, "
                           "corner Ledge"});
}

// Games/Collisions2D.json: a unit crate dropped at x 3 lands on the ground's top (y 0): both hear
// it once, with the two points under the crate's bottom corners (x 2.5 and 3.5; each box keeps a
// skin of 0.01, so the points lie midway, 1 cm up, and the crate rests with its centre at 0.52),
// each normal pointing towards its receiver and the crate moving down relative to the ground. They
// stay in touch while the crate settles and sleeps, and hear it leave when it is thrown up (the
// exit carries the last contact, the crate then moving up).
TEST_F(PlayerPhysicsTest, ScriptsHear2DCollisionsWithTheirContactGeometry)
{
    const std::string output = Play("Collisions2D.json");
    ExpectInOrder(output, {"[Collisions2D] Crate enter Ground at (250 1) normal (0 100) at (350 1) normal (0 100) "
                           "moving -1",
                           "[Collisions2D] Crate stayed 10 steps on Ground", "[Collisions2D] Crate asleep at y 52",
                           "[Collisions2D] Crate exit Ground at (250 1) normal (0 100) at (350 1) normal (0 100) "
                           "moving 1",
                           "[Collisions2D] Crate thrown up to y"});
    ExpectInOrder(output, {"[Collisions2D] Ground enter Crate at (250 1) normal (0 -100) at (350 1) normal (0 -100) "
                           "moving 1",
                           "[Collisions2D] Ground stayed 10 steps on Crate",
                           "[Collisions2D] Ground exit Crate at (250 1) normal (0 -100) at (350 1) normal (0 -100) "
                           "moving -1"});
    for (const char* side : {"[Collisions2D] Crate enter", "[Collisions2D] Ground enter"})
        EXPECT_EQ(output.find(side), output.rfind(side)) << side << " heard twice\n" << output;
}

// Games/Machines2D.json, one second (50 fixed steps of 0.02 s) after the start: the arm, hinged to
// the world at its left end, turned clockwise by its motor at 90 degrees a second (its rotation
// -90 x 1 s; the hinge's angle, world less arm, grows); the balloon (mass 1, no gravity) inside
// the fan's trigger pushed up by 5 units of force in every step after the one that found the
// contact: 49 pushes, v = 5 x 49 x 0.02.
TEST_F(PlayerPhysicsTest, AHingeMotorTurnsAnArmAndAnAreaEffectorLiftsABalloon)
{
    const float motorSpeed = 90, step = 0.02f, force = 5, mass = 1;
    const int steps = 50;
    const int armRotation = int(std::lround(-motorSpeed * steps * step));
    const int balloonSpeed = int(std::lround(force / mass * (steps - 1) * step * 100));
    const std::string output = Play("Machines2D.json");
    EXPECT_NE(std::string::npos,
              output.find("[Machines2D] arm at " + std::to_string(armRotation) + " degrees turning " +
                          std::to_string(int(motorSpeed)) + " a second, motor 90"))
        << output;
    EXPECT_NE(std::string::npos, output.find("[Machines2D] balloon rising at " + std::to_string(balloonSpeed) +
                                             " cm/s across 0, fan pushing 5 at 90"))
        << output;
}
