#pragma once
// The shadow maps a camera has already rendered in its current render: every render loop of the
// camera asks the cache before it renders a light's shadow map, so a light shadowed by two loops
// (a deferred loop and the forward loop of its transparent objects, say) is rendered once. The
// camera empties the cache after each render, returning the maps to the temporary pool.
#include <map>
#include "Runtime/Foundation/Containers/stl_allocator.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"

class RenderTexture;

struct ShadowMapCacheEntry
{
    // The shadow map, or for a directional light collected in screen space the collected texture.
    RenderTexture* shadowTexture = nullptr;
    Matrix4x4f shadowMatrices[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4];
    int cascadeCount = 1;
};

class ShadowMapCache
{
public:
    ShadowMapCache() = default;
    ~ShadowMapCache() { ReleaseAll(); }
    ShadowMapCache(const ShadowMapCache&) = delete;
    ShadowMapCache& operator=(const ShadowMapCache&) = delete;

    // The light's entry (by its instance ID; 0 for no light), or null.
    ShadowMapCacheEntry* GetEntryForLight(int lightInstanceID);
    // Stores the entry under the light. A light already stored keeps its first entry: the caller
    // then still owns the texture it offered (false).
    bool AddEntry(int lightInstanceID, const ShadowMapCacheEntry& entry);
    // Returns every texture to the temporary pool and forgets every entry.
    void ReleaseAll();
    size_t Size() const { return m_Entries.size(); }

private:
    typedef std::map<int, ShadowMapCacheEntry, std::less<int>,
                     stl_allocator<std::pair<const int, ShadowMapCacheEntry>, kMemShadowId>>
        EntryMap;
    EntryMap m_Entries;
};
