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
// Needs both the capability flag and the loaded function for either route.
// ResolveBoundFramebuffersGLES falls back to the extension call without testing its pointer, so
// its callers check this first, or check the blit alone as ResolveDepthIntoTexture does.
bool CanResolveGLES()
{
    const GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    return (caps.hasBlitFramebuffer && GetGLESFunctions().BlitFramebuffer) ||
           (caps.hasMSAAApple && GetGLESExtFunctions().ResolveMultisampleFramebuffer);
}

// Covers the half and full float formats of one to four channels; any other format counts as not
// float, which later decides whether a float read is accepted.
bool IsFloatColorFormatGLES(GLenum format)
{
    return format == kGLES_R16F || format == kGLES_RG16F || format == kGLES_RGB16F || format == kGLES_RGBA16F ||
           format == kGLES_R32F || format == kGLES_RG32F || format == kGLES_RGB32F || format == kGLES_RGBA32F;
}

// Copies the read framebuffer's rectangle into the draw framebuffer's same rectangle (a blit out
// of a multisampled framebuffer may not move or scale). The scissor test would clip the blit: it
// is off meanwhile.
void ResolveBoundFramebuffersGLES(GLuint read, GLuint draw, GLbitfield mask, int x, int y, int width, int height,
                                  bool scissorEnabled)
{
    // Leaves the read and draw bindings on different framebuffers, so each caller rebinds
    // afterwards, either through a new commit or by binding GL_FRAMEBUFFER, which sets both.
    KAVRI_GLES_CALLS;
    gles.BindFramebuffer(kGLES_READ_FRAMEBUFFER, read);
    gles.BindFramebuffer(kGLES_DRAW_FRAMEBUFFER, draw);
    if (scissorEnabled)
        gles.Disable(GL_SCISSOR_TEST);
    // With x 10, y 20, width 100 and height 50, both rectangles run from (10, 20) to (110, 70).
    // The extension call takes no arguments, so the rectangle and the mask shape only the blit.
    if (GetGraphicsCapsGLES().hasBlitFramebuffer && gles.BlitFramebuffer)
        gles.BlitFramebuffer(x, y, x + width, y + height, x, y, x + width, y + height, mask, GL_NEAREST);
    else
        GetGLESExtFunctions().ResolveMultisampleFramebuffer();
    if (scissorEnabled)
        gles.Enable(GL_SCISSOR_TEST);
}

// Asks the driver rather than the device's own record, so a framebuffer bound from outside the
// device is noticed too.
GLint BoundFramebufferNameGLES()
{
    GLint binding = 0;
    GetGLESFunctions().GetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    return binding;
}

// Travels as the untyped context through the image hook to ReadCommittedPixelsGLES. It lives on
// ReadbackImage's stack, so it is valid only during that hook call.
struct ReadRequestGLES
{
    int left, bottom, width, height;
    bool floatColor;
};

// The callback given to the image hook. It reads from whatever framebuffer is bound, which
// MakeTemporaryResolve has already switched to the single-sampled copy when one was needed. A
// float request on a target that is not float is refused with the pixels untouched.
bool ReadCommittedPixelsGLES(void* context, int format, void* pixels)
{
    const ReadRequestGLES& request = *static_cast<const ReadRequestGLES*>(context);
    KAVRI_GLES_CALLS;
    if (format == kTexFormatRGBAFloat && !request.floatColor)
        return false;
    // Rows are written without padding. Under an alignment of 8, a row of 3 RGBA byte pixels (12
    // bytes) would be padded to 16 and shift the rows after it.
    gles.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gles.ReadPixels(request.left, request.bottom, request.width, request.height, GL_RGBA,
                    format == kTexFormatRGBAFloat ? GLenum(GL_FLOAT) : GLenum(GL_UNSIGNED_BYTE), pixels);
    return true;
}
}

// Replaces only the bits in the mask: flags 0101 with new bits 0010 and mask 0011 become 0110.
// Bits of the new flags outside the mask are ignored, and so is a null surface.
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
        // The window's sample count comes from the framebuffer bound now, so the answer holds for
        // the back buffer only while it is the bound target.
        GLint samples = 0;
        GetGLESFunctions().GetIntegerv(GL_SAMPLES, &samples);
        return samples > 0;
    }
    const RenderSurfaceGLES* surface = static_cast<const RenderSurfaceGLES*>(source);
    // A texture drawn through the render-to-texture extension resolves by itself.
    return surface->samples > 1 && surface->renderBuffer != 0;
}

// Builds a key of at most one colour surface. A null colour gives a count of 0, which makes a
// depth-only framebuffer as ResolveDepthIntoTexture needs.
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
    // Only a multisampled renderbuffer resolves, and only into a texture.
    if (static_cast<const RenderSurfaceGLES*>(source.object)->renderBuffer == 0 || destination.object->textureID == 0 ||
        TextureIdMap::Find(destination.object->textureID) == nullptr)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    // Leaves the destination unchanged without a warning when the driver offers no resolve or both
    // handles name the same surface.
    if (!CanResolveGLES() || source.object == destination.object)
        return;
    CommitRenderTarget();
    // The smaller of each dimension keeps the rectangle inside both surfaces, since the resolve
    // cannot scale: 1024x1024 into 512x768 copies 512x768 from the lower left corner.
    ResolveBoundFramebuffersGLES(GetSurfaceFramebuffer(source.object, nullptr),
                                 GetSurfaceFramebuffer(destination.object, nullptr), GL_COLOR_BUFFER_BIT, 0, 0,
                                 std::min(source.object->width, destination.object->width),
                                 std::min(source.object->height, destination.object->height), m_State.scissorEnabled);
    // The target in use is bound again at the next commit.
    m_Committed = false;
    CommitRenderTarget();
}

// The depth comes from the committed target, not from the colour handle, which is unused. Only the
// blit route serves here, because the mask that selects depth has no counterpart in the extension
// call.
void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    RenderSurfaceBase* destination = depth.object;
    if (!destination || destination->backBuffer || destination->textureID == 0 ||
        !GetGraphicsCapsGLES().hasBlitFramebuffer || !GetGLESFunctions().BlitFramebuffer)
        return;
    (void)color;
    CommitRenderTarget();
    ResolveBoundFramebuffersGLES(m_CommittedFramebuffer, GetSurfaceFramebuffer(nullptr, destination),
                                 GL_DEPTH_BUFFER_BIT, 0, 0, destination->width, destination->height,
                                 m_State.scissorEnabled);
    // The resolve changed the bindings behind the commit state; clearing the flag makes the next
    // call bind the target again.
    m_Committed = false;
    CommitRenderTarget();
}

bool GfxDeviceGLES::BoundFramebufferNeedsResolve() const
{
    // When the bound framebuffer is the device's own, its surface decides, so a texture that
    // resolves by itself is not resolved twice. For a foreign binding only the driver's sample
    // count is known.
    if (m_Committed && GLuint(BoundFramebufferNameGLES()) == m_CommittedFramebuffer && m_CommittedKey.colorCount > 0)
        return NeedsResolve(m_CommittedKey.color[0]);
    GLint samples = 0;
    GetGLESFunctions().GetIntegerv(GL_SAMPLES, &samples);
    return samples > 0;
}

// When a copy is made, its framebuffer is left bound and keeps the source's coordinates, so the
// caller reads at the same x and y. Otherwise the framebuffer field stays unset and reads go to
// the current binding. Each result goes to ReleaseTemporaryResolve once the read is done.
GfxDeviceGLES::TemporaryResolveGLES GfxDeviceGLES::MakeTemporaryResolve(int x, int y, int width, int height,
                                                                        bool copyWindow)
{
    TemporaryResolveGLES resolve;
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || !BoundFramebufferNeedsResolve())
        return resolve;
    KAVRI_GLES_CALLS;
    resolve.previous = GLuint(BoundFramebufferNameGLES());
    if (!CanResolveGLES())
    {
        // The committed surface describes the bound framebuffer only if the names match; otherwise
        // it is treated as unknown.
        const RenderSurfaceBase* window = m_CommittedKey.colorCount > 0 && resolve.previous == m_CommittedFramebuffer
                                              ? m_CommittedKey.color[0]
                                              : nullptr;
        // With no resolve call available, only the window can be copied, through a texture.
        // Callers that copy into a texture themselves pass false and skip this step.
        if (copyWindow && (resolve.previous == 0 || (window != nullptr && window->backBuffer)))
            CopyWindowIntoTemporaryTexture(resolve, x, y, width, height);
        return resolve;
    }
    // The copy takes the source's format (a multisampled blit converts none): the committed
    // surface's own, else the window's, with or without alpha.
    GLenum format = kGLES_RGBA8;
    const RenderSurfaceGLES* surface = static_cast<const RenderSurfaceGLES*>(
        m_CommittedKey.colorCount > 0 && resolve.previous == m_CommittedFramebuffer ? m_CommittedKey.color[0]
                                                                                    : nullptr);
    if (surface != nullptr && !surface->backBuffer && surface->internalFormat != 0)
        format = surface->internalFormat;
    else
    {
        GLint alphaBits = 0;
        gles.GetIntegerv(GL_ALPHA_BITS, &alphaBits);
        if (alphaBits == 0)
            format = kGLES_RGB8;
    }
    gles.GenRenderbuffers(1, &resolve.renderBuffer);
    gles.BindRenderbuffer(GL_RENDERBUFFER, resolve.renderBuffer);
    // Sized to reach the rectangle's far corner, because the resolve cannot move pixels: x 100, y
    // 50, width 200 and height 100 need 300x150. Pixels outside the rectangle stay undefined.
    gles.RenderbufferStorage(GL_RENDERBUFFER, format, x + width, y + height);
    gles.GenFramebuffers(1, &resolve.framebuffer);
    gles.BindFramebuffer(GL_FRAMEBUFFER, resolve.framebuffer);
    gles.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve.renderBuffer);
    ResolveBoundFramebuffersGLES(resolve.previous, resolve.framebuffer, GL_COLOR_BUFFER_BIT, x, y, width, height,
                                 m_State.scissorEnabled);
    // The helper left the multisampled source bound for reading. Binding the copy to both targets
    // is what makes the caller's ReadPixels or texture copy read from it.
    gles.BindFramebuffer(GL_FRAMEBUFFER, resolve.framebuffer);
    resolve.floatColor = IsFloatColorFormatGLES(format);
    return resolve;
}

void GfxDeviceGLES::CopyWindowIntoTemporaryTexture(TemporaryResolveGLES& resolve, int x, int y, int width, int height)
{
    KAVRI_GLES_CALLS;
    GLint alphaBits = 0;
    gles.GetIntegerv(GL_ALPHA_BITS, &alphaBits);
    // A texture copy may not ask for channels the framebuffer lacks, so a window without alpha
    // gets an RGB texture.
    const GLenum format = alphaBits > 0 ? GL_RGBA : GL_RGB;
    gles.GenTextures(1, &resolve.texture);
    BindTexture(0, GL_TEXTURE_2D, resolve.texture);
    gles.TexImage2D(GL_TEXTURE_2D, 0, GLint(format), x + width, y + height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    // Must run while the window is still bound, before the new framebuffer replaces it as the
    // source. The offset equals the source position, so coordinates carry over.
    gles.CopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, x, y, width, height);
    gles.GenFramebuffers(1, &resolve.framebuffer);
    gles.BindFramebuffer(GL_FRAMEBUFFER, resolve.framebuffer);
    gles.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolve.texture, 0);
}

void GfxDeviceGLES::ReleaseTemporaryResolve(const TemporaryResolveGLES& resolve)
{
    if (resolve.framebuffer == 0)
        return;
    KAVRI_GLES_CALLS;
    // Restored before the deletion, since deleting a bound framebuffer would leave binding 0.
    // Because the earlier binding returns, the device's commit state still holds and no new commit
    // is needed.
    gles.BindFramebuffer(GL_FRAMEBUFFER, resolve.previous);
    gles.DeleteFramebuffers(1, &resolve.framebuffer);
    if (resolve.renderBuffer != 0)
        gles.DeleteRenderbuffers(1, &resolve.renderBuffer);
    if (resolve.texture != 0)
    {
        // Unit 0 is left with no texture, so the device binds its own there again when asked.
        BindTexture(0, GL_TEXTURE_2D, 0);
        gles.DeleteTextures(1, &resolve.texture);
    }
}

bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                  int destY)
{
    const auto readIntoImage = GetGfxDeviceHooks().readPixelsIntoImage;
    if (readIntoImage == nullptr || width <= 0 || height <= 0)
        return false;
    CommitRenderTarget();
    const TemporaryResolveGLES resolve = MakeTemporaryResolve(left, bottom, width, height, true);
    const RenderSurfaceGLES* color =
        static_cast<const RenderSurfaceGLES*>(m_CommittedKey.colorCount > 0 ? m_CommittedKey.color[0] : nullptr);
    // The float flag follows the surface really read: the temporary copy when there is one, else
    // the committed colour surface. The back buffer counts as not float.
    ReadRequestGLES request{left, bottom, width, height,
                            resolve.framebuffer != 0
                                ? resolve.floatColor
                                : color && !color->backBuffer && IsFloatColorFormatGLES(color->internalFormat)};
    // The result is kept so that the temporary objects are released and the binding restored even
    // when the read fails.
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
    // The direct route demands equal sizes and a zero origin because a resolve cannot shift. A
    // grab at x 16 must land at 0 in the destination, so it goes through the temporary copy
    // instead.
    if (NeedsResolve(source) && CanResolveGLES() && x == 0 && y == 0 && source->width == width &&
        source->height == height && destination->width == width && destination->height == height)
    {
        // The whole target: resolved straight into the destination.
        ResolveBoundFramebuffersGLES(m_CommittedFramebuffer, GetSurfaceFramebuffer(destination, nullptr),
                                     GL_COLOR_BUFFER_BIT, 0, 0, width, height, m_State.scissorEnabled);
        m_Committed = false;
        CommitRenderTarget();
        return;
    }
    // Copying out of a multisampled window resolves it: no copy of it first.
    const TemporaryResolveGLES resolve = MakeTemporaryResolve(x, y, width, height, false);
    KAVRI_GLES_CALLS;
    BindTexture(0, GL_TEXTURE_2D, GetOrCreateTextureName(destination->textureID));
    gles.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Reads at (x, y), valid in the target and in its temporary copy alike, and writes at the
    // destination's origin.
    gles.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    ReleaseTemporaryResolve(resolve);
}

// Reads the framebuffer bound at the call, without committing the device's target first. The
// buffer must hold width * height * 4 bytes, so 100x50 takes 20000, with the bottom row first.
bool GfxDeviceGLES::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    const TemporaryResolveGLES resolve = MakeTemporaryResolve(left, bottom, width, height, true);
    KAVRI_GLES_CALLS;
    gles.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gles.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    ReleaseTemporaryResolve(resolve);
    return true;
}
