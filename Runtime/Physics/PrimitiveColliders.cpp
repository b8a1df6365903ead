/*
 * Turns stored centres and sizes plus the transform's world scale into kit geometry for boxes,
 * spheres and capsules, and keeps a live shape in step with them. Free functions do the size
 * arithmetic, which Create, ScaleChanged, AwakeFromLoad and the size setters reach through the
 * global getters, so the same limits hold on each path. Scale goes into the geometry; position and
 * rotation go into the pose. While m_Shape is null the setters just store the value, and a later
 * Create reads it.
 */
#include "Runtime/Physics/PrimitiveColliders.h"
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
constexpr float kMinBoxHalfExtent = 1.1920929e-7f;
constexpr float kMinRoundSize = 0.00001f;

// Precondition: the collider sits on a game object that has a Transform, since the result is
// dereferenced directly.
const Transform& TransformOf(const Collider& collider) { return *collider.GetGameObject().QueryComponent<Transform>(); }

bool HasZero(const Vector3f& v) { return v.x == 0.0f || v.y == 0.0f || v.z == 0.0f; }
bool HasNegative(const Vector3f& v) { return v.x < 0.0f || v.y < 0.0f || v.z < 0.0f; }

// Says what the kit makes of a size it cannot take as stored: a negative size or scale counts by
// its absolute value, and a size or scale of 0 gives the shape its smallest size.
void NoteColliderSize(const Collider& collider, bool negative, bool zero, float smallest)
{
    if (!negative && !zero)
        return;
    const std::string what =
        std::string(collider.GetClassName().c_str()) + " on '" + collider.GetGameObject().GetName() + "'";
    if (negative)
        WarningStringObject((what + ": a negative size or scale counts by its absolute value").c_str(),
                            collider.GetInstanceID());
    if (zero)
        WarningStringObject(
            Format("%s: a size or scale of 0 makes the shape its smallest size (%g)", what.c_str(), double(smallest)),
            collider.GetInstanceID());
}

// TransformPoint lets the object's scale move the centre, but the matrix itself holds just
// translation and rotation. Scale is already part of the geometry, and putting it in here as well
// would count it twice.
Matrix4x4f CentredShapeMatrix(const Transform& transform, const Vector3f& centre, const Quaternionf& extraRotation)
{
    Matrix4x4f matrix;
    matrix.SetTR(transform.TransformPoint(centre), NormalizeSafe(transform.GetRotation() * extraRotation));
    return matrix;
}
} // namespace

// Works axis by axis. Size (2, -1, 0) with scale (1, 3, 1) gives products 2, -3 and 0, so half
// extents 1, 1.5 and, in place of 0, kMinBoxHalfExtent.
Vector3f BoxColliderHalfExtents(const Vector3f& size, const Vector3f& scale)
{
    Vector3f half;
    for (int axis = 0; axis < 3; ++axis)
        half[axis] = std::max(std::fabs(size[axis] * scale[axis]) * 0.5f, kMinBoxHalfExtent);
    return half;
}

// A sphere cannot follow uneven scale, so the axis with the largest absolute scale decides. Radius
// 0.5 with scale (1, -3, 2) gives 0.5 x 3 = 1.5.
float SphereColliderRadius(float radius, const Vector3f& scale)
{
    float largest = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
    return std::max(std::fabs(radius * largest), kMinRoundSize);
}

Vector2f CapsuleColliderExtents(float radius, float height, int direction, const Vector3f& scale)
{
    int d = direction >= 0 && direction <= 2 ? direction : 1;
    int a = (d + 1) % 3, b = (d + 2) % 3;
    float length = std::max(std::fabs(scale[d] * height), kMinRoundSize);
    float r = radius * std::max(std::fabs(scale[a]), std::fabs(scale[b]));
    return Vector2f(std::max(r, kMinRoundSize), std::max(length - 2.0f * r, kMinRoundSize));
}

// A quaternion holds the sine and cosine of half the angle, so a quarter turn uses 45 degrees.
// Direction 1 turns X onto -Y and direction 2 turns it onto -Z; the sign doesn't matter because
// both ends of a capsule are alike.
Quaternionf CapsuleColliderAxisRotation(int direction)
{
    const float s = std::sin(3.14159265f / 4.0f), c = std::cos(3.14159265f / 4.0f);
    if (direction == 1)
        return Quaternionf(0, 0, -s, c);
    if (direction == 2)
        return Quaternionf(0, s, 0, c);
    return Quaternionf(0, 0, 0, 1);
}

// --- Box -----------------------------------------------------------------------------------

BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Center(0, 0, 0), m_Size(1, 1, 1)
{
}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Size = Vector3f(1, 1, 1);
}

namespace
{
// The renderer's box in the collider's local space; false (and a zero box) without one.
bool LocalRendererBounds(const Collider& collider, AABB& bounds)
{
    bounds = AABB::zero;
    Kavri::GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject != nullptr && CalculateLocalAABB(*gameObject, bounds);
}
} // namespace

void BoxCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (LocalRendererBounds(*this, bounds))
    {
        SetSize(bounds.GetExtent() * 2.0f);
        SetCenter(bounds.GetCenter());
    }
    else
    {
        SetSize(Vector3f(1, 1, 1));
        SetCenter(Vector3f(0, 0, 0));
    }
}

Vector3f BoxCollider::GetGlobalExtents() const
{
    return BoxColliderHalfExtents(m_Size, TransformOf(*this).GetWorldScaleLossy());
}

// Drops the old shape, then builds a new one. Size warnings are raised here and not in
// ScaleChanged, so a changing scale doesn't repeat them.
void BoxCollider::Create(Rigidbody* excluded)
{
    CleanupShape();
    const Vector3f scale = TransformOf(*this).GetWorldScaleLossy();
    // The limit applies to half extents, so the message gets it doubled to quote a full side
    // length.
    NoteColliderSize(*this, HasNegative(m_Size) || HasNegative(scale), HasZero(m_Size) || HasZero(scale),
                     2.0f * kMinBoxHalfExtent);
    CreateShape(PhysicsKit::Geometry::Box(ToKit(GetGlobalExtents())), excluded);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->setGeometry(PhysicsKit::Geometry::Box(ToKit(GetGlobalExtents())));
}

Matrix4x4f BoxCollider::GetShapeMatrix(const Transform& transform) const
{
    return CentredShapeMatrix(transform, m_Center, Quaternionf(0, 0, 0, 1));
}

void BoxCollider::UpdateStaticActorPose() { UpdateStaticActorPoseAt(m_Center); }

// The centre belongs to the shape's pose, not its geometry, so a live shape is refreshed through
// TransformChanged and setGeometry isn't needed.
void BoxCollider::SetCenter(const Vector3f& centre)
{
    if (centre == m_Center)
        return;
    m_Center = centre;
    if (m_Shape != nullptr)
        TransformChanged(static_cast<int>(0x80000003u));
}

// The geometry is replaced first, so the mass update that follows runs with the new box in place.
// An equal size returns early and skips both.
void BoxCollider::SetSize(const Vector3f& size)
{
    if (size == m_Size)
        return;
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    m_Shape->setGeometry(PhysicsKit::Geometry::Box(ToKit(GetGlobalExtents())));
    UpdateBodyMassProperties();
}

// Loading writes the fields without going through the setters, so an existing shape gets its
// geometry and pose renewed here, before the base class runs.
void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        m_Shape->setGeometry(PhysicsKit::Geometry::Box(ToKit(GetGlobalExtents())));
        TransformChanged(static_cast<int>(0x80000003u));
    }
    Super::AwakeFromLoad(mode);
}

template<class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Version 1 data holds half extents: a stored (0.5, 1, 1.5) becomes size (1, 2, 3). The
    // temporary starts from the current size, so if the transfer leaves it unchanged, m_Size keeps
    // its value.
    if (transfer.IsOldVersion(1))
    {
        Vector3f extents = m_Size * 0.5f;
        transfer.Transfer(extents, "m_Extents");
        m_Size = extents * 2.0f;
    }
    else
        transfer.Transfer(m_Size, "m_Size", kMetaStoredHint);
    transfer.Transfer(m_Center, "m_Center");
}

// --- Sphere --------------------------------------------------------------------------------

SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Radius(0.5f), m_Center(0, 0, 0)
{
}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0, 0, 0);
}

void SphereCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (LocalRendererBounds(*this, bounds))
    {
        const Vector3f& extent = bounds.GetExtent();
        // The longest half side becomes the radius: extents (1, 2, 0.5) give 2. Corners of the box
        // may still lie outside the sphere.
        SetRadius(std::max({extent.x, extent.y, extent.z}));
        SetCenter(bounds.GetCenter());
    }
    else
    {
        SetRadius(0.5f);
        SetCenter(Vector3f(0, 0, 0));
    }
}

float SphereCollider::GetGlobalRadius() const
{
    return SphereColliderRadius(m_Radius, TransformOf(*this).GetWorldScaleLossy());
}

Vector3f SphereCollider::GetGlobalCenter() const { return TransformOf(*this).TransformPoint(m_Center); }

void SphereCollider::Create(Rigidbody* excluded)
{
    CleanupShape();
    const Vector3f scale = TransformOf(*this).GetWorldScaleLossy();
    // The radius depends on the largest scale axis, so a scale counts as zero just when all three
    // axes are 0; scale (0, 1, 1) still gives a normal sphere.
    NoteColliderSize(*this, m_Radius < 0.0f || HasNegative(scale),
                     m_Radius == 0.0f || (scale.x == 0.0f && scale.y == 0.0f && scale.z == 0.0f), kMinRoundSize);
    CreateShape(PhysicsKit::Geometry::Sphere(GetGlobalRadius()), excluded);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->setGeometry(PhysicsKit::Geometry::Sphere(GetGlobalRadius()));
}

Matrix4x4f SphereCollider::GetShapeMatrix(const Transform& transform) const
{
    return CentredShapeMatrix(transform, m_Center, Quaternionf(0, 0, 0, 1));
}

void SphereCollider::UpdateStaticActorPose() { UpdateStaticActorPoseAt(m_Center); }

// Rotation doesn't change a sphere's box, so the global radius serves on all three axes. Without a
// shape the base class answers.
AABB SphereCollider::GetBounds() const
{
    if (m_Shape == nullptr)
        return Super::GetBounds();
    float radius = GetGlobalRadius();
    return AABB(GetGlobalCenter(), Vector3f(radius, radius, radius));
}

void SphereCollider::SetCenter(const Vector3f& centre)
{
    if (centre == m_Center)
        return;
    m_Center = centre;
    if (m_Shape != nullptr)
        TransformChanged(static_cast<int>(0x80000003u));
}

void SphereCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->setGeometry(PhysicsKit::Geometry::Sphere(GetGlobalRadius()));
    UpdateBodyMassProperties();
}

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        m_Shape->setGeometry(PhysicsKit::Geometry::Sphere(GetGlobalRadius()));
        TransformChanged(static_cast<int>(0x80000003u));
    }
    Super::AwakeFromLoad(mode);
}

template<class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius", kMetaStoredHint);
    transfer.Transfer(m_Center, "m_Center");
}

// --- Capsule -------------------------------------------------------------------------------

CapsuleCollider::CapsuleCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Radius(0.5f), m_Height(1), m_Direction(1), m_Center(0, 0, 0)
{
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1;
    m_Direction = 1;
    m_Center = Vector3f(0, 0, 0);
}

// Fits an upright capsule: the wider of X and Z gives the radius, the full Y side the height.
// Extents (0.5, 1, 0.3) give radius 0.5 and height 2.
void CapsuleCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (LocalRendererBounds(*this, bounds))
    {
        const Vector3f& extent = bounds.GetExtent();
        SetRadius(std::max(extent.x, extent.z));
        SetHeight(extent.y * 2.0f);
        SetCenter(bounds.GetCenter());
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1);
        SetCenter(Vector3f(0, 0, 0));
    }
    // The fit above measured height along Y, so the direction has to be Y in both branches.
    SetDirection(1);
}

Vector2f CapsuleCollider::GetGlobalExtents() const
{
    return CapsuleColliderExtents(m_Radius, m_Height, m_Direction, TransformOf(*this).GetWorldScaleLossy());
}

void CapsuleCollider::Create(Rigidbody* excluded)
{
    CleanupShape();
    const Vector3f scale = TransformOf(*this).GetWorldScaleLossy();
    NoteColliderSize(*this, m_Radius < 0.0f || m_Height < 0.0f || HasNegative(scale),
                     m_Radius == 0.0f || m_Height == 0.0f || HasZero(scale), kMinRoundSize);
    Vector2f extents = GetGlobalExtents();
    // The kit takes half the cylinder length, so extents (1, 4) are passed as 1 and 2.
    CreateShape(PhysicsKit::Geometry::Capsule(extents.x, extents.y * 0.5f), excluded);
}

// Precondition: m_Shape is not null. The callers test it first.
void CapsuleCollider::ApplyGeometry()
{
    Vector2f extents = GetGlobalExtents();
    m_Shape->setGeometry(PhysicsKit::Geometry::Capsule(extents.x, extents.y * 0.5f));
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        ApplyGeometry();
}

Matrix4x4f CapsuleCollider::GetShapeMatrix(const Transform& transform) const
{
    return CentredShapeMatrix(transform, m_Center, CapsuleColliderAxisRotation(m_Direction));
}

// Doesn't use UpdateStaticActorPoseAt as the other two do, because that takes just the centre and
// the capsule's pose also needs the axis rotation.
void CapsuleCollider::UpdateStaticActorPose()
{
    if (m_Shape == nullptr)
        return;
    const Transform& transform = TransformOf(*this);
    Quaternionf rotation = NormalizeSafe(transform.GetRotation() * CapsuleColliderAxisRotation(m_Direction));
    m_Shape->getActor()->setGlobalPose(ToKit(transform.TransformPoint(m_Center), rotation), true);
}

// Turns half the cylinder, as a vector along the capsule's axis, to world space and adds the
// radius on each world axis for the round caps. With extents (1, 4) along Y and the object turned
// 90 degrees about Z, w is 2 long on X, and the half box is (3, 1, 1).
AABB CapsuleCollider::GetBounds() const
{
    if (m_Shape == nullptr)
        return Super::GetBounds();
    const Transform& transform = TransformOf(*this);
    Vector2f extents = GetGlobalExtents();
    Vector3f axis(0, 0, 0);
    axis[m_Direction >= 0 && m_Direction <= 2 ? m_Direction : 1] = extents.y * 0.5f;
    Vector3f w = transform.TransformDirection(axis);
    return AABB(transform.TransformPoint(m_Center),
                Vector3f(std::fabs(w.x) + extents.x, std::fabs(w.y) + extents.x, std::fabs(w.z) + extents.x));
}

void CapsuleCollider::SetCenter(const Vector3f& centre)
{
    if (centre == m_Center)
        return;
    m_Center = centre;
    if (m_Shape != nullptr)
        TransformChanged(static_cast<int>(0x80000003u));
}

void CapsuleCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    ApplyGeometry();
    UpdateBodyMassProperties();
}

void CapsuleCollider::SetHeight(float height)
{
    if (height == m_Height)
        return;
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    ApplyGeometry();
    UpdateBodyMassProperties();
}

void CapsuleCollider::SetDirection(int direction)
{
    if (direction == m_Direction)
        return;
    m_Direction = direction;
    if (m_Shape != nullptr)
        TransformChanged(static_cast<int>(0x80000000u));
}

void CapsuleCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        ApplyGeometry();
        TransformChanged(static_cast<int>(0x80000003u));
        // Repeats the call SetDirection makes, because m_Direction may have been loaded along with
        // the centre.
        TransformChanged(static_cast<int>(0x80000000u));
    }
    Super::AwakeFromLoad(mode);
}

template<class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Radius, "m_Radius", kMetaStoredHint);
    transfer.Transfer(m_Height, "m_Height", kMetaStoredHint);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_REGISTER_CLASS(BoxCollider)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)
IMPLEMENT_REGISTER_CLASS(SphereCollider)
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)
IMPLEMENT_REGISTER_CLASS(CapsuleCollider)
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)
