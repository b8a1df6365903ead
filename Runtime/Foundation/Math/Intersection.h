#pragma once
// Tests between points, boxes, spheres, rays, segments, planes and triangles. Pure functions of
// their arguments; nothing allocates or logs. Degenerate input follows the fall-backs noted at
// each function. The tests of boxes against sets of planes (culling) are in CullingPlanes.h.
#include <cmath>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Foundation/Math/Sphere.h"
#include "Runtime/Foundation/Math/Vector3.h"

// Points and boxes ----------------------------------------------------------------------------

// The point of the box closest to point, and its squared distance. A point inside or on the box
// gives itself and 0.
void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance);
// Squared distance from the point to the box; 0 inside or on it.
float CalculateSqrDistancePointAABB(const Vector3f& point, const AABB& box);

// inner.max <= outer.max and inner.min >= outer.min on every axis (equal faces count as inside).
bool IsAABBInsideAABB(const AABB& inner, const AABB& outer);
// |c2 - c1| < e1 + e2 on every axis: boxes that only touch do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// The same with <=: touching boxes intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// True when the boxes overlap or touch. When they do and outIntersection is given, it receives
// the overlap (larger minimum, smaller maximum); on false it is left untouched.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB* outIntersection = nullptr);

// Spheres ---------------------------------------------------------------------------------------

// Squared distance from the centre to the box < radius²: a sphere that only touches the box does
// not intersect it.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// Whether a world-space sphere reaches a box given in a local space placed by localToWorld;
// transformType holds the TransformType bits of that matrix. Without kScaleNonUniform the sphere
// is brought into the box's space (uniform scale undone by 1/|first column|); with it, the
// sphere is tested against the separating axes of the transformed box (exact for orthogonal
// axes, a conservative test for skewed ones).
bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& localToWorld, TransformType transformType,
                                    const Sphere& worldSphere);

// Triangles -------------------------------------------------------------------------------------

// Half the length of (c - a) × (b - a).
float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c);
// Weights (u, v, w) of a, b and c with u + v + w = 1 for a point in the triangle's plane (a
// point off the plane is projected along the axis the triangle faces most). Points outside the
// triangle get weights outside [0, 1]. A degenerate triangle (zero area in the projection) gives
// (1, 0, 0): all weight on the first vertex.
Vector3f BarycentricCoordinates3D(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& point);

// floor(x + 0.5): halves round up (-0.5 -> 0, 0.5 -> 1, 2.5 -> 3).
inline float RoundToNearest(float x) { return std::floor(x + 0.5f); }

// Rays and segments -----------------------------------------------------------------------------

// Slab test. On a hit writes the entry and exit parameters (tNear is negative when the origin is
// inside the box) and returns true; fails as soon as the slabs leave no interval or the interval
// lies behind the origin. A zero direction component makes the ray parallel to those faces: it
// misses unless the origin lies between them (on a face counts as between).
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outTNear, float& outTFar);
// The same, writing only the entry parameter.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outT);
// Hit on either face of the triangle at a parameter t >= 0; edges and vertices count as hits.
// Fails when the ray is within 0.000001 of the triangle's plane direction (|det| < 1e-6).
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
// A ray parallel to the plane (|n·direction| <= 0.000001) fails and writes nothing. Otherwise t
// is written and the result is t > 0: a hit behind the origin writes its negative t and fails.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT);
// The point where the segment from a to b crosses the plane (end points included). Fails when
// the segment is parallel to the plane (|n·(b - a)| <= 0.000001) or does not reach it.
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint);
