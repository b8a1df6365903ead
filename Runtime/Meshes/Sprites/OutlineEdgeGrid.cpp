/*
 * Keeps edges in a uniform grid of buckets, so that asking whether a few segments cross any of
 * them reads only nearby edges. Reset must come first: it sizes the grid and creates the ids,
 * after which Set places or moves an edge and Remove takes it out. An edge's firstX records its
 * state: -1 when out of the grid, -2 when in the unplaced list, otherwise the first column of its
 * bucket range. Crosses gathers candidates from the buckets under each segment's box and leaves
 * the exact test to OutlineSegmentCrossesEdge.
 */
#include "Runtime/Meshes/Sprites/OutlineEdgeGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
float Cross(float ux, float uy, float vx, float vy) { return ux * vy - uy * vx; }

// Solves a + t * r = c + u * s; the segments meet when t and u both lie in 0 to 1, ends included.
// For (0,0)-(4,0) and (1,-1)-(1,3) the denominator is 16 and t = u = 4 / 16 = 0.25, the point
// (1,0).
bool SegmentsCross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy)
{
    const float rx = bx - ax, ry = by - ay, sx = dx - cx, sy = dy - cy;
    const float denominator = Cross(rx, ry, sx, sy);
    // Parallel segments count as not crossing, even where they overlap on one line; this also
    // avoids dividing by zero.
    if (std::fabs(denominator) < 1e-5f)
        return false;
    const float t = Cross(cx - ax, cy - ay, sx, sy) / denominator;
    const float u = Cross(cx - ax, cy - ay, rx, ry) / denominator;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

bool IsNumber(float v) { return v == v; }

// The bucket of a coordinate: monotonic, so that overlapping spans share a bucket; coordinates
// beyond the grid go to its first or last bucket.
int32_t Bucket(float v, float origin, float scale, int32_t count)
{
    // With origin 10, scale 0.5 and 8 buckets, 17 gives 3.5 and bucket 3, 4 gives -3 and bucket 0,
    // and 40 gives 15 and bucket 7. The range is checked before the cast, since converting an
    // out-of-range float to an integer is undefined.
    const float f = (v - origin) * scale;
    if (!(f >= 0))
        return 0;
    if (f >= float(count))
        return count - 1;
    return std::min(int32_t(f), count - 1);
}
} // namespace

bool OutlineSegmentCrossesEdge(const OutlineSegment& g, float cx, float cy, float dx, float dy)
{
    // Written as "not apart" so that a coordinate that is not a number leaves the boxes meeting.
    const float lowX = std::min(cx, dx), highX = std::max(cx, dx);
    const float lowY = std::min(cy, dy), highY = std::max(cy, dy);
    const float minX = std::min(g.ax, g.bx), maxX = std::max(g.ax, g.bx);
    const float minY = std::min(g.ay, g.by), maxY = std::max(g.ay, g.by);
    if ((highX < minX) | (lowX > maxX) | (highY < minY) | (lowY > maxY))
        return false;
    // Neighbouring edges of an outline meet at a common point, which must not count as a crossing.
    // The comparison is exact, so shared points need identical coordinates.
    const bool sharesEnd = (cx == g.ax && cy == g.ay) || (cx == g.bx && cy == g.by) || (dx == g.ax && dy == g.ay) ||
                           (dx == g.bx && dy == g.by);
    return !sharesEnd && SegmentsCross(g.ax, g.ay, g.bx, g.by, cx, cy, dx, dy);
}

void OutlineEdgeGrid::Reset(size_t edgeCount, float minX, float minY, float maxX, float maxY)
{
    m_Edges.assign(edgeCount, Edge{0, 0, 0, 0, -1, -1, -1, -1, 0});
    m_Unplaced.clear();
    m_Visit = 0;
    // About one bucket per edge, square buckets over the longer side.
    const float width = std::max(maxX - minX, 1.0f), height = std::max(maxY - minY, 1.0f);
    // The sides are at least 1, so the division is sound for an empty box. 64 edges over 64 x 16
    // units give sqrt(64 / 1024) = 0.25 buckets per unit, hence 16 columns and 4 rows.
    const float bucketsPerUnit = std::sqrt(float(std::max<size_t>(edgeCount, 1)) / (width * height));
    m_Columns = std::clamp(int32_t(std::ceil(width * bucketsPerUnit)), 1, 1024);
    m_Rows = std::clamp(int32_t(std::ceil(height * bucketsPerUnit)), 1, 1024);
    m_OriginX = minX;
    m_OriginY = minY;
    m_Scale = std::min(float(m_Columns) / width, float(m_Rows) / height);
    m_Buckets.assign(size_t(m_Columns) * size_t(m_Rows), {});
}

// Fills range with first column, first row, last column and last row, both ends inclusive.
bool OutlineEdgeGrid::CellRange(float lowX, float lowY, float highX, float highY, int32_t range[4]) const
{
    if (!IsNumber(lowX) || !IsNumber(lowY) || !IsNumber(highX) || !IsNumber(highY))
        return false;
    range[0] = Bucket(lowX, m_OriginX, m_Scale, m_Columns);
    range[1] = Bucket(lowY, m_OriginY, m_Scale, m_Rows);
    range[2] = Bucket(highX, m_OriginX, m_Scale, m_Columns);
    range[3] = Bucket(highY, m_OriginY, m_Scale, m_Rows);
    return true;
}

// Does nothing for an edge that is already out, so Set can call it unconditionally.
void OutlineEdgeGrid::Remove(int32_t id)
{
    Edge& edge = m_Edges[size_t(id)];
    if (edge.firstX == -2)
        m_Unplaced.erase(std::find(m_Unplaced.begin(), m_Unplaced.end(), id));
    else if (edge.firstX >= 0)
        for (int32_t y = edge.firstY; y <= edge.lastY; ++y)
            for (int32_t x = edge.firstX; x <= edge.lastX; ++x)
            {
                // Order within a bucket does not matter, so the last id fills the gap. The search
                // relies on the stored range being exactly the one Set filled.
                std::vector<int32_t>& bucket = m_Buckets[size_t(y) * size_t(m_Columns) + size_t(x)];
                *std::find(bucket.begin(), bucket.end(), id) = bucket.back();
                bucket.pop_back();
            }
    edge.firstX = -1;
}

void OutlineEdgeGrid::Set(int32_t id, float ax, float ay, float bx, float by)
{
    // Must run before the range is overwritten, as it finds the old buckets through it.
    Remove(id);
    Edge& edge = m_Edges[size_t(id)];
    edge.ax = ax;
    edge.ay = ay;
    edge.bx = bx;
    edge.by = by;
    int32_t range[4];
    // The ends are checked one by one because std::min and std::max can hide a NaN: std::min(3,
    // NaN) yields 3.
    if (!IsNumber(ax) || !IsNumber(ay) || !IsNumber(bx) || !IsNumber(by) ||
        !CellRange(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), range))
    {
        // Its box meets every box: it is read by every test.
        edge.firstX = -2;
        m_Unplaced.push_back(id);
        return;
    }
    edge.firstX = range[0];
    edge.firstY = range[1];
    edge.lastX = range[2];
    edge.lastY = range[3];
    for (int32_t y = edge.firstY; y <= edge.lastY; ++y)
        for (int32_t x = edge.firstX; x <= edge.lastX; ++x)
            m_Buckets[size_t(y) * size_t(m_Columns) + size_t(x)].push_back(id);
}

// A current stamp means the edge was already tested against all segments without a crossing, since
// a hit would have ended the query.
bool OutlineEdgeGrid::TestEdge(int32_t id, const OutlineSegment* segments, size_t segmentCount)
{
    Edge& edge = m_Edges[size_t(id)];
    if (edge.visit == m_Visit)
        return false;
    edge.visit = m_Visit;
    for (size_t s = 0; s < segmentCount; ++s)
        if (OutlineSegmentCrossesEdge(segments[s], edge.ax, edge.ay, edge.bx, edge.by))
            return true;
    return false;
}

// Slow path without buckets or visit stamps; edges that are out of the grid are skipped.
bool OutlineEdgeGrid::ScanAll(const OutlineSegment* segments, size_t segmentCount) const
{
    for (const Edge& edge : m_Edges)
        if (edge.firstX != -1)
            for (size_t s = 0; s < segmentCount; ++s)
                if (OutlineSegmentCrossesEdge(segments[s], edge.ax, edge.ay, edge.bx, edge.by))
                    return true;
    return false;
}

bool OutlineEdgeGrid::Crosses(const OutlineSegment* segments, size_t segmentCount)
{
    int32_t ranges[3][4];
    for (size_t s = 0; s < segmentCount; ++s)
    {
        const OutlineSegment& g = segments[s];
        // The test of s comes first, which keeps ranges[s] within its three entries.
        if (s >= 3 || !CellRange(std::min(g.ax, g.bx), std::min(g.ay, g.by), std::max(g.ax, g.bx), std::max(g.ay, g.by),
                                 ranges[s]))
            return ScanAll(segments, segmentCount); // a box that is not a number meets every edge
    }
    if (++m_Visit == 0)
    {
        // Once the counter wraps, old stamps could match new queries, so all are cleared and
        // counting restarts at 1.
        for (Edge& edge : m_Edges)
            edge.visit = 0;
        m_Visit = 1;
    }
    // These edges are in no bucket, so the loops below would miss them.
    for (int32_t id : m_Unplaced)
        if (TestEdge(id, segments, segmentCount))
            return true;
    // Each edge is read once, against every segment, whichever bucket it is met in first.
    for (size_t s = 0; s < segmentCount; ++s)
        for (int32_t y = ranges[s][1]; y <= ranges[s][3]; ++y)
            for (int32_t x = ranges[s][0]; x <= ranges[s][2]; ++x)
                for (int32_t id : m_Buckets[size_t(y) * size_t(m_Columns) + size_t(x)])
                    if (TestEdge(id, segments, segmentCount))
                        return true;
    return false;
}
