#pragma once
// The window-system half of the screen manager: the main window's handle and size, the display
// modes the game may use, the desktop and virtual-screen metrics, the window's styles and
// placement for windowed and full-screen play, and SwitchResolution, which changes the
// resolution and falls back to lower modes, then without stereo, then windowed, when a switch
// fails. With OpenGL, full screen is a borderless window covering the monitor, and a smaller
// game renders into the offscreen back buffer that is stretched into the letterbox.
#include <cstdint>
#include <utility>
#include <vector>
#include "External/Win32/WindowMessages.h"
#include "Platform/Windows/Screen/DisplayModes.h"
#include "Platform/Windows/Screen/ScreenOffscreenBuffer.h"
#include "Runtime/Foundation/Math/Rect.h"

enum ScreenSwitchPath
{
    kScreenSwitchOpenGL = 0,
    kScreenSwitchD3D9 = 1,
    kScreenSwitchD3D11 = 2
};

// Whether the graphics device can show stereoscopic 3D. No device built so far reports it (a
// capability of the Direct3D 11 back-end), so the answer is no.
bool DeviceSupportsStereo();

// Frame styles: resizable with the player settings' resizableWindow, else fixed.
enum : uint32_t
{
    kResizableWindowStyle = 0x00CF0000, // WS_OVERLAPPEDWINDOW
    kFixedWindowStyle = 0x00CA0000      // WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX
};

// ApplyWindowMode flags.
enum : uint32_t
{
    kWindowModePlace = 1,
    kWindowModePlaceFullscreen = 2,
    kWindowModeUpdateStyle = 4,
    kWindowModeForce = 8
};

struct ScreenSetup
{
    DisplayModeList modeList; // modes sorted; desktop size and rate
    HWND window = nullptr;
    bool modesEnumerated = false;
    int virtualX = 0, virtualY = 0, virtualWidth = 0, virtualHeight = 0;
    int currentWidth = 0, backBufferWidth = 0, currentHeight = 0, backBufferHeight = 0;
    bool fullscreen = false, stereo = false, forcedBorderless = false;
    RectT<int> viewport;                // the letterbox inside the back buffer
    float scaleX = 1.0f, scaleY = 1.0f; // game pixels per back-buffer pixel
    ScreenOffscreenBuffer offscreen;
    bool userResizeInProgress = false; // set by the window procedure while the user drags

    // Reads the virtual screen and the desktop mode.
    ScreenSetup();
    ~ScreenSetup();
    ScreenSetup(const ScreenSetup&) = delete;
    ScreenSetup& operator=(const ScreenSetup&) = delete;

    void SetWindow(HWND newWindow);
    void SetClientSize(int width, int height);

    // Enumerates once a graphics device exists: every mode of the primary monitor at least
    // 512 x 384 with more than 14 bits of colour that the display accepts; the desktop's mode
    // when none qualifies.
    void EnumerateModes();
    std::vector<std::pair<int, int>> GetModeSizes();
    int FindBestModeIndex(int width, int height, bool isFullscreen) const;
    int ChooseRefreshRate(int index, int preferredRefreshRate) const;
    // The chosen monitor's rectangle: the "monitor" option, else the preference
    // "KavriSelectMonitor", else the primary display, clamped into the display table.
    RectT<int> GetTargetMonitorRect() const;

    uint32_t WindowedStyle() const;
    void UpdateWindowStyle(bool isFullscreen);
    void SetWindowPlacement(int width, int height, bool isFullscreen, bool useDesktopRect);
    void ApplyWindowMode(bool wasFullscreen, bool isFullscreen, bool useDesktopRect, int width, int height,
                         uint32_t flags);
    // The OpenGL ES paths: the window takes the size (clamped to the virtual screen).
    bool SetWindowedSize(int width, int height);

    // Sizes below 1 stand for the monitor's size, so a bad request never makes an empty window.
    bool SwitchResolution(ScreenSwitchPath path, int width, int height, bool isFullscreen, bool exclusive,
                          bool isStereo, int preferredRefreshRate, int surfaceParams[4]);

private:
    void ReadDesktopMode();
    bool SwitchAttempt(ScreenSwitchPath path, int index, int& width, int& height, bool isFullscreen, bool exclusive,
                       bool isStereo, int preferredRefreshRate, const RectT<int>& monitor, bool wasFullscreen,
                       int surfaceParams[4]);
};
