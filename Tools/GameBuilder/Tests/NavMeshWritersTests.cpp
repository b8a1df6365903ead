// A scene's navigation mesh written by the game builder: walkable boxes baked into tiles that the
// engine's NavMeshData reads back and its navigation mesh accepts, a path around the blocking box,
// the baked links, the engine's own layouts, and the faults of a description, each naming the
// file, scene and field; and the agent, obstacle and off-mesh link components.
#include <gtest/gtest.h>

#include <string>
#include "External/NavigationKit/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "External/NavigationKit/NavMeshQuery.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// Bakes navigation meshes from JSON descriptions and checks both the data that comes back and the
// errors for faulty input. The two fixtures write a whole game in SetUp, so their tests start from
// finished files and load objects by class with LoadFirst. The first test goes furthest: it takes
// the baked tiles from the scene's settings, adds them to a NavMesh and runs a path query over it.
// The description tests need no files, as they hand the text straight to ReadGameDescription and
// look for parts of the message in its error.
const char* const kCourtyardGame = R"({"companyName": "Studio", "productName": "Courtyard",
    "scenes": [{"name": "Main", "objects": [],
    "navMesh": {"agentRadius": 0.5, "tileSize": 32,
                "boxes": [{"min": [0, -0.5, 0], "max": [20, 0, 20]},
                          {"min": [8, 0, 0], "max": [10, 2, 15], "walkable": false},
                          {"min": [24, -0.5, 0], "max": [30, 0, 6], "area": 3}],
                "links": [{"start": [19, 0, 3], "end": [25, 0, 3], "bidirectional": false}]}}]})";

// Writes the courtyard before each test: a floor of 20 x 20 with its top at y 0, a wall over x 8
// to 10 that leaves a gap from z 15 to 20, and a separate platform of area 3 from x 24. A one-way
// link bridges the space between floor and platform.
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
    // The baked data is reached through the scene's settings, so this also checks that the
    // reference between the two objects was written. It takes the name of the scene.
    NavMeshData* data = settings->GetNavMeshData();
    ASSERT_NE(nullptr, data);
    EXPECT_STREQ("Main", data->GetName());
    // The description counts the tile size in cells: 32 cells of 1/6 each make about 5.33. No cell
    // size is given, and 1/6 is a third of the agent radius 0.5.
    EXPECT_FLOAT_EQ(data->GetParams().tileSize, 32.0f / 6.0f);
    EXPECT_FLOAT_EQ(data->GetParams().walkableRadius, 0.5f);
    ASSERT_EQ(data->GetOffMeshLinks().size(), 1u);
    // Direction 0 stands for the link's "bidirectional": false. The area 2 on the next line is a
    // default, as the description names none for the link.
    EXPECT_EQ(data->GetOffMeshLinks()[0].m_LinkDirection, 0);
    EXPECT_EQ(data->GetOffMeshLinks()[0].m_Area, 2);

    NavMesh mesh;
    mesh.Init(data->GetParams());
    bool sawArea3 = false;
    for (NavMeshTileData& tile : data->GetTiles())
    {
        PolyRef ref = 0;
        // The mesh must accept each tile as it was stored. The returned reference is then used to
        // look at the polygons that were added.
        ASSERT_EQ(mesh.AddTile(tile.m_MeshData.data(), int32_t(tile.m_MeshData.size()), 0, 1, &ref), kStatusSuccess);
        const NavMeshTile* added = mesh.TileByRef(ref);
        for (int p = 0; p < added->header->polyCount; ++p)
            sawArea3 = sawArea3 || added->polys[p].area == 3;
    }
    EXPECT_TRUE(sawArea3);

    NavMeshQuery query;
    ASSERT_EQ(query.Init(&mesh, 2048), kStatusSuccess);
    const QueryFilter filter;
    // Start and goal lie on either side of the wall at z 4, where it blocks the straight line
    // between them.
    const Vector3f extents(1, 2, 1), from(4, 0, 4), to(16, 0, 4);
    PolyRef start = 0, end = 0;
    Vector3f startPoint, endPoint;
    query.FindNearestPoly(from, extents, filter, &start, &startPoint);
    query.FindNearestPoly(to, extents, filter, &end, &endPoint);
    // A reference of 0 means that no polygon was found within the extents, and a search from there
    // would say nothing about the wall.
    ASSERT_NE(start, 0u);
    ASSERT_NE(end, 0u);
    // The search runs in slices, and the order matters: start it, update until it is no longer in
    // progress, finalize it to learn the length, then fetch the polygons.
    ASSERT_EQ(query.InitSlicedFindPath(start, end, startPoint, endPoint, filter), kStatusInProgress);
    while (NavStatusInProgress(query.UpdateSlicedFindPath(100, nullptr)))
    {
    }
    int count = 0;
    ASSERT_EQ(query.FinalizeSlicedFindPath(count), kStatusSuccess);
    // One slot more than the length, so the buffer is not empty even for a count of 0.
    std::vector<PolyRef> path(static_cast<size_t>(count) + 1);
    ASSERT_EQ(query.GetSlicedPath(path.data(), count, int(path.size())), kStatusSuccess);
    Vector3f points[32];
    int pointCount = 0;
    // Reduces the corridor of polygons to the corners of the walk, at most 32 of them.
    query.FindStraightPath(startPoint, endPoint, path.data(), count, points, nullptr, nullptr, pointCount, 32);
    bool aroundTheWall = false;
    // One corner with z above 15 is enough, since the way from x 4 to x 16 must pass the wall's
    // end.
    for (int i = 0; i < pointCount; ++i)
        aroundTheWall = aroundTheWall || points[i].z > 15.0f;
    EXPECT_TRUE(aroundTheWall) << "the wall reaches from z 0 to 15; the way round passes beyond it";
}

TEST_F(NavMeshWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    // The object itself is not needed here; the call loads it from the written game before the
    // layouts in mainData are compared.
    LoadFirst(ClassID(NavMeshSettings));
    ExpectEngineLayouts("mainData", {ClassID(NavMeshSettings), ClassID(NavMeshData)});
}

TEST(NavMeshDescriptions, FaultsNameTheFileSceneAndField)
{
    // Boxes, objects and links are counted from 0 in these messages. The bounds are probed from
    // outside, such as area 32 where 31 is the last and slope 90 where 89.9 is. In the last case a
    // radius of 3 takes more from each side of a 2 x 2 box than the box has, so nothing walkable
    // remains although the box is valid.
    const struct
    {
        const char* what;
        std::string navMesh;
        const char* message;
    } cases[] = {
        {"no geometry", R"({"agentRadius": 0.5, "boxes": []})",
         "game.json: scene 'Main', navMesh: needs walkable geometry: 'boxes' or 'objects'"},
        {"objects not a list", R"({"objects": {"object": "Ground"}})",
         "navMesh: field 'objects' must be an array of the scene's objects"},
        {"object not in the scene", R"({"objects": [{"object": "Groud"}]})",
         "navMesh, object 0: field 'object' names 'Groud', which is not an object of the scene"},
        {"object without a name", R"({"objects": [{"area": 3}]})", "navMesh, object 0: field 'object'"},
        {"object area", R"({"objects": [{"object": "Empty", "area": 32}]})",
         "navMesh, object 0: field 'area' must be an integer from 0 to 31"},
        {"object with nothing to bake", R"({"objects": [{"object": "Empty"}]})",
         "navMesh, object 0: 'Empty' has no Terrain, TerrainCollider, MeshCollider, MeshFilter with a "
         "MeshRenderer or BoxCollider to bake"},
        {"object unknown key", R"({"objects": [{"object": "Empty", "walkabel": false}]})",
         "navMesh, object 0: unknown field 'walkabel' (did you mean 'walkable'?)"},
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
         "navMesh: the boxes and objects leave no walkable surface for the agent"},
        {"too small for the agent", R"({"agentRadius": 3, "boxes": [{"min": [0, 0, 0], "max": [2, 1, 2]}]})",
         "navMesh: the boxes and objects leave no walkable surface for the agent"},
    };
    for (const auto& c : cases)
    {
        // The scene holds one object, "Empty", with nothing but a Transform. References to it
        // resolve, so the cases can reach the faults behind the name, such as an object with
        // nothing to bake. The closing brackets end the scene, the list of scenes and the game.
        const std::string text =
            R"({"companyName": "Studio", "productName": "Courtyard", "scenes": [{"name": "Main", )"
            R"("objects": [{"name": "Empty", "components": [{"type": "Transform"}]}], "navMesh": )" +
            c.navMesh + "}]}";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        // Searched for anywhere in the error, because most of the expected texts leave out the
        // file and scene in front.
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}

namespace
{
// The link's ends are given by object name: it starts at its own object, "Ledge", and leads to
// "Landing", which has just a Transform and comes later in the list. The one box gives the scene a
// navigation mesh.
const char* const kComponentsGame = R"({"companyName": "Studio", "productName": "Courtyard",
    "scenes": [{"name": "Main",
    "navMesh": {"boxes": [{"min": [0, -0.5, 0], "max": [20, 0, 20]}]},
    "objects": [
      {"name": "Walker", "components": [{"type": "Transform", "position": [2, 0, 2]},
        {"type": "NavMeshAgent", "speed": 6, "radius": 0.4, "areaMask": 5, "avoidancePriority": 20,
         "autoBraking": false, "baseOffset": 1}]},
      {"name": "Crate", "components": [{"type": "Transform"},
        {"type": "NavMeshObstacle", "shape": "Capsule", "size": [1, 3, 1], "center": [0, 1.5, 0], "carve": true}]},
      {"name": "Ledge", "components": [{"type": "Transform", "position": [19, 0, 3]},
        {"type": "OffMeshLink", "start": "Ledge", "end": "Landing", "area": 2, "biDirectional": false,
         "costOverride": 4}]},
      {"name": "Landing", "components": [{"type": "Transform", "position": [25, 0, 3]}]}]}]})";

class NavMeshComponentWritersTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        WriteGame(kComponentsGame);
    }
};
} // namespace

TEST_F(NavMeshComponentWritersTest, TheComponentsComeBackWithTheirSettings)
{
    auto* agent = dynamic_pptr_cast<NavMeshAgent>(LoadFirst(ClassID(NavMeshAgent)));
    ASSERT_NE(nullptr, agent);
    EXPECT_FLOAT_EQ(agent->GetSpeed(), 6.0f);
    EXPECT_FLOAT_EQ(agent->GetRadius(), 0.4f);
    // The mask 5 is binary 101, which admits areas 0 and 2.
    EXPECT_EQ(agent->GetWalkableMask(), 5u);
    EXPECT_EQ(agent->GetAvoidancePriority(), 20);
    EXPECT_FALSE(agent->GetAutoBraking());
    EXPECT_FLOAT_EQ(agent->GetBaseOffset(), 1.0f);

    auto* obstacle = dynamic_pptr_cast<NavMeshObstacle>(LoadFirst(ClassID(NavMeshObstacle)));
    ASSERT_NE(nullptr, obstacle);
    EXPECT_EQ(obstacle->GetShape(), NavMeshObstacle::kCapsule);
    // The description gives the full size [1, 3, 1] while the component stores half of it along
    // each axis.
    EXPECT_EQ(obstacle->GetExtents(), Vector3f(0.5f, 1.5f, 0.5f)) << "half the size";
    EXPECT_EQ(obstacle->GetCenter(), Vector3f(0, 1.5f, 0));
    EXPECT_TRUE(obstacle->GetCarving());

    auto* link = dynamic_pptr_cast<OffMeshLink>(LoadFirst(ClassID(OffMeshLink)));
    ASSERT_NE(nullptr, link);
    EXPECT_EQ(link->GetArea(), 2u);
    EXPECT_FALSE(link->GetBiDirectional());
    EXPECT_FLOAT_EQ(link->GetCostOverride(), 4.0f);
    // The name "Landing" must have become a reference to that object's Transform, so the check
    // follows it back to the game object.
    Transform* end = link->GetEndTransform();
    ASSERT_NE(nullptr, end);
    EXPECT_STREQ(end->GetGameObject().GetName(), "Landing");
    ExpectEngineLayouts("mainData", {ClassID(NavMeshAgent), ClassID(NavMeshObstacle), ClassID(OffMeshLink)});
}

TEST(NavMeshComponentDescriptions, FaultsNameTheFileSceneObjectAndField)
{
    // Each component sits beside a Transform on the object "Post". The link in the fifth case
    // starts at "Post", which exists, so its end "Nowhere" is the fault to be found.
    const struct
    {
        const char* what;
        std::string component;
        const char* message;
    } cases[] = {
        {"agent radius", R"({"type": "NavMeshAgent", "radius": 0})", "field 'radius' must be a number from"},
        {"agent priority", R"({"type": "NavMeshAgent", "avoidancePriority": 120})",
         "field 'avoidancePriority' must be an integer from 0 to 99"},
        {"obstacle shape", R"({"type": "NavMeshObstacle", "shape": "Sphere"})", "field 'shape'"},
        {"obstacle size", R"({"type": "NavMeshObstacle", "size": [1, 0, 1]})", "field 'size' must hold three numbers"},
        {"link end", R"({"type": "OffMeshLink", "start": "Post", "end": "Nowhere"})",
         "field 'end' names 'Nowhere', which is no game object of the scene"},
        {"link area", R"({"type": "OffMeshLink", "area": 32})", "field 'area' must be an integer from 0 to 31"},
    };
    for (const auto& c : cases)
    {
        const std::string text = R"({"companyName": "Studio", "productName": "Courtyard", "scenes": [{"name": "Main", )"
                                 R"("objects": [{"name": "Post", "components": [{"type": "Transform"}, )" +
                                 c.component + "]}]}]}";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        // The message is checked in three separate pieces, the field, the file with its scene, and
        // the object's name, so the wording between them is left open.
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
        EXPECT_NE(std::string::npos, error.find("game.json: scene 'Main'")) << c.what << ": " << error;
        EXPECT_NE(std::string::npos, error.find("Post")) << c.what << ": " << error;
    }
}
