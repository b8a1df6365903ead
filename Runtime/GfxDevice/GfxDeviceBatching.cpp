// The base bodies of dynamic batching: small meshes that share a material are transformed on
// the CPU into one chunk of the dynamic buffer and drawn with one call.
#include <cstring>
#include "Runtime/Foundation/Threads/HighResolutionTimer.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"

namespace
{
// One batch at a time for the whole process: callers end a batch before they begin another.
struct DynamicBatchState
{
    ChannelAssigns channels;
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    VertexDeclaration* decl = nullptr;
    uint32_t maxVertices = 0;
    uint32_t maxIndices = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint8_t* vertices = nullptr;
    uint16_t* indices = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int objectCount = 0;
    TimeTicks startTime = 0;
    bool chunkOk = false;
};
DynamicBatchState s_Batch;

// Appends indices offset by `base`: quads as triangle pairs, strips stitched to the previous
// strip with degenerate triangles. Returns the count written.
uint32_t AppendBatchIndices(uint16_t* out, uint32_t written, const uint16_t* indices, int count, uint16_t base,
                            GfxPrimitiveType topology)
{
    uint16_t* start = out;
    if (topology == kPrimitiveQuads)
    {
        for (int i = 0; i + 3 < count; i += 4)
        {
            const uint16_t a = uint16_t(indices[i] + base), b = uint16_t(indices[i + 1] + base);
            const uint16_t c = uint16_t(indices[i + 2] + base), d = uint16_t(indices[i + 3] + base);
            out[0] = a; out[1] = b; out[2] = c; out[3] = a; out[4] = c; out[5] = d;
            out += 6;
        }
        return uint32_t(out - start);
    }
    if (topology == kPrimitiveTriangleStrip && written > 0 && count > 0)
    {
        // Repeat the last index and the first new one; an odd strip needs one more to keep
        // the winding of the next strip.
        const uint16_t last = out[-1];
        *out++ = last;
        *out++ = uint16_t(indices[0] + base);
        if (written % 2 == 1)
            *out++ = uint16_t(indices[0] + base);
    }
    for (int i = 0; i < count; ++i)
        *out++ = uint16_t(indices[i] + base);
    return uint32_t(out - start);
}

// The most indices AppendBatchIndices may write for `count` source indices.
uint32_t MaxAppendedIndices(int count, GfxPrimitiveType topology)
{
    if (topology == kPrimitiveQuads)
        return uint32_t(count / 4 * 6);
    return uint32_t(count) + (topology == kPrimitiveTriangleStrip ? 3 : 0);
}

void TransformBatchVertices(const Matrix4x4f& m, const uint8_t* source, uint8_t* destination, int count,
                            uint32_t mask, uint32_t stride)
{
    std::memcpy(destination, source, size_t(count) * stride);
    const bool hasPosition = mask & (1u << kShaderChannelVertex);
    const bool hasNormal = mask & (1u << kShaderChannelNormal);
    const bool hasTangent = mask & (1u << kShaderChannelTangent);
    const uint32_t normalOffset = GetVertexChannelOffset(mask, kShaderChannelNormal);
    const uint32_t tangentOffset = GetVertexChannelOffset(mask, kShaderChannelTangent);
    for (int i = 0; i < count; ++i, destination += stride, source += stride)
    {
        if (hasPosition)
        {
            Vector3f p;
            std::memcpy(&p, source, 12);
            p = m.MultiplyPoint3(p);
            std::memcpy(destination, &p, 12);
        }
        if (hasNormal)
        {
            Vector3f n;
            std::memcpy(&n, source + normalOffset, 12);
            n = m.MultiplyVector3(n);
            std::memcpy(destination + normalOffset, &n, 12);
        }
        if (hasTangent)
        {
            Vector3f t;
            std::memcpy(&t, source + tangentOffset, 12);
            t = m.MultiplyVector3(t);
            std::memcpy(destination + tangentOffset, &t, 12);
        }
    }
}
}

void GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                                     VertexDeclaration* decl, int maxVertices, int maxIndices, GfxPrimitiveType topology)
{
    s_Batch.channels = channels;
    s_Batch.channelMask = channelMask;
    s_Batch.stride = stride;
    s_Batch.decl = decl;
    s_Batch.topology = topology;
    s_Batch.startTime = GetHighResolutionTicks();
    s_Batch.maxVertices = uint32_t(maxVertices);
    s_Batch.maxIndices = uint32_t(topology == kPrimitiveQuads ? maxIndices / 4 * 6 : maxIndices);
    s_Batch.vertexCount = 0;
    s_Batch.indexCount = 0;
    s_Batch.objectCount = 0;
    void* vertices = nullptr;
    s_Batch.chunkOk = GetDynamicVBO().GetChunk(stride, s_Batch.maxVertices, s_Batch.maxIndices,
                                               topology == kPrimitiveQuads ? kPrimitiveTriangles : topology,
                                               &vertices, &s_Batch.indices);
    s_Batch.vertices = static_cast<uint8_t*>(vertices);
}

void GfxDevice::DynamicBatchVertices(const Matrix4x4f& matrix, const void* vertices, int vertexCount,
                                     const uint16_t* indices, int indexCount, int transformFlags)
{
    if (!s_Batch.chunkOk || vertexCount <= 0)
        return;
    // A mesh that does not fit is left out rather than written past the chunk.
    if (s_Batch.vertexCount + uint32_t(vertexCount) > s_Batch.maxVertices ||
        s_Batch.indexCount + MaxAppendedIndices(indexCount, s_Batch.topology) > s_Batch.maxIndices)
        return;
    if (s_Batch.indices)
        s_Batch.indexCount += AppendBatchIndices(s_Batch.indices + s_Batch.indexCount, s_Batch.indexCount, indices,
                                                 indexCount, uint16_t(s_Batch.vertexCount), s_Batch.topology);
    TransformBatchVertices(matrix, static_cast<const uint8_t*>(vertices),
                           s_Batch.vertices + size_t(s_Batch.vertexCount) * s_Batch.stride, vertexCount,
                           s_Batch.channelMask, s_Batch.stride);
    s_Batch.vertexCount += uint32_t(vertexCount);
    s_Batch.objectCount++;
}

void GfxDevice::EndDynamicBatching(int transformType)
{
    if (!s_Batch.chunkOk)
        return;  // nothing was mapped, so nothing is drawn
    s_Batch.chunkOk = false;
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.ReleaseChunk(s_Batch.vertexCount, s_Batch.indexCount);
    SetWorldMatrixAndType(Matrix4x4f(), transformType);
    vbo.DrawChunk(s_Batch.channels, s_Batch.decl);
    if (m_Stats.collecting)
    {
        // Counted on what was drawn: quads went down as triangles.
        const GfxPrimitiveType drawn = s_Batch.topology == kPrimitiveQuads ? kPrimitiveTriangles : s_Batch.topology;
        const uint32_t elements = s_Batch.indices ? s_Batch.indexCount : s_Batch.vertexCount;
        AddDynamicBatchStats(GetPrimitiveCount(drawn, int(elements)), int(s_Batch.vertexCount), s_Batch.objectCount);
        m_Stats.dynamicBatchingTicks += ElapsedHighResolutionTicks(s_Batch.startTime);
    }
}
