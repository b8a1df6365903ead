#pragma once
// The player's screen manager: drives the main window and the display mode through its
// ScreenSetup and the graphics device. The platform table makes it (CreateScreenManager) when
// the engine initialises without graphics, and the player deletes it at shutdown. The frame
// calls ApplyRequestedResolution once per frame, so script requests take effect between frames;
// the window procedure calls OnWindowResized, SetIsFocused and SetFullscreenImmediate
// (Alt+Enter); start-up calls SetWindow once the main window exists and then
// ApplyStartupResolution.
#include "Platform/Windows/Screen/ScreenSetup.h"
#include "Runtime/Player/ScreenManager.h"

class WindowsScreenManager : public ScreenManager
{
public:
    // Becomes the screen the OpenGL device presents through (OpenGLPresentHooks).
    WindowsScreenManager();
    ~WindowsScreenManager() override;

    bool ApplyRequestedResolution() override;
    // Fails only through the fatal-error path (the player cannot run without a screen).
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override;
    std::vector<Resolution> GetResolutions(int preferredRefreshRate) override;
    // Full screen: the game's size; windowed: the desktop's size. Both with the desktop's rate.
    Resolution GetCurrentResolution() override;
    bool GetShowCursor() const override { return m_ShowCursorRequested; }
    // A hidden cursor is hidden only over the game area of a window, anywhere in full screen.
    void SetShowCursor(bool show) override;
    int GetCursorLockMode() const override { return m_CursorLockMode; }
    // 0 while the window has no focus; 1 holds the pointer at the window's centre, 2 inside it.
    void SetCursorLockMode(int mode) override;
    int GetWidth() const override { return m_Setup.currentWidth; }
    int GetHeight() const override { return m_Setup.currentHeight; }
    float GetDPI() const override { return 96.0f; }
    bool IsFullscreen() const override { return m_Setup.fullscreen; }
    bool IsStereoscopic3D() const override { return m_Setup.stereo; }
    bool IsBorderlessMultiDisplay() const override { return m_Setup.forcedBorderless; }
    // Without a main window there is nothing to hide the frame.
    bool IsWindowVisible() const override;
    // Inside: the mouse over the shown window's client area (windowed) or over the letterboxed
    // game in it (full screen), right and bottom edges excluded.
    void UpdateCursorInsideWindow() override;

    void SetWindow(HWND window);
    // The window procedure's resize; false when nothing was done.
    bool OnWindowResized(int width, int height);
    // Turns the main window into a borderless window at display 0's size, once.
    bool EnterBorderlessMultiDisplay();
    // Stretches the offscreen back buffer into the letterbox (the OpenGL present).
    void PresentOffscreen();
    // The start-up switch: the resolution and full-screen preferences (the player settings'
    // defaults when absent; a stored size below 1 falls back to them, then to the monitor).
    bool ApplyStartupResolution();
    // Sends the size to the device and writes it to the preferences.
    void ApplyResolutionToEngine(int width, int height, bool fullscreen, const int surfaceParams[4]);

    ScreenSetup& GetSetup() { return m_Setup; }
    const ScreenSetup& GetSetup() const { return m_Setup; }
    bool IsSwitchInProgress() const { return m_SwitchInProgress; }

private:
    // The OpenGL offscreen back buffer around a change of the window's context: released in
    // the context that made it (still wanted when it was active), then built in the new one
    // and handed to the device as its screen.
    void ReleaseOffscreenBuffer();
    void BuildOffscreenBuffer();

    ScreenSetup m_Setup;
    bool m_SwitchInProgress = false;
    bool m_ShowCursorRequested = true;
    bool m_CursorShown = true;
    int m_CursorLockMode = kCursorLockNone;
};

// The player's screen manager when it is this platform's (made by the platform table); null
// before engine initialisation, after shutdown, and in programs that did not install the table.
WindowsScreenManager* GetWindowsScreenManagerPtr();
// The same where it must exist.
WindowsScreenManager& GetWindowsScreenManager();
