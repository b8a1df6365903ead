#pragma once
// The small geometry of the navigation mesh, its queries and the crowd: points, segments,
// triangles and convex polygons. Positions are x, y, z with y up; "2D" means the x-z plane.
//
// Invariants:
// - Convex polygons are wound so that `TriArea2D` of three consecutive corners is positive.
// - The tolerances are part of the behaviour (edge matching and searches depend on them): 0.0001
//   for the triangle height test and the polygon overlap margin, 1e-8 for parallel clipping,
//   1/16384 for equal points.
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/PolyRef.h"

class Vector2f;

Vector3f ClosestPointOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c);
bool HeightOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& height);
bool PointInConvexPoly(const Vector3f& p, const Vector3f* verts, int count);
// Corner k is center +- e0 a0 +- e1 a1 +- e2 a2, plus for axis i when bit i of k is set.
void OrientedBoxCorners(const Vector3f& center, const Vector3f& extents, const Vector3f axes[3], Vector3f corners[8]);

struct SegmentClip
{
    float tmin = 0.0f, tmax = 1.0f;
    int entryEdge = -1, exitEdge = -1;
};
// Clips segment p0-p1 against a convex polygon in 2D; false when nothing of it lies inside.
bool ClipSegmentToPoly(const Vector3f& p0, const Vector3f& p1, const Vector3f* verts, int count, SegmentClip& clip);

float DistPointSegSqr2D(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t);
float DistPointSegSqr(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t);
// Whether p lies inside the polygon (2D crossing rule); entry j of the outputs is the 2D squared
// distance and parameter of p to the edge from vertex j to vertex j + 1.
bool DistPointPolyEdgesSqr(const Vector3f& p, const Vector3f* verts, int count, float* edgeDistSqr, float* edgeT);
bool OverlapConvexPolys2D(const Vector3f* a, int countA, const Vector3f* b, int countB);
// Profiles are ascending points (along-edge coordinate, height). They overlap when, over a common
// stretch of their intervals each narrowed by `shrink` at both ends, their heights cross or come
// within 2 x `halfTolerance` of each other at an end of the stretch.
bool OverlapProfiles(const Vector2f* a, int countA, const Vector2f* b, int countB, float shrink, float halfTolerance);
float TriArea2D(const Vector3f& a, const Vector3f& b, const Vector3f& c);
bool PointsEqual(const Vector3f& a, const Vector3f& b);

// A list of at most 16 (reference, tmin, tmax) intervals ordered by tmin.
struct NavInterval
{
    PolyRef ref;
    short tmin, tmax;
};
constexpr int kMaxIntervals = 16;
void InsertInterval(NavInterval* intervals, int& count, short tmin, short tmax, PolyRef ref);
