// Making render targets current: a render texture's surfaces (created on demand) or the back
// buffer's, with the anti-aliased target being left resolved first, the surfaces' pending load
// and store actions handed to the device, the viewport and the projection flip set.
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// The mip level clamped to the levels of the first colour surface (one level for the back buffer).
int ClampActivationMipLevel(RenderSurfaceHandle firstColor, int mipLevel)
{
    // A null handle or a back buffer surface counts as one level, and this test runs before the
    // width and height are read.
    const int count = firstColor.object == nullptr || firstColor.object->backBuffer
                          ? 1
                          : CalculateMipMapCount3D(firstColor.object->width, firstColor.object->height, 1);
    // With nine levels, a request for 12 gives 8 and a request for -1 gives 0.
    if (mipLevel < 0)
        return 0;
    return mipLevel > count - 1 ? count - 1 : mipLevel;
}

// The hook's rectangle wins when the hook is set and returns true. Otherwise the whole back buffer
// is used, or an empty rectangle while the device has no valid back buffer colour surface.
RectInt BackBufferViewport(const GfxDevice& device)
{
    RectInt viewport;
    const RenderTextureHooks& hooks = GetRenderTextureHooks();
    if (hooks.getBackBufferViewport != nullptr && hooks.getBackBufferViewport(viewport))
        return viewport;
    const RenderSurfaceHandle back = device.GetBackBufferColorSurface();
    return back.IsValid() ? RectInt(0, 0, back.object->width, back.object->height) : RectInt(0, 0, 0, 0);
}

RenderSurfaceHandle OrBackBuffer(RenderSurfaceHandle surface, RenderSurfaceHandle backBuffer)
{
    return surface.IsValid() ? surface : backBuffer;
}
} // namespace

// Turns a texture into surface handles and hands them to the overload taking a count. A null
// texture, disabled render textures or a failed creation leave both handles null, which that
// overload replaces with the back buffer's surfaces.
void RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, uint32_t flags)
{
    if (IsEnabled() && texture != nullptr)
    {
        // Creation has to come before the handles are copied below, since they are only valid once
        // the surfaces exist. Success is judged by IsCreated, not by the return value.
        texture->Create();
        if (!texture->IsCreated())
            texture = nullptr;
    }
    else if (!IsEnabled())
        texture = nullptr;
    const RenderSurfaceHandle color = texture != nullptr ? texture->m_ColorSurface : RenderSurfaceHandle();
    const RenderSurfaceHandle depth = texture != nullptr ? texture->m_DepthSurface : RenderSurfaceHandle();
    // The later clamp works from the surface size alone and can't tell that a texture has no mip
    // maps, so the level is forced to 0 here.
    if (texture == nullptr || !texture->HasMipMap())
        mipLevel = 0;
    SetActive(1, &color, depth, texture, mipLevel, face, flags);
}

// Builds the device setup from loose handles: fills null ones with the back buffer's, takes each
// surface's pending actions and translates the flags. While render textures are disabled,
// everything is redirected to the back buffer and the texture is dropped.
bool RenderTexture::SetActive(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                              RenderTexture* texture, int mipLevel, int face, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    const RenderSurfaceHandle backColor = device.GetBackBufferColorSurface();
    const RenderSurfaceHandle backDepth = device.GetBackBufferDepthSurface();
    const bool enabled = IsEnabled();
    if (!enabled)
        count = 1;
    // Slot 0 is filled even for a count of 0 or less, so while render textures are enabled the
    // caller must pass at least one readable handle.
    count = count < 1 ? 1 : (count > kMaxSupportedRenderTargets ? int(kMaxSupportedRenderTargets) : count);

    GfxRenderTargetSetup setup;
    setup.colorCount = count;
    for (int i = 0; i < count; ++i)
    {
        const RenderSurfaceHandle surface = enabled ? OrBackBuffer(colors[i], backColor) : backColor;
        setup.color[i] = surface;
        if (surface.object != nullptr)
        {
            // Pending actions apply to one activation: they are read and then reset to 0, even
            // when the discard flag overrides the load action. A surface listed in two slots
            // therefore gives its actions to the first slot only.
            setup.colorLoadAction[i] = (flags & kRTActivateDiscardColor) ? 2 : surface.object->loadAction;
            setup.colorStoreAction[i] = surface.object->storeAction;
            surface.object->loadAction = 0;
            surface.object->storeAction = 0;
        }
    }
    const RenderSurfaceHandle depthSurface = enabled ? OrBackBuffer(depth, backDepth) : backDepth;
    setup.depth = depthSurface;
    if (depthSurface.object != nullptr)
    {
        setup.depthLoadAction = (flags & kRTActivateDiscardDepth) ? 2 : depthSurface.object->loadAction;
        setup.depthStoreAction = depthSurface.object->storeAction;
        depthSurface.object->loadAction = 0;
        depthSurface.object->storeAction = 0;
    }
    setup.cubemapFace = face;
    // Uses slot 0 after the back buffer substitution, so drawing to the back buffer always ends at
    // level 0.
    setup.mipLevel = ClampActivationMipLevel(setup.color[0], mipLevel);
    // Activation bits and setup bits differ: 4 becomes 1, 8 becomes 2 and 2 becomes 8, so flags of
    // 14 give 11. The keep-viewport bit has no setup bit and travels on in the flags argument.
    setup.flags = 0;
    if (flags & kRTActivateDiscardColor)
        setup.flags |= 1u << 0;
    if (flags & kRTActivateDiscardDepth)
        setup.flags |= 1u << 1;
    if (flags & kRTActivateSetupFlag3)
        setup.flags |= 1u << 3;
    return SetActive(enabled ? texture : nullptr, setup, flags);
}

// The last step of every activation, whichever overload or script call it began with.
bool RenderTexture::SetActive(RenderTexture* texture, const GfxRenderTargetSetup& setup, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    // Only colour slot 0 is compared. Activating the same first colour again skips the resolve
    // unless setup bit 1, the depth discard, is set.
    if (device.GetActiveRenderColorSurface(0).object != setup.color[0].object || (setup.flags & (1u << 1)) != 0)
    {
        // The device's record still names the texture being left, so this must run before
        // SetActiveRenderTexture replaces it.
        RenderTexture* leaving = device.GetActiveRenderTexture();
        if (leaving != nullptr && leaving->m_AntiAliasing > 1 && leaving->m_ResolvedColorSurface.IsValid())
            device.ResolveColorSurface(leaving->m_ColorSurface, leaving->m_ResolvedColorSurface);
    }
    device.SetRenderTargets(setup);
    device.SetActiveRenderTexture(texture);
    device.SetActiveCubeFace(setup.cubemapFace);

    const RenderSurfaceBase* first = setup.color[0].object;
    const bool backBuffer = first == nullptr || first->backBuffer;
    if ((flags & kRTActivateKeepViewport) == 0)
    {
        // The viewport covers the chosen mip level: a 256 by 128 surface at level 2 gives 64 by
        // 32.
        if (backBuffer)
            device.SetViewport(BackBufferViewport(device));
        else
            device.SetViewport(RectInt(0, 0, first->width >> setup.mipLevel, first->height >> setup.mipLevel));
    }
    // The projection is flipped only for off-screen targets on devices that need it. The texture's
    // own setting can cancel the flip but never cause it.
    bool invert = !backBuffer && !device.RenderTargetsNeedNoFlip();
    if (texture != nullptr && !texture->m_AllowVerticalFlip)
        invert = false;
    device.SetInvertProjectionMatrix(invert);
    return true;
}

void RenderTexture::FindAndSetSRGBWrite(const RenderTexture* texture)
{
    const bool linear = GetActiveColorSpace() == 1;
    // The conditional binds last: without a texture the colour space alone decides, while a
    // texture also needs its sRGB setting.
    GetGfxDevice().SetSRGBWrite(texture != nullptr ? texture->m_SRGB && linear : linear);
}

namespace
{
void SetRenderTargetsFromScriptImpl(const ScriptingRenderBuffer* colors, int colorCount,
                                    const ScriptingRenderBuffer& depth, int mipLevel, int face,
                                    const int* colorLoadActions, const int* colorStoreActions, int depthLoadAction,
                                    int depthStoreAction, bool actionsGiven)
{
    colorCount =
        colorCount < 0 ? 0 : (colorCount > kMaxSupportedRenderTargets ? kMaxSupportedRenderTargets : colorCount);
    GfxRenderTargetSetup setup;
    // The simple forms take (and clear) the surfaces' pending actions before the texture is looked at.
    if (!actionsGiven)
    {
        for (int i = 0; i < colorCount; ++i)
            if (RenderSurfaceBase* surface = colors[i].surface)
            {
                // These actions are used up even if the call falls back to the back buffer below.
                setup.colorLoadAction[i] = surface->loadAction;
                setup.colorStoreAction[i] = surface->storeAction;
                surface->loadAction = surface->storeAction = 0;
            }
        if (RenderSurfaceBase* surface = depth.surface)
        {
            setup.depthLoadAction = surface->loadAction;
            setup.depthStoreAction = surface->storeAction;
            surface->loadAction = surface->storeAction = 0;
        }
    }
    // The first colour buffer alone decides which texture becomes active; the others only supply
    // surfaces. With a count of 0 the texture is null, so the test below stops before reading the
    // first buffer.
    Object* object = colorCount > 0 ? Object::IDToPointer(colors[0].instanceID) : nullptr;
    RenderTexture* texture = dynamic_pptr_cast<RenderTexture>(object);
    if (texture == nullptr || colors[0].surface == nullptr || colors[0].surface->backBuffer)
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!RenderTexture::IsEnabled())
    {
        GfxRenderTargetSetup backBuffer;
        backBuffer.colorCount = 1;
        backBuffer.color[0] = device.GetBackBufferColorSurface();
        backBuffer.depth = device.GetBackBufferDepthSurface();
        backBuffer.cubemapFace = face;
        backBuffer.mipLevel = 0;
        RenderTexture::SetActive(texture, backBuffer, 0);
        return;
    }
    setup.colorCount = colorCount;
    for (int i = 0; i < colorCount; ++i)
    {
        // Null surfaces stay null here; this path makes no back buffer substitution for single
        // slots.
        setup.color[i] = RenderSurfaceHandle(colors[i].surface);
        if (actionsGiven)
        {
            // Only the low byte counts, so 0x102 is taken as 2.
            setup.colorLoadAction[i] = uint8_t(colorLoadActions[i] & 0xff);
            setup.colorStoreAction[i] = uint8_t(colorStoreActions[i] & 0xff);
        }
    }
    setup.depth = RenderSurfaceHandle(depth.surface);
    if (actionsGiven)
    {
        setup.depthLoadAction = uint8_t(depthLoadAction & 0xff);
        setup.depthStoreAction = uint8_t(depthStoreAction & 0xff);
    }
    setup.cubemapFace = face;
    setup.mipLevel = ClampActivationMipLevel(setup.color[0], mipLevel);
    // Passing no flags means the viewport is always reset to the target's.
    RenderTexture::SetActive(texture, setup, 0);
}
} // namespace

void SetRenderTargetsFromScript(const ScriptingRenderBuffer* colors, int colorCount, const ScriptingRenderBuffer& depth,
                                int mipLevel, int face, const int* colorLoadActions, const int* colorStoreActions,
                                int depthLoadAction, int depthStoreAction)
{
    // Both action arrays need an entry for each colour buffer, up to the device limit.
    SetRenderTargetsFromScriptImpl(colors, colorCount, depth, mipLevel, face, colorLoadActions, colorStoreActions,
                                   depthLoadAction, depthStoreAction, true);
}

void SetRenderTargetsFromScript(const ScriptingRenderBuffer* colors, int colorCount, const ScriptingRenderBuffer& depth,
                                int mipLevel, int face)
{
    // The null arrays are never read, because the last argument selects the pending actions
    // instead.
    SetRenderTargetsFromScriptImpl(colors, colorCount, depth, mipLevel, face, nullptr, nullptr, 0, 0, false);
}
