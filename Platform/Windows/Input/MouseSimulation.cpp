/*
 * Derives mouse state and GUI mouse events from the tracked touches. A poll first counts the
 * active touches and sets the button keys, then writes position and movement to the input manager,
 * and only then builds events, since these read the mouse back from the manager. The state passed
 * in carries the last poll's counts and buttons, from which presses, releases and drags are told
 * apart.
 */
#include "Platform/Windows/Input/MouseSimulation.h"

#include <cfloat>
#include "Platform/Windows/Input/TouchTracker.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"

namespace
{
InputEvent MakeSimulatedMouseEvent(const TouchTracker& touches, const InputManager& input, int activeCount,
                                   int screenHeight)
{
    InputEvent event;
    const Vector2f mouse = input.GetMousePosition();
    // Flips y from upward to downward: at height 600, a mouse y of 100 becomes 500.
    event.m_MousePosition = Vector2f(mouse.x, float(screenHeight) - mouse.y);
    event.m_Delta = input.GetMouseDelta();
    event.m_Pressure = 1.0f;
    event.m_ClickCount = touches.GetLargestTapCount(activeCount);
    return event;
}

void Queue(InputEventQueue* queue, const InputEvent& event)
{
    if (queue != nullptr)
        queue->Push(event);
}

void QueueSimulatedMouseEvents(const TouchTracker& touches, const InputManager& input, InputEventQueue* queue,
                               int screenHeight, int activeCount, const bool (&held)[3], MouseSimulationState& state)
{
    const Vector2f delta = input.GetMouseDelta(), scroll = input.GetMouseScrollDelta();
    if (delta.x * delta.x + delta.y * delta.y + scroll.x * scroll.x + scroll.y * scroll.y > 1e-6f)
    {
        InputEvent move = MakeSimulatedMouseEvent(touches, input, activeCount, screenHeight);
        move.m_Type = kMouseMove;
        // A drag needs the button held both now and at the last poll. In the poll of a press the
        // movement goes out as a plain move ahead of the down event; with both buttons held,
        // button 1 is the one reported.
        if (held[0] && state.buttonHeld[0])
            move.m_Type = kMouseDrag;
        if (held[1] && state.buttonHeld[1])
        {
            move.m_Type = kMouseDrag;
            move.m_Button = 1;
        }
        Queue(queue, move);
    }
    for (int button = 0; button < 2; ++button)
    {
        if (held[button] == state.buttonHeld[button])
            continue;
        InputEvent event = MakeSimulatedMouseEvent(touches, input, activeCount, screenHeight);
        event.m_Button = button;
        event.m_Type = held[button] ? kMouseDown : kMouseUp;
        Queue(queue, event);
        if (!held[button])
        {
            InputEvent farAway;
            farAway.m_Type = kMouseUp;
            farAway.m_MousePosition = Vector2f(FLT_MAX, FLT_MAX);
            Queue(queue, farAway);
        }
        state.buttonHeld[button] = held[button];
    }
}
} // namespace

void SimulateMouseWithTouches(const TouchTracker& touches, InputManager& input, InputEventQueue* queue,
                              int screenHeight, MouseSimulationState& state)
{
    const int active = touches.GetActiveTouchCount();
    bool held[3];
    for (int button = 0; button < 3; ++button)
    {
        // Filled in even with the simulation flag off, because the events below depend on it; the
        // flag only governs the key states.
        held[button] = active > button;
        if (!input.GetSimulateMouseWithTouches())
            continue;
        if (held[button])
            input.SetKeyState(kMouseButtonFirstKey + button, true);
        else if (button < state.previousActiveCount)
            input.SetKeyState(kMouseButtonFirstKey + button, false);
    }
    state.previousActiveCount = active;
    Vector2f mean;
    // Without current touches the mouse keeps the position and movement it already has.
    if (touches.GetMeanPosition(mean))
    {
        input.SetMousePosition(mean);
        input.SetMouseDelta(mean - state.previousMean);
        input.SetMouseScrollDelta(Vector2f(0.0f, 0.0f));
        state.previousMean = mean;
    }
    QueueSimulatedMouseEvents(touches, input, queue, screenHeight, active, held, state);
}
