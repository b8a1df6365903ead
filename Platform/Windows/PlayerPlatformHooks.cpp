/*
 * Joins the platform-independent player and graphics layers to the Windows services by storing
 * function pointers in their hook tables. The small functions in the unnamed namespace are
 * adapters: they look up the screen manager or graphics device at the moment of the call and give
 * a neutral answer while there is none, so the tables can be filled before either exists.
 * InstallPlayerPlatformHooks does the wiring for device selection, the player, screenshots and the
 * remote screen.
 */
#include "Platform/Windows/PlayerPlatformHooks.h"

#include <cstdlib>
#include "External/Win32/Window.h"
#include "External/Win32/WindowSystem.h"
#include "Platform/Windows/Cursors.h"
#include "Platform/Windows/ErrorMessages.h"
#include "Platform/Windows/NScreenBridge.h"
#include "Platform/Windows/Screenshot.h"
#include "Platform/Windows/SystemInfo.h"
#include "Platform/Windows/WindowsScreenManager.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/Managers/PlayerSettings.h"

namespace
{
void AddStartupErrorText(const char* text)
{
    // The text goes in as an argument and not as the format, so a percent sign in it is printed as
    // it stands.
    AddErrorMessage("%s", text);
}

void SetIsFocused(bool focused)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetIsFocused(focused);
}

bool GetReportedFocus()
{
    // No screen manager counts as focused, so early callers do not take the player for one in the
    // background.
    ScreenManager* screen = GetScreenManagerPtr();
    return screen == nullptr || screen->GetReportedFocus();
}

void SetShowCursor(bool show)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetShowCursor(show);
}

void SetCursorInsideWindow(bool inside)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetCursorInsideWindow(inside);
}

void SetCursorLockMode(int mode)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetCursorLockMode(mode);
}

bool ApplyRequestedResolution()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->ApplyRequestedResolution();
}

bool IsScreenWindowVisible()
{
    // Tested first because GetWindowsScreenManager hands back an object and cannot report that
    // there is none. No manager and no window both count as visible; a false answer needs an
    // existing window that is hidden.
    if (GetScreenManagerPtr() == nullptr)
        return true;
    HWND window = GetWindowsScreenManager().GetSetup().window;
    return window == nullptr || IsWindowVisible(window);
}

bool IsFullscreen()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsFullscreen();
}

// The screen's rectangle in pixels, for the remote screen and screenshots.
void GetScreenRect(int& x, int& y, int& width, int& height)
{
    // The origin is fixed at (0, 0); without a screen manager the size is 0 x 0, so callers must
    // cope with an empty rectangle.
    x = y = 0;
    ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? screen->GetWidth() : 0;
    height = screen != nullptr ? screen->GetHeight() : 0;
}

// The remote screen's wanted size, windowed at the display's default rate.
void SetRemoteScreenResolution(int width, int height)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetResolutionImmediate(width, height, false, 0);
}

bool ReadScreenPixels(int x, int y, int width, int height, uint8_t* rgba)
{
    // The device test has to come first: the capture call needs a device, and without one the
    // answer is simply false.
    return IsGfxDevice() && GetGfxDevice().CaptureScreenshot(x, y, width, height, rgba);
}

int GetCurrentRefreshRate()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetCurrentResolution().refreshRate : 0;
}
} // namespace

void ShowAttachDebuggerPrompt()
{
    static bool shown = false;
    // While the variable is unset, the flag stays false and the environment is read again on the
    // next call.
    if (shown || std::getenv("KAVRI_GIVE_CHANCE_TO_ATTACH_DEBUGGER") == nullptr)
        return;
    // Set before the box opens: MessageBox runs its own message loop, so a call that arrives
    // meanwhile returns here at once instead of opening a second box.
    shown = true;
    MessageBox(nullptr, "You can attach a debugger now if you want", "Debug", MB_OK);
}

void InstallPlayerPlatformHooks()
{
    // What device selection asks of the machine and the settings.
    GfxDeviceHooks& device = GetGfxDeviceHooks();
    device.getProcessorCount = &GetLogicalProcessorCount;
    device.isInteractiveSession = &IsInteractiveSession;
    device.getPhysicalMemoryMB = &systeminfo::GetPhysicalMemoryMB;
    device.showStartupError = &AddStartupErrorText;

    PlayerHooks& hooks = GetPlayerHooks();
    hooks.addErrorMessage = &AddStartupErrorText;
    hooks.showAttachDebuggerPrompt = &ShowAttachDebuggerPrompt;
    hooks.setIsFocused = &SetIsFocused;
    hooks.getReportedFocus = &GetReportedFocus;
    hooks.setShowCursor = &SetShowCursor;
    hooks.setCursorInsideWindow = &SetCursorInsideWindow;
    hooks.setCursorLockMode = &SetCursorLockMode;
    hooks.applyRequestedResolution = &ApplyRequestedResolution;
    hooks.isWindowVisible = &IsScreenWindowVisible;
    hooks.isFullscreen = &IsFullscreen;
    hooks.getCurrentRefreshRate = &GetCurrentRefreshRate;
    hooks.destroyScreenManager = &DestroyScreenManager;
    hooks.destroyCursorCache = &DestroyCursors;
    hooks.captureScreenshots = &CaptureScreenshotIfRequested;

    // Screenshots and the remote screen share GetScreenRect, so both work from the same rectangle.
    ScreenshotHooks screenshots;
    screenshots.getScreenRect = &GetScreenRect;
    SetScreenshotHooks(screenshots);
    NScreenHooks remote;
    remote.getScreenRect = &GetScreenRect;
    remote.setResolution = &SetRemoteScreenResolution;
    remote.readScreen = &ReadScreenPixels;
    SetNScreenHooks(remote);
    RegisterNScreenBridgeClass();
}
