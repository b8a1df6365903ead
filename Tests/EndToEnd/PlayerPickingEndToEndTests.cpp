// Picking through the real player: xdotool clicks into a virtual X server, and a script of the
// test game casts a ray from the main camera through the mouse position (Physics.Raycast) and
// logs the object it meets. Two crates without renderers stand apart: one left of the centre at
// the camera's height, one right of it and a metre higher.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include "Tests/EndToEnd/WindowedGameTest.h"

namespace
{
constexpr std::chrono::seconds kEventBound(20);
const char* const kTitle = "PickingProbe";

class PlayerPickingTest : public WindowedGameTest
{
protected:
    PlayerPickingTest() : WindowedGameTest(kTitle, "Picking.json") {}
    void SetUp() override
    {
        WindowedGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Xdotool("windowfocus --sync " + m_Window);
    }
};

// The camera at z -10 looks at the crates at z 0 with a 60 degree field of view in a 320 x 240
// window: the left crate (x -2, y 0) is seen around (118, 120) from the window's top left, the
// right one (x 2, y 1) around (202, 99). Each click must report its own line, in order.
TEST_F(PlayerPickingTest, ClicksPickTheCrateUnderTheCursor)
{
    struct Click
    {
        int x, y;
        const char* expected; // the picked object's name, or "nothing"
    };
    const Click clicks[] = {
        {118, 120, "LeftCrate"}, {202, 99, "RightCrate"}, {160, 120, "nothing"}, // between the crates
        {202, 120, "nothing"},                                                   // below the right crate
        {118, 99, "nothing"},                                                    // above the left crate
        {121, 123, "LeftCrate"},
    };
    int number = 0;
    for (const Click& click : clicks)
    {
        Xdotool("mousemove --window " + m_Window + " " + std::to_string(click.x) + " " + std::to_string(click.y));
        Xdotool("click 1");
        const std::string line = "pick " + std::to_string(++number) + ": ";
        ASSERT_TRUE(m_Player.WaitForOutput(line, kEventBound)) << m_Player.Output();
        // The log line may carry the script's place after the message.
        const std::string& output = m_Player.Output();
        const size_t at = output.find(line) + line.size();
        const size_t end = output.find_first_of(" \n(", at);
        EXPECT_EQ(click.expected, output.substr(at, end == std::string::npos ? std::string::npos : end - at))
            << click.x << " " << click.y;
    }
}
} // namespace
