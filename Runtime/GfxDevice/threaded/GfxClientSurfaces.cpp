/*
 * Keeps the client's own record of render surfaces, so that queries about targets need no answer
 * from the render thread. Creation forwards the command and then fills in the returned proxy;
 * setting targets stores the active proxies and derives the target size from them. Each surface's
 * usage moves with these calls: draws raise it to 2, unbinding a used surface makes it 3, and a
 * discard or an expected restore puts it back to 0. RealRenderTargets turns a setup of proxies
 * into one the real device can take.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/threaded/GfxClientForwarding.h"

// The client keeps each surface's description and usage (0 untouched, 1 cleared, 2 drawn into,
// 3 left after use) and the active targets with their size, which queries answer.

void GfxDeviceClient::SetSurfaceUsage(RenderSurfaceBase* surface, int usage)
{
    // Null is accepted, so callers can pass over empty target slots without testing them. Any
    // other surface must be a ClientRenderSurface, because the cast is unchecked.
    if (surface)
        static_cast<ClientRenderSurface*>(surface)->usage = usage;
}

namespace
{
ClientRenderSurface& DescribeClientSurface(RenderSurfaceHandle surface, TextureID texture, int width, int height,
                                           int samples, TextureDimension dim, int format, uint32_t flags)
{
    ClientRenderSurface& proxy = *static_cast<ClientRenderSurface*>(surface.object);
    proxy.textureID = texture;
    proxy.width = width;
    proxy.height = height;
    proxy.samples = samples;
    proxy.flags = flags;
    proxy.dim = dim;
    proxy.format = format;
    return proxy;
}
} // namespace

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int depth, TextureDimension dim, int format,
                                                              uint32_t flags)
{
    const RenderSurfaceHandle surface =
        Forward<kGfxCmd_CreateRenderColorSurface>(texture, width, height, samples, depth, dim, format, flags);
    // The description is written on the calling thread as soon as the handle exists, so sizes and
    // flags can be read before the real surface has been created.
    ClientRenderSurface& proxy = DescribeClientSurface(surface, texture, width, height, samples, dim, format, flags);
    proxy.colorSurface = true;
    proxy.depth = depth;
    return surface;
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              TextureDimension dim, int depthFormat, uint32_t flags)
{
    const RenderSurfaceHandle surface =
        Forward<kGfxCmd_CreateRenderDepthSurface>(texture, width, height, samples, dim, depthFormat, flags);
    DescribeClientSurface(surface, texture, width, height, samples, dim, depthFormat, flags);
    return surface;
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    // The back buffer's proxies are the client's own.
    RenderSurfaceBase* proxy = surface.object;
    if (proxy && proxy->backBuffer)
        return surface.Reset();
    // The active slots must forget the proxy before it is dropped; otherwise the next draw or
    // target change would write its usage through a stale pointer.
    for (RenderSurfaceBase*& active : m_ActiveColor)
        if (active == proxy)
            active = nullptr;
    if (m_ActiveDepth == proxy)
        m_ActiveDepth = nullptr;
    Forward<kGfxCmd_DestroyRenderSurface>(surface);
}

void GfxDeviceClient::KeepSetRenderTargets(const GfxRenderTargetSetup& setup)
{
    const int count = setup.colorCount < kMaxSupportedRenderTargets ? setup.colorCount : kMaxSupportedRenderTargets;
    for (RenderSurfaceBase* previous : m_ActiveColor)
    {
        // A surface counts as kept in whichever slot it reappears, so moving from slot 0 to slot 1
        // leaves its usage alone. One that was cleared (1) and is absent from the new setup
        // becomes 3, while an untouched one stays 0.
        bool kept = false;
        for (int i = 0; i < count; ++i)
            kept = kept || setup.color[i].object == previous;
        if (previous && !kept && static_cast<ClientRenderSurface*>(previous)->usage != 0)
            SetSurfaceUsage(previous, 3);
    }
    if (m_ActiveDepth && m_ActiveDepth != setup.depth.object && static_cast<ClientRenderSurface*>(m_ActiveDepth)->usage)
        SetSurfaceUsage(m_ActiveDepth, 3);
    // Slots past the count are emptied, so draws no longer mark surfaces from an earlier, larger
    // setup.
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColor[i] = i < count ? setup.color[i].object : nullptr;
    m_ActiveDepth = setup.depth.object;
    m_ActiveColorCount = count;
    m_ActiveCubeFace = setup.cubemapFace;

    const RenderSurfaceBase* color = m_ActiveColor[0];
    // The size follows colour slot 0 alone; when that is empty or the back buffer, the window's
    // size is used.
    if (!color || color->backBuffer)
    {
        m_TargetWidth = m_WindowWidth;
        m_TargetHeight = m_WindowHeight;
        return;
    }
    const RenderSurfaceBase* depth = m_ActiveDepth;
    // A mismatch is only reported: the targets stay set and the colour surface's size is the one
    // kept.
    if (depth && !depth->backBuffer && (depth->width != color->width || depth->height != color->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    m_TargetWidth = color->width;
    m_TargetHeight = color->height;
}

GfxRenderTargetSetup RealRenderTargets(const GfxRenderTargetSetup& proxies, GfxDevice& device)
{
    GfxRenderTargetSetup real = proxies;
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
    {
        real.color[i] = RealOf(proxies.color[i]);
        // Only slots within the count fall back to the back buffer. With a colorCount of 1, an
        // empty slot 1 stays empty.
        if (i < proxies.colorCount && !real.color[i].IsValid())
            real.color[i] = device.GetBackBufferColorSurface();
    }
    real.depth = RealOf(proxies.depth);
    if (!real.depth.IsValid())
        real.depth = device.GetBackBufferDepthSurface();
    return real;
}

void GfxDeviceClient::KeepDiscardContents(RenderSurfaceHandle& surface) { SetSurfaceUsage(surface.object, 0); }

void GfxDeviceClient::KeepSetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t mask)
{
    // Only the bits in the mask change: flags 0110 with a mask of 0011 and new flags 0001 become
    // 0101.
    if (surface.object)
        surface.object->flags = (surface.object->flags & ~mask) | (flags & mask);
}

void GfxDeviceClient::MarkRenderTargetsRestoreExpected()
{
    // At usage 0 these surfaces are not turned to 3 by the next target change, unless a draw marks
    // them again first.
    for (RenderSurfaceBase* surface : m_ActiveColor)
        SetSurfaceUsage(surface, 0);
    SetSurfaceUsage(m_ActiveDepth, 0);
}

void GfxDeviceClient::MarkSurfaceRestoreExpected(RenderSurfaceHandle surface) { SetSurfaceUsage(surface.object, 0); }

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    return RenderSurfaceHandle(index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveColor[index] : nullptr);
}

// ---- Draws mark the active surfaces drawn into ------------------------------------------

void GfxDeviceClient::BeforeDrawCall()
{
    for (RenderSurfaceBase* surface : m_ActiveColor)
        SetSurfaceUsage(surface, 2);
    SetSurfaceUsage(m_ActiveDepth, 2);
}
