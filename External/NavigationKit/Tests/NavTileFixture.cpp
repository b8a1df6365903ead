/*
 * Builds tile blobs in two steps, so that a test can alter the parts before they become bytes. The
 * first step lays out vertices, linked polygons, detail triangles and optional nodes in arrays,
 * with polygon order shared by the detail meshes and the node leaves. The second step copies the
 * header and arrays one after another in the host's byte order and takes the counts from the array
 * sizes. The word helpers then read or patch the finished bytes.
 */
#include "External/NavigationKit/Tests/NavTileFixture.h"
#include <cstring>

namespace NavTest
{
TileParts MakeGridTile(const TileSpec& spec)
{
    TileParts parts;
    // At least one square per side is required, since the cell size divides by this number.
    const int n = spec.squares;
    const float cell = spec.tileSize / float(n);
    const float originX = float(spec.x) * spec.tileSize, originZ = float(spec.y) * spec.tileSize;
    for (int row = 0; row <= n; ++row)
    {
        for (int column = 0; column <= n; ++column)
            parts.verts.push_back(Vector3f(originX + column * cell, spec.height, originZ + row * cell));
    }
    // Each row has n + 1 vertices, in the order they were pushed above: for n = 2 the middle
    // vertex (1, 1) is 1 * 3 + 1 = 4.
    auto vertexAt = [n](int column, int row) { return uint16_t(row * (n + 1) + column); };
    // Neighbours are stored as the polygon index plus one: for n = 2 the square (1, 1) has index 3
    // and is referred to as 4.
    auto polyAt = [n](int column, int row) { return uint16_t(row * n + column + 1); };
    for (int row = 0; row < n; ++row)
    {
        for (int column = 0; column < n; ++column)
        {
            NavMeshPoly poly{};
            poly.vertCount = 4;
            poly.flags = spec.flags;
            poly.area = spec.area;
            // Corners (x0,z0), (x0,z1), (x1,z1), (x1,z0): edges west, north, east, south.
            poly.verts[0] = vertexAt(column, row);
            poly.verts[1] = vertexAt(column, row + 1);
            poly.verts[2] = vertexAt(column + 1, row + 1);
            poly.verts[3] = vertexAt(column + 1, row);
            // Neighbour i belongs to the edge from corner i to the next corner, so these four
            // lines must keep the order of the corners. On the tile's outline the border bit and a
            // side number replace the neighbour: 4 for -x, 2 for +z, 0 for +x and 6 for -z.
            poly.neighbours[0] = column > 0 ? polyAt(column - 1, row) : uint16_t(kBorderEdgeBit | 4);
            poly.neighbours[1] = row < n - 1 ? polyAt(column, row + 1) : uint16_t(kBorderEdgeBit | 2);
            poly.neighbours[2] = column < n - 1 ? polyAt(column + 1, row) : uint16_t(kBorderEdgeBit | 0);
            poly.neighbours[3] = row > 0 ? polyAt(column, row - 1) : uint16_t(kBorderEdgeBit | 6);
            parts.polys.push_back(poly);
            // Must be read before the two triangles are pushed, so that it names the first of
            // them: 0, 2, 4 and so on.
            const uint32_t triBase = uint32_t(parts.detailTris.size());
            parts.detailMeshes.push_back(NavMeshDetailMesh{0, triBase, 0, 2});
            // The two triangles split the square along the diagonal from corner 0 to corner 2.
            // Their indices count within the polygon, not within the tile.
            parts.detailTris.push_back(NavMeshDetailTri{{0, 1, 2}, 0x5});
            parts.detailTris.push_back(NavMeshDetailTri{{0, 2, 3}, 0x14});
        }
    }
    const float quantFactor = 10.0f;
    NavMeshTileHeader& header = parts.header;
    header.magic = kNavMeshMagic;
    header.version = kNavMeshVersion;
    header.x = spec.x;
    header.y = spec.y;
    header.boundsMin[0] = originX;
    // The plane is flat, so one unit is added below and above to give the bounds some height.
    header.boundsMin[1] = spec.height - 1.0f;
    header.boundsMin[2] = originZ;
    header.boundsMax[0] = originX + spec.tileSize;
    header.boundsMax[1] = spec.height + 1.0f;
    header.boundsMax[2] = originZ + spec.tileSize;
    header.bvQuantFactor = quantFactor;
    if (spec.withNodes)
    {
        const int polyCount = int(parts.polys.size());
        // Node bounds are steps of 1/10 unit from the minimum bounds: a 10 unit tile ends at 100.
        // The product must fit 16 bits, which limits the tile size to about 6553.
        const uint16_t top = uint16_t(spec.tileSize * quantFactor);
        // The root's negative index is an escape over the whole tree: with 4 polygons there are 5
        // nodes, so it holds -5. Its height of 20 covers the two units between the bounds.
        parts.nodes.push_back(NavMeshBVNode{{0, 0, 0}, {top, 20, top}, -(polyCount + 1)});
        for (int row = 0; row < n; ++row)
        {
            for (int column = 0; column < n; ++column)
            {
                const uint16_t x0 = uint16_t(column * cell * quantFactor),
                               x1 = uint16_t((column + 1) * cell * quantFactor);
                const uint16_t z0 = uint16_t(row * cell * quantFactor), z1 = uint16_t((row + 1) * cell * quantFactor);
                // Leaves hold the polygon index from zero, without the plus one of the neighbours.
                // The plane lies one unit above the minimum bounds, hence 10 for both y values.
                parts.nodes.push_back(NavMeshBVNode{{x0, 10, z0}, {x1, 10, z1}, row * n + column});
            }
        }
    }
    return parts;
}

std::vector<unsigned char> PackTile(const TileParts& parts)
{
    // The header is copied and its counts replaced, so counts a test sets in the parts have no
    // effect; it has to patch the blob instead.
    NavMeshTileHeader header = parts.header;
    header.vertCount = int32_t(parts.verts.size());
    header.polyCount = int32_t(parts.polys.size());
    header.detailMeshCount = int32_t(parts.detailMeshes.size());
    header.detailVertCount = int32_t(parts.detailVerts.size());
    header.detailTriCount = int32_t(parts.detailTris.size());
    header.bvNodeCount = int32_t(parts.nodes.size());
    std::vector<unsigned char> blob;
    auto append = [&blob](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        blob.insert(blob.end(), bytes, bytes + size);
    };
    append(&header, sizeof(header));
    // Twelve bytes per vertex is right only while Vector3f is exactly three packed floats. The
    // order of these calls is the order of the arrays in the blob.
    append(parts.verts.data(), parts.verts.size() * 12);
    append(parts.polys.data(), parts.polys.size() * sizeof(NavMeshPoly));
    append(parts.detailMeshes.data(), parts.detailMeshes.size() * sizeof(NavMeshDetailMesh));
    append(parts.detailVerts.data(), parts.detailVerts.size() * 12);
    append(parts.detailTris.data(), parts.detailTris.size() * sizeof(NavMeshDetailTri));
    append(parts.nodes.data(), parts.nodes.size() * sizeof(NavMeshBVNode));
    return blob;
}

uint32_t ReadWordAt(const std::vector<unsigned char>& blob, size_t offset)
{
    // Copying the bytes works at any alignment. The caller must keep offset + 4 within the blob,
    // as nothing here checks it.
    uint32_t value;
    std::memcpy(&value, blob.data() + offset, 4);
    return value;
}

void WriteWordAt(std::vector<unsigned char>& blob, size_t offset, uint32_t value)
{
    // Overwrites four bytes in place and never grows the blob, so the same limit on the offset
    // applies as for reading.
    std::memcpy(blob.data() + offset, &value, 4);
}
} // namespace NavTest
