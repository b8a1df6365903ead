#pragma once
// One outline of a sprite's opaque pixels: its points on the corner grid (x right, y up), with
// what tracing, reduction and simplification keep of each. Outer outlines run counter-clockwise
// and holes clockwise: the opaque side is on the left of travel and every vertex normal points
// away from it.
#include <cstddef>
#include <cstdint>
#include <vector>

struct OutlinePoint // 32 bytes: the stride the tessellator reads x and y with
{
    float x = 0, y = 0;
    float normalX = 0, normalY = 0;
    int32_t side = 0;           // +1: on the opaque side of the chord of its neighbours (a notch)
    float accumulatedError = 0; // removal costs already charged to this vertex
    float cost = 0;             // cost of removing it; -1: must stay
    float shift = 0;            // how far the neighbours move along their normals on removal
};

static_assert(sizeof(OutlinePoint) == 32, "outline points are read with a 32-byte stride");

struct OutlinePath
{
    enum Kind : int32_t
    {
        kOuter = '+',
        kHole = '-'
    };

    std::vector<OutlinePoint> points;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t kind = kOuter;
    float area = 0; // absolute area enclosed, in square pixels
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<OutlinePoint> tracedPoints; // as traced and offset: simplification restarts here
    std::vector<int32_t> candidates;        // vertices whose costs are out of date
};

// The direction of a step of at most one in x and y, by table: 0 is -x, then in 45-degree steps
// through -y (2), +x (4) and +y (6); -1 for no step.
int OutlineStepDirection(int dx, int dy);

// Point i's normal: the sum of the unit right-hand normals of the edges into and out of it,
// normalised (zero where they cancel).
void ComputeOutlineNormal(std::vector<OutlinePoint>& points, size_t i);
