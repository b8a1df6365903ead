// Which patches of a realtime GI system see each other: a wall or a roof of the scene between two
// patches hides them from each other; a wall beside them, the surface they lie on, and the
// surface a patch faces away from do not. And the baked system of a scene carries it.
#include <gtest/gtest.h>

#include <string>
#include "External/GIKit/GIKitDataFiles.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/RealtimeGIVisibility.h"
#include "Tools/GameBuilder/SceneTriangles.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
GIKit::Patch PatchAt(float x, float y, float z, float nx, float ny, float nz)
{
    GIKit::Patch patch;
    patch.position = {x, y, z};
    patch.normal = {nx, ny, nz};
    patch.area = 0.25f;
    patch.albedo = {1, 1, 1};
    return patch;
}

// A square of side 2 x half at `center` across the two axes other than `normalAxis`.
void AddSquare(TriangleBoxTree& tree, const Vector3f& center, int normalAxis, float half)
{
    const int u = (normalAxis + 1) % 3, v = (normalAxis + 2) % 3;
    Vector3f corners[4];
    for (int k = 0; k < 4; ++k)
    {
        corners[k] = center;
        corners[k][u] += (k & 1) ? half : -half;
        corners[k][v] += (k & 2) ? half : -half;
    }
    tree.AddTriangle(corners[0], corners[1], corners[3]);
    tree.AddTriangle(corners[0], corners[3], corners[2]);
}
} // namespace

TEST(RealtimeGIVisibility, WhatStandsBetweenTwoPatchesHidesThem)
{
    // Two floor patches 4 apart along x, facing up, and a third on a wall at x 6 facing -x.
    GIKit::SystemData system;
    system.patches = {PatchAt(0, 0, 0, 0, 1, 0), PatchAt(4, 0, 0, 0, 1, 0), PatchAt(6, 1, 0, -1, 0, 0)};
    const struct
    {
        const char* what;
        Vector3f center;
        int normalAxis;
        float half;
        bool floorsSee, floorAndWallSee;
    } cases[] = {
        {"nothing else", {0, -50, 0}, 1, 0.1f, true, true},
        {"a wall between the floor patches", {2, 0, 0}, 0, 1.5f, false, true},
        {"a wall beside them", {2, 0, 5}, 0, 1.5f, true, true},
        {"the floor they lie on", {2, 0, 0}, 1, 10.0f, true, true},
        {"a wall between the second floor patch and the wall", {5, 0.5f, 0}, 0, 1.5f, true, false},
        {"a low roof over the second floor patch only", {4, 0.5f, 0}, 1, 1.0f, true, false},
    };
    for (const auto& c : cases)
    {
        TriangleBoxTree occluders;
        AddSquare(occluders, c.center, c.normalAxis, c.half);
        BuildTriangleBoxTree(occluders);
        const GIKit::Visibility visibility = PatchVisibility(system, occluders);
        ASSERT_EQ(3u, visibility.patchCount) << c.what;
        const auto seen = [&](size_t i, size_t j) { return visibility.visible[i * 3 + j]; };
        EXPECT_EQ(c.floorsSee ? 255 : 0, seen(0, 1)) << c.what;
        EXPECT_EQ(seen(0, 1), seen(1, 0)) << c.what << ": both ways";
        EXPECT_EQ(c.floorAndWallSee ? 255 : 0, seen(1, 2)) << c.what;
        EXPECT_EQ(255, seen(1, 1)) << c.what;
    }
}

namespace
{
// The scene's meshes are made through the engine's classes, registered as the suite's written
// games register them.
class RealtimeGISceneVisibilityTest : public WrittenResourcesTest
{
};
} // namespace

TEST_F(RealtimeGISceneVisibilityTest, ASceneWallBetweenTwoLitWallsHidesTheirPatchesFromEachOther)
{
    // A red wall and a white wall facing each other across x, and a third wall of the system
    // standing between them or off to the side.
    const auto bake = [](const std::string& blockerPosition) {
        const std::string text = R"({"companyName": "Studio", "productName": "Bounce",
        "meshes": [{"path": "Meshes/Wall", "vertices": [[-1, -1, 0], [1, -1, 0], [-1, 1, 0], [1, 1, 0]],
                    "normals": [[0, 0, -1], [0, 0, -1], [0, 0, -1], [0, 0, -1]],
                    "uv2": [[0, 0], [1, 0], [0, 1], [1, 1]], "triangles": [0, 2, 1, 2, 3, 1]}],
        "scenes": [{"name": "Main", "realtimeGI": {"systems": [{"objects": ["Red", "White", "Blocker"], "texels": 4}]},
          "objects": [
            {"name": "Red", "components": [{"type": "Transform", "position": [-3, 0, 0], "rotation": [0, -0.70710678, 0, 0.70710678]},
               {"type": "MeshFilter", "mesh": "Meshes/Wall"}, {"type": "MeshRenderer"}]},
            {"name": "White", "components": [{"type": "Transform", "position": [3, 0, 0], "rotation": [0, 0.70710678, 0, 0.70710678]},
               {"type": "MeshFilter", "mesh": "Meshes/Wall"}, {"type": "MeshRenderer"}]},
            {"name": "Blocker", "components": [{"type": "Transform", "position": )" +
                                 blockerPosition + R"(, "rotation": [0, 0.70710678, 0, 0.70710678], "scale": [2, 2, 1]},
               {"type": "MeshFilter", "mesh": "Meshes/Wall"}, {"type": "MeshRenderer"}]},
            {"name": "Ball", "components": [{"type": "Transform", "scale": [3, 3, 3]},
               {"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer"}]}]}]})";
        GameDescription game;
        std::string error;
        EXPECT_TRUE(ReadGameDescription(text, "game.json", game, error)) << error;
        GIKit::Visibility visibility;
        if (!game.scenes.empty() && !game.scenes[0].realtimeGI.baked.empty())
        {
            const std::vector<uint8_t>& file = game.scenes[0].realtimeGI.baked[0].visibilityFile;
            EXPECT_TRUE(GIKit::ReadVisibilityFile(file.data(), file.size(), visibility, error)) << error;
        }
        return visibility;
    };
    const struct
    {
        const char* where;
        const char* position;
        int seen;
    } cases[] = {{"between", "[0, 0, 0]", 0},
                 {"aside (the ball between, outside GI, hides nothing)", "[0, 0, 20]", 255}};
    for (const auto& c : cases)
    {
        const GIKit::Visibility visibility = bake(c.position);
        ASSERT_EQ(48u, visibility.patchCount) << c.where;
        for (size_t red = 0; red < 16; ++red)
            for (size_t white = 16; white < 32; ++white)
                ASSERT_EQ(c.seen, visibility.visible[white * 48 + red]) << c.where << ": " << red << " to " << white;
        EXPECT_EQ(255, visibility.visible[1]) << c.where << ": patches of one wall see each other";
    }
}
