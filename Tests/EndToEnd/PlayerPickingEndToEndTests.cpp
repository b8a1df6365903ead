// Picking through the real player: xdotool clicks into a virtual X server, and a script of the
// test game casts a ray from the main camera through the mouse position (Physics.Raycast) and
// logs the object it meets. Two crates without renderers stand apart: one left of the centre at
// the camera's height, one right of it and a metre higher. The same crates, one with a 3D and
// one with a 2D collider, hear the mouse messages the player sends through the camera's pick.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include "Tests/EndToEnd/WindowedGameTest.h"

namespace
{
constexpr std::chrono::seconds kEventBound(20);
const char* const kTitle = "PickingProbe";

// A game's window, focused so that the mouse's clicks reach it.
class FocusedGameTest : public WindowedGameTest
{
protected:
    using WindowedGameTest::WindowedGameTest;
    void SetUp() override
    {
        WindowedGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Xdotool("windowfocus --sync " + m_Window);
    }
};

class PlayerPickingTest : public FocusedGameTest
{
protected:
    PlayerPickingTest() : FocusedGameTest(kTitle, "Picking.json") {}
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

class PlayerMouseMessagesTest : public FocusedGameTest
{
protected:
    PlayerMouseMessagesTest() : FocusedGameTest("MouseMessages", "MouseMessages.json") {}
    // Waits for each line in turn, each after the one before it in the output.
    void ExpectInOrder(std::initializer_list<const char*> lines)
    {
        for (const char* line : lines)
        {
            ASSERT_TRUE(m_Player.WaitForOutput(line, kEventBound)) << line << "\n" << m_Player.Output();
            const size_t at = m_Player.Output().find(line, m_Seen);
            ASSERT_NE(std::string::npos, at) << line << " out of order\n" << m_Player.Output();
            m_Seen = at;
        }
    }
    void MoveTo(int x, int y)
    {
        Xdotool("mousemove --window " + m_Window + " " + std::to_string(x) + " " + std::to_string(y));
    }
    size_t m_Seen = 0;
};

// Games/MouseMessages.json: Crate3D (a box collider) where LeftCrate stands, Crate2D (a 2D box
// collider) where RightCrate stands. A click on the 3D crate is a button press on it; moving to
// the 2D crate leaves the first and enters the second; a press there dragged off before its
// release is a drag, and its release away from the crate is no button press.
TEST_F(PlayerMouseMessagesTest, CollidersUnderTheMouseHearItsMessages)
{
    MoveTo(118, 120);
    ExpectInOrder({"[mouse] Crate3D OnMouseEnter", "[mouse] Crate3D OnMouseOver"});
    Xdotool("click 1");
    ExpectInOrder({"[mouse] Crate3D OnMouseDown", "[mouse] Crate3D OnMouseUpAsButton", "[mouse] Crate3D OnMouseUp"});
    MoveTo(202, 99);
    ExpectInOrder({"[mouse] Crate3D OnMouseExit", "[mouse] Crate2D OnMouseEnter", "[mouse] Crate2D OnMouseOver"});
    Xdotool("mousedown 1");
    ExpectInOrder({"[mouse] Crate2D OnMouseDown"});
    MoveTo(160, 200);
    ExpectInOrder({"[mouse] Crate2D OnMouseExit"});
    Xdotool("mouseup 1");
    ExpectInOrder({"[mouse] Crate2D OnMouseUp"});
    const std::string& output = m_Player.Output();
    EXPECT_NE(std::string::npos, output.find("[mouse] Crate2D OnMouseDrag")) << output;
    EXPECT_EQ(std::string::npos, output.find("[mouse] Crate2D OnMouseUpAsButton")) << output;
    EXPECT_EQ(std::string::npos, output.find("[mouse] Crate3D OnMouseDrag")) << output;
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
}
} // namespace
