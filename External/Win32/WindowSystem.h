#pragma once
// The back-end behind windows, message boxes and the clipboard. The headless back-end is the
// default (tests, batch mode, no display): windows are records only, message boxes are not
// shown, and the clipboard is a store inside the process. A display back-end installs its
// table at start-up, once it has a window system; its functions then serve these calls.
#include <cstdint>
#include <string>
#include <vector>
#include "External/Win32/WindowMessages.h"

struct RECT;
struct JoystickSnapshot;

// One adapter output as the display back-end reports it. 52 bytes.
struct MonitorRecord
{
    char deviceName[32]; // zero-terminated, unique per output
    int left, top;       // position on the virtual screen
    int width, height;   // 0 x 0 when no monitor is attached to the output
    bool attachedToDesktop;
    bool hasMonitor;
};

// One display mode of a monitor.
struct DisplayModeRecord
{
    int width, height;
    int refreshRate; // hertz; 0 when unknown
    int bitsPerPixel;
};

struct WindowSystemBackend
{
    const char* name; // "headless", "sdl2", ...
    // Shows a modal message box; answers the button pressed (IDOK, ...), 0 when none was shown.
    int (*showMessageBox)(HWND owner, const char* utf8Text, const char* utf8Caption, UINT type);
    bool (*setClipboardText)(const std::u16string& text);
    // False when the clipboard holds no text.
    bool (*getClipboardText)(std::u16string& text);

    // Everything below is optional: a null entry keeps the headless behaviour (records only).
    // Turns the window system's pending events into messages on the calling thread's queue.
    void (*pumpEvents)() = nullptr;
    // The on-screen side of a window record; called by the window calls of Window.h after the
    // record has changed. Sizes are client sizes; positions are the window's top-left corner.
    bool (*createWindow)(HWND window, const char* utf8Title, int x, int y, int width, int height,
                         uint32_t style) = nullptr;
    void (*destroyWindow)(HWND window) = nullptr;
    void (*placeWindow)(HWND window, int x, int y, int width, int height) = nullptr;
    void (*showWindow)(HWND window, bool visible) = nullptr;
    void (*setWindowStyle)(HWND window, uint32_t style) = nullptr;
    void (*setWindowTitle)(HWND window, const char* utf8Title) = nullptr;
    // Fills up to `capacity` records and answers how many outputs there are.
    int (*getMonitors)(MonitorRecord* records, int capacity) = nullptr;
    // Mode `index` of the named monitor (index -1: its current mode); false past the last one.
    bool (*getDisplayMode)(const char* deviceName, int index, DisplayModeRecord& mode) = nullptr;
    // Cursors: RGBA pixels (rows top to bottom) with a hotspot inside the image; 0 on failure.
    uintptr_t (*createCursor)(const uint8_t* rgba, int width, int height, int hotspotX, int hotspotY) = nullptr;
    void (*destroyCursor)(uintptr_t cursor) = nullptr;
    void (*setCursor)(uintptr_t cursor) = nullptr; // 0: the system arrow
    void (*showCursor)(bool visible) = nullptr;
    // Keeps the pointer inside the rectangle (screen pixels); null releases it.
    void (*clipCursor)(HWND window, const RECT* screenRect) = nullptr;
    void (*setCursorPos)(int x, int y) = nullptr;
    // Text input (and the input method) on or off for the window.
    void (*setTextInput)(HWND window, bool enabled) = nullptr;
    // The native display connection and window behind a window, for EGL; false when none.
    bool (*getNativeWindow)(HWND window, void** nativeDisplay, uintptr_t* nativeWindow) = nullptr;
    // Where the pointer is on the screen (screen pixels); false when it cannot be told.
    bool (*getCursorPos)(int& x, int& y) = nullptr;
    // The connected joysticks (Joystick.h); null: none.
    int (*getJoysticks)(JoystickSnapshot* snapshots, int capacity) = nullptr;
    // Painting a window's client area (Paint.h): a frame begins, is filled with rectangles and
    // RGBA images (rows top to bottom, blended by their alpha) and is shown when it ends.
    bool (*beginPaint)(HWND window) = nullptr;
    void (*fillRect)(HWND window, int x, int y, int width, int height, uint32_t rgba) = nullptr;
    void (*drawImage)(HWND window, int x, int y, int width, int height, const uint8_t* rgba) = nullptr;
    void (*endPaint)(HWND window) = nullptr;
    // A bitmap file (BMP) as RGBA pixels, rows top to bottom; false when it cannot be read.
    bool (*loadBitmapFile)(const char* path, std::vector<uint8_t>& rgba, int& width, int& height) = nullptr;
};

// Message box types and answers (the Win32 numbers).
enum : UINT
{
    MB_OK = 0x0,
    MB_ICONERROR = 0x10
};
enum : int
{
    IDOK = 1,
    IDCANCEL = 2
};

// Null puts the headless back-end back. The table is not copied: it must outlive its use.
void SetWindowSystemBackend(const WindowSystemBackend* backend);
const WindowSystemBackend& GetWindowSystemBackend();
// Whether a window system is up (any back-end but the headless one).
bool IsWindowSystemAvailable();

// 0 on the headless back-end: nothing can be shown.
int MessageBox(HWND owner, const char* utf8Text, const char* utf8Caption, UINT type);
bool SetClipboardUnicodeText(const std::u16string& text);
// False when the clipboard holds no text; the text is then emptied.
bool GetClipboardUnicodeText(std::u16string& text);
// Puts something other than text on the clipboard (as an image would be): text reads fail.
void SetClipboardNonText();
