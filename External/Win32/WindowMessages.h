#pragma once
// The vocabulary of the window and message layer: handle and parameter types, the message
// record, the message numbers the engine uses and their parameter packing. The numbers are the
// Win32 ones, so code written against them reads (and packs its parameters) the same way.
#include <cstdint>

struct HWND__;
typedef HWND__* HWND; // a window handle; null is no window
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uint32_t UINT;

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// One queued message. 48 bytes.
struct MSG
{
    HWND hwnd = nullptr; // the target window; null for a thread message
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t time = 0;       // milliseconds of the monotonic clock when it was posted
    uintptr_t extraInfo = 0; // what the poster attached (touch-synthesised mouse input is marked here)
};

enum : UINT
{
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_SETCURSOR = 0x0020,
    WM_GETMINMAXINFO = 0x0024,
    WM_WINDOWPOSCHANGING = 0x0046,
    WM_NOTIFY = 0x004E,
    WM_INPUT = 0x00FF,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    WM_XBUTTONDOWN = 0x020B,
    WM_XBUTTONUP = 0x020C,
    WM_XBUTTONDBLCLK = 0x020D,
    WM_MOUSEHWHEEL = 0x020E,
    WM_CAPTURECHANGED = 0x0215,
    WM_DEVICECHANGE = 0x0219,
    WM_TOUCH = 0x0240,
    WM_EXITSIZEMOVE = 0x0232,
    WM_USER = 0x0400,
    WM_APP = 0x8000
};

// Mouse-message wParam flags (buttons held) and the wheel's unit.
enum : UINT
{
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
    MK_XBUTTON1 = 0x0020,
    MK_XBUTTON2 = 0x0040,
    WHEEL_DELTA = 120
};
// WM_ACTIVATE's low word.
enum : UINT
{
    WA_INACTIVE = 0,
    WA_ACTIVE = 1,
    WA_CLICKACTIVE = 2
};
// WM_SIZE's wParam.
enum : UINT
{
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    SIZE_MAXIMIZED = 2
};
// WM_SYSCOMMAND's wParam, masked with 0xFFF0.
enum : UINT
{
    SC_KEYMENU = 0xF100,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170
};
// ShowWindow commands.
enum : int
{
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_RESTORE = 9
};
// PeekMessage options.
enum : UINT
{
    PM_NOREMOVE = 0,
    PM_REMOVE = 1
};

inline uint16_t LOWORD(uintptr_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
inline uint16_t HIWORD(uintptr_t value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(uint16_t low, uint16_t high)
{
    return static_cast<LPARAM>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
}
