/*
 * Chooses which patches of the quadtree are drawn and which of their edges need stitching.
 * ComputeLevelOfDetail stores the camera values and walks down from the root, marking nodes split
 * or drawn; EnforceNeighborConstraint then visits the drawn nodes and opens patches that are too
 * coarse, here or in linked trees. That second pass reuses the stored camera values, so linked
 * trees must have chosen their levels first. ComputeEdgeMask reads the final states and belongs
 * after both.
 */
#include "Runtime/Terrain/PatchQuadTree.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/HeightmapLayout.h"
#include "Runtime/Terrain/PatchIndexLayouts.h"

namespace TerrainPatches
{
namespace
{
constexpr float kPi = 3.1415927f;

// The gap between a point and an interval, squared: with extent 5, a delta of 7 or -7 gives 4, and
// a delta inside the interval gives 0.
float SquaredDistanceOnAxis(float delta, float extent)
{
    if (delta < -extent)
        return (delta + extent) * (delta + extent);
    if (delta > extent)
        return (delta - extent) * (delta - extent);
    return 0;
}
} // namespace

float ComputeSplitFactor(float nearClip, float fieldOfViewDegrees, float pixelHeight, float pixelError)
{
    const float halfAngle = ((fieldOfViewDegrees * 0.5f) / 360.0f) * 2.0f * kPi;
    // At 90 degrees, 1000 rows and a pixel error of 5 this is 1 / (10 / 1000) = 100, so a height
    // error of 2 makes a patch split up to 200 units away.
    return (nearClip / std::fabs(nearClip * std::tan(halfAngle))) / (2.0f * pixelError / pixelHeight);
}

void PatchQuadTree::Build(const Heightmap& heightmap, const Vector3f& terrainPosition)
{
    // Set before the loops, since GetNode turns coordinates into an index with m_Levels; the
    // reloads below then rely on each node's x, y and level.
    m_Levels = heightmap.GetLevels();
    m_Nodes.resize(static_cast<size_t>(PatchCount(m_Levels)));
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int perSide = PatchesPerSide(level, m_Levels);
        for (int y = 0; y < perSide; ++y)
            for (int x = 0; x < perSide; ++x)
            {
                PatchNode& node = GetNode(x, y, level);
                node.x = x;
                node.y = y;
                node.level = level;
            }
    }
    ReloadErrors(heightmap);
    ReloadBounds(heightmap, terrainPosition);
}

void PatchQuadTree::ReloadErrors(const Heightmap& heightmap)
{
    for (PatchNode& node : m_Nodes)
        node.error = heightmap.GetPrecomputedError(node.x, node.y, node.level);
}

bool PatchQuadTree::MatchesGrid(const Heightmap& heightmap) const
{
    return m_Levels == heightmap.GetLevels() && m_Nodes.size() == static_cast<size_t>(PatchCount(m_Levels));
}

void PatchQuadTree::ResetStates()
{
    for (PatchNode& node : m_Nodes)
        node.state = node.previousState = kPatchNone;
}

void PatchQuadTree::ReloadBounds(const Heightmap& heightmap, const Vector3f& terrainPosition)
{
    for (PatchNode& node : m_Nodes)
    {
        const AABB local = heightmap.GetPatchBounds(node.x, node.y, node.level);
        node.worldBounds = AABB(local.GetCenter() + terrainPosition, local.GetExtent());
    }
}

// Keeps plain pointers that are not owned: a linked tree must be built and must outlive the link,
// because FindNode reads it and enforcement may split its nodes.
void PatchQuadTree::SetNeighbors(PatchQuadTree* left, PatchQuadTree* top, PatchQuadTree* right, PatchQuadTree* bottom)
{
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
}

PatchNode& PatchQuadTree::GetNode(int x, int y, int level) { return m_Nodes[PatchIndex(x, y, level, m_Levels)]; }

float PatchQuadTree::SquaredDistanceToCamera(const PatchNode& node) const
{
    const Vector3f delta = m_CameraPosition - node.worldBounds.GetCenter();
    const Vector3f& extent = node.worldBounds.GetExtent();
    return SquaredDistanceOnAxis(delta.x, extent.x) + SquaredDistanceOnAxis(delta.y, extent.y) +
           SquaredDistanceOnAxis(delta.z, extent.z);
}

void PatchQuadTree::ComputeLevelOfDetail(const Vector3f& cameraPosition, int maximumLOD, float splitFactor,
                                         float baseMapDistance)
{
    if (m_Nodes.empty())
        return;
    // Clamped to an existing level so that ChooseLevel stops: with m_Levels 4, a maximumLOD of 6
    // becomes 4 and only the root is drawn.
    m_MaximumLODLevel = maximumLOD < 0 ? 0 : std::min(maximumLOD, m_Levels);
    m_CameraPosition = cameraPosition;
    m_SplitFactor = splitFactor;
    m_BaseMapDistanceSquared = baseMapDistance * baseMapDistance;
    ChooseLevel(GetRoot());
}

void PatchQuadTree::MarkDrawn(PatchNode& node)
{
    node.state = kPatchDrawn;
    node.nearCamera = SquaredDistanceToCamera(node) < m_BaseMapDistanceSquared;
    ClearDescendants(node);
}

void PatchQuadTree::ChooseLevel(PatchNode& node)
{
    const float distanceSquared = SquaredDistanceToCamera(node);
    // The comparison below is strict, so a patch whose box holds the camera, at distance 0, splits
    // down to the maximum level even with error 0.
    const float visibleError = node.error * m_SplitFactor;
    // A drawn error smaller than the allowed pixels, seen from the patch's nearest point, is
    // invisible: the patch is drawn as it is. +inf errors always split.
    if (distanceSquared > visibleError * visibleError || node.level == m_MaximumLODLevel)
    {
        MarkDrawn(node);
        return;
    }
    node.state = kPatchSplit;
    const int x = 2 * node.x, y = 2 * node.y, level = node.level - 1;
    ChooseLevel(GetNode(x, y, level));
    ChooseLevel(GetNode(x + 1, y, level));
    ChooseLevel(GetNode(x, y + 1, level));
    ChooseLevel(GetNode(x + 1, y + 1, level));
}

void PatchQuadTree::ClearDescendants(const PatchNode& node)
{
    if (node.level == 0)
        return;
    const int x = 2 * node.x, y = 2 * node.y, level = node.level - 1;
    const int children[4][2] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
    for (const auto& child : children)
    {
        PatchNode& descendant = GetNode(child[0], child[1], level);
        // An undrawn child has no active descendants, so the walk can stop here instead of
        // visiting the whole subtree.
        if (descendant.state == kPatchNone)
            continue;
        descendant.state = kPatchNone;
        ClearDescendants(descendant);
    }
}

PatchNode* PatchQuadTree::FindNode(int x, int y, int level, PatchQuadTree** owner)
{
    if (level < 0 || level > m_Levels)
        return nullptr;
    const int perSide = PatchesPerSide(level, m_Levels);
    PatchQuadTree* tree = this;
    // At most one step into a neighbour's tree, whose grid may have another size.
    if (x == -1 && m_Left != nullptr)
        tree = m_Left, x = PatchesPerSide(level, m_Left->m_Levels) - 1;
    else if (x == perSide && m_Right != nullptr)
        tree = m_Right, x = 0;
    else if (y == perSide && m_Top != nullptr)
        tree = m_Top, y = 0;
    else if (y == -1 && m_Bottom != nullptr)
        tree = m_Bottom, y = PatchesPerSide(level, m_Bottom->m_Levels) - 1;
    // A smaller neighbouring terrain may lack this level altogether; the edge then counts as
    // having no neighbour.
    if (level > tree->m_Levels)
        return nullptr;
    const int treeSide = PatchesPerSide(level, tree->m_Levels);
    // Also catches an edge with no linked tree, where x or y is still -1 or perSide, and diagonal
    // steps.
    if (x < 0 || y < 0 || x >= treeSide || y >= treeSide)
        return nullptr;
    if (owner != nullptr)
        *owner = tree;
    return &tree->GetNode(x, y, level);
}

void PatchQuadTree::EnforceNeighborConstraint()
{
    if (!m_Nodes.empty())
        EnforceFrom(GetRoot());
}

void PatchQuadTree::EnforceFrom(PatchNode& node)
{
    if (node.state == kPatchNone)
        return;
    if (node.state == kPatchSplit)
    {
        const int x = 2 * node.x, y = 2 * node.y, level = node.level - 1;
        EnforceFrom(GetNode(x, y, level));
        EnforceFrom(GetNode(x + 1, y, level));
        EnforceFrom(GetNode(x, y + 1, level));
        EnforceFrom(GetNode(x + 1, y + 1, level));
        return;
    }
    const int around[4][2] = {{node.x - 1, node.y}, {node.x + 1, node.y}, {node.x, node.y + 1}, {node.x, node.y - 1}};
    for (const auto& position : around)
    {
        PatchQuadTree* owner = nullptr;
        PatchNode* neighbour = FindNode(position[0], position[1], node.level, &owner);
        // A neighbour that is drawn or split is as fine or finer, and a finer one checks this edge
        // when its own side is enforced. A covered root has no parent to test.
        if (neighbour == nullptr || neighbour->state != kPatchNone || neighbour->level == owner->m_Levels)
            continue;
        PatchNode& parent = owner->GetNode(neighbour->x / 2, neighbour->y / 2, neighbour->level + 1);
        // An undrawn parent means the cover is at least two levels coarser: beside a drawn node at
        // level 0, the parent at level 1 must become drawn.
        if (parent.state == kPatchNone)
            owner->ForceDrawn(parent);
    }
}

void PatchQuadTree::ForceDrawn(PatchNode& node)
{
    // The node is covered by a drawn ancestor: that ancestor's parent chain is opened down to the
    // node's parent, which is split so that the node itself becomes drawn. A root covered by
    // nothing (a tree whose level of detail was not chosen this pass) has nothing to open.
    if (node.level >= m_Levels)
        return;
    PatchNode& parent = GetNode(node.x / 2, node.y / 2, node.level + 1);
    // With level 3 drawn and a level 1 node wanted, the recursion first splits level 3 into level
    // 2 nodes, then this call splits the level 2 parent.
    if (parent.state == kPatchNone)
        ForceDrawn(parent);
    if (parent.state != kPatchDrawn)
        return;
    const int x = 2 * parent.x, y = 2 * parent.y, level = parent.level - 1;
    PatchNode* children[4] = {&GetNode(x, y, level), &GetNode(x + 1, y, level), &GetNode(x, y + 1, level),
                              &GetNode(x + 1, y + 1, level)};
    for (PatchNode* child : children)
        MarkDrawn(*child);
    // The new children are one level finer than the patch they replace, so their own neighbours
    // may now be too coarse; the splitting can spread across trees.
    for (PatchNode* child : children)
        EnforceFrom(*child);
    parent.state = kPatchSplit;
}

int PatchQuadTree::ComputeEdgeMask(const PatchNode& node)
{
    const int around[4][2] = {{node.x - 1, node.y}, {node.x + 1, node.y}, {node.x, node.y + 1}, {node.x, node.y - 1}};
    const int bits[4] = {kPatchEdgeLeft, kPatchEdgeRight, kPatchEdgeTop, kPatchEdgeBottom};
    int mask = 0;
    for (int side = 0; side < 4; ++side)
    {
        const PatchNode* neighbour = FindNode(around[side][0], around[side][1], node.level);
        // Undrawn means covered by a coarser patch, exactly one level up once the constraint
        // holds. A coarser patch on the left alone gives 2 + 4 + 8 = 14.
        if (neighbour == nullptr || neighbour->state != kPatchNone)
            mask |= bits[side];
    }
    return mask;
}
} // namespace TerrainPatches
