// Device-side helpers: binding surfaces, clearing within a viewport or by a quad, the screen
// quad, the anti-aliasing budget and the texture decompression decision.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/DeviceHelpers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

namespace
{
TEST(SetRenderTargetsFromSurfaces, MovesPendingActionsIntoTheSetup)
{
    class SetupRecordingDevice : public NullGfxDevice
    {
    public:
        void SetRenderTargets(const GfxRenderTargetSetup& setup) override { last = setup; }
        GfxRenderTargetSetup last;
    } device;
    RenderSurfaceBase color, depth;
    color.loadAction = 2;
    color.storeAction = 1;
    depth.loadAction = 2;
    RenderSurfaceBase* colors[] = {&color};
    SetRenderTargetsFromSurfaces(device, 1, colors, &depth, 3, 4, 0x10);
    EXPECT_EQ(device.last.color[0].object, &color);
    EXPECT_EQ(device.last.colorLoadAction[0], 2);
    EXPECT_EQ(device.last.colorStoreAction[0], 1);
    EXPECT_EQ(device.last.depthLoadAction, 2);
    EXPECT_EQ(device.last.colorCount, 1);
    EXPECT_EQ(device.last.mipLevel, 3);
    EXPECT_EQ(device.last.cubemapFace, 4);
    EXPECT_EQ(device.last.flags, 0x10u);
    EXPECT_EQ(color.loadAction, 0);
    EXPECT_EQ(color.storeAction, 0);
    EXPECT_EQ(depth.loadAction, 0);
    EXPECT_FALSE(device.last.color[1].IsValid());
}

class ViewportDevice : public NullGfxDevice
{
public:
    void Clear(uint32_t, const ColorRGBAf&, float, int) override { deviceClears++; }
    void GetViewport(RectInt& out) const override { out = viewport; }
    int GetCurrentTargetWidth() const override { return 640; }
    int GetCurrentTargetHeight() const override { return 480; }
    RectInt viewport;
    int deviceClears = 0;
};

// Keeps matrices and wireframe like a real back-end (setting the view resets the world) and
// records the immediate-mode quad.
class QuadClearDevice : public ViewportDevice
{
public:
    void SetWireframe(bool wire) override { wireframe = wire; }
    bool GetWireframe() const override { return wireframe; }
    void SetWorldMatrix(const Matrix4x4f& m) override { world = m; }
    void SetViewMatrix(const Matrix4x4f& m) override
    {
        view = m;
        world = Matrix4x4f();
    }
    void SetProjectionMatrix(const Matrix4x4f& m) override { projection = m; }
    const Matrix4x4f& GetWorldMatrix() const override { return world; }
    const Matrix4x4f& GetViewMatrix() const override { return view; }
    const Matrix4x4f& GetProjectionMatrix() const override { return projection; }
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels) override
    {
        quadType = type;
        quadChannels = channels;
        wireframeWhileDrawing = wireframe;
        projectionWhileDrawing = projection;
    }
    void ImmediateColor(float r, float, float, float) override { red = r; }
    void ImmediateVertex(float x, float y, float z) override { corners.emplace_back(x, y, z); }
    void ImmediateEnd() override { quads++; }

    bool wireframe = true;
    Matrix4x4f world, view, projection;
    GfxPrimitiveType quadType = kPrimitivePoints;
    const ChannelAssigns* quadChannels = nullptr;
    bool wireframeWhileDrawing = true;
    Matrix4x4f projectionWhileDrawing;
    float red = 0.0f;
    std::vector<Vector3f> corners;
    int quads = 0;
};

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b) { return std::memcmp(a.GetPtr(), b.GetPtr(), 64) == 0; }

ChannelAssigns s_ClearChannels;
int s_ClearPass = -1;
const ChannelAssigns* EightPassClearShader(GfxDevice&, int pass, const Tintral::ShaderPassContext*)
{
    s_ClearPass = pass;
    return &s_ClearChannels;
}
const ChannelAssigns* MissingClearShader(GfxDevice&, int, const Tintral::ShaderPassContext*) { return nullptr; }

TEST(ClearWithViewportCheck, UsesTheDeviceClearForTheWholeTargetAndAQuadOtherwise)
{
    GetGraphicsCaps().ResetToDefaults();
    GetGraphicsCaps().hasNonFullscreenClear = false;
    SetApplyClearPassFunc(&EightPassClearShader);
    QuadClearDevice device;
    device.viewport = RectInt(0, 0, 640, 480);
    EXPECT_TRUE(ClearWithViewportCheck(device, kGfxClearAll, ColorRGBAf(), 1.0f, 0, nullptr));
    device.viewport = RectInt(1, 0, 640, 480);
    EXPECT_FALSE(ClearWithViewportCheck(device, kGfxClearAll, ColorRGBAf(), 1.0f, 0, nullptr));
    EXPECT_EQ(device.deviceClears, 1);
    EXPECT_EQ(device.quads, 1);
    GetGraphicsCaps().hasNonFullscreenClear = true;
    EXPECT_TRUE(ClearWithViewportCheck(device, kGfxClearAll, ColorRGBAf(), 1.0f, 0, nullptr));
    SetApplyClearPassFunc(nullptr);
    GetGraphicsCaps().ResetToDefaults();
}

TEST(ClearByQuad, DrawsTheFlagsPassOverTheUnitSquareAndRestoresTheDevice)
{
    SetApplyClearPassFunc(&EightPassClearShader);
    QuadClearDevice device;
    device.projection.SetTranslate(Vector3f(0, 0, 7));
    device.SetViewMatrix(Matrix4x4f().SetTranslate(Vector3f(0, 5, 0)));
    const Matrix4x4f world = Matrix4x4f().SetTranslate(Vector3f(3, 0, 0));
    device.SetWorldMatrix(world);
    const Matrix4x4f view = device.view, projection = device.projection;

    ClearByQuad(device, kGfxClearColor | kGfxClearStencil | 8u, ColorRGBAf(0.25f, 0, 0, 1), nullptr);
    EXPECT_EQ(s_ClearPass, 5) << "one pass per combination of the three clear bits";
    EXPECT_EQ(device.quadType, kPrimitiveQuads);
    EXPECT_EQ(device.quadChannels, &s_ClearChannels);
    EXPECT_FALSE(device.wireframeWhileDrawing);
    EXPECT_EQ(device.red, 0.25f);
    EXPECT_EQ(device.corners, (std::vector<Vector3f>{{0, 0, -100}, {0, 1, -100}, {1, 1, -100}, {1, 0, -100}}));
    // The unit square maps onto clip space, and depth -100 lies inside near -1 .. far 100.
    const Vector3f low = device.projectionWhileDrawing.MultiplyPoint3(Vector3f(0, 0, -100));
    const Vector3f high = device.projectionWhileDrawing.MultiplyPoint3(Vector3f(1, 1, -100));
    EXPECT_FLOAT_EQ(low.x, -1.0f);
    EXPECT_FLOAT_EQ(high.y, 1.0f);
    EXPECT_LE(std::fabs(low.z), 1.0f);

    EXPECT_TRUE(device.wireframe);
    EXPECT_TRUE(SameMatrix(device.projection, projection));
    EXPECT_TRUE(SameMatrix(device.view, view));
    EXPECT_TRUE(SameMatrix(device.world, world)) << "the world goes back after the view, which resets it";

    SetApplyClearPassFunc(&MissingClearShader);
    ClearByQuad(device, kGfxClearAll, ColorRGBAf(), nullptr);
    SetApplyClearPassFunc(nullptr);
    ClearByQuad(device, kGfxClearAll, ColorRGBAf(), nullptr);
    EXPECT_EQ(device.quads, 1) << "nothing is drawn without an eight-pass clear shader";
}

TEST(DrawScreenQuadImmediate, FlipsTheQuadVertically)
{
    GetGraphicsCaps().ResetToDefaults();
    for (bool flip : {false, true})
    {
        RecordingGfxDevice device;
        DrawScreenQuadImmediate(device, nullptr, flip, 8.0f, 4.0f);
        ASSERT_EQ(device.draws.size(), 1u);
        ImmediateVertex first;
        std::memcpy(&first, device.draws[0].firstVertex.data(), sizeof(first));
        EXPECT_EQ(first.position[1], flip ? 4.0f : 0.0f);
        EXPECT_EQ(first.texCoords[2][1], 0.0f);
        EXPECT_EQ(device.draws[0].range.indexCount, 6u);
    }
}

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
