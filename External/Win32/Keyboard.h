#pragma once
// The keyboard state as the thread's dispatched messages leave it, and the virtual-key numbers.
// Key messages update the state when they are dispatched (so a window procedure sees the state
// that includes the message it handles); the generic keys (VK_SHIFT, VK_CONTROL, VK_MENU) and
// their left and right keys are kept apart: the extended-key bit (24 of lParam) tells right Ctrl
// and right Alt, the scan code (bits 16 to 23; 0x36) right Shift.
#include <cstdint>
#include "External/Win32/WindowMessages.h"

enum : int
{
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F15 = 0x7E,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0,
    VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE,
    VK_OEM_8 = 0xDF,
    VK_OEM_102 = 0xE2,
};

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
