// A navigation mesh baked from the scene's own objects: a terrain over a ridge (its surface
// walked, its trees with colliders and a blocking rock carved out, the terrain stored for the
// agents' heights) and a height mesh whose box tree the height query walks to the same heights
// as its triangles one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include "Runtime/Navigation/HeightQuery.h"
#include "External/NavigationKit/NavMesh.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "External/NavigationKit/NavMeshQuery.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Tools/GameBuilder/NavMeshSceneGeometry.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// 33 x 33 heights over 32 x 4 x 32 m: flat at 0 but for a ridge 2 m high along z at x 16 (its
// foot at x 11 and 21).
std::string RidgeHeights()
{
    std::string rows = "[";
    for (int z = 0; z < 33; ++z)
    {
        rows += z > 0 ? ", [" : "[";
        for (int x = 0; x < 33; ++x)
        {
            const double d = (x - 16) / 5.0;
            const double metres = std::fabs(d) < 1 ? 2 * (0.5 + 0.5 * std::cos(3.14159265358979 * d)) : 0.0;
            rows += (x > 0 ? ", " : "") + std::to_string(metres / 4);
        }
        rows += "]";
    }
    return rows + "]";
}

std::string RidgeGame()
{
    return R"({"companyName": "Studio", "productName": "Ridge",
      "treePrefabs": [{"name": "Pine", "components": [{"type": "CapsuleCollider", "radius": 1, "height": 4,
                                                       "center": [0, 2, 0]}]}],
      "terrains": [{"path": "Terrains/Ridge", "resolution": 33, "size": [32, 4, 32], "heights": )" +
           RidgeHeights() + R"(,
                    "treePrototypes": [{"prefab": "Pine"}], "trees": [{"position": [0.25, 0, 0.75]}]}],
      "scenes": [{"name": "Main",
        "navMesh": {"cellSize": 0.2, "cellHeight": 0.1, "tileSize": 64,
                    "objects": [{"object": "Ground"}, {"object": "Rock", "walkable": false}]},
        "objects": [
          {"name": "Ground", "components": [{"type": "Transform", "position": [-4, 1, 0]},
                                            {"type": "Terrain", "terrainData": "Terrains/Ridge"}]},
          {"name": "Rock", "components": [{"type": "Transform", "position": [2, 1, 8]},
                                          {"type": "BoxCollider", "size": [3, 2, 3]}]}]}]})";
}

class NavMeshSceneGeometryTest : public WrittenResourcesTest
{
protected:
    NavMeshData* WriteAndLoad(const std::string& game)
    {
        WriteGame(game.c_str());
        auto* settings = dynamic_pptr_cast<NavMeshSettings>(LoadFirst(ClassID(NavMeshSettings)));
        return settings != nullptr ? settings->GetNavMeshData() : nullptr;
    }
};

// The walkable point nearest to `at` within the box `extents` around it; false when none is.
bool NearestWalkable(NavMeshData& data, const Vector3f& at, const Vector3f& extents, Vector3f& point)
{
    NavMesh mesh;
    mesh.Init(data.GetParams());
    for (NavMeshTileData& tile : data.GetTiles())
    {
        PolyRef ref = 0;
        if (mesh.AddTile(tile.m_MeshData.data(), int32_t(tile.m_MeshData.size()), 0, 1, &ref) != kStatusSuccess)
            return false;
    }
    NavMeshQuery query;
    if (query.Init(&mesh, 256) != kStatusSuccess)
        return false;
    PolyRef ref = 0;
    query.FindNearestPoly(at, extents, QueryFilter(), &ref, &point);
    // A polygon beside a hole may reach the box around `at` while its nearest point lies far off.
    return ref != 0 && std::fabs(point.x - at.x) <= extents.x && std::fabs(point.z - at.z) <= extents.z;
}
} // namespace

TEST_F(NavMeshSceneGeometryTest, ATerrainIsWalkedOnItsSurfaceAroundWhatBlocksIt)
{
    NavMeshData* data = WriteAndLoad(RidgeGame());
    ASSERT_NE(nullptr, data);
    ASSERT_FALSE(data->GetTiles().empty());

    ASSERT_EQ(1u, data->GetHeightmaps().size()) << "the walkable terrain, for the agents' heights";
    EXPECT_EQ(Vector3f(-4, 1, 0), data->GetHeightmaps()[0].position);
    Object* terrainData = data->GetHeightmaps()[0].terrainData;
    ASSERT_NE(nullptr, terrainData);
    EXPECT_EQ(ClassID(TerrainData), terrainData->GetClassID());
    EXPECT_TRUE(data->GetHeightMeshes().empty()) << "no height mesh unless asked for";

    // The terrain lies at (-4, 1, 0): the ridge's top runs along x 12, 3 m up.
    const struct
    {
        const char* where;
        Vector3f at;
        bool walkable;
        float height;
    } cases[] = {
        {"on the ridge's top", {12, 3.5f, 16}, true, 3.0f},
        {"on the flat", {24, 1.5f, 16}, true, 1.0f},
        {"halfway up the ridge", {9.5f, 2.5f, 16}, true, 2.0f},
        {"at the tree's trunk", {4, 1.5f, 24}, false, 0},
        {"at the rock", {2, 1.5f, 8}, false, 0},
    };
    for (const auto& c : cases)
    {
        Vector3f point;
        const bool found = NearestWalkable(*data, c.at, Vector3f(0.3f, 1.0f, 0.3f), point);
        EXPECT_EQ(c.walkable, found) << c.where;
        if (found && c.walkable)
            EXPECT_NEAR(c.height, point.y, 0.25f) << c.where;
    }
}

TEST_F(NavMeshSceneGeometryTest, AHeightMeshTreeFindsWhatItsTrianglesFind)
{
    // A tilted plane of 200 triangles and a flat floor of a built-in cube, both kept as height
    // meshes; the tree over each must lead the query to the same heights as a walk over all its
    // triangles.
    NavMeshData* data = WriteAndLoad(R"({"companyName": "Studio", "productName": "Slope",
      "scenes": [{"name": "Main",
        "navMesh": {"heightMesh": true, "objects": [{"object": "Slope"}, {"object": "Floor"}]},
        "objects": [
          {"name": "Slope", "components": [{"type": "Transform", "position": [0, 1, 0], "rotation": [0.0871557, 0, 0, 0.9961947]},
                                           {"type": "MeshFilter", "mesh": "Plane"}, {"type": "MeshRenderer"}]},
          {"name": "Floor", "components": [{"type": "Transform", "position": [0, -1, 0], "scale": [20, 1, 20]},
                                           {"type": "MeshCollider", "mesh": "Cube"}]}]}]})");
    ASSERT_NE(nullptr, data);
    const std::vector<HeightMeshData>& meshes = data->GetHeightMeshes();
    ASSERT_EQ(2u, meshes.size());
    EXPECT_EQ(200u * 3, meshes[0].m_Indices.size());
    std::vector<HeightMeshData> flat = meshes;
    for (HeightMeshData& mesh : flat)
    {
        EXPECT_GT(mesh.m_Nodes.size(), 1u);
        mesh.m_Nodes.clear();
    }
    HeightQuery withTree, withoutTree;
    withTree.Init(10, 0.05f);
    withoutTree.Init(10, 0.05f);
    withTree.SetData(1, &meshes, nullptr);
    withoutTree.SetData(1, &flat, nullptr);
    int onSlope = 0;
    for (float x = -6; x <= 6; x += 0.7f)
        for (float z = -6; z <= 6; z += 0.7f)
        {
            const Vector3f at(x, 3, z);
            float treeHeight = 0, allHeight = 0;
            const bool treeFound = withTree.HeightMeshHeight(at, treeHeight);
            ASSERT_EQ(withoutTree.HeightMeshHeight(at, allHeight), treeFound) << x << " " << z;
            EXPECT_FLOAT_EQ(allHeight, treeHeight) << x << " " << z;
            onSlope += treeFound && treeHeight > -0.4f;
        }
    EXPECT_GT(onSlope, 150) << "most points lie over the slope";
}
