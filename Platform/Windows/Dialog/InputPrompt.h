#pragma once
// The Input page's prompt: a small window asking for a key, a mouse button or a joystick axis,
// and the input read while it shows. The choice rules are kept apart from the window so they can
// be checked without one.
#include <array>
#include "External/Win32/WindowMessages.h"
#include "Runtime/Input/InputManager.h"

using JoystickAxisTable = std::array<std::array<float, InputManager::kJoystickAxes>, InputManager::kJoystickRows>;

// The lowest key or button code held among 0 .. 329 and 350 .. 569 (the any-joystick codes 330
// to 349 are skipped), or -1.
int FindHeldInputKey(const InputManager& input);
// Among joysticks 1 onward and their axes, in order, the axis that moved furthest from the
// snapshot, provided it moved more than 0.3 (on equal movement the first); false when none did.
bool FindMovedJoystickAxis(const JoystickAxisTable& snapshot, const JoystickAxisTable& now, int& joystick, int& axis);

struct InputPromptResult
{
    bool chosen = false;
    int keyCode = 0;            // key rows
    int joystick = 0, axis = 0; // joystick rows
};
// Shows the prompt over the root window (disabled meanwhile) and waits: a key row takes the
// first key or button held; a joystick row the axis moved furthest, or nothing on Escape or the
// left mouse button. Without a window system nothing is chosen.
InputPromptResult PromptForInput(HWND root, const char* text, bool joystickAxis);
