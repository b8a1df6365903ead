#pragma once
// The level-of-detail choice of one terrain for one camera: a node per heightmap patch (in patch
// index order, the root last, HeightmapLayout.h), each drawn, split into its four children, or
// covered by an ancestor. A patch is drawn when its height error, seen from its nearest point,
// covers fewer pixels than the terrain's pixel error allows (or at the coarsest level the
// maximum-LOD setting permits); then neighbours, also those of neighbouring terrains' trees for
// the same camera, are refined until adjacent drawn patches differ by at most one level, and
// each drawn patch gets the edge mask of the index layout that stitches it to coarser
// neighbours (PatchIndexLayouts.h).
//
// Invariants after ComputeLevelOfDetail and EnforceNeighborConstraint: the drawn nodes cover the
// terrain once; a node's descendants are all kNone unless it is split; two drawn nodes sharing an
// edge differ by at most one level.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Heightmap;

namespace TerrainPatches
{
enum PatchState : uint8_t
{
    kPatchNone = 0,  // drawn by an ancestor, or not at all
    kPatchSplit = 1, // drawn by its four children
    kPatchDrawn = 2
};

struct PatchNode
{
    AABB worldBounds; // the patch's bounds plus the terrain position
    float error = 1;  // world height error of drawing the patch at its level; +inf: not computed
    PatchState state = kPatchNone;
    PatchState previousState = kPatchNone; // the state of the last render step
    bool nearCamera = false;               // within the base-map distance: drawn with the splat materials
    int8_t edgeMask = -1;                  // the layout last drawn; -1 before the first draw
    int x = 0, y = 0, level = 0;           // y runs along z
};

// The pixels per world unit of height error at unit distance, for a camera whose vertical field
// of view is fieldOfViewDegrees, drawing pixelHeight rows: H / (2 x e x tan(fov / 2)) for the
// pixel error e, written so that the near clip distance cancels out when it is positive.
float ComputeSplitFactor(float nearClip, float fieldOfViewDegrees, float pixelHeight, float pixelError);

class PatchQuadTree
{
public:
    // Makes a node per patch of the heightmap, with its error and world bounds; nodes that
    // existed keep their states.
    void Build(const Heightmap& heightmap, const Vector3f& terrainPosition);
    void ReloadErrors(const Heightmap& heightmap);
    // The tree was built for a grid of the heightmap's size.
    bool MatchesGrid(const Heightmap& heightmap) const;
    // Every node undrawn, in this and in the last step.
    void ResetStates();
    void ReloadBounds(const Heightmap& heightmap, const Vector3f& terrainPosition);

    // The neighbouring terrains' trees for the same camera (null: none on that side).
    void SetNeighbors(PatchQuadTree* left, PatchQuadTree* top, PatchQuadTree* right, PatchQuadTree* bottom);

    // Chooses the drawn patches for a camera at cameraPosition. No patch finer than level
    // maximumLOD is drawn (below 0: every level may be drawn; L and above: the root alone);
    // patches nearer than baseMapDistance are marked near.
    void ComputeLevelOfDetail(const Vector3f& cameraPosition, int maximumLOD, float splitFactor, float baseMapDistance);
    // Splits coarser patches, here or in a neighbour's tree, until adjacent drawn patches differ by
    // at most one level. Run after every tree of the pass chose its level of detail.
    void EnforceNeighborConstraint();

    // The node of patch (x, y) at the level, stepping once into a neighbour's tree when the
    // coordinates lie just past an edge; null when there is none. owner receives the tree.
    PatchNode* FindNode(int x, int y, int level, PatchQuadTree** owner = nullptr);
    // The edge mask of a drawn node: bit set where the neighbour is of the same level or finer or
    // absent, clear where it is drawn coarser (the edge must be stitched).
    int ComputeEdgeMask(const PatchNode& node);

    int GetLevels() const { return m_Levels; }
    std::vector<PatchNode>& GetNodes() { return m_Nodes; }
    const std::vector<PatchNode>& GetNodes() const { return m_Nodes; }
    PatchNode& GetRoot() { return m_Nodes.back(); }
    PatchNode& GetNode(int x, int y, int level);

private:
    void ChooseLevel(PatchNode& node);
    void MarkDrawn(PatchNode& node);
    void ClearDescendants(const PatchNode& node);
    void EnforceFrom(PatchNode& node);
    void ForceDrawn(PatchNode& node);
    float SquaredDistanceToCamera(const PatchNode& node) const;

    std::vector<PatchNode> m_Nodes;
    int m_Levels = 0;
    PatchQuadTree* m_Left = nullptr;
    PatchQuadTree* m_Top = nullptr;
    PatchQuadTree* m_Right = nullptr;
    PatchQuadTree* m_Bottom = nullptr;
    // The current pass's camera.
    Vector3f m_CameraPosition;
    int m_MaximumLODLevel = 0;
    float m_SplitFactor = 0;
    float m_BaseMapDistanceSquared = 0;
};
} // namespace TerrainPatches
