/*
 * Builds geometry descriptions, judges whether poses and geometries are within the kit's limits,
 * and blends the values of two materials. The builders check nothing, so a description has to pass
 * through IsValid before its sizes can be relied on. The functions keep no state and report
 * nothing; refusing and reporting is left to the callers.
 */
#include "External/PhysicsKit/KitTypes.h"
#include <algorithm>
#include <cmath>

namespace PhysicsKit
{
bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Quat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool IsWithinReach(const Vec3& position)
{
    return IsFinite(position) && std::fabs(position.x) <= kMaxCoordinate && std::fabs(position.y) <= kMaxCoordinate &&
           std::fabs(position.z) <= kMaxCoordinate;
}

bool IsValid(const Transform& t)
{
    if (!IsWithinReach(t.p) || !IsFinite(t.q))
        return false;
    // The tolerance absorbs rounding: a rotation of length 1.0005 passes, one of 1.002 does not.
    float length = std::sqrt(t.q.x * t.q.x + t.q.y * t.q.y + t.q.z * t.q.z + t.q.w * t.q.w);
    return std::fabs(length - 1.0f) < 1e-3f;
}

Geometry Geometry::Box(const Vec3& halfExtents)
{
    Geometry g;
    g.type = GeometryType::kBox;
    g.halfExtents = halfExtents;
    return g;
}

Geometry Geometry::Sphere(float radius)
{
    Geometry g;
    g.type = GeometryType::kSphere;
    g.radius = radius;
    return g;
}

Geometry Geometry::Capsule(float radius, float halfHeight)
{
    Geometry g;
    g.type = GeometryType::kCapsule;
    g.radius = radius;
    g.halfHeight = halfHeight;
    return g;
}

Geometry Geometry::Convex(ConvexMesh& mesh, const Vec3& scale)
{
    Geometry g;
    g.type = GeometryType::kConvexMesh;
    // A bare pointer: copies of the geometry share the mesh, and none of them keeps it alive.
    g.convexMesh = &mesh;
    g.scale = scale;
    return g;
}

Geometry Geometry::Triangles(TriangleMesh& mesh, const Vec3& scale)
{
    Geometry g;
    g.type = GeometryType::kTriangleMesh;
    g.triangleMesh = &mesh;
    g.scale = scale;
    return g;
}

Geometry Geometry::Heights(HeightField& field, float heightScale, float rowScale, float columnScale)
{
    Geometry g;
    g.type = GeometryType::kHeightField;
    g.heightField = &field;
    // The arguments come height first, but the height scale belongs in y: Heights(field, 0.5, 2,
    // 3) stores (2, 0.5, 3).
    g.scale = Vec3(rowScale, heightScale, columnScale);
    return g;
}

// Zero is refused as well, so a flat box or a capsule without its cylinder is not valid.
static bool IsValidGeometrySize(float size) { return std::isfinite(size) && size > 0 && size <= kMaxGeometrySize; }

bool IsValid(const Geometry& geometry)
{
    switch (geometry.type)
    {
        case GeometryType::kBox:
            return IsValidGeometrySize(geometry.halfExtents.x) && IsValidGeometrySize(geometry.halfExtents.y) &&
                   IsValidGeometrySize(geometry.halfExtents.z);
        case GeometryType::kSphere: return IsValidGeometrySize(geometry.radius);
        case GeometryType::kConvexMesh:
        case GeometryType::kTriangleMesh:
        {
            bool hasMesh = geometry.type == GeometryType::kConvexMesh ? geometry.convexMesh != nullptr
                                                                      : geometry.triangleMesh != nullptr;
            // The order matters: MeshGeometryReach is called only once the mesh is known to be
            // present and the scale positive and finite. The scale limit alone is not enough: a
            // vertex at 200 scaled by 1e6 lies at 2e8, beyond kMaxCoordinate.
            return hasMesh && IsValidGeometrySize(geometry.scale.x) && IsValidGeometrySize(geometry.scale.y) &&
                   IsValidGeometrySize(geometry.scale.z) && MeshGeometryReach(geometry) <= kMaxCoordinate;
        }
        case GeometryType::kCapsule:
            return IsValidGeometrySize(geometry.radius) && IsValidGeometrySize(geometry.halfHeight);
        case GeometryType::kHeightField:
            return geometry.heightField != nullptr && IsValidGeometrySize(geometry.scale.x) &&
                   IsValidGeometrySize(geometry.scale.y) && IsValidGeometrySize(geometry.scale.z) &&
                   MeshGeometryReach(geometry) <= kMaxCoordinate;
        // Planes end here too, as does a type number outside the enumeration.
        default: return false;
    }
}

float CombineMaterialValues(float a, CombineMode modeA, float b, CombineMode modeB)
{
    // The enumerators' numeric order is the precedence, so renumbering them changes the result.
    // Average (0) against multiply (2) gives multiply: 0.5 and 0.8 combine to 0.4.
    switch (std::max(modeA, modeB))
    {
        case CombineMode::kAverage: return (a + b) * 0.5f;
        case CombineMode::kMin: return std::min(a, b);
        case CombineMode::kMultiply: return a * b;
        case CombineMode::kMax: return std::max(a, b);
    }
    // Reached only when the larger mode is none of the four, for example a number cast from host
    // data.
    return (a + b) * 0.5f;
}
} // namespace PhysicsKit
