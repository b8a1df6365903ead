// The terrain renderer's render step and patch drawing: which patches hold buffers, what is
// queued with the camera, and how a queued patch reaches the device.
#include <cmath>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxBuffers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Terrain/HeightmapLayout.h"
#include "Runtime/Terrain/PatchIndexLayouts.h"
#include "Runtime/Terrain/PatchRenderer.h"
#include "Runtime/Terrain/PatchVertex.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"

using namespace TerrainPatches;

// Runs one render step for a camera. The draw states are sized to the node list first, because the
// steps index them by patch number. The walk starts at the last node and descends from there.
// Camera and materials are only borrowed: QueuePatch reads both pointers during the walk, and they
// are cleared once it returns.
void TerrainRenderer::RenderPatches(Camera& camera, int layer, bool castShadows, const PatchMaterials& materials)
{
    if (!HasPatches())
        return;
    m_DrawStates.resize(m_QuadTree.GetNodes().size());
    m_Camera = &camera;
    m_Layer = layer;
    m_CastShadows = castShadows;
    m_Materials = &materials;
    RenderStep(static_cast<int>(m_QuadTree.GetNodes().size()) - 1);
    m_Camera = nullptr;
    m_Materials = nullptr;
}

// Calls the step on the four nodes one level down that cover this one; level 0 has none. Node (1,
// 2) on level 1 leads to (2, 4), (3, 4), (2, 5) and (3, 5) on level 0.
void TerrainRenderer::ForEachChild(const PatchNode& node, void (TerrainRenderer::*step)(int))
{
    if (node.level == 0)
        return;
    const int levels = m_QuadTree.GetLevels();
    const int x = 2 * node.x, y = 2 * node.y, level = node.level - 1;
    (this->*step)(PatchIndex(x, y, level, levels));
    (this->*step)(PatchIndex(x + 1, y, level, levels));
    (this->*step)(PatchIndex(x, y + 1, level, levels));
    (this->*step)(PatchIndex(x + 1, y + 1, level, levels));
}

// Compares a node's state with that of the last step so that patches no longer drawn give up their
// buffers. Split to drawn queues the node and releases its former children; drawn to split
// releases the node's own buffer and goes on below it. A node that is now neither releases what it
// or its children held.
void TerrainRenderer::RenderStep(int patchIndex)
{
    PatchNode& node = m_QuadTree.GetNodes()[patchIndex];
    const PatchState state = node.state, previous = node.previousState;
    if (state == kPatchDrawn)
    {
        QueuePatch(patchIndex);
        if (previous == kPatchSplit)
            ForEachChild(node, &TerrainRenderer::ReleaseSubtree);
    }
    else if (state == kPatchSplit)
    {
        if (previous == kPatchDrawn)
            ReleasePatch(patchIndex);
        ForEachChild(node, &TerrainRenderer::RenderStep);
    }
    else if (previous == kPatchSplit)
        ForEachChild(node, &TerrainRenderer::ReleaseSubtree);
    else if (previous == kPatchDrawn)
        ReleasePatch(patchIndex);
    // Stored last, because QueuePatch still needs the state of the step before.
    node.previousState = state;
}

// Marks outdated vertices and adds a renderer per material. No buffer is taken here; DrawPatch
// does that.
void TerrainRenderer::QueuePatch(int patchIndex)
{
    PatchNode& node = m_QuadTree.GetNodes()[patchIndex];
    PatchDrawState& draw = m_DrawStates[patchIndex];
    // A patch drawn in the last step keeps its vertices unless its heights are being edited.
    if (node.previousState != kPatchDrawn || std::isinf(node.error))
    {
        if (const TerrainData* data = ResolveTerrainData())
            draw.localBounds = data->GetHeightmap().GetPatchBounds(node.x, node.y, node.level);
        draw.verticesDirty = true;
    }
    // Recomputed on each queuing, even when the vertices are kept: DrawPatch picks the index
    // buffer by this mask, so a new mask needs no vertex refill.
    node.edgeMask = static_cast<int8_t>(m_QuadTree.ComputeEdgeMask(node));
    Matrix4x4f placement;
    placement.SetTranslate(m_TerrainPosition);
    // Only the first material of a patch casts its shadow: the added passes lie on the same surface.
    const auto queue = [&](PPtr<Kavri::Material> material, bool first) {
        if (material.IsNull())
            return;
        // Given a weak reference and a patch number, the renderer neither keeps this object alive
        // nor points into m_DrawStates, whose elements a resize may move.
        PatchRenderer* renderer = new PatchRenderer(weak_from_this(), patchIndex);
        renderer->Initialize(placement, draw.localBounds, material, m_Layer,
                             m_CastShadows && first ? kShadowCastingTwoSided : kShadowCastingOff, true);
        ApplyTerrainLightmaps(m_Lightmaps, *renderer);
        AddIntermediateRenderer(*renderer, m_Camera);
    };
    // The near passes name the same patch and so share one vertex buffer: the first draw fills it
    // and the later ones reuse it.
    if (node.nearCamera)
        for (size_t pass = 0; pass < m_Materials->nearPasses.size(); ++pass)
            queue(m_Materials->nearPasses[pass], pass == 0);
    else
        queue(m_Materials->baseMap, true);
}

// Resets the whole record, bounds included. The callers then move previousState off kPatchDrawn,
// which makes the next QueuePatch fetch the bounds again and mark the vertices dirty.
void TerrainRenderer::ReleasePatch(int patchIndex)
{
    PatchDrawState& draw = m_DrawStates[patchIndex];
    m_Buffers.GiveBackVertexBuffer(draw.vertices);
    draw = PatchDrawState();
}

// Follows previousState rather than state, since the buffers belong to the patches of the last
// step.
void TerrainRenderer::ReleaseSubtree(int patchIndex)
{
    PatchNode& node = m_QuadTree.GetNodes()[patchIndex];
    if (node.previousState == kPatchDrawn)
        ReleasePatch(patchIndex);
    else if (node.previousState == kPatchSplit)
        ForEachChild(node, &TerrainRenderer::ReleaseSubtree);
    node.previousState = kPatchNone;
}

// Builds the vertices on the stack and uploads them into the buffer, which the patch's draw state
// must already hold. Returns false without uploading when the terrain data does not resolve.
bool TerrainRenderer::FillVertices(int patchIndex)
{
    const TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return false;
    // A side with ID 0, or whose terrain data does not resolve, is passed on as null.
    const auto neighbor = [this](int side) -> const Heightmap* {
        const TerrainData* other = m_NeighborDataIDs[side] != 0 ? PPtr<TerrainData>(m_NeighborDataIDs[side]) : nullptr;
        return other != nullptr ? &other->GetHeightmap() : nullptr;
    };
    const Heightmap::Neighbors neighbors{neighbor(0), neighbor(1), neighbor(2), neighbor(3)};
    const PatchNode& node = m_QuadTree.GetNodes()[patchIndex];
    PatchVertex vertices[kPatchVertexCount];
    data->GetHeightmap().FillPatchVertices(node.x, node.y, node.level, neighbors, vertices);
    GetGfxDevice().UpdateVertexBuffer(*m_DrawStates[patchIndex].vertices, kGfxBufferModeStatic, sizeof(vertices),
                                      vertices);
    return true;
}

void TerrainRenderer::DrawPatch(int patchIndex, const ChannelAssigns& channels)
{
    // The sign is tested before the cast, which would turn a negative number into a huge one.
    if (patchIndex < 0 || static_cast<size_t>(patchIndex) >= m_DrawStates.size())
        return;
    GfxDevice& device = GetGfxDevice();
    PatchDrawState& draw = m_DrawStates[patchIndex];
    if (draw.vertices != nullptr && (draw.verticesDirty || draw.vertices->IsStorageLost()))
    {
        m_Buffers.GiveBackVertexBuffer(draw.vertices);
        // Cleared so that the block below takes a buffer and fills it.
        draw.vertices = nullptr;
    }
    if (draw.vertices == nullptr)
    {
        draw.vertices = m_Buffers.TakeVertexBuffer(device);
        if (draw.vertices == nullptr || !FillVertices(patchIndex))
            return;
        draw.verticesDirty = false;
    }
    uint32_t indexCount = 0;
    IndexBuffer* indices = m_Buffers.GetIndexBuffer(device, m_QuadTree.GetNodes()[patchIndex].edgeMask, indexCount);
    VertexStreamSource streams[2];
    streams[0].buffer = draw.vertices;
    streams[0].stride = sizeof(PatchVertex);
    int streamCount = 1;
    // Only a shader that reads vertex colour gets the second stream, which supplies white; the
    // call also sets that stream's stride.
    if ((channels.GetSourceMap() & (1u << kShaderChannelColor)) != 0)
    {
        streams[1].buffer = device.GetWhiteVertexColorBuffer(kPatchVertexCount, streams[1].stride);
        streamCount = 2;
    }
    DrawBuffersRange range;
    range.indexCount = indexCount;
    range.vertexCount = kPatchVertexCount;
    device.DrawBuffers(indices, streams, streamCount, &range, 1,
                       m_Buffers.GetDeclaration(device, channels.GetSourceMap()), channels);
}

// Keeps the bounds, unlike ReleasePatch: previousState is untouched here, so the next QueuePatch
// may not fetch them again. The next DrawPatch takes and fills new buffers.
void TerrainRenderer::ReleaseBuffers()
{
    for (PatchDrawState& draw : m_DrawStates)
    {
        m_Buffers.GiveBackVertexBuffer(draw.vertices);
        draw.vertices = nullptr;
        draw.verticesDirty = true;
    }
    // Comes after the loop, so that each vertex buffer is back before the shared store is
    // released.
    m_Buffers.Release();
}
