// The height query: the highest height-mesh or terrain surface below a point raised by the climb
// allowance, the box tree walk, hostile height meshes, and the square clip it measures with.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Modules/ITerrainManager.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Navigation/HeightQuery.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/Tests/NavigationObjectsSupport.h"

namespace
{
// A flat square quad of two triangles at height y over x, z in [lo, hi].
void AddQuad(HeightMeshData& mesh, float lo, float hi, float y)
{
    // Taken before the vertices are added, so the indices of a second quad start at 4 rather than
    // pointing back into the first one.
    const int32_t base = int32_t(mesh.m_Vertices.size());
    mesh.m_Vertices.insert(mesh.m_Vertices.end(),
                           {Vector3f(lo, y, lo), Vector3f(hi, y, lo), Vector3f(hi, y, hi), Vector3f(lo, y, hi)});
    // Both triangles are wound so that their normals point up, and they share the diagonal from
    // the first corner to the third. Each quad adds exactly two triangles, which the box tree
    // cases rely on when they address triangles by number.
    mesh.m_Indices.insert(mesh.m_Indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

// A floor at 0 over [-10, 10] and a bridge at 1 over [-2, 2], bounds around both.
HeightMeshData FloorAndBridge()
{
    HeightMeshData mesh;
    AddQuad(mesh, -10, 10, 0);
    AddQuad(mesh, -2, 2, 1);
    // Center and half extents, not min and max: y runs from 0 to 1, which takes in both the floor
    // and the bridge. Moving a quad means updating this by hand.
    mesh.m_Bounds = AABB(Vector3f(0, 0.5f, 0), Vector3f(10, 0.5f, 10));
    return mesh;
}

// A terrain module standing in for the real one: a flat terrain at a fixed height.
class FlatTerrains : public ITerrainManager
{
public:
    explicit FlatTerrains(float height) : m_Height(height) {}
    // Ignores the position and always succeeds, so in these tests the terrain wins or loses by its
    // height alone, never by where the point lies.
    bool SampleTerrainHeight(const Object*, const Vector3f&, const Vector3f&, float& height) override
    {
        height = m_Height;
        return true;
    }
    void CullAllTerrains(Camera&, uint32_t) override {}
    void AddTerrain(Terrain&) override {}
    void RemoveTerrain(Terrain&) override {}
    Terrain* GetActiveTerrain() const override { return nullptr; }
    const std::vector<Terrain*>& GetActiveTerrains() const override { return m_None; }
    AABB GetTerrainBounds(const Terrain&) const override { return AABB::zero; }

private:
    float m_Height;
    // Stays empty; it exists so that GetActiveTerrains has something to return a reference to that
    // outlives the call.
    std::vector<Terrain*> m_None;
};
} // namespace

TEST(HeightQuery, PutsAPointOnTheHighestSurfaceWithinTheRaise)
{
    struct Case
    {
        const char* name;
        Vector3f position;
        bool found;
        float height;
    };
    // Points are raised by the 0.5 passed to Init before looking down. From 0.8 the search starts
    // at 1.3, above the bridge at 1; from 0.2 it starts at 0.7, under the bridge, so the floor at
    // 0 is the highest surface left. From -3 it starts at -2.5, below both.
    const Case cases[] = {
        {"on the bridge, just below its top", Vector3f(0, 0.8f, 0), true, 1.0f},
        {"far below the bridge: the floor", Vector3f(0, 0.2f, 0), true, 0.0f},
        {"beside the bridge: the floor", Vector3f(5, 0.1f, 5), true, 0.0f},
        {"off every mesh", Vector3f(50, 0, 50), false, 0.0f},
        {"below everything", Vector3f(0, -3, 0), false, -3.0f},
    };
    const std::vector<HeightMeshData> meshes{FloorAndBridge()};
    HeightQuery query;
    query.Init(0.5f, 0.1f);
    query.SetData(1, &meshes, nullptr);
    for (const Case& c : cases)
    {
        // SampleHeight writes its result into the point, so each case works on a copy. A failed
        // query must leave y as it was, which the check on p.y covers too.
        Vector3f p = c.position;
        EXPECT_EQ(query.SampleHeight(p), c.found) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.found ? c.height : c.position.y) << c.name;
    }
}

TEST(HeightQuery, WithoutDataLeavesHeightsAlone)
{
    HeightQuery query;
    query.Init(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(query.GetHalfSize(), 0.001f) << "the square keeps a least size";
    const std::vector<HeightMeshData> none;
    query.SetData(1, &none, nullptr);
    EXPECT_FALSE(query.HasData()) << "an entry with nothing is not registered";
    Vector3f p(1, 2, 3);
    EXPECT_FALSE(query.SampleHeight(p));
    EXPECT_EQ(p, Vector3f(1, 2, 3));

    const std::vector<HeightMeshData> meshes{FloorAndBridge()};
    // Registers real data under another key first, so that the failure after Remove comes from the
    // removal and not from a query that never had anything to find.
    query.SetData(4, &meshes, nullptr);
    query.Remove(4);
    EXPECT_FALSE(query.SampleHeight(p)) << "a removed surface no longer answers";
}

TEST(HeightQuery, TheNearerOfHeightMeshAndTerrainWins)
{
    struct Case
    {
        const char* name;
        float terrainHeight;
        float expected;
    };
    // The point is raised from 0.9 to 1.4: the bridge (1) lies 0.4 below it.
    const Case cases[] = {
        {"terrain nearer", 1.2f, 1.2f},
        {"mesh nearer", 0.5f, 1.0f},
        {"equal distances: the terrain", 1.0f, 1.0f},
        {"terrain above the raised point is ignored", 2.0f, 1.0f},
    };
    const std::vector<HeightMeshData> meshes{FloorAndBridge()};
    // A heightmap record names a live terrain data object; any live object stands in for it.
    NavTest::ScopedNavMeshData terrainData({});
    std::vector<HeightmapData> heightmaps(1);
    heightmaps[0].terrainData = PPtr<Object>(terrainData.get());
    // Its one record keeps a default terrainData that refers to no object, unlike the record
    // above.
    std::vector<HeightmapData> unloaded(1);
    for (const Case& c : cases)
    {
        FlatTerrains terrains(c.terrainHeight);
        // The module pointer is global and refers to a local of this loop pass, so it has to be
        // set before sampling and cleared before the pass ends. The checks in between are EXPECT
        // rather than ASSERT, since an early return would leave it dangling.
        SetITerrainManager(&terrains);
        HeightQuery query;
        query.Init(0.5f, 0.1f);
        query.SetData(1, &meshes, &heightmaps);
        Vector3f p(0, 0.9f, 0);
        EXPECT_TRUE(query.SampleHeight(p)) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.expected) << c.name;

        // The same key again replaces the earlier entry. In the first case a leftover heightmap
        // would still give 1.2 instead of the bridge's 1.
        query.SetData(1, &meshes, &unloaded);
        p = Vector3f(0, 0.9f, 0);
        EXPECT_TRUE(query.SampleHeight(p)) << c.name;
        EXPECT_FLOAT_EQ(p.y, 1.0f) << c.name << ": a terrain that is not loaded answers nothing";
        SetITerrainManager(nullptr);
    }
}

TEST(HeightQuery, WalksTheBoxTreeAndSkipsHostileMeshes)
{
    struct Case
    {
        const char* name;
        std::vector<HeightMeshBVNode> nodes;
        std::vector<int32_t> extraIndices;
        bool found;
        float height;
    };
    // Triangles 0, 1: the floor; 2, 3: the bridge.
    const HeightMeshBVNode root{Vector3f(-10, 0, -10), Vector3f(10, 1, 10), -3, 0};
    const HeightMeshBVNode floorLeaf{Vector3f(-10, 0, -10), Vector3f(10, 0, 10), 0, 2};
    const HeightMeshBVNode bridgeLeaf{Vector3f(-2, 1, -2), Vector3f(2, 1, 2), 2, 2};
    const HeightMeshBVNode farRoot{Vector3f(40, 0, 40), Vector3f(60, 1, 60), -3, 0};
    // The point is raised to 1.4 over the origin, so the bridge wins whenever its triangles are
    // reached. With only the floor leaf the answer is 0, although the bridge is still in the index
    // list: a tree, when present, decides what is tested. INT32_MIN has no positive counterpart in
    // 32 bits, so negating it as an int32_t would overflow. The leaf claiming 1000 triangles from
    // number 2 has only two real ones, and they still count.
    const Case cases[] = {
        {"tree with both leaves", {root, floorLeaf, bridgeLeaf}, {}, true, 1.0f},
        {"only the floor leaf", {root, floorLeaf}, {}, true, 0.0f},
        {"a far root escapes past its leaves", {farRoot, floorLeaf, bridgeLeaf}, {}, false, 0.0f},
        {"escape past the node array", {{Vector3f(40, 0, 40), Vector3f(60, 1, 60), INT32_MIN, 0}}, {}, false, 0.0f},
        {"leaf past the triangles", {{Vector3f(-10, 0, -10), Vector3f(10, 1, 10), 2, 1000}}, {}, true, 1.0f},
        {"indices outside the vertices", {}, {0, 9999, -1}, true, 1.0f},
    };
    for (const Case& c : cases)
    {
        std::vector<HeightMeshData> meshes{FloorAndBridge()};
        meshes[0].m_Nodes = c.nodes;
        // Appended after the four good triangles, so a bad triplet becomes triangle 4 and must be
        // skipped without losing the bridge's answer. That case has no nodes, so the triangles are
        // searched without a tree.
        meshes[0].m_Indices.insert(meshes[0].m_Indices.end(), c.extraIndices.begin(), c.extraIndices.end());
        HeightQuery query;
        query.Init(0.5f, 0.1f);
        query.SetData(1, &meshes, nullptr);
        Vector3f p(0, 0.9f, 0);
        EXPECT_EQ(query.SampleHeight(p), c.found) << c.name;
        if (c.found)
            EXPECT_FLOAT_EQ(p.y, c.height) << c.name;
    }
}

TEST(HeightQuery, TriangleTopInSquareTakesTheHighestClippedCorner)
{
    struct Case
    {
        const char* name;
        Vector3f center;
        float halfSize;
        bool found;
        float height;
    };
    // A ramp rising with x: y = x over the triangle (0,0,0), (4,4,0), (0,0,4).
    const Vector3f a(0, 0, 0), b(4, 4, 0), c(0, 0, 4);
    // Since y equals x on the ramp, the top is the largest x the square and triangle share: 1 +
    // 0.5 = 1.5 inside, and 4 at the corner, where the triangle ends before the square does. The
    // last square overlaps the triangle's bounding box, but its nearest corner (2.5, 2.5) sums to
    // 5, beyond the long edge x + z = 4, so a box test alone would wrongly accept it.
    const Case cases[] = {
        {"square inside", Vector3f(1, 0, 1), 0.5f, true, 1.5f},
        {"square over a corner", Vector3f(4, 0, 0), 0.5f, true, 4.0f},
        {"square beside the triangle", Vector3f(5, 0, 5), 0.5f, false, 0.0f},
        {"square past the long edge", Vector3f(3, 0, 3), 0.5f, false, 0.0f},
    };
    for (const Case& k : cases)
    {
        float height = -1.0f;
        EXPECT_EQ(TriangleTopInSquare(a, b, c, k.center, k.halfSize, height), k.found) << k.name;
        if (k.found)
            EXPECT_NEAR(height, k.height, 1e-5f) << k.name;
    }
    // Clipping a convex polygon by one plane adds at most one vertex, so a triangle needs room for
    // four.
    Vector3f out[4];
    const Vector3f square[3] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 0, 2)};
    // The kept side is where the dot product with the normal plus the distance is not negative,
    // here -x + 1 >= 0. The corner at x = 2 is replaced by two cut points, (1, 0, 0) and (1, 0,
    // 1), and the output keeps the input's order, which puts the first of them at out[1].
    EXPECT_EQ(ClipPolyByHalfSpace(Vector3f(-1, 0, 0), 1.0f, square, 3, out), 4) << "x <= 1 cuts one corner off";
    EXPECT_EQ(out[1], Vector3f(1, 0, 0));
}
