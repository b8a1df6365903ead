/*
 * Tracks which keys are down from the key messages passed to NoteKeyboardMessage, and answers
 * state queries from that record. The record is per thread, so a query sees only messages noted on
 * its own thread. IsModifierKeyHeldNow also asks X11 when a window system is available.
 */
#include "External/Win32/Keyboard.h"
#include "External/Win32/WindowSystem.h"
#include "External/Win32/X11Keyboard.h"

#include <bitset>

namespace
{
thread_local std::bitset<256> t_KeysDown;

void SetKey(int virtualKey, bool down) { t_KeysDown.set(size_t(virtualKey), down); }

// The left or right key a generic key message stands for.
int SidedKey(int virtualKey, LPARAM lParam)
{
    const bool extended = (lParam & kKeyExtendedBit) != 0;
    switch (virtualKey)
    {
        // Shift is told apart by the scan code in bits 16 to 23 of lParam, Control and Alt by the
        // extended bit.
        case VK_SHIFT: return ((lParam >> 16) & 0xFF) == kRightShiftScanCode ? VK_RSHIFT : VK_LSHIFT;
        case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
        case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
        default: return 0;
    }
}

bool GenericDown(int left, int right) { return t_KeysDown.test(size_t(left)) || t_KeysDown.test(size_t(right)); }
} // namespace

int16_t GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    // Only the high "down" bit is reported, never a toggle bit.
    return t_KeysDown.test(size_t(virtualKey)) ? int16_t(0x8000) : int16_t(0);
}

int16_t GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

bool IsModifierKeyHeldNow(int virtualKey)
{
    return (GetKeyState(virtualKey) & 0x8000) != 0 || (IsWindowSystemAvailable() && X11IsModifierKeyHeld(virtualKey));
}

void NoteKeyboardMessage(UINT message, WPARAM virtualKey, LPARAM lParam)
{
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_SYSKEYDOWN && message != WM_SYSKEYUP)
        return;
    if (virtualKey > 255)
        return;
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const int key = int(virtualKey);
    const int sided = SidedKey(key, lParam);
    if (sided == 0)
    {
        SetKey(key, down);
        return;
    }
    SetKey(sided, down);
    const int left = key == VK_SHIFT ? VK_LSHIFT : key == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
    // Each right key's code follows its left one. With both Shifts held, releasing the left keeps
    // VK_SHIFT down until the right goes too.
    SetKey(key, GenericDown(left, left + 1));
}

void ResetKeyboardState() { t_KeysDown.reset(); }
