#pragma once
// TerrainRenderer: the heightmap patches of one terrain for one camera. It keeps the patch
// quadtree of the terrain's asset at the terrain's position, chooses the drawn patches for the
// camera in each culling pass (PatchQuadTree.h) and is linked to the renderers of neighbouring
// terrains for the same camera, so that patches meet without cracks across terrain borders.
// Drawing: each render step compares every patch's state with the last step's, gives back the
// buffers of patches no longer drawn and queues one patch renderer per drawn patch with the
// camera (PatchRenderer.h), which draws it with the device buffers kept here (PatchBuffers.h);
// a patch's vertices are filled when it becomes drawn, when its heights changed or when its
// buffer was lost. Every queued patch carries the terrain's lightmaps (TerrainLightmaps.h), so a
// terrain with a realtime lightmap is drawn with its bounced light. The asset is held by instance
// ID and found again when used: an asset that went away leaves the renderer with nothing to
// choose or draw. Patch renderers hold it weakly, so a renderer destroyed before its camera draws
// leaves them drawing nothing.
#include <memory>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/PatchBuffers.h"
#include "Runtime/Terrain/PatchQuadTree.h"
#include "Runtime/Terrain/TerrainLightmaps.h"

class Camera;
class ChannelAssigns;
class TerrainData;
class VertexBuffer;

// The materials the drawn patches are queued with: near patches once per splat pass (in pass
// order), far ones with the base-map material. A patch without a material is not queued.
struct PatchMaterials
{
    std::vector<PPtr<Kavri::Material>> nearPasses;
    PPtr<Kavri::Material> baseMap;
};

class TerrainRenderer : public std::enable_shared_from_this<TerrainRenderer>
{
public:
    TerrainRenderer(int terrainDataID, const Vector3f& terrainPosition);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    // Chooses the drawn patches for the camera: maximumLOD and pixelError as the terrain's
    // settings give them, baseMapDistance the distance within which patches are near.
    void ComputeLevelOfDetail(const Camera& camera, int maximumLOD, float pixelError, float baseMapDistance);
    void SetNeighborRenderers(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right,
                              TerrainRenderer* bottom);
    void EnforceNeighborConstraint() { m_QuadTree.EnforceNeighborConstraint(); }
    // The renderer has patches: its asset resolved when it was last built.
    bool HasPatches() const { return !m_QuadTree.GetNodes().empty(); }

    // Queues the drawn patches with the camera, drawn with the materials; releases the buffers
    // of patches no longer drawn.
    void RenderPatches(Camera& camera, int layer, bool castShadows, const PatchMaterials& materials);
    // The terrain's lightmaps, given to every patch queued from now on.
    void SetLightmaps(const TerrainLightmaps& lightmaps) { m_Lightmaps = lightmaps; }
    // Draws one queued patch (its vertices and indices brought up to date first).
    void DrawPatch(int patchIndex, const ChannelAssigns& channels);
    // Gives every buffer back to the device; the next draws make what they need again.
    void ReleaseBuffers();
    const PatchBuffers& GetBuffers() const { return m_Buffers; }

    // After heights, resolution or size changed: the quadtree is built again from the asset.
    void ReloadAll();
    // After a delayed height edit was completed: errors and bounds are read again.
    void ReloadPrecomputedError();
    void ReloadBounds();

    TerrainPatches::PatchQuadTree& GetQuadTree() { return m_QuadTree; }
    int GetTerrainDataID() const { return m_TerrainDataID; }
    const Vector3f& GetTerrainPosition() const { return m_TerrainPosition; }

private:
    // What a patch holds of the device while it is drawn.
    struct PatchDrawState
    {
        VertexBuffer* vertices = nullptr;
        bool verticesDirty = true;
        AABB localBounds;
    };

    TerrainData* ResolveTerrainData() const;
    void RenderStep(int patchIndex);
    void QueuePatch(int patchIndex);
    void ReleasePatch(int patchIndex);
    void ReleaseSubtree(int patchIndex);
    void ForEachChild(const TerrainPatches::PatchNode& node, void (TerrainRenderer::*step)(int));
    bool FillVertices(int patchIndex);

    int m_TerrainDataID;
    Vector3f m_TerrainPosition;
    TerrainPatches::PatchQuadTree m_QuadTree;
    // The neighbours' assets as the last culling pass linked them (left, top, right, bottom; 0
    // for none), whose heights the normals along the borders read.
    int m_NeighborDataIDs[4] = {0, 0, 0, 0};
    std::vector<PatchDrawState> m_DrawStates; // by patch index, beside the quadtree's nodes
    PatchBuffers m_Buffers;
    TerrainLightmaps m_Lightmaps;
    // The current render step's camera and drawing settings.
    Camera* m_Camera = nullptr;
    int m_Layer = 0;
    bool m_CastShadows = true;
    const PatchMaterials* m_Materials = nullptr;
};
