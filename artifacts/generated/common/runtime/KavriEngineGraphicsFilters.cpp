// Part of the graphics binding file (included by KavriEngineGraphics.cpp after
// KavriEngineGraphicsDrawing.cpp, whose ManagedRenderBuffer it reads; never compiled alone):
// KavriEngine.Graphics' blits through materials (the image filters' engine side), render-target
// set-ups from managed render buffers, command-buffer execution, and KavriEngine.RenderBufferHelper
// (a buffer surface's pending load and store actions).
#include <algorithm>
#include <cstring>
#include "Runtime/RenderLoops/CommandBuffer.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// --- Command buffers and blits ---
void Graphics_CUSTOM_ExecuteCommandBuffer(MonoObject* buffer)
{
    // A null argument and a wrapper whose native pointer is null both end as a null native here,
    // so one check covers both.
    RenderingCommandBuffer* native =
        buffer != nullptr ? static_cast<RenderingCommandBuffer*>(GetWrappedNativeValue(buffer)) : nullptr;
    // Execute is called through native further down, so this raise must leave the function.
    if (native == nullptr)
        Scripting::RaiseNullException("GetRef");
    // The argument is checked before the device, so a bad buffer raises even when there is no
    // device, while a valid one is just left unexecuted.
    if (!IsGfxDevice())
        return;
    native->Execute(GetDefaultPassContext());
    // The release follows Execute, so the buffer's temporary textures stay available while its
    // commands run.
    native->ReleaseTempTextures();
}

void Graphics_CUSTOM_Blit(MonoObject* source, MonoObject* destination)
{
    // The leading :: picks the engine's global Blit. The arguments are converted only once a
    // device is known to exist.
    if (IsGfxDevice())
        ::Blit(ScriptingObjectArgument<Texture>(source), ScriptingObjectArgument<RenderTexture>(destination));
}

void Graphics_CUSTOM_Internal_BlitMaterial(MonoObject* source, MonoObject* destination, MonoObject* material, int pass,
                                           bool setRenderTarget)
{
    Kavri::Material* native = ScriptingObjectArgument<Kavri::Material>(material);
    // A missing material logs an error and returns to the script instead of raising. The test must
    // stay ahead of the blit, which takes the material by reference.
    if (native == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    if (IsGfxDevice())
        ::BlitWithMaterial(ScriptingObjectArgument<Texture>(source),
                           ScriptingObjectArgument<RenderTexture>(destination), *native, pass, setRenderTarget, -1);
}

void Graphics_CUSTOM_Internal_BlitMultiTap(MonoObject* source, MonoObject* destination, MonoObject* material,
                                           MonoArray* offsets)
{
    Kavri::Material* native = ScriptingObjectArgument<Kavri::Material>(material);
    if (native == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: material is null");
        return;
    }
    // The material is tested first, so when both arguments are null only the material error is
    // logged.
    if (offsets == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: offsets is null");
        return;
    }
    const size_t count = mono_array_length_safe_wrapper(offsets);
    // The taps point straight into the managed array's storage, with no copy made here. An empty
    // array passes a null pointer with count 0, so element 0 is not asked for when it does not
    // exist.
    const Vector2f* taps =
        count > 0 ? static_cast<const Vector2f*>(scripting_array_element_ptr(offsets, 0, sizeof(Vector2f))) : nullptr;
    if (IsGfxDevice())
        ::BlitMultiTap(ScriptingObjectArgument<Texture>(source), ScriptingObjectArgument<RenderTexture>(destination),
                       *native, int(count), taps, -1);
}

// --- Render-target set-ups ---
RenderTexture* RenderTextureOfBuffer(const ManagedRenderBuffer& buffer)
{
    // ID 0 marks a buffer that has no render texture. The callers treat a null from GetIfLoaded
    // just like ID 0, so such a buffer counts as the screen.
    return buffer.renderTextureInstanceID != 0 ? PPtr<RenderTexture>(buffer.renderTextureInstanceID).GetIfLoaded()
                                               : nullptr;
}

// Colour and depth must both come from render textures or both from the screen; false (with the
// error) otherwise.
bool RenderBuffersMix(const ManagedRenderBuffer& color, const ManagedRenderBuffer& depth)
{
    // The source is judged by the render texture, not by the surface pointer. For example, a
    // colour buffer with ID 0 and a depth buffer with a loaded texture give false and true, which
    // ends in the second error.
    const bool colorFromTexture = RenderTextureOfBuffer(color) != nullptr;
    const bool depthFromTexture = RenderTextureOfBuffer(depth) != nullptr;
    if (colorFromTexture && !depthFromTexture)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set "
                    "depth buffer from the screen.");
        return false;
    }
    if (!colorFromTexture && depthFromTexture)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set "
                    "color buffer from the screen.");
        return false;
    }
    // Two screen buffers pass as well; SetRenderTargetFromBuffers then finds no texture and
    // selects the back buffer.
    return true;
}

// Load and store actions of a set-up: given (the full forms), or each surface's pending ones,
// which the use resets to 0 (the simple forms). A buffer without a surface has none.
struct TargetActions
{
    // The pointers are borrowed: they must stay valid until SetRenderTargetFromBuffers returns and
    // hold at least as many entries as the clamped colour count.
    const int* colorLoads = nullptr; // null: the surfaces' pending actions
    const int* colorStores = nullptr;
    // The depth actions have no "not given" state. Once a TargetActions is passed they are used as
    // they are, 0 included.
    int depthLoad = 0;
    int depthStore = 0;
};

uint8_t TakePendingAction(RenderSurfaceBase* surface, bool load)
{
    if (surface == nullptr)
        return 0;
    // This is a reference into the surface, so the reset below changes the surface itself. A
    // pending 2 is returned once and leaves 0; a second call returns 0.
    uint8_t& action = load ? surface->loadAction : surface->storeAction;
    const uint8_t value = action;
    action = 0;
    return value;
}

// At most 8 colour buffers; a first colour buffer without a usable render texture makes the
// back buffer current.
void SetRenderTargetFromBuffers(const ManagedRenderBuffer* colors, size_t count, const ManagedRenderBuffer& depth,
                                int mipLevel, int face, const TargetActions* actions)
{
    // Leaving here, or through the back-buffer branch below, takes no pending actions, so they
    // stay on their surfaces for a later set-up.
    if (!IsGfxDevice())
        return;
    RenderTexture* texture = count > 0 ? RenderTextureOfBuffer(colors[0]) : nullptr;
    if (texture == nullptr)
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        return;
    }
    GfxRenderTargetSetup setup;
    // The clamp keeps the loop inside the set-up's fixed arrays and the callers' action arrays;
    // further buffers are dropped.
    setup.colorCount = int32_t(std::min<size_t>(count, kMaxSupportedRenderTargets));
    setup.mipLevel = mipLevel;
    setup.cubemapFace = face;
    for (int i = 0; i < setup.colorCount; ++i)
    {
        RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(colors[i].surface);
        setup.color[i] = RenderSurfaceHandle(surface);
        // Given actions bypass TakePendingAction, so the full forms leave whatever is pending on
        // the surface untouched.
        setup.colorLoadAction[i] = actions != nullptr && actions->colorLoads != nullptr
                                       ? uint8_t(actions->colorLoads[i])
                                       : TakePendingAction(surface, true);
        setup.colorStoreAction[i] = actions != nullptr && actions->colorStores != nullptr
                                        ? uint8_t(actions->colorStores[i])
                                        : TakePendingAction(surface, false);
    }
    RenderSurfaceBase* depthSurface = static_cast<RenderSurfaceBase*>(depth.surface);
    setup.depth = RenderSurfaceHandle(depthSurface);
    // Depth is decided by the actions pointer alone, as its two values are plain integers and not
    // optional pointers.
    setup.depthLoadAction = actions != nullptr ? uint8_t(actions->depthLoad) : TakePendingAction(depthSurface, true);
    setup.depthStoreAction = actions != nullptr ? uint8_t(actions->depthStore) : TakePendingAction(depthSurface, false);
    RenderTexture::SetActive(texture, setup);
}

void Graphics_CUSTOM_Internal_SetRTSimple(const ManagedRenderBuffer& color, const ManagedRenderBuffer& depth,
                                          int mipLevel, int face)
{
    // The null actions make this form consume the pending ones. The single buffer is passed as an
    // array of one.
    if (RenderBuffersMix(color, depth))
        SetRenderTargetFromBuffers(&color, 1, depth, mipLevel, face, nullptr);
}

void Graphics_CUSTOM_Internal_SetRTFullSetup(const ManagedRenderBuffer& color, const ManagedRenderBuffer& depth,
                                             int mipLevel, int face, int colorLoad, int colorStore, int depthLoad,
                                             int depthStore)
{
    if (!RenderBuffersMix(color, depth))
        return;
    TargetActions actions;
    // The addresses of the parameters serve as one-entry arrays, which is enough because the count
    // passed below is 1.
    actions.colorLoads = &colorLoad;
    actions.colorStores = &colorStore;
    actions.depthLoad = depthLoad;
    actions.depthStore = depthStore;
    SetRenderTargetFromBuffers(&color, 1, depth, mipLevel, face, &actions);
}

// An empty (or null) colour array sets nothing: there is no first buffer to test.
const ManagedRenderBuffer* FirstRenderBuffer(MonoArray* colors, size_t& count)
{
    // The count is written even when null is returned, so the caller's variable agrees with the
    // result.
    count = mono_array_length_safe_wrapper(colors);
    if (count == 0)
        return nullptr;
    return static_cast<const ManagedRenderBuffer*>(scripting_array_element_ptr(colors, 0, sizeof(ManagedRenderBuffer)));
}

void Graphics_CUSTOM_Internal_SetMRTSimple(MonoArray* colors, const ManagedRenderBuffer& depth, int mipLevel, int face)
{
    size_t count = 0;
    const ManagedRenderBuffer* buffers = FirstRenderBuffer(colors, count);
    // Depth is compared with element 0, the same buffer that decides between texture and screen in
    // SetRenderTargetFromBuffers.
    if (buffers != nullptr && RenderBuffersMix(buffers[0], depth))
        SetRenderTargetFromBuffers(buffers, count, depth, mipLevel, face, nullptr);
}

// Missing load or store entries (shorter arrays) count as 0.
void Graphics_CUSTOM_Internal_SetMRTFullSetup(MonoArray* colors, const ManagedRenderBuffer& depth, int mipLevel,
                                              int face, MonoArray* colorLoads, MonoArray* colorStores, int depthLoad,
                                              int depthStore)
{
    size_t count = 0;
    const ManagedRenderBuffer* buffers = FirstRenderBuffer(colors, count);
    if (buffers == nullptr || !RenderBuffersMix(buffers[0], depth))
        return;
    // Full-size, zero-filled arrays allow an index up to the clamped colour count. With four
    // buffers and load entries 1 and 2, the loads used are 1, 2, 0, 0.
    int loads[kMaxSupportedRenderTargets] = {};
    int stores[kMaxSupportedRenderTargets] = {};
    // The clamp keeps a managed array longer than the target limit from overrunning the local
    // copies.
    const size_t loadCount = std::min<size_t>(mono_array_length_safe_wrapper(colorLoads), kMaxSupportedRenderTargets);
    const size_t storeCount = std::min<size_t>(mono_array_length_safe_wrapper(colorStores), kMaxSupportedRenderTargets);
    if (loadCount > 0)
        std::memcpy(loads, scripting_array_element_ptr(colorLoads, 0, sizeof(int)), loadCount * sizeof(int));
    if (storeCount > 0)
        std::memcpy(stores, scripting_array_element_ptr(colorStores, 0, sizeof(int)), storeCount * sizeof(int));
    TargetActions actions;
    actions.colorLoads = loads;
    actions.colorStores = stores;
    actions.depthLoad = depthLoad;
    actions.depthStore = depthStore;
    SetRenderTargetFromBuffers(buffers, count, depth, mipLevel, face, &actions);
}

// --- RenderBufferHelper ---
// A buffer without a surface (a default managed buffer) reads 0 and ignores writes.
RenderSurfaceBase* SurfaceOfBuffer(const ManagedRenderBuffer& buffer)
{
    return static_cast<RenderSurfaceBase*>(buffer.surface);
}

int RenderBufferHelper_CUSTOM_GetLoadAction(const ManagedRenderBuffer& buffer)
{
    const RenderSurfaceBase* surface = SurfaceOfBuffer(buffer);
    // Reading leaves the action pending, unlike TakePendingAction.
    return surface != nullptr ? surface->loadAction : 0;
}

void RenderBufferHelper_CUSTOM_SetLoadAction(const ManagedRenderBuffer& buffer, int action)
{
    // Only the low byte is stored, so 257 becomes 1. The value waits on the surface until a
    // simple-form set-up takes it.
    if (RenderSurfaceBase* surface = SurfaceOfBuffer(buffer))
        surface->loadAction = uint8_t(action);
}

int RenderBufferHelper_CUSTOM_GetStoreAction(const ManagedRenderBuffer& buffer)
{
    const RenderSurfaceBase* surface = SurfaceOfBuffer(buffer);
    return surface != nullptr ? surface->storeAction : 0;
}

void RenderBufferHelper_CUSTOM_SetStoreAction(const ManagedRenderBuffer& buffer, int action)
{
    // As with the load action, the low byte is kept and a full set-up neither uses nor clears it.
    if (RenderSurfaceBase* surface = SurfaceOfBuffer(buffer))
        surface->storeAction = uint8_t(action);
}
} // namespace
