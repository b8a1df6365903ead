/*
 * Builds the library's collision shape for a kit geometry and keeps it in line with the shape's
 * settings. A Shape holds references to its material and meshes and owns its library shape.
 * Changes to geometry, local pose or flags end in the actor's ShapesChanged, while material and
 * offset changes only store the new value. A refused setter reports and leaves the old value in
 * place.
 */
#include "External/PhysicsKit/KitShape.h"
#include <atomic>
#include <cmath>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitHeightField.h"
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/KitMaterial.h"
#include "External/PhysicsKit/KitMesh.h"
#include "External/PhysicsKit/KitScene.h"

namespace PhysicsKit
{
btCollisionShape* MakeLibraryShape(const Geometry& geometry)
{
    switch (geometry.type)
    {
        case GeometryType::kBox:
        {
            // The library keeps its margin inside a box's extents, so the box is exact.
            return new btBoxShape(ToLibrary(geometry.halfExtents));
        }
        case GeometryType::kSphere: return new btSphereShape(geometry.radius);
        // The library's height is the distance between the centres of the two end spheres: radius
        // 0.5 and halfHeight 1 give height 2 and a total length of 3.
        case GeometryType::kCapsule: return new btCapsuleShapeX(geometry.radius, 2.0f * geometry.halfHeight);
        case GeometryType::kConvexMesh:
        {
            const ConvexMesh& mesh = *geometry.convexMesh;
            // The hull copies the vertices, read at a stride of one Vec3.
            auto* hull =
                new btConvexHullShape(&mesh.getVertices()[0].x, static_cast<int>(mesh.getNbVertices()), sizeof(Vec3));
            hull->setLocalScaling(ToLibrary(geometry.scale));
            hull->setMargin(0.005f);
            return hull;
        }
        case GeometryType::kTriangleMesh:
            // The wrapper only adds a scale to the mesh's own library shape, so shapes of
            // different scales share one mesh, which has to outlive them.
            return new btScaledBvhTriangleMeshShape(geometry.triangleMesh->getLibraryShape(),
                                                    ToLibrary(geometry.scale));
        case GeometryType::kHeightField: return MakeLibraryHeightField(geometry);
        default: return nullptr;
    }
}

btCollisionShape* MakeLibraryHeightField(const Geometry& geometry)
{
    // The library centres a height field on its bounds; the kit's starts at the corner of its
    // first sample, so the field sits in a compound, moved by half its size.
    const HeightField& field = *geometry.heightField;
    const int rows = static_cast<int>(field.getNbRows()), columns = static_cast<int>(field.getNbColumns());
    // The terrain reads the height field's samples in place instead of copying them, so the field
    // must live as long as the terrain.
    auto* terrain = new btHeightfieldTerrainShape(rows, columns, field.getLibraryHeights(), field.getMinHeight(),
                                                  field.getMaxHeight(), 1, field.getDiagonalFromFirstSample());
    terrain->setLocalScaling(ToLibrary(geometry.scale));
    const Vec3& s = geometry.scale;
    // Rows run along x and columns along z, with one gap fewer than samples. With 5 rows, 3
    // columns, heights 0 to 4 and scale (2, 1, 2) the centre is (4, 2, 2), which puts the first
    // sample's corner at x = 0, z = 0.
    btVector3 centre(0.5f * float(rows - 1) * s.x, 0.5f * (field.getMinHeight() + field.getMaxHeight()) * s.y,
                     0.5f * float(columns - 1) * s.z);
    auto* compound = new btCompoundShape(false, 1);
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), centre), terrain);
    return compound;
}

void DeleteLibraryShape(btCollisionShape* shape)
{
    // The only compounds a shape makes are those around height fields, whose child it owns.
    if (shape != nullptr && shape->isCompound())
    {
        auto* compound = static_cast<btCompoundShape*>(shape);
        // The library's compound does not delete its children, so they go first.
        for (int i = compound->getNumChildShapes() - 1; i >= 0; --i)
            delete compound->getChildShape(i);
    }
    delete shape;
}

namespace
{
void AcquireGeometryMesh(const Geometry& geometry)
{
    // Goes by the pointers, not by the type, just as ReleaseGeometryMesh does, so the two stay
    // balanced for the same geometry.
    if (geometry.convexMesh != nullptr)
        geometry.convexMesh->acquireReference();
    if (geometry.triangleMesh != nullptr)
        geometry.triangleMesh->acquireReference();
    if (geometry.heightField != nullptr)
        geometry.heightField->acquireReference();
}

void ReleaseGeometryMesh(const Geometry& geometry)
{
    if (geometry.convexMesh != nullptr)
        geometry.convexMesh->release();
    if (geometry.triangleMesh != nullptr)
        geometry.triangleMesh->release();
    if (geometry.heightField != nullptr)
        geometry.heightField->release();
}
} // namespace

namespace
{
// Atomic, so shapes made on different threads still get different serials; relaxed order is enough
// because only uniqueness counts.
std::atomic<uint64_t> s_NextShapeSerial{1};
} // namespace

// Expects a valid geometry. The references are taken before the library shape is built from the
// mesh data.
Shape::Shape(RigidActor& actor, const Geometry& geometry, Material& material, uint32_t flags)
    : m_Actor(&actor), m_Serial(s_NextShapeSerial.fetch_add(1, std::memory_order_relaxed)), m_Geometry(geometry),
      m_Material(&material), m_Flags(flags)
{
    m_Material->acquireReference();
    AcquireGeometryMesh(m_Geometry);
    RebuildLibraryShape();
}

Shape::~Shape()
{
    if (Scene* scene = m_Actor->getScene())
    {
        // An object without a broadphase handle is not in the world, as with simulation shapes,
        // and needs no removal. ForgetShape is called either way.
        if (m_QueryObject != nullptr && m_QueryObject->getBroadphaseHandle() != nullptr)
        {
            scene->getLibraryWorld()->removeCollisionObject(m_QueryObject);
            scene->BroadphaseChanged();
        }
        scene->ForgetShape(*this);
    }
    delete m_QueryObject;
    // The library shape may point into the mesh, so it goes before the mesh reference is dropped.
    DeleteLibraryShape(m_LibraryShape);
    ReleaseGeometryMesh(m_Geometry);
    m_Material->releaseReference();
}

// Replaces the library shape, so pointers to the old one are dead afterwards; setGeometry
// therefore calls ShapesChanged straight after it.
void Shape::RebuildLibraryShape()
{
    DeleteLibraryShape(m_LibraryShape);
    m_LibraryShape = MakeLibraryShape(m_Geometry);
    m_LibraryShape->setUserPointer(this);
    // Sphere and capsule margins are their radii; a box keeps the library's default margin,
    // capped so that a thin box stays a box.
    if (m_Geometry.type == GeometryType::kBox)
    {
        float smallest =
            std::fmin(m_Geometry.halfExtents.x, std::fmin(m_Geometry.halfExtents.y, m_Geometry.halfExtents.z));
        // Half extents (0.02, 1, 1) give a margin of 0.01; once the smallest reaches 0.08 the cap
        // of 0.04 applies.
        m_LibraryShape->setMargin(std::fmin(0.04f, smallest * 0.5f));
    }
}

bool Shape::setGeometry(const Geometry& geometry)
{
    if (geometry.type != m_Geometry.type || !IsValid(geometry))
    {
        KIT_REPORT(kErrorInvalidParameter, "Shape::setGeometry: invalid geometry");
        return false;
    }
    // The new meshes are acquired before the old are released: when both geometries share a mesh,
    // its count cannot fall to zero in between.
    AcquireGeometryMesh(geometry);
    ReleaseGeometryMesh(m_Geometry);
    m_Geometry = geometry;
    RebuildLibraryShape();
    m_Actor->ShapesChanged();
    return true;
}

void Shape::setLocalPose(const Transform& pose)
{
    if (!IsValid(pose))
        return KIT_REPORT(kErrorInvalidParameter, "Shape::setLocalPose: pose is not valid (" KIT_POSE_RULE ")");
    m_LocalPose = pose;
    m_Actor->ShapesChanged();
}

void Shape::setMaterial(Material& material)
{
    // Acquired first, so setting the same material again cannot drop its last reference.
    material.acquireReference();
    m_Material->releaseReference();
    m_Material = &material;
}

void Shape::setFlags(uint32_t flags)
{
    if ((flags & kShapeTrigger) != 0 && (flags & kShapeSimulation) != 0)
        return KIT_REPORT(kErrorInvalidParameter, "Shape::setFlags: a trigger shape cannot be a simulation shape");
    // Setting the same flags again costs the actor no update.
    bool changed = flags != m_Flags;
    m_Flags = flags;
    if (changed)
        m_Actor->ShapesChanged();
}

// Passes through the check in setFlags, so turning a simulation shape into a trigger means
// clearing kShapeSimulation first, or changing both bits in one setFlags call.
void Shape::setFlag(ShapeFlag flag, bool value) { setFlags(value ? (m_Flags | flag) : (m_Flags & ~uint32_t(flag))); }

void Shape::setContactOffset(float offset)
{
    // The rest offset stays strictly below the contact offset after each call, so the order
    // matters when moving both: from rest 0 and contact 0.02 to 0.05 and 0.1, raise the contact
    // offset first; on the way back, lower the rest offset first.
    if (!std::isfinite(offset) || offset <= m_RestOffset)
        return KIT_REPORT(kErrorInvalidParameter, "Shape::setContactOffset: %f is not greater than the rest offset",
                          offset);
    m_ContactOffset = offset;
}

void Shape::setRestOffset(float offset)
{
    if (!std::isfinite(offset) || offset >= m_ContactOffset)
        return KIT_REPORT(kErrorInvalidParameter, "Shape::setRestOffset: %f is not less than the contact offset",
                          offset);
    m_RestOffset = offset;
}
} // namespace PhysicsKit
