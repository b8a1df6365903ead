/*
 * Checks device creation, clears, read-back, resets, scaled rendering and the limit on buffered
 * frames against Wine's Direct3D 9. Every test takes the shared device from GetTestDevice, which
 * puts it back to 320 x 240, so a test may leave another size behind. Frames run BeginFrame,
 * Clear, EndFrame, and pixels are read before PresentBackBuffer.
 */
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9GTest.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9DeviceTestSupport.h"
#include "Tests/Support/LogCapture.h"

using D3D9TestSupport::GetTestDevice;
using D3D9TestSupport::Pixel;
using D3D9TestSupport::ReadPixel;

namespace
{
// Compares red, green and blue only; the alpha in the expected pixel is not checked.
void ExpectPixel(GfxDeviceD3D9& device, int x, int y, Pixel expected)
{
    const Pixel got = ReadPixel(device, x, y);
    EXPECT_EQ(expected.r, got.r) << "red at " << x << "," << y;
    EXPECT_EQ(expected.g, got.g) << "green at " << x << "," << y;
    EXPECT_EQ(expected.b, got.b) << "blue at " << x << "," << y;
}
}

TEST(D3D9Device, CreationFillsTheCapsOfWinesAdapter)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(kGfxRendererD3D9, device->GetRenderer());
    EXPECT_NE(nullptr, device->GetNativeGfxDevice());
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(30, caps.shaderCaps) << "Wine's HAL device reports pixel shader 3.0";
    EXPECT_FALSE(caps.rendererString.empty());
    // A find result of 0 means that the string starts with this text, not merely that it contains
    // it.
    EXPECT_EQ(0u, caps.fixedVersionString.find("Direct3D 9.0c ["));
    EXPECT_GE(caps.maxTextureSize, 2048);
    EXPECT_TRUE(caps.hasRenderToTexture);
    EXPECT_GE(caps.videoMemoryMB, 32.0f);
    EXPECT_EQ(4, caps.defaultStreamChannels);
    EXPECT_TRUE(caps.needsToSwizzleVertexColors);
}

TEST(D3D9Device, ClearsAndReadsBackTheBackBuffer)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    device->BeginFrame();
    device->Clear(kGfxClearAll, ColorRGBAf{1.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
    // A scissored clear touches only its rectangle (x 100..149, y 60..99 from the top).
    device->SetScissorRect(RectInt(100, 60, 50, 40));
    device->Clear(kGfxClearColor, ColorRGBAf{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 0);
    device->DisableScissor();
    device->EndFrame();
    // Two opposite corners stay red: the first clear reached the whole target and the second did
    // not.
    ExpectPixel(*device, 0, 0, Pixel{255, 0, 0, 255});
    ExpectPixel(*device, 319, 239, Pixel{255, 0, 0, 255});
    // Read-back counts rows from the bottom: top row 60 is bottom row 240 - 60 - 1.
    ExpectPixel(*device, 100, 240 - 60 - 1, Pixel{0, 0, 255, 255});
    // The last pixel inside the rectangle: column 100 + 50 - 1 = 149, and top row 99, which is row
    // 140 from the bottom.
    ExpectPixel(*device, 149, 240 - 99 - 1, Pixel{0, 0, 255, 255});
    // Column 150 is the first one to the right of the rectangle.
    ExpectPixel(*device, 150, 240 - 60 - 1, Pixel{255, 0, 0, 255});
    // Top row 100, which is row 139 from the bottom, is the first one below the rectangle.
    ExpectPixel(*device, 100, 240 - 100 - 1, Pixel{255, 0, 0, 255});
    device->PresentBackBuffer();
    EXPECT_TRUE(device->IsValidState());
}

TEST(D3D9Device, ReadbackRefusesRectanglesOutsideTheTarget)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    struct Case
    {
        int left, bottom, width, height;
    };
    // Each case breaks one bound of the 320 x 240 target: negative left, negative bottom, no
    // width, no height, then 319 + 2 = 321 columns and 239 + 2 = 241 rows.
    const Case cases[] = {{-1, 0, 1, 1}, {0, -1, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, {319, 0, 2, 1}, {0, 239, 1, 2}};
    uint8_t rgba[16] = {};
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so a message logged by an earlier one cannot satisfy the
        // check.
        KavriTestSupport::LogCapture log;
        EXPECT_FALSE(device->CaptureScreenshot(c.left, c.bottom, c.width, c.height, rgba)) << c.left << "," << c.bottom;
        EXPECT_TRUE(log.Contains("Trying to read pixel out of bounds")) << log.Text();
    }
}

TEST(D3D9Device, AResolutionChangeResetsTheDeviceAndTheNextFrameDraws)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    void* const apiDevice = device->GetNativeGfxDevice();
    // samples starts at -1 so that the 0 expected below can only have been written by the setup
    // call.
    int colorBytes = 0, displayBytes = 0, depthBytes = 0, samples = -1;
    ASSERT_TRUE(SetupD3D9Device(*device, nullptr, 400, 300, 400, 300, 0, false, 1, 0, colorBytes, displayBytes,
                                depthBytes, samples));
    EXPECT_EQ(apiDevice, device->GetNativeGfxDevice()) << "a reset keeps the API device";
    EXPECT_EQ(4, colorBytes);
    EXPECT_EQ(0, samples);
    EXPECT_EQ(400, device->GetCurrentTargetWidth());
    EXPECT_EQ(300, device->GetCurrentTargetHeight());
    // GetTestDevice left the viewport at 320 x 240, and Clear reaches no further than the
    // viewport.
    device->SetViewport(RectInt(0, 0, 400, 300));
    device->BeginFrame();
    device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 1.0f, 0.0f, 1.0f}, 1.0f, 0);
    device->EndFrame();
    // The far corner of the new size; a target still at 320 x 240 has no such pixel.
    ExpectPixel(*device, 399, 299, Pixel{0, 255, 0, 255});
    device->PresentBackBuffer();
    EXPECT_TRUE(device->IsValidState());
    // A device that is not lost recovers at once.
    EXPECT_TRUE(device->HandleInvalidState());
    // Yellow instead of the earlier green, so a leftover image cannot pass for a newly drawn
    // frame.
    device->BeginFrame();
    device->Clear(kGfxClearColor, ColorRGBAf{1.0f, 1.0f, 0.0f, 1.0f}, 1.0f, 0);
    device->EndFrame();
    ExpectPixel(*device, 10, 10, Pixel{255, 255, 0, 255});
}

TEST(D3D9Device, ScaledModeRendersAtTheRenderSizeAndStretchesIntoTheBackBuffer)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    int colorBytes, displayBytes, depthBytes, samples;
    // The back buffer is asked for at 320 x 240 and the render size at 160 x 120; the difference
    // is what calls for scaling.
    ASSERT_TRUE(SetupD3D9Device(*device, nullptr, 320, 240, 160, 120, 0, false, 0, 4, colorBytes, displayBytes,
                                depthBytes, samples));
    D3D9Runtime& runtime = GetD3D9Runtime();
    EXPECT_TRUE(runtime.scaledMode);
    EXPECT_EQ(D3DMULTISAMPLE_NONE, runtime.presentParams.MultiSampleType) << "the API back buffer is not multisampled";
    EXPECT_EQ(160, device->GetCurrentTargetWidth());
    ASSERT_NE(nullptr, runtime.realBackBuffer.surface);
    ASSERT_NE(nullptr, runtime.mainColor.surface);
    // Frames are drawn into mainColor, so it has to be a surface apart from the one that is
    // presented.
    EXPECT_NE(runtime.realBackBuffer.surface, runtime.mainColor.surface);

    device->BeginFrame();
    device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 0);
    device->EndFrame();
    // The far corner of the render size, 160 - 1 and 120 - 1, since read-back works on the render
    // target and not on the larger back buffer.
    ExpectPixel(*device, 159, 119, Pixel{0, 0, 255, 255});
    // Presenting stretches the render-size image over the whole API back buffer.
    device->PresentBackBuffer();
    // Zeroed first, so that a failed GetDesc shows up as a width of 0.
    D3DSURFACE_DESC desc = {};
    runtime.realBackBuffer.surface->GetDesc(&desc);
    EXPECT_EQ(320u, desc.Width);
    EXPECT_EQ(240u, desc.Height);
}

TEST(D3D9Device, BufferedFramesAreLimitedByEventQueries)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    D3D9Runtime& runtime = GetD3D9Runtime();
    struct Case
    {
        int maxBuffered;
        size_t pendingAfterThreePresents;
    };
    // -1 sets no limit and leaves no queries behind. With a limit of 2, three presents must end
    // with 2 pending, not 3, so the oldest had to be waited for or dropped.
    const Case cases[] = {{-1, 0}, {1, 1}, {2, 2}};
    for (const Case& c : cases)
    {
        device->ResetDynamicResources();
        device->ReleaseBeforeReset(); // forgets earlier queries
        device->SetMaxBufferedFrames(c.maxBuffered);
        // Three frames are one more than the largest limit in the table, so each limit is actually
        // reached.
        for (int frame = 0; frame < 3; ++frame)
        {
            device->BeginFrame();
            device->Clear(kGfxClearColor, ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
            device->EndFrame();
            device->PresentBackBuffer();
        }
        EXPECT_EQ(c.pendingAfterThreePresents, runtime.frameQueries.size()) << "max " << c.maxBuffered;
    }
}
