/*
 * Turns the bytes of a navmesh tile into a surface that can be searched for triangles and sampled
 * for height. ParseTileBlob checks the bytes and leaves pointers into them, so the blob must
 * outlive the parsed tile. BuildTileSurface copies vertices and triangles out, relative to a given
 * centre, and adds a box tree to polygons with more than 6 triangles. QuerySurfaceTriangles hands
 * candidates in batches to a collector; SurfaceHeightSampler is one that keeps the best height for
 * its point.
 */
#include "External/NavigationKit/TileSurface.h"
#include <algorithm>
#include <cmath>
#include "External/NavigationKit/NavGeometry.h"
#include "External/NavigationKit/NavMeshTileValidation.h"

namespace
{
// The box of one triangle while a tree is built. The index counts from the polygon's first
// triangle, not the tile's.
struct SurfaceBVItem
{
    Vector3f boundsMin, boundsMax;
    int index;
};

// Appends the tree over items[begin, end) in depth-first order, each node directly before its
// subtree. The range must not be empty. A leaf stores its triangle's index, zero or more; an inner
// node stores a negative number from which a walk gets the size of the subtree to skip.
void BuildSurfaceBVTree(std::vector<SurfaceBVItem>& items, size_t begin, size_t end, std::vector<SurfaceBVNode>& nodes)
{
    const size_t nodeIndex = nodes.size();
    // The slot is taken before the children are added, but filled through its index at the end:
    // the recursion grows the vector, which may move it and would leave a reference dangling.
    nodes.emplace_back();
    SurfaceBVNode node;
    node.boundsMin = items[begin].boundsMin;
    node.boundsMax = items[begin].boundsMax;
    for (size_t i = begin + 1; i < end; ++i)
    {
        node.boundsMin = Min(node.boundsMin, items[i].boundsMin);
        node.boundsMax = Max(node.boundsMax, items[i].boundsMax);
    }
    const size_t count = end - begin;
    if (count < 2)
    {
        node.index = items[begin].index;
        nodes[nodeIndex] = node;
        return;
    }
    const Vector3f size = node.boundsMax - node.boundsMin;
    int axis = size.x >= size.y ? 0 : 1;
    if (size.z > size[axis])
        axis = 2;
    // Sorted by box midpoint along the longest axis. std::sort needs a consistent order, which NaN
    // would break, so the finite check in ParseTileBlob matters here too.
    std::sort(items.begin() + std::ptrdiff_t(begin), items.begin() + std::ptrdiff_t(end),
              [axis](const SurfaceBVItem& a, const SurfaceBVItem& b) {
                  return (a.boundsMin[axis] + a.boundsMax[axis]) * 0.5f <
                         (b.boundsMin[axis] + b.boundsMax[axis]) * 0.5f;
              });
    // Splitting by count leaves neither half empty, even when all midpoints are equal: 7 items
    // become 3 and 4. So n items give exactly 2n - 1 nodes.
    const size_t split = begin + count / 2;
    BuildSurfaceBVTree(items, begin, split, nodes);
    BuildSurfaceBVTree(items, split, end, nodes);
    // With 7 triangles the root's subtree has 13 nodes, so it stores -12. The smallest inner node
    // has 3 and stores -2, so an inner index cannot be mistaken for a leaf's.
    node.index = 1 - int(nodes.size() - nodeIndex);
    nodes[nodeIndex] = node;
}
} // namespace

// Each check makes the next one possible: the size covers the header before it is read, and the
// header's counts must match the size exactly before arrays are located by them. On failure parsed
// is left untouched.
bool ParseTileBlob(const unsigned char* blob, int64_t size, ParsedTile& parsed)
{
    if (blob == nullptr || size < int64_t(sizeof(NavMeshTileHeader)))
        return false;
    const NavMeshTileHeader* header = reinterpret_cast<const NavMeshTileHeader*>(blob);
    if (header->magic != kNavMeshMagic || header->version != kNavMeshVersion || TileBlobSize(*header) != size)
        return false;
    const NavMeshTileArrays arrays = LocateTileArrays(const_cast<unsigned char*>(blob));
    // Carving follows every index and computes with every position: both must be sound.
    if (!TileContentsAreValid(*header, arrays))
        return false;
    // Three floats for each vertex, counted in 64 bits so that the product cannot overflow an int.
    for (int64_t i = 0; i < 3 * int64_t(header->vertCount); ++i)
    {
        if (!std::isfinite(arrays.verts[i]))
            return false;
    }
    for (int64_t i = 0; i < 3 * int64_t(header->detailVertCount); ++i)
    {
        if (!std::isfinite(arrays.detailVerts[i]))
            return false;
    }
    parsed.header = header;
    parsed.arrays = arrays;
    return true;
}

Vector3f ParsedTileVertex(const ParsedTile& tile, int index)
{
    const float* v = tile.arrays.verts + 3 * index;
    return Vector3f(v[0], v[1], v[2]);
}

Vector3f ParsedTileCenter(const ParsedTile& tile)
{
    const float* lo = tile.header->boundsMin;
    const float* hi = tile.header->boundsMax;
    return Vector3f((lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f);
}

// Each polygon gets its own run of vertices, corners first and detail vertices after them, because
// triangle corners are copied unchanged as indices into that run. With 4 corners, index 4 is the
// first detail vertex. Corners shared by neighbours are therefore stored more than once.
void BuildTileSurface(TileSurface& surface, const ParsedTile& tile, const Vector3f& tileCenter)
{
    const NavMeshTileHeader& header = *tile.header;
    surface.vertices.clear();
    surface.polys.clear();
    surface.nodes.clear();
    surface.vertices.reserve(size_t(header.vertCount + header.detailVertCount));
    // Four entries for each triangle, at the same index as in the tile, so triBase carries over as
    // it is. Triangle 10 has its corners at 40 to 42 and its edge flags at 43.
    surface.triangles.assign(size_t(4 * header.detailTriCount), 0);
    surface.polys.reserve(size_t(header.detailMeshCount));
    // Polygons without a detail mesh get no record. The others are added in order, so a record has
    // the same index as its polygon.
    for (int i = 0; i < header.polyCount && i < header.detailMeshCount; ++i)
    {
        const NavMeshPoly& poly = tile.arrays.polys[i];
        const NavMeshDetailMesh& detail = tile.arrays.detailMeshes[i];
        SurfacePoly record;
        record.firstVertex = int(surface.vertices.size());
        record.vertexCount = poly.vertCount + detail.vertCount;
        record.firstTriangle = int(detail.triBase);
        record.triangleCount = detail.triCount;
        surface.polys.push_back(record);
        for (int k = 0; k < poly.vertCount; ++k)
            surface.vertices.push_back(ParsedTileVertex(tile, poly.verts[k]) - tileCenter);
        for (uint32_t k = 0; k < detail.vertCount; ++k)
        {
            const float* v = tile.arrays.detailVerts + 3 * (detail.vertBase + k);
            surface.vertices.push_back(Vector3f(v[0], v[1], v[2]) - tileCenter);
        }
        for (uint32_t t = detail.triBase; t < detail.triBase + detail.triCount; ++t)
        {
            const NavMeshDetailTri& tri = tile.arrays.detailTris[t];
            for (int c = 0; c < 3; ++c)
                surface.triangles[4 * t + uint32_t(c)] = tri.verts[c];
            surface.triangles[4 * t + 3] = tri.edgeFlags;
        }
    }
    // Trees only for polygons with many triangles; the rest are scanned.
    size_t treeTriangles = 0;
    for (const SurfacePoly& poly : surface.polys)
    {
        if (poly.triangleCount > 6)
            treeTriangles += size_t(poly.triangleCount);
    }
    if (treeTriangles == 0)
        return;
    // A tree over n triangles has 2n - 1 nodes, so this covers all the trees with one allocation.
    surface.nodes.reserve(2 * treeTriangles);
    std::vector<SurfaceBVItem> items;
    std::vector<SurfaceBVNode> tree;
    for (SurfacePoly& poly : surface.polys)
    {
        if (poly.triangleCount <= 6)
            continue;
        items.clear();
        for (int i = 0; i < poly.triangleCount; ++i)
        {
            SurfaceBVItem item;
            const int t = poly.firstTriangle + i;
            item.boundsMin = item.boundsMax = surface.TriangleVertex(poly, t, 0);
            for (int c = 1; c < 3; ++c)
            {
                item.boundsMin = Min(item.boundsMin, surface.TriangleVertex(poly, t, c));
                item.boundsMax = Max(item.boundsMax, surface.TriangleVertex(poly, t, c));
            }
            item.index = i;
            items.push_back(item);
        }
        tree.clear();
        BuildSurfaceBVTree(items, 0, items.size(), tree);
        // The trees lie one after another. The skips inside them are relative, so they need no
        // change when a tree is appended.
        poly.firstNode = int(surface.nodes.size());
        poly.nodeCount = int(tree.size());
        surface.nodes.insert(surface.nodes.end(), tree.begin(), tree.end());
    }
}

void SurfacePolyBounds(const TileSurface& surface, int poly, Vector3f& boundsMin, Vector3f& boundsMax)
{
    const SurfacePoly& record = surface.polys[size_t(poly)];
    // Starts inside out, so the first vertex sets both corners. A polygon without vertices keeps
    // that inverted box.
    boundsMin = Vector3f(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    boundsMax = -boundsMin;
    for (int k = 0; k < record.vertexCount; ++k)
    {
        boundsMin = Min(boundsMin, surface.vertices[size_t(record.firstVertex + k)]);
        boundsMax = Max(boundsMax, surface.vertices[size_t(record.firstVertex + k)]);
    }
}

// The box is tested in x and z only; its height plays no part. Without a tree every triangle is
// passed on untested, so a collector must do its own exact test and expect several calls or none.
void QuerySurfaceTriangles(const TileSurface& surface, const SurfacePoly& poly, const Vector3f& boundsMin,
                           const Vector3f& boundsMax, SurfaceTriangleCollector& collector)
{
    int batch[kSurfaceTriangleBatch];
    int count = 0;
    const auto add = [&](int triangle) {
        // Flushing before the store keeps the batch within its size, and leaves the last triangles
        // for the call after the walk.
        if (count == kSurfaceTriangleBatch)
        {
            collector.Process(surface, poly, batch, count);
            count = 0;
        }
        batch[count++] = triangle;
    };
    if (poly.nodeCount == 0)
    {
        for (int i = 0; i < poly.triangleCount; ++i)
            add(poly.firstTriangle + i);
    }
    else
    {
        const SurfaceBVNode* nodes = surface.nodes.data() + poly.firstNode;
        int i = 0;
        while (i < poly.nodeCount)
        {
            const SurfaceBVNode& node = nodes[i];
            const bool overlap = !(boundsMin.x > node.boundsMax.x || node.boundsMin.x > boundsMax.x ||
                                   boundsMin.z > node.boundsMax.z || node.boundsMin.z > boundsMax.z);
            const bool leaf = node.index >= 0;
            if (leaf && overlap)
                add(poly.firstTriangle + node.index);
            // Walks the tree without a stack. An overlapping inner node is followed by its first
            // child; a missed root storing -12 moves i by 13, past all its nodes.
            if (leaf || overlap)
                ++i;
            else
                i += 1 - node.index; // past the whole subtree: none of its boxes can overlap either
        }
    }
    if (count > 0)
        collector.Process(surface, poly, batch, count);
}

// m_Best is the squared distance in plan to the nearest triangle so far, and 0 once the point lies
// over one. It carries over between batches, so their split does not affect the result. If several
// triangles lie over the point, the last one processed sets the height.
void SurfaceHeightSampler::Process(const TileSurface& surface, const SurfacePoly& poly, const int* triangles, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const Vector3f v[3] = {surface.TriangleVertex(poly, triangles[i], 0),
                               surface.TriangleVertex(poly, triangles[i], 1),
                               surface.TriangleVertex(poly, triangles[i], 2)};
        float h;
        if (HeightOnTriangle(m_Point, v[0], v[1], v[2], h))
        {
            m_Height = h;
            m_Best = 0.0f;
            continue;
        }
        // No edge can be nearer than a triangle the point lies over.
        if (!(m_Best > 0.0f))
            continue;
        float bestEdge = 3.4028235e38f, bestT = 0.0f;
        int edge = 0;
        for (int k = 0; k < 3; ++k)
        {
            float t;
            const float d = DistPointSegSqr2D(m_Point, v[k], v[(k + 1) % 3], t);
            if (d < bestEdge)
            {
                bestEdge = d;
                bestT = t;
                edge = k;
            }
        }
        if (m_Best > bestEdge)
        {
            // The height is interpolated along the nearest edge: from y 1 to y 3 with bestT 0.25
            // it is 1.5.
            m_Height = v[edge].y + (v[(edge + 1) % 3].y - v[edge].y) * bestT;
            m_Best = bestEdge;
        }
    }
}
