#include <gtest/gtest.h>
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"

using namespace IMGUITest;

namespace
{
// How a script and one control see an event type: the GUI enabled or not, the mouse in the clip
// or not, the hot control (7 is the asking control, 9 another), the keyboard control.
struct EventTypeCase
{
    int type;
    bool enabled;
    bool mouseInClip;
    int hot;
    int keyboard;
    int scriptSees;
    int controlSees; // the control with ID 7
};

const int kIgn = kIgnore;
const EventTypeCase kEventTypeCases[] = {
    // No hot control: the control sees what scripts see.
    {kMouseDown, true, true, 0, 0, kMouseDown, kMouseDown},
    {kMouseDown, true, false, 0, 0, kIgn, kIgn},
    {kMouseUp, true, false, 0, 0, kIgn, kIgn},
    {kGUIEventContextClick, true, false, 0, 0, kIgn, kIgn},
    {kMouseDrag, true, false, 0, 0, kMouseDrag, kMouseDrag},
    {kKeyDown, true, false, 0, 0, kKeyDown, kKeyDown},
    {kKeyDown, false, true, 0, 0, kIgn, kIgn},
    {kRepaint, false, true, 0, 0, kRepaint, kRepaint},
    {kLayout, false, true, 0, 0, kLayout, kLayout},
    {kUsed, false, true, 0, 0, kUsed, kUsed},
    // A hot control: it keeps its mouse events outside the clip; others lose them.
    {kMouseUp, true, false, 7, 0, kIgn, kMouseUp},
    {kMouseUp, true, false, 9, 0, kIgn, kIgn},
    {kMouseDrag, true, false, 9, 0, kMouseDrag, kIgn},
    {kMouseDown, false, true, 7, 0, kIgn, kIgn},
    // Keys also reach the focused control.
    {kKeyDown, true, false, 9, 7, kKeyDown, kKeyDown},
    {kKeyDown, true, false, 9, 3, kKeyDown, kIgn},
    {kScrollWheel, true, false, 9, 0, kScrollWheel, kIgn},
    // Above 6 everything passes while some control is hot.
    {kRepaint, true, false, 9, 0, kRepaint, kRepaint},
    {kIgnore, true, false, 9, 0, kIgn, kIgn},
};

class GUIEventType : public GUITest
{
};

TEST_F(GUIEventType, ScriptsAndControlsSeeTheTypesOfTheTable)
{
    GUIState& state = GetGUIState();
    ObjectGUIState objectState;
    for (const EventTypeCase& c : kEventTypeCases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " enabled " << c.enabled << " in clip " << c.mouseInClip
                                        << " hot " << c.hot << " keyboard " << c.keyboard);
        // The mouse lies inside a pushed group or beside it.
        InputEvent event = MakeEvent(uint32_t(c.type), c.mouseInClip ? 15.0f : 500.0f, 15.0f);
        InsideOnGUI(state, objectState, event, [&] {
            state.m_ClipState.Push(state.GetEvent(), Rectf(10, 10, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
            state.m_OnGUIState.enabled = c.enabled;
            state.m_Eternal->hotControl = c.hot;
            state.m_KeyboardControl = c.keyboard;
            EXPECT_EQ(state.GetEventType(), c.scriptSees);
            EXPECT_EQ(state.GetEventTypeForControl(7), c.controlSees);
            state.m_ClipState.Pop(state.GetEvent());
        });
    }
    state.m_Eternal->hotControl = 0;
}
} // namespace
