// Carving whole tiles: each carved tile passes the carved-tile checks and is accepted by the
// navigation mesh; tiles whose obstacles cut nothing are restored, covered tiles removed, refused
// blobs reported; untouched polygons keep their detail meshes; border edges come back.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "External/NavigationKit/CarveTile.h"
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshAllocator.h"
#include "External/NavigationKit/Tests/CarvedTileChecks.h"
#include "External/NavigationKit/Tests/NavTileFixture.h"

using namespace NavTest;

namespace
{
// The carve height and radius shared by all tests here. The same pair goes to CarveTile through
// Carve and to CheckCarvedTile; if the two calls differed, the checks would measure the carved
// tile against a footprint of another size.
constexpr float kH = 2.0f, kR = 0.5f;

// Yaw is in radians and turns only axisX and axisZ; axisY keeps the default from CarveShape. The
// axes are set before BoxHalfSize runs because the bounds are worked out from them, so a turned
// box gets bounds that fit its turned axes.
CarveShape CarveBox(const Vector3f& center, const Vector3f& extents, float yaw = 0.0f)
{
    CarveShape shape;
    shape.shape = 1;
    shape.center = center;
    shape.extents = extents;
    shape.axisX = Vector3f(std::cos(yaw), 0, -std::sin(yaw));
    shape.axisZ = Vector3f(std::sin(yaw), 0, std::cos(yaw));
    const Vector3f half = BoxHalfSize(extents, shape.axisX, shape.axisY, shape.axisZ);
    shape.boundsMin = center - half;
    shape.boundsMax = center + half;
    return shape;
}

// Takes the centre and the unturned axes from CarveBox, with the radius in extents x and z and the
// half height in y. The bounds CarveBox filled in belong to a box, so they are worked out again
// after the shape code changes from 1 to 0.
CarveShape CarveCapsule(const Vector3f& center, float radius, float halfHeight)
{
    CarveShape shape = CarveBox(center, Vector3f(radius, halfHeight, radius));
    shape.shape = 0;
    const Vector3f half = CapsuleHalfSize(shape.extents, shape.axisY);
    shape.boundsMin = center - half;
    shape.boundsMax = center + half;
    return shape;
}

struct CarveOutput
{
    int status = -1;
    std::vector<unsigned char> blob;
};

// Runs CarveTile on a baked blob and moves the result into a vector, so the tests never hold
// memory that needs NavFree. An empty blob in the result means that CarveTile handed back no data,
// whatever the status says.
CarveOutput Carve(const std::vector<unsigned char>& baked, const std::vector<CarveShape>& shapes)
{
    unsigned char* data = nullptr;
    int size = -1;
    CarveOutput out;
    out.status =
        CarveTile(&data, &size, baked.data(), int(baked.size()), int(shapes.size()), shapes.data(), kH, kR, 10.0f);
    // Data starts as null, so a call that hands nothing back skips both the copy and the free. The
    // copy has to come before NavFree, as the bytes are gone afterwards.
    if (data != nullptr)
    {
        out.blob.assign(data, data + size);
        NavFree(data);
    }
    return out;
}
} // namespace

TEST(CarveTileBlob, CarvedTilesKeepTheirShape)
{
    // Three by three squares of 3.33 that cover 0 to 10 in x and z, 100 square units before
    // carving.
    const std::vector<unsigned char> baked = GridTileBlob(GridTile(0, 0, 3));
    struct Case
    {
        const char* name;
        std::vector<CarveShape> shapes;
        float area; // 0: not checked
    };
    // Side of the square hole around an unturned box with extents of 1: twice 1 + 0.5 + 0.011, or
    // 3.022. The hole takes about 9.13, so about 90.87 must remain. This holds only where the
    // whole hole lies within the tile and no other hole overlaps it.
    const float hole = 2.0f * (1.0f + kR + 0.011f);
    const Case cases[] = {
        {"a box in the middle", {CarveBox(Vector3f(5, 0.5f, 5), Vector3f(1, 1, 1))}, 100.0f - hole * hole},
        {"a box on a corner of four polygons", {CarveBox(Vector3f(3.333f, 0.5f, 6.667f), Vector3f(0.5f, 1, 0.5f))}, 0},
        {"a box turned 30 degrees", {CarveBox(Vector3f(5, 0.5f, 5), Vector3f(1.5f, 1, 0.4f), 0.5235988f)}, 0},
        {"a capsule", {CarveCapsule(Vector3f(2, 1, 7), 0.5f, 1)}, 0},
        {"a box over the border", {CarveBox(Vector3f(9.5f, 0.5f, 5), Vector3f(1, 1, 1))}, 0},
        {"two overlapping boxes",
         {CarveBox(Vector3f(4, 0.5f, 4), Vector3f(1, 1, 1)), CarveBox(Vector3f(5, 0.5f, 5.5f), Vector3f(1, 1, 0.5f))},
         0},
        {"two boxes apart",
         {CarveBox(Vector3f(2, 0.5f, 2), Vector3f(0.5f, 1, 0.5f)),
          CarveBox(Vector3f(8, 0.5f, 8), Vector3f(0.5f, 1, 0.5f), 0.7853982f)},
         0},
    };
    for (const Case& c : cases)
    {
        const CarveOutput out = Carve(baked, c.shapes);
        // The status alone is not enough: a fully covered tile also reports a replacement, but
        // with an empty blob, so both are asserted before the blob is read. A failed assertion
        // ends the whole test, with the later cases left unrun.
        ASSERT_EQ(out.status, kCarveTileReplace) << c.name;
        ASSERT_FALSE(out.blob.empty()) << c.name;
        const float area = CheckCarvedTile(out.blob.data(), int(out.blob.size()), c.shapes, kH, kR, c.name);
        if (c.area > 0.0f)
            EXPECT_NEAR(area, c.area, 0.01f) << c.name;
        // The uncut tile measures 100, so this shows that something was cut away even in the cases
        // that give no exact area.
        EXPECT_LT(area, 100.0f) << c.name;

        // A new mesh for each case, so a tile from an earlier case can't occupy the same grid
        // position when this one is added.
        NavMesh mesh;
        ASSERT_FALSE(NavStatusFailed(mesh.Init(GridParams())));
        std::vector<unsigned char> copy = out.blob;
        EXPECT_FALSE(NavStatusFailed(mesh.AddTile(copy.data(), int32_t(copy.size()), 0, 1, nullptr))) << c.name;
        // The copy is declared after the mesh and is therefore destroyed first. Removing the tile
        // here takes it out of the mesh while its bytes still exist.
        mesh.RemoveTile(mesh.TileRefAt(1, 0, 0), nullptr, nullptr);
    }
}

TEST(CarveTileBlob, UntouchedPolygonsAndBorders)
{
    const std::vector<unsigned char> baked = GridTileBlob(GridTile(0, 0, 3));
    ParsedTile before;
    ASSERT_TRUE(ParseTileBlob(baked.data(), int64_t(baked.size()), before));
    // The hole reaches from 5 - 1.511 = 3.489 to 6.511, inside the middle square's 3.333 to 6.667.
    // The eight squares around it are therefore not cut, which the counts at the end rely on.
    const CarveOutput out = Carve(baked, {CarveBox(Vector3f(5, 0.5f, 5), Vector3f(1, 1, 1))});
    ParsedTile after;
    ASSERT_TRUE(ParseTileBlob(out.blob.data(), int64_t(out.blob.size()), after));
    int untouched = 0, borders = 0, fans = 0;
    for (int i = 0; i < after.header->polyCount; ++i)
    {
        const NavMeshPoly& poly = after.arrays.polys[i];
        EXPECT_EQ(poly.flags, 1u) << "1 << area";
        const NavMeshDetailMesh& detail = after.arrays.detailMeshes[i];
        for (int k = 0; k < poly.vertCount; ++k)
            borders += (poly.neighbours[k] & kBorderEdgeBit) != 0;
        // A fan adds no detail vertices of its own and splits n corners into n - 2 triangles, so a
        // piece with five corners needs three.
        if (detail.vertCount == 0 && detail.triCount == poly.vertCount - 2)
            ++fans;
        // Tells an uncut square from a piece by its corners. Grid lines lie at multiples of 10/3,
        // so times 0.3 they become whole numbers: 3.333 gives 1, while a hole corner at 3.489
        // gives 1.047 and fails the 0.001 tolerance. A piece of the middle square with four
        // corners has at least one off the grid.
        bool square = poly.vertCount == 4;
        for (int k = 0; k < poly.vertCount && square; ++k)
        {
            const Vector3f v = ParsedTileVertex(after, poly.verts[k]);
            const float sx = v.x * 0.3f, sz = v.z * 0.3f;
            square = std::fabs(sx - std::round(sx)) < 1e-3f && std::fabs(sz - std::round(sz)) < 1e-3f;
        }
        if (!square && poly.vertCount == 4)
            EXPECT_EQ(detail.vertCount, 0) << "a piece with the baked corner count: a fan";
        else if (!square)
            EXPECT_GT(detail.vertCount, 0) << "other pieces: cut from the baked detail triangles";
        if (square)
        {
            ++untouched;
            EXPECT_EQ(detail.triCount, 2);
            // The triangles of all polygons share one array, and triBase is where this polygon's
            // run starts. Comparing exact flags on both triangles shows that order and flags
            // survived the move to the new tile.
            EXPECT_EQ(after.arrays.detailTris[detail.triBase].edgeFlags, 0x5) << "copied as baked";
            EXPECT_EQ(after.arrays.detailTris[detail.triBase + 1].edgeFlags, 0x14);
        }
    }
    EXPECT_EQ(untouched, 8) << "only the middle polygon is cut";
    EXPECT_EQ(borders, 12) << "three border edges on each side, as baked";
    EXPECT_GT(fans, 0) << "flat pieces get fans";
}

TEST(CarveTileBlob, NothingCutEverythingCutOrRefused)
{
    const std::vector<unsigned char> baked = GridTileBlob(GridTile(0, 0, 3));
    EXPECT_EQ(Carve(baked, {}).status, kCarveTileRestore) << "no shapes";
    // The box spans heights 4 to 6, so its underside is at twice kH.
    EXPECT_EQ(Carve(baked, {CarveBox(Vector3f(5, 5, 5), Vector3f(1, 1, 1))}).status, kCarveTileRestore)
        << "hovering above reach";
    // Even grown by the radius, the box starts at x = 28.5, far past the tile's edge at 10.
    EXPECT_EQ(Carve(baked, {CarveBox(Vector3f(30, 0.5f, 5), Vector3f(1, 1, 1))}).status, kCarveTileRestore)
        << "beside the tile";
    // The box spans -3 to 13 in x and z and so covers the whole tile. The result is a replacement
    // with nothing in it, which callers must tell apart from a restore.
    const CarveOutput covered = Carve(baked, {CarveBox(Vector3f(5, 0, 5), Vector3f(8, 1, 8))});
    EXPECT_EQ(covered.status, kCarveTileReplace);
    EXPECT_TRUE(covered.blob.empty()) << "no polygon left: the tile goes";

    // Works on a copy, so the baked blob stays valid. The version is raised by one first; the
    // later write at offset 0 leaves that change in place, so the second blob differs from the
    // baked one in both words. Either way the expected answer is removal, not a restore of the
    // baked tile.
    std::vector<unsigned char> wrong = baked;
    WriteWordAt(wrong, 4, kNavMeshVersion + 1);
    EXPECT_EQ(Carve(wrong, {CarveBox(Vector3f(5, 0.5f, 5), Vector3f(1, 1, 1))}).status, kCarveTileRemove);
    WriteWordAt(wrong, 0, 0x12345678u);
    EXPECT_EQ(Carve(wrong, {CarveBox(Vector3f(5, 0.5f, 5), Vector3f(1, 1, 1))}).status, kCarveTileRemove);
}
