// The player's frame moves tree wind: the wind slot the player fills advances the tree wind
// manager to the game time of each frame.
#include <gtest/gtest.h>
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"

TEST(TreeWindFrame, EachFrameAdvancesTreeWindToTheGameTime)
{
    PlayerWorld world;
    ASSERT_EQ(&UpdateTreeWind, gPlayerLoopCallbacks.windUpdate);
    SpeedTreeWindManager* manager = GetSpeedTreeWindManager();
    ASSERT_NE(nullptr, manager);
    world.Frame(0.0, true);
    for (int frame = 0; frame < 3; ++frame)
    {
        world.Frame(0.1, true);
        EXPECT_EQ(float(world.time->GetCurTime()), manager->GetTime()) << frame;
    }
    EXPECT_GT(manager->GetTime(), 0.0f);
}
