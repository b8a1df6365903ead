#include "Runtime/Foundation/Math/FocusedLightHull.h"

#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/Foundation/Math/PolygonClipping.h"

namespace
{
// Rays closer than this to parallel with a box side are decided by the side's numerator.
const float kParallelDenominator = 1e-10f;
const float kRayLength = 1e30f;

// The faces of the frustum over its corner indices, each wound the same way round the solid.
const int kFrustumFaces[6][4] = {
    {0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2},
};

// Each list holds up to this many vertices over all its faces; the convex solid a frustum cut
// by six planes becomes stays far below it.
const int kFaceListVertexCapacity = 256;
const int kMaxFaces = 64;

struct FaceList
{
    Vector3f vertices[kFaceListVertexCapacity];
    uint8_t counts[kMaxFaces];
    int faceCount;
    int vertexCount;

    void Clear()
    {
        faceCount = 0;
        vertexCount = 0;
    }
    bool HasRoomFor(int vertices) const
    {
        return faceCount < kMaxFaces && vertexCount + vertices <= kFaceListVertexCapacity;
    }
};

// One Liang-Barsky side: false when the side rules out every t in [tNear, tFar].
bool ClipToSide(float denominator, float numerator, float& tNear, float& tFar)
{
    const float t = numerator / denominator;
    if (denominator < -kParallelDenominator)
    {
        // Entering through this side.
        if (t > tFar)
            return false;
        if (t > tNear)
            tNear = t;
    }
    else if (denominator > kParallelDenominator)
    {
        // Leaving through this side.
        if (t < tNear)
            return false;
        if (t < tFar)
            tFar = t;
    }
    else if (numerator < 0.0f)
    {
        // Parallel to the side and on its outside.
        return false;
    }
    return true;
}
}

bool CalculateRayExitPoint(const Vector3f& origin, const Vector3f& direction, const MinMaxAABB& box, Vector3f& outPoint)
{
    float tNear = 0.0f;
    float tFar = kRayLength;
    for (int axis = 2; axis >= 0; --axis)
    {
        if (!ClipToSide(-direction[axis], origin[axis] - box.m_Min[axis], tNear, tFar))
            return false;
        if (!ClipToSide(direction[axis], box.m_Max[axis] - origin[axis], tNear, tFar))
            return false;
    }
    outPoint = origin + direction * tFar;
    return true;
}

void CalculateFocusedLightHull(const Vector3f frustumCorners[8], const Vector3f& lightDirection,
                               const MinMaxAABB& sceneBounds, dynamic_array<Vector3f>& outPoints)
{
    const Vector3f& lo = sceneBounds.m_Min;
    const Vector3f& hi = sceneBounds.m_Max;
    const Plane planes[6] = {
        Plane(0.0f, 1.0f, 0.0f, -lo.y), Plane(0.0f, -1.0f, 0.0f, hi.y), Plane(1.0f, 0.0f, 0.0f, -lo.x),
        Plane(-1.0f, 0.0f, 0.0f, hi.x), Plane(0.0f, 0.0f, 1.0f, -lo.z), Plane(0.0f, 0.0f, -1.0f, hi.z),
    };

    // Two face lists used in turn as source and destination (about 3 KB each): no allocation
    // besides the output's.
    FaceList lists[2];
    FaceList* source = &lists[0];
    FaceList* destination = &lists[1];

    source->Clear();
    for (const int* face : kFrustumFaces)
    {
        for (int i = 0; i < 4; ++i)
            source->vertices[source->vertexCount + i] = frustumCorners[face[i]];
        source->counts[source->faceCount++] = 4;
        source->vertexCount += 4;
    }

    Vector3f crossings[kMaxCrossingPointCount];
    for (int p = 0; p < 6; ++p)
    {
        destination->Clear();
        uint8_t crossingCount = 0;
        const Vector3f* faceVertices = source->vertices;
        for (int f = 0; f < source->faceCount; ++f)
        {
            const int count = source->counts[f];
            // A face can at most double its vertices; skip it when that could overflow the list
            // (only degenerate corners get anywhere near).
            if (destination->HasRoomFor(2 * count))
            {
                int clippedCount = 0;
                Vector3f* out = destination->vertices + destination->vertexCount;
                if (ClipPolygonAgainstPlane(count, faceVertices, planes[p], clippedCount, out, crossingCount,
                                            crossings) &&
                    clippedCount <= kMaxPolygonVertexCount)
                {
                    destination->counts[destination->faceCount++] = static_cast<uint8_t>(clippedCount);
                    destination->vertexCount += clippedCount;
                }
            }
            faceVertices += count;
        }

        if (destination->faceCount == 0)
            return;

        // Close the cut: the crossing points become the face lying in the plane. Not after the
        // last plane, whose cap nothing clips any more.
        if (p < 5 && crossingCount > 0 && destination->HasRoomFor(crossingCount))
        {
            for (int i = 0; i < crossingCount; ++i)
                destination->vertices[destination->vertexCount + i] = crossings[i];
            destination->counts[destination->faceCount++] = crossingCount;
            destination->vertexCount += crossingCount;
        }

        FaceList* swap = source;
        source = destination;
        destination = swap;
    }

    outPoints.reserve(outPoints.size() + 2 * static_cast<size_t>(source->vertexCount));
    const Vector3f towardsLight = -lightDirection;
    for (int i = 0; i < source->vertexCount; ++i)
    {
        const Vector3f& vertex = source->vertices[i];
        outPoints.push_back(vertex);
        Vector3f exit;
        if (CalculateRayExitPoint(vertex, towardsLight, sceneBounds, exit))
            outPoints.push_back(exit);
    }
}
