#include "Runtime/Renderers/MeshBatching.h"
#include <algorithm>
#include <bit>
#include <cstring>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicBatchSources.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/RenderMultipleMeshData.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
const uint32_t kColorBit = 1u << kShaderChannelColor;
const uint32_t kNormalBit = 1u << kShaderChannelNormal;
// Colour and the four texture coordinates: the channels whose gaps a batched vertex fills.
const uint32_t kFilledChannels = 0x7Cu;
// Transform flags of the device's dynamic-batch-mesh operation.
const int kBatchWhiteColor = 1;
const int kBatchInverseTransposeNormals = 2;
// Draw ranges of a static batch kept on the stack (28 bytes each, below 2000 bytes).
const int kStackRanges = 64;

BatchEntryMesh ResolveBatchEntryMesh(const BaseRenderer* renderer)
{
    if (renderer == nullptr)
        return BatchEntryMesh();
    if (renderer->GetRendererType() == kRendererMesh)
        return GetMeshRendererBatchEntry(*renderer);
    if (renderer->GetRendererType() == kRendererIntermediate)
        return GetIntermediateRendererBatchEntry(*renderer);
    return BatchEntryMesh();
}

// The sub-mesh an entry draws: its sub-set index limited to the mesh's last sub-mesh (a renderer
// with more materials than sub-meshes draws the last one again); null without sub-meshes.
const SubMesh* EntrySubMesh(const Mesh& mesh, int subsetIndex)
{
    const size_t count = mesh.GetSubMeshCount();
    return count != 0 ? &mesh.GetSubMeshFast(ClampSubMeshIndex(subsetIndex, count)) : nullptr;
}

bool IsMirrored(const RenderMultipleMeshItem& item) { return (item.transformType & kScaleMirrored) != 0; }

// The indices a sub-mesh adds to a run: a strip joined to the strip before it needs up to three
// more (the degenerate triangles between them), the first strip of a run one more.
uint32_t RunIndexCount(const SubMesh& subMesh, bool firstOfRun)
{
    if (subMesh.topology != kPrimitiveTriangleStrip)
        return subMesh.indexCount;
    return subMesh.indexCount + (firstOfRun ? 1u : 3u);
}

// Whether the device's batcher can read the mesh's vertices and the sub-mesh's indices in place:
// every channel in the first stream at the packed default layout the batcher writes, and the
// indices kept on the CPU.
bool HasBatchableGeometry(const Mesh& mesh, const SubMesh& subMesh)
{
    const VertexData& vertices = mesh.GetVertexData();
    const uint32_t channels = vertices.GetChannelMask();
    if (vertices.GetDataPtr() == nullptr || vertices.GetStream(0).channelMask != channels ||
        vertices.GetStream(0).stride != GetVertexStride(channels))
        return false;
    const VertexChannelsLayout packed = VertexChannelsLayout::FromChannelMask(channels);
    if (std::memcmp(&packed, &vertices.GetChannelsLayout(), sizeof(packed)) != 0)
        return false;
    return uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2 <= mesh.GetIndexBuffer().size() &&
           uint64_t(subMesh.firstVertex) + subMesh.vertexCount <= vertices.GetVertexCount();
}

// The buffer and layout answers for the last mesh asked about: runs repeat one mesh.
class MeshChecks
{
public:
    explicit MeshChecks(uint32_t sourceChannels) : m_SourceChannels(sourceChannels) {}

    bool HasVertexBuffer(Mesh& mesh)
    {
        if (&mesh != m_BufferMesh)
        {
            m_BufferMesh = &mesh;
            const MeshBuffers buffers = mesh.GetMeshBuffers(m_SourceChannels);
            m_HasVertexBuffer = buffers.streamCount > 0 && buffers.streams[0].buffer != nullptr;
        }
        return m_HasVertexBuffer;
    }

    bool IsBatchable(const Mesh& mesh, const SubMesh& subMesh)
    {
        if (&mesh != m_LayoutMesh || &subMesh != m_LayoutSubMesh)
        {
            m_LayoutMesh = &mesh;
            m_LayoutSubMesh = &subMesh;
            m_Batchable = HasBatchableGeometry(mesh, subMesh);
        }
        return m_Batchable;
    }

private:
    uint32_t m_SourceChannels;
    const Mesh* m_BufferMesh = nullptr;
    const Mesh* m_LayoutMesh = nullptr;
    const SubMesh* m_LayoutSubMesh = nullptr;
    bool m_HasVertexBuffer = false;
    bool m_Batchable = false;
};

// --- Static batches ---

// The end of the static-batch run that starts at `start`: entries of the same combined mesh, of
// the same topology and mirroring, within the index limit.
int ExtendStaticRun(const RenderMultipleMeshData& data, int start, const BatchEntryMesh& first,
                    const SubMesh& firstSubMesh)
{
    const bool mirrored = IsMirrored(data.items[start]);
    uint32_t indexTotal = RunIndexCount(firstSubMesh, true);
    int end = start + 1;
    for (; end < data.count; ++end)
    {
        const RenderMultipleMeshItem& item = data.items[end];
        if (item.renderer == nullptr || item.renderer->GetRendererType() != kRendererMesh ||
            IsMirrored(item) != mirrored)
            break;
        const BatchEntryMesh entry = GetMeshRendererBatchEntry(*item.renderer);
        // One static-batch ID is one combined mesh: its buffers and channels are the first
        // entry's.
        if (entry.staticBatchID != first.staticBatchID || entry.mesh != first.mesh)
            break;
        const SubMesh* subMesh = EntrySubMesh(*first.mesh, item.subsetIndex);
        if (subMesh->topology != firstSubMesh.topology)
            break;
        const uint32_t indexCount = RunIndexCount(*subMesh, false);
        if (indexTotal + indexCount > kStaticBatchIndexLimit)
            break;
        indexTotal += indexCount;
    }
    return end;
}

// Joins `next` onto `range` when its indices follow directly in the index buffer and both draw
// lists of one primitive kind (strips stay apart: joined, they would draw triangles between
// them).
bool JoinFollowingRange(DrawBuffersRange& range, const DrawBuffersRange& next)
{
    if (next.topology != range.topology || range.topology == kPrimitiveTriangleStrip ||
        range.topology == kPrimitiveLineStrip || next.baseVertex != range.baseVertex ||
        next.instanceCount != range.instanceCount || range.firstIndex + range.indexCount != next.firstIndex)
        return false;
    const uint32_t firstVertex = std::min(range.firstVertex, next.firstVertex);
    const uint32_t endVertex = std::max(range.firstVertex + range.vertexCount, next.firstVertex + next.vertexCount);
    range.indexCount += next.indexCount;
    range.firstVertex = firstVertex;
    range.vertexCount = endVertex - firstVertex;
    return true;
}

// One device draw of the run's sub-meshes of the combined mesh, placed by the first entry's
// matrix (the batch root's); false without index buffer or declaration.
bool DrawStaticBatch(GfxDevice& device, Mesh& mesh, const MeshBuffers& buffers, const RenderMultipleMeshItem* items,
                     int count, const ChannelAssigns& channels)
{
    if (buffers.indexBuffer == nullptr || buffers.vertexDecl == nullptr)
        return false;
    // Only the mirroring reaches the device: the combined mesh is already in the root's space.
    ApplyObjectWorldMatrix(device, items[0].matrix, items[0].transformType & kScaleMirrored);
    // Where the device draws quads, strips come as their triangle copies, else quads do.
    const bool nativeQuads = GetGraphicsCaps().hasNativeQuad;
    DrawBuffersRange stackRanges[kStackRanges];
    dynamic_array<DrawBuffersRange> heapRanges(kMemTempAlloc);
    DrawBuffersRange* ranges = stackRanges;
    if (count > kStackRanges)
    {
        heapRanges.resize_uninitialized(size_t(count));
        ranges = heapRanges.data();
    }
    int rangeCount = 0;
    int primitives = 0;
    int vertices = 0;
    const size_t subMeshCount = mesh.GetSubMeshCount();
    for (int i = 0; i < count; ++i)
    {
        const DrawBuffersRange range =
            mesh.GetSubMeshDrawBuffersRange(ClampSubMeshIndex(items[i].subsetIndex, subMeshCount), nativeQuads);
        primitives += GetPrimitiveCount(range.topology, int(range.indexCount));
        vertices += int(range.vertexCount);
        if (rangeCount == 0 || !JoinFollowingRange(ranges[rangeCount - 1], range))
            ranges[rangeCount++] = range;
    }
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, ranges, rangeCount,
                       buffers.vertexDecl, channels);
    device.AddStaticBatchStats(primitives, vertices, count);
    return true;
}

// --- Dynamic batches ---

struct DynamicRun
{
    int end;
    uint32_t vertices;
    uint32_t indices;
};

// Whether the entry at the cursor may open a dynamic batch.
bool MayOpenDynamicBatch(const RenderMultipleMeshItem& item, const BatchEntryMesh& entry, const SubMesh& subMesh,
                         uint32_t batchChannels, MeshChecks& checks)
{
    return !IsMirrored(item) && !entry.additionalStreams && subMesh.indexCount < kDynamicBatchIndexLimit &&
           subMesh.topology != kPrimitiveLineStrip &&
           CanDynamicBatchMesh(batchChannels, subMesh.vertexCount, *entry.mesh) &&
           checks.IsBatchable(*entry.mesh, subMesh);
}

// The end and totals of the dynamic batch that starts at `start`: plain meshes of the same
// topology and channels, each small enough, within the batch's vertex and index limits.
DynamicRun ExtendDynamicRun(const RenderMultipleMeshData& data, int start, const Mesh& firstMesh,
                            const SubMesh& firstSubMesh, uint32_t batchChannels, MeshChecks& checks)
{
    const uint32_t channelMask = firstMesh.GetAvailableChannels() & batchChannels;
    DynamicRun run{start + 1, firstSubMesh.vertexCount, RunIndexCount(firstSubMesh, true)};
    for (; run.end < data.count; ++run.end)
    {
        const RenderMultipleMeshItem& item = data.items[run.end];
        if (IsMirrored(item))
            break;
        const BatchEntryMesh entry = ResolveBatchEntryMesh(item.renderer);
        if (entry.mesh == nullptr || entry.staticBatchID != 0 || entry.additionalStreams)
            break;
        const SubMesh* subMesh = EntrySubMesh(*entry.mesh, item.subsetIndex);
        if (subMesh == nullptr || subMesh->topology != firstSubMesh.topology ||
            !CanDynamicBatchMesh(batchChannels, subMesh->vertexCount, *entry.mesh))
            break;
        const uint32_t indexCount = RunIndexCount(*subMesh, false);
        if (run.vertices + subMesh->vertexCount > kDynamicBatchVertexLimit ||
            run.indices + indexCount > kDynamicBatchIndexLimit)
            break;
        // Same channels in the same packed formats as the first mesh.
        if ((entry.mesh->GetAvailableChannels() & batchChannels) != channelMask ||
            !checks.HasVertexBuffer(*entry.mesh) || !checks.IsBatchable(*entry.mesh, *subMesh))
            break;
        run.vertices += subMesh->vertexCount;
        run.indices += indexCount;
    }
    return run;
}

// One dynamic batch of the entries; false (nothing drawn) for fewer than two.
bool DrawDynamicBatch(GfxDevice& device, const RenderMultipleMeshItem* items, int count, const DynamicRun& run,
                      const ChannelAssigns& channels, uint32_t channelMask, GfxPrimitiveType topology)
{
    if (count < 2)
        return false;
    const uint32_t source = channels.GetSourceMap();
    int flags = 0;
    // A pass that reads colour from a mesh without it gets white where the device supplies a
    // default colour stream to single draws.
    if ((source & kColorBit) && !(channelMask & kColorBit) && (GetGraphicsCaps().defaultStreamChannels & kColorBit))
        flags |= kBatchWhiteColor;
    VertexDeclaration* declaration = device.GetVertexDeclaration(VertexChannelsLayout::FromChannelMask(channelMask));
    device.BeginDynamicBatching(channels, channelMask, GetVertexStride(channelMask), declaration, int(run.vertices),
                                int(run.indices), topology);
    for (int i = 0; i < count; ++i)
    {
        const RenderMultipleMeshItem& item = items[i];
        Mesh* mesh = ResolveBatchEntryMesh(item.renderer).mesh;
        if (mesh == nullptr)
            continue;
        const SubMesh& subMesh = *EntrySubMesh(*mesh, item.subsetIndex);
        int entryFlags = flags;
        if ((item.transformType & kScaleNonUniform) && (source & kNormalBit))
            entryFlags |= kBatchInverseTransposeNormals;
        const VertexData& vertexData = mesh->GetVertexData();
        VertexBufferData vertices;
        vertices.data = vertexData.GetDataPtr() + vertexData.GetStream(0).offset;
        vertices.channelMask = vertexData.GetChannelMask();
        vertices.stride = vertexData.GetStream(0).stride;
        vertices.vertexCount = vertexData.GetVertexCount();
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh->GetIndexBuffer().data() + subMesh.firstByte);
        device.DynamicBatchMesh(item.matrix, vertices, int(subMesh.firstVertex), int(subMesh.vertexCount), indices,
                                int(subMesh.indexCount), entryFlags);
        // The device may read the geometry later (on its render thread): it holds a reference
        // until then.
        MeshGeometry& geometry = mesh->GetGeometry();
        geometry.AddReference();
        device.ReleaseSharedMeshData(&geometry);
    }
    device.EndDynamicBatching(0);
    return true;
}

// --- Single draws ---

void DrawEntriesOneByOne(GfxDevice& device, const RenderMultipleMeshItem* items, int count,
                         const ChannelAssigns& channels)
{
    for (int i = 0; i < count; ++i)
    {
        const RenderMultipleMeshItem& item = items[i];
        const BatchEntryMesh entry = ResolveBatchEntryMesh(item.renderer);
        if (entry.mesh == nullptr || entry.mesh->GetSubMeshCount() == 0)
            continue;
        Mesh* additional = entry.additionalStreams ? GetMeshRendererAdditionalStreams(*item.renderer) : nullptr;
        const MeshBuffers buffers = entry.mesh->GetMeshBuffers(channels.GetSourceMap(), additional);
        if (buffers.streamCount == 0 || buffers.streams[0].buffer == nullptr)
            continue;
        if (item.renderer->GetCustomProperties() != nullptr)
            device.SetMaterialProperties(*item.renderer->GetCustomProperties());
        ApplyObjectWorldMatrix(device, item.matrix, item.transformType);
        DrawMeshSubMeshBuffers(device, channels, *entry.mesh, buffers, item.subsetIndex);
    }
}
} // namespace

uint32_t GetDynamicBatchChannelMask(uint32_t sourceChannels)
{
    const uint32_t filled = sourceChannels & kFilledChannels;
    if (filled == 0)
        return sourceChannels;
    const int lowest = std::countr_zero(filled);
    const int highest = 31 - std::countl_zero(filled);
    const uint32_t span = ((2u << highest) - 1u) & ~((1u << lowest) - 1u);
    return sourceChannels | span;
}

bool CanDynamicBatchMesh(uint32_t channelMask, uint32_t vertexCount, const Mesh& mesh)
{
    if (!mesh.HasVertexData() || vertexCount > kMeshDynamicBatchVertexLimit)
        return false;
    return uint64_t(vertexCount) * uint64_t(std::popcount(channelMask)) <= kDynamicBatchMeshChannelLimit;
}

void RenderMultipleMeshes(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    if (data.items == nullptr || data.count <= 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const BaseRenderer* firstRenderer = data.items[0].renderer;
    if (firstRenderer != nullptr && firstRenderer->GetCustomProperties() != nullptr)
        device.SetMaterialProperties(*firstRenderer->GetCustomProperties());
    const uint32_t sourceChannels = channels.GetSourceMap();
    const uint32_t batchChannels = GetDynamicBatchChannelMask(sourceChannels);
    MeshChecks checks(sourceChannels);
    int cursor = 0;
    while (cursor < data.count)
    {
        const RenderMultipleMeshItem& item = data.items[cursor];
        const BatchEntryMesh entry = ResolveBatchEntryMesh(item.renderer);
        const SubMesh* subMesh = entry.mesh != nullptr ? EntrySubMesh(*entry.mesh, item.subsetIndex) : nullptr;
        if (subMesh == nullptr)
        {
            ++cursor;
            continue;
        }
        const MeshBuffers buffers = entry.mesh->GetMeshBuffers(sourceChannels);
        if (buffers.streamCount == 0 || buffers.streams[0].buffer == nullptr)
        {
            ++cursor;
            continue;
        }
        int end = cursor + 1;
        if (entry.staticBatchID != 0)
        {
            end = ExtendStaticRun(data, cursor, entry, *subMesh);
            if (DrawStaticBatch(device, *entry.mesh, buffers, data.items + cursor, end - cursor, channels))
            {
                cursor = end;
                continue;
            }
        }
        else if (data.allowDynamicBatching && MayOpenDynamicBatch(item, entry, *subMesh, batchChannels, checks))
        {
            const DynamicRun run = ExtendDynamicRun(data, cursor, *entry.mesh, *subMesh, batchChannels, checks);
            end = run.end;
            if (run.vertices == 0 || run.indices == 0)
            {
                cursor = end;
                continue;
            }
            const uint32_t channelMask = entry.mesh->GetAvailableChannels() & batchChannels;
            if (DrawDynamicBatch(device, data.items + cursor, end - cursor, run, channels, channelMask,
                                 GfxPrimitiveType(subMesh->topology)))
            {
                cursor = end;
                continue;
            }
        }
        DrawEntriesOneByOne(device, data.items + cursor, end - cursor, channels);
        cursor = end;
    }
}
