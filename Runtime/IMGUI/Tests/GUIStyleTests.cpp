/*
 * Checks how a GUI style picks its look, places image and text, rounds to pixels and measures
 * content, and how buttons and toggles react to input. The state, layout and pixel tests call
 * plain functions with tables or fixed numbers and need no GUI manager. The measuring and control
 * tests use the GUITest fixture, because they read the GUI state or send events through scripts.
 * In those, a lambda calls the control on each pass and counts or stores what it returns.
 */
#include <gtest/gtest.h>
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/GUIStyleMeasure.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"

using namespace IMGUITest;

namespace
{
// The values index the usable strings below. The on states lie 4 above their off partners, so OH
// is H + 4 = 5.
enum
{
    N = 0,
    H = 1,
    A = 2,
    F = 3,
    ON = 4,
    OH = 5,
    OA = 6,
    OF = 7
};

struct StateCase
{
    const char* name;
    const char* usable; // one character per state, '1' when it has a background
    // The flags stand in the order in which PickGUIStyleState takes them.
    bool enabled, hover, active, on, focus;
    int expected;
};

// A missing background makes the choice fall back. In "11101111" index 3 (F) is missing, so a
// focused control shows H even without the mouse over it. In "11110000" the whole on half is
// missing, and the result is N, although the hover flag is set and H has a background.
const StateCase kStateCases[] = {
    {"plain", "11111111", true, false, false, false, false, N},
    {"hover", "11111111", true, true, false, false, false, H},
    {"hover without a background stays normal", "10111111", true, true, false, false, false, N},
    {"pressed", "11111111", true, true, true, false, false, A},
    {"pressed needs the mouse over it", "11111111", true, false, true, false, false, N},
    {"focused", "11111111", true, false, false, false, true, F},
    {"focused without a focused look shows hover", "11101111", true, false, false, false, true, H},
    {"disabled shows normal", "11111111", false, true, true, false, false, N},
    {"on", "11111111", true, false, false, true, false, ON},
    {"on hover", "11111111", true, true, false, true, false, OH},
    {"on pressed", "11111111", true, true, true, true, false, OA},
    {"on focused", "11111111", true, false, false, true, true, OF},
    {"disabled on shows on normal", "11111111", false, true, false, true, false, ON},
    {"on without an on look shows normal", "11110000", true, true, false, true, false, N},
};

TEST(GUIStyleState, TheStateShownFollowsTheFlagsAndTheUsableBackgrounds)
{
    for (const StateCase& c : kStateCases)
    {
        SCOPED_TRACE(c.name);
        // The loop reads one character per state, so each usable string needs kStateCount
        // characters.
        bool usable[GUIStyle::kStateCount];
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
            usable[i] = c.usable[i] == '1';
        EXPECT_EQ(PickGUIStyleState(usable, c.enabled, c.hover, c.active, c.on, c.focus), c.expected);
    }
}

// The first two vectors are the sizes of image and text. In the cases, imagePosition 0 puts the
// image left, 1 above, 2 shows only the image and 3 only the text; alignment 0 is upper left, 4
// the centre and 8 lower right. A part that is not shown has an all-zero rectangle.
struct LayoutCase
{
    const char* name;
    Vector2f image, text;
    int imagePosition, alignment;
    Rectf imageRect, textRect;
};

// The content rectangle is (10, 20, 100, 40).
const LayoutCase kLayoutCases[] = {
    {"text only, upper left", Vector2f(0, 0), Vector2f(30, 12), 3, 0, Rectf(0, 0, 0, 0), Rectf(10, 20, 30, 12)},
    {"text only, centred", Vector2f(0, 0), Vector2f(30, 12), 3, 4, Rectf(0, 0, 0, 0), Rectf(45, 34, 30, 12)},
    {"text only, lower right", Vector2f(0, 0), Vector2f(30, 12), 3, 8, Rectf(0, 0, 0, 0), Rectf(80, 48, 30, 12)},
    {"image left of the text, one pixel apart", Vector2f(16, 16), Vector2f(30, 12), 0, 0, Rectf(10, 20, 16, 16),
     Rectf(27, 22, 30, 12)},
    {"image above the text, centred in the content", Vector2f(16, 16), Vector2f(30, 12), 1, 0, Rectf(17, 20, 16, 16),
     Rectf(10, 36, 30, 12)},
    {"image only, scaled down to fit", Vector2f(200, 80), Vector2f(30, 12), 2, 0, Rectf(10, 20, 100, 40),
     Rectf(0, 0, 0, 0)},
    {"image left, scaled to the height", Vector2f(80, 80), Vector2f(0, 0), 0, 0, Rectf(10, 20, 40, 40),
     Rectf(0, 0, 0, 0)},
};

TEST(GUIContentLayout, ImageAndTextArePlacedByPositionAndAlignment)
{
    for (const LayoutCase& c : kLayoutCases)
    {
        SCOPED_TRACE(c.name);
        // Centred text gets x = 10 + (100 - 30) / 2 = 45 and y = 20 + (40 - 12) / 2 = 34. With the
        // image on the left, the text starts at 10 + 16 + 1 = 27 and is centred on the image's
        // height: 20 + (16 - 12) / 2 = 22. An image too large shrinks with its proportions kept:
        // 200 by 80 halves to 100 by 40.
        const GUIContentLayout layout =
            LayoutGUIContent(Rectf(10, 20, 100, 40), c.image, c.text, c.imagePosition, c.alignment, Vector2f(0, 0));
        EXPECT_EQ(layout.imageRect, c.imageRect);
        EXPECT_EQ(layout.textRect, c.textRect);
    }
}

TEST(GUIContentLayout, TextOriginFollowsTheAnchor)
{
    const Rectf r(10, 20, 100, 40);
    EXPECT_EQ(GUIRectOffsetByKind(r, 0, 12, true), Vector2f(10, 20));
    // The x is that of the anchor, not of the text's left edge: 60 is the middle of 10 to 110. The
    // y leaves room for the text height: 20 + (40 - 12) / 2 = 34.
    EXPECT_EQ(GUIRectOffsetByKind(r, 4, 12, true), Vector2f(60, 34));
    // An odd height with the last argument false keeps the half pixel: 20 + 27 / 2 = 33.5.
    EXPECT_EQ(GUIRectOffsetByKind(r, 4, 13, false), Vector2f(60, 33.5f));
    EXPECT_EQ(GUIRectOffsetByKind(r, 8, 12, true), Vector2f(110, 48));
    // Anchors end at 8; a value beyond gives the zero vector.
    EXPECT_EQ(GUIRectOffsetByKind(r, 9, 12, true), Vector2f(0, 0));
}

TEST(GUIStylePixels, FixedSizesApplyAndEdgesRoundIndependently)
{
    GUIStyle style;
    // Edges are rounded, not sizes: x runs from 0.4 to 9.6, so 0 to 10, and y from 0.6 to 9.8, so
    // 1 to 10. Rounding the size 9.2 would give 9 both ways.
    EXPECT_EQ(GetGUIStylePixelRect(style, Rectf(0.4f, 0.6f, 9.2f, 9.2f)), Rectf(0, 1, 10, 9));
    style.fixedWidth = 20;
    EXPECT_EQ(GetGUIStylePixelRect(style, Rectf(0.4f, 0.6f, 9.2f, 9.2f)), Rectf(0, 1, 20, 9));
}

class GUIStyleMeasuring : public GUITest
{
};

TEST_F(GUIStyleMeasuring, FixedSizesAndImageOnlyNeverGenerateText)
{
    GUIStyle style;
    style.fixedWidth = 40;
    style.fixedHeight = 12;
    const std::u16string text = u"some text";
    // With both sizes fixed, the text has no say in the result.
    EXPECT_EQ(CalcGUIStyleSize(GetGUIState(), style, GUIContent{text, {}, 0}), Vector2f(40, 12));
    GUIStyle imageOnly;
    imageOnly.imagePosition = kImageOnly;
    imageOnly.offsets[2] = RectOffset{3, 4, 5, 6};
    EXPECT_EQ(
        GetGUIStyleTextMesh(imageOnly, Rectf(0, 0, 100, 100), GUIContent{text, {}, 0}, ColorRGBA32(255, 255, 255, 255)),
        nullptr);
    // There is no image and the text does not count, so only the offsets remain: 3 + 4 = 7 wide
    // and 5 + 6 = 11 high.
    EXPECT_EQ(CalcGUIStyleSize(GetGUIState(), imageOnly, GUIContent{text, {}, 0}), Vector2f(7, 11));
    float minWidth = 0, maxWidth = 0;
    CalcGUIStyleMinMaxWidth(GetGUIState(), imageOnly, GUIContent{text, {}, 0}, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 7.0f);
    EXPECT_EQ(maxWidth, 7.0f);
}

// A button's clicks over a sequence of events (the mouse at x; 0..100 is inside).
struct ButtonCase
{
    const char* name;
    // Each pair is an event type and the mouse's x; the y is fixed at 10, inside the button.
    std::vector<std::pair<uint32_t, float>> events;
    int clicks;
};

const ButtonCase kButtonCases[] = {
    {"press and release inside", {{kMouseDown, 50}, {kMouseUp, 50}}, 1},
    {"press inside, release outside", {{kMouseDown, 50}, {kMouseDrag, 150}, {kMouseUp, 150}}, 0},
    {"press outside, release inside", {{kMouseDown, 150}, {kMouseUp, 50}}, 0},
    {"space without focus", {{kKeyDown, 50}}, 0},
};

TEST_F(GUIStyleMeasuring, ButtonClicksOnlyOnAReleaseInsideAfterAPressInside)
{
    GUIStyle style;
    for (const ButtonCase& c : kButtonCases)
    {
        SCOPED_TRACE(c.name);
        int clicks = 0;
        LambdaScript script([&](GUIState& s) {
            if (DoGUIButton(s, Rectf(0, 0, 100, 100), GUIContent{}, style))
                ++clicks;
        });
        // The script lives for one round of the loop, so the list is set anew each time and never
        // keeps a pointer to the last one.
        m_Scripts = {&script};
        for (const auto& event : c.events)
            Send(MakeEvent(event.first, event.second, 10, event.first == kKeyDown ? 32 : 0));
        EXPECT_EQ(clicks, c.clicks);
        // The hot control outlasts an event, so one left behind would carry over into the next
        // case.
        EXPECT_EQ(GetGUIState().m_Eternal->hotControl, 0) << "the hot control is released";
    }
}

TEST_F(GUIStyleMeasuring, SpaceOnAFocusedButtonClicksAndAToggleFlips)
{
    GUIStyle style;
    int clicks = 0;
    bool value = false;
    LambdaScript script([&](GUIState& s) {
        s.SetNameOfNextKeyboardControl("button");
        // This control is built by hand from an ID and a rectangle. A space counts as its click
        // only when the event reaches it and it has the keyboard.
        const int id = s.GetControlIDWithRect(kGUIButtonHint, kGUIFocusKeyboard, Rectf(0, 0, 10, 10));
        // A reference, so setting the type to kUsed changes the state's own event, and Send
        // returns it.
        InputEvent& event = s.GetEvent();
        if (s.GetEventTypeForControl(id) == kKeyDown && event.m_Character == 32 && s.m_KeyboardControl == id)
        {
            event.m_Type = kUsed;
            ++clicks;
        }
        const int toggle = s.GetControlID(77, kGUIFocusNative);
        value = DoGUIToggle(s, Rectf(0, 20, 10, 10), toggle, value, GUIContent{}, style);
        // Focus goes by name, so this comes after the control took its ID under that name.
        if (event.m_Type == kLayout)
            s.FocusKeyboardControl("button");
    });
    m_Scripts = {&script};
    Send(MakeEvent(kRepaint));
    EXPECT_EQ(Send(MakeEvent(kKeyDown, 0, 0, 32)), kUsed);
    EXPECT_EQ(clicks, 1);
    // The point (5, 25) lies in the toggle, y 20 to 30, and below the first control. As value is
    // passed back in on each call, every full click flips it: false, true, false.
    Send(MakeEvent(kMouseDown, 5, 25));
    Send(MakeEvent(kMouseUp, 5, 25));
    EXPECT_TRUE(value);
    Send(MakeEvent(kMouseDown, 5, 25));
    Send(MakeEvent(kMouseUp, 5, 25));
    EXPECT_FALSE(value);
}
} // namespace
