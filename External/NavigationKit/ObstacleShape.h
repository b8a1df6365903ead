#pragma once
// The shapes of navigation obstacles (an oriented box or a capsule) and their geometry: world half
// sizes, convex hulls in the x-z plane, the footprint of a shape inside the height band of one
// agent, and how deep an agent's circle reaches into it.
//
// Invariants:
// - 2D points are Vector3f with y 0 (x, z). Hulls and footprints are convex and wound so that
//   `TriArea2D` of three consecutive corners is positive; collinear points are dropped.
// - A capsule's extents are (r, h, r): radius r and half height h from the centre to a cap's tip
//   along axisY (h <= r is a sphere).
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"

struct CarveShape
{
    int shape = 1; // 0 capsule, 1 box
    Vector3f center;
    Vector3f extents;
    Vector3f axisX = Vector3f(1, 0, 0), axisY = Vector3f(0, 1, 0), axisZ = Vector3f(0, 0, 1);
    Vector3f boundsMin, boundsMax;
};

// The box's edges as corner pairs (corner k has the plus sign on axis i when bit i of k is set).
extern const int kBoxEdges[12][2];

void CapsuleRadiusAndSegment(const Vector3f& extents, float& radius, float& halfSegment);
Vector3f CapsuleHalfSize(const Vector3f& extents, const Vector3f& axisY);
Vector3f BoxHalfSize(const Vector3f& extents, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ);
bool ComparePointsXZ(const Vector3f& a, const Vector3f& b);
std::vector<Vector3f> ConvexHull2D(std::vector<Vector3f> points);
// The box cut to the band ymin < y < ymax, projected: the corners inside, then where the edges
// cross ymax and ymin. Other than 8 corners: nothing.
std::vector<Vector3f> BoxSlabFootprint(const Vector3f* corners, int cornerCount, float ymin, float ymax);
// The footprint hull's edges pushed out by r; the hull vertex count (0 below 3 vertices).
int BoxFootprintSegments(const Vector3f* corners, int cornerCount, float ymin, float ymax, float r,
                         std::vector<Vector3f>& segmentStarts, std::vector<Vector3f>& segmentEnds,
                         std::vector<Vector3f>& hull);
Vector3f PolygonCentroid2D(const std::vector<Vector3f>& polygon);
bool ConvexPolygonPenetration(const std::vector<Vector3f>& polygon, const Vector3f& p, float r, float& depth);
bool BoxFootprintPenetration(const Vector3f* corners, int cornerCount, const Vector3f& p, float r, float ymin,
                             float ymax, float& depth);

// A capsule's footprint in the band: nothing (0), a circle (1) or a segment with a radius (2).
struct CapsuleFootprint
{
    int kind = 0;
    Vector3f p0, p1; // the circle's centre in p0
    float radius = 0.0f;
};
CapsuleFootprint CapsuleSlabFootprint(const Vector3f& center, const Vector3f& extents, const Vector3f& axisY,
                                      float ymin, float ymax);
bool CapsuleFootprintPenetration(const Vector3f& center, const Vector3f& extents, const Vector3f& axisY,
                                 const Vector3f& p, float ra, float ymin, float ymax, float& depth);
