#pragma once
// The player's input devices: what the main window's messages and the window system's
// joysticks deliver, gathered during an idle turn of the message loop and applied to the input
// manager once per turn, before the frame (InputDevicesPoll).
//
// - Keys: key messages become (key code, down) transitions, applied at the poll (unless a GUI
//   text field has the keyboard and eats key presses); Shift, Ctrl and Alt record their sided
//   keys, right Alt also "alt gr".
// - Mouse buttons go straight to the key states (323 to 327) and hold the mouse's capture for the
//   window while any is down (nested presses counted); typed characters go to the frame's text;
//   the pointer's position, through the viewport, to the mouse position (origin bottom left).
// - The mouse's raw movement (WM_INPUT, registered for the window: it keeps coming while the
//   cursor is locked) is summed between polls and becomes the frame's mouse delta at half scale,
//   y upward. Its wheel records (both wheels) count one step each at most either way, whatever
//   their size, and their sums become the frame's scroll; the wheel messages add nothing (they
//   become only the GUI's scroll events).
// - Eaten keys: while a GUI text field has the keyboard, key transitions are dropped when the
//   input manager's eat flag is set or a modal GUI window shows (GetEatKeyPressOnTextFieldFocus).
// - Joysticks (JoystickDevices.h) and touches (TouchInput.h) are read at the poll too.
// The devices exist between InitializeWindowsInput and ShutdownWindowsInput; every function does
// nothing (or answers nothing) outside that span. Main thread only.
#include <string>
#include <vector>
#include "External/Win32/WindowMessages.h"
#include "Platform/Windows/Input/TouchTracker.h"

class InputManager;

// Creates the devices for the window ("<RI> Initializing input." in the log), registers the
// window for the mouse's raw input and installs the input manager's discard hook.
void InitializeWindowsInput(HWND window);
bool InputDevicesExist();
void ShutdownWindowsInput();

// Called by the window procedure for every message while the player takes input, before the
// message is queued as an input event. Answers the message's result; handled is set for
// messages that must not reach the default handling.
LRESULT ProcessWindowsInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

// What a window procedure does with an input message while frames may run: the devices take it
// (ProcessWindowsInputMessage) and it is queued as an input event for the GUI. The main window
// and the hidden window of batch mode (which takes the key messages of an input replay) share it.
LRESULT ForwardInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
// The window the devices were created for; null without devices.
HWND InputDevicesWindow();

// Once per idle turn, before the frame: applies what was gathered (discard: drops it).
void InputDevicesPoll(bool discard);
// Window activation: input is applied only while active; deactivation lets every key go.
void InputDevicesActivate();
void InputDevicesReset();

// The names of the connected joysticks in joystick-number order.
std::vector<std::string> InputDevicesGetJoystickNames();

// Touches (TouchTracker.h): a system touch event in viewport pixels (y upward), time in
// microseconds; the frame's touches; the multi-touch flag (false without devices).
void InputDevicesAddTouchEvent(int systemId, float x, float y, TouchPhase phase, uint64_t time);
int InputDevicesGetTouchCount();
bool InputDevicesGetTouch(int index, TouchRecord& touch);
bool InputDevicesGetMultiTouchEnabled();
void InputDevicesSetMultiTouchEnabled(bool enabled);
// After every frame: the touches age by one frame.
void AdvanceTouchFrame();

// The client point through the viewport into the input manager's mouse position (origin bottom
// left); false when the point lies outside the viewport or there is no screen.
bool ConvertClientToViewport(int clientX, int clientY, float& x, float& y);
