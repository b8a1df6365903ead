// The base bodies of dynamic batching: small meshes that share a material are transformed on
// the CPU into one chunk of the dynamic buffer and drawn with one call.
#include <cstring>
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Threads/HighResolutionTimer.h"
#include "Runtime/GfxDevice/DynamicBatchSources.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"

namespace
{

// Appends indices offset by `base`: quads as triangle pairs, strips joined to the strip before
// by a degenerate pair (the previous index again, then the first new one) and, when odd, closed
// by their last index once more, so every strip starts at an even place and keeps its winding.
// Returns the count written.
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
            out[0] = a;
            out[1] = b;
            out[2] = c;
            out[3] = a;
            out[4] = c;
            out[5] = d;
            out += 6;
        }
        return uint32_t(out - start);
    }
    const bool strip = topology == kPrimitiveTriangleStrip && count > 0;
    if (strip && written > 0)
    {
        const uint16_t last = out[-1];
        *out++ = last;
        *out++ = uint16_t(indices[0] + base);
    }
    for (int i = 0; i < count; ++i)
        *out++ = uint16_t(indices[i] + base);
    if (strip && count % 2 == 1)
    {
        const uint16_t last = out[-1];
        *out++ = last;
    }
    return uint32_t(out - start);
}

// The most indices AppendBatchIndices may write for `count` source indices.
uint32_t MaxAppendedIndices(int count, GfxPrimitiveType topology)
{
    if (topology == kPrimitiveQuads)
        return uint32_t(count / 4 * 6);
    return uint32_t(count) + (topology == kPrimitiveTriangleStrip ? 3 : 0);
}

// Where the channels that move with the matrix sit in a batched vertex (-1 = absent).
struct BatchLayout
{
    int32_t positionOffset;
    int32_t normalOffset;
    int32_t tangentOffset;
};

BatchLayout MakeBatchLayout(uint32_t mask)
{
    auto offsetOf = [mask](ShaderChannel channel) {
        return (mask & (1u << channel)) ? int32_t(GetVertexChannelOffset(mask, channel)) : -1;
    };
    return BatchLayout{offsetOf(kShaderChannelVertex), offsetOf(kShaderChannelNormal), offsetOf(kShaderChannelTangent)};
}

// Reads from the source vertex: reading back what the bulk copy just stored would stall on
// store forwarding.
inline void TransformPoint(const float* m, const uint8_t* from, uint8_t* at)
{
    float p[3];
    std::memcpy(p, from, 12);
    const float out[3] = {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                          m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                          m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
    std::memcpy(at, out, 12);
}

inline void TransformDirection(const float* m, const uint8_t* from, uint8_t* at)
{
    float d[3];
    std::memcpy(d, from, 12);
    const float out[3] = {m[0] * d[0] + m[4] * d[1] + m[8] * d[2], m[1] * d[0] + m[5] * d[1] + m[9] * d[2],
                          m[2] * d[0] + m[6] * d[1] + m[10] * d[2]};
    std::memcpy(at, out, 12);
}

// Moves one vertex's position, normal and tangent (their xyz) read at `from` into `at`.
inline void TransformVertex(const float* m, const BatchLayout& layout, const uint8_t* from, uint8_t* at)
{
    if (layout.positionOffset >= 0)
        TransformPoint(m, from + layout.positionOffset, at + layout.positionOffset);
    if (layout.normalOffset >= 0)
        TransformDirection(m, from + layout.normalOffset, at + layout.normalOffset);
    if (layout.tangentOffset >= 0)
        TransformDirection(m, from + layout.tangentOffset, at + layout.tangentOffset);
}

// Copies the vertices, then moves positions, normals and tangents (their xyz) by the matrix.
void TransformBatchVertices(const Matrix4x4f& matrix, const uint8_t* source, uint8_t* destination, int count,
                            const BatchLayout& layout, uint32_t stride)
{
    // Small meshes: a word loop beats a library call. Vertex sizes are multiples of 4 bytes.
    const size_t words = size_t(count) * stride / 4;
    for (size_t w = 0; w < words; ++w)
    {
        uint32_t word;
        std::memcpy(&word, source + w * 4, 4);
        std::memcpy(destination + w * 4, &word, 4);
    }
    // A local copy: stores into the vertices could otherwise alias the matrix and force reloads.
    float m[16];
    std::memcpy(m, matrix.GetPtr(), sizeof(m));
    for (int i = 0; i < count; ++i, source += stride, destination += stride)
    {
        TransformVertex(m, layout, source, destination);
    }
}

// One batch at a time for the whole process: callers end a batch before they begin another.
struct DynamicBatchState
{
    ChannelAssigns channels;
    uint32_t channelMask = 0;
    BatchLayout layout{-1, -1, -1};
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
}

void GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                                     VertexDeclaration* decl, int maxVertices, int maxIndices,
                                     GfxPrimitiveType topology)
{
    s_Batch.channels = channels;
    s_Batch.channelMask = channelMask;
    s_Batch.layout = MakeBatchLayout(channelMask);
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
                                               topology == kPrimitiveQuads ? kPrimitiveTriangles : topology, &vertices,
                                               &s_Batch.indices);
    s_Batch.vertices = static_cast<uint8_t*>(vertices);
}

namespace
{
// Whether `vertexCount` more vertices and their indices fit the open batch. A mesh that does
// not fit is left out rather than written past the chunk.
bool BatchHasRoom(const DynamicBatchState& batch, int vertexCount, int indexCount)
{
    return batch.chunkOk && vertexCount > 0 && indexCount >= 0 &&
           batch.vertexCount + uint32_t(vertexCount) <= batch.maxVertices &&
           batch.indexCount + MaxAppendedIndices(indexCount, batch.topology) <= batch.maxIndices;
}

// Appends the indices (each plus `indexBase`), then counts the vertices the caller wrote.
void FinishAppend(DynamicBatchState& batch, const uint16_t* indices, int indexCount, uint16_t indexBase,
                  int vertexCount)
{
    if (batch.indices)
        batch.indexCount += AppendBatchIndices(batch.indices + batch.indexCount, batch.indexCount, indices, indexCount,
                                               indexBase, batch.topology);
    batch.vertexCount += uint32_t(vertexCount);
    batch.objectCount++;
}

// Writes 20-byte sprite vertices (position, then texture coordinate) in the batch's layout: the
// colour on every vertex, the constant normal and tangent of a flat sprite facing the camera,
// and zeros in any other channel the batch has.
void WriteSpriteBatchVertices(const DynamicBatchState& batch, const uint8_t* from, uint8_t* to, int count,
                              uint32_t color)
{
    const uint32_t mask = batch.channelMask;
    auto offsetOf = [mask](ShaderChannel channel) {
        return (mask & (1u << channel)) ? int(GetVertexChannelOffset(mask, channel)) : -1;
    };
    const int position = offsetOf(kShaderChannelVertex), normal = offsetOf(kShaderChannelNormal);
    const int colorAt = offsetOf(kShaderChannelColor), uv = offsetOf(kShaderChannelTexCoord0);
    const int tangent = offsetOf(kShaderChannelTangent);
    static const float kNormal[3] = {0.0f, 0.0f, -1.0f};
    static const float kTangent[4] = {1.0f, 0.0f, 0.0f, -1.0f};
    const size_t kSpriteVertexSize = 20;
    std::memset(to, 0, size_t(count) * batch.stride);
    for (int i = 0; i < count; ++i, from += kSpriteVertexSize, to += batch.stride)
    {
        if (position >= 0)
            std::memcpy(to + position, from, 12);
        if (normal >= 0)
            std::memcpy(to + normal, kNormal, 12);
        if (colorAt >= 0)
            std::memcpy(to + colorAt, &color, 4);
        if (uv >= 0)
            std::memcpy(to + uv, from + 12, 8);
        if (tangent >= 0)
            std::memcpy(to + tangent, kTangent, 16);
    }
}

// Copies the batch's channels out of a vertex of another layout (channels the source lacks
// are zero), then moves positions, normals and tangents by the matrix.
void CopyChannelsAndTransform(const DynamicBatchState& batch, const Matrix4x4f& matrix, const VertexBufferData& source,
                              const uint8_t* from, uint8_t* to, int count)
{
    struct ChannelCopy
    {
        uint32_t from, to, size;
        bool present;
    };
    ChannelCopy copies[kShaderChannelCount];
    int channelCount = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(batch.channelMask & (1u << c)))
            continue;
        const ShaderChannel channel = ShaderChannel(c);
        copies[channelCount++] = ChannelCopy{GetVertexChannelOffset(source.channelMask, channel),
                                             GetVertexChannelOffset(batch.channelMask, channel),
                                             GetVertexChannelSize(channel), (source.channelMask & (1u << c)) != 0};
    }
    float m[16];
    std::memcpy(m, matrix.GetPtr(), sizeof(m));
    const BatchLayout& layout = batch.layout;
    for (int i = 0; i < count; ++i, from += source.stride, to += batch.stride)
    {
        for (int c = 0; c < channelCount; ++c)
        {
            if (copies[c].present)
                std::memcpy(to + copies[c].to, from + copies[c].from, copies[c].size);
            else
                std::memset(to + copies[c].to, 0, copies[c].size);
        }
        TransformVertex(m, layout, to, to);
    }
}
}

void GfxDevice::DynamicBatchVertices(const Matrix4x4f& matrix, const void* vertices, int vertexCount,
                                     const uint16_t* indices, int indexCount, int transformFlags)
{
    DynamicBatchState& batch = s_Batch;
    if (!BatchHasRoom(batch, vertexCount, indexCount))
        return;
    // Locals: the byte stores into the chunk may alias the batch state, which would otherwise
    // be reloaded for every vertex.
    const BatchLayout layout = batch.layout;
    const uint32_t stride = batch.stride;
    const uint32_t base = batch.vertexCount;
    TransformBatchVertices(matrix, static_cast<const uint8_t*>(vertices), batch.vertices + size_t(base) * stride,
                           vertexCount, layout, stride);
    FinishAppend(batch, indices, indexCount, uint16_t(base), vertexCount);
}

void GfxDevice::AddSpriteToDynamicBatch(const Matrix4x4f& matrix, const void* spriteVertices, int vertexCount,
                                        const uint16_t* indices, int indexCount, uint32_t color)
{
    DynamicBatchState& batch = s_Batch;
    if (spriteVertices == nullptr || !BatchHasRoom(batch, vertexCount, indexCount))
        return;
    uint8_t* to = batch.vertices + size_t(batch.vertexCount) * batch.stride;
    WriteSpriteBatchVertices(batch, static_cast<const uint8_t*>(spriteVertices), to, vertexCount, color);
    float m[16];
    std::memcpy(m, matrix.GetPtr(), sizeof(m));
    for (int i = 0; i < vertexCount; ++i, to += batch.stride)
        TransformVertex(m, batch.layout, to, to);
    FinishAppend(batch, indices, indexCount, uint16_t(batch.vertexCount), vertexCount);
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& source, int firstVertex,
                                 int vertexCount, const uint16_t* indices, int indexCount, int transformFlags)
{
    DynamicBatchState& batch = s_Batch;
    if (!BatchHasRoom(batch, vertexCount, indexCount))
        return;
    // A range outside the mesh's data, or a stride too small for its channels, would read
    // past the data: the mesh is left out.
    if (firstVertex < 0 || uint64_t(firstVertex) + uint64_t(vertexCount) > source.vertexCount || !source.data ||
        source.stride < GetVertexStride(source.channelMask))
        return;
    const uint8_t* from = source.data + size_t(firstVertex) * source.stride;
    uint8_t* to = batch.vertices + size_t(batch.vertexCount) * batch.stride;
    if (source.channelMask == batch.channelMask && source.stride == batch.stride)
        TransformBatchVertices(matrix, from, to, vertexCount, batch.layout, batch.stride);
    else
        CopyChannelsAndTransform(batch, matrix, source, from, to, vertexCount);
    // The mesh's indices count from its first vertex; uint16 arithmetic wraps them onto the batch.
    FinishAppend(batch, indices, indexCount, uint16_t(batch.vertexCount - uint32_t(firstVertex)), vertexCount);
}

void GfxDevice::DynamicBatchGeometryJobs(const GeometryJobInstruction* jobs, int jobCount, const float* transform,
                                         int transformFloats)
{
    Matrix4x4f matrix;
    if (transform && transformFloats >= 16)
        std::memcpy(matrix.GetPtr(), transform, sizeof(float) * 16);
    for (int i = 0; i < jobCount; ++i)
    {
        const GeometryJobInstruction& job = jobs[i];
        if (job.job.IsValid())
        {
            JobGroupID group = job.job;
            SyncJobGroup(group);
        }
        if (job.vertices)
            DynamicBatchVertices(matrix, job.vertices, job.vertexCount, job.indices, job.indexCount, 0);
    }
}

void GfxDevice::EndDynamicBatching(int transformType)
{
    if (!s_Batch.chunkOk)
        return; // nothing was mapped, so nothing is drawn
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
