/*
 * Implements a graphics device that draws nothing but keeps enough state for its callers to run.
 * CreateNullGfxDevice first fills the global caps with a minimal feature set, then constructs the
 * device. State objects are shared constants, and render surfaces are small heap records without
 * pixels. SetRenderTargets remembers what is bound so that it can be read back; where nothing is
 * bound, the getters answer with the back buffer, which lives at file level rather than in the
 * device.
 */
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullDynamicVBO.h"

namespace
{
// The back buffer every null device shares (reset each time one is created).
RenderSurfaceBase s_BackBufferColor;
RenderSurfaceBase s_BackBufferDepth;

// Handed out whatever description is asked for.
const DeviceBlendState s_BlendState = {GfxBlendState()};
const DeviceDepthState s_DepthState = {GfxDepthState()};
const DeviceStencilState s_StencilState = {GfxStencilState()};
const DeviceRasterState s_RasterState = {GfxRasterState()};

void FillNullCaps(GraphicsCaps& caps)
{
    // Has to come first, or it would overwrite the values set below.
    caps.ResetToDefaults();
    caps.rendererString = "Null Device";
    caps.vendorString = "Kavri Technologies";
    caps.driverVersionString = "1.0";
    caps.fixedVersionString = "NULL 1.0 [1.0]";
    caps.driverLibraryString = "(null)";
    caps.videoMemoryMB = 64.0f;
    caps.vendorID = 0;
    caps.rendererID = 0;
    caps.shaderCaps = 20;
    caps.maxRenderTextureSize = 0;
    caps.maxAnisoLevel = 0;
    caps.maxTextureSize = 1024;
    caps.maxCubeMapSize = 0;
    // Iterates by reference so that the entries of the caps array itself are cleared.
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = false;
    caps.hasRenderToTexture = false;
    caps.hasNativeQuad = false;
    caps.hasInstancing = false;
    caps.hasIndirectDraw = false;
    caps.hasComputeShader = false;
    caps.has3DTexture = false;
    caps.hasRenderToCubemap = false;
    caps.hasStencil = false;
    caps.hasSRGBReadWrite = false;
    caps.useDynamicVBOForImmediate = false;
}
}

NullGfxDevice::NullGfxDevice()
{
    InvalidateState();
    ResetFrameStats();
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_UsesOpenGLTextureCoords = false;
    m_UsesHalfTexelOffset = false;
    m_Renderer = kGfxRendererNull;
    m_MaxBufferedFrames = -1;
    m_IsThreadable = false;

    // Assigning a fresh surface wipes what an earlier device left behind. The backBuffer flag set
    // below is what keeps DestroyRenderSurface from deleting these static objects.
    s_BackBufferColor = RenderSurfaceBase();
    s_BackBufferColor.colorSurface = true;
    s_BackBufferColor.backBuffer = true;
    s_BackBufferDepth = RenderSurfaceBase();
    s_BackBufferDepth.backBuffer = true;
    m_BackBufferColor = &s_BackBufferColor;
    m_BackBufferDepth = &s_BackBufferDepth;
}

NullGfxDevice::~NullGfxDevice() = default;

// Every description gets the same object, so callers cannot tell two states apart by pointer. The
// four state objects are static and must not be freed.
const DeviceBlendState* NullGfxDevice::CreateBlendState(const GfxBlendState&) { return &s_BlendState; }
const DeviceDepthState* NullGfxDevice::CreateDepthState(const GfxDepthState&) { return &s_DepthState; }
const DeviceStencilState* NullGfxDevice::CreateStencilState(const GfxStencilState&) { return &s_StencilState; }
const DeviceRasterState* NullGfxDevice::CreateRasterState(const GfxRasterState&) { return &s_RasterState; }

void NullGfxDevice::SetUserBackfaceMode(bool enable) { m_UserBackfaceMode = enable; }
void NullGfxDevice::BeginFrame() { m_InsideFrame = true; }
void NullGfxDevice::EndFrame() { m_InsideFrame = false; }

// A non-null dummy (the device itself), so callers treat combiners as available.
TextureCombinersHandle NullGfxDevice::CreateTextureCombiners(int, const void*, const Tintral::PropertySheet*, bool,
                                                             bool)
{
    return this;
}
// Clears the handle and frees nothing, because the handle is the device itself.
void NullGfxDevice::DeleteTextureCombiners(TextureCombinersHandle& combiners) { combiners = nullptr; }

namespace
{
// Records a surface's description without allocating pixels. The sample count is 1 whatever the
// caller asked for. The record is allocated under kMemDefault, and DestroyRenderSurface must free
// it under the same label.
RenderSurfaceBase* NewNullSurface(TextureID texture, int width, int height, bool color)
{
    RenderSurfaceBase* surface = KAVRI_NEW(RenderSurfaceBase, kMemDefault)();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = 1;
    surface->colorSurface = color;
    return surface;
}
}

// The unnamed arguments are ignored; only the texture ID and the size reach the surface.
RenderSurfaceHandle NullGfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int, int,
                                                            TextureDimension, int, uint32_t)
{
    return RenderSurfaceHandle(NewNullSurface(texture, width, height, true));
}

RenderSurfaceHandle NullGfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int,
                                                            TextureDimension, int, uint32_t)
{
    return RenderSurfaceHandle(NewNullSurface(texture, width, height, false));
}

void NullGfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    // Null handles are accepted. The back buffer surfaces are static objects, so they are neither
    // unbound nor deleted.
    if (surface.object && !surface.object->backBuffer)
    {
        // A surface still bound must not dangle in the bound slots.
        for (RenderSurfaceBase*& bound : m_ActiveColor)
            if (bound == surface.object)
                bound = nullptr;
        // Depth has a single slot. Once it is cleared, the getter answers with the back buffer's
        // depth surface again.
        if (m_ActiveDepth == surface.object)
            m_ActiveDepth = nullptr;
        KAVRI_DELETE(surface.object, kMemDefault);
    }
    // Done for the back buffer too, where just the caller's handle is cleared. Other copies of a
    // destroyed handle are not reset and must not be used.
    surface.Reset();
}

void NullGfxDevice::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    // Clamps the count so that the loop below stays inside the arrays: -1 becomes 0, and one more
    // than the maximum becomes the maximum.
    const int count = setup.colorCount < 0                            ? 0
                      : setup.colorCount > kMaxSupportedRenderTargets ? int(kMaxSupportedRenderTargets)
                                                                      : setup.colorCount;
    m_ActiveColorCount = count;
    // Runs over every slot, not just the first count, so going from two targets to one clears slot
    // 1 instead of leaving the old surface bound.
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColor[i] = i < count ? setup.color[i].object : nullptr;
    // The bound pointers are borrowed: replacing them deletes nothing, and destroying a surface
    // removes it from the slots.
    m_ActiveDepth = setup.depth.object;
}

RenderSurfaceHandle NullGfxDevice::GetActiveRenderColorSurface(int index) const
{
    // An index out of range is treated like an empty slot, so the caller gets the back buffer's
    // colour surface in both cases.
    RenderSurfaceBase* surface = index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveColor[index] : nullptr;
    return RenderSurfaceHandle(surface ? surface : m_BackBufferColor);
}

RenderSurfaceHandle NullGfxDevice::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(m_ActiveDepth ? m_ActiveDepth : m_BackBufferDepth);
}

// The buffer is tied to this device by reference, so the device must outlive it. The caller
// receives a new object on each call.
DynamicVBO* NullGfxDevice::CreateDynamicVBO() { return KAVRI_NEW(NullDynamicVBO, kMemGfxDevice)(*this); }

GfxDevice* CreateNullGfxDevice()
{
    // These caps are global, so creating a null device replaces whatever they described before.
    // They are filled before the log lines below, which print from them.
    GraphicsCaps& caps = GetGraphicsCaps();
    FillNullCaps(caps);
    printf_console("NullGfxDevice:\n");
    printf_console("    Version:  %s\n", caps.fixedVersionString.c_str());
    printf_console("    Renderer: %s\n", caps.rendererString.c_str());
    printf_console("    Vendor:   %s\n", caps.vendorString.c_str());
    return KAVRI_NEW_ALIGNED(NullGfxDevice, kMemGfxDevice, 32)();
}
