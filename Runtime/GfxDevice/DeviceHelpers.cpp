#include "Runtime/GfxDevice/DeviceHelpers.h"
#include <algorithm>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
ApplyClearPassFunc s_ApplyClearPass = nullptr;
}

void SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colorSurfaces,
                                  RenderSurfaceBase* depthSurface, int mipLevel, int cubeFace, uint32_t flags)
{
    GfxRenderTargetSetup setup;
    colorCount = std::clamp(colorCount, 0, int(kMaxSupportedRenderTargets));
    for (int i = 0; i < colorCount; ++i)
    {
        RenderSurfaceBase* surface = colorSurfaces[i];
        setup.color[i] = RenderSurfaceHandle(surface);
        if (!surface)
            continue;
        setup.colorLoadAction[i] = surface->loadAction;
        setup.colorStoreAction[i] = surface->storeAction;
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

void SetApplyClearPassFunc(ApplyClearPassFunc function) { s_ApplyClearPass = function; }

void ClearByQuad(GfxDevice& device, uint32_t clearFlags, const ColorRGBAf& color,
                 const Tintral::ShaderPassContext* context)
{
    if (!s_ApplyClearPass)
        return;
    const ChannelAssigns* channels = s_ApplyClearPass(device, int(clearFlags & kGfxClearAll), context);
    if (!channels)
        return;
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    // The unit square fills the viewport; the quad at depth -100 lies inside near -1, far 100.
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f());

    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    device.ImmediateVertex(0.0f, 0.0f, -100.0f);
    device.ImmediateVertex(0.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 0.0f, -100.0f);
    device.ImmediateEnd();

    device.SetWireframe(wireframe);
    device.SetProjectionMatrix(projection);
    // Setting the view resets the world matrix, so the world goes back last.
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

bool ClearWithViewportCheck(GfxDevice& device, uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil,
                            const Tintral::ShaderPassContext* context)
{
    RectInt viewport;
    device.GetViewport(viewport);
    const bool wholeTarget = viewport.x == 0 && viewport.y == 0 && viewport.width == device.GetCurrentTargetWidth() &&
                             viewport.height == device.GetCurrentTargetHeight();
    if (GetGraphicsCaps().hasNonFullscreenClear || wholeTarget)
    {
        device.Clear(clearFlags, color, depth, stencil);
        return true;
    }
    ClearByQuad(device, clearFlags, color, context);
    return false;
}

void DrawScreenQuadImmediate(GfxDevice& device, const ChannelAssigns* channels, bool flipVertically, float width,
                             float height)
{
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
    const int64_t limit = std::min({vram - 16384, int64_t(262144), int64_t(double(vram) * 0.5)});
    for (;;)
    {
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
    if (!(inOutUsageMode == 2 && caps.maxTexUnits >= 3 && caps.hasDynamicTextureMode2))
        inOutUsageMode = 0;
    if (outCompressed)
        outDecompress = !caps.hasDXTCompression || inOutUsageMode != 0 || uploadKind == 2;
    else
        outDecompress = (format >= 30 && format <= 36) || (format >= 45 && format <= 59);
    if (outDecompress)
        outCompressed = false;
}
