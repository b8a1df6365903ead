#pragma once
// The keyboard state as the thread's dispatched messages leave it (the virtual-key numbers are in
// VirtualKeys.h).
// Key messages update the state when they are dispatched (so a window procedure sees the state
// that includes the message it handles); the generic keys (VK_SHIFT, VK_CONTROL, VK_MENU) and
// their left and right keys are kept apart: the extended-key bit (24 of lParam) tells right Ctrl
// and right Alt, the scan code (bits 16 to 23; 0x36) right Shift.
#include <cstdint>
#include "External/Win32/VirtualKeys.h"
#include "External/Win32/WindowMessages.h"

// Key-message lParam bits.
const LPARAM kKeyExtendedBit = LPARAM(1) << 24;
const LPARAM kKeyAltDownBit = LPARAM(1) << 29;
const LPARAM kKeyPreviousStateBit = LPARAM(1) << 30;
const uint32_t kKeyTransitionBit = 1u << 31;
const int kRightShiftScanCode = 0x36;
const int kLeftShiftScanCode = 0x2A;

// The high bit (0x8000) is set while the key is down. Virtual keys outside 0 to 255 read up.
int16_t GetKeyState(int virtualKey);
// The same state: no key is read from the device behind the thread's messages.
int16_t GetAsyncKeyState(int virtualKey);
// Whether a modifier key (Shift, Ctrl, Alt, generic or sided) is held: in the thread's state,
// or, with a window system up, on the keyboard itself (X11Keyboard.h), which also tells a key
// pressed before the program had a window to receive it.
bool IsModifierKeyHeldNow(int virtualKey);
// Applies a key message (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP) to the state; other
// messages change nothing. DispatchMessage calls it.
void NoteKeyboardMessage(UINT message, WPARAM virtualKey, LPARAM lParam);
// Every key up (a window that loses the focus stops getting key-up messages).
void ResetKeyboardState();
