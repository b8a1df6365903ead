/*
 * Clips one polygon in a single walk over its edges, carrying each end point's side over as the
 * next edge's start. Both crossing cases share one lambda, which feeds the output polygon and the
 * caller's crossing list. The polygon count restarts on each call, while the crossing count
 * continues from the caller's value.
 */
#include "Runtime/Foundation/Math/PolygonClipping.h"

#include "Runtime/Foundation/Math/Intersection.h"

namespace
{
inline bool IsOutside(const Plane& plane, const Vector3f& v) { return plane.GetDistanceToPoint(v) < 0.0f; }
}

bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, int& outVertexCount,
                             Vector3f* outVertices, uint8_t& crossingCount, Vector3f* crossingPoints)
{
    if (vertexCount < 3)
    {
        outVertexCount = 0;
        return false;
    }

    int count = 0;
    auto emitCrossing = [&](const Vector3f& from, const Vector3f& to) {
        Vector3f crossing;
        if (!IntersectSegmentPlane(from, to, plane, crossing))
            return;
        outVertices[count++] = crossing;
        // A full list drops only this record; the clipped polygon has already received the point.
        if (crossingCount < 255)
            crossingPoints[crossingCount++] = crossing;
    };

    bool fromOutside = IsOutside(plane, vertices[0]);
    for (int i = 0; i < vertexCount; ++i)
    {
        const Vector3f& from = vertices[i];
        const Vector3f& to = vertices[i + 1 < vertexCount ? i + 1 : 0];
        const bool toOutside = IsOutside(plane, to);
        // With only vertex 2 of a triangle outside, the edges emit vertex 1, a crossing, then a
        // crossing and vertex 0: four points.
        if (!fromOutside && !toOutside)
        {
            outVertices[count++] = to;
        }
        else if (!fromOutside && toOutside)
        {
            emitCrossing(from, to);
        }
        else if (fromOutside && !toOutside)
        {
            emitCrossing(from, to);
            outVertices[count++] = to;
        }
        fromOutside = toOutside;
    }

    outVertexCount = count;
    return count != 0;
}
