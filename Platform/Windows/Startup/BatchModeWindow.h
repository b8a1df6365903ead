#pragma once
// The hidden window of batch mode: the player runs without a visible window and with the null
// device, but the message loop still needs a window to receive close requests (WM_CLOSE, which a
// SIGTERM or SIGINT becomes) and to end through WM_DESTROY. Closing it quits the player even
// when a script cancels the quit.
//
// The window class "Kavri.BatchModeWindow" is registered by the first window and unregistered
// after the last one is destroyed.
#include "External/Win32/WindowMessages.h"

struct BatchModeWindow
{
    HWND window = nullptr; // null once the window is destroyed
};

// The window, hidden, titled with the UTF-8 title; null after "Failed to create batch mode
// window..." was added to the start-up error text.
BatchModeWindow* CreateBatchModeWindow(const char* title);
// Destroys the window when it still exists, frees the object and releases the class. Null does
// nothing.
void DestroyBatchModeWindow(BatchModeWindow* window);

// The number of live windows holding the class (0: not registered).
int GetBatchModeWindowClassCount();
