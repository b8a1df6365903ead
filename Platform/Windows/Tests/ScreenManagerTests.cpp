// The screen manager on the headless back-end: script requests applied once per frame, the
// full-screen toggle, the letterbox of a scaled full screen, the fall-backs of a failed switch
// (modes the display refuses), bad sizes from the preferences, and the cursor's visibility and
// lock.
#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>
#include "External/Win32/Cursor.h"
#include "Platform/Windows/Crash/ErrorMessages.h"
#include "Platform/Windows/Tests/ScreenTestSupport.h"
#include "Runtime/Rendering/Camera/RenderManager.h"

namespace
{
class ScreenManagerTest : public ScreenTest
{
};

// The sizes of the failed attempts, in order, as the switch reports them.
std::vector<int> FailedWidths(const KavriStr& errorText)
{
    std::vector<int> widths;
    const KavriStr marker = "Switching to resolution ";
    for (size_t at = errorText.find(marker); at != KavriStr::npos; at = errorText.find(marker, at + 1))
        widths.push_back(std::atoi(errorText.c_str() + at + marker.size()));
    return widths;
}
} // namespace

TEST_F(ScreenManagerTest, AResolutionRequestWaitsForTheFrame)
{
    WindowsScreenManager& screen = StartScreen(800, 600);
    screen.RequestResolution(1280, 720, false, 0);
    EXPECT_EQ(screen.GetWidth(), 800); // the same frame still reads the old size
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_EQ(screen.GetWidth(), 1280);
    EXPECT_EQ(screen.GetHeight(), 720);
    RECT client{};
    GetClientRect(m_Window, client);
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 720);
    EXPECT_FALSE(screen.ApplyRequestedResolution()); // applied once
    EXPECT_EQ(PlayerPrefsGetIntRegistry("Screenmanager Resolution Width", 0), 1280);
    EXPECT_EQ(PlayerPrefsGetIntRegistry("Screenmanager Is Fullscreen mode", -1), 0);
}

TEST_F(ScreenManagerTest, FullScreenAloneSwitchesAtTheDesktopSizeAndTheSameValueRequestsNothing)
{
    WindowsScreenManager& screen = StartScreen(800, 600);
    screen.RequestFullscreen(false);
    EXPECT_FALSE(screen.HasPendingRequest());
    screen.RequestFullscreen(true);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_TRUE(screen.IsFullscreen());
    // Windowed, the current resolution is the desktop's, so the switch goes to 1920 x 1080.
    EXPECT_EQ(screen.GetWidth(), 1920);
    EXPECT_EQ(screen.GetHeight(), 1080);
    EXPECT_EQ(screen.GetCurrentResolution().width, 1920);
    EXPECT_EQ(static_cast<uint32_t>(GetWindowLongPtr(m_Window, GWL_STYLE)) & WS_POPUP, WS_POPUP);
    screen.SetFullscreenImmediate(false);
    EXPECT_FALSE(screen.IsFullscreen());
    EXPECT_EQ(static_cast<uint32_t>(GetWindowLongPtr(m_Window, GWL_STYLE)) & WS_POPUP, 0u);
}

TEST_F(ScreenManagerTest, ScaledFullScreenCoversTheMonitorAndLetterboxesTheGame)
{
    UseMonitors({TestMonitor("\\\\.\\DISPLAY1", 0, 0, 1920, 1200)}, {{1280, 720, 60, 32}, {1920, 1200, 60, 32}});
    WindowsScreenManager& screen = StartScreen(800, 600);
    screen.SetResolutionImmediate(1280, 720, true, 0);
    const ScreenSetup& setup = screen.GetSetup();
    EXPECT_EQ(setup.backBufferWidth, 1920);
    EXPECT_EQ(setup.backBufferHeight, 1200);
    EXPECT_EQ(setup.viewport.x, 0);
    EXPECT_EQ(setup.viewport.y, 60);
    EXPECT_EQ(setup.viewport.width, 1920);
    EXPECT_EQ(setup.viewport.height, 1080);
    EXPECT_NEAR(setup.scaleX, 0.6667f, 1e-4f);
    EXPECT_TRUE(setup.offscreen.active);
    RECT window{};
    GetWindowRect(m_Window, window);
    EXPECT_EQ(window.right - window.left, 1920);
    EXPECT_EQ(window.bottom - window.top, 1200);
    // The game's own size on the whole monitor needs no offscreen buffer.
    screen.SetResolutionImmediate(1920, 1200, true, 0);
    EXPECT_FALSE(screen.GetSetup().offscreen.active);
}

TEST_F(ScreenManagerTest, TheOffscreenBufferTakesTheGameSizeWhateverModesTheMonitorLists)
{
    // A monitor listing only its own mode: the nearest mode to the game is the monitor itself,
    // and the game is still drawn at its own size and stretched.
    UseMonitors({TestMonitor("\\\\.\\DISPLAY1", 0, 0, 800, 480)}, {{800, 480, 60, 32}});
    WindowsScreenManager& screen = StartScreen(640, 400);
    screen.SetResolutionImmediate(320, 240, true, 0);
    const ScreenSetup& setup = screen.GetSetup();
    EXPECT_TRUE(setup.offscreen.active);
    EXPECT_EQ(setup.offscreen.width, 320);
    EXPECT_EQ(setup.offscreen.height, 240);
    EXPECT_EQ(screen.GetWidth(), 320);
    EXPECT_EQ(setup.viewport.x, 80);
    EXPECT_EQ(setup.viewport.width, 640);
    EXPECT_EQ(setup.viewport.height, 480);
}

// The offscreen buffer carries the quality level's anti-aliasing (the window it is stretched into
// then needs none); without anti-aliasing it asks for one sample.
TEST_F(ScreenManagerTest, TheOffscreenBufferAsksForTheQualityLevelsSampleCount)
{
    const int previous = GetPresentAntiAliasing();
    const struct
    {
        int antiAliasing, samples;
    } cases[] = {{0, 1}, {2, 2}, {4, 4}, {8, 8}};
    WindowsScreenManager& screen = StartScreen(800, 600);
    for (const auto& c : cases)
    {
        SetPresentAntiAliasing(c.antiAliasing);
        screen.SetResolutionImmediate(1280, 720, true, 0);
        EXPECT_TRUE(screen.GetSetup().offscreen.active) << c.antiAliasing;
        EXPECT_EQ(screen.GetSetup().offscreen.requestedSamples, c.samples) << c.antiAliasing;
        screen.SetResolutionImmediate(800, 600, false, 0);
    }
    SetPresentAntiAliasing(previous);
}

// A resize of a window reaches the render manager, whose window rectangle the cameras' viewports
// and the screenshots are made from. In full screen the game keeps its resolution (the window
// covers the monitor): only the letterbox follows the window.
TEST_F(ScreenManagerTest, AWindowResizeGivesTheRenderManagerTheWindowSizeOrMovesTheLetterbox)
{
    const struct
    {
        bool fullscreen;
        int width, height;
        Rectf game;
        RectT<int> letterbox;
    } cases[] = {{false, 1024, 700, Rectf(0, 0, 1024, 700), RectT<int>()},
                 {true, 1600, 900, Rectf(0, 0, 1280, 720), RectT<int>(0, 0, 1600, 900)},
                 {true, 1600, 1200, Rectf(0, 0, 1280, 720), RectT<int>(0, 150, 1600, 900)}};
    WindowsScreenManager& screen = StartScreen(800, 600);
    for (const auto& c : cases)
    {
        screen.SetResolutionImmediate(1280, 720, c.fullscreen, 0);
        ASSERT_EQ(screen.IsFullscreen(), c.fullscreen);
        EXPECT_TRUE(screen.OnWindowResized(c.width, c.height)) << c.fullscreen;
        EXPECT_EQ(GetRenderManager().GetWindowRect(), c.game) << c.width << " x " << c.height;
        if (!c.fullscreen)
            continue;
        EXPECT_EQ(screen.GetWidth(), 1280);
        EXPECT_EQ(screen.GetSetup().viewport, c.letterbox) << c.width << " x " << c.height;
    }
}

TEST_F(ScreenManagerTest, BadSizesNeverMakeAnEmptyOrNegativeWindow)
{
    WindowsScreenManager& screen = StartScreen(800, 600);
    const int sizes[][2] = {{0, 0}, {-640, 480}, {640, -1}, {100000, 100000}};
    for (const auto& size : sizes)
    {
        screen.SetResolutionImmediate(size[0], size[1], false, -7);
        RECT client{};
        GetClientRect(m_Window, client);
        EXPECT_GE(client.right, 1) << size[0] << "x" << size[1];
        EXPECT_GE(client.bottom, 1) << size[0] << "x" << size[1];
        EXPECT_LE(client.right, 1920);
        EXPECT_LE(client.bottom, 1080);
        EXPECT_GE(screen.GetWidth(), 1);
        EXPECT_GE(screen.GetHeight(), 1);
    }
}

TEST_F(ScreenManagerTest, StartUpFallsBackToTheDefaultsForAStoredSizeBelowOne)
{
    GetScreenSettings().defaultScreenWidth = 1024;
    GetScreenSettings().defaultScreenHeight = 768;
    WindowsScreenManager& screen = StartScreen(640, 480);
    PlayerPrefsSetIntRegistry("Screenmanager Resolution Width", -300);
    PlayerPrefsSetIntRegistry("Screenmanager Resolution Height", 0);
    PlayerPrefsSetIntRegistry("Screenmanager Is Fullscreen mode", 0);
    EXPECT_TRUE(screen.ApplyStartupResolution());
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetHeight(), 768);
}

TEST_F(ScreenManagerTest, AFailedExclusiveSwitchWalksDownTheModesThenDropsStereoThenGoesWindowed)
{
    // The monitor (1024 x 768) offers only its two smaller modes; the mode list also holds two
    // larger ones, which the display refuses.
    UseMonitors({TestMonitor("\\\\.\\DISPLAY1", 0, 0, 1024, 768)}, {{800, 600, 60, 32}, {1024, 768, 60, 32}});
    StartScreen();
    ScreenSetup& setup = GetWindowsScreenManager().GetSetup();
    setup.modesEnumerated = true;
    setup.modeList.modes = {
        {800, 600, {{60, 32}}}, {1024, 768, {{60, 32}}}, {1280, 720, {{60, 32}}}, {1920, 1080, {{60, 32}}}};
    int params[4] = {};

    // Down the list from the mode asked for to the first the display accepts.
    ClearAccumulatedErrorText();
    EXPECT_TRUE(setup.SwitchResolution(kScreenSwitchOpenGL, 1920, 1080, true, true, false, 60, params));
    EXPECT_EQ(FailedWidths(GetAccumulatedErrorText()), (std::vector<int>{1920, 1280}));
    EXPECT_EQ(setup.currentWidth, 1024);
    EXPECT_EQ(setup.currentHeight, 768);

    // Nothing accepted: the walk with stereo, again without it, then one windowed try, then the end.
    setup.modeList.modes = {{1280, 720, {{60, 32}}}, {1920, 1080, {{60, 32}}}};
    ClearAccumulatedErrorText();
    EXPECT_FALSE(setup.SwitchResolution(kScreenSwitchOpenGL, 1920, 1080, true, true, true, 60, params));
    EXPECT_EQ(FailedWidths(GetAccumulatedErrorText()), (std::vector<int>{1920, 1280, 1920, 1280, 1920}));
    EXPECT_NE(GetAccumulatedErrorText().find("All resolution switches have failed"), KavriStr::npos);
    EXPECT_FALSE(setup.stereo);
    EXPECT_FALSE(setup.fullscreen);
    ClearAccumulatedErrorText();
}

TEST_F(ScreenManagerTest, AnEmptyModeListEndsTheSwitchInsteadOfLoopingForEver)
{
    StartScreen();
    ScreenSetup& setup = GetWindowsScreenManager().GetSetup();
    setup.modesEnumerated = true; // as before a graphics device exists: no modes
    setup.modeList.modes.clear();
    int params[4] = {};
    ClearAccumulatedErrorText();
    EXPECT_FALSE(setup.SwitchResolution(kScreenSwitchOpenGL, 1280, 720, true, false, false, 0, params));
    EXPECT_NE(GetAccumulatedErrorText().find("All resolution switches have failed"), KavriStr::npos);
    ClearAccumulatedErrorText();
}

TEST_F(ScreenManagerTest, AHiddenCursorShowsOutsideTheGameAreaOfAWindowOnly)
{
    WindowsScreenManager& screen = StartScreen();
    const int baseline = ShowCursor(true) - 1;
    ShowCursor(false);
    screen.SetCursorInsideWindow(true);
    screen.SetShowCursor(false);
    EXPECT_EQ(ShowCursor(true) - 1, baseline - 1); // hidden over the game area
    ShowCursor(false);
    screen.SetCursorInsideWindow(false);
    EXPECT_EQ(ShowCursor(true) - 1, baseline); // back outside it
    ShowCursor(false);
    screen.SetShowCursor(false); // repeats reach the system only on a change
    screen.SetShowCursor(false);
    EXPECT_EQ(ShowCursor(true) - 1, baseline);
    ShowCursor(false);
    screen.SetShowCursor(true);
}

TEST_F(ScreenManagerTest, TheFramesCursorTestFindsTheMouseOverTheGameArea)
{
    UseMonitors({TestMonitor("\\\\.\\DISPLAY1", 0, 0, 1920, 1200)}, {{1280, 720, 60, 32}, {1920, 1200, 60, 32}});
    WindowsScreenManager& screen = StartScreen(800, 600);
    const struct
    {
        const char* name;
        bool fullScreen;
        int x, y; // relative to the window's top-left corner
        bool inside;
    } cases[] = {
        {"windowed, top-left pixel", false, 0, 0, true},
        {"windowed, bottom-right pixel", false, 799, 599, true},
        {"windowed, right of the window", false, 800, 10, false},
        {"windowed, above the window", false, 10, -1, false},
        {"full screen, on the bar above the game", true, 10, 59, false},
        {"full screen, the game's first row", true, 10, 60, true},
        {"full screen, the game's last row", true, 10, 1139, true},
        {"full screen, on the bar below the game", true, 10, 1140, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            screen.SetResolutionImmediate(c.fullScreen ? 1280 : 800, c.fullScreen ? 720 : 600, c.fullScreen, 0));
        ShowWindow(m_Window, SW_SHOW);
        RECT window{};
        ASSERT_TRUE(GetWindowRect(m_Window, window));
        SetCursorPos(window.left + c.x, window.top + c.y);
        screen.UpdateCursorInsideWindow();
        EXPECT_EQ(screen.GetCursorInsideWindow(), c.inside);
    }
    // A hidden window has no game area under the mouse.
    ShowWindow(m_Window, SW_HIDE);
    screen.UpdateCursorInsideWindow();
    EXPECT_FALSE(screen.GetCursorInsideWindow());
}

TEST_F(ScreenManagerTest, LockingFollowsTheFocus)
{
    WindowsScreenManager& screen = StartScreen(800, 600);
    SetWindowPos(m_Window, HWND_TOP, 100, 50, 800, 600, 0);
    screen.SetCursorLockMode(kCursorLocked);
    RECT clip{};
    ASSERT_TRUE(GetClipCursor(clip));
    EXPECT_EQ(clip.left, 500);
    EXPECT_EQ(clip.top, 350);
    int x = 0, y = 0;
    GetCursorPos(x, y);
    EXPECT_EQ(x, 500);
    screen.SetCursorLockMode(kCursorConfined);
    ASSERT_TRUE(GetClipCursor(clip));
    EXPECT_EQ(clip.right, 900);
    screen.SetIsFocused(false);
    EXPECT_EQ(screen.GetCursorLockMode(), kCursorLockNone);
    EXPECT_FALSE(GetClipCursor(clip));
    screen.SetCursorLockMode(kCursorLocked); // unfocused: stored as 0
    EXPECT_EQ(screen.GetCursorLockMode(), kCursorLockNone);
    screen.SetIsFocused(true);
    screen.SetCursorLockMode(7); // unknown: stored, nothing clipped
    EXPECT_EQ(screen.GetCursorLockMode(), 7);
    EXPECT_FALSE(GetClipCursor(clip));
}
