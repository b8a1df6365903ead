#pragma once
// Window messages become input events: key and character messages, mouse movement, buttons and
// both wheels (WM_MOUSEWHEEL, WM_MOUSEHWHEEL in 120ths of a notch; one notch is 3 units of
// scroll). The position is the input manager's mouse position turned to y downward; the
// modifiers come from the thread's keyboard state. Messages that carry no input, movement that
// did not move and characters that are control codes (other than tab, newline and return)
// become kIgnore, which the queue drops.
#include "External/Win32/WindowMessages.h"
#include "Runtime/Input/InputEvent.h"

class InputManager;

// screenHeight: the render height in pixels; input: null reads the mouse at (0, 0).
InputEvent BuildInputEventFromMessage(UINT message, WPARAM wParam, LPARAM lParam, const InputManager* input,
                                      int screenHeight);
// Builds the event and pushes it on the process-wide queue (when it exists).
void QueueInputEventFromMessage(UINT message, WPARAM wParam, LPARAM lParam, const InputManager* input,
                                int screenHeight);
