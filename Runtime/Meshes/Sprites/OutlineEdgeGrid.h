#pragma once
// The edges of an outline being simplified, in uniform buckets over the outline's box, for the
// crossing tests of each removal: a test reads the edges of the buckets its segments' boxes cover
// instead of every edge. Edges are named by a number that stays with them while vertices are
// removed (the number of the vertex they start at, as first given); each bucket an edge's box
// covers holds its number. An edge meets a segment's box only if the two boxes share a bucket,
// so the answer is the one a scan of every edge gives.
#include <cstddef>
#include <cstdint>
#include <vector>

struct OutlineSegment
{
    float ax, ay, bx, by;
};

// Whether the segment crosses the edge from (cx, cy) to (dx, dy): their boxes meet, they share no
// end point and the exact test finds a crossing. Every crossing test of the simplification is
// this one, so that the grid and a plain scan agree to the bit.
bool OutlineSegmentCrossesEdge(const OutlineSegment& segment, float cx, float cy, float dx, float dy);

class OutlineEdgeGrid
{
public:
    // Room for `edgeCount` edge numbers and buckets over the box (minX, minY)-(maxX, maxY), about
    // one per edge; edges that leave the box later go to the nearest buckets.
    void Reset(size_t edgeCount, float minX, float minY, float maxX, float maxY);
    // Edge `id` now runs from (ax, ay) to (bx, by) (added if it was not there).
    void Set(int32_t id, float ax, float ay, float bx, float by);
    void Remove(int32_t id);
    // Whether one of the segments crosses one of the edges.
    bool Crosses(const OutlineSegment* segments, size_t segmentCount);

private:
    struct Edge
    {
        float ax, ay, bx, by;
        int32_t firstX, firstY, lastX, lastY; // the buckets its box covers; firstX < 0: none
        uint32_t visit;                       // the last test that read it
    };
    bool CellRange(float lowX, float lowY, float highX, float highY, int32_t range[4]) const;
    bool ScanAll(const OutlineSegment* segments, size_t segmentCount) const;
    bool TestEdge(int32_t id, const OutlineSegment* segments, size_t segmentCount);

    std::vector<Edge> m_Edges;
    std::vector<std::vector<int32_t>> m_Buckets; // row by row
    std::vector<int32_t> m_Unplaced;             // edges with a coordinate that is not a number
    float m_OriginX = 0, m_OriginY = 0, m_Scale = 1;
    int32_t m_Columns = 1, m_Rows = 1;
    uint32_t m_Visit = 0;
};
