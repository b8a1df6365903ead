/*
 * Measures how far a mesh-like geometry extends from its local origin, as the largest absolute
 * coordinate after scaling. MeshGeometryReach picks the points that bound the shape by its type,
 * and Farthest turns one point into a number.
 */
#include <algorithm>
#include <cmath>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include "External/PhysicsKit/KitHeightField.h"
#include "External/PhysicsKit/KitMesh.h"
#include "External/PhysicsKit/KitTypes.h"

namespace PhysicsKit
{
// The largest of the three scaled coordinates, not the point's distance: (3, -4, 0) at scale 1
// gives 4, not 5.
static float Farthest(const Vec3& a, const Vec3& scale)
{
    return std::max({std::fabs(a.x * scale.x), std::fabs(a.y * scale.y), std::fabs(a.z * scale.z)});
}

float MeshGeometryReach(const Geometry& geometry)
{
    const Vec3& scale = geometry.scale;
    float reach = 0;
    switch (geometry.type)
    {
        case GeometryType::kConvexMesh:
        {
            const ConvexMesh& mesh = *geometry.convexMesh;
            for (uint32_t i = 0; i < mesh.getNbVertices(); ++i)
                reach = std::max(reach, Farthest(mesh.getVertices()[i], scale));
            break;
        }
        case GeometryType::kTriangleMesh:
        {
            // Two opposite box corners are enough, since between them they hold the lowest and
            // highest value of every axis.
            const btBvhTriangleMeshShape& shape = *geometry.triangleMesh->getLibraryShape();
            const btVector3 &low = shape.getLocalAabbMin(), &high = shape.getLocalAabbMax();
            reach = std::max(Farthest(Vec3(low.x(), low.y(), low.z()), scale),
                             Farthest(Vec3(high.x(), high.y(), high.z()), scale));
            break;
        }
        case GeometryType::kHeightField:
        {
            const HeightField& field = *geometry.heightField;
            // Sample (0, 0) is the origin, so the last row and column lie farthest: 5 rows at row
            // scale 2 reach 8.
            Vec3 corner(float(field.getNbRows() - 1),
                        std::max(std::fabs(field.getMinHeight()), std::fabs(field.getMaxHeight())),
                        float(field.getNbColumns() - 1));
            reach = Farthest(corner, scale);
            break;
        }
        default: break;
    }
    return reach;
}
} // namespace PhysicsKit
