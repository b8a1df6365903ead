#pragma once
// TerrainRenderer: the heightmap patches of one terrain for one camera. It keeps the patch
// quadtree of the terrain's asset at the terrain's position, chooses the drawn patches for the
// camera in each culling pass (PatchQuadTree.h) and is linked to the renderers of neighbouring
// terrains for the same camera, so that patches meet without cracks across terrain borders.
// The asset is held by instance ID and found again when used: an asset that went away leaves
// the renderer with nothing to choose.
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Terrain/PatchQuadTree.h"

class Camera;
class TerrainData;

class TerrainRenderer
{
public:
    TerrainRenderer(int terrainDataID, const Vector3f& terrainPosition);

    // Chooses the drawn patches for the camera: maximumLOD and pixelError as the terrain's
    // settings give them, baseMapDistance the distance within which patches are near.
    void ComputeLevelOfDetail(const Camera& camera, int maximumLOD, float pixelError, float baseMapDistance);
    void SetNeighborRenderers(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right,
                              TerrainRenderer* bottom);
    void EnforceNeighborConstraint() { m_QuadTree.EnforceNeighborConstraint(); }
    // The renderer has patches: its asset resolved when it was last built.
    bool HasPatches() const { return !m_QuadTree.GetNodes().empty(); }

    // After heights, resolution or size changed: the quadtree is built again from the asset.
    void ReloadAll();
    // After a delayed height edit was completed: errors and bounds are read again.
    void ReloadPrecomputedError();
    void ReloadBounds();

    PatchQuadTree& GetQuadTree() { return m_QuadTree; }
    int GetTerrainDataID() const { return m_TerrainDataID; }
    const Vector3f& GetTerrainPosition() const { return m_TerrainPosition; }

private:
    TerrainData* ResolveTerrainData() const;

    int m_TerrainDataID;
    Vector3f m_TerrainPosition;
    PatchQuadTree m_QuadTree;
};
