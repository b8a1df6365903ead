/*
 * Builds the triangle lists of a 17 x 17 vertex patch for each combination of plain and stitched
 * edges. A set mask bit means a plain edge; a clear bit means a stitched one, which uses just the
 * even border vertices and so meets a neighbour of twice the vertex spacing without cracks.
 * Stitched strips, corners and interior quads each cover their own cells, so a change to the range
 * of one must be matched in the others. Lists are built on first request and then kept.
 */
#include "Runtime/Terrain/PatchIndexLayouts.h"
#include <array>
#include <utility>

namespace TerrainPatches
{
namespace
{
constexpr int kSide = 17;
constexpr int kLast = 16;

class TriangleList
{
public:
    explicit TriangleList(std::vector<uint16_t>& indices) : m_Indices(indices) {}
    // Vertices are numbered 17 * i + j, with i along x and j along z as FillPatchVertices writes
    // them; the largest, 17 * 16 + 16 = 288, fits 16 bits. The order of the three points sets the
    // facing, and all callers keep the same turn.
    void Add(int i0, int j0, int i1, int j1, int i2, int j2)
    {
        m_Indices.push_back(static_cast<uint16_t>(kSide * i0 + j0));
        m_Indices.push_back(static_cast<uint16_t>(kSide * i1 + j1));
        m_Indices.push_back(static_cast<uint16_t>(kSide * i2 + j2));
    }

private:
    std::vector<uint16_t>& m_Indices;
};

// A stitched edge, away from its corners: each pair of cells along it becomes three triangles
// fanning from the inner row to the two even vertices of the edge.
void AddStitchedEdges(TriangleList& list, int mask)
{
    if ((mask & kPatchEdgeLeft) == 0)
        for (int p = 2; p <= 12; p += 2)
        {
            list.Add(1, p, 0, p, 1, p + 1);
            list.Add(0, p, 0, p + 2, 1, p + 1);
            list.Add(0, p + 2, 1, p + 2, 1, p + 1);
        }
    if ((mask & kPatchEdgeRight) == 0)
        for (int p = 2; p <= 12; p += 2)
        {
            list.Add(15, p, 15, p + 1, 16, p);
            list.Add(16, p, 15, p + 1, 16, p + 2);
            list.Add(16, p + 2, 15, p + 1, 15, p + 2);
        }
    if ((mask & kPatchEdgeTop) == 0)
        for (int q = 2; q <= 12; q += 2)
        {
            list.Add(q, 16, q + 1, 15, q, 15);
            list.Add(q + 1, 15, q, 16, q + 2, 16);
            list.Add(q + 2, 16, q + 2, 15, q + 1, 15);
        }
    if ((mask & kPatchEdgeBottom) == 0)
        for (int q = 2; q <= 12; q += 2)
        {
            list.Add(q, 0, q, 1, q + 1, 1);
            list.Add(q + 1, 1, q + 2, 0, q, 0);
            list.Add(q + 2, 0, q + 1, 1, q + 2, 1);
        }
}

struct Corner
{
    int ci, cj; // the corner vertex
    int a, b;   // the inward steps along i and j
    // The side edge is the left or right one, running along j; the end edge is the top or bottom
    // one, running along i.
    int sideEdge, endEdge;
    bool mirrored; // the step directions turn the triangles the other way
};

// The 2 x 2 cells at a corner where at least one of its edges is stitched.
void AddCorner(TriangleList& list, const Corner& corner, int mask)
{
    const bool side = (mask & corner.sideEdge) == 0;
    const bool end = (mask & corner.endEdge) == 0;
    // With both edges plain, AddInteriorQuads already covers these cells.
    if (!side && !end)
        return;
    const auto add = [&](int s0, int t0, int s1, int t1, int s2, int t2) {
        if (corner.mirrored)
        {
            // Stepping inwards along just one axis in reverse mirrors the pattern and would flip
            // its facing; swapping two points turns it back.
            std::swap(s0, s1);
            std::swap(t0, t1);
        }
        list.Add(corner.ci + s0 * corner.a, corner.cj + t0 * corner.b, corner.ci + s1 * corner.a,
                 corner.cj + t1 * corner.b, corner.ci + s2 * corner.a, corner.cj + t2 * corner.b);
    };
    // Only the cells lying on a stitched edge are filled: two when one edge is stitched, three
    // when both are. The remaining cells of the 2 x 2 block come from AddInteriorQuads.
    if (end && !side)
    {
        add(1, 1, 0, 0, 0, 1);
        add(2, 0, 1, 1, 2, 1);
        add(1, 1, 2, 0, 0, 0);
    }
    else if (side && !end)
    {
        add(1, 2, 1, 1, 0, 2);
        add(1, 1, 0, 0, 0, 2);
        add(0, 0, 1, 1, 1, 0);
    }
    else
    {
        add(1, 1, 0, 2, 1, 2);
        add(2, 0, 1, 1, 2, 1);
        add(1, 1, 0, 0, 0, 2);
        add(1, 1, 2, 0, 0, 0);
    }
}

void AddCorners(TriangleList& list, int mask)
{
    const Corner corners[] = {
        {0, kLast, +1, -1, kPatchEdgeLeft, kPatchEdgeTop, true},
        {kLast, kLast, -1, -1, kPatchEdgeRight, kPatchEdgeTop, false},
        {0, 0, +1, +1, kPatchEdgeLeft, kPatchEdgeBottom, false},
        {kLast, 0, -1, +1, kPatchEdgeRight, kPatchEdgeBottom, true},
    };
    for (const Corner& corner : corners)
        AddCorner(list, corner, mask);
}

// Leaves out the outermost row of cells along each stitched edge. With only the left edge
// stitched, i runs from 1 to 15, giving 15 x 16 quads or 480 triangles; the strip adds 18 and its
// two corners 3 each, 504 in all.
void AddInteriorQuads(TriangleList& list, int mask)
{
    const int i0 = (mask & kPatchEdgeLeft) == 0 ? 1 : 0;
    const int i1 = (mask & kPatchEdgeRight) == 0 ? kLast - 1 : kLast;
    const int j0 = (mask & kPatchEdgeBottom) == 0 ? 1 : 0;
    const int j1 = (mask & kPatchEdgeTop) == 0 ? kLast - 1 : kLast;
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i)
        {
            list.Add(i, j, i, j + 1, i + 1, j + 1);
            list.Add(i, j, i + 1, j + 1, i + 1, j);
        }
}
} // namespace

std::vector<uint16_t> BuildPatchTriangles(int edgeMask)
{
    const int mask = edgeMask & kPatchEdgesPlain;
    std::vector<uint16_t> indices;
    // The all-plain layout is the largest: 16 x 16 cells x 2 triangles x 3 indices = 1536.
    // Stitching only lowers the count.
    indices.reserve(1536);
    TriangleList list(indices);
    AddStitchedEdges(list, mask);
    AddCorners(list, mask);
    AddInteriorQuads(list, mask);
    return indices;
}

const std::vector<uint16_t>& GetPatchTriangles(int edgeMask)
{
    static std::array<std::vector<uint16_t>, kPatchLayoutCount> s_Layouts;
    std::vector<uint16_t>& layout = s_Layouts[edgeMask & kPatchEdgesPlain];
    // Empty means not built yet, as every layout has triangles. A built list is not modified
    // again, so the returned reference stays usable.
    if (layout.empty())
        layout = BuildPatchTriangles(edgeMask);
    return layout;
}
} // namespace TerrainPatches
