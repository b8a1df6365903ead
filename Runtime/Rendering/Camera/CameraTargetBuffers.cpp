// The camera's target: a render texture, the screen, or colour and depth surfaces a script
// picked (Camera.SetTargetBuffers), and the rectangles that follow from it.
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// An invalid handle counts as the screen. It is tested first, so the surface is only followed for
// a valid handle.
bool IsScreenSurface(RenderSurfaceHandle surface) { return !surface.IsValid() || surface.object->backBuffer; }

// A surface still belongs to its render texture when the texture lives and holds it now (a
// released or recreated texture has freed the surface the camera stored, so the stored pointer is
// only compared, never followed, until it is known to be live).
bool SurfaceStillBelongsTo(RenderSurfaceHandle surface, int32_t textureID)
{
    const RenderSurfaceBase* object = surface.object;
    // No surface means nothing that could have been freed, so the buffer passes whatever its
    // texture ID.
    if (object == nullptr)
        return true;
    // Back buffer surfaces are accepted before the texture lookup, since no render texture owns
    // them. Without a device there is nothing to compare with, and the texture decides alone.
    if (IsGfxDevice())
    {
        const GfxDevice& device = GetGfxDevice();
        if (object == device.GetBackBufferColorSurface().object || object == device.GetBackBufferDepthSurface().object)
            return true;
    }
    const RenderTexture* texture = PPtr<RenderTexture>(textureID).GetIfLoaded();
    if (texture == nullptr)
        return false;
    // Compares addresses only. A texture that was recreated holds other surfaces, so a pointer
    // stored from its earlier ones matches none of the three.
    return object == texture->GetColorSurfaceHandle().object || object == texture->GetDepthSurfaceHandle().object ||
           object == texture->GetResolvedColorSurfaceHandle().object;
}

bool IsScreenBuffer(const ScriptingRenderBuffer& buffer)
{
    // Decided by the texture, not the surface. SetTargetBuffersScript runs SurfaceStillBelongsTo
    // first, so a buffer that arrives here without a loaded texture has either no surface or a
    // back buffer one.
    return PPtr<RenderTexture>(buffer.instanceID).GetIfLoaded() == nullptr;
}

bool SameSize(const RenderSurfaceBase* a, const RenderSurfaceBase* b)
{
    // Two absent surfaces match; an absent one never matches a real one.
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->width == b->width && a->height == b->height;
}
} // namespace

void Camera::SetTargetTexture(RenderTexture* texture)
{
    // A texture's own surfaces are found through it when it renders: none are stored.
    const RenderSurfaceHandle screen;
    // The count is 1 with an empty handle because a count of 0 would be refused. A null texture
    // therefore resets the camera to the screen.
    SetTargetTextureBuffers(texture, 1, &screen, RenderSurfaceHandle(), nullptr, nullptr);
}

void Camera::SetTargetBuffers(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                              RenderTexture* originatingRT)
{
    int32_t ids[kMaxTargetColorBuffers + 1];
    // All surfaces are taken to come from the one texture, so every colour slot and the depth slot
    // at the end get the same ID.
    std::fill(std::begin(ids), std::end(ids), originatingRT != nullptr ? originatingRT->GetInstanceID() : 0);
    SetTargetTextureBuffers(nullptr, count, colors, depth, originatingRT, ids);
}

// Both the texture and the buffer setters end here, and this is where the target fields are stored
// together. bufferTextureIDs may be null; otherwise its depth entry sits at index
// kMaxTargetColorBuffers whatever the count, so the array needs its full length.
void Camera::SetTargetTextureBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colors,
                                     RenderSurfaceHandle depth, RenderTexture* originatingRT,
                                     const int32_t* bufferTextureIDs)
{
    if (count < 1 || count > kMaxTargetColorBuffers || colors == nullptr)
    {
        ErrorString("Invalid color buffer count for SetTargetBuffers");
        return;
    }
    const int32_t id = texture != nullptr ? texture->GetInstanceID() : 0;
    if (id == m_TargetTexture.GetInstanceID())
    {
        // The same texture again changes nothing. When both old and new texture are null, the
        // surfaces must be compared too, since the camera may move between the screen and picked
        // buffers.
        if (texture != nullptr)
            return;
        // The count is compared first, so std::equal only runs over slots that are in use on both
        // sides.
        const bool sameSurfaces =
            count == m_TargetColorBufferCount && depth.object == m_TargetDepthBuffer.object &&
            std::equal(colors, colors + count, m_TargetColorBuffers,
                       [](RenderSurfaceHandle a, RenderSurfaceHandle b) { return a.object == b.object; });
        if (sameSurfaces && m_TargetBuffersOriginatingRT.GetInstanceID() ==
                                (originatingRT != nullptr ? originatingRT->GetInstanceID() : 0))
            return;
    }
    RenderManager& manager = GetRenderManager();
    // Both are read before any field changes. Re-adding the camera can pass the current role to
    // another one (RenderManager::RemoveCamera), and the old kind of target can't be asked for
    // later.
    const bool wasCurrent = manager.GetCurrentCamera() == this;
    const bool wasOffscreen = HasOffscreenTarget();
    m_TargetTexture = PPtr<RenderTexture>(texture);
    for (int i = 0; i < kMaxTargetColorBuffers; ++i)
    {
        // Slots past the count are emptied: going from two colour buffers to one leaves slot 1
        // with an empty handle and ID 0, not the earlier surface.
        m_TargetColorBuffers[i] = i < count ? colors[i] : RenderSurfaceHandle();
        m_TargetBufferTextureIDs[i] = i < count && bufferTextureIDs != nullptr ? bufferTextureIDs[i] : 0;
    }
    m_TargetBufferTextureIDs[kMaxTargetColorBuffers] =
        bufferTextureIDs != nullptr ? bufferTextureIDs[kMaxTargetColorBuffers] : 0;
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depth;
    m_TargetBuffersOriginatingRT = PPtr<RenderTexture>(originatingRT);
    // Runs after the new target is stored, so an aspect that follows the target is worked out from
    // the new one.
    if (m_ImplicitAspect)
        ResetAspect();
    // The camera lists hold on-screen and off-screen cameras apart.
    ReAddToManager();
    // A camera that moves from one off-screen target to another keeps the current role. When
    // either side is on-screen, the manager's own choice stands.
    if (wasCurrent && wasOffscreen && HasOffscreenTarget())
        manager.SetCurrentCamera(this);
}

// Each refusal logs an error and returns before anything is stored, so the camera keeps its
// previous target. The lifetime check must stay ahead of the size checks, which read the surfaces.
void Camera::SetTargetBuffersScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth)
{
    // Checked here as well as in SetTargetTextureBuffers, because the loops below index the colour
    // array before that call.
    if (count < 1 || count > kMaxTargetColorBuffers || colors == nullptr)
    {
        ErrorString("Invalid color buffer count for SetTargetBuffers");
        return;
    }
    // A buffer kept from before its texture was released names a freed surface: refused before
    // anything reads it.
    for (int i = 0; i <= count; ++i)
    {
        // The extra round is the depth buffer: with a count of 2, rounds 0 and 1 check the colours
        // and round 2 the depth.
        const ScriptingRenderBuffer& buffer = i < count ? colors[i] : depth;
        if (!SurfaceStillBelongsTo(RenderSurfaceHandle(buffer.surface), buffer.instanceID))
        {
            ErrorString("Camera.SetTargetBuffers: a RenderBuffer of a released RenderTexture cannot be rendered into.");
            return;
        }
    }
    // The first colour buffer sets the kind that the other colours and the depth must share.
    const bool screen = IsScreenBuffer(colors[0]);
    for (int i = 1; i < count; ++i)
        if (IsScreenBuffer(colors[i]) != screen)
        {
            ErrorString("You're trying to mix color buffers from RenderTexture and from screen.");
            return;
        }
    if (IsScreenBuffer(depth) != screen)
    {
        ErrorString("You're trying to mix color and depth buffers from RenderTexture and from screen.");
        return;
    }
    for (int i = 1; i < count; ++i)
        if (!SameSize(colors[i].surface, colors[0].surface))
        {
            ErrorString("Camera.SetTargetBuffers can only accept RenderBuffers with same size.");
            return;
        }
    // The depth surface is measured against the colour surfaces only when both exist.
    if (depth.surface != nullptr && colors[0].surface != nullptr && !SameSize(depth.surface, colors[0].surface))
    {
        ErrorString("Camera.SetTargetBuffers can only accept RenderBuffers with same size.");
        return;
    }
    RenderSurfaceHandle handles[kMaxTargetColorBuffers];
    // Zeroed because only the first count entries and the last one are filled in below.
    int32_t ids[kMaxTargetColorBuffers + 1] = {};
    for (int i = 0; i < count; ++i)
    {
        handles[i] = RenderSurfaceHandle(colors[i].surface);
        ids[i] = colors[i].instanceID;
    }
    ids[kMaxTargetColorBuffers] = depth.instanceID;
    // The first colour buffer's texture stands for the whole set; it is null when the buffers are
    // the screen's.
    RenderTexture* originating = PPtr<RenderTexture>(colors[0].instanceID).GetIfLoaded();
    SetTargetTextureBuffers(nullptr, count, handles, RenderSurfaceHandle(depth.surface), originating, ids);
}

// Gives the picked surfaces only while every one is still live, and writes the outputs only on
// success. The colors array must have room for kMaxTargetColorBuffers handles.
bool Camera::GetTargetBufferSurfaces(int& count, RenderSurfaceHandle* colors, RenderSurfaceHandle& depth) const
{
    if (GetTargetTexture() != nullptr || GetTargetBuffersOriginatingRT() == nullptr)
        return false;
    // Checked on each call, since a texture may be released long after its buffers were picked.
    for (int i = 0; i < m_TargetColorBufferCount; ++i)
        if (!SurfaceStillBelongsTo(m_TargetColorBuffers[i], m_TargetBufferTextureIDs[i]))
            return false;
    if (!SurfaceStillBelongsTo(m_TargetDepthBuffer, m_TargetBufferTextureIDs[kMaxTargetColorBuffers]))
        return false;
    count = m_TargetColorBufferCount;
    std::copy(m_TargetColorBuffers, m_TargetColorBuffers + count, colors);
    depth = m_TargetDepthBuffer;
    return true;
}

// The first match wins: target texture, picked off-screen buffers, another display, then the
// window. Released buffers fall through to the display or window.
Rectf Camera::GetCameraTargetRect(bool zeroOrigin) const
{
    if (const RenderTexture* texture = GetTargetTexture())
        return Rectf(0, 0, float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    int count = 0;
    RenderSurfaceHandle colors[kMaxTargetColorBuffers], depth;
    if (GetTargetBufferSurfaces(count, colors, depth) && !IsScreenSurface(colors[0]))
        return Rectf(0, 0, float(colors[0].object->width), float(colors[0].object->height));
    const RenderManager& manager = GetRenderManager();
    // A camera shown on another display fills that display.
    if (const RenderManager::Display* display = manager.GetOtherDisplay(m_TargetDisplay))
        return Rectf(0, 0, float(display->width), float(display->height));
    Rectf window = manager.GetWindowRect();
    // Only the window can start away from zero: one of 800 x 600 at (100, 50) becomes (0, 0, 800,
    // 600).
    if (zeroOrigin)
        window.x = window.y = 0.0f;
    return window;
}

Rectf Camera::GetRenderRectangle() const
{
    const RenderTexture* current = m_CurrentTargetTexture;
    // A current texture that is neither the camera's target nor the source of its buffers is
    // covered whole, without the camera's own rectangle.
    if (current != nullptr && current != GetTargetTexture() && current != GetTargetBuffersOriginatingRT())
        return Rectf(0, 0, float(current->GetWidth()), float(current->GetHeight()));
    return GetCameraRect(false);
}
