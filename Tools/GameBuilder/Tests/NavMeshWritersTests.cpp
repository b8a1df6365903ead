// A scene's navigation mesh written by the game builder: walkable boxes baked into tiles that the
// engine's NavMeshData reads back and its navigation mesh accepts, a path around the blocking box,
// the baked links, the engine's own layouts, and the faults of a description, each naming the
// file, scene and field.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshQuery.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
const char* const kCourtyardGame = R"({"companyName": "Studio", "productName": "Courtyard",
    "scenes": [{"name": "Main", "objects": [],
    "navMesh": {"agentRadius": 0.5, "tileSize": 32,
                "boxes": [{"min": [0, -0.5, 0], "max": [20, 0, 20]},
                          {"min": [8, 0, 0], "max": [10, 2, 15], "walkable": false},
                          {"min": [24, -0.5, 0], "max": [30, 0, 6], "area": 3}],
                "links": [{"start": [19, 0, 3], "end": [25, 0, 3], "bidirectional": false}]}}]})";

class NavMeshWritersTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        WriteGame(kCourtyardGame);
    }
};
} // namespace

TEST_F(NavMeshWritersTest, TheBakedDataComesBackAndFindsAWayAroundTheWall)
{
    auto* settings = dynamic_pptr_cast<NavMeshSettings>(LoadFirst(ClassID(NavMeshSettings)));
    ASSERT_NE(nullptr, settings);
    NavMeshData* data = settings->GetNavMeshData();
    ASSERT_NE(nullptr, data);
    EXPECT_STREQ("Main", data->GetName());
    EXPECT_FLOAT_EQ(data->GetParams().tileSize, 32.0f / 6.0f);
    EXPECT_FLOAT_EQ(data->GetParams().walkableRadius, 0.5f);
    ASSERT_EQ(data->GetOffMeshLinks().size(), 1u);
    EXPECT_EQ(data->GetOffMeshLinks()[0].m_LinkDirection, 0);
    EXPECT_EQ(data->GetOffMeshLinks()[0].m_Area, 2);

    NavMesh mesh;
    mesh.Init(data->GetParams());
    bool sawArea3 = false;
    for (NavMeshTileData& tile : data->GetTiles())
    {
        PolyRef ref = 0;
        ASSERT_EQ(mesh.AddTile(tile.m_MeshData.data(), int32_t(tile.m_MeshData.size()), 0, 1, &ref), kStatusSuccess);
        const NavMeshTile* added = mesh.TileByRef(ref);
        for (int p = 0; p < added->header->polyCount; ++p)
            sawArea3 = sawArea3 || added->polys[p].area == 3;
    }
    EXPECT_TRUE(sawArea3);

    NavMeshQuery query;
    ASSERT_EQ(query.Init(&mesh, 2048), kStatusSuccess);
    const QueryFilter filter;
    const Vector3f extents(1, 2, 1), from(4, 0, 4), to(16, 0, 4);
    PolyRef start = 0, end = 0;
    Vector3f startPoint, endPoint;
    query.FindNearestPoly(from, extents, filter, &start, &startPoint);
    query.FindNearestPoly(to, extents, filter, &end, &endPoint);
    ASSERT_NE(start, 0u);
    ASSERT_NE(end, 0u);
    ASSERT_EQ(query.InitSlicedFindPath(start, end, startPoint, endPoint, filter), kStatusInProgress);
    while (NavStatusInProgress(query.UpdateSlicedFindPath(100, nullptr)))
    {
    }
    int count = 0;
    ASSERT_EQ(query.FinalizeSlicedFindPath(count), kStatusSuccess);
    std::vector<PolyRef> path(static_cast<size_t>(count) + 1);
    ASSERT_EQ(query.GetSlicedPath(path.data(), count, int(path.size())), kStatusSuccess);
    Vector3f points[32];
    int pointCount = 0;
    query.FindStraightPath(startPoint, endPoint, path.data(), count, points, nullptr, nullptr, pointCount, 32);
    bool aroundTheWall = false;
    for (int i = 0; i < pointCount; ++i)
        aroundTheWall = aroundTheWall || points[i].z > 15.0f;
    EXPECT_TRUE(aroundTheWall) << "the wall reaches from z 0 to 15; the way round passes beyond it";
}

TEST_F(NavMeshWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    LoadFirst(ClassID(NavMeshSettings));
    ExpectEngineLayouts("mainData", {ClassID(NavMeshSettings), ClassID(NavMeshData)});
}

TEST(NavMeshDescriptions, FaultsNameTheFileSceneAndField)
{
    const struct
    {
        const char* what;
        std::string navMesh;
        const char* message;
    } cases[] = {
        {"no boxes", R"({"agentRadius": 0.5})", "game.json: scene 'Main', navMesh: field 'boxes' must be a non-empty"},
        {"box upside down", R"({"boxes": [{"min": [0, 0, 0], "max": [5, -1, 5]}]})",
         "scene 'Main', navMesh, box 0: field 'max' must lie above 'min' on every axis"},
        {"box area", R"({"boxes": [{"min": [0, 0, 0], "max": [5, 1, 5], "area": 40}]})",
         "navMesh, box 0: field 'area' must be an integer from 0 to 31"},
        {"slope", R"({"agentSlope": 90, "boxes": [{"min": [0, 0, 0], "max": [5, 1, 5]}]})",
         "navMesh: field 'agentSlope' must be a number from 0 to 89.9"},
        {"unknown key", R"({"agentRadious": 1, "boxes": [{"min": [0, 0, 0], "max": [5, 1, 5]}]})",
         "navMesh: unknown field 'agentRadious' (did you mean 'agentRadius'?)"},
        {"link without end", R"({"boxes": [{"min": [0, 0, 0], "max": [5, 1, 5]}], "links": [{"start": [1, 1, 1]}]})",
         "navMesh, link 0: field 'end' is missing"},
        {"nothing walkable", R"({"boxes": [{"min": [0, 0, 0], "max": [5, 1, 5], "walkable": false}]})",
         "navMesh: the boxes leave no walkable surface for the agent"},
        {"too small for the agent", R"({"agentRadius": 3, "boxes": [{"min": [0, 0, 0], "max": [2, 1, 2]}]})",
         "navMesh: the boxes leave no walkable surface for the agent"},
    };
    for (const auto& c : cases)
    {
        const std::string text = R"({"companyName": "Studio", "productName": "Courtyard", "scenes": [{"name": "Main", )"
                                 R"("objects": [], "navMesh": )" +
                                 c.navMesh + "}]}";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}
