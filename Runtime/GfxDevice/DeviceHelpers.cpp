/*
 * Carries out small device tasks on top of the GfxDevice interface and the capability record. Two
 * helpers drive the device directly: one turns surfaces into a target setup and binds it, the
 * other confines a clear to the viewport by borrowing the scissor. The screen quad goes out
 * through immediate mode. The last two only compute a decision from the capabilities and their
 * arguments, and touch no device state.
 */
#include "Runtime/GfxDevice/DeviceHelpers.h"
#include <algorithm>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

void SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colorSurfaces,
                                  RenderSurfaceBase* depthSurface, int mipLevel, int cubeFace, uint32_t flags)
{
    GfxRenderTargetSetup setup;
    // Surfaces beyond the device limit are dropped, and a negative count binds no colour target.
    colorCount = std::clamp(colorCount, 0, int(kMaxSupportedRenderTargets));
    for (int i = 0; i < colorCount; ++i)
    {
        RenderSurfaceBase* surface = colorSurfaces[i];
        setup.color[i] = RenderSurfaceHandle(surface);
        // A null entry keeps its index in the setup, with the setup's default load and store
        // actions.
        if (!surface)
            continue;
        setup.colorLoadAction[i] = surface->loadAction;
        setup.colorStoreAction[i] = surface->storeAction;
        // The actions apply to one binding only; left in place, they would be repeated the next
        // time this surface is bound.
        surface->loadAction = 0;
        surface->storeAction = 0;
    }
    setup.depth = RenderSurfaceHandle(depthSurface);
    if (depthSurface)
    {
        setup.depthLoadAction = depthSurface->loadAction;
        setup.depthStoreAction = depthSurface->storeAction;
        depthSurface->loadAction = 0;
        depthSurface->storeAction = 0;
    }
    setup.colorCount = colorCount;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}

void ClearWithViewportCheck(GfxDevice& device, uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil,
                            const Tintral::ShaderPassContext*)
{
    RectInt viewport;
    device.GetViewport(viewport);
    if (viewport == RectInt(0, 0, device.GetCurrentTargetWidth(), device.GetCurrentTargetHeight()))
    {
        device.Clear(clearFlags, color, depth, stencil);
        return;
    }
    const bool scissored = device.IsScissorEnabled();
    RectInt scissor;
    if (scissored)
    {
        device.GetScissorRect(scissor);
        // The clear must not reach pixels the caller's scissor excludes. A viewport of (0, 0, 100,
        // 100) with a scissor of (50, 50, 100, 100) clears (50, 50, 50, 50).
        viewport.Clamp(scissor);
    }
    device.SetScissorRect(viewport);
    device.Clear(clearFlags, color, depth, stencil);
    if (scissored)
        device.SetScissorRect(scissor);
    else
        device.DisableScissor();
}

void DrawScreenQuadImmediate(GfxDevice& device, const ChannelAssigns* channels, bool flipVertically, float width,
                             float height)
{
    // Flipping swaps the y positions and leaves the texture coordinates alone, so v = 0 lands at y
    // = height. It also reverses the winding of the quad.
    const float y0 = flipVertically ? height : 0.0f;
    const float y1 = flipVertically ? 0.0f : height;
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, 0.0f, 0.0f);
    device.ImmediateVertex(0.0f, y0, 0.0f);
    device.ImmediateTexCoordAll(0.0f, 1.0f, 0.0f);
    device.ImmediateVertex(0.0f, y1, 0.0f);
    device.ImmediateTexCoordAll(1.0f, 1.0f, 0.0f);
    device.ImmediateVertex(width, y1, 0.0f);
    device.ImmediateTexCoordAll(1.0f, 0.0f, 0.0f);
    device.ImmediateVertex(width, y0, 0.0f);
    device.ImmediateEnd();
}

int ClampAntiAliasingToVideoMemory(const GraphicsCaps& caps, int width, int height, int a, int b, int c, int samples)
{
    if (!caps.hasVideoMemoryCheckForAA)
        return 0;
    // Kilobytes throughout.
    const int64_t vram = int64_t(caps.videoMemoryMB * 1024.0f);
    // The budget is the least of memory less 16 MB, 256 MB, and half the memory. With 128 MB that
    // is min(114688, 262144, 65536) = 65536 KB.
    const int64_t limit = std::min({vram - 16384, int64_t(262144), int64_t(double(vram) * 0.5)});
    for (;;)
    {
        // With a, b and c of 4 bytes at 1920 x 1080 and that 65536 KB limit, 8 samples need 137700
        // KB and 4 need 72900 KB, but 2 need 40500 KB, so the result is 2. The 64-bit factor comes
        // first to keep the product from overflowing int.
        const int64_t size = (int64_t(std::max(samples, 1)) * (a + c) + b) * width * height / 1024;
        if (size < limit || samples <= 1)
            break;
        samples /= 2;
    }
    return samples == 1 ? 0 : samples;
}

void CheckTextureFormatNeedsDecompression(const GraphicsCaps& caps, int format, int& inOutUsageMode, int uploadKind,
                                          bool& outCompressed, bool& outDecompress)
{
    // 10 to 12: the DXT family; 30 to 36 and 45 to 59: mobile compressed families.
    outCompressed = format >= 10 && format <= 12;
    // Mode 2 survives only with device support; every other mode becomes 0. This must come before
    // the DXT test below, which reads the lowered mode.
    if (!(inOutUsageMode == 2 && caps.maxTexUnits >= 3 && caps.hasDynamicTextureMode2))
        inOutUsageMode = 0;
    if (outCompressed)
        outDecompress = !caps.hasDXTCompression || inOutUsageMode != 0 || uploadKind == 2;
    else
        outDecompress = (format >= 30 && format <= 36) || (format >= 45 && format <= 59);
    // The caller sees at most one flag set: data that gets decompressed no longer counts as
    // compressed.
    if (outDecompress)
        outCompressed = false;
}
