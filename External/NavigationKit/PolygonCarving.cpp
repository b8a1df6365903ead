/*
 * Cuts regions out of a polygon set, one region after another. For each polygon whose source index
 * the region lists, the part inside the region's planes is found by clipping a copy, the rest is
 * filled with triangles, and these are merged into larger convex pieces. The tags written while
 * clipping are what the filling step reads to tell source edges from cut edges, so both steps need
 * the same plane order. New pieces go to the end of the set under their source index, which lets a
 * later region cut them again.
 */
#include "External/NavigationKit/PolygonCarving.h"
#include <algorithm>
#include <cmath>
#include "External/NavigationKit/CarvePolySet.h"
#include "External/NavigationKit/CarveRegions.h"
#include "External/NavigationKit/NavGeometry.h"

namespace
{
// The high bit separates the two kinds of tag and leaves 7 bits for the index, so plane numbers
// run from 0 to 127.
constexpr uint8_t kPlaneTag = 0x80;

// Keeps the part with distance <= 0, tracking which outline part each output vertex ends.
void ClipPolygonTagged(const std::vector<float>& distances, const std::vector<Vector3f>& input,
                       std::vector<uint8_t>& tags, int planeIndex, std::vector<Vector3f>& output)
{
    const size_t n = input.size();
    const uint8_t planeTag = uint8_t(kPlaneTag | planeIndex);
    std::vector<uint8_t> outTags;
    output.clear();
    for (size_t i = 0; i < n; ++i)
    {
        const size_t prev = (i + n - 1) % n;
        const float dp = distances[prev], dc = distances[i];
        if (dc < 0.0f && dp > 0.0f)
        {
            // Weights the two ends so the new point lands on the plane: dp = 2 and dc = -1 give s
            // = 1/3, and 2 * 1/3 - 1 * 2/3 = 0.
            const float s = -dc / (dp - dc);
            output.push_back(input[prev] * s + input[i] * (1.0f - s));
            // The outline comes back inside here, so the part ending at this point runs along the
            // plane. The leaving point below still ends a stretch of the source edge and keeps
            // that edge's tag.
            outTags.push_back(planeTag);
        }
        else if (dc > 0.0f && dp < 0.0f)
        {
            const float s = -dp / (dc - dp);
            output.push_back(input[i] * s + input[prev] * (1.0f - s));
            outTags.push_back(tags[i]);
        }
        if (dc <= 0.0f)
        {
            output.push_back(input[i]);
            // When the previous vertex was cut away and this one lies on the plane, the outline
            // reaches it along the plane, not along the old edge.
            outTags.push_back(dp > 0.0f && dc == 0.0f ? planeTag : tags[i]);
        }
    }
    tags = std::move(outTags);
}

void AddTriangle(std::vector<CarvePiece>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    out.push_back(CarvePiece{a, b, c});
}
} // namespace

bool IsDegenerateTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Cross(b - a, c - a) == Vector3f::zero;
}

bool IsConvexPolygon(const CarvePiece& polygon)
{
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i)
    {
        // The comparison is negated so that a NaN area fails as well. TriArea2D is twice the
        // triangle's area, so a corner needs an area above 0.005.
        if (!(TriArea2D(polygon[(i + n - 1) % n], polygon[i], polygon[(i + 1) % n]) > 0.01f))
            return false;
    }
    return true;
}

// Returns -1 when the polygon is kept as it is, 1 when it lies wholly outside, and 0 when output
// holds the clipped polygon. Output and tags change only in the last case.
int ClassifyAndClipTagged(const CarvePlane& plane, const std::vector<Vector3f>& input, std::vector<Vector3f>& output,
                          float tolerance, std::vector<uint8_t>& tags, int planeIndex)
{
    std::vector<float> distances(input.size());
    float lo = 3.4028235e38f, hi = -3.4028235e38f;
    for (size_t i = 0; i < input.size(); ++i)
    {
        float d = plane.Distance(input[i]);
        // Snapping near vertices onto the plane keeps the clipper from adding a second point right
        // beside them.
        if (std::fabs(d) < tolerance)
            d = 0.0f;
        distances[i] = d;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    if (hi < 0.0f)
        return -1;
    if (lo > 0.0f)
        return 1;
    // A polygon that touched an earlier plane in one point has shrunk to a single vertex. Here
    // that vertex lies on this plane too, so it stays.
    if (input.size() == 1)
        return -1;
    ClipPolygonTagged(distances, input, tags, planeIndex, output);
    return 0;
}

void ClipPolygonByRegion(std::vector<Vector3f>& polygon, const CarveRegion& region, float tolerance,
                         std::vector<uint8_t>& tags)
{
    tags.resize(polygon.size());
    for (size_t k = 0; k < polygon.size(); ++k)
        tags[k] = uint8_t(k);
    std::vector<Vector3f> clipped;
    clipped.reserve(kMaxClipVertices);
    for (size_t p = 0; p < region.planes.size(); ++p)
    {
        const int r = ClassifyAndClipTagged(region.planes[p], polygon, clipped, tolerance, tags, int(p));
        if (r == 1)
        {
            // An empty polygon is how CarvePolys learns that the region misses it.
            polygon.clear();
            tags.clear();
            return;
        }
        if (r == 0)
            polygon.swap(clipped);
    }
}

// Each inside edge made by a plane gets a triangle to the farthest source vertex beyond that
// plane, then fans around the inside vertices take up the source edges still open. For a 4 x 4
// square with a 2 x 2 hole in its centre, the four plane triangles have area 1 each and the four
// fan triangles 2 each, together 12 = 16 - 4.
std::vector<CarvePiece> SubtractFromPolygon(const std::vector<Vector3f>& source, const std::vector<Vector3f>& inside,
                                            const std::vector<uint8_t>& tags, const std::vector<CarvePlane>& planes,
                                            float tolerance)
{
    std::vector<CarvePiece> out;
    out.reserve(12);
    const int n = int(source.size());
    const int m = int(inside.size());
    if (n < 3 || m == 0)
        return out;
    std::vector<bool> covered(size_t(n), false);
    // Source edges that still appear on the inside outline are marked, so the fans below stop at
    // them.
    for (int i = 0; i < m; ++i)
    {
        if (tags[size_t(i)] < kPlaneTag && tags[size_t(i)] < n)
            covered[tags[size_t(i)]] = true;
    }
    const auto addUnlessDegenerate = [&](const Vector3f& a, const Vector3f& b, const Vector3f& c) {
        if (IsDegenerateTriangle(a, b, c))
            return false;
        AddTriangle(out, a, b, c);
        return true;
    };
    if (m == 1)
    {
        // The prism touches the polygon in one point only: a fan from it.
        for (int k = 0; k < n; ++k)
            addUnlessDegenerate(inside[0], source[size_t(k)], source[size_t((k + 1) % n)]);
        return out;
    }
    std::vector<int> far(size_t(m), -1), next(size_t(m), -1);
    for (int i = 0; i < m; ++i)
    {
        if (tags[size_t(i)] < kPlaneTag)
            continue;
        const size_t planeIndex = tags[size_t(i)] & (kPlaneTag - 1);
        if (planeIndex >= planes.size())
            continue;
        int h = -1;
        // Starting at the tolerance skips source vertices on the plane. If none lies farther out,
        // there is nothing to fill beyond this edge.
        float best = tolerance;
        for (int k = 0; k < n; ++k)
        {
            const float d = planes[planeIndex].Distance(source[size_t(k)]);
            if (d > best)
            {
                best = d;
                h = k;
            }
        }
        if (h == -1)
            continue;
        const int before = (i + m - 1) % m;
        // The same vertex is stored for both ends of the cut edge: far belongs to the edge ending
        // at an inside vertex, next to the edge leaving it. The gap between the two is the fan's
        // share of the source outline.
        far[size_t(i)] = h;
        next[size_t(before)] = h;
        addUnlessDegenerate(inside[size_t(i)], inside[size_t(before)], source[size_t(h)]);
    }
    for (int j = 0; j < m; ++j)
    {
        const Vector3f& q = inside[size_t(j)];
        if (far[size_t(j)] != -1)
        {
            int a = far[size_t(j)];
            // Walks forward from far to next. A covered edge or a flat triangle ends the walk
            // early, and the step limit bounds it when next is -1 and can't be met.
            for (int steps = 0; a != next[size_t(j)] && steps < n; ++steps)
            {
                const int b = (a + 1) % n;
                if (covered[size_t(b)] || !addUnlessDegenerate(q, source[size_t(a)], source[size_t(b)]))
                    break;
                covered[size_t(b)] = true;
                a = b;
            }
        }
        if (next[size_t(j)] != -1)
        {
            // Walks backward from next for edges the forward walk did not reach, or when this
            // vertex has no far entry.
            int b = next[size_t(j)];
            for (int steps = 0; b != far[size_t(j)] && steps < n; ++steps)
            {
                const int a = (b + n - 1) % n;
                if (covered[size_t(b)] || !addUnlessDegenerate(q, source[size_t(a)], source[size_t(b)]))
                    break;
                covered[size_t(b)] = true;
                b = a;
            }
        }
    }
    return out;
}

bool TryMergePolygons(const CarvePiece& a, const CarvePiece& b, CarvePiece& merged)
{
    const int na = int(a.size()), nb = int(b.size());
    // The two shared corners are counted in both polygons: two quads give 4 + 4 - 2 = 6 and fit, a
    // quad and a pentagon give 7 and don't.
    if (na < 3 || nb < 3 || na + nb - 2 > 6)
        return false;
    int ea = -1, eb = -1;
    for (int i = 0; i < na && ea == -1; ++i)
    {
        for (int j = 0; j < nb; ++j)
        {
            // Neighbours with the same winding run along their common edge in opposite directions,
            // so the ends are compared crosswise.
            if (a[size_t(i)] == b[size_t((j + 1) % nb)] && a[size_t((i + 1) % na)] == b[size_t(j)])
            {
                ea = i;
                eb = j;
                break;
            }
        }
    }
    if (ea == -1)
        return false;
    // Corners counted from the shared edge; the double modulo also wraps negative steps. A(0)
    // equals B(1) and A(1) equals B(0).
    const auto A = [&](int k) { return a[size_t(((ea + k) % na + na) % na)]; };
    const auto B = [&](int k) { return b[size_t(((eb + k) % nb + nb) % nb)]; };
    if (!(TriArea2D(A(-1), A(0), B(2)) > 0.0f) || !(TriArea2D(A(1), A(2), B(-1)) > 0.0f))
        return false;
    CarvePiece result;
    result.reserve(size_t(na + nb - 2));
    // Starting both runs at 1 takes each shared corner once: two triangles give A1, A2, B1, B2.
    for (int k = 1; k < na; ++k)
        result.push_back(A(k));
    for (int k = 1; k < nb; ++k)
        result.push_back(B(k));
    if (!IsConvexPolygon(result))
        return false;
    merged = std::move(result);
    return true;
}

void MergePieces(std::vector<CarvePiece>& pieces)
{
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        CarvePiece working = pieces[i];
        // Going from the back means an erase moves only pieces already tried. Those are not tried
        // again with the grown piece.
        for (size_t k = pieces.size() - 1; k > i; --k)
        {
            CarvePiece merged;
            if (TryMergePolygons(working, pieces[k], merged))
            {
                working = std::move(merged);
                pieces.erase(pieces.begin() + std::ptrdiff_t(k));
            }
        }
        pieces[i] = std::move(working);
    }
}

bool CarvePolys(CarvePolySet& set, const std::vector<CarveRegion>& regions)
{
    bool result = false;
    std::vector<uint8_t> tags;
    for (const CarveRegion& region : regions)
    {
        if (region.polys.empty())
            continue;
        // Fixed before pieces are appended, so this region does not visit the pieces it creates.
        const size_t count = set.polys.size();
        size_t removed = 0;
        for (size_t i = 0; i < count; ++i)
        {
            if (std::find(region.polys.begin(), region.polys.end(), set.sourcePoly[i]) == region.polys.end())
                continue;
            // Each plane adds at most one vertex: refuse what would pass the clip buffers.
            if (size_t(set.polys[i].vertCount) + region.planes.size() > size_t(kMaxClipVertices) ||
                region.planes.size() > size_t(kPlaneTag))
            {
                set.overflow = true;
                return result;
            }
            std::vector<Vector3f> inside = set.GetPolyVertices(int(i));
            ClipPolygonByRegion(inside, region, set.clipTolerance, tags);
            if (inside.empty())
                continue;
            result = true;
            std::vector<CarvePiece> pieces =
                SubtractFromPolygon(set.GetPolyVertices(int(i)), inside, tags, region.planes, set.clipTolerance);
            MergePieces(pieces);
            // Read before the slot is overwritten. An uncut polygon from the front moves into slot
            // i, so the used-up slots gather at the front: with polygons 1 and 2 of three cut,
            // polygon 0 moves to slot 1, then to slot 2, and the first two slots are erased.
            const int source = set.sourcePoly[i];
            if (i != removed)
            {
                set.polys[i] = set.polys[removed];
                set.sourcePoly[i] = set.sourcePoly[removed];
            }
            ++removed;
            for (const CarvePiece& piece : pieces)
            {
                CarvePoly poly{};
                poly.vertCount = uint8_t(piece.size());
                poly.isNew = 1;
                for (size_t k = 0; k < piece.size() && k < 6; ++k)
                {
                    const int index = set.WeldVertex(piece[k]);
                    if (index < 0)
                        return result;
                    poly.verts[k] = uint16_t(index);
                }
                set.polys.push_back(poly);
                set.sourcePoly.push_back(source);
            }
        }
        if (removed > 0)
        {
            set.polys.erase(set.polys.begin(), set.polys.begin() + std::ptrdiff_t(removed));
            set.sourcePoly.erase(set.sourcePoly.begin(), set.sourcePoly.begin() + std::ptrdiff_t(removed));
        }
        if (set.polys.size() > size_t(kMaxCarvePolys))
        {
            set.overflow = true;
            return result;
        }
    }
    return result;
}
