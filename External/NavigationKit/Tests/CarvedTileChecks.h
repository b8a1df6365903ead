/*
 * Measures a carved tile's blob against the shapes that cut it, recording test failures along the
 * way. CheckCarvedTile parses the blob, turns each shape into the vertical sides of its carve
 * volume through GrownFootprint, then walks every polygon edge by edge and tests points with
 * StrictlyInside. The caller must pass the height and radius used for carving, or the footprints
 * won't match the holes. The returned area lets a caller compare the result with a hole of known
 * size.
 */
#pragma once
// Checks every carved tile must pass: it parses and follows the size rule, its polygons are convex
// with 3 to 6 corners in the positive winding, its internal neighbours point back across the same
// edge, and no part of a polygon lies inside an obstacle's grown footprint.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "External/NavigationKit/CarveVolume.h"
#include "External/NavigationKit/NavGeometry.h"
#include "External/NavigationKit/ObstacleShape.h"
#include "External/NavigationKit/TileSurface.h"

namespace NavTest
{
inline Vector3f BlobVertex(const ParsedTile& tile, int index) { return ParsedTileVertex(tile, index); }

// The side planes of a shape's carve volume in world space (the tile centre at the origin).
inline std::vector<CarvePlane> GrownFootprint(const CarveShape& shape, float walkableHeight, float walkableRadius)
{
    CarveVolume volume;
    // Shape code 1 is a box and any other value is handled as a capsule. Passing zero as the tile
    // centre keeps the planes in the coordinates of the shape itself, so tile vertices can be
    // tested against them without a shift.
    if (shape.shape == 1)
        BuildBoxCarveVolume(shape, Vector3f::zero, walkableHeight, walkableRadius, volume);
    else
        BuildCapsuleCarveVolume(shape, Vector3f::zero, walkableHeight, walkableRadius, volume);
    std::vector<CarvePlane> sides;
    for (const CarvePlane& plane : volume)
    {
        // Keeps only the exactly vertical planes. Without the others the test becomes a flat one
        // in x and z, and a polygon's height can't put it outside the footprint.
        if (plane.ny == 0.0f)
            sides.push_back(plane);
    }
    return sides;
}

// A point counts as inside only if it lies more than the margin behind every side. With a margin
// of 0.02, a corner 0.01 inside a side still passes as outside, which leaves room for rounding of
// vertices on the cut. Without any sides the answer is false, as the loop alone would let every
// point through.
inline bool StrictlyInside(const std::vector<CarvePlane>& sides, const Vector3f& p, float margin)
{
    for (const CarvePlane& plane : sides)
    {
        if (plane.Distance(Vector3f(p.x, 0, p.z)) >= -margin)
            return false;
    }
    return !sides.empty();
}

// Returns the summed 2D area of the polygons.
inline float CheckCarvedTile(const unsigned char* blob, int size, const std::vector<CarveShape>& shapes,
                             float walkableHeight, float walkableRadius, const std::string& name)
{
    ParsedTile tile;
    // EXPECT is used because this function returns a value, and ASSERT works only in functions
    // returning void. A failure therefore doesn't stop the function, and the null test below must
    // end it before the header is read.
    EXPECT_TRUE(ParseTileBlob(blob, size, tile)) << name;
    if (tile.header == nullptr)
        return 0.0f;
    EXPECT_EQ(tile.header->bvNodeCount, 0) << name;
    std::vector<std::vector<CarvePlane>> footprints;
    for (const CarveShape& shape : shapes)
        footprints.push_back(GrownFootprint(shape, walkableHeight, walkableRadius));
    float area = 0.0f;
    for (int i = 0; i < tile.header->polyCount; ++i)
    {
        const NavMeshPoly& poly = tile.arrays.polys[i];
        const int n = poly.vertCount;
        EXPECT_GE(n, 3) << name << " polygon " << i;
        EXPECT_LE(n, 6) << name << " polygon " << i;
        // The centroid catches a polygon that lies over a small footprint while its corners and
        // edge midpoints are all outside.
        Vector3f centroid = Vector3f::zero;
        for (int k = 0; k < n; ++k)
        {
            const Vector3f a = BlobVertex(tile, poly.verts[k]);
            const Vector3f b = BlobVertex(tile, poly.verts[(k + 1) % n]);
            const Vector3f c = BlobVertex(tile, poly.verts[(k + 2) % n]);
            // Each run of three corners must turn the same way, which makes the outline convex.
            // The comparison is strict, so three corners in a line fail too.
            EXPECT_GT(TriArea2D(a, b, c), 0.0f) << name << " polygon " << i << " corner " << k + 1;
            centroid += a / float(n);
            // Sums triangles that fan out from corner 0. TriArea2D gives twice the area, hence the
            // half: a whole square of 3.333 adds two triangles of 5.556, or 11.11.
            if (k >= 2)
                area += TriArea2D(BlobVertex(tile, poly.verts[0]), BlobVertex(tile, poly.verts[k - 1]),
                                  BlobVertex(tile, poly.verts[k])) *
                        0.5f;
            // Each footprint is tested alone, so overlapping shapes need no merging. The midpoint
            // finds an edge that crosses a footprint with both ends outside it.
            for (const std::vector<CarvePlane>& sides : footprints)
            {
                EXPECT_FALSE(StrictlyInside(sides, a, 0.02f)) << name << " polygon " << i << " corner " << k;
                EXPECT_FALSE(StrictlyInside(sides, (a + b) * 0.5f, 0.02f)) << name << " polygon " << i;
            }
            const uint16_t nb = poly.neighbours[k];
            if (nb == 0 || (nb & kBorderEdgeBit) != 0)
                continue;
            EXPECT_LE(int(nb), tile.header->polyCount) << name;
            // The expectation above only records the failure, so this keeps a bad number from
            // reading past the polygon array.
            if (int(nb) > tile.header->polyCount)
                continue;
            // Neighbour numbers start at 1 because 0 means no neighbour.
            const NavMeshPoly& other = tile.arrays.polys[nb - 1];
            bool back = false;
            // Two polygons with the same winding run along their shared edge in opposite
            // directions, so the neighbour's edge must start at this edge's end. Vertex indices
            // are compared, not positions: two separate vertices at the same spot count as not
            // linked.
            for (int e = 0; e < other.vertCount; ++e)
                back |= other.neighbours[e] == i + 1 && other.verts[e] == poly.verts[(k + 1) % n] &&
                        other.verts[(e + 1) % other.vertCount] == poly.verts[k];
            EXPECT_TRUE(back) << name << " polygon " << i << " edge " << k << " is not linked back";
        }
        for (const std::vector<CarvePlane>& sides : footprints)
            EXPECT_FALSE(StrictlyInside(sides, centroid, 0.02f)) << name << " polygon " << i;
    }
    return area;
}
} // namespace NavTest
