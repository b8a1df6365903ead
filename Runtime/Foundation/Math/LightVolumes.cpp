/*
 * Builds the corner points of a spot light's pyramid, and measures the part of the screen that the
 * faces of a light volume cover. The measuring clips one face at a time, projects what is left of
 * it and grows the caller's bounds, so the result includes whatever the bounds held on entry. The
 * x and y sides are cut to the screen once, after the last face.
 */
#include "Runtime/Foundation/Math/LightVolumes.h"

#include <algorithm>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/Foundation/Math/PolygonClipping.h"

void GetSpotLightPyramidPoints(float range, float cotanHalfSpotAngle, const Matrix4x4f& lightToWorld,
                               Vector3f outPoints[5])
{
    const float h = range / cotanHalfSpotAngle;
    outPoints[0] = lightToWorld.GetPosition();
    outPoints[1] = lightToWorld.MultiplyPoint3(Vector3f(-h, -h, range));
    outPoints[2] = lightToWorld.MultiplyPoint3(Vector3f(h, -h, range));
    outPoints[3] = lightToWorld.MultiplyPoint3(Vector3f(h, h, range));
    outPoints[4] = lightToWorld.MultiplyPoint3(Vector3f(-h, h, range));
}

void CalculateClippedPolygonsScreenRect(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                        const Plane& plane, const Matrix4x4f& worldToClip, MinMaxAABB& inOutBounds)
{
    // One polygon at a time, so the stack buffer holds the largest clip of a single polygon
    // whatever the number of polygons. The crossing points are not needed here.
    Vector3f clipped[2 * kMaxPolygonVertexCount];
    Vector3f crossings[kMaxCrossingPointCount];
    for (int polygon = 0; polygon < polygonCount; ++polygon)
    {
        const int count = vertexCounts[polygon];
        uint8_t crossingCount = 0;
        int clippedCount = 0;
        ClipPolygonAgainstPlane(count, vertices, plane, clippedCount, clipped, crossingCount, crossings);
        // Steps by the unclipped count because the polygons lie end to end: with counts 4, 3, the
        // second polygon starts at vertex 4.
        vertices += count;

        for (int i = 0; i < clippedCount; ++i)
        {
            Vector3f projected;
            worldToClip.PerspectiveMultiplyPoint3(clipped[i], projected);
            inOutBounds.Encapsulate(projected);
        }
    }

    // Minima are raised and maxima lowered independently: a range of 1.5 to 2 in x ends as 1.5 to
    // 1, minimum above maximum.
    inOutBounds.m_Min.x = std::max(inOutBounds.m_Min.x, -1.0f);
    inOutBounds.m_Min.y = std::max(inOutBounds.m_Min.y, -1.0f);
    inOutBounds.m_Max.x = std::min(inOutBounds.m_Max.x, 1.0f);
    inOutBounds.m_Max.y = std::min(inOutBounds.m_Max.y, 1.0f);
}
