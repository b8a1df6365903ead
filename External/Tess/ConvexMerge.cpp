/*
 * Greedily joins neighbouring polygons. A hash map records which polygon owns each directed edge,
 * so the neighbour across an edge is the owner of its reverse. For each surviving polygon in turn,
 * the outlines on both sides of an edge are spliced and tested; on success the neighbour is
 * absorbed and its edges change owner. Absorbed polygons keep their slot, marked, until a last
 * pass closes the gaps.
 */
#include "External/Tess/ConvexMerge.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace Tess
{
namespace
{
// Direction is part of the key: 1 -> 2 and 2 -> 1 differ, which tells apart the two polygons
// beside an edge.
uint64_t EdgeKey(int from, int to) { return (uint64_t(uint32_t(from)) << 32) | uint32_t(to); }

// Whether the turn a -> b -> c is counter-clockwise or straight.
bool TurnsLeftOrStraight(const float* coordinates, int stride, int a, int b, int c)
{
    const double ax = coordinates[a * stride], ay = coordinates[a * stride + 1];
    const double bx = coordinates[b * stride], by = coordinates[b * stride + 1];
    const double cx = coordinates[c * stride], cy = coordinates[c * stride + 1];
    return (bx - ax) * (cy - by) - (by - ay) * (cx - bx) >= 0;
}

// Polygon `first` rotated to run from `to` round to `from`, then the corners of `second` strictly
// between `from` and `to`; `first` holds the edge from -> to and `second` the edge to -> from.
std::vector<int> JoinAcrossEdge(const std::vector<int>& first, const std::vector<int>& second, int from, int to)
{
    // With first {0, 1, 2}, second {0, 2, 3} and the edge 2 -> 0, the rotation gives 0, 1, 2 and
    // the second polygon adds 3. Neither search has an end check, so both polygons must hold the
    // edge.
    std::vector<int> joined;
    joined.reserve(first.size() + second.size() - 2);
    std::size_t start = 0;
    while (first[start] != to)
        ++start;
    for (std::size_t k = 0; k < first.size(); ++k)
        joined.push_back(first[(start + k) % first.size()]);
    std::size_t at = 0;
    while (second[at] != from)
        ++at;
    for (std::size_t k = 1; k + 1 < second.size(); ++k)
        joined.push_back(second[(at + k) % second.size()]);
    return joined;
}

// Convex and simple: every turn counter-clockwise or straight, no vertex twice.
bool IsConvex(const std::vector<int>& polygon, const float* coordinates, int stride)
{
    const std::size_t n = polygon.size();
    // Two polygons that share more than one edge repeat a corner once spliced, so such a pair
    // stays apart.
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b)
            if (polygon[a] == polygon[b])
                return false;
    for (std::size_t k = 0; k < n; ++k)
        if (!TurnsLeftOrStraight(coordinates, stride, polygon[k], polygon[(k + 1) % n], polygon[(k + 2) % n]))
            return false;
    return true;
}
} // namespace

void MergeConvexPolygons(std::vector<std::vector<int>>& polygons, const float* coordinates, int stride, int maxVertices)
{
    std::unordered_map<uint64_t, std::size_t> owner;
    for (std::size_t p = 0; p < polygons.size(); ++p)
        for (std::size_t k = 0; k < polygons[p].size(); ++k)
            owner[EdgeKey(polygons[p][k], polygons[p][(k + 1) % polygons[p].size()])] = p;
    std::vector<bool> merged(polygons.size(), false);
    for (std::size_t p = 0; p < polygons.size(); ++p)
    {
        if (merged[p])
            continue;
        for (std::size_t k = 0; k < polygons[p].size();)
        {
            const int from = polygons[p][k], to = polygons[p][(k + 1) % polygons[p].size()];
            const auto found = owner.find(EdgeKey(to, from));
            // A border edge has no owner for its reverse; answering p itself makes the test below
            // skip it.
            const std::size_t other = found != owner.end() ? found->second : p;
            if (other == p || merged[other] ||
                polygons[p].size() + polygons[other].size() - 2 > std::size_t(maxVertices))
            {
                ++k;
                continue;
            }
            std::vector<int> joined = JoinAcrossEdge(polygons[p], polygons[other], from, to);
            if (!IsConvex(joined, coordinates, stride))
            {
                ++k;
                continue;
            }
            owner.erase(EdgeKey(from, to));
            owner.erase(EdgeKey(to, from));
            polygons[p] = std::move(joined);
            for (std::size_t e = 0; e < polygons[p].size(); ++e)
                owner[EdgeKey(polygons[p][e], polygons[p][(e + 1) % polygons[p].size()])] = p;
            merged[other] = true;
            // The corners have moved and a neighbour refused earlier may fit now. Each join uses
            // up one polygon, which bounds the restarts.
            k = 0;
        }
    }
    std::size_t kept = 0;
    for (std::size_t p = 0; p < polygons.size(); ++p)
        if (!merged[p])
        {
            // kept never passes p, so no unread polygon is overwritten and the order is preserved.
            if (kept != p)
                polygons[kept] = std::move(polygons[p]);
            ++kept;
        }
    polygons.resize(kept);
}
} // namespace Tess
