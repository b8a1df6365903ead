/*
 * Turns a traced outline, a closed loop of grid steps, into corners that stand a given distance
 * off it. ReduceOutline walks the steps once to find the breaks between straight runs, hands each
 * pair of neighbouring breaks to KeepBySplitting, which appends the surviving point numbers in
 * travel order, and rebuilds the points from them. Normals are taken from the reduced neighbours,
 * and the offset then follows them.
 */
#include "Runtime/Meshes/Sprites/OutlineReduction.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Meshes/Sprites/OutlinePath.h"

namespace
{
int Sign(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Keeps the points between a and b (exclusive of a) that the chord cannot stand for.
void KeepBySplitting(const std::vector<OutlinePoint>& points, size_t a, size_t b, std::vector<size_t>& kept)
{
    const size_t n = points.size();
    // Indices wrap, so a span may pass the end of the list: from 8 to 2 of 10 points is 4 steps.
    // Equal ends give 0 and keep nothing.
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
    // best is the distance times the chord's length, so the limit scales with the chord too. From
    // (0, 0) to (4, 1) it is 2: a farthest point (1, 1) gives 3 and splits the chord, (2, 1) gives
    // 2 and does not.
    if (best > std::max(std::fabs(A), std::fabs(B)) / 2)
    {
        KeepBySplitting(points, a, bestIndex, kept);
        KeepBySplitting(points, bestIndex, b, kept);
    }
    else
        kept.push_back(b);
}
} // namespace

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
        const int direction = OutlineStepDirection(Sign(to.x - from.x), Sign(to.y - from.y));
        if (direction < 0)
            continue;
        if (runDirection < 0)
        {
            runDirection = direction;
            continue;
        }
        // Counts 45-degree steps round the circle, so 1 and 7 are both a single step: from 7 to 0
        // gives 1, from 0 to 7 gives 7.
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
    // With one break the only span would run from 0 to itself, which KeepBySplitting drops,
    // leaving no points.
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
    // Every normal is taken before a point moves, since a moved neighbour would tilt the normals
    // next to it.
    for (size_t i = 0; i < points.size(); ++i)
        ComputeOutlineNormal(points, i);
    for (OutlinePoint& point : points)
    {
        point.x += offsetDistance * point.normalX;
        point.y += offsetDistance * point.normalY;
    }
}
