// The level-of-detail choice of terrain patches: far and near cameras, the maximum-LOD setting,
// delayed errors, the one-level rule between neighbours (within a terrain and across two
// terrains) and the edge masks that follow from it, each checked against the drawn patches
// themselves rather than the tree's own bookkeeping.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Terrain/HeightmapLayout.h"
#include "Runtime/Terrain/PatchIndexLayouts.h"
#include "Runtime/Terrain/PatchQuadTree.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

using namespace TerrainTests;
using namespace TerrainPatches;

namespace
{
// A 129 x 129 terrain (3 levels, 8 x 8 finest patches), 128 x 50 x 128 world units, with hills
// everywhere so that every coarse patch has an error.
void MakeHills(TerrainData& data)
{
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(129);
    heightmap.SetSize(Vector3f(128, 50, 128));
    std::vector<float> values(129 * 129);
    for (int z = 0; z < 129; ++z)
        for (int x = 0; x < 129; ++x)
            values[z * 129 + x] = 0.5f + 0.25f * std::sin(x * 0.7f) * std::cos(z * 0.9f);
    heightmap.SetHeights(0, 0, 129, 129, values.data(), false);
}

// The level of the drawn patch covering finest patch (fx, fz); -1 when none covers it or more
// than one does.
int CoveringLevel(PatchQuadTree& tree, int fx, int fz)
{
    int found = -1, count = 0;
    for (int level = 0; level <= tree.GetLevels(); ++level)
        if (tree.GetNode(fx >> level, fz >> level, level).state == kPatchDrawn)
        {
            found = level;
            ++count;
        }
    return count == 1 ? found : -1;
}

// Every finest patch covered exactly once, and neighbours' covering levels at most one apart.
void ExpectCoveredOnceWithinOneLevel(PatchQuadTree& tree)
{
    const int side = PatchesPerSide(0, tree.GetLevels());
    for (int fz = 0; fz < side; ++fz)
        for (int fx = 0; fx < side; ++fx)
        {
            const int level = CoveringLevel(tree, fx, fz);
            ASSERT_GE(level, 0) << fx << "," << fz;
            if (fx + 1 < side)
                EXPECT_LE(std::abs(level - CoveringLevel(tree, fx + 1, fz)), 1) << fx << "," << fz;
            if (fz + 1 < side)
                EXPECT_LE(std::abs(level - CoveringLevel(tree, fx, fz + 1)), 1) << fx << "," << fz;
        }
}

// The mask a drawn node must carry: an edge is stitched exactly when the patch beyond its middle
// is drawn one level coarser.
int ExpectedMask(PatchQuadTree& tree, const PatchNode& node)
{
    const int span = 1 << node.level, side = PatchesPerSide(0, tree.GetLevels());
    const int fx = node.x * span, fz = node.y * span, middle = span / 2;
    const struct
    {
        int x, z, bit;
    } beyond[] = {{fx - 1, fz + middle, kPatchEdgeLeft},
                  {fx + span, fz + middle, kPatchEdgeRight},
                  {fx + middle, fz + span, kPatchEdgeTop},
                  {fx + middle, fz - 1, kPatchEdgeBottom}};
    int mask = 0;
    for (const auto& b : beyond)
    {
        const bool inside = b.x >= 0 && b.z >= 0 && b.x < side && b.z < side;
        if (!inside || CoveringLevel(tree, b.x, b.z) <= node.level)
            mask |= b.bit;
    }
    return mask;
}

constexpr float kSplitFactor = 1000; // a tall view with a small pixel error: distance decides
// Low enough that the hills refine near the camera only.
constexpr float kCornerSplitFactor = 4;
} // namespace

TEST(PatchLevelOfDetail, SplitFactorIsPixelsPerUnitOfErrorAtUnitDistance)
{
    const struct
    {
        float nearClip, fov, pixels, error, factor;
    } cases[] = {
        {0.3f, 90, 600, 5, 60}, {1000, 90, 600, 5, 60}, {0.3f, 60, 480, 1, 415.69f}, {0.3f, 90, 600, 0.5f, 600}};
    for (const auto& c : cases)
        EXPECT_NEAR(ComputeSplitFactor(c.nearClip, c.fov, c.pixels, c.error), c.factor, c.factor * 1e-4f) << c.fov;
}

TEST(PatchLevelOfDetail, AFarCameraOverFlatGroundDrawsTheRootWithThePlainLayout)
{
    Scoped<TerrainData> data;
    data->GetHeightmap().SetResolution(129);
    PatchQuadTree tree;
    tree.Build(data->GetHeightmap(), Vector3f(0, 0, 0));
    tree.ComputeLevelOfDetail(Vector3f(5000, 10, 5000), 0, kSplitFactor, 1000);
    tree.EnforceNeighborConstraint();
    ExpectCoveredOnceWithinOneLevel(tree);
    EXPECT_EQ(tree.GetRoot().state, kPatchDrawn);
    EXPECT_FALSE(tree.GetRoot().nearCamera);
    EXPECT_EQ(tree.ComputeEdgeMask(tree.GetRoot()), kPatchEdgesPlain);
    EXPECT_EQ(GetPatchTriangles(tree.ComputeEdgeMask(tree.GetRoot())).size(), 1536u);
    // Within the base-map distance the same patch is near: drawn with the splat materials.
    tree.ComputeLevelOfDetail(Vector3f(200, 10, 200), 0, kSplitFactor, 1000);
    EXPECT_TRUE(tree.GetRoot().nearCamera);
}

TEST(PatchLevelOfDetail, ACameraAtACornerRefinesNearItAndStitchesWhereLevelsMeet)
{
    Scoped<TerrainData> data;
    MakeHills(*data);
    PatchQuadTree tree;
    tree.Build(data->GetHeightmap(), Vector3f(0, 0, 0));
    tree.ComputeLevelOfDetail(Vector3f(1, 40, 1), 0, kCornerSplitFactor, 50);
    tree.EnforceNeighborConstraint();
    ExpectCoveredOnceWithinOneLevel(tree);
    EXPECT_EQ(CoveringLevel(tree, 0, 0), 0);
    EXPECT_GT(CoveringLevel(tree, 7, 7), 0);
    int stitched = 0;
    for (PatchNode& node : tree.GetNodes())
        if (node.state == kPatchDrawn)
        {
            EXPECT_EQ(tree.ComputeEdgeMask(node), ExpectedMask(tree, node))
                << node.x << "," << node.y << "@" << node.level;
            stitched += tree.ComputeEdgeMask(node) != kPatchEdgesPlain;
        }
    EXPECT_GT(stitched, 0);
}

TEST(PatchLevelOfDetail, TheMaximumLODAndDelayedErrorsBoundTheRefinement)
{
    Scoped<TerrainData> data;
    MakeHills(*data);
    PatchQuadTree tree;
    tree.Build(data->GetHeightmap(), Vector3f(0, 0, 0));
    // Coarsest allowed level 3, the root: drawn alone even with the camera on the hills.
    tree.ComputeLevelOfDetail(Vector3f(64, 30, 64), 3, kSplitFactor, 50);
    EXPECT_EQ(tree.GetRoot().state, kPatchDrawn);
    // Finest allowed level 1: nothing of level 0 is drawn.
    tree.ComputeLevelOfDetail(Vector3f(64, 30, 64), 1, kSplitFactor, 50);
    tree.EnforceNeighborConstraint();
    ExpectCoveredOnceWithinOneLevel(tree);
    for (int fz = 0; fz < 8; ++fz)
        for (int fx = 0; fx < 8; ++fx)
            EXPECT_EQ(CoveringLevel(tree, fx, fz), 1);
    // A delayed edit leaves errors uncomputed: its patches refine to the finest level allowed,
    // however far the camera.
    const float value = 0.1f;
    data->GetHeightmap().SetHeights(100, 20, 1, 1, &value, true);
    tree.ReloadErrors(data->GetHeightmap());
    tree.ComputeLevelOfDetail(Vector3f(-10000, 30, -10000), 0, kSplitFactor, 50);
    tree.EnforceNeighborConstraint();
    ExpectCoveredOnceWithinOneLevel(tree);
    EXPECT_EQ(CoveringLevel(tree, 100 / 16, 20 / 16), 0);
}

TEST(PatchLevelOfDetail, NeighbouringTerrainsMeetWithinOneLevelAcrossTheirBorder)
{
    // Hills in the west, flat ground in the east: alone, the east terrain draws its root.
    Scoped<TerrainData> westData, eastData;
    MakeHills(*westData);
    eastData->GetHeightmap().SetResolution(129);
    eastData->GetHeightmap().SetSize(Vector3f(128, 50, 128));
    PatchQuadTree west, east;
    west.Build(westData->GetHeightmap(), Vector3f(0, 0, 0));
    east.Build(eastData->GetHeightmap(), Vector3f(128, 0, 0));
    west.SetNeighbors(nullptr, nullptr, &east, nullptr);
    east.SetNeighbors(&west, nullptr, nullptr, nullptr);
    // The camera sits just inside the west terrain at its east border.
    const Vector3f camera(127, 40, 2);
    west.ComputeLevelOfDetail(camera, 0, kCornerSplitFactor, 50);
    east.ComputeLevelOfDetail(camera, 0, kCornerSplitFactor, 50);
    west.EnforceNeighborConstraint();
    east.EnforceNeighborConstraint();
    ExpectCoveredOnceWithinOneLevel(west);
    ExpectCoveredOnceWithinOneLevel(east);
    EXPECT_EQ(CoveringLevel(west, 7, 0), 0);
    EXPECT_EQ(east.GetRoot().state, kPatchSplit); // opened by the west terrain
    for (int fz = 0; fz < 8; ++fz)
        EXPECT_LE(std::abs(CoveringLevel(west, 7, fz) - CoveringLevel(east, 0, fz)), 1) << fz;
    // The west terrain's outer borders have no neighbour: never stitched.
    for (PatchNode& node : west.GetNodes())
        if (node.state == kPatchDrawn && node.x == 0)
            EXPECT_TRUE(west.ComputeEdgeMask(node) & kPatchEdgeLeft);
}
