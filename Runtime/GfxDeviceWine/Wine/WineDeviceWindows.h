#pragma once
// The windows of their own that the Winelib devices present into (the player's window is no Wine
// window): a window class per device with the default window procedure, registered once, and a
// framed window whose client area has the back buffer's size. Include it after the tree's own
// headers (it includes Wine's windows.h, which names HWND and the like as our Win32-shaped layer
// does); each device prints its own failure messages from the error codes returned.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <cstdint>

// Registers the class (default window procedure, arrow cursor, this program's instance) the
// first time it is named; false with the failure as an HRESULT in `error` when it cannot be.
bool RegisterWineWindowClass(const char* className, uint32_t& error);

// A shown window of the registered class and the overlapped style whose client area is
// width x height, where the window system places it; null with the failure as an HRESULT in
// `error`.
HWND CreateWineFramedWindow(const char* className, const char* title, int width, int height, uint32_t& error);

// Sizes the window so that its client area is width x height, keeping its place and order.
void ResizeWineFramedWindow(HWND window, int width, int height);
