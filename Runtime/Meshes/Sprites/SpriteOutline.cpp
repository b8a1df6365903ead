// Outline tracing, reduction, area-preserving simplification and triangulation of a sprite's
// opaque pixels, and the generator that turns them into collider paths or a sprite mesh.
#include "Runtime/Meshes/Sprites/SpriteOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <queue>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "External/Tess/tesselator.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Meshes/Sprites/Polygon2D.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The 8 neighbour directions in the order the trace searches them (also angular order).
const int kDirX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
const int kDirY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// The direction of a step of at most one in x and y (-1 for no step), by table.
int DirectionOf(int dx, int dy)
{
    static const int8_t kDirections[3][3] = {{1, 2, 3}, {0, -1, 4}, {7, 6, 5}}; // [dy + 1][dx + 1]
    return kDirections[dy + 1][dx + 1];
}

int Sign(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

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

void NormaliseOrZero(float& x, float& y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length > 1e-5f)
    {
        x /= length;
        y /= length;
    }
    else
        x = y = 0;
}

// Sum of the unit right-hand normals of the edges into and out of the vertex, normalised.
void ComputeNormal(std::vector<OutlinePoint>& points, size_t i)
{
    const size_t n = points.size();
    const OutlinePoint& p = points[(i + n - 1) % n];
    const OutlinePoint& q = points[(i + 1) % n];
    OutlinePoint& v = points[i];
    float ax = v.y - p.y, ay = -(v.x - p.x);
    float bx = q.y - v.y, by = -(q.x - v.x);
    NormaliseOrZero(ax, ay);
    NormaliseOrZero(bx, by);
    float nx = ax + bx, ny = ay + by;
    NormaliseOrZero(nx, ny);
    v.normalX = nx;
    v.normalY = ny;
}

struct TracedOutline
{
    std::vector<OutlinePoint> points;
    int32_t kind = OutlinePath::kOuter;
    float area = 0;
};

// Inverts the working mask inside the traced outline (clearing a filled area and setting the
// inside of each hole), then clears the outline's own corners.
void ClearOutline(CornerMask& mask, const std::vector<OutlinePoint>& points)
{
    const size_t n = points.size();
    const int rx = int(points[0].x);
    int previousRow = int(points.back().y);
    size_t i = 0;
    while (i < n)
    {
        const int row = int(points[i].y);
        int crossing = int(points[i].x);
        size_t j = i;
        while (j + 1 < n && int(points[j + 1].y) == row)
        {
            const int from = int(points[j].x), to = int(points[j + 1].x);
            if ((to > from && previousRow < row) || (to < from && previousRow > row))
                crossing = to;
            ++j;
        }
        const int begin = std::min(rx, crossing), end = std::max(rx, crossing);
        const bool turnsBack = int(points[(j + 1) % n].y) == previousRow && row != previousRow;
        // Flipping twice restores the row: only a single pass changes anything.
        if (!turnsBack && begin < end)
            mask.bits.flip_range(size_t(begin) + size_t(row) * size_t(mask.width),
                                 size_t(end) + size_t(row) * size_t(mask.width));
        previousRow = row;
        i = j + 1;
    }
    for (const OutlinePoint& point : points)
        mask.bits.reset(size_t(point.x) + size_t(point.y) * size_t(mask.width));
}

// The next outline of at least 4 square pixels, from the first set corner at or after `cursor`.
bool FindNextOutline(CornerMask& working, const CornerMask& reference, size_t& cursor, TracedOutline& out)
{
    const size_t total = working.bits.size();
    const auto* blocks = working.bits.blocks();
    const size_t blockBits = sizeof(*blocks) * 8;
    for (;;)
    {
        size_t start = total;
        for (size_t block = cursor / blockBits; block < working.bits.num_blocks(); ++block)
        {
            auto word = blocks[block];
            if (block == cursor / blockBits)
                word &= decltype(word)(~decltype(word)(0)) << (cursor % blockBits);
            if (word != 0)
            {
                start = block * blockBits + size_t(__builtin_ctzll(word));
                break;
            }
        }
        if (start >= total)
            return false;
        cursor = start;
        const int sx = int(start % size_t(working.width)), sy = int(start / size_t(working.width));
        out.points.clear();
        out.kind = reference.Test(sx, sy) ? OutlinePath::kOuter : OutlinePath::kHole;
        double area = 0;
        int px = sx - 1, py = sy, cx = sx, cy = sy;
        const size_t limit = total * 4 + 8;
        for (;;)
        {
            OutlinePoint point;
            point.x = float(cx);
            point.y = float(cy);
            out.points.push_back(point);
            const int back = DirectionOf(px - cx, py - cy);
            int nx = 0, ny = 0;
            bool found = false;
            for (int k = 1; k <= 8 && !found; ++k)
            {
                const int d = (back + k) % 8;
                nx = cx + kDirX[d];
                ny = cy + kDirY[d];
                found = nx >= 0 && ny >= 0 && nx < working.width && ny < working.height && working.Test(nx, ny);
            }
            if (!found)
                break;
            area += (double(cx) * ny - double(nx) * cy) / 2;
            if ((nx == sx && ny == sy) || out.points.size() > limit)
                break;
            px = cx;
            py = cy;
            cx = nx;
            cy = ny;
        }
        ClearOutline(working, out.points);
        if (std::fabs(area) < 4)
            continue;
        if ((out.kind == OutlinePath::kOuter && area < 0) || (out.kind == OutlinePath::kHole && area > 0))
            std::reverse(out.points.begin(), out.points.end());
        out.area = float(std::fabs(area));
        return true;
    }
}

// Keeps the points between a and b (exclusive of a) that the chord cannot stand for.
void KeepBySplitting(const std::vector<OutlinePoint>& points, size_t a, size_t b, std::vector<size_t>& kept)
{
    const size_t n = points.size();
    const size_t span = (b + n - a) % n;
    if (span == 0)
        return;
    if (span == 1)
    {
        kept.push_back(b);
        return;
    }
    const OutlinePoint& pa = points[a];
    const OutlinePoint& pb = points[b];
    const float A = pa.y - pb.y, B = pb.x - pa.x, C = -(A * pa.x + B * pa.y);
    float best = -1;
    size_t bestIndex = a;
    for (size_t k = 1; k < span; ++k)
    {
        const size_t i = (a + k) % n;
        const float distance = std::fabs(A * points[i].x + B * points[i].y + C);
        if (distance > best)
        {
            best = distance;
            bestIndex = i;
        }
    }
    if (best > std::max(std::fabs(A), std::fabs(B)) / 2)
    {
        KeepBySplitting(points, a, bestIndex, kept);
        KeepBySplitting(points, bestIndex, b, kept);
    }
    else
        kept.push_back(b);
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
        for (int32_t& candidate : path.candidates)
            if (candidate > int32_t(best))
                --candidate;
        path.candidates.erase(std::remove(path.candidates.begin(), path.candidates.end(), int32_t(best)),
                              path.candidates.end());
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

// Removes the points within 0.0001 of the segment between their neighbours.
std::vector<Vector2f> WithoutCollinearPoints(const std::vector<OutlinePoint>& source)
{
    std::vector<Vector2f> points;
    points.reserve(source.size());
    for (const OutlinePoint& point : source)
        points.emplace_back(point.x, point.y);
    for (size_t i = 1; i + 1 < points.size();)
    {
        if (DistancePointToSegment2D(points[i], points[i - 1], points[i + 1]) < 0.0001f)
            points.erase(points.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    if (points.size() >= 3 && DistancePointToSegment2D(points[0], points.back(), points[1]) < 0.0001f)
        points.erase(points.begin());
    if (points.size() >= 3 && DistancePointToSegment2D(points.back(), points[points.size() - 2], points[0]) < 0.0001f)
        points.pop_back();
    return points;
}
} // namespace

namespace
{
// Scratch of BuildCornerMask, kept between calls on the same thread: outlines are made again and
// again for sprites of similar sizes. Buffers above this many bytes are let go after each call
// rather than kept for the thread's life.
const size_t kKeptScratchBytes = 8u << 20;

struct CornerMaskScratch
{
    std::vector<uint64_t> rows, next; // one bit per pixel, rows padded to whole words
    std::vector<uint16_t> distance;   // Manhattan distances, for wide extrusions
};

CornerMaskScratch& GetCornerMaskScratch()
{
    static thread_local CornerMaskScratch scratch;
    return scratch;
}

void ReleaseLargeScratch(CornerMaskScratch& scratch)
{
    if (scratch.rows.size() * 8 > kKeptScratchBytes)
    {
        std::vector<uint64_t>().swap(scratch.rows);
        std::vector<uint64_t>().swap(scratch.next);
    }
    if (scratch.distance.size() * 2 > kKeptScratchBytes)
        std::vector<uint16_t>().swap(scratch.distance);
}

// Sets the corners of the pixels a .. b - 1 of pixel row y: corners a .. b of corner rows y and
// y + 1.
void SetPixelRunCorners(CornerMask& mask, int y, int a, int b)
{
    const size_t w = size_t(mask.width);
    mask.bits.set_range(size_t(y) * w + size_t(a), size_t(y) * w + size_t(b) + 1);
    mask.bits.set_range(size_t(y + 1) * w + size_t(a), size_t(y + 1) * w + size_t(b) + 1);
}

// Sets the corners of every run of set bits of each pixel row.
void SetCornersOfRows(CornerMask& mask, const uint64_t* rows, size_t rowWords, int width, int height)
{
    for (int y = 0; y < height; ++y)
    {
        const uint64_t* row = rows + size_t(y) * rowWords;
        size_t x = 0;
        while (x < size_t(width))
        {
            // The next set bit at or after x, then the next clear one after it.
            size_t word = x / 64;
            uint64_t bits = row[word] & (~uint64_t(0) << (x % 64));
            while (bits == 0 && ++word < rowWords)
                bits = row[word];
            if (bits == 0)
                break;
            const size_t a = word * 64 + size_t(__builtin_ctzll(bits));
            if (a >= size_t(width))
                break;
            uint64_t clear = ~row[word] & (~uint64_t(0) << (a % 64));
            while (clear == 0 && ++word < rowWords)
                clear = ~row[word];
            const size_t b =
                clear == 0 ? size_t(width) : std::min(size_t(width), word * 64 + size_t(__builtin_ctzll(clear)));
            SetPixelRunCorners(mask, y, int(a), int(b));
            x = b;
        }
    }
}

// The pixels within the Manhattan distance `extrude` of an opaque one, through the distance
// transform (two passes); for extrusions too wide for repeated dilation.
void MarkByDistance(const ColorRGBA32* pixels, int width, int height, int alphaTolerance, unsigned extrude,
                    CornerMaskScratch& scratch, uint64_t* rows, size_t rowWords)
{
    // Sprites are at most 16384 on a side, so distances fit 16 bits. A pixel no opaque pixel
    // reaches keeps a distance above any extrusion.
    const uint16_t far = 65535;
    const size_t w = size_t(width);
    std::vector<uint16_t>& distance = scratch.distance;
    distance.resize(w * size_t(height));
    for (size_t i = 0; i < distance.size(); ++i)
        distance[i] = pixels[i].a > alphaTolerance ? 0 : far;
    for (int y = 0; y < height; ++y)
    {
        uint16_t* row = &distance[size_t(y) * w];
        const uint16_t* below = y > 0 ? row - w : nullptr;
        for (int x = 0; x < width; ++x)
        {
            uint16_t d = row[x];
            if (below != nullptr && below[x] + 1 < d)
                d = uint16_t(below[x] + 1);
            if (x > 0 && row[x - 1] + 1 < d)
                d = uint16_t(row[x - 1] + 1);
            row[x] = d;
        }
    }
    for (int y = height - 1; y >= 0; --y)
    {
        uint16_t* row = &distance[size_t(y) * w];
        const uint16_t* above = y + 1 < height ? row + w : nullptr;
        for (int x = width - 1; x >= 0; --x)
        {
            uint16_t d = row[x];
            if (above != nullptr && above[x] + 1 < d)
                d = uint16_t(above[x] + 1);
            if (x + 1 < width && row[x + 1] + 1 < d)
                d = uint16_t(row[x + 1] + 1);
            row[x] = d;
        }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (distance[size_t(y) * w + size_t(x)] <= extrude)
                rows[size_t(y) * rowWords + size_t(x) / 64] |= uint64_t(1) << (x % 64);
}

// One bit per pixel whose alpha is above the tolerance, pixel k in bit k.
uint64_t OpaqueBitsOf(const ColorRGBA32* pixels, size_t count, int alphaTolerance)
{
    uint64_t bits = 0;
    for (size_t x = 0; x < count; ++x)
        bits |= uint64_t(pixels[x].a > alphaTolerance) << x;
    return bits;
}

// The same for 64 pixels, 16 at a time where SSE2 is there: the alpha bytes (the top byte of
// each little-endian pixel) are packed into one register and compared at once.
uint64_t OpaqueBitsOf64(const ColorRGBA32* pixels, int alphaTolerance)
{
#if defined(__SSE2__)
    if (alphaTolerance >= 0 && alphaTolerance < 255)
    {
        // Unsigned a > t as a signed compare of both with the top bit flipped.
        const __m128i flip = _mm_set1_epi8(char(0x80));
        const __m128i limit = _mm_set1_epi8(char(alphaTolerance ^ 0x80));
        uint64_t bits = 0;
        for (int group = 0; group < 4; ++group)
        {
            const __m128i* source = reinterpret_cast<const __m128i*>(pixels + group * 16);
            const __m128i a0 = _mm_srli_epi32(_mm_loadu_si128(source + 0), 24);
            const __m128i a1 = _mm_srli_epi32(_mm_loadu_si128(source + 1), 24);
            const __m128i a2 = _mm_srli_epi32(_mm_loadu_si128(source + 2), 24);
            const __m128i a3 = _mm_srli_epi32(_mm_loadu_si128(source + 3), 24);
            const __m128i alphas = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
            const __m128i above = _mm_cmpgt_epi8(_mm_xor_si128(alphas, flip), limit);
            bits |= uint64_t(uint32_t(_mm_movemask_epi8(above))) << (group * 16);
        }
        return bits;
    }
#endif
    return OpaqueBitsOf(pixels, 64, alphaTolerance);
}

// Extrusions up to this wide grow the opaque pixels one step at a time.
const unsigned kMaxStepwiseExtrusion = 64;
} // namespace

void BuildCornerMask(const ColorRGBA32* pixels, int width, int height, int alphaTolerance, unsigned extrude,
                     CornerMask& mask)
{
    mask.width = width + 1;
    mask.height = height + 1;
    const size_t cornerCount = size_t(mask.width) * size_t(mask.height);
    if (mask.bits.size() == cornerCount)
        mask.bits.reset_all();
    else
        mask.bits = dynamic_bitset(cornerCount, false, kMemSprites);
    if (width <= 0 || height <= 0)
        return;
    // A pixel is in when it lies within the Manhattan distance `extrude` of a pixel whose alpha is
    // above the tolerance; its four corners are then set. The pixels are kept one bit each.
    CornerMaskScratch& scratch = GetCornerMaskScratch();
    const size_t rowWords = (size_t(width) + 63) / 64;
    const size_t words = rowWords * size_t(height);
    scratch.rows.assign(words, 0);
    uint64_t* rows = scratch.rows.data();
    if (extrude > kMaxStepwiseExtrusion)
        MarkByDistance(pixels, width, height, alphaTolerance, extrude, scratch, rows, rowWords);
    else
    {
        for (int y = 0; y < height; ++y)
        {
            const ColorRGBA32* pixelRow = pixels + size_t(y) * size_t(width);
            uint64_t* row = rows + size_t(y) * rowWords;
            for (size_t word = 0; word < rowWords; ++word)
            {
                const size_t first = word * 64;
                const size_t end = std::min(size_t(width), first + 64);
                row[word] = end - first == 64 ? OpaqueBitsOf64(pixelRow + first, alphaTolerance)
                                              : OpaqueBitsOf(pixelRow + first, end - first, alphaTolerance);
            }
        }
        // Each step adds the four neighbours of every pixel in: after `extrude` steps, exactly the
        // pixels within that Manhattan distance.
        const uint64_t lastWordMask = width % 64 == 0 ? ~uint64_t(0) : (uint64_t(1) << (width % 64)) - 1;
        scratch.next.resize(words);
        for (unsigned step = 0; step < extrude; ++step)
        {
            uint64_t* next = scratch.next.data();
            for (int y = 0; y < height; ++y)
            {
                const uint64_t* row = rows + size_t(y) * rowWords;
                const uint64_t* below = y > 0 ? row - rowWords : nullptr;
                const uint64_t* above = y + 1 < height ? row + rowWords : nullptr;
                uint64_t* out = next + size_t(y) * rowWords;
                for (size_t word = 0; word < rowWords; ++word)
                {
                    const uint64_t here = row[word];
                    uint64_t grown = here | (here << 1) | (here >> 1);
                    if (word > 0)
                        grown |= row[word - 1] >> 63;
                    if (word + 1 < rowWords)
                        grown |= row[word + 1] << 63;
                    if (below != nullptr)
                        grown |= below[word];
                    if (above != nullptr)
                        grown |= above[word];
                    out[word] = word + 1 == rowWords ? grown & lastWordMask : grown;
                }
            }
            scratch.rows.swap(scratch.next);
            rows = scratch.rows.data();
        }
    }
    SetCornersOfRows(mask, rows, rowWords, width, height);
    ReleaseLargeScratch(scratch);
}

void ReduceOutline(OutlinePath& path, float offsetDistance)
{
    std::vector<OutlinePoint>& points = path.points;
    const size_t n = points.size();
    if (n < 3)
        return;
    // Straight runs: a run ends where the direction turns by more than one step or a third
    // direction joins it.
    std::vector<size_t> breaks{0};
    int runDirection = -1, secondDirection = -1;
    for (size_t i = 0; i < n; ++i)
    {
        const OutlinePoint& from = points[i];
        const OutlinePoint& to = points[(i + 1) % n];
        const int direction = DirectionOf(Sign(to.x - from.x), Sign(to.y - from.y));
        if (direction < 0)
            continue;
        if (runDirection < 0)
        {
            runDirection = direction;
            continue;
        }
        const int turn = (direction - runDirection + 8) % 8;
        const bool turnsTooFar = turn > 1 && turn < 7;
        bool third = false;
        if (!turnsTooFar && direction != runDirection)
        {
            if (secondDirection < 0)
                secondDirection = direction;
            else
                third = direction != secondDirection;
        }
        if (turnsTooFar || third)
        {
            if (i != 0 && breaks.back() != i)
                breaks.push_back(i);
            runDirection = direction;
            secondDirection = -1;
        }
    }
    if (breaks.size() == 1)
    {
        // A single run around the whole outline: split it at the point farthest from the start.
        size_t farthest = 0;
        float best = -1;
        for (size_t i = 1; i < n; ++i)
        {
            const float dx = points[i].x - points[0].x, dy = points[i].y - points[0].y;
            if (dx * dx + dy * dy > best)
            {
                best = dx * dx + dy * dy;
                farthest = i;
            }
        }
        breaks.push_back(farthest);
    }
    std::vector<size_t> kept;
    for (size_t b = 0; b < breaks.size(); ++b)
        KeepBySplitting(points, breaks[b], breaks[(b + 1) % breaks.size()], kept);
    std::vector<OutlinePoint> reduced;
    reduced.reserve(kept.size());
    // The last span ends on break 0: put it first so the path keeps its starting corner.
    if (!kept.empty())
    {
        reduced.push_back(points[kept.back()]);
        for (size_t k = 0; k + 1 < kept.size(); ++k)
            reduced.push_back(points[kept[k]]);
    }
    points.swap(reduced);
    for (size_t i = 0; i < points.size(); ++i)
        ComputeNormal(points, i);
    for (OutlinePoint& point : points)
    {
        point.x += offsetDistance * point.normalX;
        point.y += offsetDistance * point.normalY;
    }
}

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
                    ComputeNormal(points, size_t(c));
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

void SpriteOutline::Build(const ColorRGBA32* pixels, int width, int height, float detail, int alphaTolerance,
                          bool holeDetection, unsigned extrude, float offsetDistance, int mode)
{
    m_Paths.clear();
    BuildCornerMask(pixels, width, height, alphaTolerance, extrude, m_Reference);
    m_Working = m_Reference;
    const bool automatic = detail < 0;
    double total = 0;
    size_t cursor = 0;
    TracedOutline traced;
    while (FindNextOutline(m_Working, m_Reference, cursor, traced))
    {
        if (traced.kind == OutlinePath::kHole &&
            (!holeDetection || (automatic && traced.area < 0.25f * float(width) * float(height))))
            continue;
        total += traced.kind == OutlinePath::kOuter ? traced.area : -traced.area;
        OutlinePath& path = m_Paths.emplace_back();
        path.imageWidth = width;
        path.imageHeight = height;
        path.kind = traced.kind;
        path.area = traced.area;
        path.points.swap(traced.points);
        ReduceOutline(path, offsetDistance);
        path.minX = path.minY = std::numeric_limits<float>::max();
        path.maxX = path.maxY = std::numeric_limits<float>::lowest();
        for (const OutlinePoint& point : path.points)
        {
            path.minX = std::min(path.minX, point.x);
            path.minY = std::min(path.minY, point.y);
            path.maxX = std::max(path.maxX, point.x);
            path.maxY = std::max(path.maxY, point.y);
        }
        path.minX = std::clamp(path.minX, 0.0f, float(width));
        path.maxX = std::clamp(path.maxX, 0.0f, float(width));
        path.minY = std::clamp(path.minY, 0.0f, float(height));
        path.maxY = std::clamp(path.maxY, 0.0f, float(height));
        path.tracedPoints = path.points;
    }
    if (automatic)
    {
        double weight = 0;
        for (const OutlinePath& path : m_Paths)
            weight += path.kind == OutlinePath::kHole ? 2.0 : double(path.points.size()) - 2.0;
        detail = weight > 0 ? std::clamp(float(1.0 - (1000.0 / 2457600.0) * total / weight), 0.0f, 1.0f) : 1.0f;
    }
    for (OutlinePath& path : m_Paths)
    {
        SimplifyOutline(path, detail, mode);
        for (OutlinePoint& point : path.points)
        {
            point.x = std::floor(point.x + 0.5f);
            point.y = std::floor(point.y + 0.5f);
        }
    }
}

std::vector<Vector2f> SpriteOutline::GetPath(size_t index) const
{
    return WithoutCollinearPoints(m_Paths[index].points);
}

bool SpriteOutline::Triangulate(std::vector<Vector2f>& vertices, std::vector<uint16_t>& indices) const
{
    vertices.clear();
    indices.clear();
    TESStesselator* tess = tessNewTess(nullptr);
    if (tess == nullptr)
        return false;
    for (const OutlinePath& path : m_Paths)
    {
        const std::vector<Vector2f> points = WithoutCollinearPoints(path.points);
        if (points.empty())
            continue;
        std::vector<OutlinePoint> contour(points.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            contour[i].x = points[i].x;
            contour[i].y = points[i].y;
        }
        tessAddContour(tess, 2, &contour[0].x, int(sizeof(OutlinePoint)), int(contour.size()));
    }
    const bool ok = tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr) != 0;
    if (ok)
    {
        const int elementCount = tessGetElementCount(tess);
        const TESSindex* elements = tessGetElements(tess);
        const TESSreal* tessVertices = tessGetVertices(tess);
        for (int e = 0; e < elementCount; ++e)
            for (int corner = 0; corner < 3; ++corner)
            {
                const TESSindex source = elements[e * 3 + corner];
                const Vector2f point(tessVertices[source * 2], tessVertices[source * 2 + 1]);
                size_t found = vertices.size();
                for (size_t v = 0; v < vertices.size(); ++v)
                    if (std::fabs(vertices[v].x - point.x) < 1e-5f && std::fabs(vertices[v].y - point.y) < 1e-5f)
                    {
                        found = v;
                        break;
                    }
                if (found == vertices.size())
                    vertices.push_back(point);
                indices.push_back(uint16_t(found));
            }
        for (Vector2f& vertex : vertices)
            vertex.Set(std::floor(vertex.x + 0.5f), std::floor(vertex.y + 0.5f));
    }
    tessDeleteTess(tess);
    return ok;
}

bool SpriteOutline::GetBounds(Rectf& rect) const
{
    if (m_Paths.empty())
        return false;
    float minX = m_Paths[0].minX, minY = m_Paths[0].minY, maxX = m_Paths[0].maxX, maxY = m_Paths[0].maxY;
    for (const OutlinePath& path : m_Paths)
    {
        minX = std::min(minX, path.minX);
        minY = std::min(minY, path.minY);
        maxX = std::max(maxX, path.maxX);
        maxY = std::max(maxY, path.maxY);
    }
    rect = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}

void GenerateSpriteOutline(const Texture2D* texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset,
                           float detail, int alphaTolerance, bool holeDetection, unsigned extrude, int mode,
                           const SpriteOutlineOutputs& outputs)
{
    if (texture == nullptr)
        return;
    const int textureWidth = texture->GetDataWidth(), textureHeight = texture->GetDataHeight();
    const int x0 = int(std::floor(rect.x)), y0 = int(std::floor(rect.y));
    int x1 = int(std::ceil(rect.x + rect.width)), y1 = int(std::ceil(rect.y + rect.height));
    if (x0 < 0 || y0 < 0 || x1 > textureWidth + 1 || y1 > textureHeight + 1)
        return;
    x1 = std::min(x1, textureWidth);
    y1 = std::min(y1, textureHeight);
    const int w = std::max(x1 - x0, 0), h = std::max(y1 - y0, 0);
    const float fx = rect.x - float(x0), fy = rect.y - float(y0);

    std::vector<ColorRGBA32> full(size_t(textureWidth) * size_t(textureHeight));
    if (!texture->GetPixels32(0, full.data(), int(full.size())))
    {
        ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to make "
                    "the texture readable?");
        return;
    }
    std::vector<ColorRGBA32> image(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(&full[size_t(x0) + size_t(y0 + y) * size_t(textureWidth)], size_t(w),
                    &image[size_t(y) * size_t(w)]);
    std::vector<ColorRGBA32>().swap(full);

    if (detail >= 0)
        detail = 1 - std::min(detail, 1.0f);
    if (extrude == 0)
        extrude = 1;
    extrude = std::min(extrude, 32u);

    SpriteOutline outline;
    outline.Build(image.data(), w, h, detail, alphaTolerance, holeDetection, extrude, 1.0f, mode);

    const float px = float(w) * 0.5f + offset.x - fx, py = float(h) * 0.5f + offset.y - fy;
    auto convert = [&](const Vector2f& point) {
        return Vector2f((point.x - px) / pixelsToUnits, (point.y - py) / pixelsToUnits);
    };
    if (outputs.uvTransform != nullptr)
        *outputs.uvTransform = Vector4f(pixelsToUnits, rect.x + px, pixelsToUnits, rect.y + py);
    if (outputs.polygon != nullptr)
    {
        outputs.polygon->SetPathCount(outline.GetPathCount());
        for (size_t i = 0; i < outline.GetPathCount(); ++i)
        {
            const std::vector<Vector2f> points = outline.GetPath(i);
            Polygon2D::Path& path = outputs.polygon->GetPath(i);
            path.clear();
            path.reserve(points.size());
            for (const Vector2f& point : points)
                path.push_back(convert(point));
        }
    }
    if (outputs.vertices != nullptr && outputs.indices != nullptr)
    {
        std::vector<Vector2f> vertices;
        std::vector<uint16_t> indices;
        if (outline.Triangulate(vertices, indices) && !indices.empty())
        {
            outputs.indices->assign(indices.rbegin(), indices.rend());
            outputs.vertices->clear();
            outputs.vertices->reserve(vertices.size());
            for (const Vector2f& vertex : vertices)
            {
                const Vector2f position = convert(vertex);
                outputs.vertices->push_back(SpriteVertex{Vector3f(position.x, position.y, 0), Vector2f(0, 0)});
            }
        }
    }
    if (outputs.bounds != nullptr && !outline.GetBounds(*outputs.bounds))
        *outputs.bounds = Rectf(0, 0, float(w), float(h));
}
