#pragma once
// Windows with window procedures, on the headless back-end: a window is a record (class,
// procedure, title, styles, size, visibility, user data) that receives messages through its
// procedure; nothing is drawn. A real display back-end (WindowSystem.h) adds the on-screen side
// later without changing these calls.
//
// Handles are numbers, never pointers to the records, so a destroyed window's handle is simply
// unknown afterwards (IsWindow false) and reusing it cannot touch freed memory. Windows belong
// to the thread that created them; their procedures run on that thread (SendMessage from the
// owning thread, DispatchMessage from its message loop).
#include <cstdint>
#include <string>
#include "External/Win32/WindowMessages.h"

struct WNDCLASS
{
    UINT style = 0;
    WNDPROC procedure = nullptr;
    const char* className = nullptr; // UTF-8; matched byte for byte
};

// WM_CREATE's lParam points at this record.
struct CREATESTRUCT
{
    void* createParams;
    const char* className;
    const char* title;
    uint32_t style;
    uint32_t exStyle;
    int x, y, width, height;
};

struct RECT
{
    int left, top, right, bottom;
};

struct POINT
{
    int x, y;
};

enum : int
{
    GWL_STYLE = -16,
    GWL_EXSTYLE = -20,
    GWLP_USERDATA = -21,
    GWLP_ID = -12 // a child window's control id
};
enum : int
{
    CW_USEDEFAULT = INT32_MIN
};

// Window styles (the Win32 bits).
enum : uint32_t
{
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_VISIBLE = 0x10000000,
    WS_CAPTION = 0x00C00000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_OVERLAPPEDWINDOW = 0x00CF0000
};

// SetWindowPos flags and z-order positions.
enum : UINT
{
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOACTIVATE = 0x0010,
    SWP_SHOWWINDOW = 0x0040,
    SWP_HIDEWINDOW = 0x0080,
    SWP_NOCOPYBITS = 0x0100
};
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))

// A class atom (never 0), or 0 when the name is taken, missing, or there is no procedure.
uint16_t RegisterClass(const WNDCLASS& windowClass);
// False when no such class exists or windows of it are still alive.
bool UnregisterClass(const char* className);

// Creates a window of a registered class and sends it WM_CREATE with a CREATESTRUCT; a procedure
// answering -1 refuses the creation (the window is destroyed, null is returned). With WS_CHILD
// the window is a child of `parent` (which must exist): placed in the parent's client
// coordinates, visible from the start with WS_VISIBLE, never shown by the window system on its
// own (its parent draws it), destroyed with its parent, and left out of EnumWindows.
// CW_USEDEFAULT sizes become 640 x 480 at (0, 0). A top-level window starts hidden.
HWND CreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y, int width,
                    int height, HWND parent, void* createParams);
// Sends WM_DESTROY, then forgets the window. False for an unknown handle.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);

// The default handling: WM_CLOSE destroys the window; everything else answers 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure now and answers its result. Only the owning thread may send
// (a procedure never runs on a foreign thread); a send from another thread, or to an unknown
// window, answers 0 without calling anything.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

intptr_t GetWindowLongPtr(HWND window, int index);
// Answers the previous value; 0 for an unknown window or index.
intptr_t SetWindowLongPtr(HWND window, int index, intptr_t value);
bool SetWindowText(HWND window, const char* utf8Text);
std::string GetWindowText(HWND window);
bool GetClientRect(HWND window, RECT& rect);
// Changes the size and sends WM_SIZE (SIZE_RESTORED, width and height packed in lParam).
bool SetWindowSize(HWND window, int width, int height);
// The window's rectangle in screen pixels. The window system draws any frame outside the
// client area, so the window and client rectangles have the same size here.
bool GetWindowRect(HWND window, RECT& rect);
// Answers the window rectangle for a client rectangle; frames add nothing here (see above).
bool AdjustWindowRectEx(RECT& rect, uint32_t style, bool menu, uint32_t exStyle);
// Moves and sizes the window (sizes below 1 become 1; a size change sends WM_SIZE), shows or
// hides it with SWP_SHOWWINDOW or SWP_HIDEWINDOW. The z order is left to the window system.
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Records the size from the window system's side (a user resize) without asking it back.
void NoteWindowResizedBySystem(HWND window, int width, int height);

// SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_RESTORE, SW_MINIMIZE, SW_SHOWMINIMIZED. Answers whether the
// window was visible before.
bool ShowWindow(HWND window, int command);
bool IsWindowVisible(HWND window);
bool IsIconic(HWND window);
// Makes the window the active one: the previous active window receives WM_ACTIVATE
// (WA_INACTIVE), the new one WM_ACTIVATE (WA_ACTIVE), each only when the calling thread owns it.
bool SetForegroundWindow(HWND window);
HWND GetForegroundWindow();

// A message number in 0xC000..0xFFFF unique to the name within the process (the same name gives
// the same number); 0 for a null or empty name or when the numbers run out.
UINT RegisterWindowMessage(const char* name);

// A child's parent; null for a top-level window or an unknown one.
HWND GetParent(HWND window);
// Converts a point between a window's client coordinates and the screen's.
bool ClientToScreen(HWND window, POINT& point);
bool ScreenToClient(HWND window, POINT& point);
// The visible child of `parent` under a point of the parent's client area (the youngest when
// children overlap); the parent itself when no child is there; null outside the parent.
HWND ChildWindowFromPoint(HWND parent, POINT point);
// The child of `parent` whose control id (GWLP_ID) is `id`; null when there is none.
HWND GetDlgItem(HWND parent, int id);

// Calls the callback for each top-level window, oldest first, until it answers false.
typedef bool (*WNDENUMPROC)(HWND window, LPARAM parameter);
void EnumWindows(WNDENUMPROC callback, LPARAM parameter);
