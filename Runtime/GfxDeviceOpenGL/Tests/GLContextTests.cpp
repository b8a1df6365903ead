// Contexts on windows through the WGL-shaped layer, and the device's lifetime around them.
#include <memory>
#include <vector>
#include "External/Win32/Window.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLCommon/Tests/GLPixelTestSupport.h"
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"

using GLTestTables::RealGLDevice;
using GLTestTables::RecordingGL;

namespace
{
LRESULT GLTestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

struct GLTestWindow
{
    HWND window = nullptr;
    GLTestWindow(int width, int height)
    {
        WNDCLASS windowClass;
        windowClass.procedure = &GLTestWindowProc;
        windowClass.className = "KavriGLTestWindow";
        RegisterClass(windowClass);
        window = CreateWindowEx(0, "KavriGLTestWindow", "GL test", 0, 0, 0, width, height, nullptr, nullptr);
    }
    ~GLTestWindow()
    {
        DestroyWindow(window);
        UnregisterClass("KavriGLTestWindow");
    }
};
}

TEST(GLContextTests, AWindowContextRendersAtTheWindowSizeAndGivesWayToTheMaster)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    const int width = 64, height = 48;
    GLTestWindow window(width, height);
    ASSERT_NE(window.window, nullptr);

    int glSamples = -1;
    GraphicsContextHandle main = CreateMainGraphicsContext(window.window, width, height, 0, &glSamples);
    ASSERT_TRUE(main.IsValid()) << GetLastWGLErrorText();
    EXPECT_TRUE(GetMainGraphicsContext() == main);
    EXPECT_EQ(GetGLContexts().size(), 2u);
    EXPECT_EQ(glSamples, 0);
    // The window's format is set once; asking again answers at once.
    EXPECT_TRUE(SetupPixelFormat(width, height, window.window, main.object->hdc, true, false, 4, nullptr));

    // The window's buffer has the window's size.
    device.InvalidateState();
    device.SetViewport(RectInt(0, 0, width, height));
    device.Clear(kGfxClearColor, ColorRGBAf{1.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
    uint8_t corner[4] = {};
    ASSERT_TRUE(device.CaptureScreenshot(width - 1, height - 1, 1, 1, corner));
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 0);

    DestroyMainGraphicsContext();
    EXPECT_TRUE(GetMainGraphicsContext() == GetMasterGraphicsContext());
    EXPECT_EQ(GetGLContexts().size(), 1u);
}

TEST(GLDeviceLifetimeTests, FramebuffersAreDeletedOnlyWhenTheyWereMade)
{
    struct Case
    {
        bool renderTexture;
        int deletions;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 2}})
    {
        RecordingGL gl;
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().supportsRenderTextureFormat[0] = true;
        auto device = std::make_unique<GfxDeviceGL>();
        if (c.renderTexture)
        {
            RenderSurfaceHandle surface = device->CreateRenderColorSurface(0, 4, 4, 1, 0, kTexDim2D, 0, 0);
            device->DestroyRenderSurface(surface);
        }
        device.reset();
        EXPECT_EQ(gl.CountOf("DeleteFramebuffers"), c.deletions) << "render texture used: " << c.renderTexture;
    }
}

TEST(GLContextTests, AWindowContextPresentsWithTheQualityLevelsVerticalSync)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    if (!GetGraphicsCaps().gl.hasWGLSwapControl)
        GTEST_SKIP() << "the driver has no swap control";
    EXPECT_EQ(GetGraphicsCaps().maxVSyncInterval, 4);
    const int previous = GetPresentVSyncCount();
    GLTestWindow window(32, 32);
    ASSERT_NE(window.window, nullptr);
    SetPresentVSyncCount(2);
    int glSamples = -1;
    GraphicsContextHandle main = CreateMainGraphicsContext(window.window, 32, 32, 0, &glSamples);
    ASSERT_TRUE(main.IsValid()) << GetLastWGLErrorText();
    EXPECT_EQ(main.object->swapInterval, 2) << "set when the context is made";
    // A change (QualitySettings.vSyncCount) reaches the context at its next presentation.
    SetPresentVSyncCount(0);
    PresentGraphicsContext(main);
    EXPECT_EQ(main.object->swapInterval, 0);
    DestroyMainGraphicsContext();
    SetPresentVSyncCount(previous);
}

// The window takes the pixel format nearest the sample count asked for (the quality level's
// anti-aliasing, as far as it fits the video memory), and GL reports the count it got; reading the
// window back resolves its samples, so a slanted edge comes back blended. The caps asked for no
// video-memory check, so every request came out as 0 samples; and a multisampled window was read
// without blending on Mesa.
TEST(GLContextTests, AWindowContextTakesTheSampleCountItAsksForAndIsReadResolved)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    if (!GetGraphicsCaps().hasMultiSample || GetGraphicsCaps().gl.maxSamples < 4)
        GTEST_SKIP() << "the driver has no 4-sample formats";
    const int width = 64, height = 48;
    const struct
    {
        int asked, got;
        bool blended; // some edge pixel lies strictly between the two colours
    } cases[] = {{0, 0, false}, {4, 4, true}};
    for (const auto& c : cases)
    {
        GLTestWindow window(width, height); // a window's format is set once: a new window each
        ASSERT_NE(window.window, nullptr);
        int glSamples = -1;
        GraphicsContextHandle main = CreateMainGraphicsContext(window.window, width, height, c.asked, &glSamples);
        ASSERT_TRUE(main.IsValid()) << GetLastWGLErrorText();
        EXPECT_EQ(glSamples, c.got) << c.asked;

        // A white triangle with slanted edges on black.
        GfxDeviceGL& device = *real.Get();
        device.InvalidateState();
        device.SetViewport(RectInt(0, 0, width, height));
        device.SetProjectionMatrix(Matrix4x4f());
        device.SetViewMatrix(Matrix4x4f());
        device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
        ChannelAssigns channels = GLPixelTesting::AssignChannels(
            {{kShaderChannelVertex, kGLTargetVertex}, {kShaderChannelColor, kGLTargetColor}});
        device.ImmediateBegin(kPrimitiveTriangles, &channels);
        const float corners[3][2] = {{-0.9f, -0.8f}, {0.8f, -0.5f}, {0.1f, 0.9f}};
        for (const auto& corner : corners)
        {
            device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
            device.ImmediateVertex(corner[0], corner[1], -0.5f);
        }
        device.ImmediateEnd();
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        ASSERT_TRUE(device.CaptureScreenshot(0, 0, width, height, pixels.data()));
        int white = 0, between = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            white += pixels[i] == 255 ? 1 : 0;
            between += pixels[i] > 8 && pixels[i] < 247 ? 1 : 0;
        }
        EXPECT_GT(white, 100) << c.asked;
        EXPECT_EQ(between > 0, c.blended) << c.asked << ": " << between << " blended pixels";
        DestroyMainGraphicsContext();
    }
}
