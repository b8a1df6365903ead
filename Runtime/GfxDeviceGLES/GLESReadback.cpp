// Resolves, read-back and grabs of the OpenGL ES device. A multisampled target cannot be read or
// copied from directly: it is first resolved (a framebuffer blit at ES 3.0, the multisample
// resolve extension at ES 2.0) into a single-sampled copy.
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

namespace
{
bool CanResolveGLES()
{
    const GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    return (caps.hasBlitFramebuffer && GetGLESFunctions().BlitFramebuffer) ||
           (caps.hasMSAAApple && GetGLESExtFunctions().ResolveMultisampleFramebuffer);
}

bool IsFloatColorFormatGLES(GLenum format)
{
    return format == kGLES_R16F || format == kGLES_RG16F || format == kGLES_RGB16F || format == kGLES_RGBA16F ||
           format == kGLES_R32F || format == kGLES_RG32F || format == kGLES_RGB32F || format == kGLES_RGBA32F;
}

// Copies the read framebuffer's rectangle into the draw framebuffer's same rectangle.
void ResolveBoundFramebuffersGLES(GLuint read, GLuint draw, GLbitfield mask, int width, int height)
{
    KAVRI_GLES_CALLS;
    gles.BindFramebuffer(kGLES_READ_FRAMEBUFFER, read);
    gles.BindFramebuffer(kGLES_DRAW_FRAMEBUFFER, draw);
    if (GetGraphicsCapsGLES().hasBlitFramebuffer && gles.BlitFramebuffer)
        gles.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, mask, GL_NEAREST);
    else
        GetGLESExtFunctions().ResolveMultisampleFramebuffer();
}

struct ReadRequestGLES
{
    int left, bottom, width, height;
    bool floatColor;
};

bool ReadCommittedPixelsGLES(void* context, int format, void* pixels)
{
    const ReadRequestGLES& request = *static_cast<const ReadRequestGLES*>(context);
    KAVRI_GLES_CALLS;
    if (format == kTexFormatRGBAFloat && !request.floatColor)
        return false;
    gles.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gles.ReadPixels(request.left, request.bottom, request.width, request.height, GL_RGBA,
                    format == kTexFormatRGBAFloat ? GLenum(GL_FLOAT) : GLenum(GL_UNSIGNED_BYTE), pixels);
    return true;
}
}

void GfxDeviceGLES::SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t mask)
{
    if (surface.object)
        surface.object->flags = (surface.object->flags & ~mask) | (flags & mask);
}

bool GfxDeviceGLES::NeedsResolve(const RenderSurfaceBase* source) const
{
    if (source == nullptr)
        return false;
    if (source->backBuffer)
    {
        GLint samples = 0;
        GetGLESFunctions().GetIntegerv(GL_SAMPLES, &samples);
        return samples > 0;
    }
    const RenderSurfaceGLES* surface = static_cast<const RenderSurfaceGLES*>(source);
    // A texture drawn through the render-to-texture extension resolves by itself.
    return surface->samples > 1 && surface->renderBuffer != 0;
}

GLuint GfxDeviceGLES::GetSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GLESTargetKey key;
    key.colorCount = color ? 1 : 0;
    key.color[0] = color;
    key.depth = depth;
    return GetFramebuffer(key);
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (!source.object || !destination.object || !source.object->colorSurface || !destination.object->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    if (!CanResolveGLES() || source.object == destination.object)
        return;
    CommitRenderTarget();
    ResolveBoundFramebuffersGLES(GetSurfaceFramebuffer(source.object, nullptr),
                                 GetSurfaceFramebuffer(destination.object, nullptr), GL_COLOR_BUFFER_BIT,
                                 std::min(source.object->width, destination.object->width),
                                 std::min(source.object->height, destination.object->height));
    // The target in use is bound again at the next commit.
    m_Committed = false;
    CommitRenderTarget();
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    RenderSurfaceBase* destination = depth.object;
    if (!destination || destination->backBuffer || destination->textureID == 0 ||
        !GetGraphicsCapsGLES().hasBlitFramebuffer || !GetGLESFunctions().BlitFramebuffer)
        return;
    (void)color;
    CommitRenderTarget();
    ResolveBoundFramebuffersGLES(m_CommittedFramebuffer, GetSurfaceFramebuffer(nullptr, destination),
                                 GL_DEPTH_BUFFER_BIT, destination->width, destination->height);
    m_Committed = false;
    CommitRenderTarget();
}

GfxDeviceGLES::TemporaryResolveGLES GfxDeviceGLES::MakeTemporaryResolve()
{
    TemporaryResolveGLES resolve;
    RenderSurfaceBase* source = m_CommittedKey.colorCount > 0 ? m_CommittedKey.color[0] : nullptr;
    if (!NeedsResolve(source) || !CanResolveGLES())
        return resolve;
    KAVRI_GLES_CALLS;
    const RenderSurfaceGLES* surface = static_cast<const RenderSurfaceGLES*>(source);
    const GLenum format =
        !source->backBuffer && surface->internalFormat != 0 ? surface->internalFormat : GLenum(kGLES_RGBA8);
    gles.GenRenderbuffers(1, &resolve.renderBuffer);
    gles.BindRenderbuffer(GL_RENDERBUFFER, resolve.renderBuffer);
    gles.RenderbufferStorage(GL_RENDERBUFFER, format, source->width, source->height);
    gles.GenFramebuffers(1, &resolve.framebuffer);
    gles.BindFramebuffer(GL_FRAMEBUFFER, resolve.framebuffer);
    gles.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve.renderBuffer);
    ResolveBoundFramebuffersGLES(m_CommittedFramebuffer, resolve.framebuffer, GL_COLOR_BUFFER_BIT, source->width,
                                 source->height);
    gles.BindFramebuffer(GL_FRAMEBUFFER, resolve.framebuffer);
    resolve.floatColor = IsFloatColorFormatGLES(format);
    return resolve;
}

void GfxDeviceGLES::ReleaseTemporaryResolve(const TemporaryResolveGLES& resolve)
{
    if (resolve.framebuffer == 0)
        return;
    KAVRI_GLES_CALLS;
    gles.BindFramebuffer(GL_FRAMEBUFFER, m_CommittedFramebuffer);
    gles.DeleteFramebuffers(1, &resolve.framebuffer);
    gles.DeleteRenderbuffers(1, &resolve.renderBuffer);
}

bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                  int destY)
{
    const auto readIntoImage = GetGfxDeviceHooks().readPixelsIntoImage;
    if (readIntoImage == nullptr || width <= 0 || height <= 0)
        return false;
    CommitRenderTarget();
    const TemporaryResolveGLES resolve = MakeTemporaryResolve();
    const RenderSurfaceGLES* color =
        static_cast<const RenderSurfaceGLES*>(m_CommittedKey.colorCount > 0 ? m_CommittedKey.color[0] : nullptr);
    ReadRequestGLES request{left, bottom, width, height,
                            resolve.framebuffer != 0
                                ? resolve.floatColor
                                : color && !color->backBuffer && IsFloatColorFormatGLES(color->internalFormat)};
    const bool read = readIntoImage(image, destX, destY, width, height, &request, &ReadCommittedPixelsGLES);
    ReleaseTemporaryResolve(resolve);
    return read;
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                          int height)
{
    RenderSurfaceBase* destination = color.object;
    if (!destination || destination->backBuffer || destination->textureID == 0 || width <= 0 || height <= 0)
        return;
    CommitRenderTarget();
    RenderSurfaceBase* source = m_CommittedKey.colorCount > 0 ? m_CommittedKey.color[0] : nullptr;
    if (NeedsResolve(source) && CanResolveGLES() && x == 0 && y == 0 && source->width == width &&
        source->height == height && destination->width == width && destination->height == height)
    {
        // The whole target: resolved straight into the destination.
        ResolveBoundFramebuffersGLES(m_CommittedFramebuffer, GetSurfaceFramebuffer(destination, nullptr),
                                     GL_COLOR_BUFFER_BIT, width, height);
        m_Committed = false;
        CommitRenderTarget();
        return;
    }
    const TemporaryResolveGLES resolve = MakeTemporaryResolve();
    KAVRI_GLES_CALLS;
    BindTexture(0, GL_TEXTURE_2D, GetOrCreateTextureName(destination->textureID));
    gles.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gles.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    ReleaseTemporaryResolve(resolve);
}
