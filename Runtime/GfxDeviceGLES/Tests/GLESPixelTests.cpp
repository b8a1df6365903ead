// The device on Mesa's software renderer through the real ES library pair: clears into render
// textures and uploads read back as the pixels they should be. Skips, saying why, only where the
// libraries or an EGL context are absent.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GLESLibraries.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

namespace
{
// A real device of the level for the test's life.
class GLESPixelDevice : public ::testing::TestWithParam<GfxDeviceRenderer>
{
protected:
    void SetUp() override
    {
        m_PreviousCaps = GetGraphicsCaps();
        SetGLESLibraryOpener(nullptr);
        m_Device = GetParam() == kGfxRendererOpenGLES20 ? CreateGfxDeviceGLES20() : CreateGfxDeviceGLES30();
        if (!m_Device)
            GTEST_SKIP() << "no OpenGL ES context (libEGL/libGLESv2 or EGL missing)";
    }
    void TearDown() override
    {
        if (m_Device)
            KAVRI_DELETE(m_Device, kMemGfxDevice);
        GetGraphicsCaps() = m_PreviousCaps;
    }

    // The pixels of the committed target.
    std::vector<uint8_t> ReadPixels(int width, int height)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xCD);
        EXPECT_TRUE(m_Device->CaptureScreenshot(0, 0, width, height, pixels.data()));
        return pixels;
    }

    GfxDevice* m_Device = nullptr;
    GraphicsCaps m_PreviousCaps;
};

GfxRenderTargetSetup TargetOf(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    return setup;
}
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
            const uint8_t* p = &pixels[size_t(y * 4 + x) * 4];
            const bool scissored = x < 2;
            EXPECT_EQ(p[0], scissored ? 0 : 255) << x << "," << y;
            EXPECT_EQ(p[1], scissored ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[2], scissored ? 0 : 255) << x << "," << y;
            EXPECT_EQ(p[3], 255);
        }
    // The render texture holds the pixels once the back buffer is the target again.
    m_Device->SetRenderTargets(TargetOf(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()));
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    m_Device->SetRenderTargets(TargetOf(color, depth));
    static_cast<GfxDeviceGLES*>(m_Device)->CommitRenderTarget();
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
        for (int i = 0; i < 4; ++i) // 2 x 2 pixels
            data.insert(data.end(), c.texel.begin(), c.texel.end());
        const TextureID texture = GfxDevice::AllocateTextureID();
        m_Device->UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 2, 2, c.format, 1, 0, 0, 0);
        const GLuint name = GLuint(reinterpret_cast<uintptr_t>(TextureIdMap::Find(texture)));
        ASSERT_NE(name, 0u);
        GLuint framebuffer = 0;
        gles.GenFramebuffers(1, &framebuffer);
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
        EXPECT_EQ(TextureIdMap::Find(texture), nullptr);
    }
    m_Device->InvalidateState();
}

INSTANTIATE_TEST_SUITE_P(Levels, GLESPixelDevice, ::testing::Values(kGfxRendererOpenGLES20, kGfxRendererOpenGLES30),
                         [](const ::testing::TestParamInfo<GfxDeviceRenderer>& info) {
                             return info.param == kGfxRendererOpenGLES20 ? std::string("ES20") : std::string("ES30");
                         });
