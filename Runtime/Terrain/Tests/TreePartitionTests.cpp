// The partition of mesh trees and the billboard meshes: splits by the feet's extents, trees on
// one spot kept together, insertion up to twice the leaf size, the back-to-front culling walk
// with its leaves, single billboards and near trees, the sectors and the sorted index lists, and
// the billboard corners and colours worked out by hand.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <vector>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Terrain/Tests/TreeTestSupport.h"
#include "Runtime/Terrain/TreeBillboardMesh.h"
#include "Runtime/Terrain/TreePartition.h"

using namespace TerrainTests;

namespace
{
// Six planes that hold every box whose x is above minimumX.
struct OpenFrustum
{
    explicit OpenFrustum(float minimumX = -1e6f)
    {
        for (Plane& plane : planes)
            plane = Plane(Vector3f(0, 1, 0), 1e6f);
        planes[0] = Plane(Vector3f(1, 0, 0), -minimumX);
    }
    Plane planes[6];
};

class TreePartitionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Data->GetHeightmap().SetResolution(33);
        m_Data->GetHeightmap().SetSize(Vector3f(1000, 100, 1000));
        // treeWidth 4, treeHeight 10, treeVisibleHeight 9.
        std::vector<TreePrototype> prototypes(1);
        prototypes[0].prefab = &m_Maker.MakeTree(AABB(Vector3f(0, 4, 0), Vector3f(4 / 1.9f, 5, 1)));
        Trees().SetTreePrototypes(prototypes);
        m_Placement.position = Vector3f(0, 0, 0);
        m_Placement.size = Vector3f(1000, 100, 1000);
        m_Placement.areas = &m_Areas;
    }

    TreeDatabase& Trees() { return m_Data->GetTreeDatabase(); }

    // Trees at world (x, z) positions on the flat ground.
    void Plant(const std::vector<Vector2f>& feet)
    {
        std::vector<TreeInstance>& instances = Trees().GetInstances();
        for (const Vector2f& foot : feet)
        {
            TreeInstance tree;
            tree.position = Vector3f(foot.x / 1000, 0, foot.y / 1000);
            instances.push_back(tree);
        }
    }

    static void CollectLeaves(TreePartitionNode& node, std::vector<TreePartitionNode*>& leaves)
    {
        if (node.IsLeaf())
        {
            leaves.push_back(&node);
            return;
        }
        EXPECT_TRUE(node.m_Instances.empty());
        CollectLeaves(*node.m_Left, leaves);
        CollectLeaves(*node.m_Right, leaves);
    }

    TreePrefabMaker m_Maker;
    Scoped<TerrainData> m_Data;
    dynamic_array<Rectf> m_Areas{{Rectf(0.25f, 0, 0.5f, 1)}, kMemTerrain};
    TreePlacement m_Placement;
};
} // namespace

TEST_F(TreePartitionTest, SplitsAlongTheLongerSpreadOfTheFeetIntoLeavesOfAtMostTheLeafSize)
{
    const struct
    {
        const char* what;
        std::function<Vector2f(int)> foot;
        Vector3f firstNormal;
    } cases[] = {
        {"a line along x", [](int i) { return Vector2f(float(i) * 0.5f, 10); }, Vector3f(1, 0, 0)},
        {"a line along z", [](int i) { return Vector2f(10, float(i) * 0.5f); }, Vector3f(0, 0, 1)},
    };
    for (const auto& c : cases)
    {
        Trees().GetInstances().clear();
        std::vector<Vector2f> feet;
        for (int i = 0; i < 1200; ++i)
            feet.push_back(c.foot(i));
        Plant(feet);
        std::unique_ptr<TreePartitionNode> root = BuildPartition(Trees(), m_Placement, kTreePartitionLeafSize);
        ASSERT_NE(root, nullptr) << c.what;
        EXPECT_EQ(root->m_PlaneNormal, c.firstNormal) << c.what;
        std::vector<TreePartitionNode*> leaves;
        CollectLeaves(*root, leaves);
        std::vector<int> seen;
        for (TreePartitionNode* leaf : leaves)
        {
            EXPECT_LE(leaf->m_Instances.size(), 500u) << c.what;
            for (int instance : leaf->m_Instances)
            {
                seen.push_back(instance);
                const AABB box = TreeWorldBox(Trees(), instance, m_Placement);
                for (const AABB* holder : {&root->m_Bounds, &leaf->m_Bounds})
                    for (int axis = 0; axis < 3; ++axis)
                    {
                        EXPECT_LE(holder->GetMin()[axis], box.GetMin()[axis] + 1e-3f) << c.what;
                        EXPECT_GE(holder->GetMax()[axis], box.GetMax()[axis] - 1e-3f) << c.what;
                    }
            }
        }
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(seen.size(), 1200u) << c.what;
        for (int i = 0; i < 1200; ++i)
            EXPECT_EQ(seen[size_t(i)], i) << c.what;
    }
}

TEST_F(TreePartitionTest, KeepsTreesOnOneSpotInOneLeafAndTakesInsertsUpToTwiceTheLeafSize)
{
    Plant(std::vector<Vector2f>(999, Vector2f(300, 300)));
    std::unique_ptr<TreePartitionNode> root = BuildPartition(Trees(), m_Placement, kTreePartitionLeafSize);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsLeaf());
    EXPECT_EQ(root->m_Instances.size(), 999u);
    Plant({Vector2f(300, 300)});
    EXPECT_TRUE(InsertTree(*root, m_Placement, kTreePartitionLeafSize));
    EXPECT_EQ(root->m_Instances.size(), 1000u);
    EXPECT_EQ(root->m_LastSortCell, -1);
    Plant({Vector2f(300, 300)});
    EXPECT_FALSE(InsertTree(*root, m_Placement, kTreePartitionLeafSize));

    // An insert grows the bounds on its way down.
    Plant({Vector2f(600, 300)});
    InsertTree(*root, m_Placement, kTreePartitionLeafSize);
    EXPECT_GE(root->m_Bounds.GetMax().x, 600.0f);
}

TEST_F(TreePartitionTest, HasNoPartitionWithoutMeshTrees)
{
    EXPECT_EQ(BuildPartition(Trees(), m_Placement, kTreePartitionLeafSize), nullptr);
}

TEST(TreeSortSector, NumbersTheNineRegionsAroundABoxByRowAndColumn)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const struct
    {
        Vector3f p;
        int sector;
    } cases[] = {
        {Vector3f(-5, 0, 5), 0}, {Vector3f(0, 0, 5), 1}, {Vector3f(5, 0, 5), 2},   {Vector3f(-5, 0, 0), 3},
        {Vector3f(0, 9, 0), 4},  {Vector3f(5, 0, 0), 5}, {Vector3f(-5, 0, -5), 6}, {Vector3f(0, 0, -5), 7},
        {Vector3f(5, 0, -5), 8}, {Vector3f(1, 0, 1), 4}, // on the maximum corner: still inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(TreeSortSector(c.p, box), c.sector) << c.p.x << ", " << c.p.z;
}

TEST_F(TreePartitionTest, CullsFarLeavesAsSortedBillboardMeshesAndNearLeavesTreeByTree)
{
    // Two clusters of trees: one far along +x, one around the origin.
    Plant({Vector2f(900, 500), Vector2f(910, 500), Vector2f(920, 500)});
    Plant({Vector2f(500, 500), Vector2f(540, 500), Vector2f(580, 500), Vector2f(700, 500)});
    std::unique_ptr<TreePartitionNode> root = BuildPartition(Trees(), m_Placement, 4);
    ASSERT_NE(root, nullptr);
    const Vector3f camera(500, 0, 500);
    const float billboard = 50, trees = 1000;
    OpenFrustum everything;
    TreeCullResult result;
    CullPartition(*root, everything.planes, camera, billboard * billboard, trees * trees, m_Placement, result);

    ASSERT_EQ(result.visibleLeaves.size(), 1u);
    TreePartitionNode& far = *result.visibleLeaves[0];
    EXPECT_EQ(std::vector<int>(far.m_Instances.begin(), far.m_Instances.end()), (std::vector<int>{0, 1, 2}));
    ASSERT_NE(far.m_Mesh, nullptr);
    EXPECT_STREQ(far.m_Mesh->GetName(), "tree billboard");
    EXPECT_EQ(far.m_Mesh->GetVertexCount(), 12u);
    EXPECT_EQ(far.m_MeshState, 1);
    // The camera is west of the leaf (sector 3, direction -x): the farthest tree (largest x) first.
    EXPECT_EQ(far.m_SortCell, 3);
    dynamic_array<uint32_t> indices;
    far.m_Mesh->GetIndices(indices, 0);
    ASSERT_EQ(indices.size(), 18u);
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + 6),
              (std::vector<uint32_t>{8, 9, 10, 10, 9, 11}));
    EXPECT_EQ(indices[6], 4u);
    EXPECT_EQ(indices[12], 0u);

    // Near leaf: the tree at the camera and the one 40 away are near trees, the one 80 away a
    // single billboard, and the one 200 away too.
    EXPECT_EQ(std::vector<int>(result.nearTrees.begin(), result.nearTrees.end()), (std::vector<int>{3, 4}));
    EXPECT_EQ(std::vector<int>(result.singleBillboards.begin(), result.singleBillboards.end()),
              (std::vector<int>{5, 6}));
    EXPECT_FLOAT_EQ(Trees().GetInstances()[4].cameraDistanceSq, 1600);

    // Staying in the same sector keeps the mesh and its order; the walk sees it again.
    Mesh* kept = far.m_Mesh;
    far.m_MeshState = -1;
    TreeCullResult again;
    CullPartition(*root, everything.planes, camera + Vector3f(10, 0, 0), billboard * billboard, trees * trees,
                  m_Placement, again);
    EXPECT_EQ(far.m_Mesh, kept);
    EXPECT_EQ(far.m_MeshState, 1);
    EXPECT_EQ(far.m_LastSortCell, 3);

    // Beyond the billboard distance but outside the frustum: a near-tree candidate, not a billboard.
    OpenFrustum eastOnly(600);
    TreeCullResult clipped;
    CullPartition(*root, eastOnly.planes, camera, billboard * billboard, trees * trees, m_Placement, clipped);
    EXPECT_EQ(std::vector<int>(clipped.singleBillboards.begin(), clipped.singleBillboards.end()),
              (std::vector<int>{6}));
    EXPECT_EQ(std::vector<int>(clipped.nearTrees.begin(), clipped.nearTrees.end()), (std::vector<int>{3, 4, 5}));

    // Beyond the tree distance nothing is drawn.
    TreeCullResult none;
    CullPartition(*root, everything.planes, Vector3f(-5000, 0, -5000), 2500, 1e6f, m_Placement, none);
    EXPECT_TRUE(none.visibleLeaves.empty() && none.nearTrees.empty() && none.singleBillboards.empty());
}

TEST_F(TreePartitionTest, KeepsTheListOrderForACameraAboveTheLeaf)
{
    Plant({Vector2f(100, 100), Vector2f(300, 300), Vector2f(200, 200)});
    std::unique_ptr<TreePartitionNode> root = BuildPartition(Trees(), m_Placement, 500);
    TreeCullResult result;
    OpenFrustum everything;
    // Inside the leaf's box in x and z, but 1000 above: beyond the billboard distance only
    // horizontally is measured, so make the billboard distance 0.
    CullPartition(*root, everything.planes, Vector3f(150, 1000, 150), -1, 1e8f, m_Placement, result);
    ASSERT_EQ(result.visibleLeaves.size(), 1u);
    EXPECT_EQ(root->m_SortCell, 4);
    dynamic_array<uint32_t> indices;
    root->m_Mesh->GetIndices(indices, 0);
    EXPECT_EQ(indices[0], 0u);
    EXPECT_EQ(indices[6], 4u);
    EXPECT_EQ(indices[12], 8u);
}

TEST_F(TreePartitionTest, BuildsBillboardCornersFromThePrototypeSizesAndTheTreeScales)
{
    Plant({Vector2f(250, 750)});
    TreeInstance& tree = Trees().GetInstances()[0];
    tree.position.y = 0.25f;
    tree.color = ColorRGBA32(255, 128, 0, 255);
    tree.lightmapColor = ColorRGBA32(255, 255, 255, 128);
    TreeBillboardVertex corners[4];
    AABB box;
    MakeTreeBillboard(Trees(), 0, m_Placement, false, corners, box);
    const Vector3f foot(250, 25, 750);
    const float expected[4][4] = {{0.25f, -5, -2, -1}, {0.75f, -5, 2, -1}, {0.25f, 5, -2, 9}, {0.75f, 5, 2, 9}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(corners[i].position, foot);
        EXPECT_FLOAT_EQ(corners[i].uv0[0], expected[i][0]) << i;
        EXPECT_FLOAT_EQ(corners[i].uv0[1], expected[i][1]) << i;
        EXPECT_FLOAT_EQ(corners[i].uv1[0], expected[i][2]) << i;
        EXPECT_FLOAT_EQ(corners[i].uv1[1], expected[i][3]) << i;
    }
    // 128 x 255 / 255^2 = 0.502 -> 128; 255 x 128 / 255^2 -> 128.
    EXPECT_EQ(std::vector<int>(corners[0].color, corners[0].color + 4), (std::vector<int>{255, 128, 0, 128}));
    EXPECT_NEAR(box.GetCenter().y, 25 + 4, 1e-4f);
    EXPECT_NEAR(box.GetExtent().x, 2, 1e-5f);
    EXPECT_NEAR(box.GetExtent().y, 5, 1e-5f);

    // Scales: half as wide, twice as tall; swapped colour bytes.
    tree.widthScale = 0.5f;
    tree.heightScale = 2;
    MakeTreeBillboard(Trees(), 0, m_Placement, true, corners, box);
    EXPECT_FLOAT_EQ(corners[3].uv0[1], 2.5f);
    EXPECT_FLOAT_EQ(corners[3].uv1[0], 1);
    EXPECT_FLOAT_EQ(corners[3].uv1[1], 18);
    EXPECT_FLOAT_EQ(corners[0].uv1[1], -2);
    EXPECT_EQ(std::vector<int>(corners[0].color, corners[0].color + 4), (std::vector<int>{0, 128, 255, 128}));
}

TEST_F(TreePartitionTest, FillsBillboardMeshesWithThirtyTwoByteVerticesAndTheirBounds)
{
    Plant({Vector2f(100, 100), Vector2f(200, 300)});
    Mesh& mesh = m_Maker.MakeMesh(AABB::zero);
    dynamic_array<int> list{{1, 0}, kMemTempAlloc};
    GenerateBillboardMesh(mesh, Trees(), list, m_Placement, true);
    ASSERT_EQ(mesh.GetVertexCount(), 8u);
    std::vector<TreeBillboardVertex> read(8);
    mesh.GetVertexData(read.data(), sizeof(TreeBillboardVertex), 8, 0);
    EXPECT_EQ(read[0].position, Vector3f(200, 0, 300));
    EXPECT_EQ(read[7].position, Vector3f(100, 0, 100));
    EXPECT_FLOAT_EQ(read[5].uv0[0], 0.75f);
    // Bounds: from the first billboard's box to the second's.
    EXPECT_NEAR(mesh.GetLocalAABB().GetMin().x, 100 - 2, 1e-4f);
    EXPECT_NEAR(mesh.GetLocalAABB().GetMax().z, 300 + 2, 1e-4f);
    EXPECT_NEAR(mesh.GetLocalAABB().GetMax().y, 9, 1e-4f);
    dynamic_array<uint32_t> indices;
    mesh.GetIndices(indices, 0);
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()),
              (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
}
