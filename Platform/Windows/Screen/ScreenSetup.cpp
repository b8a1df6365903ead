/*
 * Carries out a change of resolution, from the choice of display mode to the window and the back
 * buffer. SwitchResolution lists the modes once, picks a starting mode and calls SwitchAttempt
 * until one attempt succeeds or nothing is left to give up. Each attempt works out the size,
 * styles and places the window through ApplyWindowMode, records the new state, and then does what
 * the graphics path needs. The window must have been given with SetWindow before a switch, and the
 * recorded client size decides whether the window is touched at all.
 */
#include "Platform/Windows/Screen/ScreenSetup.h"
#include "External/Win32/Display.h"
#include "External/Win32/Window.h"
#include "Platform/Windows/Screen/Displays.h"
#include "Platform/Windows/Crash/ErrorMessages.h"
#include "Platform/Windows/Services/PlayerPrefs.h"
#include "Platform/Windows/Screen/ScreenSettings.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/DeviceHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"

#include <algorithm>

namespace
{
// Gives 0 when the rate is unknown. Windows reports 1 for the hardware's default rate, so 1
// becomes 0 as well, while 60 stays 60.
int RefreshRateOf(const DEVMODE& mode)
{
    return (mode.dmFields & DM_DISPLAYFREQUENCY) != 0 && mode.dmDisplayFrequency != 1 ? mode.dmDisplayFrequency : 0;
}

bool UsesLinearColorSpace()
{
    // Without player settings the colour space counts as not linear.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->m_ActiveColorSpace == 1;
}

// The offscreen back buffer carries the quality level's anti-aliasing, as the window would
// without it (the window's own surface then has one sample): the request as far as a 4-byte
// colour and a 4-byte depth buffer of the game's size fit the video memory.
int OffscreenSampleCount(int width, int height)
{
    const int wanted = GetPresentAntiAliasing();
    if (wanted < 2 || !IsGfxDevice())
        return 1;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // A result below 2 means no multisampling and is returned as 1. If 8 samples are wanted but
    // only 4 fit, the buffer gets 4; without the memory check the request passes unchanged.
    const int fitting =
        caps.hasVideoMemoryCheckForAA ? ClampAntiAliasingToVideoMemory(caps, width, height, 4, 4, 1, wanted) : wanted;
    return fitting > 1 ? fitting : 1;
}
}

bool DeviceSupportsStereo() { return false; }

// The bounds of the virtual desktop are read once, here. Its origin can be negative, when a
// monitor lies left of or above the primary one. The desktop mode is read now because
// GetTargetMonitorRect falls back on it before any modes are listed.
ScreenSetup::ScreenSetup()
{
    virtualX = GetSystemMetrics(SM_XVIRTUALSCREEN);
    virtualY = GetSystemMetrics(SM_YVIRTUALSCREEN);
    virtualWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    virtualHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    ReadDesktopMode();
}

ScreenSetup::~ScreenSetup()
{
    // The offscreen objects are OpenGL names, so they are deleted only while an OpenGL device
    // exists.
    if (IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGL)
        offscreen.Destroy();
}

void ScreenSetup::ReadDesktopMode()
{
    DEVMODE desktop;
    // If the query fails, the former desktop values stay.
    if (EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, desktop))
    {
        modeList.desktopWidth = desktop.dmPelsWidth;
        modeList.desktopHeight = desktop.dmPelsHeight;
        modeList.desktopRefreshRate = RefreshRateOf(desktop);
    }
}

// Takes over the window and records its present client size, so that a later switch to the same
// size can be recognised as no change.
void ScreenSetup::SetWindow(HWND newWindow)
{
    window = newWindow;
    RECT client{};
    if (GetClientRect(window, client))
        SetClientSize(client.right - client.left, client.bottom - client.top);
}

// Only records the size and does not touch the window. ApplyWindowMode and SetWindowedSize compare
// requests with these values.
void ScreenSetup::SetClientSize(int width, int height)
{
    currentWidth = width;
    currentHeight = height;
}

void ScreenSetup::EnumerateModes()
{
    // Without a device nothing is listed and the flag stays false, so a later call tries again.
    // Once listed, the modes are kept.
    if (modesEnumerated || !IsGfxDevice())
        return;
    const AspectRatioFilter filter =
        GetScreenSettings().hasPlayerSettings ? GetScreenSettings().aspectRatioFilter : nullptr;
    DEVMODE mode;
    for (int index = 0; EnumDisplaySettings(nullptr, index, mode); ++index)
    {
        // Keeps modes of at least 512x384 with 15 or more bits per pixel: 640x480 at 16 bits
        // passes, 640x350 fails on its height. CDS_TEST only asks whether the mode would be
        // accepted and does not change the display.
        if (mode.dmPelsWidth <= 511 || mode.dmPelsHeight <= 383 || mode.dmBitsPerPel <= 14 ||
            ChangeDisplaySettings(&mode, CDS_TEST) != DISP_CHANGE_SUCCESSFUL)
            continue;
        // The lookup goes by size alone, and the refresh rate and colour depth are stored as a
        // variant of the entry. A negative index means there is no entry to add to.
        const int added = FindOrAddMode(modeList, mode.dmPelsWidth, mode.dmPelsHeight, filter);
        if (added >= 0)
            modeList.modes[added].variants.push_back({RefreshRateOf(mode), mode.dmBitsPerPel});
    }
    // Guarantees at least one mode, the primary screen's size with an unknown rate (0) and 32
    // bits, even when the filter or the tests reject everything.
    if (modeList.modes.empty())
        modeList.modes.push_back(DisplayMode{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), {{0, 32}}});
    ReadDesktopMode();
    SortDisplayModes(modeList);
    modesEnumerated = true;
    printf_console("desktop: %ix%i %iHz; virtual: %ix%i at %i,%i\n", modeList.desktopWidth, modeList.desktopHeight,
                   modeList.desktopRefreshRate, virtualWidth, virtualHeight, virtualX, virtualY);
}

std::vector<std::pair<int, int>> ScreenSetup::GetModeSizes()
{
    // The sizes come in the order of the mode list, so a position in the result is also a mode
    // index. Before a device exists the result is empty.
    EnumerateModes();
    std::vector<std::pair<int, int>> sizes;
    for (const DisplayMode& mode : modeList.modes)
        sizes.emplace_back(mode.width, mode.height);
    return sizes;
}

int ScreenSetup::FindBestModeIndex(int width, int height, bool isFullscreen) const
{
    // The leading :: reaches the free function, whose name the member hides here.
    return ::FindBestModeIndex(modeList, width, height, isFullscreen);
}

int ScreenSetup::ChooseRefreshRate(int index, int preferredRefreshRate) const
{
    return ::ChooseRefreshRate(modeList, index, preferredRefreshRate);
}

RectT<int> ScreenSetup::GetTargetMonitorRect() const
{
    const int count = GetDisplayCount();
    // With no displays in the table, the desktop mode stands in as a monitor at 0,0.
    if (count == 0)
        return RectT<int>(0, 0, modeList.desktopWidth, modeList.desktopHeight);
    // The command line comes first, then the stored choice, then the primary display; a negative
    // value passes the decision on.
    int index = GetScreenSettings().monitorIndex;
    if (index < 0)
        index = PlayerPrefsGetIntRegistry("KavriSelectMonitor", -1);
    if (index < 0)
        index = GetPrimaryDisplayIndex();
    // A stored choice may name a monitor that has since been removed: index 5 with two displays
    // becomes 1.
    index = std::clamp(index, 0, count - 1);
    const DisplayInfo& display = *GetDisplayInfo(index);
    return RectT<int>(display.x, display.y, display.width, display.height);
}

uint32_t ScreenSetup::WindowedStyle() const
{
    const ScreenSettings& settings = GetScreenSettings();
    return settings.hasPlayerSettings && settings.resizableWindow ? kResizableWindowStyle : kFixedWindowStyle;
}

void ScreenSetup::UpdateWindowStyle(bool isFullscreen)
{
    // The resizing bits are cleared first so that none survive from an earlier style;
    // WindowedStyle can bring them back below.
    uint32_t style = static_cast<uint32_t>(GetWindowLongPtr(window, GWL_STYLE)) & ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    if (!isFullscreen && !GetScreenSettings().popupWindow)
        style = (style & ~WS_POPUP) | WindowedStyle();
    else
        style = (style & ~WindowedStyle()) | WS_POPUP;
    // Overrides whatever was chosen above, windowed or full screen.
    if (forcedBorderless)
        style = WS_POPUP | WS_VISIBLE;
    SetWindowLongPtr(window, GWL_STYLE, static_cast<intptr_t>(style));
}

void ScreenSetup::SetWindowPlacement(int width, int height, bool isFullscreen, bool useDesktopRect)
{
    // With useDesktopRect the window is placed on the desktop area at 0,0 rather than on the
    // chosen monitor.
    const RectT<int> area =
        useDesktopRect ? RectT<int>(0, 0, modeList.desktopWidth, modeList.desktopHeight) : GetTargetMonitorRect();
    // Full screen on the chosen monitor covers its whole area and ignores the width and height
    // passed in; the other cases use them as the client size.
    RECT outer = isFullscreen && !useDesktopRect ? RECT{0, 0, area.width, area.height} : RECT{0, 0, width, height};
    // Grows the client size by the frame that the window's present style needs, so
    // UpdateWindowStyle has to run before this.
    AdjustWindowRectEx(outer, static_cast<uint32_t>(GetWindowLongPtr(window, GWL_STYLE)), false, 0);
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    int x, y;
    // Centred on the monitor if it fits: an outer size of 816x639 on 1920x1080 at 0,0 goes to
    // 552,220. A window too large for the monitor is centred on the whole virtual desktop instead.
    if (isFullscreen || (outerWidth <= area.width && outerHeight <= area.height))
    {
        x = area.x + (area.width - outerWidth) / 2;
        y = area.y + (area.height - outerHeight) / 2;
    }
    else
    {
        x = virtualX + (virtualWidth - outerWidth) / 2;
        y = virtualY + (virtualHeight - outerHeight) / 2;
    }
    const ScreenSettings& settings = GetScreenSettings();
    // Full screen stays above other windows unless the game is to be visible in the background; a
    // window gives up the topmost place it may have had.
    HWND order = !isFullscreen ? HWND_NOTOPMOST : settings.visibleInBackground ? HWND_TOP : HWND_TOPMOST;
    const UINT flags = SWP_NOCOPYBITS | SWP_NOACTIVATE | (settings.remoteScreen ? SWP_HIDEWINDOW : SWP_SHOWWINDOW);
    // A minimised window is restored before it takes the full-screen rectangle.
    if (isFullscreen && IsIconic(window))
        ShowWindow(window, SW_SHOWNORMAL);
    SetWindowPos(window, order, x, y, outerWidth, outerHeight, flags);
}

void ScreenSetup::ApplyWindowMode(bool wasFullscreen, bool isFullscreen, bool useDesktopRect, int width, int height,
                                  uint32_t flags)
{
    // Nothing to do when mode and size are unchanged, unless forced. The comparison uses the
    // recorded size, so callers must not record the new one before this call.
    if (isFullscreen == wasFullscreen && width == currentWidth && height == currentHeight &&
        (flags & kWindowModeForce) == 0)
        return;
    if (!isFullscreen)
    {
        width = std::min(width, virtualWidth);
        height = std::min(height, virtualHeight);
    }
    // The style comes before the placement, which computes the frame from it.
    if ((flags & kWindowModeUpdateStyle) != 0)
        UpdateWindowStyle(isFullscreen);
    // Full screen needs both placement flags, a window only the first. While the user drags the
    // border the window is not placed, since that would work against the drag.
    if ((flags & kWindowModePlace) != 0 &&
        ((isFullscreen && (flags & kWindowModePlaceFullscreen) != 0) || (!isFullscreen && !userResizeInProgress)))
        SetWindowPlacement(width, height, isFullscreen, useDesktopRect);
    // A remote screen keeps its window hidden, so it must not take the focus.
    if (!GetScreenSettings().remoteScreen)
        SetForegroundWindow(window);
}

// Resizes without touching the graphics device or the mode list. During a user's resize the window
// is not placed, but the style and the recorded size are still updated.
bool ScreenSetup::SetWindowedSize(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width != currentWidth || height != currentHeight)
    {
        UpdateWindowStyle(false);
        if (!userResizeInProgress)
            SetWindowPlacement(std::min(width, virtualWidth), std::min(height, virtualHeight), false, false);
        if (!GetScreenSettings().remoteScreen)
            SetForegroundWindow(window);
    }
    currentWidth = width;
    currentHeight = height;
    return true;
}

// Tries one mode. Width and height are changed to the size actually tried, and the caller sees
// them. The window and the recorded state are changed before the graphics path reports its result,
// so a failed attempt leaves them changed; wasFullscreen therefore comes from the caller, who read
// it before the first attempt.
bool ScreenSetup::SwitchAttempt(ScreenSwitchPath path, int index, int& width, int& height, bool isFullscreen,
                                bool exclusive, bool isStereo, int preferredRefreshRate, const RectT<int>& monitor,
                                bool wasFullscreen, int surfaceParams[4])
{
    // The index can lie outside the list, for instance when no modes were listed.
    const bool haveMode = index >= 0 && index < static_cast<int>(modeList.modes.size());
    // Without exclusive mode the display keeps its resolution, so the request is only cut to what
    // the monitor or virtual desktop can hold. Exclusive mode takes the exact size of the listed
    // mode and fails without one.
    if (!exclusive)
    {
        width = std::min(width, isFullscreen ? monitor.width : virtualWidth);
        height = std::min(height, isFullscreen ? monitor.height : virtualHeight);
    }
    else
    {
        if (!haveMode)
            return false;
        width = modeList.modes[index].width;
        height = modeList.modes[index].height;
    }
    // A window is never empty, whatever the request or the monitor table says.
    width = std::max(width, 1);
    height = std::max(height, 1);

    backBufferWidth = width;
    backBufferHeight = height;
    viewport.Set(0, 0, width, height);
    scaleX = scaleY = 1.0f;
    // Borderless full screen: the back buffer covers the monitor and the game's image is fitted
    // inside. A 1280x720 game on a 1920x1200 monitor has a 1920x1200 back buffer, while the
    // current size recorded below is 1280x720.
    if (isFullscreen && !exclusive)
    {
        backBufferWidth = std::max(monitor.width, 1);
        backBufferHeight = std::max(monitor.height, 1);
        const Letterbox box = ComputeLetterbox(backBufferWidth, backBufferHeight, width, height);
        viewport.Set(box.x, box.y, box.width, box.height);
        scaleX = box.scaleX;
        scaleY = box.scaleY;
    }
    // An exclusive switch is passed on as useDesktopRect, so its window gets the mode's size
    // instead of the monitor's.
    ApplyWindowMode(wasFullscreen, isFullscreen, exclusive, backBufferWidth, backBufferHeight,
                    kWindowModePlace | kWindowModePlaceFullscreen | kWindowModeUpdateStyle);
    // Recorded only now, because ApplyWindowMode compares against the previous size.
    fullscreen = isFullscreen;
    currentWidth = width;
    currentHeight = height;
    stereo = isStereo;

    switch (path)
    {
        case kScreenSwitchOpenGL:
        {
            bool accepted = false;
            if (haveMode)
            {
                const DisplayMode& mode = modeList.modes[index];
                const int rate = ChooseRefreshRate(index, preferredRefreshRate);
                DEVMODE test;
                // An unknown rate leaves the frequency flag out, so the test does not insist on
                // the 0 stored below.
                test.dmFields =
                    DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | (rate != 0 ? uint32_t(DM_DISPLAYFREQUENCY) : 0u);
                test.dmPelsWidth = mode.width;
                test.dmPelsHeight = mode.height;
                test.dmBitsPerPel = 32;
                test.dmDisplayFrequency = rate;
                // Only a test: the display mode stays as it is, and the answer decides whether
                // this attempt counts as a success.
                accepted = ChangeDisplaySettings(&test, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
            }
            // The buffer holds the game's image, so the game's size decides and sizes it: the
            // nearest listed mode may be larger than the game (a monitor that lists only its own
            // mode), which would leave the game drawn unscaled in a corner of the window.
            if (!isFullscreen || (backBufferWidth <= width && backBufferHeight <= height))
                offscreen.SwitchOff();
            else
                offscreen.Create(width, height, UsesLinearColorSpace(), OffscreenSampleCount(width, height));
            // The offscreen buffer is already switched or built at this point, even on a refusal;
            // the next attempt decides about it anew and replaces it if needed.
            return accepted;
        }
        case kScreenSwitchD3D9:
            // Direct3D 9 (the Winelib player): the device itself (behind its client) resizes the
            // window of its own it presents into and resets for the back buffer, with the quality
            // level's vertical sync and anti-aliasing; a failed reset leaves the device lost, which
            // the next frame recovers. Without that device the switch fails.
            if (!IsGfxDevice() || GetGfxDevice().GetRenderer() != kGfxRendererD3D9)
                return false;
            GetRealGfxDevice().SetCurrentWindowSize(backBufferWidth, backBufferHeight);
            return true;
        case kScreenSwitchD3D11:
            // Direct3D 11: the device sets its swap chain up for the window size the screen
            // manager gave it before the switch; fails where no device was made.
            return IsGfxDevice();
    }
    return false;
}

// Walks down the mode list from the best match and gives up one demand at a time, first stereo,
// then full screen. Starting at index 2 in stereo full screen, it tries 2, 1, 0 in stereo, 2, 1, 0
// without it, then index 2 once in a window: seven attempts before it returns false.
bool ScreenSetup::SwitchResolution(ScreenSwitchPath path, int width, int height, bool isFullscreen, bool exclusive,
                                   bool isStereo, int preferredRefreshRate, int surfaceParams[4])
{
    // Must come first: the search for the best index and the desktop fallback of the monitor
    // rectangle both read the mode list.
    EnumerateModes();
    const RectT<int> monitor = GetTargetMonitorRect();
    const bool wasFullscreen = fullscreen;
    // A size below 1 in either direction asks for the whole monitor.
    if (width < 1 || height < 1)
    {
        width = monitor.width;
        height = monitor.height;
    }
    // The other Direct3D switches do not depend on a listed mode. Index 0 gives them one attempt
    // for each set of demands, since the next step down falls below 0.
    int index = exclusive || path == kScreenSwitchOpenGL ? FindBestModeIndex(width, height, isFullscreen) : 0;
    const int startIndex = index;
    for (;;)
    {
        if (SwitchAttempt(path, index, width, height, isFullscreen, exclusive, isStereo, preferredRefreshRate, monitor,
                          wasFullscreen, surfaceParams))
            return true;
        // Names the size the attempt really used, since SwitchAttempt wrote it back.
        AddErrorMessage("Switching to resolution %dx%d failed, trying lower one", width, height);
        --index;
        // Below the first mode (or with no modes at all) the walk restarts with less asked of it.
        if (index < 0 || !isFullscreen)
        {
            // Each pass drops one demand, so the loop ends. In a window the lower modes are not
            // tried: a first failure without stereo is final.
            if (isStereo)
                isStereo = false;
            else if (isFullscreen)
                isFullscreen = false;
            else
            {
                AddErrorMessage("All resolution switches have failed");
                return false;
            }
            index = startIndex;
        }
    }
}
