/*
 * Creates render surfaces, binds them as targets and copies pixels out of them, to textures or to
 * memory. A surface is backed by a texture or by a renderbuffer, and off-screen rendering shares
 * one framebuffer object whose attachments are swapped when the targets change. A second
 * framebuffer serves as the destination of copies. The device remembers the active surfaces, mip
 * level and face, skips a change that alters nothing, and uses the former colour surface to build
 * its mip levels once rendering moves elsewhere. Reads and copies go through a blit where the
 * source is multisampled or is a framebuffer-backed screen.
 */
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceOpenGL/GLTextureFormats.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceGL.h"

namespace
{
// The ID map stores the GL name in a pointer-sized value, hence the two casts. The result is 0 for
// a missing surface or one without a texture, and attaching 0 detaches in GL.
GLuint SurfaceTextureName(const RenderSurfaceBase* surface)
{
    return surface && surface->textureID ? GLuint(reinterpret_cast<uintptr_t>(TextureIdMap::Find(surface->textureID)))
                                         : 0;
}

// An unchecked downcast: the surface must have been made by this device. Null stays null, so
// callers test the result.
const RenderSurfaceGL* AsGL(const RenderSurfaceBase* surface) { return static_cast<const RenderSurfaceGL*>(surface); }
}

// Creates the two shared framebuffers on first need. Each is made just once because a non-zero
// name is kept, so callers may call this freely before they bind one.
void GfxDeviceGL::EnsureFramebuffers()
{
    if (!GetGraphicsCaps().hasRenderToTexture)
        return;
    const GLFunctions& gl = GetGLFunctions();
    if (m_State.renderTargetFramebuffer == 0)
        gl.GenFramebuffers(1, &m_State.renderTargetFramebuffer);
    if (m_State.copyFramebuffer == 0)
        gl.GenFramebuffers(1, &m_State.copyFramebuffer);
}

// Allocates storage for the renderbuffer that is currently bound, so the caller has to bind it
// first. With 8 samples asked for and a limit of 4, it tries 4, 3 and 2 and then falls back to
// plain storage; a request of 0 or 1 goes there directly. The count that was accepted is not
// returned.
void GfxDeviceGL::SetRenderbufferStorage(GLenum internalFormat, int width, int height, int samples)
{
    const GLFunctions& gl = GetGLFunctions();
    // Fewer samples as long as the driver refuses, down to single-sampled storage.
    for (int n = std::min(samples, GetGraphicsCaps().gl.maxSamples); n > 1; --n)
    {
        gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, n, internalFormat, width, height);
        if (gl.GetError() == GL_NO_ERROR)
            return;
    }
    gl.RenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
}

// Makes a colour surface on top of the given texture, or with a renderbuffer of its own when the
// texture is 0. An unsupported format gives an empty handle. The format is checked against the
// table size before it is used as an index.
RenderSurfaceHandle GfxDeviceGL::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int,
                                                          TextureDimension dim, int format, uint32_t flags)
{
    EnsureFramebuffers();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture || format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount ||
        !caps.supportsRenderTextureFormat[format])
        return RenderSurfaceHandle();
    RenderSurfaceGL* surface = KAVRI_NEW(RenderSurfaceGL, kMemGfxDevice)();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    // A request of 0 is stored as 1, so later tests for two or more samples can be made directly.
    surface->samples = std::max(samples, 1);
    surface->flags = flags;
    surface->glFlags = uint8_t(flags);
    surface->colorSurface = true;
    surface->format = format;
    // Dimensions other than a cube map are treated as a plain 2D texture.
    surface->dim = dim == kTexDimCube ? kTexDimCube : kTexDim2D;
    const GLFunctions& gl = GetGLFunctions();
    if (texture != 0)
        GetGLTextureName(texture);

    // A depth format has no colour data, so the surface normally gets no colour storage and
    // ApplyRenderTargets sets its draw buffer to GL_NONE. On drivers that insist on a colour
    // buffer, a small-format renderbuffer is attached in its place.
    if (IsDepthRenderTextureFormat(format))
    {
        if (caps.gl.forceColorBufferForDepthRT)
        {
            gl.GenRenderbuffers(1, &surface->renderBuffer);
            gl.BindRenderbuffer(GL_RENDERBUFFER, surface->renderBuffer);
            gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        }
        return RenderSurfaceHandle(surface);
    }
    const GLTextureFormat storage = GetGLRenderTextureFormat(format, (flags & kGLSurfaceFlagSRGB) != 0);
    if (texture != 0)
    {
        // glTexImage2D works on the bound texture, so the texture has to be bound on unit 0 before
        // its storage is defined.
        SetTexture(kShaderStageFragment, 0, 0, texture, surface->dim, INFINITY);
        const GLenum target = surface->dim == kTexDimCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        if (surface->dim == kTexDimCube)
        {
            // A cube map is complete when all six faces have storage of equal size; the face
            // targets are consecutive values starting at positive X.
            for (int face = 0; face < 6; ++face)
                gl.TexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GLint(storage.internalFormat), width,
                              height, 0, storage.format, storage.type, nullptr);
        }
        else
            gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(storage.internalFormat), width, height, 0, storage.format,
                          storage.type, nullptr);
        // Allocates the whole mip chain now, before anything is rendered. The contents are still
        // undefined; ApplyRenderTargets can fill the levels later.
        if (flags & kGLSurfaceFlagMipMaps)
            gl.GenerateMipmap(target);
    }
    else
    {
        gl.GenRenderbuffers(1, &surface->renderBuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, surface->renderBuffer);
        // Multisampled storage is requested just on this path; a surface with a texture gets
        // ordinary single-sampled texture storage whatever the sample count says.
        SetRenderbufferStorage(storage.internalFormat, width, height, samples);
    }
    return RenderSurfaceHandle(surface);
}

// The depth counterpart of CreateRenderColorSurface. Without a texture and with depth format 0 the
// surface gets no storage at all, and binding it attaches no depth buffer.
RenderSurfaceHandle GfxDeviceGL::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                          TextureDimension, int depthFormat, uint32_t flags)
{
    EnsureFramebuffers();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture)
        return RenderSurfaceHandle();
    RenderSurfaceGL* surface = KAVRI_NEW(RenderSurfaceGL, kMemGfxDevice)();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = std::max(samples, 1);
    surface->flags = flags;
    surface->glFlags = uint8_t(flags);
    surface->colorSurface = false;
    surface->format = depthFormat;
    const GLFunctions& gl = GetGLFunctions();
    if (texture != 0)
    {
        GetGLTextureName(texture);
        GLTextureFormat storage = GetGLDepthFormat(depthFormat);
        // Where packed depth and stencil is to be avoided, the texture holds 24-bit depth without
        // stencil, whichever depth format was asked for.
        if (caps.gl.avoidPackedDepthStencil)
            storage = GLTextureFormat{GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE};
        SetTexture(kShaderStageFragment, 0, 0, texture, kTexDim2D, INFINITY);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(storage.internalFormat), width, height, 0, storage.format, storage.type,
                      nullptr);
        // The texture has a single level, while GL's default minification filter expects mip
        // levels; without this filter the texture would be incomplete and could not be sampled.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With the comparison on, a lookup returns the result of testing the reference depth
        // against the stored one, lit when less or equal, in place of the depth value.
        if (flags & kGLSurfaceFlagShadow)
        {
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
    }
    else if (depthFormat != 0)
    {
        gl.GenRenderbuffers(1, &surface->renderBuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, surface->renderBuffer);
        SetRenderbufferStorage(GetGLDepthFormat(depthFormat).internalFormat, width, height, samples);
    }
    return RenderSurfaceHandle(surface);
}

// Frees the texture, the renderbuffer and the record, and empties the caller's handle. Other
// copies of the handle are not reset. Back buffer surfaces are members of the device, so they are
// left alone.
void GfxDeviceGL::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceBase* surface = handle.object;
    if (surface == nullptr || surface->backBuffer)
        return;
    if (surface->textureID != 0)
        DeleteTexture(surface->textureID);
    // The surface counts as active when it is the current depth surface or one of the current
    // colour targets, not just the first.
    bool active = surface == m_ActiveDepth;
    for (int i = 0; i < m_ActiveColorCount; ++i)
        active = active || surface == m_ActiveColor[i];
    if (active)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        RenderSurfaceBase* color = &m_BackBufferColorSurface;
        // Has to come before the record is freed: the device would otherwise keep pointers to it,
        // and ApplyRenderTargets still reads the former colour surface for its mip levels.
        ApplyRenderTargets(1, &color, &m_BackBufferDepthSurface, 0, -1);
    }
    RenderSurfaceGL* record = static_cast<RenderSurfaceGL*>(surface);
    if (record->renderBuffer != 0)
        GetGLFunctions().DeleteRenderbuffers(1, &record->renderBuffer);
    KAVRI_DELETE(record, kMemGfxDevice);
    handle.Reset();
}

// Fills the gaps in the request before handing it on. At least one colour target is used, and a
// missing first colour or missing depth becomes the back buffer's. Later colour targets may stay
// null; ApplyRenderTargets then disables their draw buffers.
void GfxDeviceGL::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    RenderSurfaceBase* colors[kMaxSupportedRenderTargets] = {};
    const int count = std::clamp(setup.colorCount, 1, int(kMaxSupportedRenderTargets));
    for (int i = 0; i < count; ++i)
        colors[i] = setup.color[i].object;
    if (colors[0] == nullptr)
        colors[0] = &m_BackBufferColorSurface;
    RenderSurfaceBase* depth = setup.depth.object ? setup.depth.object : &m_BackBufferDepthSurface;
    EnsureFramebuffers();
    ApplyRenderTargets(count, colors, depth, setup.mipLevel, setup.cubemapFace);
    m_CurrentBlend = nullptr; // the colour mask depends on the target
}

// Makes the given surfaces the current targets. The first colour surface decides the path: a back
// buffer just binds the screen's framebuffer and ignores the other surfaces, anything else is
// attached to the shared off-screen framebuffer. colors[0] must not be null, which
// SetRenderTargets ensures.
void GfxDeviceGL::ApplyRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mip,
                                     int face)
{
    bool same =
        count == m_ActiveColorCount && depth == m_ActiveDepth && mip == m_ActiveMipLevel && face == m_ActiveFace;
    for (int i = 0; i < count && same; ++i)
        same = colors[i] == m_ActiveColor[i];
    // The stale flag forces a full bind even when the surfaces are the same, for cases where the
    // GL state no longer matches what the device recorded.
    if (same && !m_TargetsStale)
        return;
    m_TargetsStale = false;
    if (m_Stats.collecting)
        ++m_Stats.backEnd[kGLStatRenderTargetChanges];

    const GLFunctions& gl = GetGLFunctions();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Saved now because m_ActiveColor is overwritten at the end, after the mip levels of this
    // surface have been handled.
    RenderSurfaceBase* previousColor = m_ActiveColor[0];
    if (colors[0]->backBuffer)
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_BackBufferFramebuffer);
    else
    {
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_State.renderTargetFramebuffer);
        // Detaches what the last off-screen setup attached. After three targets followed by one,
        // attachments 1 and 2 would otherwise stay on the framebuffer and could make it incomplete
        // or clash in size.
        for (int i = 0; i < m_AttachedColorCount; ++i)
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D, 0, 0);
        m_AttachedColorCount = count;

        GLenum drawBuffers[kMaxSupportedRenderTargets];
        bool colorZeroEmpty = false;
        for (int i = 0; i < count; ++i)
        {
            const GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + i);
            const RenderSurfaceGL* color = AsGL(colors[i]);
            const GLuint name = SurfaceTextureName(color);
            drawBuffers[i] = attachment;
            if (color != nullptr && color->textureID != 0 && !IsDepthRenderTextureFormat(color->format))
            {
                // A cube map is attached one face at a time. The clamp turns a face of -1, meaning
                // none, into positive X.
                const GLenum target = color->dim == kTexDimCube
                                          ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(face, 0, 5))
                                          : GLenum(GL_TEXTURE_2D);
                gl.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, name, mip);
            }
            else if (color != nullptr && color->renderBuffer != 0)
                gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, color->renderBuffer);
            else
            {
                gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
                // An empty attachment must not be named as a draw buffer, or older GL versions
                // treat the framebuffer as incomplete. With targets 0 and 2 filled and 1 empty,
                // the list is attachment 0, none, attachment 2.
                drawBuffers[i] = GL_NONE;
                colorZeroEmpty = colorZeroEmpty || i == 0;
            }
        }
        if (count > 1 && caps.maxMRTs > 1)
            gl.DrawBuffers(count, drawBuffers);
        else
            gl.DrawBuffer(drawBuffers[0]);
        // The same rule holds for the read buffer: with nothing at attachment 0 it has to be none.
        gl.ReadBuffer(colorZeroEmpty ? GL_NONE : GL_COLOR_ATTACHMENT0);

        const RenderSurfaceGL* depthSurface = AsGL(depth);
        // Depth format 2 is the one handled as depth with stencil; with it the same object is
        // attached at both the depth and the stencil point.
        const bool packed = caps.hasRenderTargetStencil && depthSurface && depthSurface->format == 2;
        const bool asTexture =
            depthSurface && depthSurface->textureID != 0 &&
            !(caps.gl.avoidPackedDepthStencil && colors[0]->textureID != 0 && depthSurface->format == 2);
        if (asTexture)
        {
            // Clears the stencil attachment first, because the depth surface of the previous setup
            // may have filled it and a depth-only texture would not replace it.
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, SurfaceTextureName(depth), 0);
            if (packed && !caps.gl.avoidPackedDepthStencil)
                gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, SurfaceTextureName(depth),
                                        0);
        }
        else
        {
            // The screen's own depth buffer cannot be attached to an off-screen framebuffer, so it
            // counts as 0, and rendering then runs without a depth buffer.
            const GLuint renderBuffer = depthSurface && !depthSurface->backBuffer ? depthSurface->renderBuffer : 0;
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderBuffer);
            if (packed)
                gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderBuffer);
        }
    }

    // The texture just rendered into gets its mip levels.
    const RenderSurfaceGL* previous = AsGL(previousColor);
    // Needs both flags: one says the texture has mip levels, the other that they are to be
    // generated automatically. It runs after the switch, when rendering into the surface has
    // ended, so the levels are built from the finished image.
    if (previous != nullptr && !previous->backBuffer && (previous->glFlags & kGLSurfaceFlagMipMaps) &&
        (previous->glFlags & kGLSurfaceFlagAutoMips) && previous->textureID != 0)
    {
        SetTexture(kShaderStageFragment, 0, 0, previous->textureID, previous->dim, INFINITY);
        gl.GenerateMipmap(previous->dim == kTexDimCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
    }

    // Entries past the count are set to null, so no pointer to an earlier target remains for
    // GetActiveRenderColorSurface to hand out or DestroyRenderSurface to compare with.
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColor[i] = i < count ? colors[i] : nullptr;
    m_ActiveColorCount = count;
    m_ActiveDepth = depth;
    m_ActiveMipLevel = mip;
    m_ActiveFace = face;
}

// An index outside the table gives an empty handle, as does a slot without a target.
RenderSurfaceHandle GfxDeviceGL::GetActiveRenderColorSurface(int index) const
{
    return RenderSurfaceHandle(index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveColor[index] : nullptr);
}

RenderSurfaceHandle GfxDeviceGL::GetActiveRenderDepthSurface() const { return RenderSurfaceHandle(m_ActiveDepth); }

// Copies a colour renderbuffer into a texture, blending the samples when the source is
// multisampled. The source is attached to the render target framebuffer and the destination to the
// copy framebuffer; the blit runs between the two.
void GfxDeviceGL::ResolveColorSurface(RenderSurfaceHandle sourceHandle, RenderSurfaceHandle destinationHandle)
{
    const RenderSurfaceGL* source = AsGL(sourceHandle.object);
    const RenderSurfaceGL* destination = AsGL(destinationHandle.object);
    if (source == nullptr || destination == nullptr || !source->colorSurface || !destination->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const GLuint destinationName = destination->textureID ? GetGLTextureName(destination->textureID) : 0;
    // The source must own a renderbuffer and the destination a texture; a source that renders
    // directly into a texture ends here with the warning.
    if (source->renderBuffer == 0 || destinationName == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    EnsureFramebuffers();
    const GLFunctions& gl = GetGLFunctions();
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_State.renderTargetFramebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, source->renderBuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_State.copyFramebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, destinationName, 0);
    // Separate read and draw bindings are what lets the blit go from one framebuffer to the other.
    // The read and draw buffer selections that follow are stored in the framebuffer bound to each
    // point.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_State.renderTargetFramebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_State.copyFramebuffer);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.DrawBuffer(GL_COLOR_ATTACHMENT0);
    // For a multisampled source GL demands source and destination rectangles of equal size, so
    // both surfaces should have the same dimensions.
    gl.BlitFramebuffer(0, 0, source->width, source->height, 0, 0, destination->width, destination->height,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Detaches the texture so that the copy framebuffer does not hold on to it after the resolve.
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_State.renderTargetFramebuffer);
}

// Copies depth into the depth surface's texture. The blit reads the render target framebuffer, so
// the depth wanted must still be attached there; the colour surface does no more than lend its
// renderbuffer to the copy framebuffer.
void GfxDeviceGL::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle)
{
    const RenderSurfaceGL* color = AsGL(colorHandle.object);
    const RenderSurfaceGL* depth = AsGL(depthHandle.object);
    if (color == nullptr || depth == nullptr)
        return;
    const GLFunctions& gl = GetGLFunctions();
    const GLuint depthName = SurfaceTextureName(depth);
    if (GetGraphicsCaps().gl.hasFramebufferBlit)
    {
        EnsureFramebuffers();
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_State.copyFramebuffer);
        const bool colorBuffer = color->textureID == 0 && color->renderBuffer != 0;
        if (colorBuffer)
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color->renderBuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthName, 0);
        // Just depth is copied, so colour drawing and reading are turned off for the copy
        // framebuffer; this lets it work without a colour texture.
        gl.DrawBuffer(GL_NONE);
        gl.ReadBuffer(GL_NONE);
        gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_State.renderTargetFramebuffer);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_State.copyFramebuffer);
        // GL allows depth to be blitted with nearest filtering alone, and both rectangles have the
        // same size, so nothing is scaled.
        gl.BlitFramebuffer(0, 0, depth->width, depth->height, 0, 0, depth->width, depth->height, GL_DEPTH_BUFFER_BIT,
                           GL_NEAREST);
        gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        if (colorBuffer)
            gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_State.renderTargetFramebuffer);
    }
    else
    {
        // Without blits the depth is copied from the framebuffer that is bound at the moment: for
        // a texture with a depth format, GL takes the depth buffer as the source.
        SetTexture(kShaderStageFragment, 0, 0, depth->textureID, kTexDim2D, INFINITY);
        gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, depth->width, depth->height);
    }
}

namespace
{
// A window with sample buffers (the quality level's anti-aliasing) is read through a resolving
// blit: copies from it are refused, and drivers may read it without blending the samples.
bool IsMultisampledWindow(GLint currentFramebuffer)
{
    // Off-screen framebuffers have a non-zero name; their sample count is taken from the active
    // colour surface by the callers.
    if (currentFramebuffer != 0)
        return false;
    GLint sampleBuffers = 0;
    GetGLFunctions().GetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    return sampleBuffers > 0;
}
}

// Copies a rectangle of the current colour target into the destination's texture. A multisampled
// source or a framebuffer-backed screen goes through the copy framebuffer when blits are
// available; everything else uses a direct copy from the bound framebuffer.
void GfxDeviceGL::GrabIntoRenderTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle, int x, int y, int width,
                                        int height)
{
    const RenderSurfaceGL* destination = AsGL(colorHandle.object);
    if (destination == nullptr)
        return;
    EnsureFramebuffers();
    const GLFunctions& gl = GetGLFunctions();
    GLint current = 0;
    // Asks GL for the binding itself, since the same name is needed as the blit source and to
    // restore the state afterwards.
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
    const RenderSurfaceBase* active = m_ActiveColor[0];
    const bool multisampled =
        (active != nullptr && active->samples >= 2 && !active->backBuffer) || IsMultisampledWindow(current);
    const GLuint name = destination->textureID ? GetGLTextureName(destination->textureID) : 0;
    if (GetGraphicsCaps().gl.hasFramebufferBlit &&
        ((m_BackBufferFramebuffer != 0 && GLuint(current) == m_BackBufferFramebuffer) || multisampled))
    {
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_State.copyFramebuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(current));
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_State.copyFramebuffer);
        gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
        gl.DrawBuffer(GL_COLOR_ATTACHMENT0);
        gl.BlitFramebuffer(x, y, x + width, y + height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        // Binds the former framebuffer for both reading and drawing again, so rendering goes on
        // where it was.
        gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(current));
        return;
    }
    SetTexture(kShaderStageFragment, 0, 0, destination->textureID, kTexDim2D, INFINITY);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

// Reads a rectangle of the current colour target into memory. The simple case is a plain
// glReadPixels; GL refuses that on multisampled framebuffers, so the others are first blitted into
// a temporary texture of the same size. When the needed support is missing, an error is logged and
// the destination stays as it was. Row length and alignment are the caller's business.
void GfxDeviceGL::ReadPixels(int x, int y, int width, int height, GLenum format, GLenum type, void* destination)
{
    const GLFunctions& gl = GetGLFunctions();
    GLint current = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
    const RenderSurfaceBase* active = m_ActiveColor[0];
    const bool multisampled =
        (active != nullptr && active->samples >= 2 && !active->backBuffer) || IsMultisampledWindow(current);
    if (!multisampled && (m_BackBufferFramebuffer == 0 || GLuint(current) != m_BackBufferFramebuffer))
    {
        gl.ReadPixels(x, y, width, height, format, type, destination);
        return;
    }
    // A framebuffer-backed screen or a multisampled target: copy the rectangle out of it first.
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.gl.hasFramebufferBlit)
    {
        ErrorString("Cannot read from image without framebuffer blit extension!");
        return;
    }
    if (type == GL_FLOAT && !caps.supportsTextureFormat[kTexFormatARGBFloat])
    {
        ErrorString("Cannot read from image without floating texture extension!");
        return;
    }
    // The temporary texture is bound directly, past the device's SetTexture, so the former binding
    // is saved here and put back below.
    GLint boundTexture = 0;
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    GLuint texture = 0, framebuffer = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // Restricts the texture to the one level it has, which makes it complete without mip levels.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The storage follows the type asked for: a float read gets a 32-bit float texture, so values
    // outside 0 to 1 survive the detour.
    gl.TexImage2D(GL_TEXTURE_2D, 0, type == GL_FLOAT ? GL_RGBA32F : GL_RGBA, width, height, 0, GL_RGBA, type, nullptr);
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(current));
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // Moves the rectangle to the origin. For x 10, y 20 and a size of 100 by 50, the area from
    // (10, 20) to (110, 70) lands at (0, 0) to (100, 50), so the read below starts at 0, 0.
    gl.BlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The read binding still points at the source after the blit; glReadPixels has to take its
    // data from the temporary framebuffer.
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.ReadPixels(0, 0, width, height, format, type, destination);
    // The old bindings come back before the temporary objects are deleted, because deleting a
    // bound object makes GL fall back to binding 0.
    gl.BindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(current));
    gl.DeleteFramebuffers(1, &framebuffer);
    gl.DeleteTextures(1, &texture);
}

namespace
{
// Carries the device and the rectangle through the hook's untyped context pointer, since the
// callback captures nothing.
struct ReadRequestGL
{
    GfxDeviceGL* device;
    int left, bottom, width, height;
};
}

// Lets the image hook supply the pixel memory and its format, and fills that memory in the
// callback. The rectangle is in framebuffer coordinates, while destX and destY go to the hook
// untouched. A missing hook or an empty rectangle returns false.
bool GfxDeviceGL::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                int destY)
{
    const auto readIntoImage = GetGfxDeviceHooks().readPixelsIntoImage;
    if (readIntoImage == nullptr || width <= 0 || height <= 0)
        return false;
    // Lives on the stack, so the pointer to it is valid just until this method returns; the hook
    // has to run the callback before then.
    ReadRequestGL request{this, left, bottom, width, height};
    return readIntoImage(image, destX, destY, width, height, &request, [](void* context, int format, void* pixels) {
        const ReadRequestGL& r = *static_cast<const ReadRequestGL*>(context);
        const GLFunctions& gl = GetGLFunctions();
        // Rows are written without gaps, whatever packing earlier code had set; ReadPixels leaves
        // these settings to its callers.
        gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL converts any colour buffer to floats or bytes as asked.
        r.device->ReadPixels(r.left, r.bottom, r.width, r.height, GL_RGBA,
                             format == kTexFormatRGBAFloat ? GLenum(GL_FLOAT) : GLenum(GL_UNSIGNED_BYTE), pixels);
        return true;
    });
}

// Reads the current target as four bytes per pixel, so the buffer must hold width * height * 4
// bytes: 8,294,400 for 1920 by 1080. GL delivers the bottom row first.
bool GfxDeviceGL::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    const GLFunctions& gl = GetGLFunctions();
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}
