#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9GTest.h"
#include <array>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Textures.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9DeviceTestSupport.h"
#include "Tests/Support/LogCapture.h"

using D3D9TestSupport::GetTestDevice;
using D3D9TestSupport::Pixel;
using D3D9TestSupport::ReadPixel;

namespace
{
struct TexturedVertex
{
    float x, y, z;
    float u, v;
};

// The combiner word that shows the stage's texture as it is.
const uint32_t kReplaceByTexture = 0x01010000u;

// A full-screen rectangle (identity transforms) whose texture coordinates run from 0 to uvMax,
// drawn with one combiner stage showing `texture` (0: the primary colour only).
class TexturedQuad
{
public:
    explicit TexturedQuad(GfxDeviceD3D9& device, float uvMax = 1.0f)
        : m_Device(device), m_Quad(device, Vertices(uvMax).data(), sizeof(TexturedVertex), Layout())
    {
        m_Channels.Bind(kShaderChannelVertex, 0);
        m_Channels.Bind(kShaderChannelTexCoord0, 4);
    }
    ~TexturedQuad()
    {
        m_Device.SetTextureCombinersThreadable(nullptr, nullptr, nullptr, nullptr);
        m_Device.DeleteTextureCombiners(m_Combiners);
    }

    // The stage's texture property is "_MainTex"; a renderer's property block, when given, is
    // applied after the pass as the render loops do.
    void Draw(TextureID texture, bool lightmapped = false, const MaterialPropertyBlock* block = nullptr)
    {
        RuntimeTextureStage stage;
        stage.texture = Tintral::FastPropertyName("_MainTex").index;
        stage.colorCombiner = stage.alphaCombiner = kReplaceByTexture;
        stage.usesLightmapMatrix = lightmapped;
        m_Device.DeleteTextureCombiners(m_Combiners);
        m_Combiners = m_Device.CreateTextureCombiners(1, &stage, nullptr, false, false);
        ASSERT_NE(nullptr, m_Combiners);
        GfxTextureBinding binding;
        binding.texture = texture;
        binding.dimension = kTexDim2D;
        const float scaleOffset[1][4] = {{1.0f, 1.0f, 0.0f, 0.0f}};
        const float color[1][4] = {{0.0f, 0.0f, 0.0f, 0.0f}};
        m_Device.SetTextureCombinersThreadable(m_Combiners, &binding, scaleOffset, color);
        if (block != nullptr)
            m_Device.SetMaterialProperties(*block);
        DrawAgain();
    }
    // The bound pass once more, as for a further renderer.
    void DrawAgain()
    {
        D3D9TestSupport::PrepareClipSpaceDraw(m_Device);
        m_Quad.Draw(m_Channels);
    }

private:
    static std::array<TexturedVertex, 4> Vertices(float uvMax)
    {
        return {{{-1.0f, -1.0f, 0.5f, 0.0f, 0.0f},
                 {1.0f, -1.0f, 0.5f, uvMax, 0.0f},
                 {1.0f, 1.0f, 0.5f, uvMax, uvMax},
                 {-1.0f, 1.0f, 0.5f, 0.0f, uvMax}}};
    }
    static VertexChannelsLayout Layout()
    {
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelTexCoord0] = {0, 12, kChannelFormatFloat, 2};
        return layout;
    }

    GfxDeviceD3D9& m_Device;
    D3D9TestSupport::TestQuad m_Quad;
    ChannelAssigns m_Channels;
    TextureCombinersHandle m_Combiners = nullptr;
};

// Pixel colours within one step of 255 (a channel that went through fewer bits may round).
void ExpectPixelNear(const Pixel& expected, const Pixel& got, int tolerance, const char* what)
{
    EXPECT_NEAR(expected.r, got.r, tolerance) << what;
    EXPECT_NEAR(expected.g, got.g, tolerance) << what;
    EXPECT_NEAR(expected.b, got.b, tolerance) << what;
}

void ClearScreen(GfxDeviceD3D9& device) { device.Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0); }
}

// A 2 x 2 texture in each format the device stores: texel (0, 0) at the lower left of the screen,
// red, green, blue and white in that order (formats that cannot hold colour show their grey).
TEST(D3D9Texture, EachFormatUploadsAndSamplesItsTexels)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    struct Case
    {
        const char* name;
        int format;
        std::vector<uint8_t> data;
        Pixel expected[4]; // lower left, lower right, upper left, upper right
        int tolerance;
        int size = 2;
    };
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    // A DXT1 block of one colour (both end points 0xF800, red), every index 0.
    std::vector<uint8_t> dxt1 = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    const Case cases[] = {
        {"RGBA32",
         kTexFormatRGBA32,
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255},
         {red, green, blue, white},
         0},
        {"ARGB32",
         kTexFormatARGB32,
         {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255},
         {red, green, blue, white},
         0},
        {"BGRA32 (no Direct3D format of its own)",
         kTexFormatBGRA32,
         {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255},
         {red, green, blue, white},
         0},
        {"RGB24", kTexFormatRGB24, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}, {red, green, blue, white}, 0},
        {"RGB565", kTexFormatRGB565, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF}, {red, green, blue, white}, 0},
        {"ARGB4444",
         kTexFormatARGB4444,
         {0x00, 0xFF, 0xF0, 0xF0, 0x0F, 0xF0, 0xFF, 0xFF},
         {red, green, blue, white},
         0},
        {"R16 (grey)",
         kTexFormatR16,
         {0x00, 0x00, 0x00, 0x80, 0x00, 0x80, 0xFF, 0xFF},
         {{0, 0, 0, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}, white},
         2},
        {"DXT1, 2 x 2 (no whole block: decompressed)", kTexFormatDXT1, dxt1, {red, red, red, red}, 0},
        {"DXT1, 4 x 4", kTexFormatDXT1, dxt1, {red, red, red, red}, 0, 4},
    };
    TexturedQuad quad(*device);
    for (const Case& c : cases)
    {
        const TextureID id = device->CreateTextureID();
        device->UploadTexture2D(id, kTexDim2D, c.data.data(), int(c.data.size()), c.size, c.size, c.format, 1, 0, 0, 0);
        device->SetTextureParams(id, kTexDim2D, 0, 1, 1, false, 0);
        device->BeginFrame();
        ClearScreen(*device);
        quad.Draw(id);
        device->EndFrame();
        const int probes[4][2] = {{80, 60}, {240, 60}, {80, 180}, {240, 180}};
        for (int i = 0; i < 4; ++i)
            ExpectPixelNear(c.expected[i], ReadPixel(*device, probes[i][0], probes[i][1]), c.tolerance, c.name);
        device->PresentBackBuffer();
        device->DeleteTexture(id);
        EXPECT_EQ(nullptr, FindD3D9Texture(id)) << c.name;
    }
}

TEST(D3D9Texture, WrapModeAndPartialUpdatesReachTheSampler)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    // Red and green texels; coordinates from 0 to 2 across the screen.
    uint8_t texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    const TextureID id = device->CreateTextureID();
    device->UploadTexture2D(id, kTexDim2D, texels, sizeof(texels), 2, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    TexturedQuad quad(*device, 2.0f);
    struct Case
    {
        int wrap; // 0 repeat, 1 clamp
        bool patchRightTexel;
        Pixel thirdQuarter, lastQuarter;
    };
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    const Case cases[] = {
        {0, false, red, green}, {1, false, green, green}, {1, true, blue, blue}, // the right texel replaced by blue
    };
    for (const Case& c : cases)
    {
        if (c.patchRightTexel)
        {
            const uint8_t blueTexel[4] = {0, 0, 255, 255};
            device->UploadTextureSubData2D(id, blueTexel, sizeof(blueTexel), 0, 1, 0, 1, 1, kTexFormatRGBA32, 0);
        }
        device->SetTextureParams(id, kTexDim2D, 0, c.wrap, 1, false, 0);
        device->BeginFrame();
        ClearScreen(*device);
        quad.Draw(id);
        device->EndFrame();
        ExpectPixelNear(red, ReadPixel(*device, 20, 120), 0, "first quarter");
        ExpectPixelNear(c.thirdQuarter, ReadPixel(*device, 180, 120), 0, "third quarter");
        ExpectPixelNear(c.lastQuarter, ReadPixel(*device, 300, 120), 0, "last quarter");
        device->PresentBackBuffer();
    }
    {
        KavriTestSupport::LogCapture log;
        const uint8_t texel[4] = {};
        device->UploadTextureSubData2D(id, texel, sizeof(texel), 0, 2, 0, 1, 1, kTexFormatRGBA32, 0);
        EXPECT_TRUE(log.Contains("lies outside level 0")) << log.Text();
        device->UploadTexture2D(id, kTexDim2D, texel, sizeof(texel), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
        EXPECT_TRUE(log.Contains("has 4 bytes of data, its levels need 16")) << log.Text();
    }
    device->DeleteTexture(id);
}

// A lightmapped stage's coordinates take the renderer's lightmap scale-offset: (0.5, 1, 0.5, 0)
// shows only the right half of a red-and-green texture.
TEST(D3D9Texture, LightmappedStagesTakeTheLightmapScaleOffset)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    const TextureID id = device->CreateTextureID();
    device->UploadTexture2D(id, kTexDim2D, texels, sizeof(texels), 2, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    device->SetTextureParams(id, kTexDim2D, 0, 1, 1, false, 0);
    device->SetLightmapST(Vector4f(0.5f, 1.0f, 0.5f, 0.0f));
    TexturedQuad quad(*device);
    const struct
    {
        bool lightmapped;
        Pixel left;
    } cases[] = {{false, {255, 0, 0, 255}}, {true, {0, 255, 0, 255}}};
    for (const auto& c : cases)
    {
        device->BeginFrame();
        ClearScreen(*device);
        quad.Draw(id, c.lightmapped);
        device->EndFrame();
        ExpectPixelNear(c.left, ReadPixel(*device, 20, 120), 0, c.lightmapped ? "lightmapped" : "plain");
        ExpectPixelNear(Pixel{0, 255, 0, 255}, ReadPixel(*device, 300, 120), 0, "right edge");
        device->PresentBackBuffer();
    }
    device->DeleteTexture(id);
}

// A renderer's property block puts its own texture on a fixed-function stage whose texture
// property it names; the next renderer's empty block puts the pass's texture back.
TEST(D3D9Texture, PropertyBlocksOverrideTheStageTextures)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255};
    TextureID textures[2];
    for (int i = 0; i < 2; ++i)
    {
        const uint8_t texel[4] = {uint8_t(i == 0 ? 255 : 0), uint8_t(i == 1 ? 255 : 0), 0, 255};
        textures[i] = device->CreateTextureID();
        device->UploadTexture2D(textures[i], kTexDim2D, texel, sizeof(texel), 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    }
    MaterialPropertyBlock greenMain, greenOther, empty;
    greenMain.AddPropertyTexture(Tintral::FastPropertyName("_MainTex"), kTexDim2D, textures[1]);
    greenOther.AddPropertyTexture(Tintral::FastPropertyName("_DetailTex"), kTexDim2D, textures[1]);
    TexturedQuad quad(*device);
    const struct
    {
        const char* name;
        const MaterialPropertyBlock* block;
        Pixel shown;
    } cases[] = {
        {"no block", nullptr, red}, {"the stage's name", &greenMain, green}, {"another name", &greenOther, red}};
    for (const auto& c : cases)
    {
        device->BeginFrame();
        ClearScreen(*device);
        quad.Draw(textures[0], false, c.block);
        device->EndFrame();
        ExpectPixelNear(c.shown, ReadPixel(*device, 160, 120), 0, c.name);
        device->PresentBackBuffer();
    }
    device->BeginFrame();
    ClearScreen(*device);
    quad.Draw(textures[0], false, &greenMain);
    device->SetMaterialProperties(empty);
    quad.DrawAgain();
    device->EndFrame();
    ExpectPixelNear(red, ReadPixel(*device, 160, 120), 0, "an empty block after the override");
    device->PresentBackBuffer();
    for (TextureID texture : textures)
        device->DeleteTexture(texture);
}

TEST(D3D9Texture, SamplerParametersFollowTheCapsAndTheRequest)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    const uint8_t texel[4] = {255, 255, 255, 255};
    const TextureID id = device->CreateTextureID();
    device->UploadTexture2D(id, kTexDim2D, texel, sizeof(texel), 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    struct Case
    {
        TextureDimension dimension;
        int filter, anisoLevel;
        bool hasMips;
        int colorSpace;
        D3DTEXTUREFILTERTYPE mipFilter;
        DWORD anisotropy;
        BOOL srgb;
    };
    const bool aniso = GetGraphicsCaps().hasAnisoFilter && GetGraphicsCaps().maxAnisoLevel >= 8;
    const Case cases[] = {
        {kTexDim2D, 2, 1, false, 0, D3DTEXF_POINT, 1, FALSE}, // trilinear without mips: bilinear
        {kTexDim2D, 2, 1, true, 0, D3DTEXF_LINEAR, 1, FALSE},
        {kTexDim3D, 1, 8, true, 1, D3DTEXF_POINT, 1, TRUE}, // no anisotropy on 3D textures
        {kTexDim2D, 1, 8, true, 2, D3DTEXF_POINT, DWORD(aniso ? 8 : 1), TRUE},
    };
    for (const Case& c : cases)
    {
        device->SetTextureParams(id, c.dimension, c.filter, 0, c.anisoLevel, c.hasMips, c.colorSpace);
        const D3D9TextureRecord* record = FindD3D9Texture(id);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.mipFilter, record->mipFilter) << c.filter;
        EXPECT_EQ(c.anisotropy, record->anisotropy) << c.filter;
        EXPECT_EQ(c.anisotropy > 1 ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR, record->minFilter);
        EXPECT_EQ(c.srgb, record->srgb);
        EXPECT_EQ(D3DTADDRESS_WRAP, record->address);
    }
    device->DeleteTexture(id);
}

// A render texture drawn into, read back while bound, then sampled on the back buffer.
TEST(D3D9RenderTexture, DrawnPixelsReadBackAndSampleOnTheBackBuffer)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    const TextureID id = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(id, 64, 32, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 64, 32, 1, kTexDim2D, 2, 0);
    ASSERT_TRUE(color.IsValid());
    ASSERT_TRUE(depth.IsValid());
    ASSERT_NE(nullptr, FindD3D9Texture(id)) << "the render texture is a texture of its ID";

    GfxRenderTargetSetup target;
    target.color[0] = color;
    target.depth = depth;
    target.colorCount = 1;
    device->SetRenderTargets(target);
    EXPECT_EQ(color.object, device->GetActiveRenderColorSurface(0).object);
    EXPECT_EQ(64, device->GetCurrentTargetWidth());
    device->SetViewport(RectInt(0, 0, 64, 32));
    device->BeginFrame();
    device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 0);
    device->SetScissorRect(RectInt(0, 0, 32, 32));
    device->Clear(kGfxClearColor, ColorRGBAf{1.0f, 1.0f, 0.0f, 1.0f}, 1.0f, 0);
    device->DisableScissor();
    device->EndFrame();
    ExpectPixelNear(Pixel{255, 255, 0, 255}, ReadPixel(*device, 10, 16), 0, "render texture, left half");
    ExpectPixelNear(Pixel{0, 0, 255, 255}, ReadPixel(*device, 50, 16), 0, "render texture, right half");
    uint8_t row[64 * 4];
    EXPECT_TRUE(device->CaptureScreenshot(0, 0, 64, 1, row)) << "the whole width of the render texture";

    GfxRenderTargetSetup backBuffer;
    backBuffer.color[0] = device->GetBackBufferColorSurface();
    backBuffer.depth = device->GetBackBufferDepthSurface();
    backBuffer.colorCount = 1;
    device->SetRenderTargets(backBuffer);
    EXPECT_EQ(320, device->GetCurrentTargetWidth());
    device->SetViewport(RectInt(0, 0, 320, 240));
    device->SetTextureParams(id, kTexDim2D, 0, 1, 1, false, 0);
    {
        TexturedQuad quad(*device);
        device->BeginFrame();
        ClearScreen(*device);
        quad.Draw(id);
        device->EndFrame();
    }
    ExpectPixelNear(Pixel{255, 255, 0, 255}, ReadPixel(*device, 40, 120), 0, "sampled, left half");
    ExpectPixelNear(Pixel{0, 0, 255, 255}, ReadPixel(*device, 280, 120), 0, "sampled, right half");
    device->PresentBackBuffer();

    // Destroying the bound target falls back to the back buffer.
    device->SetRenderTargets(target);
    {
        KavriTestSupport::LogCapture log;
        device->DestroyRenderSurface(color);
        EXPECT_TRUE(log.Contains("Destroying active render texture. Switching to main context.")) << log.Text();
    }
    EXPECT_FALSE(color.IsValid());
    EXPECT_EQ(device->GetBackBufferColorSurface().object, device->GetActiveRenderColorSurface(0).object);
    EXPECT_EQ(nullptr, FindD3D9Texture(id));
    device->DestroyRenderSurface(depth);
}

TEST(D3D9RenderTexture, SRGBWritesEncodeTheStoredColour)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    // A grey of linear value 0.5 (128) is stored as about 188 when sRGB writes are on.
    const uint8_t grey[4] = {128, 128, 128, 255};
    const TextureID id = device->CreateTextureID();
    device->UploadTexture2D(id, kTexDim2D, grey, sizeof(grey), 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    TexturedQuad quad(*device);
    const struct
    {
        bool srgb;
        uint8_t stored;
    } cases[] = {{false, 128}, {true, 188}};
    for (const auto& c : cases)
    {
        device->SetSRGBWrite(c.srgb);
        EXPECT_EQ(c.srgb, device->GetSRGBWrite());
        device->BeginFrame();
        ClearScreen(*device);
        quad.Draw(id);
        device->EndFrame();
        ExpectPixelNear(Pixel{c.stored, c.stored, c.stored, 255}, ReadPixel(*device, 160, 120), 2,
                        c.srgb ? "sRGB write" : "linear write");
    }
    device->SetSRGBWrite(false);
    device->DeleteTexture(id);
}

// The API resets only without default-pool objects: a resolution change lets the render
// textures go and makes them again, and the frame after it draws into them.
TEST(D3D9RenderTexture, RenderTexturesAreMadeAgainAfterAResolutionChange)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    const TextureID id = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(id, 32, 32, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 32, 32, 1, kTexDim2D, 2, 0);
    ASSERT_TRUE(color.IsValid());
    int colorBytes, displayBytes, depthBytes, samples;
    ASSERT_TRUE(SetupD3D9Device(*device, nullptr, 400, 300, 400, 300, 0, false, 0, 0, colorBytes, displayBytes,
                                depthBytes, samples))
        << "the reset succeeds with a render texture alive";
    ASSERT_NE(nullptr, FindD3D9Texture(id)) << "the render texture is a texture of its ID again";
    GfxRenderTargetSetup target;
    target.color[0] = color;
    target.depth = depth;
    target.colorCount = 1;
    device->SetRenderTargets(target);
    device->SetViewport(RectInt(0, 0, 32, 32));
    device->BeginFrame();
    device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 1.0f, 0.0f, 1.0f}, 1.0f, 0);
    device->EndFrame();
    ExpectPixelNear(Pixel{0, 255, 0, 255}, ReadPixel(*device, 16, 16), 0, "render texture after the reset");
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    EXPECT_EQ(400, device->GetCurrentTargetWidth()) << "the back buffer is bound again";
}
