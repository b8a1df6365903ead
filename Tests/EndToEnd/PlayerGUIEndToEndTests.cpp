// The immediate-mode GUI through the real player: xdotool clicks and types into a script's
// OnGUI (a button, a toggle, a text field and a window) and the script logs what it saw.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include "Tests/EndToEnd/WindowedGameTest.h"

namespace
{
constexpr std::chrono::seconds kEventBound(20);

class PlayerGUITest : public WindowedGameTest
{
protected:
    PlayerGUITest() : WindowedGameTest("GUIProbe", "GUIProbe.json") {}
    void SetUp() override
    {
        WindowedGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Saw("gui: ready")) << m_Player.Output();
        Xdotool("windowfocus --sync " + m_Window);
    }

    bool Saw(const std::string& line) { return m_Player.WaitForOutput(line, kEventBound); }
    void ClickAt(int x, int y)
    {
        Xdotool("mousemove --window " + m_Window + " " + std::to_string(x) + " " + std::to_string(y));
        Xdotool("click 1");
    }
};

// One player run (its start-up is most of the time): the button, the toggle twice, typing into
// the text field after a click gave it focus, its editing keys and the copy buffer, the window's
// own button, and a drag of the window by its top strip.
TEST_F(PlayerGUITest, ControlsAndAWindowReactToClicksAndTyping)
{
    ClickAt(80, 35);
    EXPECT_TRUE(Saw("gui: button clicked")) << m_Player.Output();
    ClickAt(30, 80);
    EXPECT_TRUE(Saw("gui: toggle on")) << m_Player.Output();
    ClickAt(30, 80);
    EXPECT_TRUE(Saw("gui: toggle off")) << m_Player.Output();
    ClickAt(60, 110);
    Xdotool("type Kavri");
    EXPECT_TRUE(Saw("gui: text [Kavri]")) << m_Player.Output();
    Xdotool("key BackSpace");
    EXPECT_TRUE(Saw("gui: text [Kavr]")) << m_Player.Output();
    // Editing keys as the window's key messages bring them: two steps left and a letter typed
    // there; Shift+Home selects back to the start, Ctrl+C copies it, End and Ctrl+V paste it at
    // the end; Home and Delete remove the first letter.
    Xdotool("key Left Left");
    Xdotool("type x");
    EXPECT_TRUE(Saw("gui: text [Kaxvr]")) << m_Player.Output();
    Xdotool("key shift+Home ctrl+c End ctrl+v");
    EXPECT_TRUE(Saw("gui: text [KaxvrKax]")) << m_Player.Output();
    Xdotool("key Home Delete");
    EXPECT_TRUE(Saw("gui: text [axvrKax]")) << m_Player.Output();
    ClickAt(240, 70);
    EXPECT_TRUE(Saw("gui: window 1 button clicked")) << m_Player.Output();
    // The window's title strip, dragged 40 pixels right and 60 down.
    Xdotool("mousemove --window " + m_Window + " 200 28");
    Xdotool("mousedown 1");
    Xdotool("mousemove --window " + m_Window + " 220 58");
    Xdotool("mousemove --window " + m_Window + " 240 88");
    Xdotool("mouseup 1");
    EXPECT_TRUE(Saw("gui: window at 220 80")) << m_Player.Output();
}
} // namespace
