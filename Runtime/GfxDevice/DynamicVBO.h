#pragma once
// The device's streaming vertex and index buffer pair. Callers take a chunk (pointers into
// mapped memory), write their vertices and 16-bit indices, release it with the counts written
// and draw it. Chunks are built only on the device's buffer operations, so every back-end gets
// them; the null device keeps the storage in memory (null/NullDynamicVBO.h).
//
// Capacity (vertex and index storage separately, n bytes needed): the dynamic modes re-create
// the storage with exactly n bytes whenever the size differs; the streaming mode grows to the
// next power of two at or above n and uses the storage as a ring, starting over at offset 0
// (discarding what the GPU may still read) when a chunk no longer fits behind the last one.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ChannelAssigns;
class GfxDevice;
struct VertexDeclaration;

class DynamicVBO
{
public:
    // mode: kGfxBufferModeStreaming (created with the given capacities) or one of the dynamic
    // modes (created empty).
    DynamicVBO(GfxDevice& device, int mode, size_t vertexBytes, size_t indexBytes);
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Fails when maxVertices is 0 or the storage cannot be mapped. maxIndices 0: no indices.
    // Quads on a device without native quads: the indices are collected in memory and turned
    // into triangle pairs on release.
    virtual bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology,
                          void** outVertices, uint16_t** outIndices);
    virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices);
    // Nothing when no vertex (or, for an indexed chunk, no index) was written.
    virtual void DrawChunk(const ChannelAssigns& channels, VertexDeclaration* decl);

    // The last chunk as it will be drawn.
    GfxPrimitiveType GetChunkTopology() const { return m_Topology; }
    uint32_t GetChunkVertexCount() const { return m_VertexCount; }
    uint32_t GetChunkIndexCount() const { return m_IndexCount; }
    bool ChunkHasIndices() const { return m_HasIndices; }
    size_t GetChunkVertexStart() const { return m_LastVertexStart; }
    size_t GetChunkIndexStart() const { return m_LastIndexStart; }
    bool IsChunkInProgress() const { return m_InProgress; }
    size_t GetVertexCapacity() const;
    size_t GetIndexCapacity() const;
    VertexBuffer* GetVertexBuffer() const { return m_VertexBuffer; }
    IndexBuffer* GetIndexBuffer() const { return m_IndexBuffer; }

protected:
    // For subclasses that bring their own storage (taken over and deleted by them).
    DynamicVBO(GfxDevice& device, int mode, VertexBuffer* vertices, IndexBuffer* indices);

    // Storage operations; by default the device's buffer operations.
    virtual void ResizeVertexStorage(size_t bytes);
    virtual void ResizeIndexStorage(size_t bytes);
    virtual void* MapVertices(size_t offset, size_t bytes);
    virtual void UnmapVertices(size_t writtenBytes);
    virtual void* MapIndices(size_t offset, size_t bytes);
    virtual void UnmapIndices(size_t writtenBytes);

    GfxDevice& m_Device;
    int m_Mode;
    VertexBuffer* m_VertexBuffer;
    IndexBuffer* m_IndexBuffer;

private:
    // Grows (or re-creates) storage for `bytes`; false when it still cannot hold them.
    bool EnsureVertexCapacity(size_t bytes);
    bool EnsureIndexCapacity(size_t bytes);
    // The write offset for a range of `bytes` under the ring rule (0 outside streaming mode).
    size_t NextIndexOffset(size_t bytes) const;
    void WriteQuadsAsTriangles(uint32_t vertexCount, uint32_t indexCount);

    size_t m_VertexOffset = 0;
    size_t m_LastVertexStart = 0;
    size_t m_IndexOffset = 0;
    size_t m_LastIndexStart = 0;
    uint32_t m_Stride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    GfxPrimitiveType m_Topology = kPrimitiveTriangles;
    bool m_HasIndices = false;
    bool m_InProgress = false;
    bool m_CollectQuadIndices = false;
    dynamic_array<uint16_t> m_QuadIndices; // kMemTempAlloc; the caller's quad indices
};
