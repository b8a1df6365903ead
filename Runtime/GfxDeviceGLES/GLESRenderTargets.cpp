// Render surfaces, framebuffer objects and render-target switching of the OpenGL ES device.
// Switching is lazy: SetRenderTargets records the target and finds its framebuffer; the bind,
// viewport and scissor reach the driver at the next commit (draws, clears, read-backs).
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GLESLibraries.h"
#include "Runtime/GfxDeviceGLES/GLESTextureFormats.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

namespace
{
// Returns the GL name registered under the surface's texture ID, or 0 when the surface is null or
// has no texture. GetFramebuffer takes 0 as the sign to attach the surface's renderbuffer instead.
// The map hands the name back in pointer form, hence the step through uintptr_t.
GLuint SurfaceTexture(const RenderSurfaceBase* surface)
{
    return surface && surface->textureID ? GLuint(reinterpret_cast<uintptr_t>(TextureIdMap::Find(surface->textureID)))
                                         : 0;
}

const RenderSurfaceGLES* AsGLES(const RenderSurfaceBase* surface)
{
    return static_cast<const RenderSurfaceGLES*>(surface);
}

// Tells whether one buffer holds both depth and stencil, in which case GetFramebuffer may attach
// the same storage at both points. A format that is not in this list is attached for depth alone.
bool IsPackedDepthStencil(GLenum internalFormat)
{
    return internalFormat == kGLES_DEPTH_STENCIL || internalFormat == kGLES_DEPTH24_STENCIL8 ||
           internalFormat == kGLES_DEPTH32F_STENCIL8;
}

// Reads the binding from the driver itself, so that code which must bind another framebuffer for a
// moment can put back what was really bound.
GLint CurrentFramebufferBinding()
{
    GLint binding = 0;
    GetGLESFunctions().GetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    return binding;
}
}

// Builds the cache key from the addresses of the surfaces, not from their contents. A surface
// therefore has to leave the cache before it is freed, or a new surface at the same address would
// find the old framebuffer. DestroySurfaceFramebuffers does this.
GLESTargetKey GLESTargetKey::From(const GfxRenderTargetSetup& setup)
{
    GLESTargetKey key;
    // The clamp keeps the loops over the colour array inside its bounds: a count of -1 becomes 0
    // and gives a depth-only key. Slots from colorCount upwards keep their defaults, and neither
    // Uses nor the ordering reads them.
    key.colorCount = std::clamp(setup.colorCount, 0, int(kMaxSupportedRenderTargets));
    for (int i = 0; i < key.colorCount; ++i)
        key.color[i] = setup.color[i].object;
    key.depth = setup.depth.object;
    key.mipLevel = setup.mipLevel;
    key.cubeFace = setup.cubemapFace;
    return key;
}

bool GLESTargetKey::Uses(const RenderSurfaceBase* surface) const
{
    // A target without depth stores null there, so without this test a null surface would count as
    // used by such a target.
    if (surface == nullptr)
        return false;
    if (depth == surface)
        return true;
    for (int i = 0; i < colorCount; ++i)
        if (color[i] == surface)
            return true;
    return false;
}

// Compares field by field and stops at the first difference, which gives the strict ordering that
// a sorted lookup needs. Mip level and cube face take part, so two faces of one cube map get
// separate framebuffers.
bool GLESTargetKey::operator<(const GLESTargetKey& other) const
{
    if (colorCount != other.colorCount)
        return colorCount < other.colorCount;
    // The counts are equal here, so one bound serves both arrays. std::less is used because the
    // built-in comparison of pointers to unrelated objects has no guaranteed order.
    for (int i = 0; i < colorCount; ++i)
        if (color[i] != other.color[i])
            return std::less<RenderSurfaceBase*>()(color[i], other.color[i]);
    if (depth != other.depth)
        return std::less<RenderSurfaceBase*>()(depth, other.depth);
    if (mipLevel != other.mipLevel)
        return mipLevel < other.mipLevel;
    return cubeFace < other.cubeFace;
}

// Describes the window as two surfaces owned by the device, makes them the pending target and
// resets the switching state to match. Nothing is bound here: m_Committed is left false, so the
// next commit sends framebuffer, viewport and scissor to the driver.
void GfxDeviceGLES::InitBackBuffer()
{
    int width = 0, height = 0;
    GetEGLSurfaceSize(width, height);
    m_BackBufferColorSurface = RenderSurfaceGLES();
    m_BackBufferColorSurface.colorSurface = true;
    m_BackBufferColorSurface.backBuffer = true;
    m_BackBufferDepthSurface = RenderSurfaceGLES();
    m_BackBufferDepthSurface.backBuffer = true;
    for (RenderSurfaceGLES* surface : {&m_BackBufferColorSurface, &m_BackBufferDepthSurface})
    {
        surface->samples = 1;
        surface->width = width;
        surface->height = height;
    }
    m_BackBufferTarget = GfxRenderTargetSetup();
    m_BackBufferTarget.color[0] = RenderSurfaceHandle(&m_BackBufferColorSurface);
    m_BackBufferTarget.depth = RenderSurfaceHandle(&m_BackBufferDepthSurface);
    m_BackBufferTarget.colorCount = 1;
    m_Framebuffers.clear();
    // The window's target is entered by hand, so GetFramebuffer finds it in the cache and does not
    // build a framebuffer object for it. The first target switch overwrites the 0 with the binding
    // it reads from the driver.
    m_Framebuffers[GLESTargetKey::From(m_BackBufferTarget)] = 0;
    m_Pending = m_BackBufferTarget;
    m_PendingKey = m_CommittedKey = GLESTargetKey::From(m_BackBufferTarget);
    m_PendingFramebuffer = m_CommittedFramebuffer = 0;
    m_Committed = false;
    m_WindowFramebufferRead = false;
    m_State.viewport = m_State.scissor = RectInt(0, 0, width, height);
    SetBackBufferColorSurface(&m_BackBufferColorSurface);
    SetBackBufferDepthSurface(&m_BackBufferDepthSurface);
}

// Returns the cached framebuffer of a target, or creates one, attaches its surfaces and caches it.
// The attachments are made once per key, so a later change to a surface's texture or renderbuffer
// name would not reach a framebuffer already cached.
GLuint GfxDeviceGLES::GetFramebuffer(const GLESTargetKey& key)
{
    auto found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
        return found->second;

    KAVRI_GLES_CALLS;
    GLuint framebuffer = 0;
    gles.GenFramebuffers(1, &framebuffer);
    // Attaching needs the new object bound, yet a switch is not to reach the driver before the
    // commit. The old binding is remembered here and restored at the end, so the outgoing target
    // stays bound until then.
    const GLint previous = CurrentFramebufferBinding();
    gles.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& capsGLES = GetGraphicsCapsGLES();
    for (int i = 0; i < key.colorCount; ++i)
    {
        const RenderSurfaceGLES* surface = AsGLES(key.color[i]);
        if (!surface)
            continue;
        const GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + i);
        const GLuint texture = SurfaceTexture(surface);
        // A surface without a texture or without an internal format takes the renderbuffer path. A
        // colour surface made for "no colour buffer" has no renderbuffer storage either, so that
        // path attaches nothing for it.
        if (texture != 0 && surface->internalFormat != 0)
        {
            GLint level = 0;
            // Without the capability the attachment falls back to level 0 and a warning is logged
            // if another level was asked for.
            if (capsGLES.hasRenderToMipLevels)
                level = key.mipLevel;
            else if (key.mipLevel != 0)
                DebugStringToFile(
                    "Warning: Rendering to mipmap levels other than zero is not supported on this device.", 0, __FILE__,
                    __LINE__, kScriptingWarning);
            // The six face targets have consecutive values, so face 2 gives
            // GL_TEXTURE_CUBE_MAP_POSITIVE_X + 2, the positive Y face. The clamp keeps an
            // out-of-range face within the six. Cube maps are tested first and so do not reach the
            // multisample path.
            if (surface->dim == kTexDimCube)
                gles.FramebufferTexture2D(GL_FRAMEBUFFER, attachment,
                                          GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(key.cubeFace, 0, 5)),
                                          texture, level);
            else if (surface->samples > 1 && capsGLES.hasMSAARenderToTexture)
                GetGLESExtFunctions().FramebufferTexture2DMultisample(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D,
                                                                      texture, level, surface->samples);
            else
                gles.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, level);
        }
        else
            gles.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, surface->renderBuffer);
    }
    if (const RenderSurfaceGLES* depth = AsGLES(key.depth))
    {
        const bool packed = caps.hasStencil && IsPackedDepthStencil(depth->internalFormat);
        if (const GLuint texture = SurfaceTexture(depth))
        {
            gles.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            // Stencil shares the depth texture only if the format is packed and the device can
            // render stencil to a texture. Otherwise texture 0 is passed, which leaves the stencil
            // point empty.
            gles.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                      packed && caps.hasRenderTargetStencil ? texture : 0, 0);
        }
        else
        {
            gles.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderBuffer);
            gles.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                         packed ? depth->renderBuffer : 0);
        }
    }
    // An incomplete framebuffer is kept and used like any other: drawing into it does nothing.
    gles.CheckFramebufferStatus(GL_FRAMEBUFFER);
    // From here the driver is again in the state the caller left it in; the new framebuffer is
    // bound by CommitRenderTarget.
    gles.BindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    m_Framebuffers[key] = framebuffer;
    return framebuffer;
}

// Sends the pending target to the driver and makes it the committed one. It returns at once if
// nothing changed since the last commit, so it can be called before each operation that touches
// the target.
void GfxDeviceGLES::CommitRenderTarget()
{
    if (m_Committed)
        return;
    KAVRI_GLES_CALLS;
    gles.BindFramebuffer(GL_FRAMEBUFFER, m_PendingFramebuffer);
    m_CommittedFramebuffer = m_PendingFramebuffer;
    m_CommittedKey = m_PendingKey;
    // A framebuffer object draws into its first attachment only until told otherwise: the
    // G-buffer's four targets are written by one pass only when each is named a draw buffer. The
    // window's target keeps its own (the back buffer).
    const RenderSurfaceBase* first = m_PendingKey.colorCount > 0 ? m_PendingKey.color[0] : nullptr;
    // A target whose first colour surface belongs to the back buffer is treated like the window,
    // and its draw buffers are left alone.
    const bool window = m_PendingFramebuffer == 0 || (first != nullptr && first->backBuffer);
    if (GetGraphicsCapsGLES().hasDrawBuffers && gles.DrawBuffers && !window)
    {
        GLenum buffers[kMaxSupportedRenderTargets];
        const int count = std::clamp(m_PendingKey.colorCount, 0, int(kMaxSupportedRenderTargets));
        for (int i = 0; i < count; ++i)
        {
            const RenderSurfaceBase* surface = m_PendingKey.color[i];
            // OpenGL ES 3 accepts at position i only GL_NONE or colour attachment i, so a
            // back-buffer surface in a later slot is switched off in place and the others keep
            // their positions.
            buffers[i] = surface != nullptr && surface->backBuffer ? GLenum(GL_NONE) : GLenum(GL_COLOR_ATTACHMENT0 + i);
        }
        gles.DrawBuffers(count, buffers);
    }
    // Viewport and scissor belong to the context, not to the framebuffer, so they are sent again
    // with each new binding. Otherwise the sizes of the previous target would stay in force.
    const RectInt& viewport = m_State.viewport;
    gles.Viewport(viewport.x, viewport.y, viewport.width, viewport.height);
    const RectInt& scissor = m_State.scissor;
    gles.Scissor(scissor.x, scissor.y, scissor.width, scissor.height);
    m_Committed = true;
}

// Closes the outgoing target and records the new one, without the equality test and the statistics
// of SetRenderTargets. The order matters: discarding and mip generation work from the old target's
// state, so both come before m_Pending is replaced.
void GfxDeviceGLES::SetRenderTargetsInternal(const GfxRenderTargetSetup& setup)
{
    KAVRI_GLES_CALLS;
    if (!m_WindowFramebufferRead)
    {
        // The first switch after InitBackBuffer takes whatever framebuffer is bound as the
        // window's, since a platform may draw its window through a framebuffer other than 0. The
        // window's framebuffer must still be bound at that moment.
        m_Framebuffers[GLESTargetKey::From(m_BackBufferTarget)] = GLuint(CurrentFramebufferBinding());
        m_WindowFramebufferRead = true;
    }
    // Contents marked for discarding in the outgoing target.
    if ((m_PendingDiscardColor || m_PendingDiscardDepth) && m_Committed)
    {
        // Three slots are enough: one for colour and two for depth, because discarding depth
        // discards stencil with it.
        GLenum attachments[3];
        GLsizei count = 0;
        // The driver names the buffers of framebuffer 0 as colour, depth and stencil, but those of
        // a framebuffer object by attachment point, so the names depend on which kind is bound.
        const bool window = m_CommittedFramebuffer == 0;
        if (m_PendingDiscardColor)
            attachments[count++] = window ? kGLES_COLOR : GLenum(GL_COLOR_ATTACHMENT0);
        if (m_PendingDiscardDepth)
        {
            attachments[count++] = window ? kGLES_DEPTH : GLenum(GL_DEPTH_ATTACHMENT);
            attachments[count++] = window ? kGLES_STENCIL : GLenum(GL_STENCIL_ATTACHMENT);
        }
        if (GetGraphicsCapsGLES().hasDiscardFramebuffer && gles.InvalidateFramebuffer)
            gles.InvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
    }
    // The marks are dropped even if nothing was discarded, so they cannot carry over to the next
    // target.
    m_PendingDiscardColor = m_PendingDiscardDepth = false;

    // The texture just rendered into gets its mip levels made from level 0.
    const RenderSurfaceGLES* previous = AsGLES(m_Pending.colorCount > 0 ? m_Pending.color[0].object : nullptr);
    const uint32_t autoMips = kGLESSurfaceFlagMipMaps | kGLESSurfaceFlagAutoMips;
    // Both flags are required: a texture that has mip levels but not the automatic ones keeps what
    // was rendered into each level. The back buffer has no texture to make levels for.
    if (previous != nullptr && !previous->backBuffer && (previous->flags & autoMips) == autoMips &&
        previous->textureID != 0)
    {
        const GLenum target = previous->dim == kTexDimCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        BindTexture(0, target, GetOrCreateTextureName(previous->textureID));
        gles.GenerateMipmap(target);
    }

    m_Pending = setup;
    m_PendingKey = GLESTargetKey::From(setup);
    m_Committed = false;
    const RenderSurfaceBase* color0 = setup.colorCount > 0 ? setup.color[0].object : nullptr;
    // The size comes from the first colour surface, or from depth for a depth-only target such as
    // a shadow map. With neither, viewport and scissor become empty.
    const RenderSurfaceBase* sized = color0 ? color0 : setup.depth.object;
    // Each mip level halves the size and stops at 1: a width of 1024 at level 3 gives 128, while a
    // width of 4 gives 0 and is raised to 1. A negative level counts as 0.
    const int width = sized ? std::max(sized->width >> std::max(setup.mipLevel, 0), 1) : 0;
    const int height = sized ? std::max(sized->height >> std::max(setup.mipLevel, 0), 1) : 0;
    m_State.viewport = RectInt(0, 0, width, height);
    m_State.scissor = RectInt(0, 0, width, height);
    m_PendingFramebuffer = GetFramebuffer(m_PendingKey);
}

void GfxDeviceGLES::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    // The comparison is with the pending target, not the committed one. Going from A to B to C
    // without a draw in between therefore leaves one commit to do, and it binds C.
    if (GLESTargetKey::From(setup) == m_PendingKey)
        return;
    ++m_Stats.backEnd[kGLESStatRenderTargetChanges];
    SetRenderTargetsInternal(setup);
    if (GetGraphicsCapsGLES().immediateRenderTargetCommit)
        CommitRenderTarget();
}

// Answers from the pending target, so the result is right directly after SetRenderTargets, before
// any commit. An index outside the array gives an empty handle.
RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_Pending.color[index] : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() const { return m_Pending.depth; }

// Creates a colour surface and its storage: level 0 of the given texture, or a renderbuffer when
// the texture ID is 0. An unsupported format yields an empty handle, which callers have to check.
// The surface belongs to the caller until DestroyRenderSurface.
RenderSurfaceHandle GfxDeviceGLES::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int,
                                                            TextureDimension dim, int format, uint32_t flags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount || !caps.supportsRenderTextureFormat[format])
    {
        printf_console("OpenGL ES: render texture format %d is not supported by this device\n", format);
        return RenderSurfaceHandle();
    }
    RenderSurfaceGLES* surface = KAVRI_NEW(RenderSurfaceGLES, kMemGfxDevice)();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = std::max(samples, 1);
    surface->flags = flags;
    surface->colorSurface = true;
    surface->format = format;
    // Any dimension other than cube is stored as 2D, so the rest of the code has two cases to tell
    // apart.
    surface->dim = dim == kTexDimCube ? kTexDimCube : kTexDim2D;
    // Depth formats on a colour surface stand for "no colour buffer".
    if (format == 1 || format == 3)
    {
        surface->flags |= kGLESSurfaceFlagNone;
        return RenderSurfaceHandle(surface);
    }
    const GLESRenderTextureFormat storage = GetGLESRenderTextureFormat(format);
    surface->internalFormat = storage.internalFormat;
    KAVRI_GLES_CALLS;
    if (texture != 0)
    {
        const GLuint name = GetOrCreateTextureName(texture);
        const GLenum target = surface->dim == kTexDimCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        BindTexture(0, target, name);
        // The default minifying filter of OpenGL ES reads mip levels, and a texture with level 0
        // alone would then be incomplete. A filter without mip levels makes it usable at once.
        gles.TexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gles.TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gles.TexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gles.TexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const int faces = surface->dim == kTexDimCube ? 6 : 1;
        // Passing no data allocates the storage and leaves its contents undefined. A cube map
        // needs all six faces at the same size and format before its mip levels can be generated.
        for (int face = 0; face < faces; ++face)
            gles.TexImage2D(faces == 6 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GL_TEXTURE_2D, 0,
                            GLint(storage.internalFormat), width, height, 0, storage.format, storage.type, nullptr);
        // A texture with mip levels has them all from the start: a sampler filtering between levels
        // reads an incomplete texture (black) until they exist, and each level can be a target.
        if ((flags & kGLESSurfaceFlagMipMaps) != 0)
            gles.GenerateMipmap(target);
    }
    else
    {
        gles.GenRenderbuffers(1, &surface->renderBuffer);
        gles.BindRenderbuffer(GL_RENDERBUFFER, surface->renderBuffer);
        // The sample count given to the driver is capped at the device's limit, while
        // surface->samples keeps the requested number. A request for 8 on a device with a limit of
        // 4 allocates 4.
        if (surface->samples > 1 && caps.hasMultiSample && gles.RenderbufferStorageMultisample)
            gles.RenderbufferStorageMultisample(GL_RENDERBUFFER,
                                                std::min(surface->samples, GetGraphicsCapsGLES().maxSamples),
                                                storage.internalFormat, width, height);
        else
            gles.RenderbufferStorage(GL_RENDERBUFFER, storage.internalFormat, width, height);
    }
    return RenderSurfaceHandle(surface);
}

// The depth counterpart of CreateRenderColorSurface. Format 0 gives a surface without storage,
// which still carries its size and can stand in a target.
RenderSurfaceHandle GfxDeviceGLES::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                            TextureDimension, int depthFormat, uint32_t flags)
{
    RenderSurfaceGLES* surface = KAVRI_NEW(RenderSurfaceGLES, kMemGfxDevice)();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = std::max(samples, 1);
    surface->flags = flags;
    surface->format = depthFormat;
    if (depthFormat == 0)
    {
        surface->flags |= kGLESSurfaceFlagNone;
        return RenderSurfaceHandle(surface);
    }
    const GLESRenderTextureFormat storage = GetGLESDepthFormat(depthFormat);
    surface->internalFormat = storage.internalFormat;
    KAVRI_GLES_CALLS;
    if (texture != 0 && GetGraphicsCaps().hasNativeDepthTexture)
    {
        BindTexture(0, GL_TEXTURE_2D, GetOrCreateTextureName(texture));
        // OpenGL ES 3 does not filter plain depth values linearly; with a linear filter the
        // texture would be incomplete. Shadow maps switch to linear further down, once comparison
        // is on.
        gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gles.TexImage2D(GL_TEXTURE_2D, 0, GLint(GetGLESExternalFormat(storage.internalFormat)), width, height, 0,
                        storage.format, storage.type, nullptr);
        // A shadow map's shadow samplers compare against it (without the compare mode they read
        // an undefined value), and filter the four nearest comparisons, as the OpenGL device's do.
        if ((flags & kGLESSurfaceFlagShadowMap) != 0 && GetGraphicsCaps().hasNativeShadowMap)
        {
            gles.TexParameteri(GL_TEXTURE_2D, kGLES_TEXTURE_COMPARE_MODE, GLint(kGLES_COMPARE_REF_TO_TEXTURE));
            // A lookup passes when the reference depth is less than or equal to the stored one:
            // against a stored 0.5, a reference of 0.4 gives 1 and 0.6 gives 0.
            gles.TexParameteri(GL_TEXTURE_2D, kGLES_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
    }
    else
    {
        // Clearing the ID makes SurfaceTexture return 0, so GetFramebuffer attaches the
        // renderbuffer even when the caller supplied a texture.
        surface->textureID = 0;
        gles.GenRenderbuffers(1, &surface->renderBuffer);
        gles.BindRenderbuffer(GL_RENDERBUFFER, surface->renderBuffer);
        if (surface->samples > 1 && GetGraphicsCaps().hasMultiSample && gles.RenderbufferStorageMultisample)
            gles.RenderbufferStorageMultisample(GL_RENDERBUFFER,
                                                std::min(surface->samples, GetGraphicsCapsGLES().maxSamples),
                                                storage.internalFormat, width, height);
        else
            gles.RenderbufferStorage(GL_RENDERBUFFER, storage.internalFormat, width, height);
    }
    return RenderSurfaceHandle(surface);
}

// Removes from the cache each framebuffer object that uses the surface, then moves the device off
// the surface if it is the pending or the committed target. It must run while the surface still
// exists, because switching away reads the outgoing target's flags and texture.
void GfxDeviceGLES::DestroySurfaceFramebuffers(RenderSurfaceBase* surface)
{
    KAVRI_GLES_CALLS;
    const GLint previous = CurrentFramebufferBinding();
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        const GLESTargetKey& key = it->first;
        // Entries with framebuffer 0 stand for the window, which is not an object the device may
        // delete.
        if (!key.Uses(surface) || it->second == 0)
        {
            ++it;
            continue;
        }
        gles.BindFramebuffer(GL_FRAMEBUFFER, it->second);
        for (int i = 0; i < key.colorCount; ++i)
            gles.FramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D, 0, 0);
        if (key.depth)
        {
            gles.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            gles.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        // The name is copied because the map entry is erased below; erase also returns the next
        // entry, so the loop does not step by itself in this case.
        const GLuint framebuffer = it->second;
        // A framebuffer bound before this one was the one being deleted: bind the window's.
        gles.BindFramebuffer(GL_FRAMEBUFFER, GLuint(previous) == framebuffer ? 0 : GLuint(previous));
        gles.DeleteFramebuffers(1, &framebuffer);
        it = m_Framebuffers.erase(it);
    }
    const bool pendingUses = m_PendingKey.Uses(surface);
    const bool committedUses = m_CommittedKey.Uses(surface);
    if (pendingUses)
        DebugStringToFile("RenderTexture warning: Destroying active render texture. Switching to main context.", 0,
                          __FILE__, __LINE__, kError);
    // The driver still had this target, so the replacement is committed at once. That also
    // overwrites m_CommittedKey, which would otherwise keep the address of a freed surface.
    if (committedUses)
    {
        if (pendingUses)
            SetRenderTargetsInternal(m_BackBufferTarget);
        else
            m_PendingFramebuffer = GetFramebuffer(m_PendingKey);
        m_Committed = false;
        CommitRenderTarget();
    }
    else if (pendingUses)
        SetRenderTargetsInternal(m_BackBufferTarget);
}

// Frees the surface and its renderbuffer and empties the caller's handle. The texture behind a
// surface is not deleted here. Back-buffer surfaces are members of the device, so they are left
// alone, as is an empty handle.
void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    RenderSurfaceBase* object = surface.object;
    if (!object || object->backBuffer)
        return;
    DestroySurfaceFramebuffers(object);
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(object);
    if (gles->renderBuffer)
        GetGLESFunctions().DeleteRenderbuffers(1, &gles->renderBuffer);
    KAVRI_DELETE(gles, kMemGfxDevice);
    surface.Reset();
}

// Marks the surface's contents as no longer needed. Nothing is discarded yet: the marks are acted
// on by the next target switch, while the surface's framebuffer is still bound.
void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle& surface)
{
    RenderSurfaceBase* object = surface.object;
    if (!object)
        return;
    // The test uses the committed target, since that is the one the driver holds. Of the colour
    // surfaces, the first is the one considered.
    const bool bound = object->colorSurface ? m_CommittedKey.colorCount > 0 && m_CommittedKey.color[0] == object
                                            : m_CommittedKey.depth == object;
    object->loadAction = GetGraphicsCapsGLES().hasTiledGPU ? 2 : 0;
    if (!GetGraphicsCapsGLES().hasDiscardFramebuffer || !bound)
        return;
    if (object->colorSurface)
        m_PendingDiscardColor = true;
    else
        m_PendingDiscardDepth = true;
}

// Returns the format of the first pending colour surface, so that a new texture can match the
// current target. The back buffer, a surface without colour storage, no surface at all and an
// unsupported format all give 0.
int GfxDeviceGLES::GetDefaultRTFormat() const
{
    const RenderSurfaceGLES* color = AsGLES(m_Pending.color[0].object);
    int format = 0;
    if (color && !(color->flags & kGLESSurfaceFlagNone) && !color->backBuffer)
        format = color->format;
    return format >= 0 && format < GraphicsCaps::kRenderTextureFormatCount &&
                   GetGraphicsCaps().supportsRenderTextureFormat[format]
               ? format
               : 0;
}

int GfxDeviceGLES::GetDefaultHDRRTFormat() const
{
    return GetGraphicsCaps().supportsRenderTextureFormat[2] ? 2 : GetDefaultRTFormat();
}
