// Keyboard and mouse input through the real player: xdotool drives a virtual X server, SDL turns
// its events into window messages, the input layer into the input manager's states, and a
// script of the test game logs what Input tells it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include "Tests/EndToEnd/WindowedGameTest.h"

namespace
{
constexpr std::chrono::seconds kEventBound(20);
const char* const kTitle = "InputProbe";

class PlayerInputTest : public WindowedGameTest
{
protected:
    PlayerInputTest() : WindowedGameTest(kTitle, "Input.json") {}
    void SetUp() override
    {
        WindowedGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The pointer goes into the window first, and the window takes the keyboard.
        Xdotool("mousemove --window " + m_Window + " 100 60");
        Xdotool("windowfocus --sync " + m_Window);
    }

    bool Saw(const std::string& line) { return m_Player.WaitForOutput(line, kEventBound); }
};

// One player run for both (its start-up is most of the time): keys, the axis they drive and the
// typed text (backspace and return typed as characters too), then clicks, a drag with two
// buttons held and both wheels.
TEST_F(PlayerInputTest, KeysTextClicksDragsAndWheelsReachTheScript)
{
    Xdotool("key space");
    EXPECT_TRUE(Saw("input: space down")) << m_Player.Output();
    Xdotool("keydown Right");
    EXPECT_TRUE(Saw("input: right down")) << m_Player.Output();
    EXPECT_TRUE(Saw("input: horizontal rises")) << m_Player.Output();
    Xdotool("keyup Right");
    Xdotool("type Hi");
    // One frame may take both letters or each its own.
    EXPECT_TRUE(Saw("input: typed [H")) << m_Player.Output();
    EXPECT_TRUE(Saw("i]")) << m_Player.Output();
    Xdotool("key BackSpace Return");
    EXPECT_TRUE(Saw("\\b")) << m_Player.Output();
    EXPECT_TRUE(Saw("\\r")) << m_Player.Output();

    // (100, 60) from the top left of a 320 x 240 window is (100, 179) from the bottom left.
    Xdotool("click 1");
    EXPECT_TRUE(Saw("input: mouse 0 down at 100 179 0")) << m_Player.Output();
    Xdotool("mousedown 1");
    Xdotool("mousedown 2");
    EXPECT_TRUE(Saw("input: two buttons held")) << m_Player.Output();
    Xdotool("mousemove --window " + m_Window + " 150 100");
    Xdotool("mouseup 2");
    Xdotool("mouseup 1");
    EXPECT_TRUE(Saw("input: mouse 0 up at 150 139")) << m_Player.Output();
    Xdotool("click 4"); // the wheel away from the user
    EXPECT_TRUE(Saw("input: scroll 0 1")) << m_Player.Output();
    Xdotool("click 7"); // the horizontal wheel to the right
    EXPECT_TRUE(Saw("input: scroll 1 0")) << m_Player.Output();
}
} // namespace
