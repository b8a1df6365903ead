// Further displays on the OpenGL device: each activated display gets a window of its own where
// the platform places it, with a context whose buffer the device draws into while that display
// is the target; the main window keeps its own pixels. Headless here: each window's buffer is an
// EGL pbuffer of its size.
#include <map>
#include <vector>
#include "External/Win32/Window.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/GfxDeviceGLCommon/Tests/GLPixelTestSupport.h"
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"

using GLTestTables::RealGLDevice;

namespace
{
// A display table of two displays beside the main one: display 1 at (100, 20), 16 x 8; display
// 2 without a monitor. Remembers the window it is told shows each display.
class TwoDisplayPlatform final : public PlatformServices
{
public:
    bool GetDisplayWindowPlacement(int index, int& x, int& y, int& width, int& height) const override
    {
        if (index != 1)
            return false;
        x = 100, y = 20, width = 16, height = 8;
        return true;
    }
    void SetDisplayWindow(int index, HWND window) override { windows[index] = window; }

    std::map<int, HWND> windows;
};

LRESULT DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

// The player's window class, which display windows are made of, and the platform above.
struct DisplayWindowFixture
{
    TwoDisplayPlatform platform;
    DisplayWindowFixture()
    {
        WNDCLASS windowClass;
        windowClass.procedure = &DisplayWindowProc;
        windowClass.className = "KavriWndClass";
        RegisterClass(windowClass);
        InstallPlatformServices(&platform);
    }
    ~DisplayWindowFixture()
    {
        InstallPlatformServices(nullptr);
        UnregisterClass("KavriWndClass");
    }
};

// Every pixel of the current screen's width x height is the colour (bytes).
::testing::AssertionResult ScreenIs(GfxDeviceGL& device, int width, int height, const uint8_t (&rgba)[4])
{
    std::vector<uint8_t> pixels(size_t(width * height * 4));
    device.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (pixels[i + size_t(c)] != rgba[c])
                return ::testing::AssertionFailure() << "pixel " << i / 4 << " channel " << c << " is "
                                                     << int(pixels[i + size_t(c)]) << ", not " << int(rgba[c]);
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(GLDisplayWindowTests, ADisplayActivatesOnceIntoAWindowWhereThePlatformPlacesIt)
{
    DisplayWindowFixture fixture;
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();

    struct Case
    {
        const char* what;
        int display;
        bool activated;
    };
    const Case cases[] = {
        {"the main window's display", 0, false},   {"a placed display", 1, true},
        {"the same display again", 1, false},      {"a display without a monitor", 2, false},
        {"a display outside the table", 9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(device.ActivateDisplay(c.display), c.activated) << c.what;

    ASSERT_EQ(fixture.platform.windows.size(), 1u);
    HWND window = fixture.platform.windows[1];
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetWindowText(window), "Kavri Secondary Display");
    EXPECT_TRUE(IsWindowVisible(window));
    RECT placed;
    ASSERT_TRUE(GetWindowRect(window, placed));
    EXPECT_EQ(placed.left, 100);
    EXPECT_EQ(placed.top, 20);
    EXPECT_EQ(placed.right - placed.left, 16);
    EXPECT_EQ(placed.bottom - placed.top, 8);

    // The device going takes the window and its context with it, and tells the platform.
    real.DestroyDevice();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(fixture.platform.windows[1], nullptr);
}

TEST(GLDisplayWindowTests, DrawsReachTheTargetDisplaysWindowAndTheMainWindowKeepsItsOwn)
{
    DisplayWindowFixture fixture;
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    const int mainSize = 32; // the master context's hidden window

    EXPECT_FALSE(device.SetDisplayTarget(1)) << "display 1 has no window yet";
    ASSERT_TRUE(device.ActivateDisplay(1));

    // Display 1 is the screen, the viewport over its 16 x 8 pixels.
    device.SetViewport(RectInt(0, 0, mainSize, mainSize));
    device.Clear(kGfxClearColor, ColorRGBAf{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 0);
    ASSERT_TRUE(device.SetDisplayTarget(1));
    RectInt viewport;
    device.GetViewport(viewport);
    EXPECT_EQ(viewport, RectInt(0, 0, 16, 8));
    device.SetRenderTargets(GfxRenderTargetSetup());
    device.Clear(kGfxClearColor, ColorRGBAf{1.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
    EXPECT_TRUE(ScreenIs(device, 16, 8, red));

    // Back on the main window: its own pixels, untouched by the display's clear.
    ASSERT_TRUE(device.SetDisplayTarget(0));
    device.SetRenderTargets(GfxRenderTargetSetup());
    EXPECT_TRUE(ScreenIs(device, mainSize, mainSize, blue));

    // A render texture drawn while the display is the target, then the display again.
    ASSERT_TRUE(device.SetDisplayTarget(1));
    {
        const TextureID texture = device.CreateTextureID();
        RenderSurfaceHandle color = device.CreateRenderColorSurface(texture, 4, 4, 1, 0, kTexDim2D, 0, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        device.SetRenderTargets(setup);
        device.SetViewport(RectInt(0, 0, 4, 4));
        device.Clear(kGfxClearColor, ColorRGBAf{0.0f, 1.0f, 0.0f, 1.0f}, 1.0f, 0);
        const uint8_t green[4] = {0, 255, 0, 255};
        EXPECT_TRUE(ScreenIs(device, 4, 4, green));
        device.SetRenderTargets(GfxRenderTargetSetup());
        EXPECT_TRUE(ScreenIs(device, 16, 8, red)) << "the display's window after a render texture";
        device.DestroyRenderSurface(color);
    }

    // Presenting leaves the main window the screen.
    device.PresentBackBuffer();
    EXPECT_EQ(GetCurrentGLContext().hglrc, GetMainGraphicsContext().object->hglrc);
    device.SetRenderTargets(GfxRenderTargetSetup());
    EXPECT_TRUE(ScreenIs(device, mainSize, mainSize, blue));
}
