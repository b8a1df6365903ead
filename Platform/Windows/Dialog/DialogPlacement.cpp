/*
 * Centres a window by halving the space left over in the parent's or the screen's rectangle.
 */
#include "Platform/Windows/Dialog/DialogPlacement.h"

#include "External/Win32/Display.h"
#include "External/Win32/Window.h"

void CenteredWindowPosition(int width, int height, HWND parent, int& left, int& top)
{
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (parent != nullptr)
        GetWindowRect(parent, around);
    // For a parent from 100 to 500 and a width of 300, left is 100 + 50 = 150.
    left = around.left + (around.right - around.left - width) / 2;
    top = around.top + (around.bottom - around.top - height) / 2;
}

void CenterWindowOnParent(HWND window, HWND parent)
{
    RECT own{};
    // Without its own size the window stays where it is.
    if (!GetWindowRect(window, own))
        return;
    const int width = own.right - own.left, height = own.bottom - own.top;
    int left = 0, top = 0;
    CenteredWindowPosition(width, height, parent, left, top);
    SetWindowPos(window, nullptr, left, top, width, height, SWP_NOSIZE | SWP_NOZORDER);
}
