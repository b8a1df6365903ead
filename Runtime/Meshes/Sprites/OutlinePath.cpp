/*
 * Gives a grid step its direction number by table and a point its unit normal from the two edges
 * that meet there.
 */
#include "Runtime/Meshes/Sprites/OutlinePath.h"

#include <cmath>

int OutlineStepDirection(int dx, int dy)
{
    static const int8_t kDirections[3][3] = {{1, 2, 3}, {0, -1, 4}, {7, 6, 5}}; // [dy + 1][dx + 1]
    return kDirections[dy + 1][dx + 1];
}

namespace
{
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
} // namespace

void ComputeOutlineNormal(std::vector<OutlinePoint>& points, size_t i)
{
    const size_t n = points.size();
    const OutlinePoint& p = points[(i + n - 1) % n];
    const OutlinePoint& q = points[(i + 1) % n];
    OutlinePoint& v = points[i];
    float ax = v.y - p.y, ay = -(v.x - p.x);
    float bx = q.y - v.y, by = -(q.x - v.x);
    // Bringing each edge normal to unit length first makes both edges count alike, however long
    // they are: (0, -1) and (1, 0) give about (0.71, -0.71).
    NormaliseOrZero(ax, ay);
    NormaliseOrZero(bx, by);
    float nx = ax + bx, ny = ay + by;
    NormaliseOrZero(nx, ny);
    v.normalX = nx;
    v.normalY = ny;
}
