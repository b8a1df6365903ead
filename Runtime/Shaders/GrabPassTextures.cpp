/*
 * Keeps the screen copies of grab passes in one process-wide record of instance IDs. ApplyGrabPass
 * gets a texture from GrabPassTexture, which reuses a recorded copy or takes a new one through the
 * hooks, then binds it globally. The record lasts until ReleaseGrabPassTextures or
 * ResetGrabPassTextures clears it, so without that call a later camera would be given an earlier
 * camera's named grab.
 */
#include "Runtime/Shaders/GrabPassTextures.h"

#include <utility>
#include <vector>
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"

namespace
{
constexpr int32_t kUnnamedGrab = -1;

// The grabs of the current camera render: the unnamed grab's texture and, per name, the
// texture its first grab filled (instance IDs, 0 for none).
struct GrabState
{
    int unnamed = 0;
    std::vector<std::pair<int32_t, int>> named;
};

GrabState& State()
{
    static GrabState state;
    return state;
}

int TakeGrab()
{
    const GrabPassHooks& hooks = GetGrabPassHooks();
    return hooks.grabScreen != nullptr ? hooks.grabScreen() : 0;
}

void Release(int instanceID)
{
    const GrabPassHooks& hooks = GetGrabPassHooks();
    if (instanceID != 0 && hooks.releaseTexture != nullptr)
        hooks.releaseTexture(instanceID);
}

int NamedGrab(int32_t name)
{
    std::vector<std::pair<int32_t, int>>& named = State().named;
    for (const std::pair<int32_t, int>& entry : named)
        if (entry.first == name && entry.second != 0)
            return entry.second;
    const int texture = TakeGrab();
    // A failed grab is not recorded, so the next pass with this name tries again.
    if (texture != 0)
        named.emplace_back(name, texture);
    return texture;
}

int UnnamedGrab()
{
    GrabState& state = State();
    // Released before the new grab, so at most one unnamed copy is held; if the grab then fails,
    // the record becomes 0.
    Release(state.unnamed);
    state.unnamed = TakeGrab();
    return state.unnamed;
}
} // namespace

GrabPassHooks& GetGrabPassHooks()
{
    static GrabPassHooks hooks;
    return hooks;
}

int32_t GrabPassTextureName(const RuntimePass& pass)
{
    static const int32_t kDefaultName = Tintral::FastPropertyName("_GrabTexture").index;
    return pass.grabTexture != kUnnamedGrab ? pass.grabTexture : kDefaultName;
}

int GrabPassTexture(int32_t name)
{
    const GrabPassHooks& hooks = GetGrabPassHooks();
    if (hooks.hasCurrentCamera == nullptr || !hooks.hasCurrentCamera())
        return 0;
    return name != kUnnamedGrab ? NamedGrab(name) : UnnamedGrab();
}

void ApplyGrabPass(const RuntimePass& pass)
{
    // The raw name is passed, so -1 takes the unnamed path, while a pass that itself names
    // "_GrabTexture" takes the named one; both bind the same property.
    const int texture = GrabPassTexture(pass.grabTexture);
    const GrabPassHooks& hooks = GetGrabPassHooks();
    if (texture != 0 && hooks.setGlobalTexture != nullptr)
        hooks.setGlobalTexture(texture, GrabPassTextureName(pass));
}

void ReleaseGrabPassTextures()
{
    GrabState& state = State();
    Release(state.unnamed);
    for (const std::pair<int32_t, int>& entry : state.named)
        Release(entry.second);
    // Clearing the record keeps a second call from giving the same IDs back twice.
    ResetGrabPassTextures();
}

void ResetGrabPassTextures()
{
    GrabState& state = State();
    state.unnamed = 0;
    state.named.clear();
}

size_t GetGrabPassTextureCount()
{
    const GrabState& state = State();
    return state.named.size() + (state.unnamed != 0 ? 1 : 0);
}
