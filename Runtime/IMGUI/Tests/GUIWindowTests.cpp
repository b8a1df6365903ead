/*
 * Checks GUI windows: order and focus, modal windows, refused declarations, dragging, bounds and
 * the order operations. In most tests a script declares windows on the layout pass, the manager
 * keeps them, and later passes run their functions with input in window coordinates. The
 * GUIWindows fixture does this from m_Declared, so a test changes the windows by changing that
 * list before the next event. Clicks are counted per window, and a screen-sized button behind them
 * counts those that no window took. Tests of single functions instead point the GUI state at a
 * local GUIWindowState and must set it back to null before that local dies.
 */
#include <gtest/gtest.h>
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindowState.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"
#include "Runtime/Input/InputManager.h"
#include "Tests/Support/LogCapture.h"

using namespace IMGUITest;

namespace
{
// A window function that runs a test's lambda.
class LambdaWindow : public GUIWindowFunction
{
public:
    explicit LambdaWindow(std::function<void(GUIWindow&)> body) : m_Body(std::move(body)) {}
    bool Call(GUIWindow& window) override
    {
        m_Body(window);
        return true;
    }
    const GUIStyle* GetStyle() const override { return nullptr; }

private:
    std::function<void(GUIWindow&)> m_Body;
};

// One window as DoGUIWindow will be told of it. Leaving an entry out of the list makes the window
// disappear at the next layout pass.
struct DeclaredWindow
{
    int id;
    Rectf rect;
    bool modal;
};

class GUIWindows : public GUITest
{
protected:
    void SetUp() override
    {
        // The base makes the fresh manager and the script source. That source holds a pointer to
        // m_Scripts, so filling the list afterwards is enough.
        GUITest::SetUp();
        m_Scripts = {&m_Script};
    }
    // The windows the script declares on every layout pass; each has a button over its whole area
    // whose clicks are counted by ID, and a drag area over its top 10 pixels.
    void DeclareWindows(GUIState& state)
    {
        if (state.GetEvent().m_Type != kLayout)
            return;
        for (const DeclaredWindow& w : m_Declared)
        {
            // The body runs after this loop has ended, and tests replace m_Declared, so it takes a
            // copy of the ID and no reference to the entry.
            const int id = w.id;
            auto body = std::make_unique<LambdaWindow>([this, id](GUIWindow& window) {
                GUIState& s = GetGUIState();
                // Window coordinates start at 0, 0. The button leaves out the top 10 pixels for
                // the drag area: a 100 by 100 window gets a button from y 10 to 100.
                const Rectf local(0, 10, window.m_Rect.width, window.m_Rect.height - 10);
                if (DoGUIButton(s, local, GUIContent{}, m_Style))
                    ++m_Clicks[id];
                DragGUIWindow(s, Rectf(0, 0, window.m_Rect.width, 10));
            });
            DoGUIWindow(state, w.id, w.rect, std::move(body), GUIContent{}, false, w.modal);
        }
    }
    GUIWindowState* Windows() { return m_Saved(); }
    // The manager keeps the window state between events; a repaint-free peek through one event.
    GUIWindowState* m_Saved()
    {
        // The GUI state has the window state only while an event is being handled, so the pointer
        // is fetched from inside a script. The object belongs to the manager and is still there
        // afterwards, which lets tests read it between events.
        GUIWindowState* result = nullptr;
        LambdaScript peek([&](GUIState& s) { result = s.m_WindowState; });
        m_Scripts.push_back(&peek);
        Send(MakeEvent(kIgnore));
        // The peek script is a local and must leave the list before this returns.
        m_Scripts.pop_back();
        return result;
    }
    void Click(float x, float y)
    {
        Send(MakeEvent(kMouseDown, x, y));
        Send(MakeEvent(kMouseUp, x, y));
    }

    std::vector<DeclaredWindow> m_Declared;
    // Reading an ID that was never clicked gives 0, as the map adds the entry.
    std::map<int, int> m_Clicks;
    int m_BehindClicks = 0;
    GUIStyle m_Style;
    LambdaScript m_Script{[this](GUIState& s) {
        DeclareWindows(s);
        // A button behind the windows over the whole screen.
        if (DoGUIButton(s, Rectf(0, 0, 1000, 1000), GUIContent{}, m_Style))
            ++m_BehindClicks;
    }};
};

TEST_F(GUIWindows, ClickingAWindowBringsItToTheFrontAndFocusesIt)
{
    // The windows overlap from 50 to 100 both ways. The point (120, 120) is only in window 2, (70,
    // 70) in both and (20, 20) only in window 1.
    m_Declared = {{1, Rectf(0, 0, 100, 100), false}, {2, Rectf(50, 50, 100, 100), false}};
    Send(MakeEvent(kRepaint));
    GUIWindowState* windows = Windows();
    ASSERT_NE(windows, nullptr);
    ASSERT_EQ(windows->m_Windows.size(), 2u);
    // Both new windows start at depth -1; a click on 2 alone brings it to the front, and then it
    // takes the clicks where the two overlap.
    Click(120, 120);
    Click(70, 70);
    // The front window is first in the list.
    EXPECT_EQ(windows->m_Windows[0]->m_ID, 2);
    EXPECT_EQ(windows->m_FocusedWindowID, 2);
    EXPECT_EQ(m_Clicks[2], 2);
    EXPECT_EQ(m_BehindClicks, 0) << "the windows took the clicks";
    Click(20, 20);
    EXPECT_EQ(windows->m_Windows[0]->m_ID, 1);
    // The depths now match the places in the list, 0 for the front and 1 behind it.
    EXPECT_EQ(windows->m_Windows[0]->m_Depth, 0);
    EXPECT_EQ(windows->m_Windows[1]->m_Depth, 1);
    EXPECT_EQ(m_Clicks[1], 1);
    // Empty space clears window focus.
    Click(500, 500);
    EXPECT_EQ(windows->m_FocusedWindowID, -1);
    EXPECT_EQ(m_BehindClicks, 1);
}

TEST_F(GUIWindows, WindowNotDeclaredAgainDisappearsAndLosesFocus)
{
    m_Declared = {{1, Rectf(0, 0, 100, 100), false}, {2, Rectf(200, 0, 100, 100), false}};
    Send(MakeEvent(kRepaint));
    Click(210, 50);
    GUIWindowState* windows = Windows();
    EXPECT_EQ(windows->m_FocusedWindowID, 2);
    m_Declared = {{1, Rectf(0, 0, 100, 100), false}};
    // The layout pass before this repaint finds window 2 no longer declared, so it goes, and the
    // focus it held falls back to -1.
    Send(MakeEvent(kRepaint));
    ASSERT_EQ(windows->m_Windows.size(), 1u);
    EXPECT_EQ(windows->m_Windows[0]->m_ID, 1);
    EXPECT_EQ(windows->m_FocusedWindowID, -1);
}

TEST_F(GUIWindows, ModalWindowTakesEveryClickAndOnlyItsOwnControlsWork)
{
    m_Declared = {{1, Rectf(0, 0, 100, 100), false}, {9, Rectf(300, 300, 100, 100), true}};
    Send(MakeEvent(kRepaint));
    // This point lies in window 1 and over the button behind, and neither may react while window 9
    // is modal.
    Click(50, 50);
    EXPECT_EQ(m_Clicks[1], 0) << "the window behind the modal one does not react";
    EXPECT_EQ(m_BehindClicks, 0) << "nor does the script";
    Click(350, 350);
    EXPECT_EQ(m_Clicks[9], 1);
    // Window 9 is still modal for the manager; the function answers false because the GUI state
    // has no window state between events.
    EXPECT_TRUE(HasModalGUIWindow(GetGUIState()) == false) << "lent only during an event";
}

// The eat rule's GUI half: a modal window showing keeps key presses from the input manager while
// a text field has the keyboard, even with the manager's own flag off; scripts read the flag as
// set while a control has the keyboard.
TEST_F(GUIWindows, AModalWindowOrAKeyboardControlEatsKeyPresses)
{
    InputManager input(kMemBaseObject, kCreationDefault);
    input.SetEatKeyPressOnTextFieldFocus(false);
    m_Declared = {{1, Rectf(0, 0, 100, 100), false}};
    Send(MakeEvent(kRepaint));
    // With the flag off and only a plain window, nothing holds the keys back.
    EXPECT_FALSE(GetEatKeyPressOnTextFieldFocus(input));
    m_Declared = {{9, Rectf(300, 300, 100, 100), true}};
    Send(MakeEvent(kRepaint));
    EXPECT_TRUE(GUIManager::IsModalWindowShowing()) << "kept by the manager between events";
    EXPECT_TRUE(GetEatKeyPressOnTextFieldFocus(input));
    input.SetEatKeyPressOnTextFieldFocus(true);
    EXPECT_TRUE(GetEatKeyPressOnTextFieldFocus(input));

    input.SetEatKeyPressOnTextFieldFocus(false);
    GetGUIState().m_KeyboardControl = 0;
    // The modal window is still showing, yet this is false: the scripts' value follows the
    // keyboard control here, not the window. Any ID other than 0 turns it on.
    EXPECT_FALSE(GetEatKeyPressForScripts(input));
    GetGUIState().m_KeyboardControl = 42;
    EXPECT_TRUE(GetEatKeyPressForScripts(input));
    GetGUIState().m_KeyboardControl = 0;
}

TEST_F(GUIWindows, SecondModalDeclarationWarnsAndStaysNonModal)
{
    KavriTestSupport::LogCapture log;
    m_Declared = {{1, Rectf(0, 0, 100, 100), false}, {2, Rectf(200, 0, 100, 100), true}};
    Send(MakeEvent(kRepaint));
    // Window 2 is already modal when window 1 asks to be, so 1 gets the warning and 2 stays modal.
    m_Declared = {{1, Rectf(0, 0, 100, 100), true}, {2, Rectf(200, 0, 100, 100), true}};
    Send(MakeEvent(kRepaint));
    EXPECT_TRUE(log.Contains("Attempting to show modal windows at once; the newer windows will not be modal"));
    GUIWindowState* windows = Windows();
    ASSERT_NE(windows->GetModalWindow(), nullptr);
    EXPECT_EQ(windows->GetModalWindow()->m_ID, 2);
    // The modal window is kept apart from this list, which holds only window 1.
    ASSERT_EQ(windows->m_Windows.size(), 1u);
    // Two new modal windows in one frame: the second is refused.
    GUIState& state = GetGUIState();
    GUIWindowState fresh;
    // No event is running, so the state is lent by hand. The window functions may be null because
    // no pass runs them.
    state.m_WindowState = &fresh;
    DoGUIWindow(state, 7, Rectf(0, 0, 1, 1), nullptr, GUIContent{}, true, true);
    const Rectf answer = DoGUIWindow(state, 8, Rectf(1, 2, 3, 4), nullptr, GUIContent{}, true, true);
    state.m_WindowState = nullptr;
    EXPECT_TRUE(log.Contains("You cannot show two modal windows at once"));
    // The refused window gets back the rectangle it asked for, and no window is made.
    EXPECT_EQ(answer, Rectf(1, 2, 3, 4));
    EXPECT_EQ(fresh.FindWindow(8), nullptr);
}

TEST_F(GUIWindows, WindowInsideAnotherWindowsFunctionIsRefused)
{
    KavriTestSupport::LogCapture log;
    // The start value differs from the zero rectangle a refusal returns, so the check below also
    // proves that the nested call ran.
    Rectf nested(-1, -1, -1, -1);
    auto body = [&](GUIWindow&) {
        nested = DoGUIWindow(GetGUIState(), 2, Rectf(5, 5, 5, 5), nullptr, GUIContent{}, false, false);
    };
    LambdaScript script([&](GUIState& s) {
        if (s.GetEvent().m_Type == kLayout)
            DoGUIWindow(s, 1, Rectf(0, 0, 50, 50), std::make_unique<LambdaWindow>(body), GUIContent{}, false, false);
    });
    m_Scripts = {&script};
    Send(MakeEvent(kRepaint));
    EXPECT_TRUE(log.Contains("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it "
                             "in a OnGUI code path."));
    // Unlike a refused second modal window, a nested one gets an empty rectangle back.
    EXPECT_EQ(nested, Rectf(0, 0, 0, 0));
    // This call comes after the event, outside any window function, so it only logs.
    DragGUIWindow(GetGUIState(), Rectf(0, 0, 1, 1));
    EXPECT_TRUE(log.Contains("Dragwindow can only be called within a window callback"));
}

TEST_F(GUIWindows, DraggingUnderAScaledMatrixMovesByTheMouseMovementThroughTheInverse)
{
    // As scripts do, the rectangle the declaration returns is the one declared next time.
    Rectf windowRect(10, 10, 50, 50);
    LambdaScript script([&](GUIState& s) {
        Matrix4x4f scale;
        scale.SetScale(Vector3f(2, 2, 1));
        // The matrix is set on each pass before the window is declared, so the window and the
        // mouse share the same scale.
        s.m_ClipState.SetMatrix(s.GetEvent(), scale);
        if (s.GetEvent().m_Type == kLayout)
            windowRect = DoGUIWindow(s, 1, windowRect, std::make_unique<LambdaWindow>([](GUIWindow& w) {
                                         DragGUIWindow(GetGUIState(), Rectf(0, 0, w.m_Rect.width, 10));
                                     }),
                                     GUIContent{}, false, false);
    });
    m_Scripts = {&script};
    Send(MakeEvent(kRepaint));
    // The window's top lies at screen (20, 20) to (120, 40).
    Send(MakeEvent(kMouseDown, 30, 25));
    InputEvent drag = MakeEvent(kMouseDrag, 70, 45);
    // MakeEvent leaves the delta unset. It matches the way from the press: 70 - 30 = 40 and 45 -
    // 25 = 20.
    drag.m_Delta = Vector2f(40, 20);
    Send(drag);
    Send(MakeEvent(kMouseUp, 70, 45));
    // The layout pass of this event declares the window again and so brings the moved rectangle
    // back into windowRect.
    Send(MakeEvent(kRepaint, 70, 45));
    // The mouse moved (40, 20) on screen; through the inverse of the scale by 2 that is (20, 10),
    // which takes (10, 10) to (30, 20).
    EXPECT_EQ(windowRect, Rectf(30, 20, 50, 50));
}

TEST_F(GUIWindows, BoundsAndMovesAndTheOrderOperations)
{
    GUIState& state = GetGUIState();
    GUIWindowState windows;
    state.m_WindowState = &windows;
    // Without windows the bounds are the zero rectangle.
    EXPECT_EQ(GetGUIWindowsBounds(state), Rectf(0, 0, 0, 0));
    DoGUIWindow(state, 1, Rectf(-50, -40, 10, 10), nullptr, GUIContent{}, false, false);
    DoGUIWindow(state, 2, Rectf(-30, -20, 5, 5), nullptr, GUIContent{}, false, false);
    // Windows lying wholly at negative coordinates: the bounds do not reach out to 0.
    EXPECT_EQ(GetGUIWindowsBounds(state), Rectf(-50, -40, 25, 25));
    MoveGUIWindow(state, 2, Rectf(1, 1, 1, 1));
    EXPECT_TRUE(windows.FindWindow(2)->m_Moved);
    // The declared rectangle is ignored this once in favour of the moved one, and the flag is
    // cleared so that it does not happen again.
    DoGUIWindow(state, 2, Rectf(7, 7, 7, 7), nullptr, GUIContent{}, false, false);
    EXPECT_EQ(windows.FindWindow(2)->m_Rect, Rectf(1, 1, 1, 1)) << "a moved window keeps its rect once";
    EXPECT_FALSE(windows.FindWindow(2)->m_Moved);
    windows.SortWindows();
    windows.BringWindowToBack(1);
    // Sorting after each order change puts the list in order: the back window is last, the front
    // one first.
    windows.SortWindows();
    EXPECT_EQ(windows.m_Windows.back()->m_ID, 1);
    windows.BringWindowToFront(1);
    windows.SortWindows();
    EXPECT_EQ(windows.m_Windows.front()->m_ID, 1);
    state.m_WindowState = nullptr;
}
} // namespace
