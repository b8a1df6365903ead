// The device on Mesa's software renderer through the real ES library pair: clears into render
// textures and uploads read back as the pixels they should be. Skips, saying why, only where the
// libraries or an EGL context are absent.
#include <gtest/gtest.h>
#include <cstring>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLCommon/Tests/GLPixelTestSupport.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GLESLibraries.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

namespace
{
// A real device of the level for the test's life.
class GLESPixelDevice : public ::testing::TestWithParam<GfxDeviceRenderer>
{
protected:
    // GTEST_SKIP keeps the test body from running but TearDown still runs, so the capabilities are
    // saved before device creation, the step that can fail.
    void SetUp() override
    {
        m_PreviousCaps = GetGraphicsCaps();
        // Has to come before the device is created: no custom opener may be in place, as these
        // tests want the real libraries and not a scripted pair.
        SetGLESLibraryOpener(nullptr);
        m_Device = GetParam() == kGfxRendererOpenGLES20 ? CreateGfxDeviceGLES20() : CreateGfxDeviceGLES30();
        if (!m_Device)
            GTEST_SKIP() << "no OpenGL ES context (libEGL/libGLESv2 or EGL missing)";
    }
    void TearDown() override
    {
        // After a skipped SetUp there is no device, but this still runs.
        if (m_Device)
            KAVRI_DELETE(m_Device, kMemGfxDevice);
        // Puts the global capabilities back as a whole, which also undoes the entries a test has
        // overwritten, such as supportsTextureFormat. It comes after the device that worked with
        // those values is gone.
        GetGraphicsCaps() = m_PreviousCaps;
    }

    // The pixels of the committed target.
    std::vector<uint8_t> ReadPixels(int width, int height)
    {
        // Four bytes per pixel, so 4 x 4 gives 64 bytes. The 0xCD filling is neither 0 nor 255,
        // the values the clears leave, so a byte the capture did not write fails the comparison.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xCD);
        // A failed capture does not stop the test: the filled buffer is still returned with its
        // full size, so callers can index it. Callers clear the target or call CommitRenderTarget
        // between SetRenderTargets and this read.
        EXPECT_TRUE(m_Device->CaptureScreenshot(0, 0, width, height, pixels.data()));
        return pixels;
    }

    GfxDevice* m_Device = nullptr;
    GraphicsCaps m_PreviousCaps;
};

// Describes a target with one colour attachment in slot 0 and one depth surface; the other fields
// keep their defaults. The handles are only copied, so destroying the surfaces stays with the
// test.
GfxRenderTargetSetup TargetOf(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    return setup;
}

// Stands in for the texture layer's decoder: every texel of an ETC1 or ASTC 8x8 level one colour.
struct FakeBlockDecoder
{
    // Static because the hook is a plain function pointer and has no object to count in. A test
    // sets it to zero before each upload it wants to count.
    static inline int calls = 0;
    static bool Decode(int format, int width, int height, const uint8_t*, uint8_t* rgba32)
    {
        // Counted before the format is looked at, so a call with a format the fake refuses shows
        // up too.
        ++calls;
        if (format != kTexFormatETC_RGB4 && format != kTexFormatASTC_RGBA_8x8)
            return false;
        // Writes width * height * 4 bytes, 64 for a 4 x 4 level, which the caller's buffer must
        // hold. The compressed input is ignored, so the colour that reaches the texture can come
        // only from here.
        for (int i = 0; i < width * height; ++i)
        {
            const uint8_t texel[4] = {200, 100, 50, 255};
            memcpy(rgba32 + i * 4, texel, 4);
        }
        return true;
    }
};

// Compares red, green and blue exactly and leaves alpha out. The values in use are 0 and 255,
// which an 8-bit target stores without rounding.
void ExpectRGBA(const uint8_t* p, int r, int g, int b, const char* what)
{
    EXPECT_EQ(p[0], r) << what;
    EXPECT_EQ(p[1], g) << what;
    EXPECT_EQ(p[2], b) << what;
}
}

TEST_P(GLESPixelDevice, ReadbackImageReadsTheBoundTargetsRectangle)
{
    {
        // Without the texture layer's hook nothing can be read.
        decltype(GfxDeviceHooks::readPixelsIntoImage) previous = GetGfxDeviceHooks().readPixelsIntoImage;
        // Taken out by hand and put back below. The check in between is an EXPECT, which does not
        // leave the function, so the restore is reached even when it fails.
        GetGfxDeviceHooks().readPixelsIntoImage = nullptr;
        EXPECT_FALSE(m_Device->ReadbackImage(GLPixelTesting::UntouchedImage(), 0, 0, 1, 1, 0, 0));
        GetGfxDeviceHooks().readPixelsIntoImage = previous;
    }
    const TextureID texture = GfxDevice::AllocateTextureID();
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(texture, 4, 4, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 4, 4, 1, kTexDim2D, 1, 0);
    m_Device->SetRenderTargets(TargetOf(color, depth));
    m_Device->Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // Columns 2 and 3 over the full height: the second clear turns them blue while columns 0 and 1
    // stay red. The checks below depend on this edge between x 1 and x 2.
    m_Device->SetScissorRect(RectInt(2, 0, 2, 4));
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    // Without this the later clear of the half-float target would also be cut to columns 2 and 3,
    // which a 2 x 2 surface does not have.
    m_Device->DisableScissor();

    {
        // A byte image: the 3 x 2 rectangle at (1, 1), red then blue along each row.
        GLPixelTesting::ReadbackHookScope hook(false);
        EXPECT_TRUE(m_Device->ReadbackImage(GLPixelTesting::UntouchedImage(), 1, 1, 3, 2, 0, 0));
        // Three by two pixels of four bytes are 24 bytes. It is an ASSERT because the lines below
        // index into the vector.
        ASSERT_EQ(GLPixelTesting::ReadbackRecorder::bytes.size(), 3u * 2u * 4u);
        ExpectRGBA(&GLPixelTesting::ReadbackRecorder::bytes[0], 255, 0, 0, "x 1");
        ExpectRGBA(&GLPixelTesting::ReadbackRecorder::bytes[4], 0, 0, 255, "x 2");
        // Pixel 5 of the tightly packed result, bytes 20 to 23: second row, third column, which is
        // (3, 2) in the target. A wrong row length or a wrong origin would move it.
        ExpectRGBA(&GLPixelTesting::ReadbackRecorder::bytes[(3 + 2) * 4], 0, 0, 255, "x 3, second row");
    }
    {
        // A float image over a byte target: the floats are refused, the bytes read.
        GLPixelTesting::ReadbackHookScope hook(true);
        EXPECT_TRUE(m_Device->ReadbackImage(GLPixelTesting::UntouchedImage(), 0, 0, 4, 4, 0, 0));
        // The recorder turned the float request down once, and the device then asked again with
        // bytes, so the read still counts as a success.
        EXPECT_EQ(GLPixelTesting::ReadbackRecorder::refusals, 1);
        ASSERT_EQ(GLPixelTesting::ReadbackRecorder::bytes.size(), 64u);
        ExpectRGBA(&GLPixelTesting::ReadbackRecorder::bytes[0], 255, 0, 0, "fallback to bytes");
    }
    // Index 2 is the format number handed to CreateRenderColorSurface below. The level matters as
    // well: the 2 x 2 colour surface is paired with the 4 x 4 depth surface, and ES 2.0 requires
    // attachments of equal size while ES 3.0 does not.
    if (GetGraphicsCaps().supportsRenderTextureFormat[2] && GetParam() == kGfxRendererOpenGLES30)
    {
        // A half-float target reads as floats, beyond the byte range.
        const TextureID hdrTexture = GfxDevice::AllocateTextureID();
        RenderSurfaceHandle hdr = m_Device->CreateRenderColorSurface(hdrTexture, 2, 2, 1, 0, kTexDim2D, 2, 0);
        m_Device->SetRenderTargets(TargetOf(hdr, depth));
        // 2.5 and 0.25 are exact in a half float, so they come back unchanged. A path through
        // bytes would clamp 2.5 to 1.
        m_Device->Clear(kGfxClearColor, ColorRGBAf(2.5f, 0.25f, 0.0f, 1.0f), 1.0f, 0);
        GLPixelTesting::ReadbackHookScope hook(true);
        EXPECT_TRUE(m_Device->ReadbackImage(GLPixelTesting::UntouchedImage(), 0, 0, 2, 2, 0, 0));
        EXPECT_EQ(GLPixelTesting::ReadbackRecorder::refusals, 0);
        ASSERT_EQ(GLPixelTesting::ReadbackRecorder::floats.size(), 16u);
        EXPECT_FLOAT_EQ(GLPixelTesting::ReadbackRecorder::floats[0], 2.5f);
        EXPECT_FLOAT_EQ(GLPixelTesting::ReadbackRecorder::floats[1], 0.25f);
        // The half-float surface is taken out of the current target before it is destroyed.
        m_Device->SetRenderTargets(TargetOf(color, depth));
        m_Device->DestroyRenderSurface(hdr);
        m_Device->DeleteTexture(hdrTexture);
    }
    // Both surfaces are still the current target here, so the back buffer takes over before they
    // are destroyed. The other tests end in the same order.
    m_Device->SetRenderTargets(TargetOf(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()));
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
    m_Device->DeleteTexture(texture);
}

TEST_P(GLESPixelDevice, AMultisampledTargetResolvesReadsBackAndGrabs)
{
    // Both conditions are needed: four samples to create the surface, and one of the two resolve
    // paths to get single-sampled pixels out of it.
    if (!GetGraphicsCaps().hasMultiSample || GetGraphicsCapsGLES().maxSamples < 4 ||
        !(GetGraphicsCapsGLES().hasBlitFramebuffer || GetGraphicsCapsGLES().hasMSAAApple))
        GTEST_SKIP() << "the driver offers no 4x multisampling with a resolve at this level";
    // A 4x colour renderbuffer, its single-sampled texture, and a texture surface to grab into.
    RenderSurfaceHandle msaa = m_Device->CreateRenderColorSurface(0, 4, 4, 4, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle msaaDepth = m_Device->CreateRenderDepthSurface(0, 4, 4, 4, kTexDim2D, 1, 0);
    const TextureID resolvedTexture = GfxDevice::AllocateTextureID();
    RenderSurfaceHandle resolved = m_Device->CreateRenderColorSurface(resolvedTexture, 4, 4, 1, 0, kTexDim2D, 0, 0);
    const TextureID grabTexture = GfxDevice::AllocateTextureID();
    RenderSurfaceHandle grabbed = m_Device->CreateRenderColorSurface(grabTexture, 4, 4, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle plainDepth = m_Device->CreateRenderDepthSurface(0, 4, 4, 1, kTexDim2D, 1, 0);
    ASSERT_TRUE(msaa.IsValid() && resolved.IsValid() && grabbed.IsValid());

    // Everything is cleared to green first. The reads, the grab and the resolve below must all see
    // green, and the later red clear must not reach the copies.
    m_Device->SetRenderTargets(TargetOf(msaa, msaaDepth));
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    {
        // Reading the multisampled target goes through a temporary resolve.
        GLPixelTesting::ReadbackHookScope hook(false);
        EXPECT_TRUE(m_Device->ReadbackImage(GLPixelTesting::UntouchedImage(), 0, 0, 4, 4, 0, 0));
        ASSERT_EQ(GLPixelTesting::ReadbackRecorder::bytes.size(), 64u);
        // Pixel 5 of a 4-wide image is (1, 1), bytes 20 to 23.
        ExpectRGBA(&GLPixelTesting::ReadbackRecorder::bytes[5 * 4], 0, 255, 0, "read back through a resolve");
    }
    // The grab takes its pixels from the bound target, so it has to run while the multisampled
    // surface is still set and still green.
    m_Device->GrabIntoRenderTexture(grabbed, RenderSurfaceHandle(), 0, 0, 4, 4);
    m_Device->ResolveColorSurface(msaa, resolved);
    // The multisampled target stays bound and drawable after both.
    m_Device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    {
        GLPixelTesting::ReadbackHookScope hook(false);
        EXPECT_TRUE(m_Device->ReadbackImage(GLPixelTesting::UntouchedImage(), 0, 0, 4, 4, 0, 0));
        ExpectRGBA(&GLPixelTesting::ReadbackRecorder::bytes[0], 255, 0, 0, "the target after the resolve");
    }
    // The source is red by now. Green in both surfaces shows that the copies were made when they
    // were asked for.
    for (RenderSurfaceHandle surface : {resolved, grabbed})
    {
        m_Device->SetRenderTargets(TargetOf(surface, plainDepth));
        // SetRenderTargets is followed directly by a read with no clear in between, so the change
        // of target is committed by hand; otherwise the capture could see the earlier target.
        static_cast<GfxDeviceGLES*>(m_Device)->CommitRenderTarget();
        const std::vector<uint8_t> pixels = ReadPixels(4, 4);
        // Byte 36 is the start of pixel (1, 2). The object comparison only picks the label for the
        // failure message.
        ExpectRGBA(&pixels[(2 * 4 + 1) * 4], 0, 255, 0, surface.object == resolved.object ? "resolved" : "grabbed");
    }
    m_Device->SetRenderTargets(TargetOf(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()));
    // Pointers, so that DestroyRenderSurface receives the named handles themselves and not copies
    // held by the list.
    for (RenderSurfaceHandle* surface : {&msaa, &msaaDepth, &resolved, &grabbed, &plainDepth})
        m_Device->DestroyRenderSurface(*surface);
    m_Device->DeleteTexture(resolvedTexture);
    m_Device->DeleteTexture(grabTexture);
}

TEST_P(GLESPixelDevice, AClearIntoARenderTextureReadsBack)
{
    const TextureID texture = GfxDevice::AllocateTextureID();
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(texture, 4, 4, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 4, 4, 1, kTexDim2D, 1, 0);
    ASSERT_TRUE(color.IsValid() && depth.IsValid());
    m_Device->SetRenderTargets(TargetOf(color, depth));
    m_Device->Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    // Half the target is cleared again through a scissor.
    m_Device->SetScissorRect(RectInt(0, 0, 2, 4));
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    m_Device->DisableScissor();
    const std::vector<uint8_t> pixels = ReadPixels(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Rows are tightly packed, four pixels each: (3, 3) is pixel 15 and starts at byte 60.
            const uint8_t* p = &pixels[size_t(y * 4 + x) * 4];
            const bool scissored = x < 2;
            EXPECT_EQ(p[0], scissored ? 0 : 255) << x << "," << y;
            EXPECT_EQ(p[1], scissored ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[2], scissored ? 0 : 255) << x << "," << y;
            EXPECT_EQ(p[3], 255);
        }
    // The render texture holds the pixels once the back buffer is the target again.
    m_Device->SetRenderTargets(TargetOf(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()));
    // Black in the back buffer makes the next check mean something: if the capture read the back
    // buffer by mistake, its red would be 0 and not 255.
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    m_Device->SetRenderTargets(TargetOf(color, depth));
    static_cast<GfxDeviceGLES*>(m_Device)->CommitRenderTarget();
    // Red of pixel (3, 3), outside the scissored half, so it still holds the 255 of the first,
    // magenta clear.
    EXPECT_EQ(ReadPixels(4, 4)[size_t(3 * 4 + 3) * 4], 255);

    m_Device->SetRenderTargets(TargetOf(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()));
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
    m_Device->DeleteTexture(texture);
}

TEST_P(GLESPixelDevice, UploadsConvertToTheLayoutTheDeviceSamples)
{
    struct Case
    {
        int format;
        std::vector<uint8_t> texel; // one pixel in the format
        uint8_t rgba[4];
    };
    // The four channels differ, so a swapped pair shows. All rows ask for the same red, green and
    // blue; the 24-bit formats have no alpha and must read back as 255.
    const Case cases[] = {
        {kTexFormatRGBA32, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {kTexFormatARGB32, {40, 10, 20, 30}, {10, 20, 30, 40}},
        {kTexFormatBGR24, {30, 20, 10}, {10, 20, 30, 255}},
        {kTexFormatRGB24, {10, 20, 30}, {10, 20, 30, 255}},
    };
    KAVRI_GLES_CALLS;
    for (const Case& c : cases)
    {
        std::vector<uint8_t> data;
        // The 24-bit cases give 12 bytes in two rows of 6, with no padding. Treating rows as
        // padded to 8 bytes would shift the second row, which is why pixel (1, 1) is read back.
        for (int i = 0; i < 4; ++i) // 2 x 2 pixels
            data.insert(data.end(), c.texel.begin(), c.texel.end());
        const TextureID texture = GfxDevice::AllocateTextureID();
        m_Device->UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 2, 2, c.format, 1, 0, 0, 0);
        // The map keeps the GL name in a pointer-sized value, so it is converted back and not
        // dereferenced. Zero means the upload made no texture.
        const GLuint name = GLuint(reinterpret_cast<uintptr_t>(TextureIdMap::Find(texture)));
        ASSERT_NE(name, 0u);
        GLuint framebuffer = 0;
        gles.GenFramebuffers(1, &framebuffer);
        // The texture is attached to a framebuffer of the test's own, bound directly through the
        // function table. The device is not told, hence the InvalidateState at the end.
        gles.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gles.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        ASSERT_EQ(gles.CheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE)) << c.format;
        uint8_t pixel[4] = {};
        gles.ReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(memcmp(pixel, c.rgba, 4), 0) << "format " << c.format << ": " << int(pixel[0]) << " " << int(pixel[1])
                                               << " " << int(pixel[2]) << " " << int(pixel[3]);
        gles.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gles.DeleteFramebuffers(1, &framebuffer);
        m_Device->DeleteTexture(texture);
        // Deleting the texture must also remove its entry from the map, or a stale GL name would
        // be found under this id.
        EXPECT_EQ(TextureIdMap::Find(texture), nullptr);
    }
    // The direct framebuffer calls may have left the device's record of the bindings out of date,
    // so it is made to forget it.
    m_Device->InvalidateState();
}

TEST_P(GLESPixelDevice, ACompressedFormatTheDriverLacksIsDecodedByTheTextureLayer)
{
    // The driver is told to lack ETC1 and ASTC; the texture layer's decoder stands in as a fake
    // that paints every texel one colour, so the upload shows whether it was asked.
    const auto previous = GetGfxDeviceHooks().decompressTextureLevel;
    KAVRI_GLES_CALLS;
    for (const auto& [format, withDecoder] :
         {std::pair{kTexFormatETC_RGB4, true}, std::pair{kTexFormatETC_RGB4, false},
          std::pair{kTexFormatASTC_RGBA_8x8, true}, std::pair{kTexFormatASTC_RGBA_8x8, false}})
    {
        SCOPED_TRACE(format);
        // Overwrites what the driver reported. TearDown copies the saved capabilities back, so
        // this does not reach the next test.
        GetGraphicsCaps().supportsTextureFormat[format] = false;
        GetGfxDeviceHooks().decompressTextureLevel = withDecoder ? &FakeBlockDecoder::Decode : nullptr;
        // The counter is static and would otherwise carry over from the case before.
        FakeBlockDecoder::calls = 0;
        // One block of either format (8 bytes of ETC1, 16 of ASTC) covers the 4 x 4 image.
        const uint8_t block[16] = {0xF8, 0x80, 0x40, 0x02, 0, 0, 0, 0};
        const TextureID texture = GfxDevice::AllocateTextureID();
        m_Device->UploadTexture2D(texture, kTexDim2D, block, sizeof(block), 4, 4, format, 1, 0, 0, 0);
        const GLuint name = GLuint(reinterpret_cast<uintptr_t>(TextureIdMap::Find(texture)));
        GLuint framebuffer = 0;
        gles.GenFramebuffers(1, &framebuffer);
        gles.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gles.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        uint8_t pixel[4] = {};
        gles.ReadPixels(2, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // One image with one level means exactly one call. Without a decoder the hook is null, so
        // the fake must not be reached.
        EXPECT_EQ(FakeBlockDecoder::calls, withDecoder ? 1 : 0);
        // Decoded: the decoder's colour; without a decoder the level is left empty (zeros).
        const uint8_t expected[4] = {uint8_t(withDecoder ? 200 : 0), uint8_t(withDecoder ? 100 : 0),
                                     uint8_t(withDecoder ? 50 : 0), uint8_t(withDecoder ? 255 : 0)};
        EXPECT_EQ(memcmp(pixel, expected, 4), 0) << (withDecoder ? "decoded" : "no decoder") << ": " << int(pixel[0])
                                                 << " " << int(pixel[1]) << " " << int(pixel[2]);
        gles.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gles.DeleteFramebuffers(1, &framebuffer);
        m_Device->DeleteTexture(texture);
    }
    // The hooks are global and outlive the device, so the earlier decoder goes back. The loop has
    // no ASSERT that could leave before this line.
    GetGfxDeviceHooks().decompressTextureLevel = previous;
    m_Device->InvalidateState();
}

INSTANTIATE_TEST_SUITE_P(Levels, GLESPixelDevice, ::testing::Values(kGfxRendererOpenGLES20, kGfxRendererOpenGLES30),
                         [](const ::testing::TestParamInfo<GfxDeviceRenderer>& info) {
                             // The names become part of the test names, in which gtest accepts
                             // only letters, digits and underscores.
                             return info.param == kGfxRendererOpenGLES20 ? std::string("ES20") : std::string("ES30");
                         });
