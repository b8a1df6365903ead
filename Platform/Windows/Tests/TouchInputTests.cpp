// Touches frame by frame: phases across frames, tap counts within the tap time and radius,
// finger IDs kept compact, multi-touch off, and the mouse that the touches drive with its events.
#include <gtest/gtest.h>
#include <cfloat>
#include "Platform/Windows/Input/MouseSimulation.h"
#include "Platform/Windows/Input/TouchTracker.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"

namespace
{
// Feeds made-up touch events to a TouchTracker and checks the records it gives back, then lets
// those touches drive an InputManager and an event queue through SimulateMouseWithTouches. Events
// land in the current frame and Frame() closes it, so the expectations before and after that call
// show which changes are immediate and which wait. The mouse tests extend the touch fixture and
// hand one MouseSimulationState to every Simulate() call of a test.
const float kDpi = 100.0f; // tap radius 100 x 0.4 x 0.3937 = 15.75 pixels
// Microseconds in a millisecond. The tests write milliseconds, and events 20 ms apart come back as
// a deltaTime of 0.02 s.
const uint64_t kMs = 1000;

class TouchTrackerTest : public testing::Test
{
protected:
    TouchTracker m_Touches{kDpi};

    // Looks a touch up by its position in the current list, which is neither its system ID nor its
    // finger ID. EXPECT is used because the ASSERT macros return without a value and cannot stand
    // in a function that returns one.
    TouchRecord Touch(int index)
    {
        TouchRecord touch;
        EXPECT_TRUE(m_Touches.GetTouch(index, touch)) << index;
        return touch;
    }
    void Event(int id, float x, float y, TouchPhase phase, uint64_t timeMs)
    {
        m_Touches.AddTouchEvent(id, Vector2f(x, y), phase, timeMs * kMs);
    }
    // Both per-frame calls go through here so that every test makes them in the same order.
    void Frame()
    {
        m_Touches.MergeQuickTaps();
        m_Touches.AdvanceFrame();
    }
};

TEST_F(TouchTrackerTest, ATapBetweenFramesShowsBeganThenEndedThenLeaves)
{
    Event(7, 10, 20, kTouchBegan, 0);
    // The end arrives in the frame of the beginning. It is held until the next frame, so a reader
    // that looks once per frame sees both phases.
    Event(7, 10, 20, kTouchEnded, 10);
    ASSERT_EQ(1, m_Touches.GetTouchCount());
    EXPECT_EQ(kTouchBegan, Touch(0).phase) << "the frame the touch began in still shows it began";
    Frame();
    ASSERT_EQ(1, m_Touches.GetTouchCount());
    EXPECT_EQ(kTouchEnded, Touch(0).phase);
    Frame();
    EXPECT_EQ(0, m_Touches.GetTouchCount());
    EXPECT_EQ(0, m_Touches.GetActiveTouchCount());
}

TEST_F(TouchTrackerTest, ARestingFingerIsStationaryWithoutDeltaAndAMoveNeedsHalfAPixel)
{
    Event(1, 10, 10, kTouchBegan, 0);
    Frame();
    EXPECT_EQ(kTouchStationary, Touch(0).phase);
    EXPECT_EQ(0.0f, Touch(0).deltaPosition.x);
    // The phase stays stationary but the position is still taken over. The next delta is therefore
    // 14 - 10.3 = 3.7, not 4, and its time runs from this event: 40 - 20 = 20 ms.
    Event(1, 10.3f, 10, kTouchMoved, 20);
    EXPECT_EQ(kTouchStationary, Touch(0).phase) << "0.3 pixel is no move";
    Event(1, 14, 13, kTouchMoved, 40);
    EXPECT_EQ(kTouchMoved, Touch(0).phase);
    EXPECT_NEAR(3.7f, Touch(0).deltaPosition.x, 1e-5f);
    EXPECT_NEAR(0.02f, Touch(0).deltaTime, 1e-6f);
    // The start position keeps the place of the first contact through both moves.
    EXPECT_EQ(10.0f, Touch(0).startPosition.x);
}

TEST_F(TouchTrackerTest, TapCountsGrowWithinTheTapTimeAndRadiusOfTheSameSystemTouch)
{
    EXPECT_NEAR(15.748f, m_Touches.GetTapRadius(), 1e-3f);
    struct Tap
    {
        int systemId;
        float x;
        uint64_t downMs;
        int tapCount;
    };
    // Each tap is released 100 ms after it goes down, and the tap time runs from that release. The
    // fifth goes down at 1100 after a release at 700, which is 0.4 s and already too late.
    const Tap taps[] = {
        {3, 100, 0, 1},    // first tap
        {3, 110, 200, 2},  // same ID, 10 px and 0.1 s after the last event: a double tap
        {3, 120, 400, 3},  // and a triple
        {3, 140, 600, 1},  // 20 px away: outside the radius
        {3, 140, 1100, 1}, // 0.4 s after the last event: outside the tap time
        {4, 140, 1200, 1}, // another system ID counts on its own
    };
    for (const Tap& tap : taps)
    {
        Event(tap.systemId, tap.x, 50, kTouchBegan, tap.downMs);
        Frame();
        TouchRecord touch = Touch(0);
        EXPECT_EQ(tap.tapCount, touch.tapCount) << tap.downMs;
        Event(tap.systemId, tap.x, 50, kTouchEnded, tap.downMs + 100);
        // Two frames are needed: the first shows the touch as ended, the second drops it, so that
        // Touch(0) is the new touch in the next round.
        Frame();
        Frame();
    }
}

TEST_F(TouchTrackerTest, FingerIdsAreCompactAndReusedOnceTheTapTimeHasPassed)
{
    Event(1, 10, 10, kTouchBegan, 0);
    Event(2, 300, 10, kTouchBegan, 0);
    Frame();
    EXPECT_EQ(0, Touch(0).fingerId);
    EXPECT_EQ(1, Touch(1).fingerId);
    Event(1, 10, 10, kTouchEnded, 100);
    Frame();
    Frame();
    // Soon after: finger ID 0 still belongs to the ended touch (it may be continued as a tap).
    Event(5, 600, 10, kTouchBegan, 300);
    // The touch of system ID 2 is still down and holds finger ID 1, so with 0 reserved the lowest
    // free ID is 2.
    EXPECT_EQ(2, Touch(1).fingerId);
    Event(5, 600, 10, kTouchEnded, 320);
    Frame();
    Frame();
    // More than 0.4 s later the ended touches expire: the next finger takes ID 0 again.
    Event(6, 900, 10, kTouchBegan, 1000);
    // The position of the new touch in the list is not assumed, so the lowest ID is searched for.
    // System ID 2 still holds finger ID 1, so a 0 can only be the new finger.
    int lowest = 99;
    for (int i = 0; i < m_Touches.GetTouchCount(); ++i)
        lowest = std::min(lowest, Touch(i).fingerId);
    EXPECT_EQ(0, lowest);
}

TEST_F(TouchTrackerTest, WithMultiTouchOffASecondFingerIsIgnored)
{
    m_Touches.SetMultiTouchEnabled(false);
    Event(1, 10, 10, kTouchBegan, 0);
    Event(2, 50, 10, kTouchBegan, 0);
    EXPECT_EQ(1, m_Touches.GetTouchCount());
    m_Touches.SetMultiTouchEnabled(true);
    // The ignored finger left nothing behind: the same system ID can begin again as a new touch.
    Event(2, 50, 10, kTouchBegan, 0);
    EXPECT_EQ(2, m_Touches.GetTouchCount());
}

TEST_F(TouchTrackerTest, ACancelEndsEveryOtherTouchInTheNextFrame)
{
    Event(1, 10, 10, kTouchBegan, 0);
    Event(2, 50, 10, kTouchBegan, 0);
    Frame();
    Event(1, 10, 10, kTouchCanceled, 10);
    EXPECT_EQ(kTouchCanceled, Touch(0).phase);
    // The other finger keeps its phase for the rest of this frame. After Frame() the touch
    // canceled first is gone, and the one left is this other finger, now canceled too.
    EXPECT_EQ(kTouchStationary, Touch(1).phase);
    Frame();
    ASSERT_EQ(1, m_Touches.GetTouchCount());
    EXPECT_EQ(kTouchCanceled, Touch(0).phase);
}

class MouseSimulationTest : public TouchTrackerTest
{
protected:
    void SetUp() override { m_Input.SetKeyState(kMouseButtonFirstKey, false); }
    // 480 is the height used to turn y over for events: a finger at y 80 gives an event at 480 -
    // 80 = 400. The input manager's own mouse position is not turned over.
    void Simulate() { SimulateMouseWithTouches(m_Touches, m_Input, &m_Queue, 480, m_State); }

    InputManager m_Input{kMemBaseObject, kCreationDefault};
    InputEventQueue m_Queue;
    MouseSimulationState m_State;
};

TEST_F(MouseSimulationTest, OneFingerPressesMovesAndReleasesTheLeftButton)
{
    Event(1, 100, 80, kTouchBegan, 0);
    Simulate();
    EXPECT_TRUE(m_Input.GetKeyDown(kMouseButtonFirstKey));
    EXPECT_EQ(100.0f, m_Input.GetMousePosition().x);
    ASSERT_EQ(2, m_Queue.GetCount()) << "the move to the finger, then the press";
    EXPECT_EQ(kMouseMove, m_Queue.GetAt(0).m_Type);
    EXPECT_EQ(kMouseDown, m_Queue.GetAt(1).m_Type);
    EXPECT_EQ(400.0f, m_Queue.GetAt(1).m_MousePosition.y) << "events count y downward";
    m_Queue.Clear();
    Frame();
    Event(1, 110, 80, kTouchMoved, 20);
    Simulate();
    ASSERT_EQ(1, m_Queue.GetCount());
    EXPECT_EQ(kMouseDrag, m_Queue.GetAt(0).m_Type);
    // The delta covers this step alone, 110 - 100, although InputEndFrame has not run since the
    // press.
    EXPECT_EQ(10.0f, m_Input.GetMouseDelta().x);
    m_Queue.Clear();
    Frame();
    m_Input.InputEndFrame();
    Event(1, 110, 80, kTouchEnded, 40);
    Simulate();
    EXPECT_TRUE(m_Input.GetKeyUp(kMouseButtonFirstKey));
    ASSERT_EQ(2, m_Queue.GetCount());
    EXPECT_EQ(kMouseUp, m_Queue.GetAt(0).m_Type);
    EXPECT_EQ(110.0f, m_Queue.GetAt(0).m_MousePosition.x) << "first up at the finger";
    EXPECT_EQ(kMouseUp, m_Queue.GetAt(1).m_Type);
    EXPECT_EQ(FLT_MAX, m_Queue.GetAt(1).m_MousePosition.x) << "then up far away";
    EXPECT_EQ(FLT_MAX, m_Queue.GetAt(1).m_MousePosition.y);
}

TEST_F(MouseSimulationTest, TwoFingersHoldTheRightButtonAtTheirMeanUnlessSimulationIsOff)
{
    m_Input.SetSimulateMouseWithTouches(false);
    Event(1, 100, 100, kTouchBegan, 0);
    Event(2, 200, 300, kTouchBegan, 0);
    Simulate();
    EXPECT_FALSE(m_Input.GetKey(kMouseButtonFirstKey)) << "the buttons stay off";
    // The mean of the two fingers is (100 + 200) / 2 = 150 and (100 + 300) / 2 = 200.
    EXPECT_EQ(150.0f, m_Input.GetMousePosition().x) << "the position follows whatever the flag";
    EXPECT_EQ(200.0f, m_Input.GetMousePosition().y);
    m_Input.SetSimulateMouseWithTouches(true);
    // No new touch event comes in between. The fingers already down are enough to press the
    // buttons once the flag is on, and two fingers hold the first button as well as the second.
    Simulate();
    EXPECT_TRUE(m_Input.GetKey(kMouseButtonFirstKey));
    EXPECT_TRUE(m_Input.GetKey(kMouseButtonFirstKey + 1));
    EXPECT_FALSE(m_Input.GetKey(kMouseButtonFirstKey + 2));
}
} // namespace
