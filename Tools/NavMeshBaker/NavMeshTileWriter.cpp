/*
 * Turns one Recast tile into a single blob: a header, then vertices, polygons, detail meshes,
 * detail vertices, detail triangles and tree nodes. One pass over the polygons translates Recast's
 * edge and area codes, copies the detail data and measures a quantised box per polygon. Those
 * boxes then feed a recursive tree build, which reorders them but leaves the polygons in Recast's
 * order, so the polygon index carried by each box stays right. The header is filled after all this
 * because it holds the final counts.
 */
#include "Tools/NavMeshBaker/NavMeshTileWriter.h"
#include <algorithm>
#include <cstring>
#include "External/NavigationKit/NavMeshTileFormat.h"

namespace
{
// Ends the corner list of a polygon that has fewer corners than maxVertsPerPoly.
constexpr uint16_t kRecastNullIndex = 0xFFFF;
constexpr uint16_t kRecastPortalBit = 0x8000;
// Recast's portal directions 0 to 3 (-x, +z, +x, -z) as tile sides.
constexpr uint16_t kSideOfRecastDirection[4] = {4, 2, 0, 6};

struct NodeItem
{
    uint16_t boundsMin[3], boundsMax[3];
    int32_t poly;
};

// Steps of 1 / factor from the origin, rounded down and clamped, since converting an out-of-range
// float to uint16_t is undefined. With cells of 1/8 m the factor is 8, so a corner 2.55 m from the
// origin gives 20.4 and is stored as 20.
uint16_t Quantise(float value, float origin, float factor)
{
    const float q = (value - origin) * factor;
    return uint16_t(q < 0.0f ? 0.0f : (q > 65535.0f ? 65535.0f : q));
}

// Depth-first node tree: a leaf per polygon, inner nodes split at the median of their longest
// axis, each inner node's index the negative count of the nodes in its subtree.
void BuildNodes(NodeItem* items, int count, std::vector<NavMeshBVNode>& nodes)
{
    // Reserves the parent's place before its children, which gives the depth-first order. The
    // position is kept because the recursive calls may reallocate the vector and leave the
    // reference below dangling.
    const size_t at = nodes.size();
    nodes.push_back(NavMeshBVNode{});
    NavMeshBVNode& node = nodes[at];
    if (count == 1)
    {
        std::memcpy(node.boundsMin, items[0].boundsMin, sizeof(node.boundsMin));
        std::memcpy(node.boundsMax, items[0].boundsMax, sizeof(node.boundsMax));
        node.index = items[0].poly;
        return;
    }
    uint16_t lo[3] = {0xFFFF, 0xFFFF, 0xFFFF}, hi[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            lo[axis] = std::min(lo[axis], items[i].boundsMin[axis]);
            hi[axis] = std::max(hi[axis], items[i].boundsMax[axis]);
        }
    }
    std::memcpy(node.boundsMin, lo, sizeof(lo));
    std::memcpy(node.boundsMax, hi, sizeof(hi));
    // Strictly greater, so on a tie the lower axis wins.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
    {
        if (hi[a] - lo[a] > hi[axis] - lo[axis])
            axis = a;
    }
    std::sort(items, items + count, [axis](const NodeItem& a, const NodeItem& b) {
        // Compares twice the box centres, which gives the same order as the centres without
        // rounding. The uint16_t values are added as int, so the sum cannot wrap.
        return a.boundsMin[axis] + a.boundsMax[axis] < b.boundsMin[axis] + b.boundsMax[axis];
    });
    // The count is at least 2 here, so neither half is empty. Three polygons split into 1 and 2,
    // giving five nodes: the root's index is -5, and the inner node over the last two has -3.
    const int half = count / 2;
    BuildNodes(items, half, nodes);
    BuildNodes(items + half, count - half, nodes);
    nodes[at].index = -int32_t(nodes.size() - at);
}

// Copies raw memory, so T must be trivially copyable and its layout is the blob's layout.
template<typename T> void Append(std::vector<unsigned char>& blob, const std::vector<T>& items)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(items.data());
    blob.insert(blob.end(), bytes, bytes + items.size() * sizeof(T));
}
} // namespace

std::vector<unsigned char> WriteBakedTile(const BakedTileGeometry& g)
{
    std::vector<float> verts;
    for (int i = 0; i < g.vertexCount; ++i)
    {
        const uint16_t* v = g.vertices + 3 * i;
        verts.push_back(g.boundsMin[0] + v[0] * g.cellSize);
        verts.push_back(g.boundsMin[1] + v[1] * g.cellHeight);
        verts.push_back(g.boundsMin[2] + v[2] * g.cellSize);
    }

    std::vector<NavMeshPoly> polys;
    std::vector<NavMeshDetailMesh> detailMeshes;
    std::vector<float> detailVerts;
    std::vector<NavMeshDetailTri> detailTris;
    std::vector<NodeItem> items;
    const float quantFactor = 1.0f / g.cellSize;
    for (int p = 0; p < g.polyCount; ++p)
    {
        const uint16_t* source = g.polys + 2 * g.maxVertsPerPoly * p;
        NavMeshPoly poly{};
        // The slot number is both the corner and the edge leaving it: corners fill the first
        // maxVertsPerPoly entries of the source, and their neighbours the second.
        for (int k = 0; k < g.maxVertsPerPoly && k < kMaxVertsPerPoly && source[k] != kRecastNullIndex; ++k)
        {
            poly.verts[k] = source[k];
            const uint16_t neighbour = source[g.maxVertsPerPoly + k];
            // A wall is 0xFFFF in Recast, which has the portal bit set too. Its low four bits give
            // direction 15, so it falls through to 0, while 0x8001 gives direction 1 and side 2.
            if (neighbour & kRecastPortalBit)
            {
                const uint16_t direction = neighbour & 0xF;
                poly.neighbours[k] = direction < 4 ? uint16_t(kBorderEdgeBit | kSideOfRecastDirection[direction]) : 0;
            }
            else
                poly.neighbours[k] = uint16_t(neighbour + 1);
            ++poly.vertCount;
        }
        // Undoes the 1 added to the area for Recast: a stored 4 becomes area 3, with flags 8.
        poly.area = uint8_t((g.polyAreas[p] - 1) & (kMaxAreas - 1));
        poly.flags = 1u << poly.area;
        polys.push_back(poly);

        const uint32_t* mesh = g.detailMeshes + 4 * p;
        const uint32_t firstVertex = mesh[0], vertexCount = mesh[1], firstTriangle = mesh[2], triangleCount = mesh[3];
        NavMeshDetailMesh detail{};
        detail.vertBase = uint32_t(detailVerts.size() / 3);
        // Recast lists the polygon's own corners first among its detail vertices, so they are
        // skipped here and in the copy below. A quad with six detail vertices stores two, and
        // triangle corner 4 names the first of them.
        detail.vertCount = uint16_t(vertexCount - poly.vertCount);
        detail.triBase = uint32_t(detailTris.size());
        detail.triCount = uint16_t(triangleCount);
        detailMeshes.push_back(detail);
        const float* vertex = g.detailVertices + 3 * (firstVertex + poly.vertCount);
        detailVerts.insert(detailVerts.end(), vertex, vertex + 3 * detail.vertCount);

        // Starts inside out, so that the first corner sets both ends of every axis.
        NodeItem item{{0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}, p};
        for (uint32_t t = 0; t < triangleCount; ++t)
        {
            const uint8_t* tri = g.detailTriangles + 4 * (firstTriangle + t);
            detailTris.push_back(NavMeshDetailTri{{tri[0], tri[1], tri[2]}, tri[3]});
            for (int c = 0; c < 3; ++c)
            {
                const float* corner = g.detailVertices + 3 * (firstVertex + tri[c]);
                for (int axis = 0; axis < 3; ++axis)
                {
                    // Detail vertices are world positions, unlike the cell-based polygon vertices,
                    // so the tile's minimum is subtracted. Height uses the same factor as x and z,
                    // not cellHeight.
                    item.boundsMin[axis] =
                        std::min(item.boundsMin[axis], Quantise(corner[axis], g.boundsMin[axis], quantFactor));
                    item.boundsMax[axis] =
                        std::max(item.boundsMax[axis], Quantise(corner[axis], g.boundsMin[axis], quantFactor));
                }
            }
        }
        items.push_back(item);
    }
    std::vector<NavMeshBVNode> nodes;
    // BuildNodes must not be called with a count of 0: it would split 0 into 0 and 0 without end.
    if (!items.empty())
        BuildNodes(items.data(), int(items.size()), nodes);

    NavMeshTileHeader header{};
    header.magic = kNavMeshMagic;
    header.version = kNavMeshVersion;
    header.x = g.tileX;
    header.y = g.tileY;
    header.polyCount = int32_t(polys.size());
    header.vertCount = g.vertexCount;
    header.detailMeshCount = int32_t(detailMeshes.size());
    header.detailVertCount = int32_t(detailVerts.size() / 3);
    header.detailTriCount = int32_t(detailTris.size());
    header.bvNodeCount = int32_t(nodes.size());
    for (int axis = 0; axis < 3; ++axis)
    {
        header.boundsMin[axis] = g.boundsMin[axis];
        header.boundsMax[axis] = g.boundsMax[axis];
    }
    header.bvQuantFactor = quantFactor;

    std::vector<unsigned char> blob(sizeof(header));
    std::memcpy(blob.data(), &header, sizeof(header));
    Append(blob, verts);
    Append(blob, polys);
    Append(blob, detailMeshes);
    Append(blob, detailVerts);
    Append(blob, detailTris);
    Append(blob, nodes);
    return blob;
}
