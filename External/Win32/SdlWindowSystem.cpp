/*
 * Runs the program's Win32-style windows, input, clipboard, cursors, joysticks and simple painting
 * on top of SDL2, which is opened at run time. ChooseWindowSystem or InstallSdlWindowSystem fills
 * the function table g_Sdl, starts SDL, creates the shared g_State and hands over a table of the
 * functions here as the back-end. From then on output calls look up the SDL window behind an HWND,
 * while SdlPumpEvents drains SDL's queue and turns each event it handles into posted Win32
 * messages or a change to the joystick list. Most functions use g_State without a check, so they
 * may run only between a successful install and UninstallSdlWindowSystem.
 */
#include "External/Win32/SdlWindowSystem.h"
#include "External/Win32/Display.h"
#include "External/Win32/Imm.h"
#include "External/Win32/MessageQueue.h"
#include "External/Win32/Window.h"
#include "External/Win32/WindowSystem.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <map>
#include <string>
#include <unordered_map>
#include "External/Win32/Joystick.h"
#include "External/Win32/Keyboard.h"
#include "External/Win32/RawInput.h"
#include "External/Win32/Touch.h"

namespace
{
// SDL2 is opened when the back-end is installed (an interactive run with a display), not linked:
// a linked SDL2 and the sixty-odd libraries it needs (X11, Wayland, sound servers, ...) would be
// loaded and relocated at the start of every run, batch mode included.
#define KAVRI_SDL_FUNCTIONS(X) \
    X(SDL_CreateColorCursor) \
    X(SDL_CreateRGBSurfaceWithFormatFrom) \
    X(SDL_CreateWindow) \
    X(SDL_DestroyWindow) \
    X(SDL_FreeCursor) \
    X(SDL_FreeSurface) \
    X(SDL_GetClipboardText) \
    X(SDL_GetDefaultCursor) \
    X(SDL_GetDesktopDisplayMode) \
    X(SDL_GetDisplayBounds) \
    X(SDL_GetDisplayMode) \
    X(SDL_GetError) \
    X(SDL_GetGlobalMouseState) \
    X(SDL_GetMouseFocus) \
    X(SDL_GetMouseState) \
    X(SDL_GetNumVideoDisplays) \
    X(SDL_GetWindowID) \
    X(SDL_GetWindowPosition) \
    X(SDL_GetWindowSize) \
    X(SDL_GetWindowWMInfo) \
    X(SDL_HasClipboardText) \
    X(SDL_HideWindow) \
    X(SDL_InitSubSystem) \
    X(SDL_PollEvent) \
    X(SDL_QuitSubSystem) \
    X(SDL_SetClipboardText) \
    X(SDL_SetCursor) \
    X(SDL_SetHint) \
    X(SDL_SetRelativeMouseMode) \
    X(SDL_SetWindowBordered) \
    X(SDL_SetWindowMouseRect) \
    X(SDL_SetWindowPosition) \
    X(SDL_SetWindowResizable) \
    X(SDL_SetWindowSize) \
    X(SDL_SetWindowTitle) \
    X(SDL_ShowCursor) \
    X(SDL_ShowSimpleMessageBox) \
    X(SDL_ShowWindow) \
    X(SDL_StartTextInput) \
    X(SDL_StopTextInput) \
    X(SDL_WarpMouseGlobal) \
    X(SDL_free) \
    X(SDL_iconv_string) \
    X(SDL_GameControllerClose) \
    X(SDL_GameControllerGetAxis) \
    X(SDL_GameControllerOpen) \
    X(SDL_IsGameController) \
    X(SDL_JoystickClose) \
    X(SDL_JoystickGetAxis) \
    X(SDL_JoystickGetButton) \
    X(SDL_JoystickGetGUID) \
    X(SDL_JoystickGetGUIDString) \
    X(SDL_JoystickGetHat) \
    X(SDL_JoystickInstanceID) \
    X(SDL_JoystickName) \
    X(SDL_JoystickNumAxes) \
    X(SDL_JoystickNumButtons) \
    X(SDL_JoystickNumHats) \
    X(SDL_JoystickOpen) \
    X(SDL_ConvertSurfaceFormat) \
    X(SDL_CreateRenderer) \
    X(SDL_CreateTexture) \
    X(SDL_DestroyRenderer) \
    X(SDL_DestroyTexture) \
    X(SDL_LoadBMP_RW) \
    X(SDL_LockSurface) \
    X(SDL_RWFromFile) \
    X(SDL_RenderClear) \
    X(SDL_RenderCopy) \
    X(SDL_RenderFillRect) \
    X(SDL_RenderPresent) \
    X(SDL_SetRenderDrawBlendMode) \
    X(SDL_SetRenderDrawColor) \
    X(SDL_SetTextureBlendMode) \
    X(SDL_UnlockSurface) \
    X(SDL_UpdateTexture)

// One function pointer for each name in the list above. A newly used SDL function has to be added
// to that list, which both declares its pointer here and makes LoadSdl look it up.
struct SdlFunctions
{
// Taking the type from SDL's own declaration lets the compiler check a call through the table just
// as it would a direct call. decltype does not evaluate its operand, so this makes no link-time
// reference to SDL.
#define KAVRI_SDL_DECLARE(name) decltype(&::name) name = nullptr;
    KAVRI_SDL_FUNCTIONS(KAVRI_SDL_DECLARE)
#undef KAVRI_SDL_DECLARE
};

// Holds null pointers until LoadSdl succeeds, so nothing may be called through it before that.
SdlFunctions g_Sdl;

// Opens the library once and finds every function; false, with a console line saying why, when
// either fails.
bool LoadSdl()
{
    // Set only at the very end, so a failed attempt is tried afresh by the next call, while a
    // successful one is never repeated.
    static bool s_Loaded = false;
    if (s_Loaded)
        return true;
    // RTLD_NOW resolves the library's own symbols here, so a broken installation fails at this
    // point and not in the middle of a later call. RTLD_LOCAL keeps its symbols from satisfying
    // libraries loaded afterwards. On success the handle is deliberately left open, because g_Sdl
    // points into the library.
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::fprintf(stderr, "No window system: SDL2 could not be loaded (%s); running without a window\n", dlerror());
        return false;
    }
    // The lookups go into a local table first, so a library that lacks a function leaves g_Sdl
    // untouched instead of half filled.
    SdlFunctions functions;
    // Keeps the first absent name only; the lookups after it still run but do not replace it.
    const char* missing = nullptr;
#define KAVRI_SDL_FIND(name) \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name)); \
    if (functions.name == nullptr && missing == nullptr) \
        missing = #name;
    KAVRI_SDL_FUNCTIONS(KAVRI_SDL_FIND)
#undef KAVRI_SDL_FIND
    if (missing != nullptr)
    {
        std::fprintf(stderr, "No window system: the SDL2 library lacks %s; running without a window\n", missing);
        // The pointers found so far become invalid here; they vanish with the local table on
        // return.
        dlclose(library);
        return false;
    }
    g_Sdl = functions;
    s_Loaded = true;
    return true;
}

// One opened joystick; a game pad SDL knows also as a game controller (its triggers).
struct SdlJoystick
{
    // Null marks an entry that the map has just created, which is how OpenJoystick tells a new
    // device from one it already holds.
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;
    std::string path; // the GUID and the place among the open pads of that GUID
};

struct SdlState
{
    // The reverse of byId below: SdlCreateWindow adds to both and SdlDestroyWindow removes from
    // both, so output calls and incoming events agree on which windows exist.
    std::unordered_map<HWND, SDL_Window*> windows;
    // Painted windows' renderers: software ones, so the engine's own GL context stays current.
    std::unordered_map<HWND, SDL_Renderer*> renderers;
    // Ordered by instance ID. SDL hands these out in rising order as devices are attached, so
    // SdlGetJoysticks lists the pads in that order.
    std::map<SDL_JoystickID, SdlJoystick> joysticks;
    int fingersDown = 0;                     // the first finger down of a gesture is the primary one
    std::unordered_map<uint32_t, HWND> byId; // SDL window ID to handle
    bool composing = false;                  // an input-method composition is in progress
    // A pointer clipped to one point (a locked cursor) runs in SDL's relative mode, which keeps
    // reporting the device's movement; the window's pointer then stays at that client point.
    bool pointerLocked = false;
    // Relative to the window's own origin, worked out once by SdlClipCursor when the lock is set
    // and reported by PostMotionEvent in place of SDL's position.
    int lockedClientX = 0, lockedClientY = 0;
    std::thread::id owner; // SDL's events may be read on this thread only
};

// Non-null exactly while the back-end is installed; install, uninstall and SdlPumpEvents test it
// for that.
SdlState* g_State = nullptr;

// Gives null for a handle without an SDL window, which callers treat as nothing to do.
SDL_Window* WindowOf(HWND window)
{
    // A find and not operator[], so that asking about an unknown handle does not add an empty
    // entry.
    auto found = g_State->windows.find(window);
    return found != g_State->windows.end() ? found->second : nullptr;
}

// SDL may still deliver queued events for a window that is already gone; its ID is no longer in
// the map, so the null returned here makes SdlPumpEvents drop them.
HWND HandleOf(uint32_t windowId)
{
    auto found = g_State->byId.find(windowId);
    return found != g_State->byId.end() ? found->second : nullptr;
}

// Converts between UTF-8 and UTF-16 with SDL's own converter; empty on failure.
std::u16string ToUtf16(const char* utf8)
{
    std::u16string text;
    // The length includes the terminating zero, so the converted text ends in a zero UTF-16 unit;
    // the loop below has no other end mark.
    if (char* converted = g_Sdl.SDL_iconv_string("UTF-16LE", "UTF-8", utf8, std::strlen(utf8) + 1))
    {
        // Stops only when both bytes of a unit are zero, since plain letters have one zero byte:
        // "A" is 41 00. Bytes are joined low first, so AC 20 becomes 0x20AC. The casts to uint8_t
        // keep a byte of 0x80 or more from being sign-extended into the high half.
        for (const char* at = converted; at[0] != 0 || at[1] != 0; at += 2)
            text.push_back(static_cast<char16_t>(static_cast<uint8_t>(at[0]) | (static_cast<uint8_t>(at[1]) << 8)));
        g_Sdl.SDL_free(converted);
    }
    return text;
}

// Lays the units out as little-endian bytes, whatever the machine's own order, to match the
// "UTF-16LE" named in the conversion. A surrogate pair passes through as two consecutive units and
// comes out as one UTF-8 character.
std::string ToUtf8(const std::u16string& text)
{
    std::string bytes;
    for (char16_t unit : text)
    {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    std::string result;
    if (char* converted = g_Sdl.SDL_iconv_string("UTF-8", "UTF-16LE", bytes.data(), bytes.size()))
    {
        // The length is taken up to the first zero byte, so text with a zero character inside is
        // cut there.
        result.assign(converted, std::strlen(converted));
        g_Sdl.SDL_free(converted);
    }
    return result;
}

// Of the type only the error icon is honoured. SDL's simple box has a single button, so the answer
// is IDOK once it was shown and 0 when SDL could not show it.
int SdlMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    const uint32_t flags = (type & MB_ICONERROR) != 0 ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_Window* parent = owner != nullptr ? WindowOf(owner) : nullptr;
    return g_Sdl.SDL_ShowSimpleMessageBox(flags, caption, text, parent) == 0 ? IDOK : 0;
}

bool SdlSetClipboardText(const std::u16string& text) { return g_Sdl.SDL_SetClipboardText(ToUtf8(text).c_str()) == 0; }

// Returns false and leaves the text alone when the clipboard holds no text.
bool SdlGetClipboardText(std::u16string& text)
{
    if (!g_Sdl.SDL_HasClipboardText())
        return false;
    // SDL returns a copy that the caller owns, which must go back through SDL's own free.
    char* utf8 = g_Sdl.SDL_GetClipboardText();
    text = utf8 != nullptr ? ToUtf16(utf8) : std::u16string();
    g_Sdl.SDL_free(utf8);
    return true;
}

// Translates the Win32 style bits for creation. For example WS_POPUP with WS_THICKFRAME gives a
// hidden window that is borderless and resizable.
uint32_t WindowFlags(uint32_t style)
{
    // Every window starts hidden and appears only through SdlShowWindow.
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if (IsProcessDPIAware())
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if ((style & WS_POPUP) != 0)
        flags |= SDL_WINDOW_BORDERLESS;
    if ((style & WS_THICKFRAME) != 0)
        flags |= SDL_WINDOW_RESIZABLE;
    return flags;
}

// Creates the SDL window and ties it to the handle. A width or height of zero or less is raised to
// 1, so a 0 by 0 request gives a 1 by 1 window. On failure neither map is changed.
bool SdlCreateWindow(HWND window, const char* title, int x, int y, int width, int height, uint32_t style)
{
    SDL_Window* sdlWindow =
        g_Sdl.SDL_CreateWindow(title, x, y, width > 0 ? width : 1, height > 0 ? height : 1, WindowFlags(style));
    if (sdlWindow == nullptr)
    {
        std::fprintf(stderr, "SDL could not create a window: %s\n", g_Sdl.SDL_GetError());
        return false;
    }
    // Both maps are filled before returning, so the events SDL has already queued for the new
    // window find their handle at the next pump.
    g_State->windows[window] = sdlWindow;
    g_State->byId[g_Sdl.SDL_GetWindowID(sdlWindow)] = window;
    return true;
}

void SdlDestroyWindow(HWND window)
{
    // The renderer draws into the window, so it is destroyed first, while the window still exists.
    if (auto renderer = g_State->renderers.find(window); renderer != g_State->renderers.end())
    {
        g_Sdl.SDL_DestroyRenderer(renderer->second);
        g_State->renderers.erase(renderer);
    }
    if (SDL_Window* sdlWindow = WindowOf(window))
    {
        // The ID has to be read before the window is destroyed, because SDL can no longer answer
        // for it afterwards.
        g_State->byId.erase(g_Sdl.SDL_GetWindowID(sdlWindow));
        g_State->windows.erase(window);
        g_Sdl.SDL_DestroyWindow(sdlWindow);
    }
}

void SdlPlaceWindow(HWND window, int x, int y, int width, int height)
{
    if (SDL_Window* sdlWindow = WindowOf(window))
    {
        g_Sdl.SDL_SetWindowSize(sdlWindow, width, height);
        g_Sdl.SDL_SetWindowPosition(sdlWindow, x, y);
    }
}

void SdlShowWindow(HWND window, bool visible)
{
    if (SDL_Window* sdlWindow = WindowOf(window))
        visible ? g_Sdl.SDL_ShowWindow(sdlWindow) : g_Sdl.SDL_HideWindow(sdlWindow);
}

// Applies the same two style bits as WindowFlags to an existing window. The high-DPI choice made
// there is not revisited here; it stays as it was at creation.
void SdlSetWindowStyle(HWND window, uint32_t style)
{
    if (SDL_Window* sdlWindow = WindowOf(window))
    {
        g_Sdl.SDL_SetWindowBordered(sdlWindow, (style & WS_POPUP) != 0 ? SDL_FALSE : SDL_TRUE);
        g_Sdl.SDL_SetWindowResizable(sdlWindow, (style & WS_THICKFRAME) != 0 ? SDL_TRUE : SDL_FALSE);
    }
}

void SdlSetWindowTitle(HWND window, const char* title)
{
    if (SDL_Window* sdlWindow = WindowOf(window))
        g_Sdl.SDL_SetWindowTitle(sdlWindow, title);
}

// Index 0 gives \\.\DISPLAY1. SdlGetDisplayMode finds a display by building these names again and
// comparing, so both sides must go on using this one function.
void DisplayName(int index, char (&name)[32]) { std::snprintf(name, sizeof(name), "\\\\.\\DISPLAY%d", index + 1); }

// Fills at most capacity records but returns the number of displays, so a result above capacity
// tells the caller that some did not fit. A failure in SDL, reported as a negative count, becomes
// 0.
int SdlGetMonitors(MonitorRecord* records, int capacity)
{
    const int count = g_Sdl.SDL_GetNumVideoDisplays();
    for (int i = 0; i < count && i < capacity; ++i)
    {
        MonitorRecord& record = records[i];
        record = MonitorRecord{};
        DisplayName(i, record.deviceName);
        SDL_Rect bounds{};
        record.attachedToDesktop = true;
        // The rectangle starts zeroed, so a display whose bounds SDL cannot give is still listed,
        // with no monitor and an empty area.
        record.hasMonitor = g_Sdl.SDL_GetDisplayBounds(i, &bounds) == 0;
        record.left = bounds.x;
        record.top = bounds.y;
        record.width = bounds.w;
        record.height = bounds.h;
    }
    return count > 0 ? count : 0;
}

// A negative index asks for the desktop's current mode, and 0 or more for that entry in SDL's list
// of modes. An unknown device name or an index past the end returns false and leaves the mode
// unchanged, which ends a caller's enumeration.
bool SdlGetDisplayMode(const char* deviceName, int index, DisplayModeRecord& mode)
{
    int display = -1;
    for (int i = 0; i < g_Sdl.SDL_GetNumVideoDisplays(); ++i)
    {
        char name[32];
        DisplayName(i, name);
        if (std::strcmp(name, deviceName) == 0)
            display = i;
    }
    SDL_DisplayMode sdlMode{};
    if (display < 0 || (index < 0 ? g_Sdl.SDL_GetDesktopDisplayMode(display, &sdlMode)
                                  : g_Sdl.SDL_GetDisplayMode(display, index, &sdlMode)) != 0)
        return false;
    // SDL names a pixel format rather than a depth; the bits per pixel are taken from the format's
    // code.
    mode = {sdlMode.w, sdlMode.h, sdlMode.refresh_rate, static_cast<int>(SDL_BITSPERPIXEL(sdlMode.format))};
    if (mode.bitsPerPixel == 24)
        mode.bitsPerPixel = 32; // X servers report depth 24 for 32-bit pixels
    return true;
}

// Expects tightly packed rows of four bytes per pixel in the order R, G, B, A; the RGBA32 format
// means that byte order on any machine. Returns 0 on failure.
uintptr_t SdlCreateCursor(const uint8_t* rgba, int width, int height, int hotspotX, int hotspotY)
{
    // The surface refers to the caller's pixels without copying them, so they must stay valid
    // until the cursor is made. The const_cast is there only because SDL's parameter is not const.
    SDL_Surface* surface = g_Sdl.SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                                    width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
        return 0;
    SDL_Cursor* cursor = g_Sdl.SDL_CreateColorCursor(surface, hotspotX, hotspotY);
    g_Sdl.SDL_FreeSurface(surface);
    return reinterpret_cast<uintptr_t>(cursor);
}

void SdlDestroyCursor(uintptr_t cursor) { g_Sdl.SDL_FreeCursor(reinterpret_cast<SDL_Cursor*>(cursor)); }

// A cursor of 0, which is also what a failed SdlCreateCursor returns, selects SDL's default
// cursor.
void SdlSetCursor(uintptr_t cursor)
{
    g_Sdl.SDL_SetCursor(cursor != 0 ? reinterpret_cast<SDL_Cursor*>(cursor) : g_Sdl.SDL_GetDefaultCursor());
}

void SdlShowCursor(bool visible) { g_Sdl.SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

// The rectangle is in screen coordinates, and null lifts the clip. Without a known window the call
// returns at once and leaves both the clip and the lock as they were.
void SdlClipCursor(HWND window, const RECT* rect)
{
    SDL_Window* sdlWindow = window != nullptr ? WindowOf(window) : nullptr;
    if (sdlWindow == nullptr)
        return;
    int x = 0, y = 0;
    g_Sdl.SDL_GetWindowPosition(sdlWindow, &x, &y);
    // A rectangle at most one pixel wide and high counts as a lock: 100,100 to 101,101 locks the
    // pointer, while 100,100 to 102,101 is two wide and stays an ordinary clip.
    const bool lock = rect != nullptr && rect->right - rect->left <= 1 && rect->bottom - rect->top <= 1;
    // Relative mode is switched only when the lock changes, so a caller may repeat the same clip
    // without toggling it each time.
    if (lock != g_State->pointerLocked)
        g_Sdl.SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE);
    g_State->pointerLocked = lock;
    if (lock)
    {
        // Screen to client: with the window at x 300 and the rectangle's left at 700, the locked
        // point is x 400 in the window.
        g_State->lockedClientX = rect->left - x;
        g_State->lockedClientY = rect->top - y;
    }
    // A locked pointer is held by relative mode, so any rectangle from an earlier clip is removed
    // in that case as well as when the clip is lifted.
    if (rect == nullptr || lock)
    {
        g_Sdl.SDL_SetWindowMouseRect(sdlWindow, nullptr);
        return;
    }
    // SDL wants the rectangle relative to the window, so the window's position is subtracted from
    // its corner; the size is unaffected.
    const SDL_Rect local{rect->left - x, rect->top - y, rect->right - rect->left, rect->bottom - rect->top};
    g_Sdl.SDL_SetWindowMouseRect(sdlWindow, &local);
}

void SdlSetCursorPos(int x, int y) { g_Sdl.SDL_WarpMouseGlobal(x, y); }

// SDL's global position is a cache that only raw motion refreshes, and it may not see any (a
// pointer moved by warps or test input goes unnoticed); over one of SDL's windows the window's
// own pointer position, kept current by its motion events, says where the pointer is.
bool SdlGetCursorPos(int& x, int& y)
{
    // SDL_GetMouseState reports the position inside the focused window, so the window's origin is
    // added: a window at 300 with the pointer at 25 gives 325.
    if (SDL_Window* focus = g_Sdl.SDL_GetMouseFocus())
    {
        int left = 0, top = 0, pointerX = 0, pointerY = 0;
        g_Sdl.SDL_GetWindowPosition(focus, &left, &top);
        g_Sdl.SDL_GetMouseState(&pointerX, &pointerY);
        x = left + pointerX;
        y = top + pointerY;
        return true;
    }
    // Reached when the pointer is over none of SDL's windows, where the global position is all
    // there is to go by.
    g_Sdl.SDL_GetGlobalMouseState(&x, &y);
    return true;
}

// The window is not used, because SDL switches text input for the whole program and not for one
// window.
void SdlSetTextInput(HWND, bool enabled) { enabled ? g_Sdl.SDL_StartTextInput() : g_Sdl.SDL_StopTextInput(); }

// Gives the X11 display and window number, for code that needs to work on the native window. Under
// any other display system, Wayland included, it returns false and leaves both outputs unset.
bool SdlGetNativeWindow(HWND window, void** nativeDisplay, uintptr_t* nativeWindow)
{
    SDL_Window* sdlWindow = WindowOf(window);
    SDL_SysWMinfo info;
    // SDL reads the version from the structure to learn which layout the caller was built with,
    // and refuses the request if it is not filled in.
    SDL_VERSION(&info.version);
    if (sdlWindow == nullptr || !g_Sdl.SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    *nativeDisplay = info.info.x11.display;
    *nativeWindow = static_cast<uintptr_t>(info.info.x11.window);
    return true;
}

// The virtual-key code of a key and whether Windows marks it extended (the right Ctrl and Alt,
// the navigation block, the arrows, keypad Enter and divide); 0 for keys without one.
struct VirtualKeyOfSdl
{
    // 0 means that the key has no virtual-key code; PostKeyEvent then sends nothing.
    WPARAM key;
    bool extended;
};

// Tries the runs of consecutive codes first and then searches the table for the rest. Every range
// kept here relies on the SDL codes and the Windows codes running in step.
VirtualKeyOfSdl VirtualKey(SDL_Keycode key)
{
    // SDL names letter keys by their lower-case character whether or not Shift is held, while
    // Windows uses the upper-case one: "q" becomes "Q".
    if (key >= 'a' && key <= 'z')
        return {static_cast<WPARAM>(key - 'a' + 'A'), false};
    // For digits and the space bar the Windows code is the ASCII character itself.
    if ((key >= '0' && key <= '9') || key == ' ')
        return {static_cast<WPARAM>(key), false};
    // Both sides number F1 to F12 without gaps, so F5 becomes VK_F1 + 4.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return {static_cast<WPARAM>(VK_F1 + (key - SDLK_F1)), false};
    // SDL numbers F13 apart from F12, so it needs a range of its own, whereas Windows carries
    // straight on: F14 becomes VK_F1 + 13.
    if (key >= SDLK_F13 && key <= SDLK_F15)
        return {static_cast<WPARAM>(VK_F1 + 12 + (key - SDLK_F13)), false};
    // SDL places keypad 0 after keypad 9, where Windows has it before 1, so 0 is left to the
    // table.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return {static_cast<WPARAM>(VK_NUMPAD0 + 1 + (key - SDLK_KP_1)), false};
    // Left and right modifiers share one general code. For Ctrl and Alt the extended flag tells
    // the sides apart, as it tells keypad Enter from Return; for Shift both are false and
    // PostKeyEvent supplies a scan code instead.
    static const std::pair<SDL_Keycode, VirtualKeyOfSdl> kKeys[] = {{SDLK_RETURN, {VK_RETURN, false}},
                                                                    {SDLK_KP_ENTER, {VK_RETURN, true}},
                                                                    {SDLK_ESCAPE, {VK_ESCAPE, false}},
                                                                    {SDLK_BACKSPACE, {VK_BACK, false}},
                                                                    {SDLK_TAB, {VK_TAB, false}},
                                                                    {SDLK_LSHIFT, {VK_SHIFT, false}},
                                                                    {SDLK_RSHIFT, {VK_SHIFT, false}},
                                                                    {SDLK_LCTRL, {VK_CONTROL, false}},
                                                                    {SDLK_RCTRL, {VK_CONTROL, true}},
                                                                    {SDLK_LALT, {VK_MENU, false}},
                                                                    {SDLK_RALT, {VK_MENU, true}},
                                                                    {SDLK_LEFT, {VK_LEFT, true}},
                                                                    {SDLK_UP, {VK_UP, true}},
                                                                    {SDLK_RIGHT, {VK_RIGHT, true}},
                                                                    {SDLK_DOWN, {VK_DOWN, true}},
                                                                    {SDLK_INSERT, {VK_INSERT, true}},
                                                                    {SDLK_DELETE, {VK_DELETE, true}},
                                                                    {SDLK_HOME, {VK_HOME, true}},
                                                                    {SDLK_END, {VK_END, true}},
                                                                    {SDLK_PAGEUP, {VK_PRIOR, true}},
                                                                    {SDLK_PAGEDOWN, {VK_NEXT, true}},
                                                                    {SDLK_PAUSE, {VK_PAUSE, false}},
                                                                    {SDLK_CAPSLOCK, {VK_CAPITAL, false}},
                                                                    {SDLK_NUMLOCKCLEAR, {VK_NUMLOCK, true}},
                                                                    {SDLK_SCROLLLOCK, {VK_SCROLL, false}},
                                                                    {SDLK_PRINTSCREEN, {VK_SNAPSHOT, true}},
                                                                    {SDLK_LGUI, {VK_LWIN, true}},
                                                                    {SDLK_RGUI, {VK_RWIN, true}},
                                                                    {SDLK_APPLICATION, {VK_APPS, true}},
                                                                    {SDLK_KP_0, {VK_NUMPAD0, false}},
                                                                    {SDLK_KP_MULTIPLY, {VK_MULTIPLY, false}},
                                                                    {SDLK_KP_PLUS, {VK_ADD, false}},
                                                                    {SDLK_KP_MINUS, {VK_SUBTRACT, false}},
                                                                    {SDLK_KP_PERIOD, {VK_DECIMAL, false}},
                                                                    {SDLK_KP_DIVIDE, {VK_DIVIDE, true}},
                                                                    {SDLK_SEMICOLON, {VK_OEM_1, false}},
                                                                    {SDLK_EQUALS, {VK_OEM_PLUS, false}},
                                                                    {SDLK_COMMA, {VK_OEM_COMMA, false}},
                                                                    {SDLK_MINUS, {VK_OEM_MINUS, false}},
                                                                    {SDLK_PERIOD, {VK_OEM_PERIOD, false}},
                                                                    {SDLK_SLASH, {VK_OEM_2, false}},
                                                                    {SDLK_BACKQUOTE, {VK_OEM_3, false}},
                                                                    {SDLK_LEFTBRACKET, {VK_OEM_4, false}},
                                                                    {SDLK_BACKSLASH, {VK_OEM_5, false}},
                                                                    {SDLK_RIGHTBRACKET, {VK_OEM_6, false}},
                                                                    {SDLK_QUOTE, {VK_OEM_7, false}}};
    for (const auto& [sdl, virtualKey] : kKeys)
        if (sdl == key)
            return virtualKey;
    return {0, false};
}

// The characters text input does not deliver but a Windows keyboard types: backspace, tab,
// return and escape (0 for other keys).
char16_t SynthesizedCharacter(WPARAM virtualKey)
{
    switch (virtualKey)
    {
        case VK_BACK: return 8;
        case VK_TAB: return 9;
        case VK_RETURN: return 13;
        case VK_ESCAPE: return 27;
        default: return 0;
    }
}

// Posts the key message, then for the few keys that SynthesizedCharacter knows a WM_CHAR as well.
// Other characters arrive separately as text input through PostTextEvent.
void PostKeyEvent(HWND window, const SDL_KeyboardEvent& event)
{
    const VirtualKeyOfSdl key = VirtualKey(event.keysym.sym);
    if (key.key == 0)
        return;
    // KMOD_ALT covers either Alt key. While one is held, presses and releases go out as the WM_SYS
    // variants.
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    const bool down = event.type == SDL_KEYDOWN;
    const UINT message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // Repeat count 1; the scan code tells right Shift; bit 24 extended; 29 Alt held; 30 the key
    // was down before (a repeat, sent as one more key-down); 31 released.
    const int scanCode = event.keysym.sym == SDLK_RSHIFT   ? kRightShiftScanCode
                         : event.keysym.sym == SDLK_LSHIFT ? kLeftShiftScanCode
                                                           : 0;
    LPARAM flags = 1 | (LPARAM(scanCode) << 16) | (key.extended ? kKeyExtendedBit : 0) | (alt ? kKeyAltDownBit : 0);
    // A released key was necessarily down before, so a release carries both the previous-state and
    // the transition bit. A first press carries neither, and an auto-repeat only the
    // previous-state bit.
    if (!down)
        flags |= kKeyPreviousStateBit | LPARAM(kKeyTransitionBit);
    else if (event.repeat != 0)
        flags |= kKeyPreviousStateBit;
    // The key message goes first so the window sees the key before its character. Auto-repeats
    // pass through here too, so holding Backspace keeps sending its character.
    PostMessage(window, message, key.key, flags);
    if (down)
        if (const char16_t character = SynthesizedCharacter(key.key))
            PostMessage(window, WM_CHAR, character, flags);
}

// Mouse input SDL made from a touch is marked, so the loop leaves it to the touch path.
uintptr_t MouseMark(uint32_t mouse) { return mouse == SDL_TOUCH_MOUSEID ? kTouchSynthesizedMouseMark : 0; }

// The buttons held, as mouse messages carry them in wParam.
WPARAM HeldButtons(uint32_t state)
{
    WPARAM held = 0;
    if ((state & SDL_BUTTON_LMASK) != 0)
        held |= MK_LBUTTON;
    if ((state & SDL_BUTTON_RMASK) != 0)
        held |= MK_RBUTTON;
    if ((state & SDL_BUTTON_MMASK) != 0)
        held |= MK_MBUTTON;
    if ((state & SDL_BUTTON_X1MASK) != 0)
        held |= MK_XBUTTON1;
    if ((state & SDL_BUTTON_X2MASK) != 0)
        held |= MK_XBUTTON2;
    return held;
}

// Picks the message for a button. A release has no double-click form, so doubleClick matters only
// when down is true.
UINT ButtonMessage(uint8_t button, bool down, bool doubleClick)
{
    switch (button)
    {
        case SDL_BUTTON_RIGHT: return down ? (doubleClick ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
        case SDL_BUTTON_MIDDLE: return down ? (doubleClick ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
        // Both side buttons share the same messages; PostButtonEvent tells them apart in the high
        // word of wParam.
        case SDL_BUTTON_X1:
        case SDL_BUTTON_X2: return down ? (doubleClick ? WM_XBUTTONDBLCLK : WM_XBUTTONDOWN) : WM_XBUTTONUP;
        default: return down ? (doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    }
}

void PostButtonEvent(HWND window, const SDL_MouseButtonEvent& event)
{
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // The second click of a double click arrives as the double-click message (every second
    // click in a row, as Windows sends them).
    const bool doubleClick = down && event.clicks >= 2 && event.clicks % 2 == 0;
    // Unlike a motion event, SDL's button event has no mask of the other buttons held, so SDL is
    // asked for its current state.
    WPARAM wParam = HeldButtons(g_Sdl.SDL_GetMouseState(nullptr, nullptr));
    // The side button's number goes in the high word: the first gives 0x10000 and the second
    // 0x20000, on top of the held buttons in the low word.
    if (event.button == SDL_BUTTON_X1 || event.button == SDL_BUTTON_X2)
        wParam |= WPARAM(event.button == SDL_BUTTON_X1 ? 1 : 2) << 16;
    // The casts keep the low 16 bits of a negative coordinate, as when a drag leaves the window:
    // -5 becomes 0xFFFB, which reads back as -5 when taken as a signed 16-bit number.
    PostMessageWithExtraInfo(window, ButtonMessage(event.button, down, doubleClick), wParam,
                             MAKELPARAM(static_cast<uint16_t>(event.x), static_cast<uint16_t>(event.y)),
                             MouseMark(event.which));
}

// A pointer movement: its relative part as raw input (for windows that registered, and never
// for the mouse SDL makes from fingers), then the cursor message and the move at the pointer,
// or at the locked point while the pointer is locked.
void PostMotionEvent(HWND window, const SDL_MouseMotionEvent& event)
{
    // An event without relative movement makes no raw record, though the ordinary move below is
    // still posted.
    if (event.which != SDL_TOUCH_MOUSEID && (event.xrel != 0 || event.yrel != 0) && IsRawMouseInputRegistered(window))
    {
        RAWINPUT raw{};
        raw.dwType = RIM_TYPEMOUSE;
        raw.mouse.usFlags = MOUSE_MOVE_RELATIVE;
        raw.mouse.lLastX = event.xrel;
        raw.mouse.lLastY = event.yrel;
        // The message carries only the handle that StoreRawInput returned for the record, not the
        // record itself.
        PostMessage(window, WM_INPUT, 0, static_cast<LPARAM>(StoreRawInput(raw)));
    }
    const bool locked = g_State->pointerLocked;
    const int x = locked ? g_State->lockedClientX : event.x, y = locked ? g_State->lockedClientY : event.y;
    // The cursor message is queued ahead of the move, so the window gets to choose its cursor
    // before it handles the new position.
    PostMessage(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), 1);
    PostMessageWithExtraInfo(window, WM_MOUSEMOVE, HeldButtons(event.state),
                             MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)), MouseMark(event.which));
}

// A finger as one WM_TOUCH point in screen hundredths of a pixel (SDL gives the position as a
// fraction of the window).
void PostTouchEvent(HWND window, const SDL_TouchFingerEvent& event)
{
    // A finger on a window that is no longer known is dropped before the finger count is touched.
    SDL_Window* sdlWindow = WindowOf(window);
    if (sdlWindow == nullptr)
        return;
    int x = 0, y = 0, width = 0, height = 0;
    g_Sdl.SDL_GetWindowPosition(sdlWindow, &x, &y);
    g_Sdl.SDL_GetWindowSize(sdlWindow, &width, &height);
    TOUCHINPUT point{};
    // Scaling before the cast keeps the part below a pixel: a window at x 100 and 800 wide with
    // the finger at 0.5 gives (100 + 400) * 100 = 50000.
    point.x = static_cast<int32_t>((x + event.x * width) * 100.0f);
    point.y = static_cast<int32_t>((y + event.y * height) * 100.0f);
    point.dwID = static_cast<uint32_t>(event.fingerId);
    point.dwTime = event.timestamp;
    if (event.type == SDL_FINGERDOWN)
    {
        // Only a finger that lands when none is down is marked primary; a second one gets the down
        // flag alone. The test must come before the count is raised.
        point.dwFlags = TOUCHEVENTF_DOWN | (g_State->fingersDown == 0 ? uint32_t(TOUCHEVENTF_PRIMARY) : 0u);
        ++g_State->fingersDown;
    }
    else if (event.type == SDL_FINGERUP)
    {
        point.dwFlags = TOUCHEVENTF_UP;
        // Kept from going below zero, because a finger can lift here whose landing was never
        // counted, for instance when its window was not known then. A negative count would stop
        // the next gesture from having a primary finger.
        g_State->fingersDown = std::max(g_State->fingersDown - 1, 0);
    }
    else
        point.dwFlags = TOUCHEVENTF_MOVE;
    PostMessage(window, WM_TOUCH, 1, static_cast<LPARAM>(StoreTouchInputs(&point, 1)));
}

// One wheel's turn in 120ths of a notch (fractions of a notch as the device reports them): as a
// raw record for windows that registered, then as the wheel message.
void PostWheelTurn(HWND window, UINT message, uint16_t rawFlag, int16_t units)
{
    if (IsRawMouseInputRegistered(window))
    {
        RAWINPUT raw{};
        raw.dwType = RIM_TYPEMOUSE;
        raw.mouse.usFlags = MOUSE_MOVE_RELATIVE;
        raw.mouse.usButtonFlags = rawFlag;
        // The signed turn is stored here, so a backward turn is a negative number of units.
        raw.mouse.usButtonData = units;
        PostMessage(window, WM_INPUT, 0, static_cast<LPARAM>(StoreRawInput(raw)));
    }
    // The turn goes in the high word. The cast to uint16_t stops a negative value from spreading
    // into the bits above: -120 becomes 0xFF88 and wParam 0xFF880000.
    PostMessage(window, message, static_cast<WPARAM>(static_cast<uint16_t>(units)) << 16, 0);
}

// Treats the two axes separately, so a diagonal scroll posts a vertical turn and then a horizontal
// one, and an axis that did not move posts nothing.
void PostWheelEvent(HWND window, const SDL_MouseWheelEvent& event)
{
    const float sign = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    // Half a notch becomes 60, or -60 when the device reports flipped directions. The cast drops
    // whatever is left below one unit.
    const auto units = [&](float notches) { return static_cast<int16_t>(notches * sign * 120.0f); };
    if (event.preciseY != 0.0f)
        PostWheelTurn(window, WM_MOUSEWHEEL, RI_MOUSE_WHEEL, units(event.preciseY));
    if (event.preciseX != 0.0f)
        PostWheelTurn(window, WM_MOUSEHWHEEL, RI_MOUSE_HWHEEL, units(event.preciseX));
}

// Takes the device index that an added event carries. It is valid only for opening; the entry is
// stored under the instance ID, which is what the removed event names later.
void OpenJoystick(int deviceIndex)
{
    SDL_Joystick* joystick = g_Sdl.SDL_JoystickOpen(deviceIndex);
    if (joystick == nullptr)
        return;
    // The lookup creates an empty entry for a device not seen before, and the check below relies
    // on that.
    SdlJoystick& entry = g_State->joysticks[g_Sdl.SDL_JoystickInstanceID(joystick)];
    if (entry.joystick != nullptr)
    {
        g_Sdl.SDL_JoystickClose(joystick); // opened already: SDL counts the second opening
        return;
    }
    entry.joystick = joystick;
    // SDL tracks the controller as an opening of its own, so CloseJoystick has to close both. It
    // stays null for a device that SDL has no controller mapping for.
    if (g_Sdl.SDL_IsGameController(deviceIndex))
        entry.controller = g_Sdl.SDL_GameControllerOpen(deviceIndex);
    // The same kind of pad plugged back in gets the path it had: its GUID and its place among the
    // open pads of that GUID.
    char guid[64];
    g_Sdl.SDL_JoystickGetGUIDString(g_Sdl.SDL_JoystickGetGUID(joystick), guid, sizeof(guid));
    int sameKind = 0;
    // The new entry is already in the map, but its path is still empty and does not match, so it
    // is not counted: the first pad of its kind gets the GUID followed by "/0". The path must
    // therefore be set only after this loop.
    for (const auto& [id, other] : g_State->joysticks)
        if (other.path.compare(0, std::strlen(guid), guid) == 0)
            ++sameKind;
    entry.path = std::string(guid) + "/" + std::to_string(sameKind);
}

// Takes an instance ID, not a device index. An unknown ID is ignored, as happens when the device
// could not be opened on arrival.
void CloseJoystick(SDL_JoystickID id)
{
    auto found = g_State->joysticks.find(id);
    if (found == g_State->joysticks.end())
        return;
    // The controller is closed before the joystick it is built on, and the entry is erased last
    // because both pointers are read from it.
    if (found->second.controller != nullptr)
        g_Sdl.SDL_GameControllerClose(found->second.controller);
    g_Sdl.SDL_JoystickClose(found->second.joystick);
    g_State->joysticks.erase(found);
}

// Counts the eight directions clockwise in steps of an eighth of a turn from 0 for up, so right is
// 2 and down 4. A centred hat, or a combination not listed, gives -1.
int HatPosition(uint8_t hat)
{
    switch (hat)
    {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 1;
        case SDL_HAT_RIGHT: return 2;
        case SDL_HAT_RIGHTDOWN: return 3;
        case SDL_HAT_DOWN: return 4;
        case SDL_HAT_LEFTDOWN: return 5;
        case SDL_HAT_LEFT: return 6;
        case SDL_HAT_LEFTUP: return 7;
        default: return -1;
    }
}

// The negative side reaches one step further than the positive, so each has its own divisor:
// -32768 gives exactly -1, 32767 exactly 1, and 0 stays 0.
float AxisValue(int16_t raw) { return raw < 0 ? float(raw) / 32768.0f : float(raw) / 32767.0f; }

// Copies a pad's current state into a fixed-size record. Names that are too long are cut and still
// terminated.
void Snapshot(const SdlJoystick& entry, JoystickSnapshot& out)
{
    out = JoystickSnapshot{};
    std::snprintf(out.path, sizeof(out.path), "%s", entry.path.c_str());
    const char* name = g_Sdl.SDL_JoystickName(entry.joystick);
    std::snprintf(out.name, sizeof(out.name), "%s", name != nullptr ? name : "");
    // The limits of 20 axes and, below, 4 hats bound the writes into the record's arrays, so they
    // must never exceed the sizes declared there. Surplus axes are left out.
    out.axisCount = std::min(g_Sdl.SDL_JoystickNumAxes(entry.joystick), 20);
    for (int axis = 0; axis < out.axisCount; ++axis)
        out.axes[axis] = AxisValue(g_Sdl.SDL_JoystickGetAxis(entry.joystick, axis));
    // Each button is one bit, so button 3 sets the value 8. The limit of 32 also keeps the shift
    // valid, since 1u has only 32 bits.
    out.buttonCount = std::min(g_Sdl.SDL_JoystickNumButtons(entry.joystick), 32);
    for (int button = 0; button < out.buttonCount; ++button)
        if (g_Sdl.SDL_JoystickGetButton(entry.joystick, button) != 0)
            out.buttons |= 1u << button;
    out.hatCount = std::min(g_Sdl.SDL_JoystickNumHats(entry.joystick), 4);
    for (int hat = 0; hat < out.hatCount; ++hat)
        out.hats[hat] = HatPosition(g_Sdl.SDL_JoystickGetHat(entry.joystick, hat));
    // Only the controller view knows which axes are the triggers. SDL reports them from 0 at rest
    // to 32767 fully pressed, which becomes 0 to 1.
    if (entry.controller != nullptr)
    {
        out.hasTriggers = true;
        out.triggers[0] =
            float(g_Sdl.SDL_GameControllerGetAxis(entry.controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) / 32767.0f;
        out.triggers[1] =
            float(g_Sdl.SDL_GameControllerGetAxis(entry.controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) / 32767.0f;
    }
}

// As with SdlGetMonitors, the result is the number of open pads even if fewer records were filled,
// so a capacity of 0 simply counts them. The state is what SDL last took in while its events were
// read.
int SdlGetJoysticks(JoystickSnapshot* snapshots, int capacity)
{
    int count = 0;
    for (const auto& [id, entry] : g_State->joysticks)
    {
        if (count < capacity)
            Snapshot(entry, snapshots[count]);
        ++count;
    }
    return count;
}

void PostWindowEvent(HWND window, const SDL_WindowEvent& event)
{
    switch (event.event)
    {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The new size is noted before WM_SIZE is queued, so it is already in place when the
            // window handles the message.
            NoteWindowResizedBySystem(window, event.data1, event.data2);
            PostMessage(window, WM_SIZE, SIZE_RESTORED,
                        MAKELPARAM(static_cast<uint16_t>(event.data1), static_cast<uint16_t>(event.data2)));
            break;
        case SDL_WINDOWEVENT_MINIMIZED: PostMessage(window, WM_SIZE, SIZE_MINIMIZED, 0); break;
        // Only a request is posted; the SDL window stays until SdlDestroyWindow is called for it.
        case SDL_WINDOWEVENT_CLOSE: PostMessage(window, WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: PostMessage(window, WM_ACTIVATE, WA_ACTIVE, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: PostMessage(window, WM_ACTIVATE, WA_INACTIVE, 0); break;
        default: break;
    }
}

// Handles both text events and keeps track of an open composition. Typing "k", seeing it turn into
// "か" and committing it posts a start, a composition for each of the two states, a composition
// with the result, and an end.
void PostTextEvent(HWND window, const SDL_Event& event)
{
    if (event.type == SDL_TEXTEDITING)
    {
        const std::u16string composition = ToUtf16(event.edit.text);
        // SDL reports a cancelled or finished composition as empty editing text. The end message
        // is posted only if a start went out, so the two stay paired.
        if (composition.empty())
        {
            if (g_State->composing)
                PostMessage(window, WM_IME_ENDCOMPOSITION, 0, 0);
            g_State->composing = false;
            return;
        }
        if (!g_State->composing)
            PostMessage(window, WM_IME_STARTCOMPOSITION, 0, 0);
        g_State->composing = true;
        // The text is stored before the message that announces it, so a window that handles the
        // message finds it there.
        ImmSystemSetComposition(window, composition, u"");
        PostMessage(window, WM_IME_COMPOSITION, 0, GCS_COMPSTR);
        return;
    }
    const std::u16string text = ToUtf16(event.text.text);
    if (g_State->composing)
    {
        // Committed input-method text arrives as the composition's result.
        ImmSystemSetComposition(window, u"", text);
        // The result has to come before the end message, so the window receives the text while the
        // composition is still open.
        PostMessage(window, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
        PostMessage(window, WM_IME_ENDCOMPOSITION, 0, 0);
        g_State->composing = false;
        return;
    }
    // One message for each UTF-16 unit, so a character beyond the basic range arrives as two:
    // U+1F600 is sent as 0xD83D and then 0xDE00.
    for (char16_t unit : text)
        PostMessage(window, WM_CHAR, unit, 1);
}

// Empties SDL's queue. Window events are posted as messages and not handled on the spot, so the
// window's own code runs later, when the messages are fetched.
void SdlPumpEvents()
{
    // A call without the back-end, or from any thread but the one that installed it, returns
    // quietly and leaves the events for the owner.
    if (g_State == nullptr || std::this_thread::get_id() != g_State->owner)
        return;
    SDL_Event event;
    while (g_Sdl.SDL_PollEvent(&event) != 0)
    {
        switch (event.type)
        {
            case SDL_WINDOWEVENT:
                // This and the similar lookups below turn SDL's window ID into a handle, and skip
                // the event if the window is not one of ours.
                if (HWND window = HandleOf(event.window.windowID))
                    PostWindowEvent(window, event.window);
                break;
            case SDL_MOUSEMOTION:
                if (HWND window = HandleOf(event.motion.windowID))
                    PostMotionEvent(window, event.motion);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                if (HWND window = HandleOf(event.tfinger.windowID))
                    PostTouchEvent(window, event.tfinger);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (HWND window = HandleOf(event.button.windowID))
                    PostButtonEvent(window, event.button);
                break;
            case SDL_MOUSEWHEEL:
                if (HWND window = HandleOf(event.wheel.windowID))
                    PostWheelEvent(window, event.wheel);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (HWND window = HandleOf(event.key.windowID))
                    PostKeyEvent(window, event.key);
                break;
            // The same field means different things in these two events: a device index when
            // added, an instance ID when removed. They belong to no window and post no message.
            case SDL_JOYDEVICEADDED: OpenJoystick(event.jdevice.which); break;
            case SDL_JOYDEVICEREMOVED: CloseJoystick(event.jdevice.which); break;
            case SDL_TEXTEDITING:
                if (HWND window = HandleOf(event.edit.windowID))
                    PostTextEvent(window, event);
                break;
            case SDL_TEXTINPUT:
                if (HWND window = HandleOf(event.text.windowID))
                    PostTextEvent(window, event);
                break;
            // Everything else is ignored, SDL_QUIT included; closing is handled through the close
            // event of the window concerned.
            default: break;
        }
    }
}

// Null until SdlBeginPaint has made a renderer for the window, so the drawing calls below do
// nothing before that.
SDL_Renderer* RendererOf(HWND window)
{
    auto found = g_State->renderers.find(window);
    return found != g_State->renderers.end() ? found->second : nullptr;
}

// Starts a frame. The renderer is made at a window's first paint and kept until the window is
// destroyed, so later frames only clear it.
bool SdlBeginPaint(HWND window)
{
    SDL_Renderer* renderer = RendererOf(window);
    if (renderer == nullptr)
    {
        SDL_Window* sdlWindow = WindowOf(window);
        if (sdlWindow == nullptr)
            return false;
        // The -1 lets SDL take the first render driver that fits the flag, here the software one.
        renderer = g_Sdl.SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
        if (renderer == nullptr)
        {
            std::fprintf(stderr, "SDL could not paint a window: %s\n", g_Sdl.SDL_GetError());
            return false;
        }
        // Lets the alpha in SdlFillRect take effect. The renderer remembers this setting, so once
        // at creation is enough.
        g_Sdl.SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        g_State->renderers[window] = renderer;
    }
    // Each frame starts from opaque black, so nothing drawn in an earlier one shows through.
    g_Sdl.SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    g_Sdl.SDL_RenderClear(renderer);
    return true;
}

void SdlFillRect(HWND window, int x, int y, int width, int height, uint32_t rgba)
{
    if (SDL_Renderer* renderer = RendererOf(window))
    {
        // Red is in the top byte and alpha in the lowest: 0xFF800040 gives red 255, green 128,
        // blue 0 and alpha 64.
        g_Sdl.SDL_SetRenderDrawColor(renderer, uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8),
                                     uint8_t(rgba));
        const SDL_Rect rect{x, y, width, height};
        g_Sdl.SDL_RenderFillRect(renderer, &rect);
    }
}

// Draws at the image's own size, because width and height describe both the pixels and the target.
// The texture is made and destroyed within each call, so the caller may free or change its pixels
// afterwards.
void SdlDrawImage(HWND window, int x, int y, int width, int height, const uint8_t* rgba)
{
    SDL_Renderer* renderer = RendererOf(window);
    if (renderer == nullptr)
        return;
    SDL_Texture* texture =
        g_Sdl.SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture == nullptr)
        return;
    g_Sdl.SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // The last argument is the length of a row in bytes, so the rows must follow each other
    // without padding.
    g_Sdl.SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
    const SDL_Rect target{x, y, width, height};
    g_Sdl.SDL_RenderCopy(renderer, texture, nullptr, &target);
    g_Sdl.SDL_DestroyTexture(texture);
}

// Ends the frame; the drawing done since SdlBeginPaint is shown on the window only now.
void SdlEndPaint(HWND window)
{
    if (SDL_Renderer* renderer = RendererOf(window))
        g_Sdl.SDL_RenderPresent(renderer);
}

// Reads a BMP file into tightly packed R, G, B, A rows, the layout that SdlDrawImage and
// SdlCreateCursor take. On failure it returns false and leaves the outputs unchanged.
bool SdlLoadBitmapFile(const char* path, std::vector<uint8_t>& rgba, int& width, int& height)
{
    SDL_RWops* file = g_Sdl.SDL_RWFromFile(path, "rb");
    // The 1 makes SDL close the file itself, whether or not loading succeeds, so it must not be
    // closed again here.
    SDL_Surface* loaded = file != nullptr ? g_Sdl.SDL_LoadBMP_RW(file, 1) : nullptr;
    if (loaded == nullptr)
        return false;
    // Brings every pixel layout a BMP may have to one format, so the copy below can count on four
    // bytes per pixel.
    SDL_Surface* converted = g_Sdl.SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    g_Sdl.SDL_FreeSurface(loaded);
    if (converted == nullptr)
        return false;
    g_Sdl.SDL_LockSurface(converted);
    width = converted->w;
    height = converted->h;
    rgba.resize(size_t(width) * size_t(height) * 4);
    // Copied row by row because a surface's rows may be padded: the source advances by the pitch,
    // the target by width * 4. A 10 by 4 image always fills 160 bytes.
    for (int row = 0; row < height; ++row)
        std::memcpy(rgba.data() + size_t(row) * size_t(width) * 4,
                    static_cast<const uint8_t*>(converted->pixels) + size_t(row) * size_t(converted->pitch),
                    size_t(width) * 4);
    g_Sdl.SDL_UnlockSurface(converted);
    g_Sdl.SDL_FreeSurface(converted);
    return true;
}

WindowSystemBackend MakeSdlBackend()
{
    // The values are matched to the structure's fields by position, so their order must follow its
    // declaration. The compiler would not catch every mix-up: SdlDestroyCursor and SdlSetCursor,
    // for one, have the same signature.
    WindowSystemBackend backend = {"sdl2",
                                   SdlMessageBox,
                                   SdlSetClipboardText,
                                   SdlGetClipboardText,
                                   SdlPumpEvents,
                                   SdlCreateWindow,
                                   SdlDestroyWindow,
                                   SdlPlaceWindow,
                                   SdlShowWindow,
                                   SdlSetWindowStyle,
                                   SdlSetWindowTitle,
                                   SdlGetMonitors,
                                   SdlGetDisplayMode,
                                   SdlCreateCursor,
                                   SdlDestroyCursor,
                                   SdlSetCursor,
                                   SdlShowCursor,
                                   SdlClipCursor,
                                   SdlSetCursorPos,
                                   SdlSetTextInput,
                                   SdlGetNativeWindow,
                                   SdlGetCursorPos,
                                   SdlGetJoysticks};
    backend.beginPaint = SdlBeginPaint;
    backend.fillRect = SdlFillRect;
    backend.drawImage = SdlDrawImage;
    backend.endPaint = SdlEndPaint;
    backend.loadBitmapFile = SdlLoadBitmapFile;
    return backend;
}

// Its address is handed out at install, so it has to live as long as the back-end can be in use.
const WindowSystemBackend kSdl = MakeSdlBackend();
}

// Returns true when the back-end is in place, also if it already was. After a failure g_State is
// still null, so the program goes on without a window and a later call may try again.
bool InstallSdlWindowSystem()
{
    if (g_State != nullptr)
        return true;
    if (!LoadSdl())
        return false;
    // The engine turns SIGINT and SIGTERM into close requests itself (MessageQueue.h).
    g_Sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL normally asks the window manager to bypass the compositor for its windows; "0" turns
    // that request off. Like the other hints it is set before the video part starts.
    g_Sdl.SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Joysticks are read while the window is up; the events keep their state current.
    g_Sdl.SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (g_Sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "No window system: SDL could not start its video part (%s); running without a window\n",
                     g_Sdl.SDL_GetError());
        return false;
    }
    g_Sdl.SDL_StopTextInput(); // switched on for the main window by the engine
    // Without joysticks (no device access) the window still works.
    if (g_Sdl.SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "SDL could not start its joystick part (%s); running without joysticks\n",
                     g_Sdl.SDL_GetError());
    // The state must exist before the back-end is announced below, because the functions it offers
    // use it without checking.
    g_State = new SdlState;
    // Makes the calling thread the only one on which SdlPumpEvents reads events, so install from
    // the thread that runs the message loop.
    g_State->owner = std::this_thread::get_id();
    SetWindowSystemBackend(&kSdl);
    return true;
}

// Undoes the install in reverse order of dependence: renderers before their windows, then the
// joysticks, and SDL's parts last. The library stays loaded, so a later install can start again.
void UninstallSdlWindowSystem()
{
    if (g_State == nullptr)
        return;
    // The back-end is withdrawn first, so no call is routed into these functions while their state
    // is being taken apart.
    SetWindowSystemBackend(nullptr);
    for (auto& [window, renderer] : g_State->renderers)
        g_Sdl.SDL_DestroyRenderer(renderer);
    for (auto& [window, sdlWindow] : g_State->windows)
        g_Sdl.SDL_DestroyWindow(sdlWindow);
    // CloseJoystick erases the entry it closes, so the loop takes the first one each time instead
    // of iterating. It also needs g_State, which is why the delete comes after.
    while (!g_State->joysticks.empty())
        CloseJoystick(g_State->joysticks.begin()->first);
    delete g_State;
    g_State = nullptr;
    g_Sdl.SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_Sdl.SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Returns true only when a window system is in place. Batch mode is tested first, so such a run
// never loads SDL.
bool ChooseWindowSystem(bool batchMode)
{
    if (batchMode)
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as missing. Either display is enough to go on; with
    // neither, SDL is not even opened.
    if ((x11 == nullptr || x11[0] == '\0') && (wayland == nullptr || wayland[0] == '\0'))
        return false;
    return InstallSdlWindowSystem();
}
