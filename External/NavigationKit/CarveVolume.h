#pragma once
// The volume an obstacle keeps agents out of while it carves: its shape grown sideways by the
// agents' radius and downwards by their height, as a list of planes in a tile's local frame
// (positions relative to the tile centre). Also the 2D polygon helpers that build it.
//
// Invariants:
// - A point is inside when its signed distance to every plane is zero or negative.
// - Plane order: the side planes in footprint order, the bottom plane, the top plane and, for an
//   obstacle tilted by more than 10 degrees, the level floor and roof planes.
// - 2D polygons are Vector3f with y 0, wound so that `TriArea2D` of three consecutive corners is
//   positive.
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"

struct CarveShape;

struct CarvePlane
{
    float nx = 0.0f, ny = 0.0f, nz = 0.0f, d = 0.0f;
    float Distance(const Vector3f& p) const { return nx * p.x + ny * p.y + nz * p.z + d; }
};
using CarveVolume = std::vector<CarvePlane>;
constexpr int kCarveVolumeReserve = 32;

// True when the volume was built; false (empty volume) for a degenerate footprint.
bool BuildBoxCarveVolume(const CarveShape& shape, const Vector3f& tileCenter, float walkableHeight,
                         float walkableRadius, CarveVolume& volume);
bool BuildCapsuleCarveVolume(const CarveShape& shape, const Vector3f& tileCenter, float walkableHeight,
                             float walkableRadius, CarveVolume& volume);
// The common part: the volume around a point cloud (relative to the tile centre).
bool BuildCarveVolume(const CarveShape& shape, const Vector3f& tileCenter, float walkableHeight, float walkableRadius,
                      const Vector3f* points, int pointCount, CarveVolume& volume);

// Removes the corners that lie closer than tolerance to the segment joining their neighbours;
// never below 3 corners.
void SimplifyPolygon2D(std::vector<Vector3f>& polygon, float tolerance);
// Grows a convex polygon outwards by distance: corners of at most 90 degrees by their miter point,
// sharper ones by two points.
std::vector<Vector3f> OffsetPolygon2D(const std::vector<Vector3f>& polygon, float distance);
// Side planes of a 2D outline: per edge, the outward normal (zero for an edge of length <= 1e-5).
void AppendOutlinePlanes(const std::vector<Vector3f>& outline, std::vector<CarvePlane>& planes);
