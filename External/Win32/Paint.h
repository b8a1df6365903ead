#pragma once
// Painting a window's client area, in the place of the device-context calls: a paint begins a
// frame, rectangles and RGBA images fill it, and the end shows it. The display back-end does the
// drawing (WindowSystem.h); on the headless back-end nothing is drawn and BeginPaint answers
// false. Colours are 0xRRGGBBAA. Main thread only (the thread that owns the window).
#include <cstdint>
#include <vector>
#include "External/Win32/WindowMessages.h"

bool BeginPaint(HWND window);
void FillRect(HWND window, int x, int y, int width, int height, uint32_t rgba);
// A one-pixel outline of the rectangle.
void FrameRect(HWND window, int x, int y, int width, int height, uint32_t rgba);
// width x height RGBA pixels (rows top to bottom) at (x, y), blended by their alpha.
void DrawImage(HWND window, int x, int y, int width, int height, const uint8_t* rgba);
void EndPaint(HWND window);

// A bitmap file (as LoadImage with LR_LOADFROMFILE reads it) as RGBA pixels; false when the file
// is missing, is no bitmap, or there is no window system to read it.
bool LoadBitmapFile(const char* path, std::vector<uint8_t>& rgba, int& width, int& height);
