/*
 * Keeps one terrain's patch quadtree in step with its heightmap and passes it the camera and the
 * neighbours' trees. The asset is looked up by ID on each reload, and a partial reload does
 * nothing when it is gone. Both partial reloads turn into ReloadAll when the heightmap's grid no
 * longer matches the tree, so node indices always belong to the grid being read.
 */
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Terrain/TerrainData.h"

TerrainRenderer::TerrainRenderer(int terrainDataID, const Vector3f& terrainPosition)
    : m_TerrainDataID(terrainDataID), m_TerrainPosition(terrainPosition)
{
    ReloadAll();
}

TerrainData* TerrainRenderer::ResolveTerrainData() const { return PPtr<TerrainData>(m_TerrainDataID); }

TerrainRenderer::~TerrainRenderer() { ReleaseBuffers(); }

void TerrainRenderer::ReloadAll()
{
    // The grid may have another size: every patch starts again undrawn, its buffer freed.
    for (PatchDrawState& draw : m_DrawStates)
        m_Buffers.GiveBackVertexBuffer(draw.vertices);
    m_DrawStates.clear();
    m_QuadTree.ResetStates();
    if (const TerrainData* data = ResolveTerrainData())
        m_QuadTree.Build(data->GetHeightmap(), m_TerrainPosition);
}

void TerrainRenderer::ReloadPrecomputedError()
{
    const TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return;
    // A grid of another size since the tree was built is a new tree, never a stale one read
    // with the new grid's indices.
    if (!m_QuadTree.MatchesGrid(data->GetHeightmap()))
        return ReloadAll();
    m_QuadTree.ReloadErrors(data->GetHeightmap());
    // Vertices are only marked here; the buffers stay and are refilled later. ReloadBounds leaves
    // the marks alone, as it rereads nothing but bounds.
    for (PatchDrawState& draw : m_DrawStates)
        draw.verticesDirty = true;
}

void TerrainRenderer::ReloadBounds()
{
    const TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return;
    if (!m_QuadTree.MatchesGrid(data->GetHeightmap()))
        return ReloadAll();
    m_QuadTree.ReloadBounds(data->GetHeightmap(), m_TerrainPosition);
}

void TerrainRenderer::ComputeLevelOfDetail(const Camera& camera, int maximumLOD, float pixelError,
                                           float baseMapDistance)
{
    if (!HasPatches())
        return;
    const float pixelHeight = camera.GetCameraRect(true).height;
    const float splitFactor =
        TerrainPatches::ComputeSplitFactor(camera.GetNear(), camera.GetFov(), pixelHeight, pixelError);
    // The camera's near plane, field of view and pixel height and the allowed pixel error are
    // reduced to one split factor, so the tree itself needs only the camera's position.
    m_QuadTree.ComputeLevelOfDetail(camera.GetPosition(), maximumLOD, splitFactor, baseMapDistance);
}

void TerrainRenderer::SetNeighborRenderers(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right,
                                           TerrainRenderer* bottom)
{
    const auto tree = [](TerrainRenderer* renderer) {
        // A neighbour without patches is linked as none, since its tree has no nodes to compare
        // with.
        return renderer != nullptr && renderer->HasPatches() ? &renderer->m_QuadTree : nullptr;
    };
    m_QuadTree.SetNeighbors(tree(left), tree(top), tree(right), tree(bottom));
    const TerrainRenderer* neighbors[4] = {left, top, right, bottom};
    // The asset ID is recorded even for a neighbour without patches, unlike the tree link above.
    for (int side = 0; side < 4; ++side)
        m_NeighborDataIDs[side] = neighbors[side] != nullptr ? neighbors[side]->m_TerrainDataID : 0;
}
