// The automatic GUI layout, scroll views and the text area on the real runtime: a script's OnGUI
// driven by dispatched events, with the rectangles worked out by hand in GUILayoutTests.cs.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
// Takes the bare method name and puts the managed class in front. The name is only text to the C++
// compiler, so renaming a managed test method needs the same change in the string here.
std::string RunLayoutTest(const char* method)
{
    // The joined string is a temporary that lives to the end of this statement, so its c_str()
    // stays valid for the whole call. Keeping only the pointer in a variable beforehand would
    // leave it dangling.
    return RunManaged((std::string("KavriBindingTests.GUILayoutTests::") + method).c_str());
}

TEST(GUILayoutBindings, GroupsPlaceTheirEntriesByMarginsPaddingAndStretching)
{
    // The first rectangle ends at y 24 and the second starts at 30; the second ends at 40 and the
    // third starts at 46, so both gaps are 6. The stretched entry runs from x 6 to 194.
    EXPECT_EQ("(x:4.00, y:4.00, width:50.00, height:20.00) (x:6.00, y:30.00, width:188.00, height:10.00) "
              "(x:0.00, y:46.00, width:60.00, height:10.00)",
              RunLayoutTest("ColumnMarginsAndStretch"));
    // The first two entries end at x 165 and the third fills 260 to 300, so 95 of the row stays
    // empty between them. The last rectangle starts at y 30, under the 30 high entry and not under
    // the 10 high ones.
    EXPECT_EQ("(x:0.00, y:0.00, width:115.00, height:10.00) (x:115.00, y:0.00, width:50.00, height:10.00) "
              "(x:260.00, y:0.00, width:40.00, height:30.00) (x:0.00, y:30.00, width:10.00, height:10.00)",
              RunLayoutTest("RowSharesSpareRoomUpToMaximums"));
    EXPECT_EQ("clicked (x:7.00, y:12.00, width:30.00, height:15.00) (x:0.00, y:39.00, width:10.00, height:10.00)",
              RunLayoutTest("GroupPaddingAndALaidOutButton"));
    EXPECT_EQ("(x:4.00, y:20.00, width:20.00, height:10.00)", RunLayoutTest("WindowContentIsLaidOut"));
    EXPECT_EQ("60 True True True", RunLayoutTest("WrappedLabelIsAsTallAsItsLines"));
}

TEST(GUILayoutBindings, WrappedTextInARowGrowsFromItsNarrowestTowardsItsUnwrappedWidth)
{
    // One run returns all the cases as a single text with a line for each, so a changed case name
    // fails the comparison just as a changed result does.
    EXPECT_EQ("room for the whole line ok\n"
              "room for part of the line ok\n"
              "too little room keeps the narrowest ok\n"
              "two texts share in proportion ok\n"
              "a stretching neighbour takes what is left ok\n"
              "narrowest 32 below unwrapped True",
              RunLayoutTest("WrappedTextInARowGrowsTowardsItsWidth"));
}

TEST(GUILayoutBindings, LayoutWindowTakesTheSizeItsContentAndOptionsAllow)
{
    // The content alone gives 108 by 54. The minimums raise that to 180 by 90, while the maximums
    // case stops at 120 by 70, still above the content's size. The position stays at 10, 10
    // throughout.
    EXPECT_EQ("grows to its content (x:10.00, y:10.00, width:108.00, height:54.00)\n"
              "keeps a larger rectangle (x:10.00, y:10.00, width:200.00, height:100.00)\n"
              "width and height fix it (x:10.00, y:10.00, width:150.00, height:80.00)\n"
              "minimums (x:10.00, y:10.00, width:180.00, height:90.00)\n"
              "maximums (x:10.00, y:10.00, width:120.00, height:70.00)\n"
              "no expanding fits the content (x:10.00, y:10.00, width:108.00, height:54.00)\n"
              "expanding keeps the rectangle (x:10.00, y:10.00, width:200.00, height:100.00)\n"
              "GUI.Window is not resized (x:10.00, y:10.00, width:50.00, height:40.00)",
              RunLayoutTest("LayoutWindowHonoursItsOptions"));
}

TEST(GUILayoutBindings, ScrollViewsClipScrollAndPassClicksThrough)
{
    // The second entry ends at content y 60. The rectangles are in content coordinates, which is
    // why the next check expects the same ones at scroll 30.
    EXPECT_EQ("(x:0.00, y:0.00, width:80.00, height:40.00) (x:0.00, y:50.00, width:10.00, height:10.00) scroll=0",
              RunLayoutTest("ScrollViewLayout"));
    // The wheel is used once (the second notch is past the end); the repaint between shows the
    // new position, and the press at y 20 reaches the button at content y 50.
    EXPECT_EQ("Used Repaint ScrollWheel Used Used | (x:0.00, y:0.00, width:80.00, height:40.00) "
              "(x:0.00, y:50.00, width:10.00, height:10.00) scroll=30 clicked(30) "
              "(x:0.00, y:0.00, width:80.00, height:40.00) (x:0.00, y:50.00, width:10.00, height:10.00) scroll=30",
              RunLayoutTest("ScrollViewWheelAndClickThrough"));
    EXPECT_EQ("drag 16.00 page 30.00", RunLayoutTest("ScrollBarDragAndPage"));
    EXPECT_EQ("(115.0, 0.0)", RunLayoutTest("FixedScrollViewClampsItsPosition"));
}

TEST(GUILayoutBindings, MisuseGivesClearErrors)
{
    // The three messages are compared word for word, joined by " | ", so rewording an error in the
    // runtime means changing it here too.
    EXPECT_EQ("GUI Error: this layout group has 1 controls, but the Repaint event asked for control 2. An OnGUI "
              "must call the same GUILayout controls in its Layout event as in the events after it. | GUI Error: a "
              "layout group was ended that was never begun (more EndHorizontal, EndVertical, EndArea or "
              "EndScrollView calls than begins). | GUI Error: GUILayout needs the layout pass; call it from an "
              "OnGUI of a script whose useGUILayout is on, or from a window function.",
              RunLayoutTest("MisuseIsReported"));
}

TEST(GUILayoutBindings, TextAreaTakesNewLinesAndFieldsKeepToOneLine)
{
    // The doubled backslash makes the expected text hold a visible backslash and n, not a real
    // line break.
    EXPECT_EQ("a\\nb abc", RunLayoutTest("TextAreaTakesNewLines"));
}
} // namespace
