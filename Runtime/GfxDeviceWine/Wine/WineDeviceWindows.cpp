/*
 * Creates and resizes framed Win32 windows whose requested size means the client area, so each
 * size is first widened by the frame. A class name must be registered before a window of that
 * class is created. Both steps report failure through the caller's error value, which success
 * leaves untouched.
 */
#include "Runtime/GfxDeviceWine/Wine/WineDeviceWindows.h"
#include <set>
#include <string>

namespace
{
LRESULT WINAPI DeviceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// Must run straight after the failing call, since a later Win32 call can overwrite the thread's
// last error.
uint32_t LastErrorResult() { return uint32_t(HRESULT_FROM_WIN32(GetLastError())); }
} // namespace

bool RegisterWineWindowClass(const char* className, uint32_t& error)
{
    static std::set<std::string> s_Registered;
    if (s_Registered.count(className) != 0)
        return true;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DeviceWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = className;
    if (RegisterClassA(&windowClass) == 0)
    {
        error = LastErrorResult();
        return false;
    }
    // Recorded only after success, so a failed name is tried again on the next call.
    s_Registered.insert(className);
    return true;
}

HWND CreateWineFramedWindow(const char* className, const char* title, int width, int height, uint32_t& error)
{
    RECT rect = {0, 0, width, height};
    const DWORD style = WS_OVERLAPPEDWINDOW;
    // Moves the edges outwards from the client area, so left and top usually turn negative and the
    // outer size is the difference of opposite edges.
    AdjustWindowRect(&rect, style, FALSE);
    HWND window = CreateWindowExA(0, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr)
    {
        error = LastErrorResult();
        return nullptr;
    }
    ShowWindow(window, SW_SHOW);
    return window;
}

void ResizeWineFramedWindow(HWND window, int width, int height)
{
    RECT rect = {0, 0, width, height};
    // The window's current style is read back so that the frame allowance matches it.
    AdjustWindowRect(&rect, DWORD(GetWindowLongA(window, GWL_STYLE)), FALSE);
    SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
