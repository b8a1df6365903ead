#pragma once
// Mouse cursors, shaped like the Win32 cursor calls: cursor handles built from pixels, the
// current cursor, the show counter, clipping and the pointer position. The window-system
// back-end puts them on screen; on the headless back-end they are records only, which tests
// read back through the getters below.
#include <cstdint>
#include "External/Win32/WindowMessages.h"

struct RECT;
struct HCURSOR__;
typedef HCURSOR__* HCURSOR; // null is no cursor

// The system arrow: one shared handle that must not be destroyed.
HCURSOR LoadArrowCursor();
// A cursor from RGBA pixels (rows top to bottom). The hotspot is clamped into the image, since
// a hotspot outside it cannot be represented. Null for an empty image or missing pixels.
HCURSOR CreateCursorFromRGBA(const uint8_t* rgba, int width, int height, int hotspotX, int hotspotY);
// False for null, the system arrow or an unknown handle.
bool DestroyCursor(HCURSOR cursor);
// Answers the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display counter: +1 or -1; the cursor shows while the counter is 0 or more. Answers the
// new counter.
int ShowCursor(bool show);
// Keeps the pointer inside the rectangle (screen pixels), or releases it with null.
bool ClipCursor(HWND window, const RECT* rect);
bool GetClipCursor(RECT& rect); // false when the pointer is not clipped
bool SetCursorPos(int x, int y);
bool GetCursorPos(int& x, int& y);
// Mouse capture: the window that takes the mouse's messages while a button is held, also outside
// it. Each change of the capturing window sends WM_CAPTURECHANGED (lParam: the new window) to
// the window that loses it. SetCapture answers the previous window; the window system captures
// by itself while a button is held, so these keep the record the engine counts on.
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();

// For tests: the number of cursors created and not destroyed, and a created cursor's hotspot.
int GetLiveCursorCount();
bool GetCursorHotspot(HCURSOR cursor, int& x, int& y);
