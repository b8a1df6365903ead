#pragma once
// The screen manager: the one object that answers for the screen (size, full screen, refresh
// rate, the resolutions on offer, the cursor's visibility and lock, the DPI) and holds the
// resolution changes scripts request until the frame applies them, once per frame. This is the
// platform-independent base with the request bookkeeping and neutral defaults; the platform's
// screen manager (Platform/Windows: WindowsScreenManager) derives from it and drives the window
// and the display mode.
//
// The frame, the pause and the quit path call it through GetScreenManager, which always
// answers: with the platform's screen manager between CreateScreenManager (engine
// initialisation without graphics) and DestroyScreenManager (engine shutdown), otherwise with a
// base object, which stands for a screen that is absent (its own size and state, nothing shown).
//
// For a device that presents through a blit (GraphicsCaps::usesBlitToPresent) the screen also
// owns the copy pass the device draws the frame into the window with: the built-in shader
// "Internal-BlitCopy.shader" in a material whose main texture stands for the screen at its
// current size. Both objects are made on first use, hidden and never unloaded, and destroyed
// by DestroyScreenManager.
// Main thread only.
#include <vector>

class ChannelAssigns;

struct Resolution
{
    int width = 0;
    int height = 0;
    int refreshRate = 0; // hertz; 0 = the display's default
};

// Cursor lock modes.
enum CursorLockMode
{
    kCursorLockNone = 0,
    kCursorLocked = 1,
    kCursorConfined = 2
};

class ScreenManager
{
public:
    ScreenManager() = default;
    virtual ~ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Stores the request (applied by the frame's ApplyRequestedResolution).
    virtual void RequestResolution(int width, int height, bool fullscreen, int preferredRefreshRate);
    // Applies the pending requests; false when there were none.
    virtual bool ApplyRequestedResolution();
    // The base takes the size and full-screen state as its own and succeeds.
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate);
    virtual std::vector<Resolution> GetResolutions(int preferredRefreshRate);
    virtual Resolution QueryCurrentResolution() { return GetCurrentResolution(); }
    virtual Resolution GetCurrentResolution() { return Resolution{GetWidth(), GetHeight(), 0}; }
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool show) {}
    virtual int GetCursorLockMode() const { return kCursorLockNone; }
    virtual void SetCursorLockMode(int mode) {}
    virtual bool GetPlatformFlag() const { return true; }
    virtual void SetPlatformFlag(bool) {}
    virtual int GetSleepTimeout() const { return 0; }
    virtual void SetSleepTimeout(int) {}
    virtual bool GetReportedFocus() const { return true; }
    virtual void SetReportedFocus(bool) {}
    // The frame's window step (not in batch mode): whether the mouse is over the game area,
    // told to SetCursorInsideWindow. A screen without a window has nothing to test.
    virtual void UpdateCursorInsideWindow() {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    virtual void SetCursorInsideWindow(bool inside);
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullscreen() const { return m_Fullscreen; }
    virtual bool IsStereoscopic3D() const { return false; }
    virtual bool IsBorderlessMultiDisplay() const { return false; }
    virtual void SetOrientation(int orientation) { m_RequestedOrientation = orientation; }
    virtual int GetOrientation() const { return m_Orientation; }
    virtual void SetActualOrientation(int orientation) { m_Orientation = orientation; }
    // Each size rounded to the nearest whole pixel (adding 0.5, truncating toward zero).
    virtual void SetSizeFromFloats(float width, float height);
    // Bits: 1 portrait, 2 portrait upside down, 4 landscape left, 8 landscape right.
    virtual void SetAllowedAutorotation(int bits, bool allow);
    // Whether the screen's window shows (the frame presents only then); the base: it does.
    virtual bool IsWindowVisible() const { return true; }

    // Requests full screen on or off when that differs from what is pending or current.
    void RequestFullscreen(bool fullscreen);
    // Switches full screen at the current resolution when that differs from the current state.
    void SetFullscreenImmediate(bool fullscreen);
    // Losing the focus also unlocks the cursor.
    void SetIsFocused(bool focused);
    bool IsFocused() const { return m_IsFocused; }
    int GetAllowedAutorotation() const { return m_AllowedAutorotation; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    bool HasPendingRequest() const;

    // Activates pass 0 of the screen's copy material, its main texture sized as the screen now
    // is (texel size the reciprocals, 0 for an empty side), and returns the pass's channel
    // assignments for the device's present. Null, and the device presents without the copy, when
    // the built-in copy shader is missing (reported once) or its pass cannot be used.
    const ChannelAssigns* SetupBlitCopyPass();
    // Destroys the copy pass's objects (the next SetupBlitCopyPass makes them again).
    void ReleaseBlitCopyPass();

protected:
    void ClearRequests();

    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    int m_RequestedFullscreen = -1; // -1, 0 or 1
    int m_RequestedRefreshRate = -1;
    bool m_IsFocused = true;
    bool m_CursorInsideWindow = false;
    bool m_Fullscreen = false; // the base implementation's own state
    int m_Width = 0, m_Height = 0;
    int m_AllowedAutorotation = 0;
    int m_Orientation = 1;
    int m_RequestedOrientation = 0;

private:
    // The copy pass's objects by instance ID (0 until made); whether the copy shader was found
    // missing (it is not looked for again).
    int m_BlitTextureID = 0;
    int m_BlitMaterialID = 0;
    bool m_BlitShaderMissing = false;
};

// Takes the platform's screen manager (PlatformServices::CreateScreenManager) during engine
// initialisation without graphics; nothing when one exists already.
void CreateScreenManager();
// Deletes the platform's screen manager at engine shutdown; GetScreenManager then answers with
// the base object again.
void DestroyScreenManager();
ScreenManager& GetScreenManager();
