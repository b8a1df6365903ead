#include "Runtime/Meshes/Sprites/OutlineSimplification.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <queue>
#include <vector>
#include "Runtime/Meshes/Sprites/OutlinePath.h"
#include "Runtime/Meshes/Sprites/Polygon2D.h"

namespace
{
float Cross(float ux, float uy, float vx, float vy) { return ux * vy - uy * vx; }

// Equal within 10 units in the last place.
bool AlmostEqual(float a, float b)
{
    if (a == b)
        return true;
    if ((a < 0) != (b < 0))
        return false;
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    return std::abs(int64_t(ia) - int64_t(ib)) <= 10;
}

bool SegmentsCross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy)
{
    const float rx = bx - ax, ry = by - ay, sx = dx - cx, sy = dy - cy;
    const float denominator = Cross(rx, ry, sx, sy);
    if (std::fabs(denominator) < 1e-5f)
        return false;
    const float t = Cross(cx - ax, cy - ay, sx, sy) / denominator;
    const float u = Cross(cx - ax, cy - ay, rx, ry) / denominator;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// The outline's corners as flat coordinate arrays, closed by a copy of the first corner, for the
// crossing tests of one removal: scanning them is cheaper than scanning the points.
struct OutlineEdges
{
    std::vector<float> x, y;

    void Assign(const std::vector<OutlinePoint>& points)
    {
        const size_t n = points.size();
        x.resize(n + 1);
        y.resize(n + 1);
        for (size_t i = 0; i < n; ++i)
        {
            x[i] = points[i].x;
            y[i] = points[i].y;
        }
        x[n] = n > 0 ? points[0].x : 0;
        y[n] = n > 0 ? points[0].y : 0;
    }
    size_t Count() const { return x.size() - 1; }
};

struct OutlineSegment
{
    float ax, ay, bx, by;
};

// Whether one of the segments crosses an edge of the outline that does not share an end point
// with it. The edges are read once for all the segments: a block of edges is first sorted out by
// bounding boxes (most edges are rejected there), then the exact test runs on the rest.
bool CrossesOutline(const OutlineEdges& edges, const OutlineSegment* segments, size_t segmentCount)
{
    const size_t n = edges.Count();
    const float* xs = edges.x.data();
    const float* ys = edges.y.data();
    float minX[3], maxX[3], minY[3], maxY[3];
    for (size_t s = 0; s < segmentCount; ++s)
    {
        minX[s] = std::min(segments[s].ax, segments[s].bx);
        maxX[s] = std::max(segments[s].ax, segments[s].bx);
        minY[s] = std::min(segments[s].ay, segments[s].by);
        maxY[s] = std::max(segments[s].ay, segments[s].by);
    }
    const size_t kBlock = 32;
    for (size_t first = 0; first < n; first += kBlock)
    {
        const size_t count = std::min(kBlock, n - first);
        // Bit s of near[k]: edge first + k meets the box of segment s. Lanes of 32 bits, like the
        // coordinates, so that the loop runs on whole vectors; a block that meets no box is
        // passed over after one test.
        uint32_t near[kBlock] = {};
        for (size_t s = 0; s < segmentCount; ++s)
            for (size_t k = 0; k < count; ++k)
            {
                const size_t e = first + k;
                const float lowX = std::min(xs[e], xs[e + 1]), highX = std::max(xs[e], xs[e + 1]);
                const float lowY = std::min(ys[e], ys[e + 1]), highY = std::max(ys[e], ys[e + 1]);
                near[k] |= uint32_t(!((highX < minX[s]) | (lowX > maxX[s]) | (highY < minY[s]) | (lowY > maxY[s])))
                           << s;
            }
        uint32_t any = 0;
        for (size_t k = 0; k < kBlock; ++k)
            any |= near[k];
        if (any == 0)
            continue;
        for (size_t k = 0; k < count; ++k)
        {
            if (near[k] == 0)
                continue;
            const size_t e = first + k;
            const float cx = xs[e], cy = ys[e], dx = xs[e + 1], dy = ys[e + 1];
            for (size_t s = 0; s < segmentCount; ++s)
            {
                if ((near[k] & (1u << s)) == 0)
                    continue;
                const OutlineSegment& g = segments[s];
                const bool sharesEnd = (cx == g.ax && cy == g.ay) || (cx == g.bx && cy == g.by) ||
                                       (dx == g.ax && dy == g.ay) || (dx == g.bx && dy == g.by);
                if (!sharesEnd && SegmentsCross(g.ax, g.ay, g.bx, g.by, cx, cy, dx, dy))
                    return true;
            }
        }
    }
    return false;
}

void ComputeSide(std::vector<OutlinePoint>& points, size_t i)
{
    const size_t n = points.size();
    const OutlinePoint& p = points[(i + n - 1) % n];
    const OutlinePoint& q = points[(i + 1) % n];
    OutlinePoint& v = points[i];
    const float c = Cross(q.x - p.x, q.y - p.y, v.x - p.x, v.y - p.y);
    const bool opaqueSide = c > 0 || (c == 0 && (p.y < q.y || (p.y == q.y && q.x < p.x)));
    v.side = opaqueSide ? 1 : -1;
}

void NotchCost(std::vector<OutlinePoint>& points, size_t i)
{
    const size_t n = points.size();
    const OutlinePoint& p = points[(i + n - 1) % n];
    const OutlinePoint& q = points[(i + 1) % n];
    OutlinePoint& v = points[i];
    const float c = Cross(q.x - p.x, q.y - p.y, v.x - p.x, v.y - p.y);
    v.shift = 0;
    v.cost = (c > 0 || AlmostEqual(c, 0)) ? c : -1;
}

void ExtendCost(std::vector<OutlinePoint>& points, size_t i)
{
    const size_t n = points.size();
    OutlinePoint& v = points[i];
    v.cost = -1;
    v.shift = 0;
    if (n < 5)
        return;
    const OutlinePoint& pp = points[(i + n - 2) % n];
    const OutlinePoint& p = points[(i + n - 1) % n];
    const OutlinePoint& q = points[(i + 1) % n];
    const OutlinePoint& qq = points[(i + 2) % n];
    const float k = p.normalX * q.normalX + p.normalY * q.normalY;
    if (k < 0 || AlmostEqual(k, 0) || AlmostEqual(k, 1))
        return;
    // i on the line through p + t np and q + t nq: cross(u + t du, w + t dw) = 0.
    const float ux = q.x - p.x, uy = q.y - p.y;
    const float dux = q.normalX - p.normalX, duy = q.normalY - p.normalY;
    const float wx = v.x - p.x, wy = v.y - p.y;
    const float dwx = -p.normalX, dwy = -p.normalY;
    const float a = Cross(dux, duy, dwx, dwy);
    const float b = Cross(ux, uy, dwx, dwy) + Cross(dux, duy, wx, wy);
    const float c = Cross(ux, uy, wx, wy);
    float t;
    if (std::fabs(a) < 1e-5f)
    {
        if (std::fabs(b) < 1e-5f)
            return;
        t = -c / b;
    }
    else
    {
        const float discriminant = b * b - 4 * a * c;
        if (discriminant < 0)
            return;
        const float root = std::sqrt(discriminant);
        const float t0 = (-b - root) / (2 * a), t1 = (-b + root) / (2 * a);
        const float low = std::min(t0, t1), high = std::max(t0, t1);
        t = (low > 0 && high > 0) ? low : high;
    }
    if (t < 0)
        return;
    const float p1x = p.x + t * p.normalX, p1y = p.y + t * p.normalY;
    const float q1x = q.x + t * q.normalX, q1y = q.y + t * q.normalY;
    v.cost = Cross(p1x - pp.x, p1y - pp.y, p.x - pp.x, p.y - pp.y) + Cross(v.x - p1x, v.y - p1y, p.x - p1x, p.y - p1y) +
             Cross(q1x - v.x, q1y - v.y, q.x - v.x, q.y - v.y) + Cross(qq.x - q1x, qq.y - q1y, q.x - q1x, q.y - q1y);
    v.shift = t;
}

void AddCandidate(std::vector<int32_t>& candidates, size_t index)
{
    if (std::find(candidates.begin(), candidates.end(), int32_t(index)) == candidates.end())
        candidates.push_back(int32_t(index));
}

// What the removal loop reads on every step, kept beside the points and updated with them: the
// corners as flat arrays closed by a copy of the first (for the crossing tests) and the removal
// value of every vertex (accumulated error + cost, +infinity for a vertex that must stay).
// Finding the cheapest vertex and testing crossings then read 4 bytes a corner, not 32.
struct RemovalState
{
    OutlineEdges edges;
    std::vector<float> values;

    static float ValueOf(const OutlinePoint& point)
    {
        return point.cost >= 0 ? point.accumulatedError + point.cost : std::numeric_limits<float>::infinity();
    }
    void MovePoint(size_t i, const OutlinePoint& point)
    {
        edges.x[i] = point.x;
        edges.y[i] = point.y;
        if (i == 0)
        {
            edges.x.back() = point.x;
            edges.y.back() = point.y;
        }
    }
    void Erase(size_t i)
    {
        edges.x.erase(edges.x.begin() + std::ptrdiff_t(i));
        edges.y.erase(edges.y.begin() + std::ptrdiff_t(i));
        edges.x.back() = edges.x.front();
        edges.y.back() = edges.y.front();
        values.erase(values.begin() + std::ptrdiff_t(i));
    }
    // The first vertex of the smallest value (values.size() when every vertex must stay): the
    // smallest value first, in a loop without branches, then its first place.
    size_t Cheapest() const
    {
        const size_t n = values.size();
        const float* v = values.data();
        float lowest[8];
        for (float& l : lowest)
            l = std::numeric_limits<float>::infinity();
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            for (size_t k = 0; k < 8; ++k)
                lowest[k] = v[i + k] < lowest[k] ? v[i + k] : lowest[k];
        for (; i < n; ++i)
            lowest[0] = v[i] < lowest[0] ? v[i] : lowest[0];
        float smallest = lowest[0];
        for (float l : lowest)
            smallest = l < smallest ? l : smallest;
        if (smallest == std::numeric_limits<float>::infinity())
            return n;
        return size_t(std::find(v, v + n, smallest) - v);
    }
};

bool RemoveCheapestVertex(OutlinePath& path, RemovalState& state)
{
    std::vector<OutlinePoint>& points = path.points;
    const size_t n = points.size();
    if (n < 5)
        return false;
    for (size_t attempt = 0; attempt <= n; ++attempt)
    {
        const size_t best = state.Cheapest();
        if (best == n)
            return false;
        OutlinePoint& v = points[best];
        const size_t ip = (best + n - 1) % n, iq = (best + 1) % n, ipp = (best + n - 2) % n, iqq = (best + 2) % n;
        OutlinePoint& p = points[ip];
        OutlinePoint& q = points[iq];
        if (v.side < 0)
        {
            const float p1x = p.x + v.shift * p.normalX, p1y = p.y + v.shift * p.normalY;
            const float q1x = q.x + v.shift * q.normalX, q1y = q.y + v.shift * q.normalY;
            const OutlineSegment moved[3] = {{points[ipp].x, points[ipp].y, p1x, p1y},
                                             {p1x, p1y, q1x, q1y},
                                             {q1x, q1y, points[iqq].x, points[iqq].y}};
            if (CrossesOutline(state.edges, moved, 3))
            {
                v.cost = -1;
                state.values[best] = RemovalState::ValueOf(v);
                continue;
            }
            p.x = p1x;
            p.y = p1y;
            q.x = q1x;
            q.y = q1y;
            state.MovePoint(ip, p);
            state.MovePoint(iq, q);
            p.accumulatedError += v.cost;
            q.accumulatedError += v.cost;
            AddCandidate(path.candidates, ipp);
            AddCandidate(path.candidates, ip);
            AddCandidate(path.candidates, iq);
            AddCandidate(path.candidates, iqq);
        }
        else
        {
            const OutlineSegment chord = {p.x, p.y, q.x, q.y};
            if (CrossesOutline(state.edges, &chord, 1))
            {
                v.cost = -1;
                state.values[best] = RemovalState::ValueOf(v);
                continue;
            }
            p.accumulatedError += v.cost;
            q.accumulatedError += v.cost;
            AddCandidate(path.candidates, ip);
            AddCandidate(path.candidates, iq);
        }
        state.values[ip] = RemovalState::ValueOf(p);
        state.values[iq] = RemovalState::ValueOf(q);
        points.erase(points.begin() + std::ptrdiff_t(best));
        state.Erase(best);
        // The removed vertex leaves the candidates before the ones above it move down: its
        // successor takes its number and must keep its place among them.
        path.candidates.erase(std::remove(path.candidates.begin(), path.candidates.end(), int32_t(best)),
                              path.candidates.end());
        for (int32_t& candidate : path.candidates)
            if (candidate > int32_t(best))
                --candidate;
        return true;
    }
    return false;
}

// Sutherland-Hodgman against one side of the box: axis 0 is x, 1 is y; keep >= limit when
// `keepAbove`, else <= limit.
void ClipAgainst(std::vector<OutlinePoint>& points, int axis, float limit, bool keepAbove)
{
    if (points.empty())
        return;
    auto coordinate = [axis](const OutlinePoint& p) { return axis == 0 ? p.x : p.y; };
    auto inside = [&](const OutlinePoint& p) { return keepAbove ? coordinate(p) >= limit : coordinate(p) <= limit; };
    auto intersect = [&](const OutlinePoint& a, const OutlinePoint& b) {
        OutlinePoint r = a;
        if (axis == 0)
        {
            r.x = limit;
            r.y = b.x == a.x ? a.y : a.y + (b.y - a.y) / (b.x - a.x) * (limit - a.x);
        }
        else
        {
            r.y = limit;
            r.x = b.x == a.x ? a.x : a.x + (limit - a.y) / ((b.y - a.y) / (b.x - a.x));
        }
        return r;
    };
    std::vector<OutlinePoint> result;
    result.reserve(points.size() + 4);
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
    {
        const OutlinePoint& current = points[i];
        const OutlinePoint& previous = points[(i + n - 1) % n];
        if (inside(current))
        {
            if (!inside(previous))
                result.push_back(intersect(previous, current));
            result.push_back(current);
        }
        else if (inside(previous))
            result.push_back(intersect(previous, current));
    }
    points.swap(result);
}

// The simplification of the other mode: keeps the farthest points of the widest spans first.
void SimplifyBySpans(std::vector<OutlinePoint>& points, int target)
{
    const size_t n = points.size();
    auto distanceSquared = [&](size_t a, size_t b) {
        const float dx = points[a].x - points[b].x, dy = points[a].y - points[b].y;
        return dx * dx + dy * dy;
    };
    size_t i0 = 0, i1 = 0;
    for (size_t i = 0; i < n; ++i)
        if (distanceSquared(i, 0) > distanceSquared(i0, 0))
            i0 = i;
    for (size_t i = 0; i < n; ++i)
        if (distanceSquared(i, i0) > distanceSquared(i1, i0))
            i1 = i;
    std::vector<bool> keep(n, false);
    keep[i0] = keep[i1] = true;
    struct Span
    {
        size_t covered, from, to, farthest;
        bool operator<(const Span& other) const { return covered < other.covered; }
    };
    auto makeSpan = [&](size_t from, size_t to) {
        Span span{(to + n - from) % n, from, to, from};
        float best = -1;
        for (size_t k = 1; k < span.covered; ++k)
        {
            const size_t i = (from + k) % n;
            const float d =
                DistancePointToSegment2D(Vector2f(points[i].x, points[i].y), Vector2f(points[from].x, points[from].y),
                                         Vector2f(points[to].x, points[to].y));
            if (d > best)
            {
                best = d;
                span.farthest = i;
            }
        }
        return span;
    };
    std::priority_queue<Span> heap;
    if (i0 != i1)
    {
        heap.push(makeSpan(i0, i1));
        heap.push(makeSpan(i1, i0));
    }
    int keptCount = i0 != i1 ? 2 : 1;
    while (keptCount < target && !heap.empty())
    {
        const Span span = heap.top();
        heap.pop();
        if (span.covered < 2)
            continue;
        keep[span.farthest] = true;
        ++keptCount;
        heap.push(makeSpan(span.from, span.farthest));
        heap.push(makeSpan(span.farthest, span.to));
    }
    std::vector<OutlinePoint> result;
    for (size_t i = 0; i < n; ++i)
        if (keep[i])
            result.push_back(points[i]);
    points.swap(result);
}
} // namespace

void SimplifyOutline(OutlinePath& path, float detail, int mode)
{
    path.points = path.tracedPoints;
    std::vector<OutlinePoint>& points = path.points;
    const size_t n = points.size();
    const float d = std::clamp(detail, 0.0f, 1.0f);
    int target = int((1 - d) * float(n));
    if (n > 4)
    {
        if (mode == 1)
        {
            target = std::max(target, 5);
            path.candidates.clear();
            for (size_t i = 0; i < n; ++i)
                path.candidates.push_back(int32_t(i));
            RemovalState state;
            state.edges.Assign(points);
            state.values.resize(n);
            for (;;)
            {
                for (int32_t c : path.candidates)
                {
                    ComputeOutlineNormal(points, size_t(c));
                    ComputeSide(points, size_t(c));
                }
                for (int32_t c : path.candidates)
                {
                    if (points[size_t(c)].side > 0)
                        NotchCost(points, size_t(c));
                    else
                        ExtendCost(points, size_t(c));
                    state.values[size_t(c)] = RemovalState::ValueOf(points[size_t(c)]);
                }
                path.candidates.clear();
                const size_t before = points.size();
                if (!RemoveCheapestVertex(path, state) || before <= size_t(target))
                    break;
            }
        }
        else
            SimplifyBySpans(points, std::max(target, 4));
    }
    if (mode == 1 && path.kind == OutlinePath::kOuter)
    {
        ClipAgainst(points, 0, path.minX, true);
        ClipAgainst(points, 0, path.maxX, false);
        ClipAgainst(points, 1, path.minY, true);
        ClipAgainst(points, 1, path.maxY, false);
    }
}
