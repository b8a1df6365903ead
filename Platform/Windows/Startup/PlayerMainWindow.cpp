/*
 * Creates the player's window and translates its messages into engine state. The procedure first
 * offers each message to the single-instance check, then handles activation, size, paint, close
 * and system commands itself; what it does not finish goes through CommonTail to input, cursor,
 * text input and the default procedure. The shared window state tells the main loop whether to
 * poll and tells the resize code which window counts. Activation only requests a pause, which the
 * main loop completes between frames.
 */
#include "Platform/Windows/Startup/PlayerMainWindow.h"

#include "External/Win32/Keyboard.h"
#include "External/Win32/MessageQueue.h"
#include "External/Win32/Window.h"
#include "Platform/Windows/Input/InputDevices.h"
#include "Platform/Windows/Screen/Cursors.h"
#include "Platform/Windows/Screen/Displays.h"
#include "Platform/Windows/Crash/ErrorMessages.h"
#include "Platform/Windows/Startup/PlayerCommandLine.h"
#include "Platform/Windows/Screen/TextInput.h"
#include "Platform/Windows/Screen/WindowsScreenManager.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/Foundation/Platform/PlayerQuitting.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"

const char kPlayerWindowClassName[] = "KavriWndClass";

namespace
{
// Written by the activation and close handlers and by CreateMainWindow; others reach it through
// GetPlayerWindowState.
PlayerWindowState s_State;

const WPARAM kVirtualKeyReturn = 0x0D;
const uint32_t kExtendedStyleNoActivate = 0x08000000;
// lParam bit 30 of a key message: the key was already down (auto-repeat).
const LPARAM kKeyRepeatBit = 1 << 30;

ScreenManager* Screen() { return GetWindowsScreenManagerPtr(); }

// The low word of wParam tells activation from deactivation; the high word is non-zero while the
// window is minimised. The active flag is updated last in both branches, because the code before
// it compares against the previous state.
void OnActivate(HWND window, WPARAM wParam)
{
    ScreenManager* screen = Screen();
    if (LOWORD(wParam) != WA_INACTIVE)
    {
        // Only a real change resumes the game. The flag starts as true, so the first activation
        // skips this block.
        if (!s_State.active && screen != nullptr)
        {
            SetPlayerPause(kPlayerRunning);
            screen->SetIsFocused(true);
            SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
        // A window activated while still minimised gets no focus message yet.
        if (HIWORD(wParam) == 0)
            SendApplicationFocus(true);
        InputDevicesActivate();
        s_State.active = true;
        return;
    }

    // Once the quit is done, the pause and the screen's focus are left alone.
    if (s_State.active && !IsPlayerQuitDone())
    {
        if (screen != nullptr)
            screen->SetIsFocused(false);
        if (!GetRunInBackground())
            SetPlayerPause(kPlayerPausing);
    }
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // A full-screen window is minimised when it loses activation, unless the settings keep it
    // visible. Missing settings count as not keeping it.
    if (screen != nullptr && screen->IsFullscreen() && (settings == nullptr || !settings->visibleInBackground))
        ShowWindow(window, SW_MINIMIZE);
    // A key released while another window is active sends no key-up here, so held input is cleared
    // now or it would stay down.
    InputDevicesReset();
    ResetKeyboardState();
    SendApplicationFocus(false);
    s_State.active = false;
}

// The last rendered frame again, while no frames run.
void RepaintPausedFrame()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    // Only the drawing depends on a valid device state; the frame is ended and presented either
    // way, which keeps BeginFrame and EndFrame paired.
    if (device.IsValidState())
        PlayerRenderFrame(false);
    device.EndFrame();
    PlayerPresentFrame();
}

// Runs the quit request and, if it is granted, tears the window down. DestroyWindow delivers
// WM_DESTROY before it returns, so the quit message is already posted when the class is
// unregistered.
void OnClose(HWND window)
{
    if (!RequestPlayerQuit(false))
        return;
    // An OpenGL context is bound to its window's device context, so the engine has to shut down
    // while the window still exists. With other renderers the shutdown follows after the main
    // loop.
    if (IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGL)
        ShutdownPlayer();
    DestroyWindow(window);
    UnregisterClass(kPlayerWindowClassName);
    if (s_State.mainWindow == window)
        s_State.mainWindow = nullptr;
}

// The input layer, the cursor and text input, then the default handling.
LRESULT CommonTail(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Input and cursor handling wait until frames may run; text input and the default procedure
    // get messages at any time. The first handler that claims a message ends the chain.
    if (GetFrameMayRun())
    {
        bool handled = false;
        const LRESULT result = ForwardInputMessage(window, message, wParam, lParam, handled);
        if (handled)
            return result;
    }
    if (GetFrameMayRun() && HandleCursorMessage(message))
        return 1;
    LRESULT result = 0;
    if (HandleImeMessage(window, message, wParam, lParam, result))
        return result;
    return DefWindowProc(window, message, wParam, lParam);
}
} // namespace

LRESULT PlayerMainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only a non-zero answer ends the handling here; zero means the message was not for the
    // single-instance check.
    if (const LRESULT answer = AnswerSingleInstanceMessage(window, message, wParam, lParam))
        return answer;
    switch (message)
    {
        case WM_DESTROY:
            // The quit path is not marked done here: ShutdownPlayer runs it (forced) when it has
            // not run, so the engine is always cleaned up.
            SetFrameMayRun(false);
            PostQuitMessage(0);
            break;
        case WM_SIZE:
            // A minimised window reports an empty client area, which must not become a resolution.
            // Otherwise lParam packs the size: 0x02580320 gives width 0x0320 = 800 and height
            // 0x0258 = 600.
            if (wParam != SIZE_MINIMIZED)
                OnMainWindowResized(window, LOWORD(static_cast<uintptr_t>(lParam)),
                                    HIWORD(static_cast<uintptr_t>(lParam)));
            break;
        case WM_EXITSIZEMOVE:
        {
            RECT client;
            if (GetClientRect(window, client))
                OnMainWindowResized(window, client.right - client.left, client.bottom - client.top);
            break;
        }
        case WM_ACTIVATE: OnActivate(window, wParam); break;
        case WM_PAINT:
            if (GetFrameMayRun() && GetPlayerPauseState() == kPlayerPaused)
                RepaintPausedFrame();
            return 0;
        case WM_CLOSE: OnClose(window); return 0;
        // Skipping the default procedure here also skips its clamping of the size to the system's
        // minimum and maximum window size.
        case WM_WINDOWPOSCHANGING: return 0;
        // Non-zero claims the background is erased, so Windows does not paint over the last frame.
        case WM_ERASEBKGND: return 1;
        case WM_SYSKEYDOWN:
            if (wParam == kVirtualKeyReturn)
            {
                // Only the first press toggles; holding the keys down would otherwise flip the
                // mode with every auto-repeat.
                if ((lParam & kKeyRepeatBit) == 0 && Screen() != nullptr)
                    Screen()->SetFullscreenImmediate(!Screen()->IsFullscreen());
                return 0;
            }
            break;
        case WM_SYSCOMMAND:
        {
            // Windows uses the low four bits of a system command internally, so they are cleared
            // before comparing: 0xF103 becomes 0xF100.
            const WPARAM command = wParam & 0xFFF0;
            // Swallowed, so that Alt does not enter the window menu and neither the screen saver
            // nor monitor power saving starts through this window.
            if (command == SC_KEYMENU || command == SC_SCREENSAVE || command == SC_MONITORPOWER)
                return 0;
            break;
        }
        default: break;
    }
    return CommonTail(window, message, wParam, lParam);
}

HWND CreateMainWindow()
{
    const uint32_t extendedStyle = HasARGV("nscreenid") ? kExtendedStyleNoActivate : 0;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const bool resizable = settings != nullptr && settings->resizableWindow;
    // The fixed style leaves out the sizing border and the maximise box, so the user can only
    // move, minimise or close the window.
    const uint32_t style = resizable ? WS_OVERLAPPEDWINDOW : (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    HWND window = CreateWindowEx(extendedStyle, kPlayerWindowClassName, "", style, CW_USEDEFAULT, CW_USEDEFAULT, 320,
                                 240, nullptr, nullptr);
    if (window == nullptr)
        FatalError("Failed to create window");
    // Set only after creation, so a WM_SIZE sent during CreateWindowEx does not match the main
    // window and is ignored by OnMainWindowResized.
    s_State.mainWindow = window;
    if (GetWindowsScreenManagerPtr() == nullptr)
        FatalError("Failed to initialize OpenGL");
    GetWindowsScreenManager().SetWindow(window);
    if (settings != nullptr)
        SetWindowText(window, settings->productName.c_str());
    return window;
}

PlayerWindowState& GetPlayerWindowState() { return s_State; }

void OnMainWindowResized(HWND window, int width, int height)
{
    ScreenManager* screen = Screen();
    if (screen == nullptr || window != s_State.mainWindow)
        return;
    // In a window, an unchanged size needs no switch; this also absorbs the WM_EXITSIZEMOVE that
    // follows a mere move.
    if (!screen->IsFullscreen() && width == screen->GetWidth() && height == screen->GetHeight())
        return;
    // Direct3D 9 shows further displays through windows of its own; their resizes are not ours.
    if (GetActivatedDisplayCount() > 0 && IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererD3D9)
        return;
    // The user is sizing the window: the switch that follows must not place it again.
    ScreenSetup& setup = GetWindowsScreenManager().GetSetup();
    // The old value is restored rather than cleared, so a nested resize does not end the outer
    // one's flag early.
    const bool wasResizing = setup.userResizeInProgress;
    setup.userResizeInProgress = true;
    GetWindowsScreenManager().OnWindowResized(width, height);
    setup.userResizeInProgress = wasResizing;
}
