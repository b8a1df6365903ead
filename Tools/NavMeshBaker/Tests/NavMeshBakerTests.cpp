// The baker: the level's tiles pass the navigation mesh's checks, carry node trees and areas, and
// unusable input is refused with a message.
#include <gtest/gtest.h>
#include "Tools/NavMeshBaker/Tests/BakedLevel.h"

using namespace NavOracle;

TEST(NavMeshBaker, BakedTilesLoadWithTreesAndTheirAreas)
{
    LevelGeometry level;
    // The floors meet at x = 12, inside the tile from 8 to 16, so one tile has to carry both
    // areas.
    level.AddFloor(0.0f, 0.0f, 12.0f, 6.0f, 0.0f, 0);
    level.AddFloor(12.0f, 0.0f, 20.0f, 6.0f, 0.0f, 5);
    NavMeshBakeResult result;
    std::string error;
    ASSERT_TRUE(BakeNavMesh(level.input, NavMeshBakeSettings(), result, error)) << error;
    EXPECT_FLOAT_EQ(result.params.tileSize, 8.0f);
    // The floors span 20 x 6: 20 / 8 = 2.5 rounds up to three columns, 6 / 8 to one row.
    EXPECT_EQ(result.tiles.size(), 3u);

    NavMesh mesh;
    mesh.Init(result.params);
    bool sawArea[kMaxAreas] = {};
    for (std::vector<unsigned char>& blob : result.tiles)
    {
        PolyRef ref = 0;
        // An ASSERT, because after a refused tile the reference would stay 0 and the tile looked
        // up with it is dereferenced next.
        ASSERT_EQ(mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, &ref), kStatusSuccess);
        const NavMeshTile* tile = mesh.TileByRef(ref);
        EXPECT_GT(tile->header->bvNodeCount, 0);
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            sawArea[tile->polys[p].area] = true;
            // A polygon's flag is the bit of its area: area 5 gives 1 << 5 = 32.
            EXPECT_EQ(tile->polys[p].flags, 1u << tile->polys[p].area);
        }
    }
    EXPECT_TRUE(sawArea[0]);
    EXPECT_TRUE(sawArea[5]);
}

TEST(NavMeshBaker, NoAgentStandsInsideABlockingBox)
{
    // A floor 12 x 6 and a box 4 x 4 standing on it whose faces alone leave its inside (4 m high)
    // open to stand in: marked as blocking, the floor under it is no floor.
    for (const bool blocking : {false, true})
    {
        LevelGeometry level;
        level.AddFloor(0.0f, 0.0f, 12.0f, 6.0f, 0.0f, 0);
        level.AddFloor(4.0f, 1.0f, 8.0f, 5.0f, 4.0f, 0); // the box's top, walkable or not alike
        // Minimum x, y, z, then maximum: the footprint of the top above, from the floor at 0 up to
        // 4.
        if (blocking)
            level.input.blockingBoxes.push_back({4, 0, 1, 8, 4, 5});
        NavMeshBakeResult result;
        std::string error;
        ASSERT_TRUE(BakeNavMesh(level.input, NavMeshBakeSettings(), result, error)) << error;
        NavMesh mesh;
        mesh.Init(result.params);
        for (std::vector<unsigned char>& blob : result.tiles)
        {
            PolyRef ref = 0;
            ASSERT_EQ(mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, &ref), kStatusSuccess);
        }
        NavMeshQuery query;
        ASSERT_EQ(query.Init(&mesh, 256), kStatusSuccess);
        PolyRef ref = 0;
        Vector3f point;
        // The search starts in the middle of the box's footprint and reaches 0.3 m sideways and
        // 0.5 m up or down, so neither the floor outside, 2 m away, nor the top at height 4 can
        // answer for the inside.
        query.FindNearestPoly(Vector3f(6, 0.2f, 3), Vector3f(0.3f, 0.5f, 0.3f), QueryFilter(), &ref, &point);
        // The reference stays 0 when no polygon is found. The pass without the box has to find
        // one, which shows that it is the box that closes the inside.
        EXPECT_EQ(blocking, ref == 0) << (blocking ? "blocked inside" : "open inside without the box");
    }
}

TEST(NavMeshBaker, UnusableInputIsRefusedWithAMessage)
{
    struct Case
    {
        const char* name;
        // Damages one thing in an otherwise usable input, so that the refusal can be traced to
        // that change.
        void (*damage)(NavMeshBakeInput&, NavMeshBakeSettings&);
        const char* message;
    };
    // Vertices are flat x, y, z floats and triangles flat indices: vertices[1] is the first
    // vertex's y, vertices[3] the second one's x, triangles[4] the second triangle's middle index.
    // An x of 1e7 at 8 m per tile asks for 1,250,000 columns, far more than 65536 tiles.
    const Case cases[] = {
        {"no triangles", [](NavMeshBakeInput& i, NavMeshBakeSettings&) { i.triangles.clear(); }, "at least one"},
        {"index past the vertices", [](NavMeshBakeInput& i, NavMeshBakeSettings&) { i.triangles[4] = 99; },
         "index 99 is past the 6 vertices"},
        {"negative index", [](NavMeshBakeInput& i, NavMeshBakeSettings&) { i.triangles[0] = -1; }, "index -1"},
        {"area 40", [](NavMeshBakeInput& i, NavMeshBakeSettings&) { i.areas[0] = 40; }, "area 40"},
        {"areas missing", [](NavMeshBakeInput& i, NavMeshBakeSettings&) { i.areas.pop_back(); }, "one area"},
        {"vertex not finite", [](NavMeshBakeInput& i, NavMeshBakeSettings&) { i.vertices[1] = INFINITY; },
         "not finite"},
        {"cell size 0", [](NavMeshBakeInput&, NavMeshBakeSettings& s) { s.cellSize = 0.0f; }, "out of range"},
        {"slope 90", [](NavMeshBakeInput&, NavMeshBakeSettings& s) { s.agentSlope = 90.0f; }, "out of range"},
        {"too many tiles", [](NavMeshBakeInput& i, NavMeshBakeSettings&) { i.vertices[3] = 1e7f; }, "65536 tiles"},
        {"blocking box upside down",
         [](NavMeshBakeInput& i, NavMeshBakeSettings&) {
             // The minimum y of 1 lies above the maximum y of 0.
             i.blockingBoxes.push_back({0, 1, 0, 1, 0, 1});
         },
         "minimum above its maximum"},
        {"blocking box not finite",
         [](NavMeshBakeInput& i, NavMeshBakeSettings&) {
             // NaN needs a check of its own: comparisons with it are false, so a test for minimum
             // above maximum would let it pass.
             i.blockingBoxes.push_back({0, 0, 0, NAN, 1, 1});
         },
         "blocking box is not finite"},
    };
    for (const Case& c : cases)
    {
        LevelGeometry level;
        level.AddFloor(0.0f, 0.0f, 4.0f, 4.0f, 0.0f);
        NavMeshBakeSettings settings;
        c.damage(level.input, settings);
        NavMeshBakeResult result;
        std::string error;
        // EXPECT keeps the loop going, so one failing case does not hide the others; each names
        // itself.
        EXPECT_FALSE(BakeNavMesh(level.input, settings, result, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(result.tiles.empty()) << c.name;
    }
}
