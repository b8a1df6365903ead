#include "Platform/Windows/Dialog/DialogPlacement.h"

#include "External/Win32/Display.h"
#include "External/Win32/Window.h"

void CenterWindowOnParent(HWND window, HWND parent)
{
    RECT own{}, around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!GetWindowRect(window, own))
        return;
    if (parent != nullptr)
        GetWindowRect(parent, around);
    const int width = own.right - own.left, height = own.bottom - own.top;
    const int left = around.left + (around.right - around.left - width) / 2;
    const int top = around.top + (around.bottom - around.top - height) / 2;
    SetWindowPos(window, nullptr, left, top, width, height, SWP_NOSIZE | SWP_NOZORDER);
}
