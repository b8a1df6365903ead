// A car on wheel colliders in the real player: xdotool holds the arrow keys in a virtual X
// server, the input axes follow, and the car's script turns them into motor torque and steering
// and logs that the car went forwards and turned.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include "Tests/EndToEnd/WindowedGameTest.h"

namespace
{
constexpr std::chrono::seconds kDriveBound(30);

class PlayerVehicleTest : public WindowedGameTest
{
protected:
    PlayerVehicleTest() : WindowedGameTest("CarProbe", "Car.json") {}
    void SetUp() override
    {
        WindowedGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Xdotool("mousemove --window " + m_Window + " 160 120");
        Xdotool("windowfocus --sync " + m_Window);
    }

    bool Saw(const std::string& line) { return m_Player.WaitForOutput(line, kDriveBound); }
};

TEST_F(PlayerVehicleTest, TheArrowKeysDriveTheCarForwardAndRoundToTheRight)
{
    ASSERT_TRUE(Saw("car: on its wheels")) << m_Player.Output();
    Xdotool("keydown Up");
    EXPECT_TRUE(Saw("car: moved forward")) << m_Player.Output();
    Xdotool("keydown Right");
    EXPECT_TRUE(Saw("car: turned right")) << m_Player.Output();
    Xdotool("keyup Right");
    Xdotool("keyup Up");
}
} // namespace
