#include "Runtime/Meshes/Sprites/OutlineSimplification.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <queue>
#include <vector>
#include "Runtime/Meshes/Sprites/OutlineEdgeGrid.h"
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
// edges in buckets (for the crossing tests), the number each vertex's outgoing edge has there
// (its first place, kept while vertices are removed), and the removal value of every vertex
// (accumulated error + cost, +infinity for a vertex that must stay) in a tournament by those
// numbers. Finding the cheapest vertex and a crossing test then cost about the logarithm of the
// corner count and the edges near the segments, not a pass over every corner.
struct RemovalState
{
    OutlineEdgeGrid grid;
    std::vector<int32_t> edgeIds;

    static float ValueOf(const OutlinePoint& point)
    {
        return point.cost >= 0 ? point.accumulatedError + point.cost : std::numeric_limits<float>::infinity();
    }
    void Assign(const std::vector<OutlinePoint>& points)
    {
        const size_t n = points.size();
        float minX = points[0].x, minY = points[0].y, maxX = points[0].x, maxY = points[0].y;
        for (const OutlinePoint& p : points)
        {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        grid.Reset(n, minX, minY, maxX, maxY);
        edgeIds.resize(n);
        BuildTrees(n);
        for (size_t i = 0; i < n; ++i)
        {
            edgeIds[i] = int32_t(i);
            UpdateEdge(points, i);
        }
    }
    // The edge out of vertex i has moved.
    void UpdateEdge(const std::vector<OutlinePoint>& points, size_t i)
    {
        const OutlinePoint& a = points[i];
        const OutlinePoint& b = points[(i + 1) % points.size()];
        grid.Set(edgeIds[i], a.x, a.y, b.x, b.y);
    }
    // Vertex i has left the points: its outgoing edge goes, and the edge into it now ends at its
    // successor.
    void Erase(const std::vector<OutlinePoint>& points, size_t i)
    {
        grid.Remove(edgeIds[i]);
        SetKey(edgeIds[i], std::numeric_limits<float>::infinity());
        MarkGone(edgeIds[i]);
        edgeIds.erase(edgeIds.begin() + std::ptrdiff_t(i));
        UpdateEdge(points, (i + points.size() - 1) % points.size());
    }
    // The first vertex of the smallest value (edgeIds.size() when every vertex must stay): the
    // winner at the top of the tree, then its place among the vertices still there.
    size_t Cheapest() const
    {
        const int32_t id = winners[1];
        if (!(keys[size_t(id)] < std::numeric_limits<float>::infinity()))
            return edgeIds.size();
        size_t place = 0;
        for (size_t i = size_t(id); i > 0; i &= i - 1)
            place += size_t(liveBefore[i]);
        return place;
    }
    void SetValue(size_t i, float value) { SetKey(edgeIds[i], value); }

private:
    // Removal values by edge number (vertices keep their order, so the first place of the
    // smallest value is the smallest number of it); a value that is not a number never wins,
    // as a scan with < finds none.
    void SetKey(int32_t id, float value)
    {
        keys[size_t(id)] = value == value ? value : std::numeric_limits<float>::infinity();
        for (size_t node = (leaves + size_t(id)) / 2; node > 0; node /= 2)
            winners[node] = PickWinner(winners[2 * node], winners[2 * node + 1]);
    }
    // Ties go to the left: the first place.
    int32_t PickWinner(int32_t left, int32_t right) const
    {
        return keys[size_t(right)] < keys[size_t(left)] ? right : left;
    }
    // liveBefore is a Fenwick tree over the numbers: entry i (from 1) counts the live numbers in
    // (i - lowest bit of i, i], so the numbers below id sum up along id's lower bits.
    void MarkGone(int32_t id)
    {
        for (size_t i = size_t(id) + 1; i < liveBefore.size(); i += i & (~i + 1))
            --liveBefore[i];
    }
    void BuildTrees(size_t n)
    {
        leaves = 1;
        while (leaves < n)
            leaves *= 2;
        keys.assign(leaves, std::numeric_limits<float>::infinity());
        winners.assign(2 * leaves, 0);
        for (size_t i = 0; i < leaves; ++i)
            winners[leaves + i] = int32_t(i);
        for (size_t node = leaves - 1; node > 0; --node)
            winners[node] = PickWinner(winners[2 * node], winners[2 * node + 1]);
        liveBefore.assign(n + 1, 0);
        for (size_t i = 1; i <= n; ++i)
        {
            liveBefore[i] += 1;
            const size_t parent = i + (i & (~i + 1));
            if (parent <= n)
                liveBefore[parent] += liveBefore[i];
        }
    }

    std::vector<float> keys;
    std::vector<int32_t> winners; // a tournament: node k holds the winner of 2k and 2k + 1
    std::vector<int32_t> liveBefore;
    size_t leaves = 1;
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
        bool neighboursMoved = false;
        if (v.side < 0)
        {
            const float p1x = p.x + v.shift * p.normalX, p1y = p.y + v.shift * p.normalY;
            const float q1x = q.x + v.shift * q.normalX, q1y = q.y + v.shift * q.normalY;
            const OutlineSegment moved[3] = {{points[ipp].x, points[ipp].y, p1x, p1y},
                                             {p1x, p1y, q1x, q1y},
                                             {q1x, q1y, points[iqq].x, points[iqq].y}};
            if (state.grid.Crosses(moved, 3))
            {
                v.cost = -1;
                state.SetValue(best, RemovalState::ValueOf(v));
                continue;
            }
            p.x = p1x;
            p.y = p1y;
            q.x = q1x;
            q.y = q1y;
            neighboursMoved = true;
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
            if (state.grid.Crosses(&chord, 1))
            {
                v.cost = -1;
                state.SetValue(best, RemovalState::ValueOf(v));
                continue;
            }
            p.accumulatedError += v.cost;
            q.accumulatedError += v.cost;
            AddCandidate(path.candidates, ip);
            AddCandidate(path.candidates, iq);
        }
        state.SetValue(ip, RemovalState::ValueOf(p));
        state.SetValue(iq, RemovalState::ValueOf(q));
        points.erase(points.begin() + std::ptrdiff_t(best));
        state.Erase(points, best);
        if (neighboursMoved)
        {
            // The edges into p and out of q follow them (the one from p to q is already set).
            const size_t m = points.size(), newP = (best + m - 1) % m;
            state.UpdateEdge(points, (newP + m - 1) % m);
            state.UpdateEdge(points, (newP + 1) % m);
        }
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
            state.Assign(points);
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
                    state.SetValue(size_t(c), RemovalState::ValueOf(points[size_t(c)]));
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
