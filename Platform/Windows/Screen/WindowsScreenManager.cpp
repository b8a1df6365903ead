#include "Platform/Windows/Screen/WindowsScreenManager.h"
#include "External/Win32/Cursor.h"
#include "External/Win32/Registry.h"
#include "External/Win32/Window.h"
#include "External/Win32/WindowSystem.h"
#include "Platform/Windows/Screen/Displays.h"
#include "Platform/Windows/Crash/ErrorMessages.h"
#include "Platform/Windows/Services/PlayerPrefs.h"
#include "Platform/Windows/Screen/ScreenSettings.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceOpenGL.h"
#include "Runtime/Rendering/Camera/RenderManager.h"

#include <algorithm>

namespace
{
// The screen manager whose offscreen back buffer the OpenGL device presents.
WindowsScreenManager* s_PresentingScreen = nullptr;

GfxDeviceRenderer CurrentRenderer() { return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNone; }

// The OpenGL window path also serves the null device (the only one that starts until the
// OpenGL device arrives): the main window is placed, styled and letterboxed the same way, with
// no context to set up, so a game runs in a real window of the size it asks for.
bool UsesGLWindowPath(GfxDeviceRenderer renderer, HWND window)
{
    return renderer == kGfxRendererOpenGL ||
           ((renderer == kGfxRendererNull || renderer == kGfxRendererNone) && window != nullptr);
}

[[noreturn]] void SwitchFailed(const char* format, int width, int height, bool fullscreen, int refreshRate)
{
    AddErrorMessage(format, width, height, fullscreen ? 1 : 0, refreshRate);
    FatalError("Couldn't switch to requested monitor resolution");
}
}

WindowsScreenManager* GetWindowsScreenManagerPtr() { return dynamic_cast<WindowsScreenManager*>(&GetScreenManager()); }

WindowsScreenManager& GetWindowsScreenManager() { return *GetWindowsScreenManagerPtr(); }

bool WindowsScreenManager::IsWindowVisible() const
{
    return m_Setup.window == nullptr || ::IsWindowVisible(m_Setup.window);
}

void WindowsScreenManager::UpdateCursorInsideWindow()
{
    bool inside = false;
    HWND window = m_Setup.window;
    int x = 0, y = 0;
    RECT frame{};
    if (window != nullptr && ::IsWindowVisible(window) && GetCursorPos(x, y) && GetWindowRect(window, frame))
    {
        const int clientX = x - frame.left, clientY = y - frame.top;
        inside = IsFullscreen() ? m_Setup.viewport.Contains(clientX, clientY)
                                : clientX >= 0 && clientX < GetWidth() && clientY >= 0 && clientY < GetHeight();
    }
    SetCursorInsideWindow(inside);
}

WindowsScreenManager::WindowsScreenManager()
{
    s_PresentingScreen = this;
    OpenGLPresentHooks hooks;
    hooks.presentOffscreen = [] {
        if (s_PresentingScreen != nullptr)
            s_PresentingScreen->PresentOffscreen();
    };
    SetOpenGLPresentHooks(hooks);
}

WindowsScreenManager::~WindowsScreenManager()
{
    if (CurrentRenderer() == kGfxRendererOpenGL)
    {
        GetGfxDevice().FinishRendering();
        GetGfxDevice().AcquireThreadOwnership();
        ReleaseOffscreenBuffer();
        GetGfxDevice().ReleaseThreadOwnership();
        DestroyOpenGLWindowContext();
    }
    if (s_PresentingScreen == this)
    {
        s_PresentingScreen = nullptr;
        SetOpenGLPresentHooks(OpenGLPresentHooks());
    }
}

void WindowsScreenManager::ReleaseOffscreenBuffer()
{
    if (!AreOffscreenGLFunctionsLoaded())
        return;
    const bool wasActive = m_Setup.offscreen.active;
    m_Setup.offscreen.Destroy();
    m_Setup.offscreen.active = wasActive; // still wanted: BuildOffscreenBuffer makes it again
    SetOpenGLScreenFramebuffer(0);
    LoadOffscreenGLFunctions(nullptr);
}

void WindowsScreenManager::BuildOffscreenBuffer()
{
    GetGfxDevice().AcquireThreadOwnership();
    if (!LoadOffscreenGLFunctions(&GetOpenGLProcAddress))
        printf_console_warning("Screen: the OpenGL driver lacks framebuffer objects; full screen is not scaled\n");
    m_Setup.offscreen.Recreate();
    SetOpenGLScreenFramebuffer(GetScreenFramebuffer());
    GetGfxDevice().ReleaseThreadOwnership();
}

bool WindowsScreenManager::ApplyRequestedResolution()
{
    bool applied = false;
    if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
    {
        SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestedFullscreen == 1, m_RequestedRefreshRate);
        ClearRequests();
        applied = true;
    }
    if (m_RequestedFullscreen != -1)
    {
        SetFullscreenImmediate(m_RequestedFullscreen == 1);
        m_RequestedFullscreen = -1;
        applied = true;
    }
    return applied;
}

bool WindowsScreenManager::SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate)
{
    const ScreenSettings& settings = GetScreenSettings();
    bool stereo = false;
    if (DeviceSupportsStereo() && settings.stereoscopic3D)
        stereo = PlayerPrefsGetIntRegistry("Screenmanager Stereo 3D", 1) != 0;

    m_SwitchInProgress = true;
    const bool wasFullscreen = IsFullscreen();
    // The window's surfaces change with it: no render texture survives a switch.
    ApplyDeviceResetFlags(kGfxResetReleaseRenderTextures);
    int params[4] = {4, 4, 4, 0};
    if (IsGfxDevice())
        GetGfxDevice().SetCurrentWindowSize(width, height);

    const GfxDeviceRenderer renderer = CurrentRenderer();
    if (renderer == kGfxRendererD3D9 || renderer == kGfxRendererD3D11)
    {
        GfxDevice& device = GetGfxDevice();
        device.AcquireThreadOwnership();
        device.ResetDynamicResources();
        const bool d3d9 = renderer == kGfxRendererD3D9;
        const bool exclusive =
            fullscreen && (d3d9 ? settings.d3d9FullscreenMode != 1 : settings.d3d11FullscreenMode == 0);
        const bool switched = m_Setup.SwitchResolution(d3d9 ? kScreenSwitchD3D9 : kScreenSwitchD3D11, width, height,
                                                       fullscreen, exclusive, stereo, refreshRate, params);
        device.ReleaseThreadOwnership();
        if (!switched)
            SwitchFailed(d3d9 ? "Screen: could not switch resolution (%ix%i fs=%i hz=%i)"
                              : "Screen: DX11 could not switch resolution (%ix%i fs=%i hz=%i)",
                         width, height, fullscreen, refreshRate);
    }
    else if (UsesGLWindowPath(renderer, m_Setup.window))
    {
        const bool realDevice = renderer == kGfxRendererOpenGL;
        if (realDevice)
        {
            GetGfxDevice().AcquireThreadOwnership();
            // The window's context is made again below and a framebuffer lives only in the
            // context that made it: the former buffer goes now, in its own context, and the
            // switch only records what it wants until the new context exists.
            ReleaseOffscreenBuffer();
        }
        const bool switched = m_Setup.SwitchResolution(kScreenSwitchOpenGL, width, height, fullscreen, false, stereo,
                                                       refreshRate, params);
        if (realDevice)
            GetGfxDevice().ReleaseThreadOwnership();
        if (!switched)
            SwitchFailed("Screen: could not switch resolution (%ix%i fs=%i hz=%i)", width, height, fullscreen,
                         refreshRate);
        if (realDevice)
        {
            GetGfxDevice().FinishRendering();
            // The window's context, with the sample count the window got: the quality level's
            // anti-aliasing, unless the game draws into the offscreen buffer, which carries it.
            const int samples = m_Setup.offscreen.active ? 1 : GetPresentAntiAliasing();
            int glSamples = 0;
            if (!SetupOpenGLWindowContext(m_Setup.window, width, height, samples, glSamples))
            {
                AddErrorMessage("Screen: could not setup GL for resolution (%ix%i fs=%i hz=%i window=%i)", width,
                                height, fullscreen ? 1 : 0, refreshRate, m_Setup.window != nullptr ? 1 : 0);
                FatalError("Couldn't setup OpenGL for the requested monitor resolution");
            }
            params[3] = glSamples;
            BuildOffscreenBuffer();
        }
    }
    else if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES30)
    {
        m_Setup.SetWindowedSize(width, height);
        // OpenGL ES: the window's own EGL surface follows the window's size; the device and the
        // cameras take the new size below (ApplyResolutionToEngine).
    }
    else if (renderer != kGfxRendererNull && renderer != kGfxRendererNone)
    {
        ErrorString("Unknown graphics device?");
    }

    if (IsGfxDevice())
        GetGfxDevice().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    if (IsFullscreen() != wasFullscreen && m_Setup.window != nullptr)
        SetForegroundWindow(m_Setup.window);
    ApplyResolutionToEngine(GetWidth(), GetHeight(), IsFullscreen(), params);
    SetShowCursor(m_ShowCursorRequested);
    m_SwitchInProgress = false;
    return true;
}

void WindowsScreenManager::ApplyResolutionToEngine(int width, int height, bool fullscreen, const int[4])
{
    if (IsGfxDevice())
    {
        GetGfxDevice().InvalidateState();
        GetGfxDevice().SetCurrentWindowSize(width, height);
    }
    // The cameras' viewports, their aspect and screenshots follow the new size.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
    GetRenderManager().SetStereoscopic(IsStereoscopic3D());
    PlayerPrefsSetIntRegistry("Screenmanager Resolution Width", width);
    PlayerPrefsSetIntRegistry("Screenmanager Resolution Height", height);
    PlayerPrefsSetIntRegistry("Screenmanager Is Fullscreen mode", fullscreen ? 1 : 0);
}

std::vector<Resolution> WindowsScreenManager::GetResolutions(int preferredRefreshRate)
{
    m_Setup.EnumerateModes();
    std::vector<Resolution> resolutions;
    for (size_t i = 0; i < m_Setup.modeList.modes.size(); ++i)
    {
        const DisplayMode& mode = m_Setup.modeList.modes[i];
        resolutions.push_back(
            {mode.width, mode.height, m_Setup.ChooseRefreshRate(static_cast<int>(i), preferredRefreshRate)});
    }
    return resolutions;
}

Resolution WindowsScreenManager::GetCurrentResolution()
{
    const DisplayModeList& list = m_Setup.modeList;
    if (IsFullscreen())
        return Resolution{m_Setup.currentWidth, m_Setup.currentHeight, list.desktopRefreshRate};
    return Resolution{list.desktopWidth, list.desktopHeight, list.desktopRefreshRate};
}

void WindowsScreenManager::SetShowCursor(bool show)
{
    m_ShowCursorRequested = show;
    const bool visible = show || (!IsFullscreen() && !m_CursorInsideWindow);
    if (visible != m_CursorShown)
    {
        ShowCursor(visible);
        m_CursorShown = visible;
    }
}

void WindowsScreenManager::SetCursorLockMode(int mode)
{
    m_CursorLockMode = m_IsFocused ? mode : kCursorLockNone;
    RECT window{};
    switch (m_CursorLockMode)
    {
        case kCursorLockNone: ClipCursor(m_Setup.window, nullptr); break;
        case kCursorLocked:
            if (GetWindowRect(m_Setup.window, window))
            {
                const int x = (window.left + window.right) / 2;
                const int y = (window.top + window.bottom) / 2;
                SetCursorPos(x, y);
                const RECT point{x, y, x + 1, y + 1};
                ClipCursor(m_Setup.window, &point);
            }
            break;
        case kCursorConfined:
            if (GetWindowRect(m_Setup.window, window))
                ClipCursor(m_Setup.window, &window);
            break;
        default: break;
    }
}

void WindowsScreenManager::SetWindow(HWND window)
{
    if (CurrentRenderer() == kGfxRendererOpenGL)
        GetGfxDevice().FinishRendering();
    m_Setup.SetWindow(window);
    // Typed text and the input method reach the main window from now on.
    if (auto setTextInput = GetWindowSystemBackend().setTextInput)
        setTextInput(window, window != nullptr);
}

bool WindowsScreenManager::OnWindowResized(int width, int height)
{
    const GfxDeviceRenderer renderer = CurrentRenderer();
    if (renderer == kGfxRendererD3D11)
    {
        if (!IsFullscreen())
            GetGfxDevice().SetCurrentWindowSize(width, height);
        GetGfxDevice().AcquireThreadOwnership();
        // Direct3D 11: the device resizes its swap chain for the window (the back-end is not
        // built yet).
        GetGfxDevice().ReleaseThreadOwnership();
        if (IsFullscreen())
            return true;
    }
    else if (UsesGLWindowPath(renderer, m_Setup.window))
    {
        if (IsFullscreen())
        {
            // The window covers the monitor (its own placement resizes it too) and the game keeps
            // its resolution, so Screen.width and height, the cameras and the screenshots go on
            // agreeing with what is drawn: only the letterbox the game is stretched into follows
            // the window's new size.
            m_Setup.backBufferWidth = std::max(width, 1);
            m_Setup.backBufferHeight = std::max(height, 1);
            const Letterbox box = ComputeLetterbox(m_Setup.backBufferWidth, m_Setup.backBufferHeight,
                                                   m_Setup.currentWidth, m_Setup.currentHeight);
            m_Setup.viewport.Set(box.x, box.y, box.width, box.height);
            m_Setup.scaleX = box.scaleX;
            m_Setup.scaleY = box.scaleY;
            return true;
        }
        if (IsGfxDevice())
            GetGfxDevice().SetCurrentWindowSize(width, height);
    }
    else
    {
        if (m_SwitchInProgress || IsFullscreen())
            return false;
        return SetResolutionImmediate(width, height, false, GetCurrentResolution().refreshRate);
    }
    m_Setup.SetClientSize(width, height);
    const int params[4] = {-1, -1, -1, -1};
    ApplyResolutionToEngine(width, height, false, params);
    return true;
}

bool WindowsScreenManager::EnterBorderlessMultiDisplay()
{
    if (!m_Setup.forcedBorderless)
    {
        m_Setup.forcedBorderless = true;
        const DisplayInfo* first = GetDisplayInfo(0);
        m_Setup.forcedBorderless = first != nullptr && SetResolutionImmediate(first->width, first->height, false, 0);
    }
    return m_Setup.forcedBorderless;
}

void WindowsScreenManager::PresentOffscreen()
{
    m_Setup.offscreen.Present(m_Setup.currentWidth, m_Setup.currentHeight, m_Setup.viewport);
}

bool WindowsScreenManager::ApplyStartupResolution()
{
    const ScreenSettings& settings = GetScreenSettings();
    int width = PlayerPrefsGetIntRegistry("Screenmanager Resolution Width", settings.defaultScreenWidth);
    int height = PlayerPrefsGetIntRegistry("Screenmanager Resolution Height", settings.defaultScreenHeight);
    const bool fullscreen =
        PlayerPrefsGetIntRegistry("Screenmanager Is Fullscreen mode", settings.defaultIsFullScreen ? 1 : 0) != 0;
    // A full-screen run with no stored size (the first one) takes the desktop's own mode when
    // the game asks for the native resolution.
    const bool sizeStored = PlayerPrefsHasKeyRegistry("Screenmanager Resolution Width") &&
                            PlayerPrefsHasKeyRegistry("Screenmanager Resolution Height");
    if (fullscreen && !sizeStored && settings.defaultIsNativeResolution)
    {
        const DisplayModeList& modes = m_Setup.modeList;
        if (modes.desktopWidth > 0 && modes.desktopHeight > 0)
        {
            width = modes.desktopWidth;
            height = modes.desktopHeight;
        }
    }
    if (width < 1 || height < 1)
    {
        printf_console_warning("Ignoring the stored resolution %ix%i; using %ix%i\n", width, height,
                               settings.defaultScreenWidth, settings.defaultScreenHeight);
        width = settings.defaultScreenWidth;
        height = settings.defaultScreenHeight;
    }
    else if (sizeStored && (width != settings.defaultScreenWidth || height != settings.defaultScreenHeight))
    {
        // The last run's size (or the command line's, which is stored first) wins over the
        // game's: said, so a game maker who changed the default knows why the window did not.
        printf_console("Using the window size %ix%i saved in this game's preferences, not the game's default "
                       "%ix%i: -screen-width and -screen-height set and save another; deleting the preferences "
                       "(under %s) brings back the default\n",
                       width, height, settings.defaultScreenWidth, settings.defaultScreenHeight,
                       RegistryRootFolder().c_str());
    }
    return SetResolutionImmediate(width, height, fullscreen, 0);
}
