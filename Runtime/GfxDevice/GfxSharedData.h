#pragma once
// Mesh and texture data that the main thread hands to the device while the device may still
// be reading an earlier copy: each holder keeps one reference, and whichever thread drops the
// last one deletes the data (GfxDevice::ReleaseSharedMeshData, ReleaseSharedTextureData).
// The mesh and texture layers derive their data records from these.
#include <atomic>

class GfxSharedData
{
public:
    GfxSharedData() = default;
    GfxSharedData(const GfxSharedData&) = delete;
    GfxSharedData& operator=(const GfxSharedData&) = delete;
    virtual ~GfxSharedData() = default;

    void AddReference() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // True for the caller that dropped the last reference; it deletes the data.
    bool DropReference() { return m_References.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    int GetReferenceCount() const { return m_References.load(std::memory_order_relaxed); }

private:
    std::atomic<int> m_References{1};
};

// Vertex and index data of a mesh (allocated with kMemVertexData).
class SharedMeshData : public GfxSharedData
{
};

// Pixel data of a texture (allocated with kMemTexture).
class SharedTextureData : public GfxSharedData
{
};
