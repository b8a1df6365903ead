#pragma once
// Touch input as window messages: the window system posts WM_TOUCH with the number of touch
// points in wParam's low word and a handle in lParam; the receiver reads the points with
// GetTouchInputInfo and releases them with CloseTouchInputHandle. Points are screen positions in
// hundredths of a pixel. A handle holds its points until it is closed (or read by nobody: the
// store keeps at most a few hundred handles and drops the oldest beyond that).
#include <cstdint>
#include "External/Win32/WindowMessages.h"

typedef uintptr_t HTOUCHINPUT;

// One touch point. 20 bytes.
struct TOUCHINPUT
{
    int32_t x, y;     // screen position in hundredths of a pixel
    uint32_t dwID;    // the system's touch ID, the same from down to up
    uint32_t dwFlags; // TOUCHEVENTF_*
    uint32_t dwTime;  // milliseconds
};

enum : uint32_t
{
    TOUCHEVENTF_MOVE = 0x0001,
    TOUCHEVENTF_DOWN = 0x0002,
    TOUCHEVENTF_UP = 0x0004,
    TOUCHEVENTF_PRIMARY = 0x0010,
};

// Copies up to count points of the handle; false for an unknown handle.
bool GetTouchInputInfo(HTOUCHINPUT handle, UINT count, TOUCHINPUT* points);
void CloseTouchInputHandle(HTOUCHINPUT handle);
// For window-system back-ends: keeps the points under a new handle (never 0).
HTOUCHINPUT StoreTouchInputs(const TOUCHINPUT* points, UINT count);
