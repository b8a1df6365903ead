// A real window on a virtual X server: the test starts Xvfb itself, opens the main window through
// the SDL2 back-end, checks its size, mode changes and the full-screen switch from outside with
// xwininfo, resizes it from outside with xdotool, takes a screenshot of a letterboxed frame with
// import, turns the wheel with xdotool, and stops the server. Skipped, saying why, when the X
// server or the tools are missing.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <unistd.h>
#include "External/Win32/MessageQueue.h"
#include "External/Win32/RawInput.h"
#include "External/Win32/SdlWindowSystem.h"
#include "Platform/Windows/Screen/GLESWindowContext.h"
#include "Platform/Windows/Tests/ScreenTestSupport.h"
#include "Tests/Support/VirtualXServer.h"
#include <GLES3/gl3.h>

namespace
{
const char* const kTitle = "KavriRealWindowTest";

bool Installed(const char* program) { return access(program, X_OK) == 0; }

std::string RunCommand(const std::string& command) { return VirtualXServer::RunCommand(command); }

using Geometry = VirtualXServer::Geometry;

LRESULT TestWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (WindowsScreenManager* screen = message == WM_SIZE ? GetWindowsScreenManagerPtr() : nullptr)
        screen->OnWindowResized(LOWORD(lParam), HIWORD(lParam));
    return DefWindowProc(window, message, wParam, lParam);
}

class RealWindowTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        if (!VirtualXServer::Available())
            GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
        m_Server = std::make_unique<VirtualXServer>(1920, 1080);
        ASSERT_TRUE(m_Server->Started());
        m_Display = std::make_unique<ScopedEnvironmentVariable>("DISPLAY", m_Server->Display().c_str());
        ASSERT_TRUE(InstallSdlWindowSystem()) << "SDL could not open the virtual display";
        EnumerateDisplays();
    }
    void TearDown() override
    {
        DestroyScreenManager();
        if (m_Window != nullptr)
            DestroyWindow(m_Window);
        m_Window = nullptr;
        UnregisterClass("KavriRealWindow");
        UninstallSdlWindowSystem();
        m_Server.reset();
    }

    WindowsScreenManager& OpenWindow()
    {
        SetGfxDevice(CreateNullGfxDevice());
        WNDCLASS windowClass{};
        windowClass.procedure = TestWindowProcedure;
        windowClass.className = "KavriRealWindow";
        RegisterClass(windowClass);
        m_Window = CreateWindowEx(0, "KavriRealWindow", kTitle, kFixedWindowStyle, 0, 0, 640, 480, nullptr, nullptr);
        CreateScreenManager();
        GetWindowsScreenManager().SetWindow(m_Window);
        ShowWindow(m_Window, SW_SHOW);
        return GetWindowsScreenManager();
    }

    // Dispatches the window's messages until the X server reports the geometry (or gives up
    // after a few seconds and answers what it saw last).
    Geometry WaitForGeometry(const Geometry& expected)
    {
        Geometry seen{};
        for (int i = 0; i < 300; ++i)
        {
            MSG message;
            while (PeekMessage(message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(message);
            seen = m_Server->WindowGeometry(kTitle);
            if (seen == expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return seen;
    }

    std::unique_ptr<VirtualXServer> m_Server;
    std::unique_ptr<ScopedEnvironmentVariable> m_Display;
};
}

TEST_F(RealWindowTest, TheWindowTakesEachModeAndTheFullScreenSwitchCoversTheMonitor)
{
    ASSERT_EQ(GetDisplayCount(), 1);
    EXPECT_EQ(GetDisplayInfo(0)->nativeWidth, 1920);
    WindowsScreenManager& screen = OpenWindow();

    screen.SetResolutionImmediate(800, 600, false, 0);
    EXPECT_EQ(WaitForGeometry({560, 240, 800, 600}), (Geometry{560, 240, 800, 600})); // centred on the monitor
    screen.RequestResolution(1024, 768, false, 0);
    screen.ApplyRequestedResolution();
    EXPECT_EQ(WaitForGeometry({448, 156, 1024, 768}), (Geometry{448, 156, 1024, 768}));

    // Full screen at a smaller game size: the window covers the monitor, the game is letterboxed.
    screen.SetResolutionImmediate(1280, 720, true, 0);
    EXPECT_EQ(WaitForGeometry({0, 0, 1920, 1080}), (Geometry{0, 0, 1920, 1080}));
    EXPECT_EQ(screen.GetWidth(), 1280);
    EXPECT_EQ(screen.GetSetup().viewport.width, 1920);
    screen.SetFullscreenImmediate(false); // back to a window at the desktop's size, clamped to fit
    EXPECT_FALSE(screen.IsFullscreen());
}

TEST_F(RealWindowTest, AResizeFromOutsideReachesTheScreenManager)
{
    WindowsScreenManager& screen = OpenWindow();
    screen.SetResolutionImmediate(800, 600, false, 0);
    WaitForGeometry({560, 240, 800, 600});
    RunCommand(std::string("xdotool search --sync --name ") + kTitle + " windowsize 700 500");
    WaitForGeometry({560, 240, 700, 500});
    for (int i = 0; i < 100 && screen.GetWidth() != 700; ++i)
    {
        MSG message;
        while (PeekMessage(message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(message);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(screen.GetWidth(), 700);
    EXPECT_EQ(screen.GetHeight(), 500);
    EXPECT_EQ(PlayerPrefsGetIntRegistry("Screenmanager Resolution Width", 0), 700);
}

TEST_F(RealWindowTest, AScreenshotShowsTheLetterboxedGameBetweenTheBars)
{
    if (!Installed("/usr/bin/import") || !Installed("/usr/bin/convert"))
        GTEST_SKIP() << "import or convert is not installed (Debian imagemagick)";
    if (!GLESLoadLibraries())
        GTEST_SKIP() << "libEGL is not installed (Debian libegl1 and libegl-mesa0)";
    WindowsScreenManager& screen = OpenWindow();
    // 1024 x 768 on the 1920 x 1080 monitor: the image is 1440 wide, with 240-pixel bars.
    screen.SetResolutionImmediate(1024, 768, true, 0);
    ASSERT_EQ(WaitForGeometry({0, 0, 1920, 1080}), (Geometry{0, 0, 1920, 1080}));
    ASSERT_TRUE(GLESCreateWindowContext(3));
    ASSERT_TRUE(
        LoadOffscreenGLFunctions([](const char* name) { return GetEGLEntryPoints()->eglGetProcAddress(name); }));
    screen.GetSetup().offscreen.Create(1024, 768, false);
    auto clearColor = reinterpret_cast<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>(
        GetEGLEntryPoints()->eglGetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<void (*)(GLbitfield)>(GetEGLEntryPoints()->eglGetProcAddress("glClear"));
    auto bind = reinterpret_cast<void (*)(GLenum, GLuint)>(GetEGLEntryPoints()->eglGetProcAddress("glBindFramebuffer"));
    bind(GL_FRAMEBUFFER, 0);
    clearColor(0, 0, 1, 1);
    clear(GL_COLOR_BUFFER_BIT);
    bind(GL_FRAMEBUFFER, GetScreenFramebuffer());
    clearColor(0, 1, 0, 1);
    clear(GL_COLOR_BUFFER_BIT);
    screen.PresentOffscreen();
    EXPECT_NE(GLESSwapBuffers(), 0u);

    const std::string shot = m_Folder.Path() + "/screen.png";
    RunCommand("import -display " + m_Server->Display() + " -window root " + shot);
    auto colourAt = [&](int x, int y) {
        return RunCommand("convert " + shot + " -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                          " -depth 8 txt:-");
    };
    EXPECT_NE(colourAt(100, 540).find("#0000FF"), std::string::npos) << colourAt(100, 540);
    EXPECT_NE(colourAt(960, 540).find("#00FF00"), std::string::npos) << colourAt(960, 540);
    EXPECT_NE(colourAt(1800, 540).find("#0000FF"), std::string::npos) << colourAt(1800, 540);
    EXPECT_NE(colourAt(241, 10).find("#00FF00"), std::string::npos) << colourAt(241, 10);
    screen.GetSetup().offscreen.Destroy();
    GLESDestroyContext();
    LoadOffscreenGLFunctions(nullptr);
}

// A wheel notch on a window registered for the mouse's raw input arrives first as a raw wheel
// record of one notch, then as the wheel message.
TEST_F(RealWindowTest, AWheelNotchArrivesAsARawRecordBeforeItsMessage)
{
    OpenWindow();
    WaitForGeometry(m_Server->WindowGeometry(kTitle));
    const RAWINPUTDEVICE mouse = {1, 2, RIDEV_INPUTSINK, m_Window};
    ASSERT_TRUE(RegisterRawInputDevices(&mouse, 1));
    RunCommand(std::string("xdotool search --sync --name ") + kTitle + " mousemove --window %1 100 100 click 4");
    std::vector<std::pair<UINT, int>> seen; // (message, wheel turn in 120ths)
    for (int i = 0; i < 150 && (seen.empty() || seen.back().first != WM_MOUSEWHEEL); ++i)
    {
        MSG message;
        while (PeekMessage(message, nullptr, 0, 0, PM_REMOVE))
        {
            RAWINPUT raw{};
            if (message.message == WM_INPUT && GetRawInputData(static_cast<HRAWINPUT>(message.lParam), raw) &&
                (raw.mouse.usButtonFlags & RI_MOUSE_WHEEL) != 0)
                seen.emplace_back(WM_INPUT, raw.mouse.usButtonData);
            else if (message.message == WM_MOUSEWHEEL)
                seen.emplace_back(WM_MOUSEWHEEL, int16_t(HIWORD(message.wParam)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::vector<std::pair<UINT, int>> expected = {{WM_INPUT, 120}, {WM_MOUSEWHEEL, 120}};
    EXPECT_EQ(seen, expected);
}
