/*
 * Drives the clip stack with events and checks the local mouse and delta, the cut rectangles, the
 * conversions between screen and local space, the repaint projection and the reports for
 * unbalanced use. BeginOnGUI puts the root on the stack; Push and Pop then rewrite the same event
 * for whichever clip is on top, and EndOnGUI gives it back its screen values. One event object
 * therefore has to go through the whole sequence. The projection test also swaps the global device
 * and screen-size hook, which it must restore.
 */
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIClipTextureMatrix.h"
#include "Runtime/IMGUI/GUIRepaintOffset.h"
#include "Runtime/IMGUI/IMGUIHooks.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace IMGUITest;

namespace
{
struct ClipCase
{
    const char* name;
    Rectf group; // pushed inside the root
    Vector2f screenMouse;
    uint32_t type;
    Vector2f localMouse; // expected
    bool mouseInClip;
    Rectf physical;  // expected top physical rect
    Vector2f scroll; // expected top scroll offset
};

// The local mouse is the screen mouse minus the group's origin: (15, 25) - (10, 20) = (5, 5). The
// last row sits exactly on the far corner, 10 + 100 = 110 and 20 + 50 = 70, and counts as outside,
// so a clip includes its left and top edges but not its right and bottom ones.
const ClipCase kClipCases[] = {
    {"click inside a group reads local", Rectf(10, 20, 100, 50), Vector2f(15, 25), kMouseDown, Vector2f(5, 5), true,
     Rectf(10, 20, 100, 50), Vector2f(0, 0)},
    {"click beside a group is outside the clip", Rectf(10, 20, 100, 50), Vector2f(200, 25), kMouseDown,
     Vector2f(190, 5), false, Rectf(10, 20, 100, 50), Vector2f(0, 0)},
    {"the right and bottom edges are outside", Rectf(10, 20, 100, 50), Vector2f(110, 70), kMouseDown, Vector2f(100, 50),
     false, Rectf(10, 20, 100, 50), Vector2f(0, 0)},
};

TEST(GUIClipState, GroupInsideTheRootRewritesTheMouseAndTheClipFlag)
{
    for (const ClipCase& c : kClipCases)
    {
        SCOPED_TRACE(c.name);
        GUIClipState clip;
        InputEvent event = MakeEvent(c.type, c.screenMouse.x, c.screenMouse.y);
        clip.BeginOnGUI(event);
        EXPECT_EQ(event.m_MousePosition, c.screenMouse) << "the root's local coordinates are the screen's";
        EXPECT_EQ(clip.Unclip(Vector2f(3, 4)), Vector2f(3, 4));
        EXPECT_EQ(clip.Clip(Vector2f(3, 4)), Vector2f(3, 4));
        clip.Push(event, c.group, Vector2f(0, 0), Vector2f(0, 0), false);
        EXPECT_EQ(event.m_MousePosition, c.localMouse);
        EXPECT_EQ(clip.GetEnabled(), c.mouseInClip);
        EXPECT_EQ(clip.GetTopmostRect(), c.physical);
        // The root cuts nothing off these groups, so there is no lost part for the scroll offset
        // to make up.
        EXPECT_EQ(clip.GetTop()->scrollOffset, c.scroll);
        clip.Pop(event);
        clip.EndOnGUI(event);
        EXPECT_EQ(event.m_MousePosition, c.screenMouse) << "the end gives the event its screen values back";
    }
}

TEST(GUIClipState, ChildStartingLeftOfItsParentKeepsLocalCoordinatesAligned)
{
    GUIClipState clip;
    InputEvent event = MakeEvent(kMouseDown, 35, 45);
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(20, 30, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
    // Uncut, the child would span x 10 to 60 and y 25 to 75 on screen. The parent begins at (20,
    // 30), which leaves 40 by 45.
    clip.Push(event, Rectf(-10, -5, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    // Cut at the parent's edge; the scroll offset absorbs the cut-off part.
    EXPECT_EQ(clip.GetTopmostRect(), Rectf(20, 30, 40, 45));
    EXPECT_EQ(clip.GetTop()->scrollOffset, Vector2f(-10, -5));
    // The global offset adds up the offsets along the stack; the parent's is zero, so here it
    // equals the child's own.
    EXPECT_EQ(clip.GetTop()->globalScrollOffset, Vector2f(-10, -5));
    // Screen (35, 45) is parent-local (15, 15) and child-local (25, 20).
    EXPECT_EQ(event.m_MousePosition, Vector2f(25, 20));
    // Physical origin plus scroll offset plus local point: 20 - 10 + 25 = 35 and 30 - 5 + 20 = 45.
    EXPECT_EQ(clip.Unclip(Vector2f(25, 20)), Vector2f(35, 45));
    // In the child's own coordinates the visible part starts at minus the scroll offset, with the
    // physical size.
    EXPECT_EQ(clip.GetVisibleRect(), Rectf(10, 5, 40, 45));
}

TEST(GUIClipState, ChildOutsideItsParentIsEmptyAndItsClipTextureScaleInfinite)
{
    GUIClipState clip;
    InputEvent event = MakeEvent(kRepaint, 5, 5);
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(0, 0, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    clip.Push(event, Rectf(100, 100, 20, 20), Vector2f(0, 0), Vector2f(0, 0), false);
    // The child starts at 100 and the parent ends at 50; the size stops at zero instead of going
    // negative.
    EXPECT_EQ(clip.GetTopmostRect().width, 0.0f);
    EXPECT_EQ(clip.GetTopmostRect().height, 0.0f);
    // The scale divides by the rectangle's size, so a zero width or height makes it infinite.
    const Matrix4x4f m = MakeGUIClipTextureMatrix(clip.GetVisibleRect());
    EXPECT_TRUE(std::isinf(m.Get(0, 0)));
    EXPECT_TRUE(std::isinf(m.Get(1, 1)));
}

TEST(GUIClipState, ClipTextureMatrixMapsTheRectangleOntoTheInnerTexels)
{
    const Rectf rect(10, 20, 100, 50);
    const Matrix4x4f m = MakeGUIClipTextureMatrix(rect);
    const Vector3f topLeft = m.MultiplyPoint3(Vector3f(10, 20, 0));
    const Vector3f bottomRight = m.MultiplyPoint3(Vector3f(110, 70, 0));
    // The rectangle maps to 1/16 through 15/16, not 0 through 1, so the x scale is 0.875 / 100 and
    // the y scale 0.875 / 50.
    EXPECT_FLOAT_EQ(topLeft.x, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, 15.0f / 16.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, 15.0f / 16.0f);
}

TEST(GUIClipState, ARepaintOffsetShiftsTheGUIsProjectionForItsScopeOnly)
{
    RecordingGfxDevice device;
    GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    // The hooks are global, so they are saved here and put back at the end; otherwise later tests
    // would see a 200 by 100 screen.
    const IMGUIHooks savedHooks = gIMGUIHooks;
    gIMGUIHooks.getScreenSize = [](int& width, int& height) {
        width = 200;
        height = 100;
    };
    // Where a screen pixel lands in normalised device units under the repaint's projection.
    auto project = [&](const Vector2f& offset, const Vector3f& pixel) {
        // The scope has to be open before BeginOnGUI, since the projection read below must already
        // include the offset.
        GUIRepaintOffsetScope scope(offset);
        GUIClipState clip;
        InputEvent event = MakeEvent(kRepaint);
        clip.BeginOnGUI(event);
        const Vector3f projected = device.GetProjectionMatrix().MultiplyPoint3(pixel);
        clip.EndOnGUI(event);
        return projected;
    };
    // A tile shifted by half a pixel right and down (as its cameras' projections): the GUI
    // moves the other way by the same units.
    const Vector2f tileShift(0.5f / 200.0f, -0.5f / 100.0f);
    // Two separate pixels show that the shift is a plain translation: for both, x drops by 0.0025
    // and y rises by 0.005.
    for (const Vector3f pixel : {Vector3f(0, 0, 0), Vector3f(150, 40, 0)})
    {
        const Vector3f plain = project(Vector2f(0, 0), pixel), shifted = project(tileShift, pixel);
        EXPECT_FLOAT_EQ(plain.x - tileShift.x, shifted.x);
        EXPECT_FLOAT_EQ(plain.y - tileShift.y, shifted.y);
        EXPECT_FLOAT_EQ(plain.z, shifted.z);
    }
    EXPECT_EQ(Vector2f(0, 0), GetGUIRepaintOffset()) << "the scope puts the shift back";
    gIMGUIHooks = savedHooks;
    // The recording device is a local, so the global pointer must leave it before it is destroyed.
    SetGfxDevice(previous);
}

TEST(GUIClipState, ScrollWheelKeepsItsDeltaOtherEventsGetALocalDelta)
{
    for (uint32_t type : {kScrollWheel, kMouseDrag})
    {
        GUIClipState clip;
        InputEvent event = MakeEvent(type, 50, 60);
        // A wheel delta is a scroll amount, not a movement in screen space, so the matrix must not
        // scale it; a drag's 3 becomes 3 / 2 = 1.5.
        event.m_Delta = Vector2f(0, 3);
        clip.BeginOnGUI(event);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(2, 2, 1));
        clip.SetMatrix(event, scale);
        clip.Push(event, Rectf(10, 10, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
        if (type == kScrollWheel)
            EXPECT_EQ(event.m_Delta, Vector2f(0, 3));
        else
            EXPECT_EQ(event.m_Delta, Vector2f(0, 1.5f)) << "the movement through the inverse GUI matrix";
        clip.Pop(event);
        // The matrix still applies after the pop, so the drag delta stays 1.5. Running the already
        // local value through the inverse again would give 0.75.
        EXPECT_EQ(event.m_Delta, type == kScrollWheel ? Vector2f(0, 3) : Vector2f(0, 1.5f));
    }
}

TEST(GUIClipState, MisuseIsReportedAndChangesNothing)
{
    KavriTestSupport::LogCapture log;
    GUIClipState clip;
    InputEvent event = MakeEvent(kMouseDown, 1, 2);
    // No BeginOnGUI has run yet, so there is no root to push into.
    clip.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_TRUE(log.Contains("GUIClip pushing empty stack not allowed."));
    EXPECT_EQ(clip.GetDepth(), 0u);
    EXPECT_EQ(clip.Unclip(Vector2f(3, 3)), Vector2f(0, 0)) << "conversions on an empty stack yield zero";
    EXPECT_EQ(clip.ClipRect(Rectf(1, 1, 1, 1)), Rectf(0, 0, 0, 0));

    clip.BeginOnGUI(event);
    clip.Pop(event);
    EXPECT_TRUE(log.Contains("Invalid GUIClip stack popping"));
    // Pop refuses to remove the root; only the clips pushed above it can go this way.
    EXPECT_EQ(clip.GetDepth(), 1u);

    Matrix4x4f flat;
    // Only z is flattened, yet that is enough to make the whole matrix singular.
    flat.SetScale(Vector3f(2, 2, 0));
    Matrix4x4f previous;
    // A scale of 3 differs from both the identity and the rejected matrix, so the checks below can
    // tell a kept matrix from a reset one.
    previous.SetScale(Vector3f(3, 3, 1));
    clip.SetMatrix(event, previous);
    clip.SetMatrix(event, flat);
    EXPECT_TRUE(log.Contains("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. "
                             "Did you scale by 0 on Z-axis?"));
    EXPECT_EQ(clip.GetMatrix().Get(2, 2), 1.0f) << "the previous matrix stays";
    EXPECT_EQ(clip.GetMatrix().Get(0, 0), 3.0f);
}

struct BalanceCase
{
    const char* name;
    int pushes;
    // Added to pushes to get the number of Pop calls: with 1 and -1 no Pop runs, and the pushed
    // clip is still there at EndOnGUI.
    int extraPops; // removed behind the state's back (an exception path)
    uint32_t type;
    const char* message; // null: nothing logged
};

const BalanceCase kBalanceCases[] = {
    {"balanced", 1, 0, kMouseDown, nullptr},
    {"one push too many", 1, -1, kMouseDown,
     "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"},
    {"one push too many on a used event", 1, -1, kUsed, nullptr},
    {"one push too many on an ignored event", 1, -1, kIgnore, nullptr},
};

TEST(GUIClipState, EndOfOnGUIChecksTheBalanceExceptOnUsedAndIgnoredEvents)
{
    for (const BalanceCase& c : kBalanceCases)
    {
        SCOPED_TRACE(c.name);
        // A capture for each case, so a message logged by an earlier row cannot satisfy a later
        // one.
        KavriTestSupport::LogCapture log;
        GUIClipState clip;
        InputEvent event = MakeEvent(c.type, 4, 4);
        clip.BeginOnGUI(event);
        for (int i = 0; i < c.pushes; ++i)
            clip.Push(event, Rectf(1, 1, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        for (int i = 0; i < c.pushes + c.extraPops; ++i)
            clip.Pop(event);
        clip.EndOnGUI(event);
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message));
        else
            EXPECT_FALSE(log.Contains("GUI Error"));
    }
    // Too many pops: the root went (an exception path emptied it), the event keeps local values.
    KavriTestSupport::LogCapture log;
    GUIClipState clip;
    InputEvent event = MakeEvent(kMouseDown, 4, 4);
    clip.BeginOnGUI(event);
    // Pop would keep the root, so emptying the stack this way is what brings EndOnGUI to the case
    // of too many pops.
    clip.EndThroughException();
    clip.EndOnGUI(event);
    EXPECT_TRUE(
        log.Contains("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)"));
}

TEST(GUIClipState, RectangleFormsUseTheGlobalScrollOffsetAndIgnoreTheMatrix)
{
    GUIClipState clip;
    InputEvent event = MakeEvent(kMouseDown);
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(10, 10, 200, 200), Vector2f(-5, -5), Vector2f(0, 0), false);
    clip.Push(event, Rectf(20, 20, 100, 100), Vector2f(-3, 0), Vector2f(0, 0), false);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    clip.SetMatrix(event, scale);
    // Physical (25, 25): 10 + 20 - 5, scroll (-3, 0), global (-8, -5).
    EXPECT_EQ(clip.GetTopmostRect(), Rectf(25, 25, 100, 100));
    // UnclipRect adds the physical origin and the top clip's own scroll: 1 + 25 - 3 = 23 and 1 +
    // 25 + 0 = 26. The scale of 2 plays no part.
    EXPECT_EQ(clip.UnclipRect(Rectf(1, 1, 4, 4)), Rectf(23, 26, 4, 4));
    // ClipRect subtracts the origin and the global scroll instead: 100 - 25 + 8 = 83 and 100 - 25
    // + 5 = 80. With a scrolled outer group the two rectangle forms are therefore not inverses of
    // each other.
    EXPECT_EQ(clip.ClipRect(Rectf(100, 100, 4, 4)), Rectf(83, 80, 4, 4));
    // The point is scaled first, then moved: 1 * 2 + 25 - 3 = 24 and 1 * 2 + 25 + 0 = 27.
    EXPECT_EQ(clip.Unclip(Vector2f(1, 1)), Vector2f(24, 27)) << "the point form goes through the matrix";
}
} // namespace
