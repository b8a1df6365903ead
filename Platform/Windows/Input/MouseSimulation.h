#pragma once
// Touches drive the mouse: the mean position of the current touches is the mouse position and
// its movement the mouse delta; with the input manager's simulation flag on, one, two or three
// active touches hold mouse buttons 0, 1 and 2. Matching mouse events (moves, drags, downs and
// ups) are queued for the GUI; a release is followed by a second up far away (at the largest
// float), so no control under the finger stays hot.
#include "Runtime/Foundation/Math/Vector2.h"

class InputEventQueue;
class InputManager;
class TouchTracker;

// What one simulation remembers between polls.
struct MouseSimulationState
{
    int previousActiveCount = 0;
    Vector2f previousMean = Vector2f(0.0f, 0.0f);
    bool buttonHeld[2] = {false, false};
};

// screenHeight: the render height (events count y downward).
void SimulateMouseWithTouches(const TouchTracker& touches, InputManager& input, InputEventQueue* queue,
                              int screenHeight, MouseSimulationState& state);
