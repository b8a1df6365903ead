// The immediate-mode GUI's classes on the real runtime: Event, GUIStyle, GUIStyleState,
// RectOffset, GUI and GUIUtility, and a script's OnGUI driven by dispatched events.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunGUITest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.GUITests::") + method).c_str());
}

TEST(GUIBindings, RecordsStartEmptyAndOffsetsGrowAndShrinkRectangles)
{
    EXPECT_EQ("True RGBA(0.000, 0.000, 0.000, 1.000) Ignore [] (x:8.00, y:6.00, width:105.00, height:59.00) "
              "(x:12.00, y:14.00, width:95.00, height:41.00)",
              RunGUITest("NewRecords"));
    EXPECT_EQ("[] [Copy]", RunGUITest("CommandNames")) << "a copy keeps its own command text";
    EXPECT_EQ("4 (30.0, 12.0) True", RunGUITest("StyleFields")) << "fixed sizes win without measuring the text";
    EXPECT_EQ("0 True 0 True 0 True", RunGUITest("NonFiniteFixedSizes"));
    {
        KavriTestSupport::LogCapture log;
        EXPECT_EQ("0 0 | 2147483647 -2147483648 True True", RunGUITest("NegativeAndHugePaddings"));
        // Both measures come out negative down (the second by the int range's low end).
        EXPECT_EQ(2, log.Count("GUIStyle 'squeezed': CalcSize came to ")) << log.Text();
        EXPECT_EQ(1, log.Count("GUIStyle 'squeezed': CalcSize came to -")) << log.Text();
    }
}

TEST(GUIBindings, EventsFromTheQueueAndTypesFilteredByTheGUIState)
{
    EXPECT_EQ("False 3 0 | True MouseDown (5.0, 6.0) 0", RunGUITest("PopFromEmptyAndFullQueue"));
    EXPECT_EQ("Ignore Repaint KeyDown KeyDown", RunGUITest("DisabledGUIFiltersTypes"));
}

TEST(GUIBindings, StateOutsideOnGUI)
{
    EXPECT_EQ("1 1", RunGUITest("ControlIDsOutsideOnGUIArePermanent"));
    EXPECT_EQ("hint []", RunGUITest("Tooltips"));
    EXPECT_EQ("True True 1.887", RunGUITest("SkinsAndSettings"));
    EXPECT_EQ("0 []", RunGUITest("FocusUnknownNameClearsFocus"));
}

// Sliders, a scroll bar, a toolbar, a selection grid, a password field, pictures and picture
// buttons, by hand and laid out: the values an options screen gets back from presses, drags and
// typing.
TEST(GUIBindings, AnOptionsScreenGetsItsValuesFromTheMouseAndKeyboard)
{
    EXPECT_EQ("55 80 100 | 5 | 10 | 2 2 3 | abd | 1 True | 0.5 1 2 z True True",
              RunManaged("KavriBindingTests.GUIControlTests::OptionsScreenAnswersTheMouseAndKeyboard"));
}

TEST(GUIBindings, OnGUIReactsToClicksTypingAndItsWindow)
{
    EXPECT_EQ("Used button toggle=True toggle=False window7 text=ho KeyDown", RunGUITest("DriveOnGUI"));
    EXPECT_EQ("start gui gui gui gui", RunGUITest("OnGUIRunsAfterStart"))
        << "OnGUI never runs before Start (each repaint is a layout pass and the repaint)";
}
} // namespace
