#pragma once
// Geometry on one polygon of a tile: the nearest point of its outline and of its detail surface.
//
// Invariants:
// - The tile passed its content checks, so every corner and detail index named is in range.
#include "Runtime/Foundation/Math/Vector3.h"

struct NavMeshTile;
struct NavMeshPoly;

// p itself when it lies inside the polygon in 2D, else the nearest point of its nearest edge.
Vector3f ClosestPointOnPolyBoundary(const Vector3f& p, const NavMeshTile& tile, const NavMeshPoly& poly);
// The nearest point of the polygon's detail triangles in 3D; false (output unchanged) when the
// polygon has no detail triangles.
bool ClosestPointOnDetail(const Vector3f& p, const NavMeshTile& tile, const NavMeshPoly& poly, Vector3f& out);
