/*
 * Holds a tile's polygons while they are cut and tidies them for writing. `Init` must come first
 * because it sizes the weld buckets; `AddTile` then loads the baked mesh under its own numbering,
 * and further pieces can join through `WeldVertex` and `AddPoly`. `CleanUp` ends the editing: it
 * collapses slivers, drops repeated corners, renumbers vertices and links neighbours, each pass
 * building on the one before. A removal moves the last polygon into the gap, so polygon numbers do
 * not survive the clean-up; `sourcePoly` is moved in step.
 */
#include "External/NavigationKit/CarvePolySet.h"
#include <algorithm>
#include "External/NavigationKit/NavGeometry.h"
#include "External/NavigationKit/TileSurface.h"

namespace
{
int PolyWeldCell(float v, float cell) { return WeldGridCell(v, cell); }

struct CarveEdge
{
    uint16_t from, to, polyA, polyB, edgeA, edgeB;
};
} // namespace

void CarvePolySet::Init(float tolerance)
{
    polys.clear();
    vertices.clear();
    sourcePoly.clear();
    m_Next.clear();
    m_Heads.assign(kCarveWeldBuckets, -1);
    weldTolerance = tolerance;
    clipTolerance = tolerance;
    overflow = false;
}

void CarvePolySet::AddTile(const ParsedTile& tile, const Vector3f& tileCenter)
{
    const NavMeshTileHeader& header = *tile.header;
    polys.reserve(size_t(header.polyCount));
    sourcePoly.reserve(size_t(header.polyCount));
    vertices.reserve(size_t(header.vertCount));
    // Plain `AddVertex`, not `WeldVertex`: vertex i of the tile must become vertex i here, because
    // the polygons below copy the baked vertex numbers. The set must therefore be empty when a
    // tile is added.
    for (int i = 0; i < header.vertCount; ++i)
        AddVertex(ParsedTileVertex(tile, i) - tileCenter);
    for (int i = 0; i < header.polyCount; ++i)
    {
        const NavMeshPoly& poly = tile.arrays.polys[i];
        AddPoly(poly.verts, poly.vertCount, i);
    }
}

int CarvePolySet::AddVertex(const Vector3f& point)
{
    // The highest index handed out is 65534, so every index fits the 16-bit corner numbers.
    if (vertices.size() >= size_t(kMaxCarveVertices))
    {
        overflow = true;
        return -1;
    }
    const float cell = 10.0f * weldTolerance;
    const int index = int(vertices.size());
    vertices.push_back(point);
    const int bucket = Bucket(PolyWeldCell(point.x, cell), PolyWeldCell(point.y, cell), PolyWeldCell(point.z, cell));
    m_Next.push_back(m_Heads[size_t(bucket)]);
    m_Heads[size_t(bucket)] = index;
    return index;
}

// The search spans two tolerances and a cell ten, so only a point near a cell's side looks into
// the next cell as well. Unrelated cells can share a bucket; the distance test sorts those out.
int CarvePolySet::WeldVertex(const Vector3f& point)
{
    const float t = weldTolerance;
    const float cell = 10.0f * t;
    const int x0 = PolyWeldCell(point.x - t, cell), x1 = PolyWeldCell(point.x + t, cell);
    const int y0 = PolyWeldCell(point.y - t, cell), y1 = PolyWeldCell(point.y + t, cell);
    const int z0 = PolyWeldCell(point.z - t, cell), z1 = PolyWeldCell(point.z + t, cell);
    for (int iz = z0; iz <= z1; ++iz)
    {
        for (int iy = y0; iy <= y1; ++iy)
        {
            for (int ix = x0; ix <= x1; ++ix)
            {
                for (int i = m_Heads[size_t(Bucket(ix, iy, iz))]; i != -1; i = m_Next[size_t(i)])
                {
                    if (SqrMagnitude(vertices[size_t(i)] - point) < t * t)
                        return i;
                }
            }
        }
    }
    return AddVertex(point);
}

// Keeps at most six corners and drops the rest. The polygon starts as a baked one (`isNew` 0)
// without neighbours.
void CarvePolySet::AddPoly(const uint16_t* verts, int count, int source)
{
    CarvePoly poly{};
    const int n = std::min(count, 6);
    for (int k = 0; k < n; ++k)
        poly.verts[k] = verts[k];
    poly.vertCount = uint8_t(n);
    poly.isNew = 0;
    polys.push_back(poly);
    sourcePoly.push_back(source);
}

std::vector<Vector3f> CarvePolySet::GetPolyVertices(int poly) const
{
    const CarvePoly& p = polys[size_t(poly)];
    std::vector<Vector3f> out;
    out.reserve(p.vertCount);
    for (int k = 0; k < p.vertCount; ++k)
        out.push_back(vertices[p.verts[k]]);
    return out;
}

void CarvePolySet::CleanUp()
{
    // Collapsing goes first because it renames corners across the whole set and so leaves repeated
    // ones for the next pass. Adjacency goes last because it compares the final vertex numbers.
    RemoveDegeneratePolys();
    RemoveDuplicateVertices();
    CompactVertices();
    BuildPolyAdjacency();
}

// Leaves no bucket heads, so `Init` must run again before another vertex is added or welded.
void CarvePolySet::Destroy()
{
    polys = {};
    vertices = {};
    sourcePoly = {};
    m_Heads = {};
    m_Next = {};
}

bool CarvePolySet::IsDegeneratePoly(const CarvePoly& poly) const
{
    const int n = poly.vertCount;
    if (n < 3)
        return true;
    const Vector3f& p0 = vertices[poly.verts[0]];
    float area = 0.0f, farthest = 0.0f;
    for (int i = 2; i < n; ++i)
        area += TriArea2D(p0, vertices[poly.verts[i - 1]], vertices[poly.verts[i]]);
    for (int i = 1; i < n; ++i)
        farthest = std::max(farthest, SqrMagnitude(vertices[poly.verts[i]] - p0));
    // The area is measured against a strip 0.01 tolerances wide and as long as the farthest corner
    // is away, both sides squared. With a tolerance of 0.01 and a corner 10 away, an area of 0.001
    // or less is a sliver. A zero or negative sum is degenerate too.
    const float scaled = 0.01f * clipTolerance;
    return area <= 0.0f || scaled * scaled * farthest >= area * area;
}

void CarvePolySet::RemoveDegeneratePolys()
{
    for (size_t k = 0; k < polys.size();)
    {
        // `CollapsePoly` fills slot k with the last polygon, so k stays put to test that one next.
        if (IsDegeneratePoly(polys[k]))
            CollapsePoly(int(k));
        else
            ++k;
    }
}

void CarvePolySet::ReplaceVertexIndex(uint16_t from, uint16_t to)
{
    for (CarvePoly& poly : polys)
    {
        for (int k = 0; k < poly.vertCount; ++k)
        {
            if (poly.verts[k] == from)
                poly.verts[k] = to;
        }
    }
}

void CarvePolySet::CollapsePoly(int poly)
{
    // A sliver goes by welding its corners together, so its neighbours close the gap.
    std::vector<uint16_t> verts(polys[size_t(poly)].verts, polys[size_t(poly)].verts + polys[size_t(poly)].vertCount);
    std::vector<float> lengths(verts.size());
    for (size_t i = 0; i < verts.size(); ++i)
        lengths[i] = SqrMagnitude(vertices[verts[(i + 1) % verts.size()]] - vertices[verts[i]]);
    // `verts` is a copy because the renaming also rewrites this polygon. With corners 4, 7, 9 and
    // 7-9 the shortest edge, 7 becomes 9 in every polygon and the list shrinks to 4, 9, which ends
    // the loop; a quad takes two renames.
    while (verts.size() > 2)
    {
        const size_t i = size_t(std::min_element(lengths.begin(), lengths.end()) - lengths.begin());
        ReplaceVertexIndex(verts[i], verts[(i + 1) % verts.size()]);
        verts.erase(verts.begin() + std::ptrdiff_t(i));
        lengths.erase(lengths.begin() + std::ptrdiff_t(i));
    }
    polys[size_t(poly)] = polys.back();
    sourcePoly[size_t(poly)] = sourcePoly.back();
    polys.pop_back();
    sourcePoly.pop_back();
}

void CarvePolySet::RemoveDuplicateVertices()
{
    for (size_t j = 0; j < polys.size();)
    {
        CarvePoly& poly = polys[j];
        int n = poly.vertCount;
        for (int k = 0; k < n;)
        {
            // The last corner is also compared with the first: 5, 8, 5 loses its leading 5 and
            // becomes 8, 5. k stays after a removal so that a run of equal corners shrinks to one,
            // and `n > 1` keeps a lone corner from matching itself.
            if (n > 1 && poly.verts[k] == poly.verts[(k + 1) % n])
            {
                const int second = (k + 1) % n;
                std::copy(poly.verts + second + 1, poly.verts + n, poly.verts + second);
                --n;
            }
            else
                ++k;
        }
        poly.vertCount = uint8_t(n);
        if (n < 3)
        {
            polys[j] = polys.back();
            sourcePoly[j] = sourcePoly.back();
            polys.pop_back();
            sourcePoly.pop_back();
        }
        else
            ++j;
    }
}

// Numbers the vertices by first use and drops those no polygon refers to. The bucket chains keep
// the old numbers, so nothing may be welded or added afterwards without a new `Init`.
void CarvePolySet::CompactVertices()
{
    std::vector<int> remap(vertices.size(), -1);
    std::vector<Vector3f> used;
    used.reserve(vertices.size());
    for (CarvePoly& poly : polys)
    {
        for (int k = 0; k < poly.vertCount; ++k)
        {
            int& index = remap[poly.verts[k]];
            if (index == -1)
            {
                index = int(used.size());
                used.push_back(vertices[poly.verts[k]]);
            }
            poly.verts[k] = uint16_t(index);
        }
    }
    vertices = std::move(used);
}

// Neighbours with the same winding run their shared edge in opposite directions. The first pass
// records the ascending edges, chained by their lower vertex, and the second looks up each
// descending one. If polygon 0 has edge 3 to 7 and polygon 1 has 7 to 3, they share one record,
// and their `neis` entries become 2 and 1.
void CarvePolySet::BuildPolyAdjacency()
{
    std::vector<CarveEdge> edges;
    std::vector<int> firstEdge(vertices.size(), -1);
    std::vector<int> nextEdge;
    const auto visit = [&](const auto& function) {
        for (size_t j = 0; j < polys.size(); ++j)
        {
            const CarvePoly& poly = polys[j];
            const int n = poly.vertCount;
            for (int step = 0; step < n; ++step)
            {
                const int e = (step + n - 1) % n; // n - 1 first, then 0, 1, ...
                function(uint16_t(j), uint16_t(e), poly.verts[e], poly.verts[(e + 1) % n]);
            }
        }
    };
    visit([&](uint16_t j, uint16_t e, uint16_t a, uint16_t b) {
        if (a < b)
        {
            edges.push_back(CarveEdge{a, b, j, 0xFFFF, e, 0xFFFF});
            nextEdge.push_back(firstEdge[a]);
            firstEdge[a] = int(edges.size() - 1);
        }
    });
    visit([&](uint16_t j, uint16_t e, uint16_t a, uint16_t b) {
        if (b < a)
        {
            for (int i = firstEdge[b]; i != -1; i = nextEdge[size_t(i)])
            {
                if (edges[size_t(i)].from == b && edges[size_t(i)].to == a)
                {
                    edges[size_t(i)].polyB = j;
                    edges[size_t(i)].edgeB = e;
                    break;
                }
            }
        }
    });
    for (CarvePoly& poly : polys)
        std::fill(std::begin(poly.neis), std::end(poly.neis), uint16_t(0));
    for (const CarveEdge& edge : edges)
    {
        if (edge.edgeB == 0xFFFF || edge.polyA == edge.polyB)
            continue; // no partner, or a polygon folded onto itself: a wall
        polys[edge.polyA].neis[edge.edgeA] = uint16_t(edge.polyB + 1);
        polys[edge.polyB].neis[edge.edgeB] = uint16_t(edge.polyA + 1);
    }
}
