// Device-side helpers: binding surfaces, clearing within a viewport, the screen quad, the
// anti-aliasing budget and the texture decompression decision.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/DeviceHelpers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

namespace
{
// Binding moves the load and store actions: they arrive in the setup and are reset on the
// surfaces, so a later bind does not repeat them.
TEST(SetRenderTargetsFromSurfaces, MovesPendingActionsIntoTheSetup)
{
    class SetupRecordingDevice : public NullGfxDevice
    {
    public:
        // Keeps a copy of the setup instead of binding anything, so the test can read it
        // afterwards.
        void SetRenderTargets(const GfxRenderTargetSetup& setup) override { last = setup; }
        GfxRenderTargetSetup last;
    } device;
    RenderSurfaceBase color, depth;
    color.loadAction = 2;
    color.storeAction = 1;
    depth.loadAction = 2;
    RenderSurfaceBase* colors[] = {&color};
    // Mip level 3, face 4 and flags 0x10 differ from each other, so exchanged arguments would show
    // up in the checks below.
    SetRenderTargetsFromSurfaces(device, 1, colors, &depth, 3, 4, 0x10);
    EXPECT_EQ(device.last.color[0].object, &color);
    EXPECT_EQ(device.last.colorLoadAction[0], 2);
    EXPECT_EQ(device.last.colorStoreAction[0], 1);
    EXPECT_EQ(device.last.depthLoadAction, 2);
    EXPECT_EQ(device.last.colorCount, 1);
    EXPECT_EQ(device.last.mipLevel, 3);
    EXPECT_EQ(device.last.cubemapFace, 4);
    EXPECT_EQ(device.last.flags, 0x10u);
    // The actions on the surfaces are back to 0 after the call.
    EXPECT_EQ(color.loadAction, 0);
    EXPECT_EQ(color.storeAction, 0);
    EXPECT_EQ(depth.loadAction, 0);
    // One colour surface was passed, so the second slot must stay unset.
    EXPECT_FALSE(device.last.color[1].IsValid());
}

// Keeps viewport and scissor like a real back-end and records each clear with the scissor it
// ran under.
class ScissorClearDevice : public NullGfxDevice
{
public:
    void Clear(uint32_t, const ColorRGBAf&, float, int) override
    {
        // The rectangle (-1, -1, -1, -1) stands for a clear without scissor and cannot be confused
        // with an empty one at some position.
        clears.push_back(scissorEnabled ? scissor : RectInt(-1, -1, -1, -1));
    }
    void GetViewport(RectInt& out) const override { out = viewport; }
    void SetScissorRect(const RectInt& rect) override
    {
        scissorEnabled = true;
        scissor = rect;
    }
    void DisableScissor() override { scissorEnabled = false; }
    bool IsScissorEnabled() const override { return scissorEnabled; }
    void GetScissorRect(RectInt& out) const override { out = scissor; }
    // The target is 640 by 480; a viewport counts as the whole target when it has this size and
    // starts at (0, 0).
    int GetCurrentTargetWidth() const override { return 640; }
    int GetCurrentTargetHeight() const override { return 480; }

    RectInt viewport;
    bool scissorEnabled = false;
    RectInt scissor;
    std::vector<RectInt> clears; // the scissor of each clear; (-1, -1, -1, -1) without one
};

// A clear ignores the viewport on this device, so the helper has to confine it with a scissor and
// then restore the earlier scissor state. A viewport over the whole target needs no scissor of its
// own.
TEST(ClearWithViewportCheck, ClearsOnlyTheViewportAndLeavesTheScissorAsItWas)
{
    const RectInt kNone(-1, -1, -1, -1);
    struct Case
    {
        const char* what;
        RectInt viewport;
        bool scissorBefore;
        RectInt scissor;
        RectInt clearedWithin; // the scissor of the device clear
    };
    // With a scissor already on, the clear runs under the overlap of both rectangles. For viewport
    // (10, 20, 100, 50) and scissor (50, 0, 640, 40), x runs from 50 to 110 and y from 20 to 40,
    // which gives (50, 20, 60, 20). Rectangles that do not meet give zero width and height, not
    // negative sizes.
    const Case cases[] = {
        {"the whole target", RectInt(0, 0, 640, 480), false, RectInt(), kNone},
        {"the whole target within a scissor", RectInt(0, 0, 640, 480), true, RectInt(5, 5, 20, 20),
         RectInt(5, 5, 20, 20)},
        {"a part of the target", RectInt(10, 20, 100, 50), false, RectInt(), RectInt(10, 20, 100, 50)},
        {"a target-sized viewport moved by a pixel", RectInt(1, 0, 640, 480), false, RectInt(),
         RectInt(1, 0, 640, 480)},
        {"a part within a scissor", RectInt(10, 20, 100, 50), true, RectInt(50, 0, 640, 40), RectInt(50, 20, 60, 20)},
        {"a part outside the scissor", RectInt(10, 20, 100, 50), true, RectInt(300, 300, 10, 10),
         RectInt(300, 300, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScissorClearDevice device;
        device.viewport = c.viewport;
        device.scissorEnabled = c.scissorBefore;
        device.scissor = c.scissor;
        ClearWithViewportCheck(device, kGfxClearAll, ColorRGBAf(), 1.0f, 0, nullptr);
        // Comparing the whole list also checks that exactly one clear was issued, even where the
        // overlap is empty.
        EXPECT_EQ(device.clears, std::vector<RectInt>{c.clearedWithin});
        EXPECT_EQ(device.scissorEnabled, c.scissorBefore);
        // With the scissor off beforehand, its stored rectangle may change, because it has no
        // effect while disabled.
        if (c.scissorBefore)
            EXPECT_EQ(device.scissor, c.scissor);
    }
}

// Flipping exchanges the vertical positions and leaves the texture coordinates alone: the first
// vertex moves from y 0 to y 4, the height passed in, while its v stays 0.
TEST(DrawScreenQuadImmediate, FlipsTheQuadVertically)
{
    GetGraphicsCaps().ResetToDefaults();
    for (bool flip : {false, true})
    {
        RecordingGfxDevice device;
        DrawScreenQuadImmediate(device, nullptr, flip, 8.0f, 4.0f);
        ASSERT_EQ(device.draws.size(), 1u);
        ImmediateVertex first;
        // The recorded vertex is raw bytes, so it is copied into a typed vertex before its fields
        // are read.
        std::memcpy(&first, device.draws[0].firstVertex.data(), sizeof(first));
        EXPECT_EQ(first.position[1], flip ? 4.0f : 0.0f);
        // Unit 2 is read to show that the coordinates reach more than the first texture unit.
        EXPECT_EQ(first.texCoords[2][1], 0.0f);
        // The quad is drawn as two triangles: 4 vertices give 4 / 4 * 6 = 6 indices.
        EXPECT_EQ(device.draws[0].range.indexCount, 6u);
    }
}

// One row of the budget table. An expected value of 0 means that no anti-aliasing is used.
struct AntiAliasingCase
{
    bool check;
    float videoMB;
    int width, height, samples;
    int expect;
};

class ClampAntiAliasing : public testing::TestWithParam<AntiAliasingCase>
{
};

// A sample count that does not fit is lowered until it does. The limits noted in the table are
// half of the video memory: 256 MB is 262144 KB, half of which is 131072 KB, and 64 MB leaves
// 32768 KB, where 8 samples come down to 2.
TEST_P(ClampAntiAliasing, FitsTheVideoMemoryBudget)
{
    const AntiAliasingCase& test = GetParam();
    GraphicsCaps caps;
    caps.hasVideoMemoryCheckForAA = test.check;
    caps.videoMemoryMB = test.videoMB;
    EXPECT_EQ(ClampAntiAliasingToVideoMemory(caps, test.width, test.height, 4, 4, 1, test.samples), test.expect);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClampAntiAliasing,
                         testing::Values(AntiAliasingCase{false, 256, 1920, 1080, 8, 0}, // no check asked for
                                         AntiAliasingCase{true, 256, 1920, 1080, 8, 8},  // 89100 KB fit 131072 KB
                                         AntiAliasingCase{true, 64, 1920, 1080, 8, 2},   // limit 32768 KB
                                         AntiAliasingCase{true, 16, 1920, 1080, 8, 0},   // nothing fits: 1 sample
                                         AntiAliasingCase{true, 256, 640, 480, 1, 0}));  // one sample reads as 0

// One row of the decision table: the inputs come first, then the two flags expected back.
struct DecompressionCase
{
    int format;
    bool dxtSupported;
    int usageMode;
    int uploadKind;
    bool expectCompressed;
    bool expectDecompress;
};

class TextureDecompression : public testing::TestWithParam<DecompressionCase>
{
};

// The two flags are separate answers. In these rows a texture either stays compressed, has to be
// decompressed, or is neither; the last row is the neither case. Support for DXT is not enough by
// itself, since upload kind 2 asks for decompression even with it.
TEST_P(TextureDecompression, DecidesByFormatAndSupport)
{
    const DecompressionCase& test = GetParam();
    GraphicsCaps caps;
    caps.hasDXTCompression = test.dxtSupported;
    int usage = test.usageMode;
    bool compressed = false, decompress = false;
    CheckTextureFormatNeedsDecompression(caps, test.format, usage, test.uploadKind, compressed, decompress);
    EXPECT_EQ(compressed, test.expectCompressed);
    EXPECT_EQ(decompress, test.expectDecompress);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextureDecompression,
                         testing::Values(DecompressionCase{12, false, 0, 0, false, true}, // DXT5 without DXT support
                                         DecompressionCase{12, true, 0, 0, true, false},
                                         DecompressionCase{12, true, 0, 2, false, true}, // upload kind 2
                                         DecompressionCase{10, true, 2, 0, true, false}, // mode 2 falls to 0
                                         DecompressionCase{34, true, 0, 0, false, true}, // ETC family
                                         DecompressionCase{4, false, 0, 0, false, false}));
}
