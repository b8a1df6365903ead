/*
 * Sorts a terrain's mesh-kind trees into a binary tree of boxes and, for a viewpoint, decides how
 * those in reach are drawn. BuildPartition splits the trees recursively until leaves are small,
 * and InsertTree adds the database's last tree to a built partition. CullPartition walks the nodes
 * back to front and fills the result with whole leaves drawn as one billboard mesh, single
 * billboards and near trees. Leaf meshes are made when a leaf is first seen from afar, kept in the
 * node and dropped by an insertion. Distances are horizontal and squared.
 */
#include "Runtime/Terrain/TreePartition.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Terrain/TreeBillboardMesh.h"
#include "Runtime/Terrain/TreeDatabase.h"

namespace
{
constexpr int kTreeBillboardMeshHideFlags = 61;

// The direction billboards are sorted along for each sector: (column - 1, 0, 1 - row).
Vector3f SectorDirection(int sector) { return Vector3f(float(sector % 3 - 1), 0, float(1 - sector / 3)); }

// Needs at least one instance in the node, as the first foot seeds both boxes. Recursion ends at
// leafSize trees, or earlier where the feet can't be separated.
void SplitNode(TreePartitionNode& node, const TreePlacement& placement, int leafSize)
{
    const TreeDatabase& database = *node.m_Database;
    const Vector3f first = TreeFoot(database, node.m_Instances[0], placement);
    MinMaxAABB bounds(first, first);
    MinMaxAABB feet(first, first);
    for (int instance : node.m_Instances)
    {
        const AABB box = TreeWorldBox(database, instance, placement);
        bounds.Encapsulate(box.GetMin());
        bounds.Encapsulate(box.GetMax());
        feet.Encapsulate(TreeFoot(database, instance, placement));
    }
    // Set before any return, so leaves and inner nodes alike carry the box of all trees below
    // them.
    node.m_Bounds = AABB(bounds);
    if (int(node.m_Instances.size()) <= leafSize)
        return;
    const AABB footBox(feet);
    const Vector3f& extent = footBox.GetExtent();
    // Feet all on one vertical line can't be parted by an upright plane, so such a leaf may hold
    // more than leafSize trees.
    if (std::fabs(extent.x) <= 1e-6f && std::fabs(extent.z) <= 1e-6f)
        return;
    // The plane halves the longer horizontal side of the feet's box, not of the trees' boxes. With
    // feet at x 0 to 10 and z 0 to 4 the normal is (1, 0, 0) and the distance -5: a foot at x = 7
    // gives 2 and goes left, one at x = 5 gives 0 and goes right.
    node.m_PlaneNormal = extent.x > extent.z ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
    node.m_PlaneDistance = -Dot(node.m_PlaneNormal, footBox.GetCenter());
    dynamic_array<int> left(kMemTerrain), right(kMemTerrain);
    for (int instance : node.m_Instances)
    {
        const Vector3f foot = TreeFoot(database, instance, placement);
        (Dot(node.m_PlaneNormal, foot) + node.m_PlaneDistance > 0 ? left : right).push_back(instance);
    }
    if (left.empty() || right.empty())
        return;
    // From here on the trees are listed in the leaves alone; the inner node keeps its plane and
    // box.
    node.m_Instances.clear();
    node.m_Left = std::make_unique<TreePartitionNode>(*node.m_Database);
    node.m_Left->m_Instances.swap(left);
    node.m_Right = std::make_unique<TreePartitionNode>(*node.m_Database);
    node.m_Right->m_Instances.swap(right);
    SplitNode(*node.m_Left, placement, leafSize);
    SplitNode(*node.m_Right, placement, leafSize);
}

// State 0 makes CullPartition build a new mesh the next time the leaf is visible as a whole.
void DestroyLeafMesh(TreePartitionNode& node)
{
    if (node.m_Mesh != nullptr)
        DestroySingleObject(node.m_Mesh);
    node.m_Mesh = nullptr;
    node.m_MeshState = 0;
}

float HorizontalDistanceSq(const Vector3f& p, const AABB& box)
{
    const Vector3f low = box.GetMin(), high = box.GetMax();
    float sum = 0;
    for (int axis : {0, 2})
    {
        const float outside =
            p[axis] < low[axis] ? low[axis] - p[axis] : (p[axis] > high[axis] ? p[axis] - high[axis] : 0);
        sum += outside * outside;
    }
    return sum;
}
} // namespace

TreePartitionNode::TreePartitionNode(TreeDatabase& database)
    : m_Database(&database), m_Instances(kMemTerrain), m_Bounds(AABB::zero), m_PlaneNormal(0, 0, 0)
{
}

TreePartitionNode::~TreePartitionNode() { DestroyLeafMesh(*this); }

// Returns null when no tree has a mesh-kind prototype; trees whose prototype index is out of range
// are left out.
std::unique_ptr<TreePartitionNode> BuildPartition(TreeDatabase& database, const TreePlacement& placement, int leafSize)
{
    const std::vector<TreeInstance>& instances = database.GetInstances();
    const std::vector<TreeDatabase::Prototype>& records = database.GetPrototypes();
    auto root = std::make_unique<TreePartitionNode>(database);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const size_t kind = size_t(instances[i].index);
        if (kind < records.size() && records[kind].kind == kTreeKindMesh)
            root->m_Instances.push_back(int(i));
    }
    if (root->m_Instances.empty())
        return nullptr;
    SplitNode(*root, placement, leafSize);
    return root;
}

// Call after each single append to the database, since the tree taken is its last one. False means
// the tree is in no leaf, though on a full leaf the boxes on its path have already grown and the
// leaf's mesh is gone.
bool InsertTree(TreePartitionNode& root, const TreePlacement& placement, int leafSize)
{
    TreeDatabase& database = *root.m_Database;
    const int instance = database.GetTreeInstanceCount() - 1;
    if (instance < 0)
        return false;
    const AABB box = TreeWorldBox(database, instance, placement);
    const Vector3f foot = TreeFoot(database, instance, placement);
    TreePartitionNode* node = &root;
    for (;;)
    {
        // A new node's box is zero, so growing it would stretch the leaf to the origin.
        if (node->IsLeaf() && node->m_Instances.empty())
            break; // an empty leaf takes the tree's box as it is
        MinMaxAABB grown(node->m_Bounds);
        grown.Encapsulate(box.GetMin());
        grown.Encapsulate(box.GetMax());
        node->m_Bounds = AABB(grown);
        if (node->IsLeaf())
            break;
        // Must be the same test as in SplitNode, with ties going right.
        node = Dot(node->m_PlaneNormal, foot) + node->m_PlaneDistance > 0 ? node->m_Left.get() : node->m_Right.get();
    }
    // The old mesh lacks the new tree, so both it and its sort order are given up.
    node->m_LastSortCell = -1;
    DestroyLeafMesh(*node);
    if (node->m_Instances.empty())
    {
        node->m_Instances.push_back(instance);
        MinMaxAABB own(foot, foot);
        own.Encapsulate(box.GetMin());
        own.Encapsulate(box.GetMax());
        node->m_Bounds = AABB(own);
        return true;
    }
    // Leaves aren't split again here but may fill to twice leafSize: with 50, the 100th tree is
    // taken and the 101st refused.
    if (int(node->m_Instances.size()) >= 2 * leafSize)
        return false;
    node->m_Instances.push_back(instance);
    return true;
}

// Numbers the nine fields around and over the box, row 0 lying beyond its high z. Beyond high x
// and between the z limits gives 1 * 3 + 2 = 5; 4 is over the box itself.
int TreeSortSector(const Vector3f& p, const AABB& box)
{
    const Vector3f low = box.GetMin(), high = box.GetMax();
    const int column = p.x > high.x ? 2 : (p.x > low.x ? 1 : 0);
    const int row = p.z > high.z ? 0 : (p.z > low.z ? 1 : 2);
    return row * 3 + column;
}

void SortLeafBillboards(TreePartitionNode& leaf, int sector)
{
    if (leaf.m_Mesh == nullptr)
        return;
    // Holds positions within the leaf's instance list, not database indices.
    dynamic_array<int> order(leaf.m_Instances.size(), kMemTempAlloc);
    for (size_t b = 0; b < order.size(); ++b)
        order[b] = int(b);
    // Over the box no single direction runs back to front, so the leaf's own order stays.
    if (sector != 4)
    {
        const Vector3f direction = SectorDirection(sector);
        const std::vector<TreeInstance>& instances = leaf.m_Database->GetInstances();
        dynamic_array<float> keys(order.size(), kMemTempAlloc);
        // The direction points from the box towards the viewer, so ascending keys put the farthest
        // trees first. Sector 5 gives (1, 0, 0), which draws low x first.
        for (size_t b = 0; b < order.size(); ++b)
            keys[b] = Dot(instances[size_t(leaf.m_Instances[b])].position, direction);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    }
    SetBillboardIndices(*leaf.m_Mesh, order);
}

// Appends to the result without clearing it. The leaves listed there still belong to the
// partition.
void CullPartition(TreePartitionNode& node, const Plane* planes, const Vector3f& p, float billboardDistanceSq,
                   float treeDistanceSq, const TreePlacement& placement, TreeCullResult& result)
{
    // Child boxes lie within their parent's, so a node out of reach rules out its whole subtree.
    const float distanceSq = HorizontalDistanceSq(p, node.m_Bounds);
    if (distanceSq > treeDistanceSq)
        return;
    if (!node.IsLeaf())
    {
        const bool positive = Dot(node.m_PlaneNormal, p) + node.m_PlaneDistance > 0;
        // The far side first, so that billboards drawn in list order blend back to front.
        TreePartitionNode& far = positive ? *node.m_Right : *node.m_Left;
        TreePartitionNode& near = positive ? *node.m_Left : *node.m_Right;
        CullPartition(far, planes, p, billboardDistanceSq, treeDistanceSq, placement, result);
        CullPartition(near, planes, p, billboardDistanceSq, treeDistanceSq, placement, result);
        return;
    }
    TreeDatabase& database = *node.m_Database;
    // Even the nearest point of the box is past the billboard distance, so no tree here needs its
    // mesh and one draw serves the leaf.
    if (distanceSq > billboardDistanceSq)
    {
        if (!IntersectAABBFrustum(node.m_Bounds, planes))
            return;
        node.m_SortCell = TreeSortSector(p, node.m_Bounds);
        if (node.m_MeshState == 0)
        {
            node.m_Mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
            node.m_Mesh->Reset();
            node.m_Mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
            node.m_Mesh->SetHideFlags(kTreeBillboardMeshHideFlags);
            node.m_Mesh->SetName("tree billboard");
            GenerateBillboardMesh(*node.m_Mesh, database, node.m_Instances, placement, false);
            node.m_LastSortCell = -1;
        }
        node.m_MeshState = 1;
        result.visibleLeaves.push_back(&node);
        // Indices are rewritten only when the viewer changes sector or the mesh is new; moving
        // within a sector costs nothing.
        if (node.m_SortCell != node.m_LastSortCell)
        {
            node.m_LastSortCell = node.m_SortCell;
            SortLeafBillboards(node, node.m_SortCell);
        }
        return;
    }
    std::vector<TreeInstance>& instances = database.GetInstances();
    for (int instance : node.m_Instances)
    {
        const Vector3f foot = TreeFoot(database, instance, placement);
        const float dx = foot.x - p.x, dz = foot.z - p.z;
        const float w = dx * dx + dz * dz;
        // Stored before the distance cut, so trees too far to draw get it too. Trees in leaves
        // skipped or drawn whole keep their earlier value.
        instances[size_t(instance)].cameraDistanceSq = w;
        if (w >= treeDistanceSq)
            continue;
        const AABB box = TreeWorldBox(database, instance, placement);
        if (w >= billboardDistanceSq && IntersectAABBFrustum(box, planes))
            result.singleBillboards.push_back(instance);
        else
            result.nearTrees.push_back(instance);
    }
}
