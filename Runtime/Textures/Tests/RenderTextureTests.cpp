// Render textures on the null and recording devices: settings and their freezing, creation with
// its limits, fallbacks and messages, activation of targets, read-back into 2D textures, the
// temporary pool and the built-in textures.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include <gtest/gtest.h>

using namespace TextureTests;

namespace
{
// The recording device with chosen default formats, reading back a known picture: the pixel at
// (x, y) of the current target is (x, y, 90, 255).
class RenderTargetRecordingDevice : public RecordingGfxDevice
{
public:
    int GetDefaultRTFormat() const override { return defaultFormat; }
    int GetDefaultHDRRTFormat() const override { return defaultHDRFormat; }
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override
    {
        // The rectangle is recorded as it arrives, after the caller's own clipping, so tests can
        // check what the device was really asked for.
        calls.push_back("ReadbackImage " + std::to_string(left) + " " + std::to_string(bottom) + " " +
                        std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(destX) + " " +
                        std::to_string(destY));
        Image picture(width, height, kTexFormatRGBA32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* pixel = picture.GetRowPtr(y) + x * 4;
                // Red and green carry the source position, which lets a test tell from any texel
                // where it was read. They are bytes and wrap at 256, so positions are only
                // distinct below that.
                pixel[0] = uint8_t(left + x);
                pixel[1] = uint8_t(bottom + y);
                pixel[2] = 90;
                pixel[3] = 255;
            }
        // The picture is RGBA32 and the blit converts it to the destination's format. Writing
        // through a sub-view keeps the copy inside the destination rectangle.
        image.GetSubImage(destX, destY, width, height).BlitImage(picture);
        return true;
    }
    bool Called(const std::string& line) const
    {
        // rfind with position 0 matches only at the start of the recorded line, so this is a
        // prefix test. An operation's name alone finds any call of it, and a line ending in a
        // number also matches a longer number that starts with the same digits.
        for (const std::string& call : calls)
            if (call.rfind(line, 0) == 0)
                return true;
        return false;
    }

    // What the device reports when asked for its default colour formats. Tests change these before
    // they set a default format on a texture.
    int defaultFormat = 0;
    int defaultHDRFormat = 2;
};

// Installs a device (recording unless asked otherwise) that renders into textures: every format,
// a maximum render-texture size of 4096, non-power-of-two targets, mip generation, cube and volume
// targets, multisampling resolved through a second surface, native depth textures.
template<class Device> class RenderTargetTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTextureClassesRegistered();
        // GetGraphicsCaps returns a reference to shared state. The copy is taken before the first
        // change so that TearDown can put back what other tests expect.
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        for (bool& supported : caps.supportsTextureFormat)
            supported = true;
        caps.maxRenderTextureSize = 4096;
        caps.maxTextureSize = 4096;
        caps.npot = 2;
        caps.npotRT = 1;
        caps.hasAutoMipMapGeneration = true;
        caps.hasRenderToCubemap = true;
        caps.has3DTexture = true;
        caps.hasRenderTo3D = true;
        caps.hasMultiSample = true;
        caps.hasNativeDepthTexture = true;
        caps.hasStencil = true;
        Texture::ResetClassState();
        SetGfxDevice(&device);
        RenderTexture::SetEnabled(true);
    }
    void TearDown() override
    {
        // The order matters: textures go first, while the device that made their surfaces is still
        // installed. ReleaseAll then covers render textures held elsewhere, and only afterwards is
        // the device taken away.
        m_Textures.clear();
        RenderTexture::ReleaseAll();
        // The switch is static, so a test that stops early after disabling render textures would
        // otherwise leave it off for those that follow.
        RenderTexture::SetEnabled(true);
        // The device is a member of the fixture and dies with it, so the global pointer must not
        // keep its address.
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        Texture::ResetClassState();
    }

    // A new render texture awoken as scripts make them.
    ScopedTexture<RenderTexture>& Make(int width, int height)
    {
        // Each texture has its own heap allocation, so references handed out earlier stay valid
        // when the vector grows. Tests rely on this when they make several textures and use them
        // side by side.
        m_Textures.emplace_back(std::make_unique<ScopedTexture<RenderTexture>>());
        ScopedTexture<RenderTexture>& texture = *m_Textures.back();
        // Reset gives the defaults, the size is set on top of them, and AwakeFromLoad then
        // normalises the result. A width of 0 therefore comes out as 1, and tests that need an
        // invalid size set it again after Make.
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        return texture;
    }

    // Declared ahead of the textures, so it is destroyed after them, because members are destroyed
    // in reverse order.
    Device device;
    KavriTestSupport::LogCapture log;

private:
    GraphicsCaps m_SavedCaps;
    std::vector<std::unique_ptr<ScopedTexture<RenderTexture>>> m_Textures;
};

using RenderTextureTest = RenderTargetTestBase<RenderTargetRecordingDevice>;
using RenderTextureNullDeviceTest = RenderTargetTestBase<NullGfxDevice>;

TEST_F(RenderTextureTest, ANewTextureHasTheDefaultSettingsAndNoSurfaces)
{
    ScopedTexture<RenderTexture> texture;
    EXPECT_EQ(256, texture->GetWidth());
    EXPECT_EQ(256, texture->GetHeight());
    EXPECT_EQ(kRTFormatUNorm8x4, texture->GetColorFormat());
    EXPECT_EQ(kDepthFormat24, texture->GetDepthFormat());
    EXPECT_EQ(kTexDim2D, texture->GetDimension());
    EXPECT_EQ(1, texture->GetAntiAliasing());
    EXPECT_FALSE(texture->GetMipMap());
    EXPECT_TRUE(texture->GetGenerateMips());
    EXPECT_EQ(TextureSettings::kWrapClamp, texture->GetWrapMode());
    EXPECT_FALSE(texture->IsCreated());
    // Both texture IDs exist before any surface does, and they differ, so that colour and depth
    // can be sampled as separate textures.
    EXPECT_NE(0u, texture->GetSecondaryTextureID());
    EXPECT_NE(texture->GetTextureID(), texture->GetSecondaryTextureID());
    EXPECT_STREQ("PPtr<RenderTexture>", RenderTexture::GetPPtrTypeString());
}

TEST_F(RenderTextureTest, FrozenSettingsRefuseChangesWhileCreatedAndNameTheSetting)
{
    struct Case
    {
        const char* what;
        std::function<void(RenderTexture&)> change;
        const char* message; // empty: nothing is logged
    };
    // The width is refused even when it is the one already set, while setting the same dimension
    // passes in silence. The value 3 for anti-aliasing gets its own message although the texture
    // is created, so the value is checked before the created state.
    const Case cases[] = {
        {"width, even unchanged", [](RenderTexture& t) { t.SetWidth(64); },
         "Can't resize already created RenderTexture"},
        {"height", [](RenderTexture& t) { t.SetHeight(32); }, "Can't resize already created RenderTexture"},
        {"same dimension", [](RenderTexture& t) { t.SetDimension(kTexDim2D); }, ""},
        {"dimension", [](RenderTexture& t) { t.SetDimension(kTexDimCube); },
         "Setting dimension of already created render texture is not supported!"},
        {"volume depth", [](RenderTexture& t) { t.SetVolumeDepth(4); },
         "Setting volume depth of already created render texture is not supported!"},
        {"anti-aliasing", [](RenderTexture& t) { t.SetAntiAliasing(4); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {"invalid anti-aliasing", [](RenderTexture& t) { t.SetAntiAliasing(3); },
         "Invalid antiAliasing value (must be 1, 2, 4 or 8)"},
        {"mip map", [](RenderTexture& t) { t.SetMipMap(true); },
         "Setting mipmap mode of already render texture is not supported!"},
        {"mip generation", [](RenderTexture& t) { t.SetGenerateMips(false); },
         "Can't change mipmap generation of already created RenderTexture"},
        {"sRGB", [](RenderTexture& t) { t.SetSRGBReadWrite(false); },
         "Can't change sRGB mode of already created RenderTexture"},
        {"random write", [](RenderTexture& t) { t.SetEnableRandomWrite(true); },
         "Can't change random write mode of already created render texture"},
        {"depth format", [](RenderTexture& t) { t.SetDepthFormat(kDepthFormat16); },
         "Can't change depth format of already created RenderTexture"},
        {"colour format", [](RenderTexture& t) { t.SetColorFormat(kRTFormatHalf4); },
         "Can't change color format of already created RenderTexture"},
    };
    for (const Case& testCase : cases)
    {
        // A fresh texture for each case, so that a change that slipped through could not affect
        // the next one. Make keeps them all until TearDown.
        RenderTexture& texture = *Make(64, 64);
        ASSERT_TRUE(texture.Create()) << testCase.what;
        // Creation may have logged something of its own; from here on the log holds only what the
        // change writes.
        log.Clear();
        testCase.change(texture);
        if (testCase.message[0] == '\0')
            EXPECT_EQ("", log.Text()) << testCase.what;
        else
            EXPECT_TRUE(log.Contains(testCase.message)) << testCase.what << ": " << log.Text();
        // Whatever was refused, the settings checked here must still be those the surfaces were
        // created with.
        EXPECT_EQ(64, texture.GetWidth()) << testCase.what;
        EXPECT_EQ(64, texture.GetHeight()) << testCase.what;
        EXPECT_EQ(kTexDim2D, texture.GetDimension()) << testCase.what;
        EXPECT_EQ(1, texture.GetAntiAliasing()) << testCase.what;
        EXPECT_EQ(kDepthFormat24, texture.GetDepthFormat()) << testCase.what;
        EXPECT_EQ(kRTFormatUNorm8x4, texture.GetColorFormat()) << testCase.what;
        EXPECT_FALSE(texture.GetMipMap()) << testCase.what;
        EXPECT_TRUE(texture.GetGenerateMips()) << testCase.what;
    }
}

TEST_F(RenderTextureTest, SettersCheckTheirValuesBeforeCreation)
{
    // Set first because kRTFormatDefault is replaced by the device's format at the moment it is
    // set: the getter then returns kRTFormatBGRA8. The HDR default is stored as it stands.
    device.defaultFormat = kRTFormatBGRA8;
    RenderTexture& texture = *Make(64, 64);

    texture.SetAntiAliasing(3);
    EXPECT_TRUE(log.Contains("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
    EXPECT_EQ(1, texture.GetAntiAliasing());
    texture.SetAntiAliasing(8);
    EXPECT_EQ(8, texture.GetAntiAliasing());

    texture.SetColorFormat(kRTFormatDefault);
    EXPECT_EQ(kRTFormatBGRA8, texture.GetColorFormat());
    texture.SetColorFormat(kRTFormatDefaultHdr);
    EXPECT_EQ(kRTFormatDefaultHdr, texture.GetColorFormat());
    log.Clear();
    // An unknown format is refused and the one set before it stays.
    texture.SetColorFormat(22);
    EXPECT_TRUE(log.Contains("Invalid RenderTextureFormat!"));
    EXPECT_EQ(kRTFormatDefaultHdr, texture.GetColorFormat());
    // Choosing the depth format also sets the anisotropic level to 0.
    texture.SetColorFormat(kRTFormatDepth);
    EXPECT_EQ(0, texture.GetAnisoLevel());

    log.Clear();
    texture.SetDepthFormat(3);
    EXPECT_TRUE(log.Contains("Invalid DepthBufferFormat!"));
    EXPECT_EQ(kDepthFormat24, texture.GetDepthFormat());

    // Manual mip generation cannot go with a depth buffer.
    texture.SetColorFormat(kRTFormatUNorm8x4);
    // The texture still has its 24-bit depth buffer here, which is what makes the next call fail.
    // Mip maps are turned on first because the refusal concerns mipmapped textures.
    texture.SetMipMap(true);
    log.Clear();
    texture.SetGenerateMips(false);
    EXPECT_TRUE(log.Contains("Mipmapped RenderTextures with manual mip generation can't have depth buffer"));
    EXPECT_TRUE(texture.GetGenerateMips());

    // Without automatic mip generation on the device, mip maps are refused quietly.
    GetGraphicsCaps().hasAutoMipMapGeneration = false;
    // Mip maps are still on from the step above, so they are turned off first. The final false
    // then shows that turning them on was refused.
    texture.SetMipMap(false);
    texture.SetMipMap(true);
    EXPECT_FALSE(texture.GetMipMap());

    // Resizing resets the texel size.
    texture.SetWidth(32);
    texture.SetHeight(16);
    EXPECT_FLOAT_EQ(1.0f / 32.0f, texture.GetTexelSizeX());
    EXPECT_FLOAT_EQ(1.0f / 16.0f, texture.GetTexelSizeY());
}

TEST_F(RenderTextureTest, AwakeNormalisesLoadedSettings)
{
    ScopedTexture<RenderTexture> texture;
    texture->Reset();
    texture->SetWidth(256);
    texture->SetHeight(128);
    // 256 x 128 is no valid cube, so Create fails at first. AwakeFromLoad then sets the height to
    // the width, and the same texture can be created.
    texture->SetDimension(kTexDimCube);
    EXPECT_FALSE(texture->Create());
    EXPECT_TRUE(
        log.Contains("RenderTexture.Create failed: cube maps must be power of two and width must match height"));
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    EXPECT_EQ(256, texture->GetHeight());
    EXPECT_TRUE(texture->Create());

    ScopedTexture<RenderTexture> odd;
    // The width is raised to 1, which is a power of two, but the height of 100 is not, so the
    // repeat mode gives way to clamping.
    odd->SetWidth(0);
    odd->SetHeight(100);
    odd->SetWrapMode(TextureSettings::kWrapRepeat);
    odd->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    EXPECT_EQ(1, odd->GetWidth());
    EXPECT_EQ(TextureSettings::kWrapClamp, odd->GetWrapMode()) << "a non-power-of-two size clamps";

    // The dimension is stored: a damaged value loads as 2D, with a message naming the texture.
    ScopedTexture<RenderTexture> damaged;
    damaged->SetName("Broken");
    // The setter accepts any number before creation, so this imitates a damaged stored value.
    // AwakeFromLoad is where it is replaced.
    damaged->SetDimension(7);
    damaged->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    EXPECT_EQ(kTexDim2D, damaged->GetDimension());
    EXPECT_TRUE(log.Contains("RenderTexture 'Broken' has an unknown dimension 7; it is used as a 2D texture."))
        << log.GetText();
}

TEST_F(RenderTextureTest, CreateChecksTheDeviceInOrderAndNamesTheFailure)
{
    struct Case
    {
        const char* what;
        // Breaks one condition, either on the texture or in the shared capabilities. It runs after
        // Make, so AwakeFromLoad does not get to repair the values.
        std::function<void(RenderTexture&, GraphicsCaps&)> prepare;
        const char* message;
        bool created;
        int width, height; // afterwards
    };
    // Only powers of two are shrunk: 8192 x 256 is halved once to 4096 x 128, which keeps the
    // proportions and meets the maximum of 4096. 5000 x 5000 fails and keeps its size. The last
    // case shows a message that is only a warning: the missing depth buffer is replaced by a
    // 16-bit one and creation goes on.
    const Case cases[] = {
        {"no width", [](RenderTexture& t, GraphicsCaps&) { t.SetWidth(0); },
         "RenderTexture.Create failed: width & height must be larger than 0", false, 0, 64},
        {"large power of two halves both sides",
         [](RenderTexture& t, GraphicsCaps&) { t.SetWidth(8192), t.SetHeight(256); }, "", true, 4096, 128},
        {"large odd size", [](RenderTexture& t, GraphicsCaps&) { t.SetWidth(5000), t.SetHeight(5000); },
         "RenderTexture.Create failed: requested size is too large.", false, 5000, 5000},
        {"tiny maximum", [](RenderTexture&, GraphicsCaps& c) { c.maxRenderTextureSize = 2; },
         "RenderTexture.Create failed: maxRenderTextureSize is too small", false, 64, 64},
        {"format", [](RenderTexture&, GraphicsCaps& c) { c.supportsRenderTextureFormat[kRTFormatUNorm8x4] = false; },
         "RenderTexture.Create failed: format unsupported.", false, 64, 64},
        {"non-power-of-two", [](RenderTexture& t, GraphicsCaps& c) { c.npotRT = 0, t.SetWidth(48); },
         "RenderTexture.Create failed: non-power-of-two sizes not supported.", false, 48, 64},
        {"cube", [](RenderTexture& t, GraphicsCaps& c) { c.hasRenderToCubemap = false, t.SetDimension(kTexDimCube); },
         "RenderTexture.Create failed: cubemap not supported.", false, 64, 64},
        {"depth cube",
         [](RenderTexture& t, GraphicsCaps&) { t.SetColorFormat(kRTFormatDepth), t.SetDimension(kTexDimCube); },
         "RenderTexture.Create failed: cubemap not supported.", false, 64, 64},
        {"volume", [](RenderTexture& t, GraphicsCaps& c) { c.hasRenderTo3D = false, t.SetDimension(kTexDim3D); },
         "RenderTexture.Create failed: volume texture not supported.", false, 64, 64},
        {"depth texture without depth buffer",
         [](RenderTexture& t, GraphicsCaps&) { t.SetColorFormat(kRTFormatDepth), t.SetDepthFormat(kDepthFormatNone); },
         "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit "
         "depth buffer.",
         true, 64, 64},
    };
    for (const Case& testCase : cases)
    {
        RenderTexture& texture = *Make(64, 64);
        testCase.prepare(texture, GetGraphicsCaps());
        log.Clear();
        EXPECT_EQ(testCase.created, texture.Create()) << testCase.what;
        EXPECT_EQ(testCase.created, texture.IsCreated()) << testCase.what;
        if (testCase.message[0] == '\0')
            EXPECT_EQ("", log.Text()) << testCase.what;
        else
            EXPECT_TRUE(log.Contains(testCase.message)) << testCase.what << ": " << log.Text();
        EXPECT_EQ(testCase.width, texture.GetWidth()) << testCase.what;
        EXPECT_EQ(testCase.height, texture.GetHeight()) << testCase.what;
        // The capabilities changed by a case are shared, so each is put back before the next one.
        // Without this the next texture could fail for the previous case's reason.
        texture.Release();
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatUNorm8x4] = true;
        GetGraphicsCaps().npotRT = 1;
        GetGraphicsCaps().hasRenderToCubemap = true;
        GetGraphicsCaps().hasRenderTo3D = true;
    }
}

TEST_F(RenderTextureTest, SurfacesCarryTheTextureIDsFlagsAndMemory)
{
    RenderTexture& plain = *Make(64, 64);
    ASSERT_TRUE(plain.Create());
    // A surface carries a texture ID only if it can be sampled. Here that is the colour surface;
    // the depth surface has ID 0, and with no anti-aliasing there is no resolved surface.
    EXPECT_EQ(plain.GetTextureID(), plain.GetColorSurfaceHandle().object->textureID);
    EXPECT_EQ(0u, plain.GetDepthSurfaceHandle().object->textureID);
    EXPECT_FALSE(plain.GetResolvedColorSurfaceHandle().IsValid());
    EXPECT_EQ(Texture::FindTextureByID(plain.GetTextureID()), &plain);
    // 64 x 64 x (4 colour + 4 depth) bytes.
    EXPECT_EQ(32768, device.GetRenderTextureMemory());
    EXPECT_TRUE(
        device.Called("CreateRenderColorSurface " + std::to_string(plain.GetTextureID()) + " 64 64 1 1 2 0 128"));

    // A depth texture samples its depth surface; its colour surface is never used.
    RenderTexture& depth = *Make(32, 32);
    depth.SetColorFormat(kRTFormatDepth);
    depth.SetDepthFormat(kDepthFormatNone);
    ASSERT_TRUE(depth.Create());
    // A depth texture needs a depth buffer, so the missing one was replaced by a 16-bit buffer
    // during Create, and it is this surface that takes the texture's ID.
    EXPECT_EQ(kDepthFormat16, depth.GetDepthFormat());
    EXPECT_EQ(depth.GetTextureID(), depth.GetDepthSurfaceHandle().object->textureID);
    EXPECT_EQ(0u, depth.GetColorSurfaceHandle().object->textureID);

    // Anti-aliased: resolved through a second surface, which the texture samples; no mip maps.
    RenderTexture& antiAliased = *Make(64, 64);
    antiAliased.SetAntiAliasing(4);
    // Accepted by the setter and dropped by Create, because an anti-aliased texture gets no mip
    // maps.
    antiAliased.SetMipMap(true);
    ASSERT_TRUE(antiAliased.Create());
    EXPECT_FALSE(antiAliased.GetMipMap());
    ASSERT_TRUE(antiAliased.GetResolvedColorSurfaceHandle().IsValid());
    EXPECT_EQ(antiAliased.GetTextureID(), antiAliased.GetResolvedColorSurfaceHandle().object->textureID);

    // The depth buffer is sampled through the secondary ID where the device allows it.
    GetGraphicsCaps().hasStencilInDepthTexture = true;
    // Made after the capability was turned on, since the choice to sample the depth buffer shows
    // only in textures created from then on. The texture then has two sampled surfaces, one for
    // each of its IDs.
    RenderTexture& sampledDepth = *Make(16, 16);
    ASSERT_TRUE(sampledDepth.Create());
    EXPECT_TRUE(sampledDepth.GetDepthUsesSecondaryID());
    EXPECT_EQ(sampledDepth.GetSecondaryTextureID(), sampledDepth.GetDepthSurfaceHandle().object->textureID);

    // Other textures are alive by now, so the test compares the change rather than the total:
    // releasing the first gives back its 64 x 64 x 8 = 32768 bytes.
    const int64_t before = device.GetRenderTextureMemory();
    plain.Release();
    EXPECT_FALSE(plain.IsCreated());
    EXPECT_EQ(before - 32768, device.GetRenderTextureMemory());
    EXPECT_TRUE(plain.Create()) << "the settings stay for a later Create";
}

TEST(RenderTextureSize, EstimatesCountColourDepthFacesSlicesAndMips)
{
    EnsureTextureClassesRegistered();
    // This test has no fixture, so it saves and restores the shared capabilities itself. The loop
    // uses EXPECT and not ASSERT, so a failing case cannot skip the restore at the end.
    const GraphicsCaps saved = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasAutoMipMapGeneration = true;
    caps.hasNativeDepthTexture = true;
    caps.hasNativeShadowMap = false;
    struct Case
    {
        int width, height, depth, color, depthFormat, dimension;
        bool mip;
        int bytes;
    };
    // The first case is 256 x 256 pixels of 4 colour and 4 depth bytes: 524288. A cube counts six
    // colour faces but a single depth buffer. Mip maps add a third, rounded down: 16384 / 3 =
    // 5461. With native depth textures a depth format counts its depth buffer only, 64 x 64 x 4 =
    // 16384. The shadow map, without native support, counts 8 bytes a pixel and comes to 32768.
    const Case cases[] = {
        {256, 256, 1, kRTFormatUNorm8x4, kDepthFormat24, kTexDim2D, false, 524288},
        {256, 256, 1, kRTFormatFloat4, kDepthFormatNone, kTexDim2D, false, 1048576},
        {16, 16, 1, kRTFormatPacked565, kDepthFormat16, kTexDimCube, false, 16 * 16 * 2 * 6 + 16 * 16 * 2},
        {8, 8, 4, kRTFormatUNorm8x1, kDepthFormatNone, kTexDim3D, false, 256},
        {64, 64, 1, kRTFormatUNorm8x4, kDepthFormatNone, kTexDim2D, true, 16384 + 5461},
        {64, 64, 1, kRTFormatDepth, kDepthFormat24, kTexDim2D, false, 16384},
        {64, 64, 1, kRTFormatShadowmap, kDepthFormat24, kTexDim2D, false, 32768},
        {32, 32, 1, kRTFormatUNorm16x4, kDepthFormatNone, kTexDim2D, false, 32 * 32 * 8},
        {32, 32, 1, kRTFormatHalf4, kDepthFormatNone, kTexDim2D, false, 32 * 32 * 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, RenderTexture::EstimateRenderTextureSize(c.width, c.height, c.depth, c.color, c.depthFormat,
                                                                    c.dimension, c.mip))
            << c.width << "x" << c.height << " format " << c.color;
    GetGraphicsCaps() = saved;
}

TEST_F(RenderTextureTest, ActivationClampsMipLevelsAndSetsViewportAndFlip)
{
    // Whether a target is flipped depends on the renderer: this one flips render textures, and the
    // OpenGL one set further down does not.
    device.SetRenderer(kGfxRendererD3D11);
    RenderTexture& mipped = *Make(64, 64);
    mipped.SetMipMap(true);
    RenderTexture& plain = *Make(64, 64);
    struct Case
    {
        RenderTexture* texture;
        int mip;
        int usedMip;
    };
    // A 64 x 64 texture has levels 0 to 6, as 64 >> 6 is 1. Level 9 is therefore clamped to 6 and
    // -2 to 0, while the texture without mip maps has only level 0 to offer.
    for (const Case& c : {Case{&mipped, 5, 5}, Case{&mipped, 9, 6}, Case{&mipped, -2, 0}, Case{&plain, 3, 0}})
    {
        // Neither texture has been created at this point; activating them makes their surfaces.
        // The viewport is expected to follow the level in use, so level 5 gives a width of 64 >> 5
        // = 2.
        RenderTexture::SetActive(c.texture, c.mip, -1, 0);
        EXPECT_EQ(c.texture, RenderTexture::GetActive());
        RectInt viewport;
        device.GetViewport(viewport);
        EXPECT_EQ(64 >> c.usedMip, viewport.width) << "mip " << c.mip;
        EXPECT_TRUE(device.GetInvertProjectionMatrix());
    }

    // The back buffer never flips; neither does a texture that forbids it, nor any target on OpenGL.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_FALSE(device.GetInvertProjectionMatrix());
    // The renderer still flips here, so the false below comes from this setting alone.
    plain.SetAllowVerticalFlip(false);
    RenderTexture::SetActive(&plain);
    EXPECT_FALSE(device.GetInvertProjectionMatrix());
    device.SetRenderer(kGfxRendererOpenGL);
    // This texture does allow the flip and was flipped in the loop above, so only the change of
    // renderer can explain the result.
    RenderTexture::SetActive(&mipped);
    EXPECT_FALSE(device.GetInvertProjectionMatrix());

    // Keeping the viewport.
    device.SetViewport(RectInt(1, 2, 3, 4));
    // Without the flag the viewport would become the texture's 64 pixels. The width of 3 set just
    // before has to survive.
    RenderTexture::SetActive(&plain, 0, -1, kRTActivateKeepViewport);
    RectInt kept;
    device.GetViewport(kept);
    EXPECT_EQ(3, kept.width);
}

TEST_F(RenderTextureTest, ActivationFallsBackToTheBackBufferAndResolvesWhatItLeaves)
{
    RenderTexture& broken = *Make(0, 0);
    // Make has already raised the width from 0 to 1, so it is set to 0 again to make the creation
    // inside SetActive fail.
    broken.SetWidth(0);
    RenderTexture::SetActive(&broken);
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_TRUE(device.GetActiveRenderColorSurface(0).object->backBuffer);

    RenderTexture& antiAliased = *Make(64, 64);
    antiAliased.SetAntiAliasing(4);
    RenderTexture::SetActive(&antiAliased);
    device.calls.clear();
    // Activating what is already active is not a switch, so there is nothing to resolve yet.
    RenderTexture::SetActive(&antiAliased);
    EXPECT_FALSE(device.Called("ResolveColorSurface")) << "the same target is not resolved";
    // The same target again, but the discard flag means the call cannot be skipped, and the
    // samples drawn so far are resolved first.
    RenderTexture::SetActive(&antiAliased, 0, -1, kRTActivateDiscardDepth);
    EXPECT_TRUE(device.Called("ResolveColorSurface"));
    device.calls.clear();
    // Leaving for the back buffer resolves too, so that the texture can be sampled with what was
    // drawn into it.
    RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(device.Called("ResolveColorSurface"));

    // Pending load and store actions reach the device once.
    RenderTexture& plain = *Make(32, 32);
    ASSERT_TRUE(plain.Create());
    // Planted directly on the surface, as a pending action would be. Activation must hand it over
    // and set it back to 0, or a later activation would apply it again.
    plain.GetColorSurfaceHandle().object->loadAction = 2;
    device.calls.clear();
    RenderTexture::SetActive(&plain);
    EXPECT_EQ(0, plain.GetColorSurfaceHandle().object->loadAction);
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureLogsAndActivatesNothing)
{
    RenderTexture& texture = *Make(32, 32);
    RenderTexture::SetActive(&texture);
    ASSERT_EQ(&texture, RenderTexture::GetActive());
    // Surfaces must not go away while they are the current target, so Release reports the mistake
    // and then clears the active texture itself.
    texture.Release();
    EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_FALSE(texture.IsCreated());
}

TEST_F(RenderTextureTest, DisablingReleasesEveryLiveTextureAndCreationThenFailsQuietly)
{
    // Other render textures may already be alive, so only the difference is checked. The count
    // includes textures that have no surfaces yet.
    const unsigned before = RenderTexture::GetLiveRenderTextureCount();
    RenderTexture& first = *Make(16, 16);
    RenderTexture& second = *Make(32, 32);
    EXPECT_EQ(before + 2, RenderTexture::GetLiveRenderTextureCount());
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    // Releases the surfaces but keeps the texture objects, which is why both can still be asked
    // for their state.
    RenderTexture::SetEnabled(false);
    EXPECT_FALSE(first.IsCreated());
    EXPECT_FALSE(second.IsCreated());
    log.Clear();
    EXPECT_FALSE(first.Create());
    // This call creates the texture on demand, so it gives null while render textures are
    // disabled. After they are enabled again, the same call makes the surfaces with no explicit
    // Create.
    EXPECT_EQ(nullptr, RenderTexture::GetCreatedRenderTexture(&first));
    EXPECT_EQ("", log.Text());
    RenderTexture::SetEnabled(true);
    EXPECT_EQ(&first, RenderTexture::GetCreatedRenderTexture(&first));
}

TEST_F(RenderTextureTest, GrabPixelsClipsTheRectangleToTheTexture)
{
    RenderTexture& texture = *Make(64, 64);
    // The rectangle runs from -10 to 90 across and is cut to the texture's 0 to 64; the 50 rows
    // fit as they are. The texture was not created before, so the grab has to do that as well.
    texture.GrabPixels(-10, 0, 100, 50);
    EXPECT_TRUE(texture.IsCreated());
    EXPECT_TRUE(device.Called("GrabIntoRenderTexture " + device.NameOf(texture.GetColorSurfaceHandle().object) + " " +
                              device.NameOf(texture.GetDepthSurfaceHandle().object) + " 0 0 64 50"));
}

TEST_F(RenderTextureNullDeviceTest, TexturesAreCreatedActivatedAndReleasedOnTheNullDevice)
{
    RenderTexture& texture = *Make(128, 64);
    texture.SetAntiAliasing(2);
    RenderTexture::SetActive(&texture);
    EXPECT_TRUE(texture.IsCreated());
    // Even with anti-aliasing, the target is the texture's own colour surface and not the resolved
    // one.
    EXPECT_EQ(texture.GetColorSurfaceHandle().object, device.GetActiveRenderColorSurface(0).object);
    RenderTexture::SetActive(nullptr);
    texture.Release();
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_EQ(0, device.GetRenderTextureMemory());
}

TEST_F(RenderTextureTest, TheDeviceClientPassesSurfacesAndTargetsToTheRealDevice)
{
    // Lives outside the block because its recorded calls are counted after the client is gone.
    RecordingGfxDevice real;
    {
        GfxDeviceClient client(false, false);
        client.AdoptRealDevice(real, false);
        // From here on Make and SetActive go through the client, so the surfaces belong to it.
        // They are released before the fixture's device is put back.
        SetGfxDevice(&client);
        RenderTexture& texture = *Make(32, 16);
        RenderTexture::SetActive(&texture);
        EXPECT_EQ(&texture, RenderTexture::GetActive());
        EXPECT_EQ(texture.GetColorSurfaceHandle().object, client.GetActiveRenderColorSurface(0).object);
        RenderTexture::SetActive(nullptr);
        texture.Release();
        EXPECT_EQ(0, client.GetRenderTextureMemory());
        // Finished before the calls are counted below, so that nothing the client still holds is
        // left out.
        client.FinishRendering();
        // The client is destroyed at the end of this block, so the global pointer has to move off
        // it first.
        SetGfxDevice(&device);
    }
    // Counts the recorded lines that start with the given operation, whatever their arguments.
    const auto called = [&real](const char* operation) {
        int count = 0;
        for (const std::string& call : real.calls)
            count += call.rfind(operation, 0) == 0;
        return count;
    };
    EXPECT_EQ(1, called("CreateRenderColorSurface"));
    EXPECT_EQ(1, called("CreateRenderDepthSurface"));
    // One call for the texture and one for the return to the back buffer. The two destroyed
    // surfaces are the colour and the depth surface of the one texture.
    EXPECT_EQ(2, called("SetRenderTargets"));
    EXPECT_EQ(2, called("DestroyRenderSurface"));
}

// A real device that has lost its state and recovers when asked.
class LostRecordingDevice : public RecordingGfxDevice
{
public:
    // Always reports the state as lost and the recovery as done, so the client goes through its
    // whole recovery path without a real device failing.
    bool IsValidState() override { return false; }
    bool HandleInvalidState() override { return true; }
};

TEST_F(RenderTextureTest, ADeviceResetOrAResolutionChangeReleasesEveryRenderTexture)
{
    // Through the client's recovery of a lost device.
    LostRecordingDevice real;
    {
        GfxDeviceClient client(false, false);
        client.AdoptRealDevice(real, false);
        SetGfxDevice(&client);
        RenderTexture& texture = *Make(32, 16);
        RenderTexture::SetActive(&texture);
        ASSERT_TRUE(texture.IsCreated());
        // The surfaces do not survive the reset, so the client releases every render texture, the
        // active one included, and its memory count falls to 0.
        EXPECT_TRUE(client.HandleInvalidState());
        EXPECT_FALSE(texture.IsCreated());
        EXPECT_EQ(nullptr, RenderTexture::GetActive());
        EXPECT_EQ(0, client.GetRenderTextureMemory());
        client.FinishRendering();
        SetGfxDevice(&device);
    }
    // The flags a screen switch applies: the render textures go, and only with their flag.
    RenderTexture& texture = *Make(16, 16);
    ASSERT_TRUE(texture.Create());
    // Each flag has its own effect. Reloading ordinary textures must leave render textures alone;
    // only the second flag releases them.
    ApplyDeviceResetFlags(kGfxResetReloadTextures);
    EXPECT_TRUE(texture.IsCreated());
    ApplyDeviceResetFlags(kGfxResetReleaseRenderTextures);
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_TRUE(texture.Create()) << "the settings stay: a later Create makes the surfaces again";
}

TEST_F(RenderTextureTest, ScriptActivationUsesTheFirstBuffersTextureOrTheBackBuffer)
{
    RenderTexture& texture = *Make(32, 32);
    ASSERT_TRUE(texture.Create());
    // A script's buffer pairs the instance ID of its texture with the surface itself. The ID
    // decides which texture becomes active, as the stranger below shows.
    ScriptingRenderBuffer color{texture.GetInstanceID(), texture.GetColorSurfaceHandle().object};
    ScriptingRenderBuffer depth{texture.GetInstanceID(), texture.GetDepthSurfaceHandle().object};
    const int load = 0x102, store = 1;
    SetRenderTargetsFromScript(&color, 1, depth, 3, -1, &load, &store, 2, 1);
    EXPECT_EQ(&texture, RenderTexture::GetActive());
    EXPECT_TRUE(device.Called("SetRenderTargets 1 " + device.NameOf(color.surface) + " " +
                              device.NameOf(depth.surface) + " 3 -1"))
        << "the mip level is clamped to the levels of the surface";

    // The surface is real but the ID belongs to no texture, and the call falls back to the back
    // buffer rather than using the surface.
    ScriptingRenderBuffer stranger{-12345, color.surface};
    SetRenderTargetsFromScript(&stranger, 1, depth, 0, -1);
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_TRUE(device.GetActiveRenderColorSurface(0).object->backBuffer);
}

// --- Read-back into 2D textures ---

class ReadPixelsTest : public RenderTextureTest
{
protected:
    // The RGB24 bytes of texel (x, y) of image 0.
    std::string Texel(Texture2D& texture, int x, int y)
    {
        // The view is taken again on each call, so it shows the pixels as they are after the
        // latest read. The step of 3 bytes a pixel holds only for RGB24 textures.
        ImageReference image;
        texture.GetImageReferenceInternal(&image, 0, 0);
        const uint8_t* p = image.GetRowPtr(y) + x * 3;
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
};

TEST_F(ReadPixelsTest, ReadsTheActiveTargetIntoTheTexture)
{
    RenderTexture& target = *Make(64, 64);
    RenderTexture::SetActive(&target);
    ScopedTexture<Texture2D> texture;
    texture->InitTexture(8, 8, kTexFormatRGB24, 0, 1);

    // Reads image 0 from (2, 3), 4 x 2 pixels, to (1, 5), without a flip. Texel (1, 5) thus holds
    // source (2, 3), and texel (4, 6), three across and one up, holds (5, 4).
    texture->ReadPixels(0, 2, 3, 4, 2, 1, 5, false, false);
    EXPECT_EQ("", log.Text()) << "a render texture is active, so no frame is needed";
    EXPECT_TRUE(device.Called("ReadbackImage 2 3 4 2 1 5"));
    EXPECT_EQ("2,3,90", Texel(*texture, 1, 5));
    EXPECT_EQ("5,4,90", Texel(*texture, 4, 6));

    // Flipped: the rows of the written rectangle trade places.
    texture->ReadPixels(0, 2, 3, 4, 2, 1, 5, true, false);
    EXPECT_EQ("2,4,90", Texel(*texture, 1, 5));
    EXPECT_EQ("5,3,90", Texel(*texture, 4, 6));

    // A negative left shortens the width; the destination limits it too.
    device.calls.clear();
    // The left edge moves from -10 to 0 and takes 10 off the width, leaving 10. The texture is
    // only 8 wide, so 8 columns are asked for.
    texture->ReadPixels(0, -10, 0, 20, 2, 0, 0, false, false);
    EXPECT_TRUE(device.Called("ReadbackImage 0 0 8 2 0 0"));
}

TEST_F(ReadPixelsTest, RefusesBadRequestsWithTheirMessages)
{
    struct Case
    {
        const char* what;
        int format;
        int image, left, bottom, width, height, destX, destY;
        const char* message;
    };
    // Each row has a single fault against an 8 x 8 texture with one image. A destination of 8 is
    // the first position outside, as the last column is 7. RGBA32 is refused although it has the
    // same channels as the accepted ARGB32.
    const Case cases[] = {
        {"destination outside", kTexFormatRGB24, 0, 0, 0, 4, 4, 8, 0, "Trying to read pixels out of bounds"},
        {"negative destination", kTexFormatRGB24, 0, 0, 0, 4, 4, 0, -1, "Trying to read pixels out of bounds"},
        {"negative width", kTexFormatRGB24, 0, 0, 0, -4, 4, 0, 0, "Negative read pixels rectangle width|height"},
        {"image", kTexFormatRGB24, 1, 0, 0, 4, 4, 0, 0,
         "ReadPixels called on undefined image 1 (valid values are 0 - 0"},
        {"format", kTexFormatRGBA32, 0, 0, 0, 4, 4, 0, 0,
         "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf"},
    };
    RenderTexture& target = *Make(16, 16);
    RenderTexture::SetActive(&target);
    for (const Case& c : cases)
    {
        ScopedTexture<Texture2D> texture;
        texture->InitTexture(8, 8, c.format, 0, 1);
        log.Clear();
        // Emptied so that the check below shows that this request was turned down before it
        // reached the device.
        device.calls.clear();
        texture->ReadPixels(c.image, c.left, c.bottom, c.width, c.height, c.destX, c.destY, false, false);
        EXPECT_TRUE(log.Contains(c.message)) << c.what << ": " << log.Text();
        EXPECT_FALSE(device.Called("ReadbackImage")) << c.what;
    }

    // The back buffer outside a frame is read, with an error.
    RenderTexture::SetActive(nullptr);
    ScopedTexture<Texture2D> texture;
    texture->InitTexture(8, 8, kTexFormatARGB32, 0, 1);
    log.Clear();
    // Unlike the cases above, this one is an error only in the log: the read still goes ahead.
    texture->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_TRUE(log.Contains("ReadPixels was called to read pixels from system frame buffer, while not inside drawing "
                             "frame."));
    EXPECT_TRUE(device.Called("ReadbackImage 0 0 4 4 0 0"));
}

// --- The temporary pool ---

class TempRenderTexturePoolTest : public RenderTextureTest
{
protected:
    // The depth format is fixed at 24 bits, so in these tests two requests can differ only in the
    // arguments given here.
    RenderTexture* Get(int width, int height, uint32_t flags = 0, int antiAliasing = 1, int readWrite = 0,
                       int colorFormat = kRTFormatUNorm8x4)
    {
        return pool.GetTempBuffer(width, height, kDepthFormat24, colorFormat, flags, readWrite, antiAliasing);
    }
    void TearDown() override
    {
        // The pooled textures go before the base class takes the device away, as their surfaces
        // are released through it.
        pool.DestroyAll();
        RenderTextureTest::TearDown();
    }

    TempRenderTexturePool pool;
};

TEST_F(TempRenderTexturePoolTest, MatchingRequestsReuseReleasedTexturesAndOthersGetNewOnes)
{
    RenderTexture* first = Get(256, 256);
    // The first texture is still in use, so an identical request must not share it and a second
    // one is made. The number in the name counts the textures made.
    RenderTexture* second = Get(256, 256);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_STREQ("TempBuffer 1 256x256", first->GetName());
    EXPECT_STREQ("TempBuffer 2 256x256", second->GetName());
    EXPECT_FALSE(first->IsCreated()) << "activation creates it";
    EXPECT_EQ(61, first->GetHideFlags());

    pool.ReleaseTempBuffer(first);
    // Changed while the texture lies free in the pool, as a former user might leave it. The next
    // Get has to hand it out with the default clamp mode again.
    first->SetWrapMode(TextureSettings::kWrapRepeat);
    EXPECT_EQ(first, Get(256, 256));
    EXPECT_EQ(TextureSettings::kWrapClamp, first->GetWrapMode()) << "settings are reset on reuse";
    pool.ReleaseTempBuffer(first);
    EXPECT_NE(first, Get(256, 256, 0, 2)) << "another anti-aliasing";
    // The script flag takes no part in the matching: the free texture is reused and the flag is
    // only recorded on it.
    EXPECT_EQ(first, Get(256, 256, kTempBufferFromScript));
    EXPECT_TRUE(first->GetCreatedFromScript());

    // sRGB asked for in gamma space gives a linear texture, which the same request finds again.
    RenderTexture* sRGB = Get(32, 32, 0, 1, kTempBufferReadWriteSRGB);
    EXPECT_FALSE(sRGB->GetSRGBReadWrite());
    pool.ReleaseTempBuffer(sRGB);
    EXPECT_EQ(sRGB, Get(32, 32, 0, 1, kTempBufferReadWriteSRGB));
}

TEST_F(TempRenderTexturePoolTest, UnsatisfiableRequestsGiveNull)
{
    struct Case
    {
        const char* what;
        int width, height;
        uint32_t flags;
        int antiAliasing;
    };
    // A cube needs a size of its own, with equal sides that are a power of two: 48 x 48 is square
    // and still fails. Anti-aliasing must be 1, 2, 4 or 8, so both 3 and 16 are refused.
    const Case cases[] = {
        {"cube without size", 0, 0, kTempBufferCube, 1},
        {"cube not square", 64, 32, kTempBufferCube, 1},
        {"cube not a power of two", 48, 48, kTempBufferCube, 1},
        {"size from a missing camera", 0, -2, 0, 1},
        {"anti-aliasing 3", 64, 64, 0, 3},
        {"anti-aliasing 16", 64, 64, 0, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nullptr, Get(c.width, c.height, c.flags, c.antiAliasing)) << c.what;
    // The same flag with a valid size works, so the refusals above come from the sizes and not
    // from cubes as such.
    RenderTexture* cube = Get(64, 64, kTempBufferCube);
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(kTexDimCube, cube->GetDimension());
}

TEST_F(TempRenderTexturePoolTest, FreeTexturesAgeOutAfterFifteenCollections)
{
    RenderTexture* texture = Get(64, 64);
    // Once the texture is destroyed its pointer must not be used, so the test keeps the ID, which
    // then looks up to null.
    const int id = texture->GetInstanceID();
    pool.ReleaseTempBuffer(texture);
    // The texture survives fifteen collections with a limit of 15, and the sixteenth destroys it.
    for (int frame = 0; frame < 15; ++frame)
        pool.GarbageCollect(15);
    EXPECT_NE(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(1u, pool.GetFreeCount());
    pool.GarbageCollect(15);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(0u, pool.GetFreeCount());

    // A scene load collects with age 0: every free texture goes, those in use stay.
    RenderTexture* used = Get(64, 64);
    RenderTexture* released = Get(64, 64);
    // Taken before the collection, because the texture is destroyed there.
    const int releasedID = released->GetInstanceID();
    pool.ReleaseTempBuffer(released);
    // Age 0 leaves no grace at all: a texture released just now goes too. The one still in use is
    // not on the free list and is left alone.
    pool.GarbageCollect(0);
    EXPECT_EQ(nullptr, Object::IDToPointer(releasedID));
    EXPECT_EQ(used, Object::IDToPointer(used->GetInstanceID()));
}

TEST_F(TempRenderTexturePoolTest, ReleasingAStrangerOrTwiceLogsAndChangesNothing)
{
    // Made by the fixture and not by the pool, so the pool must not take it over; otherwise it
    // could hand out a texture it does not own.
    RenderTexture& stranger = *Make(64, 64);
    pool.ReleaseTempBuffer(&stranger);
    EXPECT_TRUE(log.Contains("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    EXPECT_EQ(0u, pool.GetFreeCount());

    RenderTexture* texture = Get(64, 64);
    pool.ReleaseTempBuffer(texture);
    log.Clear();
    // If the second release were accepted, the texture would be on the free list twice, and two
    // later requests could be given the same one. The free count therefore has to stay at 1.
    pool.ReleaseTempBuffer(texture);
    EXPECT_EQ(1, log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    EXPECT_EQ(1u, pool.GetFreeCount());
    pool.ReleaseTempBuffer(nullptr);

    // A pooled texture destroyed elsewhere is skipped.
    const int id = texture->GetInstanceID();
    // Destroyed without the pool's knowledge while it lies free. The next matching request must
    // notice that the object is gone and make a new texture.
    DestroySingleObject(Object::IDToPointer(id));
    RenderTexture* fresh = Get(64, 64);
    EXPECT_NE(id, fresh->GetInstanceID());
}

// --- Built-in textures ---

class BuiltinTexturesTest : public RenderTextureTest
{
protected:
    void TearDown() override
    {
        // Comes before the base class clean-up, while the device that holds these textures is
        // still installed.
        DestroyBuiltinTextures();
        RenderTextureTest::TearDown();
    }
    // Texel (x, y) of the top level of image 0.
    static const uint8_t* Pixel(const Texture2D& texture, int x, int y, int bytes)
    {
        // Rows are stepped by the width of the stored data, and the caller gives the bytes per
        // pixel to match the texture's format.
        return texture.GetSharedTextureData()->GetImageData(0) + (size_t(y) * texture.GetDataWidth() + x) * bytes;
    }
};

TEST_F(BuiltinTexturesTest, LookupTablesHoldTheirValues)
{
    // The attenuation table is expected in 16 bits below, which needs this format on the device.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatR16] = true;
    CreateBuiltinTextures();
    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(nullptr, white);
    EXPECT_STREQ("KavriWhite", white->GetName());
    EXPECT_EQ(61, white->GetHideFlags());
    EXPECT_EQ(255, Pixel(*white, 3, 3, 4)[0]);
    EXPECT_EQ(0, Pixel(*GetBlackTexture(), 0, 0, 4)[3]);

    Texture2D* halo = GetHaloTexture();
    EXPECT_EQ(kTexFormatAlpha8, halo->GetTextureFormat());
    // The halo is brightest at its centre and fades to 0 at the edge. Halfway out the value is
    // 191, about three quarters of 255, so the fall is not linear.
    EXPECT_EQ(255, *Pixel(*halo, 32, 32, 1));
    EXPECT_EQ(0, *Pixel(*halo, 0, 32, 1));
    EXPECT_EQ(191, *Pixel(*halo, 16, 32, 1));

    Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_EQ(kTexFormatR16, attenuation->GetTextureFormat());
    const auto attenuationAt = [&](int x) {
        uint16_t value;
        // The texel data is a plain byte array, so the 16-bit value is copied out rather than read
        // through a cast pointer, which need not be aligned for it.
        std::memcpy(&value, Pixel(*attenuation, x, 0, 2), 2);
        return int(value);
    };
    EXPECT_EQ(65535, attenuationAt(0));
    // The table starts at full strength and has dropped to about 7 percent by texel 512, then
    // keeps falling.
    EXPECT_EQ(4854, attenuationAt(512));
    EXPECT_GT(attenuationAt(700), attenuationAt(900));
    EXPECT_EQ(TextureSettings::kWrapClamp, attenuation->GetWrapMode());

    // The grey ramp, by name.
    dynamic_array<Object*> textures(kMemTempAlloc);
    // These three are looked up by name among all loaded 2D textures. The asserts after the loop
    // stop the test if one was not found, before its pointer is used.
    Object::FindObjectsOfType(ClassID(Texture2D), &textures);
    const Texture2D* ramp = nullptr;
    const Texture2D* dither = nullptr;
    const Texture2D* rotation = nullptr;
    for (Object* object : textures)
    {
        const std::string name = static_cast<Texture2D*>(object)->GetName();
        if (name == "KavriGrayscaleRamp")
            ramp = static_cast<Texture2D*>(object);
        else if (name == "KavriDitherMask2D")
            dither = static_cast<Texture2D*>(object);
        else if (name == "KavriRandomRotation")
            rotation = static_cast<Texture2D*>(object);
    }
    ASSERT_NE(nullptr, ramp);
    ASSERT_NE(nullptr, dither);
    ASSERT_NE(nullptr, rotation);
    // The ramp's value is the column, in colour and alpha alike; it is read in row 1 to show that
    // the rows do not matter.
    const uint8_t* rampPixel = Pixel(*ramp, 200, 1, 4);
    EXPECT_EQ(200, rampPixel[0]);
    EXPECT_EQ(200, rampPixel[3]);
    // The mask stacks its 4 x 4 patterns vertically, so pattern n covers rows 4n to 4n + 3. This
    // counts the texels that are fully on.
    const auto litInBlock = [&](int block) {
        int lit = 0;
        for (int y = block * 4; y < block * 4 + 4; ++y)
            for (int x = 0; x < 4; ++x)
                lit += *Pixel(*dither, x, y, 1) == 255;
        return lit;
    };
    EXPECT_EQ(0, litInBlock(0));
    // The count equals the pattern's number up to here and is one more from pattern 8 on, so 8 lit
    // texels are skipped and the last pattern is full with 16.
    EXPECT_EQ(7, litInBlock(7));
    EXPECT_EQ(9, litInBlock(8));
    EXPECT_EQ(16, litInBlock(15));
    // The contents are random, so no exact values are checked: red and alpha must agree in each
    // texel, and at least one texel must differ from the first.
    bool varies = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const uint8_t* p = Pixel(*rotation, x, y, 4);
            EXPECT_EQ(p[0], p[3]);
            varies |= p[0] != Pixel(*rotation, 0, 0, 4)[0];
        }
    EXPECT_TRUE(varies);
}

TEST_F(BuiltinTexturesTest, AreMadeOnceAndBoundToTheDevice)
{
    CreateBuiltinTextures();
    const TextureID white = GetWhiteTexture()->GetTextureID();
    CreateBuiltinTextures();
    // The ID has to stay the same, because bindings made after the first call refer to it.
    EXPECT_EQ(white, GetWhiteTexture()->GetTextureID()) << "a second call makes nothing";
    EXPECT_NE(0u, GetDefaultTextureID(kTexDim3D));
    // A property of any dimension falls back to the 2D texture, while no dimension at all has no
    // default and gives 0.
    EXPECT_EQ(GetDefaultTextureID(kTexDim2D), GetDefaultTextureID(kTexDimAny));
    EXPECT_EQ(0u, GetDefaultTextureID(kTexDimNone));
    EXPECT_EQ(GetBlackCubeTexture()->GetTextureID(), GetBlackCubeTextureID());
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    EXPECT_EQ(white, values.texEnvs[0].texture) << "\"white\"";
    EXPECT_EQ(GetBlackTextureID(), values.texEnvs[9].texture) << "\"lightmap\"";
    EXPECT_NE(0u, values.texEnvs[15].texture) << "\"_DitherMaskLOD\" with volume textures";
    EXPECT_EQ(0u, values.texEnvs[20].texture) << "\"kavri_SpecCube1\" stays unbound";

    // Needed before the second creation, which would otherwise do nothing while the textures
    // exist. Without volume support the 3D default and the dither slot then have to be 0 and not
    // keep their old IDs.
    DestroyBuiltinTextures();
    GetGraphicsCaps().has3DTexture = false;
    CreateBuiltinTextures();
    EXPECT_EQ(0u, GetDefaultTextureID(kTexDim3D));
    EXPECT_EQ(0u, device.GetBuiltinParamValues().texEnvs[15].texture);
}

// A texture property that nothing is assigned to binds the default texture of its declared
// dimension (a property of any dimension, the 2D one, as a 2D binding).
TEST_F(BuiltinTexturesTest, UnboundTexturePropertiesBindTheDefaultOfTheirDimension)
{
    struct Case
    {
        int propertyDimension;
        int defaultOf;
        int boundDimension;
    };
    const Case cases[] = {{kTexDim2D, kTexDim2D, kTexDim2D},
                          {kTexDim3D, kTexDim3D, kTexDim3D},
                          {kTexDimCube, kTexDimCube, kTexDimCube},
                          {kTexDimAny, kTexDim2D, kTexDim2D}};
    CreateBuiltinTextures();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GetTextureDimensionName(c.propertyDimension));
        // Stops the case if the default is missing, because two IDs of 0 would make the comparison
        // below pass without showing anything.
        ASSERT_NE(0u, GetDefaultTextureID(c.defaultOf));
        // Only the declared dimension is given and no texture is ever assigned, so PrepareBinding
        // has nothing but the default to use.
        Tintral::TexEnv unbound(nullptr, c.propertyDimension);
        TextureBinding binding;
        unbound.PrepareBinding(binding);
        EXPECT_EQ(GetDefaultTextureID(c.defaultOf), binding.texture);
        EXPECT_EQ(c.boundDimension, binding.GetDimension());
    }
    // The defaults differ between dimensions, so the matches in the loop cannot come from one
    // texture that serves for all.
    EXPECT_NE(GetDefaultTextureID(kTexDim2D), GetDefaultTextureID(kTexDimCube));

    // Once the textures are gone, nothing is bound again.
    DestroyBuiltinTextures();
    Tintral::TexEnv unbound(nullptr, kTexDim2D);
    TextureBinding binding;
    unbound.PrepareBinding(binding);
    // The binding must read 0 and not the ID of a texture that has been destroyed.
    EXPECT_EQ(0u, binding.texture);
}
} // namespace

TEST_F(RenderTextureNullDeviceTest, ATextureSetAsAGlobalPropertyIsTheGlobalSheetsValue)
{
    Tintral::PropertySheet* global = GetDefaultPassContext().properties;
    ASSERT_NE(global, nullptr) << "the start-up list makes the global sheet";
    RenderTexture& texture = *Make(64, 32);
    const Tintral::FastPropertyName name("_RenderTextureGlobal");
    // A scale and offset left on the property from earlier use are reset to the identity.
    Tintral::TexEnv& earlier = global->SetTexture(name, nullptr);
    earlier.SetTextureScale(2.0f, 3.0f);
    earlier.SetTextureOffset(0.5f, 0.25f);
    // Puts the texture on the shared sheet and returns the sheet's own entry, which the lookup on
    // the next line has to find again.
    Tintral::TexEnv* returned = texture.SetGlobalProperty(name);
    const Tintral::TexEnv* environment = global->GetTexEnv(name);
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(returned, environment);
    EXPECT_EQ(environment->GetTexture(), &texture);
    // The scale is in x and y and the offset in z and w. The values 2, 3, 0.5 and 0.25 set above
    // must have become 1, 1, 0 and 0.
    const Vector4f scaleOffset = environment->GetScaleOffsetVector();
    EXPECT_EQ(1.0f, scaleOffset.x);
    EXPECT_EQ(1.0f, scaleOffset.y);
    EXPECT_EQ(0.0f, scaleOffset.z);
    EXPECT_EQ(0.0f, scaleOffset.w);
}
