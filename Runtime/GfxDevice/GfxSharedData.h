#pragma once
// Mesh and texture data that the main thread hands to the device while the device may still
// be reading an earlier copy: each holder keeps one reference, and whichever thread drops the
// last one deletes the data (GfxDevice::ReleaseSharedMeshData, ReleaseSharedTextureData).
// The mesh and texture layers derive their data records from these.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"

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

// Pixel data of a texture (allocated with kMemTexture): imageCount images of imageSize bytes each
// (a cubemap's six faces, one image otherwise), each a whole mip chain when hasMipMap, followed by
// the format's padding bytes. The device reads the bytes of an upload while it holds a reference,
// so whoever writes them makes a private copy first (the textures library's unsharing).
class SharedTextureData : public GfxSharedData
{
public:
    // fill: every byte (padding included) set to 0xCD, so an untouched texture reads as 205/255.
    SharedTextureData(MemLabelId label, int width, int height, int format, int imageSize, int imageCount,
                      bool hasMipMap, int paddingBytes, bool fill);
    // A copy with the same fields and bytes and a reference count of 1.
    SharedTextureData* Clone() const;

    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    bool HasData() const { return !m_Data.empty(); }
    // The bytes of the images, without the padding.
    size_t GetDataSize() const { return size_t(m_ImageSize) * size_t(m_ImageCount); }
    uint8_t* GetImageData(int image) { return m_Data.data() + size_t(m_ImageSize) * size_t(image); }
    const uint8_t* GetImageData(int image) const { return m_Data.data() + size_t(m_ImageSize) * size_t(image); }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetFormat() const { return m_Format; }
    int GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    bool HasMipMap() const { return m_HasMipMap; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    dynamic_array<uint8_t, 16> m_Data;
    int m_Width;
    int m_Height;
    int m_Format;
    int m_ImageSize;
    int m_ImageCount;
    bool m_HasMipMap;
    int m_PaddingBytes;
};
