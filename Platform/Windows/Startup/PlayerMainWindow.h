#pragma once
// The player's main window and its procedure. Activation changes become the pause state and the
// focus messages; closing asks the quit path (a script may keep the window open); resizing goes
// to the screen manager; Alt+Enter toggles full screen; painting while paused repaints the last
// frame; the rest goes to the input layer, the cursor and text input.
#include "External/Win32/WindowMessages.h"

// "KavriWndClass", with the class styles vertical and horizontal redraw, double clicks and own
// device context.
extern const char kPlayerWindowClassName[];
enum : UINT
{
    kPlayerWindowClassStyle = 0x2B
};

LRESULT PlayerMainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the main window hidden, hands it to the screen manager and titles it with the product
// name; a failure is fatal ("Failed to create window", "Failed to initialize OpenGL").
HWND CreateMainWindow();

// The main window (null until created and after it is destroyed) and whether it is the active
// window (true until it is first deactivated).
struct PlayerWindowState
{
    HWND mainWindow = nullptr;
    bool active = true;
};
PlayerWindowState& GetPlayerWindowState();

void OnMainWindowResized(HWND window, int width, int height);
