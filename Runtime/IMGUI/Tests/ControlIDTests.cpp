/*
 * Runs passes of ID requests and checks which IDs come back, what the entry list records, and
 * where Tab and named focus land on top of those IDs. InsideOnGUI gives the GUI state an event and
 * an ObjectGUIState while a lambda asks for IDs. The list lives in that ObjectGUIState, so stable
 * IDs need the same object in every pass. For Tab, the keyboard control has to be set before a
 * key-down pass, and CycleKeyboardFocus then works from what that pass recorded.
 */
#include <gtest/gtest.h>
#include "Runtime/IMGUI/GUIWindows/GUIWindowState.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"

using namespace IMGUITest;

namespace
{
class ControlIDs : public GUITest
{
protected:
    // The IDs one pass over the hints gets.
    std::vector<int> Pass(ObjectGUIState& objectState, const std::vector<int>& hints, uint32_t type = kRepaint)
    {
        std::vector<int> ids;
        InsideOnGUI(GetGUIState(), objectState, MakeEvent(type), [&] {
            for (int hint : hints)
                ids.push_back(GetGUIState().GetControlID(hint, kGUIFocusKeyboard));
        });
        return ids;
    }
};

TEST_F(ControlIDs, SameHintsGetTheSameIDsEveryPassAndInsertionsAppend)
{
    ObjectGUIState script;
    const std::vector<int> first = Pass(script, {1, 2, 3});
    EXPECT_EQ(Pass(script, {1, 2, 3}, kLayout), first);
    EXPECT_EQ(Pass(script, {1, 2, 3}, kMouseDown), first);
    // A control inserted before 2: 2 and 3 are appended with new IDs after the miss.
    const std::vector<int> inserted = Pass(script, {1, 9, 2, 3});
    EXPECT_EQ(inserted[0], first[0]);
    // Hint 2 moved from index 1 to index 2, so the indices compared differ by one.
    EXPECT_NE(inserted[2], first[1]);
    EXPECT_NE(inserted[3], first[2]);
    // Three entries from the first pass plus 9, 2 and 3 make six. The old entries for 2 and 3 stay
    // in the list, which is why the next pass can get the first IDs back.
    EXPECT_EQ(script.GetEntries().size(), 6u);
    // The first order again finds the first entries from position 0.
    EXPECT_EQ(Pass(script, {1, 2, 3}), first);
    // A used event consumes nothing.
    EXPECT_EQ(Pass(script, {1, 2}, kUsed), (std::vector<int>{-1, -1}));
}

TEST_F(ControlIDs, OutsideOnGUITheIDsArePermanentAndConsecutive)
{
    GUIState& state = GetGUIState();
    const int a = state.GetControlID(5, kGUIFocusKeyboard);
    // The same hint again still yields a new ID, because no entry list is matched outside OnGUI.
    const int b = state.GetControlID(5, kGUIFocusKeyboard);
    EXPECT_EQ(b, a + 1);
    // The counter holds the next ID to hand out, not the last one given.
    EXPECT_EQ(state.m_Eternal->nextControlID, b + 1);
}

TEST_F(ControlIDs, RectIsStoredForFocusableControlsOutsideLayout)
{
    ObjectGUIState script;
    GUIState& state = GetGUIState();
    for (uint32_t type : {kLayout, kRepaint})
        InsideOnGUI(state, script, MakeEvent(type), [&] {
            // The event type serves as x, so the stored rect tells which pass wrote it.
            state.GetControlIDWithRect(1, kGUIFocusKeyboard, Rectf(type, 2, 3, 4));
            state.GetControlIDWithRect(2, kGUIFocusNative, Rectf(type, 2, 3, 4));
        });
    EXPECT_EQ(script.GetEntries()[0].rect, Rectf(kRepaint, 2, 3, 4));
    // The control that takes no keyboard focus gets an entry too, but its rect keeps the -1
    // values.
    EXPECT_EQ(script.GetEntries()[1].rect, Rectf(-1, -1, -1, -1));
}

// Tab cycling over two scripts, front first: each has focusable controls with hints 1 and 2
// (script B also a non-focusable one).
struct TabCase
{
    const char* name;
    int focusedScript; // -1 none, else 0 or 1
    // Counted from 1, so the ID is at focusedHint - 1; not read when focusedScript is -1.
    int focusedHint;
    bool forward;
    int resultScript; // -1: no focus (0)
    int resultHint;
};

const TabCase kTabCases[] = {
    {"no focus, forward: the first control of the front script", -1, 0, true, 0, 1},
    {"no focus, backward: the last control of the back script", -1, 0, false, 1, 2},
    {"forward within a script", 0, 1, true, 0, 2},
    {"forward from the last of the front script to the next script", 0, 2, true, 1, 1},
    {"forward from the last of the back script wraps to the front", 1, 2, true, 0, 1},
    {"backward within a script", 1, 2, false, 1, 1},
    {"backward from the first of the back script to the front script's last", 1, 1, false, 0, 2},
    {"backward from the first of the front script wraps to the back", 0, 1, false, 1, 2},
};

TEST_F(ControlIDs, TabMovesFocusAcrossScriptsAndWraps)
{
    GUIState& state = GetGUIState();
    for (const TabCase& c : kTabCases)
    {
        SCOPED_TRACE(c.name);
        // New states for each case, so neither entries nor focus bookkeeping carry over. Both
        // scripts use the same hints, but separate lists give them different IDs.
        ObjectGUIState scripts[2];
        int ids[2][3];
        // A first pass makes the IDs; the key-down pass records the focus bookkeeping.
        for (int pass = 0; pass < 2; ++pass)
        {
            // This must come before the key-down requests, because the focused control is
            // recognised while its ID is being asked for. The IDs are those of the first pass,
            // which the second pass gets again.
            if (pass == 1)
                state.m_KeyboardControl = c.focusedScript >= 0 ? ids[c.focusedScript][c.focusedHint - 1] : 0;
            for (int s = 0; s < 2; ++s)
                InsideOnGUI(state, scripts[s], MakeEvent(pass == 0 ? kRepaint : kKeyDown), [&] {
                    ids[s][0] = state.GetControlID(1, kGUIFocusKeyboard);
                    ids[s][1] = state.GetControlID(2, kGUIFocusKeyboard);
                    // Both scripts end with a control that Tab must skip: forward from hint 2
                    // leaves the script, and backward into a script lands on hint 2, not 3.
                    ids[s][2] = state.GetControlID(3, kGUIFocusNative);
                });
        }
        const int result = CycleKeyboardFocus({&scripts[0], &scripts[1]}, c.forward);
        EXPECT_EQ(result, c.resultScript < 0 ? 0 : ids[c.resultScript][c.resultHint - 1]);
    }
}

TEST_F(ControlIDs, TabWithNothingFocusableLeavesNoFocus)
{
    ObjectGUIState script;
    // A passive control still takes part in the pass but is not focusable, so both directions end
    // at 0, as they do with no states at all.
    InsideOnGUI(GetGUIState(), script, MakeEvent(kKeyDown), [&] { GetGUIState().GetControlID(1, kGUIFocusPassive); });
    EXPECT_EQ(CycleKeyboardFocus({&script}, true), 0);
    EXPECT_EQ(CycleKeyboardFocus({&script}, false), 0);
    EXPECT_EQ(CycleKeyboardFocus({}, true), 0);
}

TEST_F(ControlIDs, PendingNameGoesToTheNextNonPassiveControl)
{
    GUIState& state = GetGUIState();
    ObjectGUIState script;
    int passive = 0, named = 0;
    InsideOnGUI(state, script, MakeEvent(kRepaint), [&] {
        state.SetNameOfNextKeyboardControl("field");
        passive = state.GetControlID(1, kGUIFocusPassive);
        named = state.GetControlID(2, kGUIFocusKeyboard);
    });
    ASSERT_NE(state.m_NamedControls, nullptr);
    EXPECT_EQ(state.m_NamedControls->count("field"), 1u);
    EXPECT_EQ(state.m_NamedControls->at("field").controlID, named);
    EXPECT_EQ(state.m_NamedControls->at("field").windowID, -1);
    EXPECT_NE(passive, named);

    state.FocusKeyboardControl("field");
    EXPECT_EQ(state.m_KeyboardControl, named);
    EXPECT_EQ(state.GetNameOfFocusedControl(), "field");
    // Renaming the same control drops the old name.
    InsideOnGUI(state, script, MakeEvent(kRepaint), [&] {
        state.GetControlID(1, kGUIFocusPassive);
        state.SetNameOfNextKeyboardControl("renamed");
        state.GetControlID(2, kGUIFocusKeyboard);
    });
    // The hints are unchanged, so hint 2 keeps its ID and the focus set above still points at it;
    // only the name leading to that ID differs.
    EXPECT_EQ(state.m_NamedControls->count("field"), 0u);
    EXPECT_EQ(state.GetNameOfFocusedControl(), "renamed");

    state.m_WindowState = new GUIWindowState();
    // Any value other than -1 would do: focusing an unknown name must clear the window focus as
    // well as the keyboard control, not leave the old focus standing.
    state.m_WindowState->m_FocusedWindowID = 4;
    state.FocusKeyboardControl("nobody");
    EXPECT_EQ(state.m_KeyboardControl, 0);
    EXPECT_EQ(state.m_WindowState->m_FocusedWindowID, -1);
    EXPECT_EQ(state.GetNameOfFocusedControl(), "");
}
} // namespace
