/*
 * Hands out mapped memory for one chunk of geometry at a time and draws it from a shared vertex
 * and index buffer. The calls run in a fixed order: GetChunk sizes the storage, picks the offsets
 * and maps; the caller writes; ReleaseChunk unmaps, records where the chunk starts and moves the
 * offsets on; DrawChunk turns those byte offsets into a draw range. Stride, topology and counts
 * live in members that the next chunk overwrites, so a chunk has to be drawn before another is
 * taken. Quads that the device cannot draw natively pass through memory and become triangles on
 * release.
 */
#include "Runtime/GfxDevice/DynamicVBO.h"
#include <bit>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

DynamicVBO::DynamicVBO(GfxDevice& device, int mode, size_t vertexBytes, size_t indexBytes)
    : DynamicVBO(device, mode, device.CreateVertexBuffer(), device.CreateIndexBuffer())
{
    // The null data pointer passes no contents, just a size. In the dynamic modes the first
    // GetChunk does the sizing.
    if (mode == kGfxBufferModeStreaming)
    {
        if (m_VertexBuffer)
            m_Device.UpdateVertexBuffer(*m_VertexBuffer, m_Mode, vertexBytes, nullptr);
        if (m_IndexBuffer)
            m_Device.UpdateIndexBuffer(*m_IndexBuffer, m_Mode, indexBytes, nullptr);
    }
}

// Either pointer may be null: the capacity getters then return 0 and the Ensure functions fail,
// which makes GetChunk return false.
DynamicVBO::DynamicVBO(GfxDevice& device, int mode, VertexBuffer* vertices, IndexBuffer* indices)
    : m_Device(device), m_Mode(mode), m_VertexBuffer(vertices), m_IndexBuffer(indices), m_QuadIndices(kMemTempAlloc)
{
}

DynamicVBO::~DynamicVBO()
{
    // Subclasses with their own storage delete it and null the pointers first.
    if (m_VertexBuffer)
        m_Device.DeleteVertexBuffer(m_VertexBuffer);
    if (m_IndexBuffer)
        m_Device.DeleteIndexBuffer(m_IndexBuffer);
}

size_t DynamicVBO::GetVertexCapacity() const { return m_VertexBuffer ? m_VertexBuffer->GetCapacity() : 0; }
size_t DynamicVBO::GetIndexCapacity() const { return m_IndexBuffer ? m_IndexBuffer->GetCapacity() : 0; }

void DynamicVBO::ResizeVertexStorage(size_t bytes)
{
    m_Device.UpdateVertexBuffer(*m_VertexBuffer, m_Mode, bytes, nullptr);
}
void DynamicVBO::ResizeIndexStorage(size_t bytes)
{
    m_Device.UpdateIndexBuffer(*m_IndexBuffer, m_Mode, bytes, nullptr);
}
void* DynamicVBO::MapVertices(size_t offset, size_t bytes)
{
    return m_Device.BeginWriteVertices(*m_VertexBuffer, offset, bytes);
}
void DynamicVBO::UnmapVertices(size_t writtenBytes) { m_Device.EndWriteVertices(*m_VertexBuffer, writtenBytes); }
void* DynamicVBO::MapIndices(size_t offset, size_t bytes)
{
    return m_Device.BeginWriteIndices(*m_IndexBuffer, offset, bytes);
}
void DynamicVBO::UnmapIndices(size_t writtenBytes) { m_Device.EndWriteIndices(*m_IndexBuffer, writtenBytes); }

namespace
{
// The size storage of capacity `capacity` must be re-created with for `bytes`, or 0 to keep it.
size_t NewStorageSize(int mode, size_t capacity, size_t bytes)
{
    // Example: with a capacity of 1024, a request for 1500 bytes gives 2048, while one for 600
    // gives 0 and the storage stays.
    if (mode == kGfxBufferModeStreaming)
        return capacity < bytes ? std::bit_ceil(bytes) : 0;
    // Here a smaller request also re-creates the storage: capacity 1024 and 600 bytes needed gives
    // 600.
    return capacity != bytes ? bytes : 0;
}
}

bool DynamicVBO::EnsureVertexCapacity(size_t bytes)
{
    if (!m_VertexBuffer)
        return false;
    if (const size_t size = NewStorageSize(m_Mode, m_VertexBuffer->GetCapacity(), bytes))
        ResizeVertexStorage(size);
    // The capacity is read again because the resize reports no failure itself.
    return m_VertexBuffer->GetCapacity() >= bytes;
}

bool DynamicVBO::EnsureIndexCapacity(size_t bytes)
{
    if (!m_IndexBuffer)
        return false;
    if (const size_t size = NewStorageSize(m_Mode, m_IndexBuffer->GetCapacity(), bytes))
        ResizeIndexStorage(size);
    return m_IndexBuffer->GetCapacity() >= bytes;
}

size_t DynamicVBO::NextIndexOffset(size_t bytes) const
{
    if (m_Mode != kGfxBufferModeStreaming)
        return 0;
    // The comparison is strict, so a range that would end exactly at the capacity also starts
    // over: offset 900 plus 124 bytes in 1024 gives 0.
    return m_IndexOffset + bytes < m_IndexBuffer->GetCapacity() ? m_IndexOffset : 0;
}

bool DynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology,
                          void** outVertices, uint16_t** outIndices)
{
    *outVertices = nullptr;
    if (outIndices)
        *outIndices = nullptr;
    if (maxVertices == 0 || stride == 0)
        return false;
    m_Stride = stride;
    m_Topology = topology;
    m_HasIndices = maxIndices > 0;
    m_CollectQuadIndices = topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad;

    size_t indexBytes = size_t(maxIndices) * 2;
    // Index storage is left alone for now. The quad indices go to m_QuadIndices, and the real
    // index range is sized and mapped on release, when the number of quads is known.
    if (m_CollectQuadIndices)
    {
        m_QuadIndices.resize_uninitialized(maxIndices);
        indexBytes = 0;
    }

    const size_t vertexBytes = size_t(stride) * maxVertices;
    if (!EnsureVertexCapacity(vertexBytes) || (indexBytes > 0 && !EnsureIndexCapacity(indexBytes)))
        return false;

    if (m_Mode == kGfxBufferModeStreaming)
    {
        // Rounds up to a multiple of the stride, since DrawChunk addresses vertices by number and
        // not by byte. With stride 24, offset 100 becomes 120, which is vertex 5.
        m_VertexOffset = (m_VertexOffset + stride - 1) / stride * stride;
        if (m_VertexOffset + vertexBytes >= m_VertexBuffer->GetCapacity())
            m_VertexOffset = 0;
        if (indexBytes > 0)
            m_IndexOffset = NextIndexOffset(indexBytes);
    }
    else
    {
        m_VertexOffset = 0;
        m_IndexOffset = 0;
    }

    void* vertices = MapVertices(m_VertexOffset, vertexBytes);
    if (!vertices)
        return false;
    if (indexBytes > 0)
    {
        void* indices = MapIndices(m_IndexOffset, indexBytes);
        if (!indices)
        {
            // Ends the vertex mapping with nothing written. m_InProgress has not been set for this
            // chunk, so the caller has no chunk to release.
            UnmapVertices(0);
            return false;
        }
        if (outIndices)
            *outIndices = static_cast<uint16_t*>(indices);
    }
    else if (m_CollectQuadIndices && maxIndices > 0 && outIndices)
        *outIndices = m_QuadIndices.data();

    m_InProgress = true;
    *outVertices = vertices;
    return true;
}

void DynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    if (!m_InProgress)
        return;
    m_InProgress = false;
    m_VertexCount = actualVertices;
    m_IndexCount = actualIndices;
    UnmapVertices(size_t(actualVertices) * m_Stride);
    // The start is saved before the offset moves on, because DrawChunk needs it. The offset
    // advances by what was written, not by what was reserved, so the unused tail goes to the next
    // chunk.
    m_LastVertexStart = m_VertexOffset;
    m_VertexOffset += size_t(actualVertices) * m_Stride;

    if (!m_CollectQuadIndices)
    {
        if (m_HasIndices)
        {
            UnmapIndices(size_t(actualIndices) * 2);
            m_LastIndexStart = m_IndexOffset;
            m_IndexOffset += size_t(actualIndices) * 2;
        }
        return;
    }
    WriteQuadsAsTriangles(actualVertices, actualIndices);
    m_QuadIndices.clear();
}

// Splits each quad a, b, c, d into the triangles a, b, c and a, c, d, keeping the winding. Without
// caller indices the vertices are taken in order, four to a quad: 8 vertices give 2 quads, 12
// indices and 24 bytes, and the second quad becomes 4, 5, 6, 4, 6, 7. Leftover indices or vertices
// that do not fill a quad are dropped.
void DynamicVBO::WriteQuadsAsTriangles(uint32_t vertexCount, uint32_t indexCount)
{
    // Read before m_HasIndices is overwritten below; it decides where the corners come from.
    const bool hadIndices = m_HasIndices;
    const uint32_t quadCount = (hadIndices ? indexCount : vertexCount) / 4;
    const size_t bytes = size_t(quadCount) * 12;
    m_Topology = kPrimitiveTriangles;
    m_HasIndices = true;
    m_IndexCount = quadCount * 6;
    uint16_t* out = nullptr;
    if (bytes > 0 && EnsureIndexCapacity(bytes))
    {
        m_IndexOffset = NextIndexOffset(bytes);
        out = static_cast<uint16_t*>(MapIndices(m_IndexOffset, bytes));
    }
    if (!out)
    {
        // Nothing to draw: an empty chunk, or index storage that could not be mapped.
        m_VertexCount = 0;
        // Zero counts make DrawChunk return early, so a failed conversion draws nothing.
        m_IndexCount = 0;
        return;
    }
    for (uint32_t quad = 0; quad < quadCount; ++quad)
    {
        uint16_t a, b, c, d;
        if (hadIndices)
        {
            const uint16_t* q = m_QuadIndices.data() + quad * 4;
            a = q[0];
            b = q[1];
            c = q[2];
            d = q[3];
        }
        else
        {
            a = uint16_t(quad * 4);
            b = uint16_t(a + 1);
            c = uint16_t(a + 2);
            d = uint16_t(a + 3);
        }
        out[0] = a;
        out[1] = b;
        out[2] = c;
        out[3] = a;
        out[4] = c;
        out[5] = d;
        out += 6;
    }
    UnmapIndices(bytes);
    m_LastIndexStart = m_IndexOffset;
    m_IndexOffset += bytes;
}

void DynamicVBO::DrawChunk(const ChannelAssigns& channels, VertexDeclaration* decl)
{
    if ((m_HasIndices && m_IndexCount == 0) || m_VertexCount == 0)
        return;
    VertexStreamSource stream;
    stream.buffer = m_VertexBuffer;
    stream.stride = m_Stride;
    DrawBuffersRange range;
    range.topology = m_Topology;
    // Index offsets are in bytes and an index takes two, so byte 24 is index 12.
    range.firstIndex = uint32_t(m_LastIndexStart / 2);
    range.indexCount = m_HasIndices ? m_IndexCount : 0;
    range.firstVertex = uint32_t(m_LastVertexStart / m_Stride);
    range.vertexCount = m_VertexCount;
    m_Device.DrawBuffers(m_HasIndices ? m_IndexBuffer : nullptr, &stream, 1, &range, 1, decl, channels);
}
