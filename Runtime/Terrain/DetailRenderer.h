#pragma once
// DetailRenderer: the detail layers (grass and small meshes) of one terrain for one camera. Each
// culling pass it finds the detail patches within the detail distance of the camera, builds the
// missing patch meshes (one per patch and render mode, DetailPatchGeometry.h), keeps them in a
// cache, culls them against the distance and the view frustum, and queues each visible mesh for
// the frame with its render mode's material and the per-draw values that wave the grass.
//
// Invariants: a cached mesh is rebuilt only after ReloadAllDetails, ReloadDirtyDetails (its
// patch), the collect step, Cleanup or the renderer's end, and rebuilds identically. The
// terrain asset is held by instance ID: an asset that went away leaves nothing to draw.
#include <cstddef>
#include <map>
#include <memory>
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailPatchGeometry.h"
#include "Runtime/Terrain/TerrainLightmaps.h"

class Camera;
class Mesh;
class TerrainData;

// The shader of each render mode, in render-mode order.
extern const char* const kDetailShaderNames[kDetailRenderModeCount];

class MemoryPool;
// The pool the patch caches' map nodes come from, shared by every detail renderer: made on first
// use with blocks of the node size ("mempoolalloc", 32768-byte bubbles, kMemPoolAlloc) and freed
// at the run-time clean-up. Main thread only.
MemoryPool& GetDetailCacheNodePool(size_t nodeSize);
// Whether the pool exists (for tests and the clean-up).
bool HasDetailCacheNodePool();

// The patch caches' allocator: single map nodes from the shared pool (no heap call per patch once
// the pool has grown), anything else from the general heap.
template<class T> class DetailCacheNodeAllocator
{
public:
    using value_type = T;
    DetailCacheNodeAllocator() = default;
    template<class U> DetailCacheNodeAllocator(const DetailCacheNodeAllocator<U>&) {}

    T* allocate(size_t count);
    void deallocate(T* pointer, size_t count);
    template<class U> bool operator==(const DetailCacheNodeAllocator<U>&) const { return true; }
    template<class U> bool operator!=(const DetailCacheNodeAllocator<U>&) const { return false; }
};
// A block of the pool for a node of that size; null when the pool's blocks are smaller (the
// caller uses the heap then, and DeallocateDetailCacheNode knows it by the size).
void* AllocateDetailCacheNode(size_t size);
void DeallocateDetailCacheNode(void* pointer, size_t size);

template<class T> T* DetailCacheNodeAllocator<T>::allocate(size_t count)
{
    if (count == 1)
        if (void* node = AllocateDetailCacheNode(sizeof(T)))
            return static_cast<T*>(node);
    return std::allocator<T>().allocate(count);
}

template<class T> void DetailCacheNodeAllocator<T>::deallocate(T* pointer, size_t count)
{
    if (count == 1)
        DeallocateDetailCacheNode(pointer, sizeof(T)); // pool or heap, as allocate chose
    else
        std::allocator<T>().deallocate(pointer, count);
}

class DetailRenderer
{
public:
    // A cached patch of one render mode.
    struct PatchEntry
    {
        Mesh* mesh = nullptr; // owned; null when the patch has nothing to draw in the mode
        bool visible = false;
        bool noMesh = false;
        bool built = false;
        unsigned lastUsed = 0;
        int x = 0;
        int y = 0;
    };

    // One render mode's cached patches by key y * patch count + x.
    using PatchCache =
        std::map<int, PatchEntry, std::less<int>, DetailCacheNodeAllocator<std::pair<const int, PatchEntry>>>;

    DetailRenderer(int terrainDataID, const Vector3f& terrainPosition);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // Queues the visible patches with the camera: distance the detail distance, density the
    // terrain's detail density (clamped to [0, 1]); with collect only the patches near the camera
    // are visited and the others' meshes are dropped.
    void Render(Camera& camera, float distance, int layer, float density, bool collect);
    // Empties the caches (density or heights changed).
    void ReloadAllDetails();
    // Drops the patches the asset reports dirty (a detail layer was written).
    void ReloadDirtyDetails();
    // Destroys the materials and the meshes.
    void Cleanup();

    // The terrain's lightmaps, given to every queued detail mesh.
    void SetLightmaps(const TerrainLightmaps& lightmaps) { m_Lightmaps = lightmaps; }
    const TerrainLightmaps& GetLightmaps() const { return m_Lightmaps; }

    const PatchCache& GetPatchCache(int renderMode) const { return m_PatchCache[renderMode]; }
    Kavri::Material* GetMaterial(int renderMode) const { return m_Materials[renderMode]; }
    float GetWindTime() const { return m_WindTime; }

private:
    TerrainData* ResolveTerrainData() const;
    PatchEntry& FindOrBuild(TerrainData& data, int px, int py, int renderMode, float density);
    void DestroyEntries(int renderMode);

    Kavri::Material* m_Materials[kDetailRenderModeCount] = {nullptr, nullptr, nullptr};
    int m_TerrainDataID;
    Vector3f m_TerrainSize = Vector3f(0, 0, 0);
    TerrainLightmaps m_Lightmaps;
    PatchCache m_PatchCache[kDetailRenderModeCount];
    Vector3f m_Position;
    unsigned m_RenderCount = 0;
    float m_WindTime = 0;
    int m_CachedPatchCount = 0; // the patch grid the cache's keys belong to
};
