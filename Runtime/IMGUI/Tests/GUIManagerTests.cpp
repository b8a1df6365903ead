/*
 * Checks how the GUI manager hands events to scripts: the order they run in, who may use an event,
 * and what happens to focus, the queue and windows. A test puts LambdaScripts into m_Scripts,
 * which the fixture's script source reads through a pointer, and sends events with Send or through
 * the queue. The scripts' lambdas append letters or values to locals, so the recorded order shows
 * the passes the manager made. Scripts that use layout get a layout pass before the event itself,
 * so they usually appear twice per event.
 */
#include <gtest/gtest.h>
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindowState.h"
#include "Runtime/IMGUI/IMGUIHooks.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"

using namespace IMGUITest;

namespace
{
class GUIDispatch : public GUITest
{
};

// With an empty script list the type comes back unchanged, and the press is not reported as used
// by the GUI.
TEST_F(GUIDispatch, WithoutScriptsEveryEventReturnsAtOnce)
{
    EXPECT_EQ(Send(MakeEvent(kMouseDown, 5, 5)), kMouseDown);
    EXPECT_FALSE(GUIManager::GetMouseUsed());
}

TEST_F(GUIDispatch, EqualDepthsRunInEnableOrderAndRepaintInReverse)
{
    std::vector<char> order;
    LambdaScript a([&](GUIState&) { order.push_back('a'); });
    LambdaScript b([&](GUIState&) { order.push_back('b'); });
    m_Scripts = {&a, &b};
    Send(MakeEvent(kKeyDown));
    // Both scripts leave their depth alone, so list order decides: a, b for layout, then a, b for
    // the key.
    EXPECT_EQ(std::string(order.begin(), order.end()), "abab") << "layout pass, then the event front to back";
    order.clear();
    Send(MakeEvent(kRepaint));
    EXPECT_EQ(std::string(order.begin(), order.end()), "abba") << "layout pass, then repaint back to front";
    // The first type recorded comes from the first Send, whose key press was preceded by a layout
    // pass.
    EXPECT_EQ(a.m_EventTypes[0], kLayout);
}

TEST_F(GUIDispatch, LowerDepthIsInFrontAndTakesTheEventFirst)
{
    std::vector<char> order;
    LambdaScript back([&](GUIState& s) {
        // The depth is set on each call, so the layout pass has already set it when the event pass
        // picks its order.
        s.m_OnGUIState.depth = 5;
        order.push_back('k');
    });
    LambdaScript front([&](GUIState& s) {
        s.m_OnGUIState.depth = -1;
        order.push_back('f');
        // Only the press is used up. The layout pass goes through the same lambda and must keep
        // its type.
        if (s.GetEvent().m_Type == kMouseDown)
            s.GetEvent().m_Type = kUsed;
    });
    m_Scripts = {&back, &front};
    EXPECT_EQ(Send(MakeEvent(kMouseDown, 1, 1)), kUsed);
    // Layout runs in list order, k then f; the press goes to f first as the lower depth, and once
    // it is used k is skipped.
    EXPECT_EQ(std::string(order.begin(), order.end()), "kff") << "the back script never sees the used click";
}

TEST_F(GUIDispatch, ScriptsWithoutLayoutRunFirstWithLayoutTypeZeroEvenOnRepaint)
{
    std::vector<char> order;
    LambdaScript layout([&](GUIState&) { order.push_back('l'); });
    LambdaScript plain([&](GUIState&) { order.push_back('p'); }, false);
    m_Scripts = {&layout, &plain};
    Send(MakeEvent(kRepaint));
    // The script without layout runs once, ahead of the others' layout pass; the other one runs
    // for layout and then for repaint.
    EXPECT_EQ(std::string(order.begin(), order.end()), "pll");
    EXPECT_EQ(plain.m_LayoutTypes, std::vector<int>{0});
    EXPECT_EQ(plain.m_EventTypes, std::vector<int>{kRepaint});
    EXPECT_EQ(layout.m_LayoutTypes, (std::vector<int>{1, 1}));
}

TEST_F(GUIDispatch, ClickOnEmptySpaceClearsKeyboardFocusAndTabCyclesIt)
{
    int ids[2] = {0, 0};
    LambdaScript script([&](GUIState& s) {
        ids[0] = s.GetControlID(1, kGUIFocusKeyboard);
        ids[1] = s.GetControlID(2, kGUIFocusKeyboard);
    });
    m_Scripts = {&script};
    Send(MakeEvent(kRepaint));
    // Character 9 is Tab. It comes back as a key press, not as used, although it moves the focus
    // from nothing to the first control.
    EXPECT_EQ(Send(MakeEvent(kKeyDown, 0, 0, 9)), kKeyDown);
    int focused = -1;
    // The probe overwrites its value on each call, so what the test reads was seen during the
    // latest repaint, after the key had taken effect.
    LambdaScript probe([&](GUIState& s) { focused = s.m_KeyboardControl; });
    m_Scripts = {&script, &probe};
    Send(MakeEvent(kRepaint));
    EXPECT_EQ(focused, ids[0]);
    Send(MakeEvent(kKeyDown, 0, 0, 9));
    Send(MakeEvent(kRepaint));
    EXPECT_EQ(focused, ids[1]);
    // Shift turns the direction round: from the second control back to the first.
    Send(MakeEvent(kKeyDown, 0, 0, 9, kModifierShift));
    Send(MakeEvent(kRepaint));
    EXPECT_EQ(focused, ids[0]);
    // No control uses this press, so the keyboard control goes back to 0.
    Send(MakeEvent(kMouseDown, 3, 3));
    Send(MakeEvent(kRepaint));
    EXPECT_EQ(focused, 0);
}

TEST_F(GUIDispatch, LockedCursorHoversAndClicksNothing)
{
    bool clicked = false;
    GUIStyle style;
    // The button call stands left of the || so that it runs for every event; the other way round,
    // a click already counted would skip the control.
    LambdaScript script(
        [&](GUIState& s) { clicked = DoGUIButton(s, Rectf(0, 0, 100, 100), GUIContent{}, style) || clicked; });
    m_Scripts = {&script};
    gIMGUIHooks.isCursorLocked = [] { return true; };
    Send(MakeEvent(kMouseDown, 10, 10));
    Send(MakeEvent(kMouseUp, 10, 10));
    // The hook is global and would outlive this test, so it is cleared before the checks. The same
    // press and release then click, which shows that the lock alone stopped them.
    gIMGUIHooks.isCursorLocked = nullptr;
    EXPECT_FALSE(clicked);
    Send(MakeEvent(kMouseDown, 10, 10));
    Send(MakeEvent(kMouseUp, 10, 10));
    EXPECT_TRUE(clicked);
}

TEST_F(GUIDispatch, QueuedEventsSkipMovesAndLeaveOnlyUnusedOnes)
{
    std::vector<int> seen;
    LambdaScript script([&](GUIState& s) {
        // Layout passes call the script too and would otherwise show up among the seen events.
        if (s.GetEvent().m_Type == kLayout)
            return;
        seen.push_back(int(s.GetEvent().m_Type));
        if (s.GetEvent().m_Type == kKeyDown)
            s.GetEvent().m_Type = kUsed;
    });
    m_Scripts = {&script};
    InputEventQueue& queue = *GetInputEventQueue();
    for (uint32_t type : {kMouseMove, kKeyDown, kKeyUp, kKeyDown, kMouseMove})
        queue.Push(MakeEvent(type));
    GUIManager::SendQueuedEvents();
    EXPECT_EQ(seen, (std::vector<int>{kKeyDown, kKeyUp, kKeyDown}));
    // Both key presses were used and left the queue; the key release and the two moves stay, in
    // their old order. The assert stops the test before GetAt could read past the end.
    ASSERT_EQ(queue.GetCount(), 3);
    EXPECT_EQ(queue.GetAt(0).m_Type, kMouseMove);
    EXPECT_EQ(queue.GetAt(1).m_Type, kKeyUp);
    EXPECT_EQ(queue.GetAt(2).m_Type, kMouseMove);
}

TEST_F(GUIDispatch, RepaintUsesTheLastQueuedMousePosition)
{
    Vector2f seen;
    LambdaScript script([&](GUIState& s) { seen = s.GetEvent().m_MousePosition; });
    m_Scripts = {&script};
    GetInputEventQueue()->Push(MakeEvent(kMouseDown, 1, 2));
    GetInputEventQueue()->Push(MakeEvent(kMouseMove, 30, 40));
    GUIManager::SendQueuedEvents();
    GUIManager::Repaint();
    // The move was never sent to the script as an event, yet the repaint takes its position, not
    // the (1, 2) of the press.
    EXPECT_EQ(seen, Vector2f(30, 40));
}

// Windows sit in front of every script of depth > 0 and of the backmost script, behind the others.
TEST_F(GUIDispatch, WindowsLieBetweenDepthZeroAndDepthOneScripts)
{
    std::string order;
    struct Recorder : GUIWindowFunction
    {
        // A local class cannot use the enclosing function's local variables, so the string is
        // handed in by pointer.
        std::string* order;
        bool Call(GUIWindow&) override
        {
            *order += 'w';
            return true;
        }
        const GUIStyle* GetStyle() const override { return nullptr; }
    };
    LambdaScript front([&](GUIState& s) {
        s.m_OnGUIState.depth = 0;
        if (s.GetEvent().m_Type == kRepaint)
            order += 'f';
    });
    LambdaScript back([&](GUIState& s) {
        if (s.GetEvent().m_Type == kLayout)
        {
            // The window is declared only on layout; the repaint pass then runs the function
            // handed over here.
            auto function = std::make_unique<Recorder>();
            function->order = &order;
            DoGUIWindow(s, 1, Rectf(0, 0, 10, 10), std::move(function), GUIContent{}, false, false);
        }
        if (s.GetEvent().m_Type == kRepaint)
            order += 'b';
    });
    m_Scripts = {&front, &back};
    Send(MakeEvent(kRepaint));
    // The scripts write only on repaint, so the first w is the window's layout call.
    EXPECT_EQ(order, "wbwf") << "layout runs the window once; repaint draws back, window, front";
}
} // namespace
