#pragma once
// The partition of a terrain's mesh trees: a tree of axis-aligned splits whose leaves hold up to a
// leaf size of trees. Per camera it is walked from back to front: a leaf wholly beyond the
// billboard distance is drawn as one billboard mesh, kept from frame to frame and re-sorted only
// when the camera moves into another of nine sectors around it; the trees of nearer leaves are
// classified one by one as mesh trees or single billboards.
//
// Invariants: an inner node holds no trees itself and has both children; every tree's world box
// lies within the bounds of every node on its path; a leaf's mesh, when built, has four vertices
// per tree of the leaf, in the leaf's list order.
#include <memory>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/Terrain/TreePlacement.h"

class Mesh;
class TreeDatabase;

// The leaf size every caller uses.
constexpr int kTreePartitionLeafSize = 500;

struct TreePartitionNode
{
    explicit TreePartitionNode(TreeDatabase& database);
    ~TreePartitionNode();
    TreePartitionNode(const TreePartitionNode&) = delete;
    TreePartitionNode& operator=(const TreePartitionNode&) = delete;

    bool IsLeaf() const { return m_Left == nullptr; }

    TreeDatabase* m_Database;
    dynamic_array<int> m_Instances;
    AABB m_Bounds;
    Mesh* m_Mesh = nullptr; // owned
    int m_LastSortCell = 0;
    int m_SortCell = 0;
    int m_MeshState = 0; // 0 no mesh, 1 built and drawn, -1 built but not seen yet this frame
    Vector3f m_PlaneNormal;
    float m_PlaneDistance = 0;
    std::unique_ptr<TreePartitionNode> m_Left; // the positive side of the plane
    std::unique_ptr<TreePartitionNode> m_Right;
};

// What one culling walk finds.
struct TreeCullResult
{
    dynamic_array<TreePartitionNode*> visibleLeaves;
    dynamic_array<int> nearTrees;
    dynamic_array<int> singleBillboards;
};

// Null when no instance is a mesh tree.
std::unique_ptr<TreePartitionNode> BuildPartition(TreeDatabase& database, const TreePlacement& placement, int leafSize);
// Adds the database's last instance; false when its leaf is full (the partition must be rebuilt).
bool InsertTree(TreePartitionNode& root, const TreePlacement& placement, int leafSize);
// Walks the partition for a camera at p with six frustum planes, writing every examined tree's
// cameraDistanceSq. billboardDistanceSq and treeDistanceSq are squared distances.
void CullPartition(TreePartitionNode& node, const Plane* planes, const Vector3f& p, float billboardDistanceSq,
                   float treeDistanceSq, const TreePlacement& placement, TreeCullResult& result);
// The sector (0 to 8) of a point around a box, by rows along z and columns along x.
int TreeSortSector(const Vector3f& p, const AABB& box);
// Orders the leaf's billboards for the sector (far side first) in its mesh's index list.
void SortLeafBillboards(TreePartitionNode& leaf, int sector);
