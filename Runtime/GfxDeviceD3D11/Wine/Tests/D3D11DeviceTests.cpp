/*
 * Checks what the device does without any draw call: the capabilities it reports, clears,
 * read-back, presenting, swap chain setup and the sRGB view of the target. Each test fetches the
 * shared device, which arrives reset to a 320 x 240 back buffer, and then asserts that it is not
 * null before using it. Results are judged by reading single pixels back after a clear, or by
 * comparing the device's call counters and swap chain state. Because the device outlives the test,
 * settings changed here carry on until the next reset.
 */
#include "Runtime/GfxDeviceD3D11/Wine/Tests/D3D11GTest.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11SwapChain.h"
#include "Runtime/GfxDeviceD3D11/Wine/GfxDeviceD3D11.h"
#include "Runtime/GfxDeviceD3D11/Wine/Tests/D3D11DeviceTestSupport.h"

using D3D11TestSupport::ExpectPixel;
using D3D11TestSupport::GetTestDevice;
using D3D11TestSupport::Pixel;
using D3D11TestSupport::ReadPixel;

namespace
{
const ColorRGBAf kRed{1.0f, 0.0f, 0.0f, 1.0f};
const ColorRGBAf kBlue{0.0f, 0.0f, 1.0f, 1.0f};
}

TEST(D3D11Device, CreationFillsTheCapsOfWinesAdapter)
{
    GfxDeviceD3D11* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(kGfxRendererD3D11, device->GetRenderer());
    EXPECT_EQ(GetD3D11Device(), device->GetNativeGfxDevice());
    EXPECT_NE(nullptr, GetD3D11Context());
    EXPECT_NE(nullptr, GetD3D11Device1()) << "Wine offers ID3D11Device1";
    EXPECT_NE(nullptr, GetD3D11Device2()) << "Wine offers ID3D11Device2";
    EXPECT_NE(nullptr, GetD3D11Runtime().factory);
    EXPECT_EQ(1, device->GetGPUCount());
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(110, caps.d3d11FeatureLevel) << "llvmpipe gives feature level 11.0";
    EXPECT_EQ("Direct3D 11.0 [level 11.0]", caps.fixedVersionString);
    EXPECT_EQ(50, caps.shaderCaps);
    EXPECT_EQ(16384, caps.maxTextureSize);
    EXPECT_FALSE(caps.rendererString.empty());
    EXPECT_FALSE(caps.vendorString.empty());
    EXPECT_GE(caps.videoMemoryMB, 128.0f);
    EXPECT_TRUE(caps.hasComputeShader);
    // The mask has one bit per sample count, at the position of that count: bit 4, value 16,
    // stands for 4 samples.
    EXPECT_NE(0u, caps.colorSampleMaskLinear & (1u << 4)) << "4 samples on RGBA8";
}

// The options are read when a device is created, so each case needs a device of its own. The
// capability record is fetched again after each recreation.
TEST(D3D11Device, ForcedFeatureLevelChangesTheCapabilityRecord)
{
    struct Case
    {
        const char* option;
        int level, shaderCaps, maxTextureSize, maxMRTs;
        bool compute;
    };
    const Case cases[] = {
        {"-force-feature-level-10-0", 100, 40, 8192, 8, false},
        {"-force-feature-level-9-3", 93, 20, 4096, 4, false},
    };
    for (const Case& c : cases)
    {
        GfxDeviceD3D11* device = D3D11TestSupport::RecreateTestDevice({c.option});
        ASSERT_NE(nullptr, device) << c.option;
        const GraphicsCaps& caps = GetGraphicsCaps();
        EXPECT_EQ(c.level, caps.d3d11FeatureLevel) << c.option;
        EXPECT_EQ(c.shaderCaps, caps.shaderCaps) << c.option;
        EXPECT_EQ(c.maxTextureSize, caps.maxTextureSize) << c.option;
        EXPECT_EQ(c.maxMRTs, caps.maxMRTs) << c.option;
        EXPECT_EQ(c.compute, caps.hasComputeShader) << c.option;
        // The device still clears and reads back at the forced level.
        device->Clear(kGfxClearAll, kBlue, 1.0f, 0);
        ExpectPixel(*device, 5, 5, Pixel{0, 0, 255, 255});
    }
    // The comma operator runs GetTestDevice first. It sees the forced options of the last case,
    // builds a device without them and so refills the record that is read second.
    EXPECT_EQ(110, (GetTestDevice(), GetGraphicsCaps().d3d11FeatureLevel)) << "a default device again";
}

TEST(D3D11Device, ClearsReadBackAndPresent)
{
    GfxDeviceD3D11* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    device->BeginFrame();
    device->Clear(kGfxClearAll, kRed, 1.0f, 0);
    ExpectPixel(*device, 0, 0, Pixel{255, 0, 0, 255});
    // The corner opposite to (0, 0), so the two reads together show that the clear reached both
    // ends of the target.
    ExpectPixel(*device, 319, 239, Pixel{255, 0, 0, 255});
    // Clears fill the whole target: scissor and viewport do not restrict them.
    device->SetScissorRect(RectInt(10, 10, 5, 5));
    device->SetViewport(RectInt(0, 0, 20, 20));
    // The 0.5 alpha falls between two byte values (127.5), which is why the reads below allow a
    // difference of 1.
    device->Clear(kGfxClearColor, ColorRGBAf{0.0f, 1.0f, 0.0f, 0.5f}, 1.0f, 0);
    ExpectPixel(*device, 300, 200, Pixel{0, 255, 0, 128}, 1);
    // Depth and stencil clears leave the colour alone.
    device->Clear(kGfxClearDepth | kGfxClearStencil, kBlue, 0.5f, 3);
    // The blue passed to the depth and stencil clear must not show up: the colour flag is missing
    // from the mask, so the green of the earlier clear is expected again.
    ExpectPixel(*device, 300, 200, Pixel{0, 255, 0, 128}, 1);
    device->EndFrame();
    device->PresentFrame(nullptr);
    device->FinishRendering();
    EXPECT_TRUE(device->IsValidState());
}

TEST(D3D11Device, ScreenshotRowsComeBottomFirst)
{
    GfxDeviceD3D11* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    device->Clear(kGfxClearColor, kRed, 1.0f, 0);
    // A 4 x 2 rectangle at the lower left: the screenshot's first row is the target's bottom row.
    uint8_t rgba[4 * 2 * 4] = {};
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 4, 2, rgba));
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(255, rgba[i * 4]) << i;
        EXPECT_EQ(0, rgba[i * 4 + 2]) << i;
    }
}

TEST(D3D11Device, ReadbackRefusesRectanglesOutsideTheTarget)
{
    GfxDeviceD3D11* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    struct Case
    {
        int left, bottom, width, height;
    };
    // In order: left of the target, below it, no width, no height, one column too wide (319 + 2 =
    // 321 > 320) and one row too high (239 + 2... from row 239, so 241 > 240).
    const Case cases[] = {{-1, 0, 1, 1}, {0, -1, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, {319, 0, 2, 1}, {0, 239, 1, 2}};
    uint8_t rgba[16] = {};
    for (const Case& c : cases)
        EXPECT_FALSE(device->CaptureScreenshot(c.left, c.bottom, c.width, c.height, rgba)) << c.left << "," << c.bottom;
}

// One device goes through all the cases in turn, so each setup also has to replace the buffers of
// the one before. The last case returns to the size and sample count the shared device starts
// with.
TEST(D3D11Device, SwapChainFollowsResolutionAntiAliasingAndScaling)
{
    GfxDeviceD3D11* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    // Held by reference and read again after each setup, so the checks see the state of the
    // current case.
    const D3D11SwapChainState& state = GetD3D11SwapChainState();
    struct Case
    {
        int windowWidth, windowHeight, width, height, antiAliasing;
        bool offscreen;
        int swapChainSamples, backBufferSamples;
    };
    const Case cases[] = {
        {200, 100, 200, 100, 1, false, 1, 1},
        {200, 100, 200, 100, 4, false, 4, 4},
        {400, 300, 200, 100, 4, true, 1, 4}, // scaled: an offscreen back buffer of its own
        {320, 240, 320, 240, 1, false, 1, 1},
    };
    for (const Case& c : cases)
    {
        int colorBytes, displayBytes, depthBytes, samples;
        ASSERT_TRUE(SetupSwapChainD3D11(*device, nullptr, c.windowWidth, c.windowHeight, c.width, c.height, 0, false,
                                        false, 0, c.antiAliasing, colorBytes, displayBytes, depthBytes, samples));
        SCOPED_TRACE(testing::Message() << c.windowWidth << "x" << c.windowHeight << " aa " << c.antiAliasing);
        EXPECT_EQ(c.offscreen, state.offscreen);
        EXPECT_EQ(c.swapChainSamples, state.swapChainSamples);
        EXPECT_EQ(c.backBufferSamples, state.backBufferColor.samples);
        EXPECT_EQ(c.width, device->GetCurrentTargetWidth());
        EXPECT_EQ(c.height, device->GetCurrentTargetHeight());
        // Only the third case needs this texture. Its back buffer is offscreen with 4 samples
        // while the swap chain has 1, so the samples must be resolved before the picture is scaled
        // from 200 x 100 to 400 x 300.
        EXPECT_EQ(c.offscreen && c.backBufferSamples > 1, state.scalingResolve.texture != nullptr);
        // Every back buffer clears and reads back, multi-sampled ones through a resolve.
        device->Clear(kGfxClearAll, kBlue, 1.0f, 0);
        // The upper right pixel of the rendering size, not of the window: (199, 99) in the scaled
        // case.
        ExpectPixel(*device, c.width - 1, c.height - 1, Pixel{0, 0, 255, 255});
        device->PresentFrame(nullptr);
    }
}

TEST(D3D11Device, BufferedFramesFollowTheMaximum)
{
    GfxDeviceD3D11* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    // Includes -1 and 0 besides positive limits. Three frames per value exceed the largest limit
    // of 2, so the wait for an earlier frame comes into play.
    for (int maximum : {-1, 0, 1, 2})
    {
        device->SetMaxBufferedFrames(maximum);
        // Each frame waits for the GPU as the maximum says, and the next one draws as before.
        for (int frame = 0; frame < 3; ++frame)
        {
            device->Clear(kGfxClearColor, kRed, 1.0f, 0);
            ExpectPixel(*device, 1, 1, Pixel{255, 0, 0, 255});
            device->PresentFrame(nullptr);
        }
    }
    device->SetMaxBufferedFrames(1);
}

TEST(D3D11Device, SRGBWriteSelectsTheOtherTargetView)
{
    GfxDeviceD3D11* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    // The counters keep running for the device's life, so the test compares with a starting value
    // and not with an absolute number.
    const int bindsBefore = device->GetCallCounters().targetBinds;
    device->SetSRGBWrite(true);
    EXPECT_TRUE(device->GetSRGBWrite());
    // Linear 0.5 written through the sRGB view is stored encoded (about 188).
    device->Clear(kGfxClearColor, ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f}, 1.0f, 0);
    // Counted after the clear, so the check holds whether the switch rebinds at once or waits for
    // the next use of the target.
    EXPECT_EQ(bindsBefore + 1, device->GetCallCounters().targetBinds) << "one rebind for the switch";
    ExpectPixel(*device, 3, 3, Pixel{188, 188, 188, 255}, 1);
    device->Clear(kGfxClearColor, ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f}, 1.0f, 0);
    EXPECT_EQ(bindsBefore + 1, device->GetCallCounters().targetBinds) << "no rebind without a change";
    device->SetSRGBWrite(false);
    device->Clear(kGfxClearColor, ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f}, 1.0f, 0);
    // With the plain view back, 0.5 is stored unencoded: 0.5 * 255 = 127.5, within 1 of 128.
    ExpectPixel(*device, 3, 3, Pixel{128, 128, 128, 255}, 1);
}
