#pragma once
// A plane as a normal n and a distance d (16 bytes: n.x, n.y, n.z, d, the layout the scripting
// bindings copy planes in). A point p lies at the signed distance n·p + d; the side with
// positive distance is the inside: the side kept by clipping and the visible side in culling.
// The sign tests need no unit normal; distances are true distances only for unit normals.
#include "Runtime/Foundation/Math/Vector3.h"

class Plane
{
public:
    Vector3f normal;
    float distance;

    constexpr Plane() : normal(), distance(0.0f) {}
    constexpr Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}
    constexpr Plane(float nx, float ny, float nz, float inDistance) : normal(nx, ny, nz), distance(inDistance) {}

    void Set(const Vector3f& inNormal, float inDistance)
    {
        normal = inNormal;
        distance = inDistance;
    }
    // The plane with this normal through the point.
    void SetNormalAndPosition(const Vector3f& inNormal, const Vector3f& point)
    {
        normal = inNormal;
        distance = -Dot(inNormal, point);
    }

    const Vector3f& GetNormal() const { return normal; }
    float GetDistance() const { return distance; }

    // n·p + d.
    float GetDistanceToPoint(const Vector3f& point) const { return Dot(normal, point) + distance; }
    // True on the inside (positive distance); a point on the plane is not inside here, but the
    // clipping and culling tests count it as inside (they only reject negative distances).
    bool GetSide(const Vector3f& point) const { return GetDistanceToPoint(point) > 0.0f; }

    // Divides normal and distance by the normal's length, without a check: a zero normal gives
    // NaNs (and a NaN plane rejects nothing in the culling tests).
    void NormalizeUnsafe()
    {
        const float invLength = 1.0f / Magnitude(normal);
        normal *= invLength;
        distance *= invLength;
    }

    // Exact comparisons.
    bool operator==(const Plane& p) const { return normal == p.normal && distance == p.distance; }
    bool operator!=(const Plane& p) const { return !(*this == p); }
};

static_assert(sizeof(Plane) == 16, "Plane is four packed floats");
