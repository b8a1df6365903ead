#pragma once
// Clipping of convex polygons against a plane, keeping the inside (n·v + d >= 0).
//
// Polygon lists pass one array of Vector3f with the polygons one after another and a parallel
// array of byte vertex counts, one per polygon; a polygon has at most 255 vertices. Clipping
// also appends each point where an edge crosses the plane to a crossing-point list with a byte
// count; the shadow code closes the cut of a solid with those points.
#include <cstdint>
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/Foundation/Math/Vector3.h"

enum
{
    kMaxPolygonVertexCount = 255,
    // A crossing-point list this long can take every index its byte count can reach.
    kMaxCrossingPointCount = 256
};

// One pass of Sutherland-Hodgman. Walking the edges i -> i + 1 (the last wraps to 0): inside to
// inside emits vertex i + 1; inside to outside emits the crossing point; outside to inside emits
// the crossing point, then vertex i + 1; outside to outside emits nothing. A vertex on the plane
// is inside. A crossing point is emitted only when IntersectSegmentPlane finds it (an edge that
// barely straddles the plane while nearly parallel to it may have none).
//
// vertexCount: 0 to 255; a polygon of fewer than three vertices yields count 0 and false.
// outVertices: room for vertexCount + 1 points for a convex polygon, 2 × vertexCount for any
//   other. Must not alias vertices.
// crossingCount/crossingPoints: each emitted crossing point is also written at crossingCount,
//   which is advanced. The count is a byte: once it reaches 255 further crossing points are not
//   recorded (the list never wraps over its first entries). crossingPoints needs room for
//   crossingCount + 2 × vertexCount points, capped at 255; a list of kMaxCrossingPointCount
//   points always suffices.
// Returns true when any vertex remains (outVertexCount > 0).
bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, int& outVertexCount,
                             Vector3f* outVertices, uint8_t& crossingCount, Vector3f* crossingPoints);
