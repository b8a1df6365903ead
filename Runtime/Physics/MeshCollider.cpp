/*
 * Builds the collision shape of a mesh collider and rebuilds it when the mesh, the convexity or
 * the scale changes. Create and ScaleChanged both ask MakeKitMesh for a cooked mesh and its
 * geometry, hand the geometry to the shape and then call ReleaseKitMesh. MakeKitMesh notes in
 * m_UsesSharedKitMesh who owns the mesh and ReleaseKitMesh reads it, so the two must stay paired,
 * with no other MakeKitMesh between them. m_AppliedMesh remembers the mesh Create last worked
 * from, which lets SetSharedMesh and AwakeFromLoad skip needless rebuilds.
 */
#include "Runtime/Physics/MeshCollider.h"
#include <cmath>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
const char* const kConcaveTriggerError = "Triggers on concave MeshColliders are not supported";

// The transform's scale without its rotation: the inverse rotation times the 3x3 of the
// local-to-world matrix.
Matrix4x4f ScaleDelta(const Transform& transform)
{
    // An object scaled (2, 3, 4) without shear gives just that diagonal. A child turned 45 degrees
    // about z under a parent scaled (2, 1, 1) gives 1.5 and 1.5 on the diagonal and -0.5 beside
    // them, which is shear.
    Matrix4x4f rotation;
    QuaternionToMatrix4x4(Inverse(NormalizeSafe(transform.GetRotation())), rotation);
    Matrix4x4f world = transform.GetLocalToWorldMatrix();
    world.SetPosition(Vector3f(0, 0, 0));
    Matrix4x4f delta;
    MultiplyMatrices4x4(rotation, world, delta);
    return delta;
}

bool HasShearOrNegativeScale(const Matrix4x4f& m)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            float value = m.Get(row, column);
            // Off the diagonal, values up to 0.01 pass, so small rounding errors do not cost the
            // collider its shared mesh.
            if (row == column ? value < 0 : std::fabs(value) > 0.01f)
                return true;
        }
    return false;
}

// Says what the kit makes of a convex mesh without volume: an empty mesh gives no shape, and
// points on a plane, a line or one point become a hull of those points alone, with no thickness.
void NoteConvexMeshWithoutVolume(const MeshCollider& collider, const Mesh& mesh)
{
    dynamic_array<Vector3f> positions(mesh.GetVertexCount(), kMemTempAlloc);
    if (!positions.empty())
        mesh.ExtractVertexArray(positions.data());
    const bool empty = positions.empty() || mesh.GetPrimitiveCount() == 0;
    // An empty mesh takes 3 here only to skip the measuring. Below, the empty case is tested
    // first, so kSpans is indexed with 0, 1 or 2 alone.
    const int dimension = empty ? 3 : PointSpanDimension(positions.data(), positions.size());
    if (!empty && dimension == 3)
        return;
    static const char* const kSpans[] = {"all its points are one point", "its points lie on a line",
                                         "its points lie in a plane"};
    const char* object = collider.GetGameObject().GetName();
    if (empty)
        WarningStringObject(Format("MeshCollider on '%s': convex mesh '%s' is empty; the collider has no shape", object,
                                   mesh.GetName()),
                            collider.GetInstanceID());
    else
        WarningStringObject(Format("MeshCollider on '%s': convex mesh '%s' has no volume (%s); the collider is the "
                                   "hull of those points, with no thickness",
                                   object, mesh.GetName(), kSpans[dimension]),
                            collider.GetInstanceID());
}
} // namespace

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Convex(false), m_BakedScale(false), m_UsesSharedKitMesh(false)
{
}

void MeshCollider::Reset()
{
    Super::Reset();
    m_Convex = false;
}

void* MeshCollider::MakeKitMesh(PhysicsKit::Geometry& geometry)
{
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return nullptr;
    const Matrix4x4f delta = ScaleDelta(*GetGameObject().QueryComponent<Transform>());
    m_BakedScale = HasShearOrNegativeScale(delta);
    Vector3f scale(1, 1, 1);
    void* kitMesh = nullptr;
    if (m_BakedScale)
    {
        const float determinant =
            delta.Get(0, 0) * (delta.Get(1, 1) * delta.Get(2, 2) - delta.Get(1, 2) * delta.Get(2, 1)) -
            delta.Get(0, 1) * (delta.Get(1, 0) * delta.Get(2, 2) - delta.Get(1, 2) * delta.Get(2, 0)) +
            delta.Get(0, 2) * (delta.Get(1, 0) * delta.Get(2, 1) - delta.Get(1, 1) * delta.Get(2, 0));
        // The 1 keeps flags from being 0, which is what makes CookMesh apply delta. Scale (-1, 1,
        // 1) has determinant -1, so flags become 5 and the normals are flipped; (-1, -1, 1) has
        // determinant 1, the two mirrorings cancel and flags stay 1.
        kitMesh = CreateKitMesh(*mesh, m_Convex, delta, 1 | (determinant < 0 ? kCookingFlipNormals : 0));
    }
    else
    {
        // A scale of 0 is raised to 1e-6, so a flattened object still gives the kit a positive
        // factor.
        scale = Vector3f(std::max(delta.Get(0, 0), 1e-6f), std::max(delta.Get(1, 1), 1e-6f),
                         std::max(delta.Get(2, 2), 1e-6f));
        // The mesh's own cooked copy, shared by every collider of the mesh; a player without
        // the physics module object (no IPhysics) has none, and the collider cooks its own.
        kitMesh = m_Convex ? mesh->GetSharedKitConvexMesh() : mesh->GetSharedKitMesh();
        m_UsesSharedKitMesh = kitMesh != nullptr;
        if (kitMesh == nullptr)
            kitMesh = CreateKitMesh(*mesh, m_Convex, Matrix4x4f::identity, 0);
    }
    if (m_BakedScale)
        m_UsesSharedKitMesh = false;
    if (kitMesh == nullptr)
        return nullptr;
    geometry = m_Convex
                   ? PhysicsKit::Geometry::Convex(*static_cast<PhysicsKit::ConvexMesh*>(kitMesh), ToKit(scale))
                   : PhysicsKit::Geometry::Triangles(*static_cast<PhysicsKit::TriangleMesh*>(kitMesh), ToKit(scale));
    return kitMesh;
}

// The shape holds its own reference; the collider drops the one creation gave it. The mesh's
// shared copy keeps the mesh's reference.
void MeshCollider::ReleaseKitMesh(const PhysicsKit::Geometry& geometry)
{
    if (m_UsesSharedKitMesh)
        return;
    if (geometry.convexMesh != nullptr)
        geometry.convexMesh->release();
    if (geometry.triangleMesh != nullptr)
        geometry.triangleMesh->release();
}

void MeshCollider::Create(Rigidbody* excluded)
{
    CleanupShape();
    m_AppliedMesh = m_Mesh;
    PhysicsKit::Geometry geometry;
    // This only warns; a flat or empty convex mesh still goes on to MakeKitMesh, which decides
    // whether there is a shape.
    if (Mesh* mesh = m_Mesh; m_Convex && mesh != nullptr)
        NoteConvexMeshWithoutVolume(*this, *mesh);
    if (MakeKitMesh(geometry) == nullptr)
        return;
    if (!m_Convex)
    {
        Rigidbody* body = FindAttachedRigidbody(excluded);
        if (body != nullptr && !body->GetIsKinematic())
        {
            // No shape will take this mesh, so the reference gained by cooking has to be dropped
            // here or it would leak.
            ReleaseKitMesh(geometry);
            if (PhysicsManager* manager = GetPhysicsManagerPtr())
                manager->PostDeferredError(
                    "Non-convex MeshColliders with non-kinematic Rigidbodies are no longer supported in Kavri 5.0.",
                    GetInstanceID());
            return;
        }
    }
    CreateShape(geometry, excluded);
    ReleaseKitMesh(geometry);
}

// Swaps the geometry inside the existing shape rather than making a new shape. When no mesh can be
// made, the shape keeps its old geometry.
void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    PhysicsKit::Geometry geometry;
    if (MakeKitMesh(geometry) == nullptr)
        return;
    m_Shape->setGeometry(geometry);
    ReleaseKitMesh(geometry);
}

void MeshCollider::CleanupShape() { Super::CleanupShape(); }

void MeshCollider::SetIsTrigger(bool trigger)
{
    // Together with the test in SetConvex this keeps a trigger convex whichever setter runs: set
    // convex before trigger, and clear trigger before convex.
    if (trigger && !m_Convex)
    {
        ErrorStringObject(kConcaveTriggerError, GetInstanceID());
        return;
    }
    Super::SetIsTrigger(trigger);
}

void MeshCollider::SetConvex(bool convex)
{
    if (GetIsTrigger() && !convex)
    {
        ErrorStringObject(kConcaveTriggerError, GetInstanceID());
        return;
    }
    // An unchanged value does not return early, because AwakeFromLoad passes m_Convex itself to
    // force a rebuild after loading has already changed the field.
    m_Convex = convex;
    if (IsActive())
        Create(nullptr);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    if (mesh == m_AppliedMesh)
        return;
    m_Mesh = mesh;
    if (IsActive())
        Create(nullptr);
}

void MeshCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        bool shapeIsConvex = m_Shape->getGeometryType() == PhysicsKit::GeometryType::kConvexMesh;
        if (shapeIsConvex != m_Convex)
            SetConvex(m_Convex);
        // If SetConvex has just run Create, m_AppliedMesh already equals m_Mesh and the mesh is
        // not cooked twice. The shape is tested again because that Create may have ended without
        // one.
        if (m_Shape != nullptr && m_Mesh != m_AppliedMesh && IsActive())
            Create(nullptr);
    }
    Super::AwakeFromLoad(mode);
}

template<class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_REGISTER_CLASS(MeshCollider)
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)
