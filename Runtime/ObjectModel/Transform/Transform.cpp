// Transform: poses, world-space queries, the cached local-to-world matrices and the hierarchy.
// Change notification, the silent setters, awakening, consistency repair and the transfer body
// are in TransformNotification.cpp.
#include "Runtime/ObjectModel/Transform/Transform.h"
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/TransformHierarchyWalk.h"
#include "Runtime/ObjectModel/Transform/TransformInternal.h"

using Kavri::GameObject;
using namespace TransformInternal;

// Starts above 0, the mark of a chain never checked.
std::atomic<uint32_t> Transform::s_FatherLinkGeneration{1};
// ComputePosition stores this counter's value beside the position it caches.
std::atomic<uint64_t> Transform::s_LocalValuesGeneration{1};

// The matrix cache starts invalid, so the first matrix query builds it. The pending mask starts
// with the whole pose marked as changed.
Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LocalRotation(Quaternionf::identity()), m_LocalPosition(Vector3f::zero),
      m_LocalScale(Vector3f::zero), m_CachedLocalToWorldType(kScaleNone), m_CachedLocalToWorldValid(false),
      m_ChangedFlag(true), m_PendingChangeMask(kChangeTRS), m_LocalScaleType(kScaleNone), m_WantsChangeMessage(false),
      m_Children(label), m_Father(nullptr)
{
}

Transform::~Transform() = default;

// --- Scale types ---

TransformType Transform::CalculateScaleType(const Vector3f& s)
{
    // The tolerance is absolute. (2, 2, 2) is uniform, (1, 1, 1.00005) counts as no scale, and
    // (-1, -1, -1) is non-uniform and mirrored.
    const float kTolerance = 0.0001f;
    if (std::fabs(s.x - s.y) <= kTolerance && std::fabs(s.y - s.z) <= kTolerance)
    {
        if (std::fabs(s.x - 1.0f) <= kTolerance)
            return kScaleNone;
        // A uniform negative scale mirrors; the matrix code treats it like a non-uniform one.
        return s.x < 0.0f ? TransformType(kScaleNonUniform | kScaleMirrored) : kScaleUniform;
    }
    // Only an odd number of negative axes mirrors: (1, 2, -3) has the product -6 and is mirrored,
    // while (-1, -2, 3) has 6 and is not.
    return s.x * s.y * s.z < 0.0f ? TransformType(kScaleNonUniform | kScaleMirrored) : kScaleNonUniform;
}

// --- Local pose ---

Vector3f Transform::GetLocalEulerAngles() const
{
    // SetLocalRotation stores its quaternion as given, so it is normalised here before the angles
    // are taken.
    const Vector3f radians = QuaternionToEuler(NormalizeSafe(m_LocalRotation));
    return radians * kRadiansToDegrees;
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    if (position == m_LocalPosition)
        return;
    // The field is written before the announcement so that a handler reads the new pose. An equal
    // value has already returned without a message.
    m_LocalPosition = position;
    SendTransformChanged(kChangePosition);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    if (rotation == m_LocalRotation)
        return;
    m_LocalRotation = rotation;
    SendTransformChanged(kChangeRotation);
}

void Transform::SetLocalRotationSafe(const Quaternionf& rotation) { SetLocalRotation(NormalizeSafe(rotation)); }

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (scale == m_LocalScale)
        return;
    m_LocalScale = scale;
    // The type must follow the scale before anyone is told: the matrix builders receive it, and
    // the inverse conversions skip the scale when it is kScaleNone.
    RecalculateTransformType();
    SendTransformChanged(kChangeTRS);
}

void Transform::SetLocalEulerAngles(const Vector3f& eulerDegrees)
{
    SetLocalRotation(NormalizeSafe(EulerToQuaternion(eulerDegrees * kDegreesToRadians)));
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    // The comparison below uses the normalised rotation, since that is what gets stored. Repeating
    // a call with the same unnormalised input can therefore still count as no change.
    const Quaternionf normalized = NormalizeSafe(rotation);
    const bool scaleChanged = scale != m_LocalScale;
    if (!scaleChanged && normalized == m_LocalRotation && position == m_LocalPosition)
        return;
    m_LocalRotation = normalized;
    m_LocalPosition = position;
    if (scaleChanged)
        m_LocalScale = scale;
    RecalculateTransformType();
    // Scale is included in the mask only when it changed, and one message covers the whole pose.
    SendTransformChanged(scaleChanged ? kChangeTRS : kChangePosition | kChangeRotation);
}

// Unlike the single setters, this does not compare with the old pose: it announces the change even
// when both values are the same. The rotation is stored without normalising.
void Transform::SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    m_LocalPosition = position;
    m_LocalRotation = rotation;
    SendTransformChanged(kChangePosition | kChangeRotation);
}

// --- World pose ---

void Transform::ComputeWorldPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    // Each ancestor scales, then rotates, then moves the point, in that order. A local position
    // (1, 0, 0) under a father at (5, 0, 0) with scale 2 and no rotation ends at (7, 0, 0). The
    // rotation ignores scale, so mirroring by an ancestor does not show in it.
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
        q = a->m_LocalRotation * q;
    }
    position = p;
    rotation = q;
}

Vector3f Transform::GetPosition() const
{
    Vector3f p;
    GetPosition(p);
    return p;
}

void Transform::ComputePosition(Vector3f& position) const
{
    // Read before the walk: if the counter moves on meanwhile, the result keeps the earlier stamp
    // and does not pass for a newer one.
    const uint64_t generation = s_LocalValuesGeneration.load(std::memory_order_relaxed);
    Vector3f p = m_LocalPosition;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
    position = p;
    // A root's world position is its local position, so there is nothing worth caching.
    if (m_Father == nullptr)
        return;
    m_CachedPosition = p;
    m_CachedPositionGeneration = generation;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf q = m_LocalRotation;
    // Ancestors multiply from the left. The product is not normalised here, so it carries any
    // length error of the stored rotations.
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
        q = a->m_LocalRotation * q;
    return q;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    ComputeWorldPositionAndRotation(position, rotation);
}

TransformType Transform::GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    // The scale type is gathered in the same walk, which saves callers a second pass over the
    // ancestors.
    int type = m_LocalScaleType;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
        q = a->m_LocalRotation * q;
        type = CombineTypes(type, a->m_LocalScaleType);
    }
    position = p;
    rotation = q;
    return FinishType(type);
}

Vector3f Transform::WorldToLocalPosition(const Vector3f& position) const
{
    return m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position;
}

Quaternionf Transform::WorldToLocalRotation(const Quaternionf& rotation, bool safe) const
{
    // Removes the father's world rotation. The conjugate is the inverse only for unit quaternions,
    // so the safe form normalises the result to absorb a length error.
    Quaternionf local = m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation;
    return safe ? NormalizeSafe(local) : local;
}

void Transform::SetPosition(const Vector3f& position)
{
    const Vector3f local = WorldToLocalPosition(position);
    // The comparison is made on the local value, after the conversion, because that is the value
    // stored.
    if (local == m_LocalPosition)
        return;
    m_LocalPosition = local;
    SendTransformChanged(kChangePosition);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    const Quaternionf local = WorldToLocalRotation(rotation, false);
    if (local == m_LocalRotation)
        return;
    m_LocalRotation = local;
    SendTransformChanged(kChangeRotation);
}

void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    const Quaternionf local = WorldToLocalRotation(rotation, true);
    if (local == m_LocalRotation)
        return;
    m_LocalRotation = local;
    SendTransformChanged(kChangeRotation);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    // Both conversions depend only on the father's chain, so storing the position first does not
    // affect the rotation. There is no comparison with the old pose; the change is announced each
    // time.
    m_LocalPosition = WorldToLocalPosition(position);
    m_LocalRotation = WorldToLocalRotation(rotation, false);
    SendTransformChanged(kChangePosition | kChangeRotation);
}

void Transform::SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation)
{
    m_LocalPosition = WorldToLocalPosition(position);
    m_LocalRotation = WorldToLocalRotation(rotation, true);
    SendTransformChanged(kChangePosition | kChangeRotation);
}

Vector3f Transform::TransformPointWithLocalOffset(const Vector3f& position, const Vector3f& offset) const
{
    // Gives the position this transform needs for its local point "offset" to land on "position".
    // At (3, 0, 0) without rotation or scale, offset (1, 0, 0) lies at 4; to bring it to 10 the
    // result is 10 - 4 + 3 = 9.
    return position - TransformPoint(offset) + GetPosition();
}

void Transform::SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& offset)
{
    SetPosition(TransformPointWithLocalOffset(position, offset));
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f local;
    QuaternionToMatrix(m_LocalRotation, local);
    local.Scale(m_LocalScale);
    if (m_Father == nullptr)
        return local;
    // Recurses up to the root, with the father's matrix on the left. A rotated child below a
    // non-uniformly scaled father gets shear, which a matrix can hold but a scale vector cannot.
    return m_Father->GetWorldRotationAndScale() * local;
}

Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(GetRotation()), inverseRotation);
    // Taking the world rotation off the left leaves the scale, together with any shear, in the
    // transform's own axes.
    return inverseRotation * GetWorldRotationAndScale();
}

Vector3f Transform::GetWorldScaleLossy() const
{
    const Matrix3x3f scale = GetWorldScale();
    // Only the diagonal is kept, so shear is lost; hence the result is exact only when there is
    // none.
    return Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
}

void Transform::ApplyWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    // With the own scale set to one, the matrix read next holds just the ancestors and the own
    // rotation. Its inverse times the wanted matrix leaves the local scale: a father scaled by 2
    // and a wanted scale of 6 give 3. The local rotation must already be final, and off-diagonal
    // parts are dropped.
    m_LocalScale = Vector3f::one;
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    const Matrix3x3f local = inverse * worldRotationAndScale;
    m_LocalScale = Vector3f(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    RecalculateTransformType();
    // Sending the change message is left to the caller, as SetWorldRotationAndScale does.
    NoteLocalValuesChanged();
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    ApplyWorldRotationAndScale(worldRotationAndScale);
    SendTransformChanged(kChangeTRS);
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float angle)
{
    // The turn is multiplied on the left of the local rotation, so the axis is read in the
    // father's space. It is passed on as given; RotateAroundLocalSafe brings it to unit length
    // first.
    m_LocalRotation = Normalize(AxisAngleUnnormalized(localAxis, angle) * m_LocalRotation);
    SendTransformChanged(kChangeRotation);
}

void Transform::RotateAroundLocalSafe(const Vector3f& localAxis, float angle)
{
    const float sqrLength = SqrMagnitude(localAxis);
    // The limit is compared with the squared length. An axis that is too short has no usable
    // direction, so nothing changes and no message is sent.
    if (sqrLength > Vector3f::epsilon)
        RotateAroundLocal(localAxis / std::sqrt(sqrLength), angle);
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle)
{
    // The axis is brought into this transform's own space, which is why the turn is multiplied on
    // the right here, unlike in RotateAroundLocal.
    const Vector3f localAxis = InverseTransformDirection(worldAxis);
    m_LocalRotation = Normalize(m_LocalRotation * AxisAngleUnnormalized(localAxis, angle));
    SendTransformChanged(kChangeRotation);
}

void Transform::RotateAroundSafe(const Vector3f& worldAxis, float angle)
{
    const Vector3f localAxis = InverseTransformDirection(worldAxis);
    const float sqrLength = SqrMagnitude(localAxis);
    if (sqrLength <= Vector3f::epsilon)
        return;
    m_LocalRotation = Normalize(m_LocalRotation * AxisAngleUnnormalized(localAxis / std::sqrt(sqrLength), angle));
    SendTransformChanged(kChangeRotation);
}

// --- Space conversions ---

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    // The walk starts with this transform itself, so its own scale, rotation and position are
    // applied before those of its ancestors.
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        p = RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p)) + t->m_LocalPosition;
    return p;
}

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    Vector3f v = vector;
    // Same walk as for a point but without the positions, since a vector has a length and a
    // direction but no place.
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        v = RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, v));
    return v;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    // Only rotation is applied, so scale along the chain does not change the length of the
    // direction.
    return RotateVectorByQuat(GetRotation(), direction);
}

namespace
{
// Applies a world-to-local step for every transform from the root down to the given one. The
// chain is collected on the stack when it is short; a longer one recurses on its upper part.
template<class Step> Vector3f ApplyFromRootDown(const Transform* transform, Vector3f value, Step step)
{
    const Transform* chain[kWorkListSize];
    int count = 0;
    const Transform* t = transform;
    while (t != nullptr && count < kWorkListSize)
    {
        chain[count++] = t;
        t = t->GetParent();
    }
    // The walk stopped at the list limit with t not yet collected, so t and everything above it
    // must be applied before this part of the chain.
    if (t != nullptr)
        value = ApplyFromRootDown(t, value, step);
    // The chain was filled from the bottom up and is applied backwards, because undoing the
    // transforms has to begin at the root.
    for (int i = count - 1; i >= 0; --i)
        value = step(*chain[i], value);
    return value;
}
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    return ApplyFromRootDown(this, point, [](const Transform& x, const Vector3f& p) {
        // Undoes TransformPoint in reverse order: position, then rotation, then scale. A scale
        // whose type is kScaleNone is taken as exactly one, so the type has to match m_LocalScale.
        const Vector3f local = RotateVectorByQuat(Conjugate(x.m_LocalRotation), p - x.m_LocalPosition);
        return x.m_LocalScaleType != kScaleNone ? Scale(local, SafeReciprocal(x.m_LocalScale)) : local;
    });
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector) const
{
    return ApplyFromRootDown(this, vector, [](const Transform& x, const Vector3f& v) {
        const Vector3f local = RotateVectorByQuat(Conjugate(x.m_LocalRotation), v);
        return x.m_LocalScaleType != kScaleNone ? Scale(local, SafeReciprocal(x.m_LocalScale)) : local;
    });
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

// --- Matrices ---

TransformType Transform::CalculateLocalTransformMatrix(Matrix4x4f& matrix) const
{
    BuildLocalMatrix(m_LocalPosition, m_LocalRotation, m_LocalScale, m_LocalScaleType, matrix);
    return TransformType(m_LocalScaleType);
}

TransformType Transform::FinishCachedType(int accumulated) const
{
    // The mirroring is a parity along the whole chain: the father's cached parity (valid by
    // now) with this transform's own mirroring, never the OR the other bits use.
    int mirrored = m_LocalScaleType & kScaleMirrored;
    // The father's cached type must be up to date here, so callers work from the top down. Two
    // mirrored transforms in a chain cancel out.
    if (m_Father != nullptr)
        mirrored ^= m_Father->m_CachedLocalToWorldType & kScaleMirrored;
    return FinishType((accumulated & ~kScaleMirrored) | mirrored);
}

// Computes this transform's cache without a work list and without recursion. Ancestors passed on
// the way keep their invalid caches; only this transform's cache is filled.
void Transform::CalculateTransformMatrixIterative() const
{
    Matrix4x4f m;
    Matrix4x4f temp;
    BuildLocalMatrix(m_LocalPosition, m_LocalRotation, m_LocalScale, m_LocalScaleType, m);
    int type = m_LocalScaleType & ~kScaleMirrored;
    int mirrored = m_LocalScaleType & kScaleMirrored;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        if (a->m_CachedLocalToWorldValid)
        {
            // A valid ancestor cache already covers everything above it, both in the matrix and in
            // the type, so the walk can end here.
            MultiplyAffine(a->m_CachedLocalToWorld, m, temp);
            m = temp;
            type |= a->m_CachedLocalToWorldType & ~kScaleMirrored;
            mirrored ^= a->m_CachedLocalToWorldType & kScaleMirrored;
            break;
        }
        Matrix4x4f local;
        BuildLocalMatrix(a->m_LocalPosition, a->m_LocalRotation, a->m_LocalScale, a->m_LocalScaleType, local);
        MultiplyAffine(local, m, temp);
        m = temp;
        type |= a->m_LocalScaleType & ~kScaleMirrored;
        // Mirroring toggles while the other type bits are collected with OR: a mirrored child
        // under a mirrored father ends up unmirrored.
        mirrored ^= a->m_LocalScaleType & kScaleMirrored;
    }
    m_CachedLocalToWorld = m;
    m_CachedLocalToWorldType = static_cast<uint8_t>(FinishType(type | mirrored));
    m_CachedLocalToWorldValid = true;
}

void Transform::UpdateCachedLocalToWorld() const
{
    // The transforms without a valid cache, this one first, at most kWorkListSize of them.
    const Transform* work[kWorkListSize];
    int count = 0;
    const Transform* t = this;
    // The walk ends at the root, at the first ancestor with a valid cache, or when the list is
    // full.
    while (t != nullptr && !t->m_CachedLocalToWorldValid && count < kWorkListSize)
    {
        work[count++] = t;
        t = t->m_Father;
    }
    // The limit stopped the walk below an ancestor whose cache is invalid too: that one is
    // computed without a list, so the list below can start from a valid cache.
    if (t != nullptr && !t->m_CachedLocalToWorldValid)
        t->CalculateTransformMatrixIterative();

    // Collects scale bits from the top down, so that each transform's type also covers the
    // ancestors handled before it.
    int accumulated = 0;
    for (int i = count - 1; i >= 0; --i)
    {
        const Transform& x = *work[i];
        const Transform* parent = x.m_Father;
        if (parent != nullptr)
        {
            const LocalColumns local =
                MakeLocalColumns(x.m_LocalPosition, x.m_LocalRotation, x.m_LocalScale, x.m_LocalScaleType);
            // The parent's cache is valid by now: it was either found or computed above the list,
            // or filled by the previous pass of this loop.
            ComposeWorldMatrix(parent->m_CachedLocalToWorld, local, x.m_CachedLocalToWorld);
            accumulated |= parent->m_CachedLocalToWorldType;
        }
        else
        {
            BuildLocalMatrix(x.m_LocalPosition, x.m_LocalRotation, x.m_LocalScale, x.m_LocalScaleType,
                             x.m_CachedLocalToWorld);
        }
        accumulated |= x.m_LocalScaleType;
        // Written after the matrix and before the valid flag, and read by the next pass as the
        // parent's type.
        x.m_CachedLocalToWorldType = static_cast<uint8_t>(x.FinishCachedType(accumulated));
        x.m_CachedLocalToWorldValid = true;
    }
}

TransformType Transform::CalculateTransformMatrix(Matrix4x4f& matrix) const
{
    if (!m_CachedLocalToWorldValid)
        UpdateCachedLocalToWorld();
    CopyMatrix4x4(m_CachedLocalToWorld, matrix);
    return TransformType(m_CachedLocalToWorldType);
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    if (!m_CachedLocalToWorldValid)
        UpdateCachedLocalToWorld();
    return m_CachedLocalToWorld;
}

TransformType Transform::CalculateTransformMatrixDisableScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    // Ancestor scales still move the position, but they do not enter the axes of the matrix. The
    // returned type reports the scale that was left out.
    const TransformType type = GetPositionAndRotationWithTransformType(position, rotation);
    matrix.SetTR(position, rotation);
    return type;
}

void Transform::GetLocalToWorldMatrixNoScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    ComputeWorldPositionAndRotation(position, rotation);
    matrix.SetTR(position, rotation);
}

void Transform::GetWorldToLocalMatrixNoScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    ComputeWorldPositionAndRotation(position, rotation);
    // The inverse of the matrix that GetLocalToWorldMatrixNoScale builds from the same position
    // and rotation.
    matrix.SetTRInverse(position, rotation);
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Matrix4x4f matrix;
    GetLocalToWorldMatrixNoScale(matrix);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Matrix4x4f matrix;
    GetWorldToLocalMatrixNoScale(matrix);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f result;
    // Built from inverted parts rather than by inverting the cached matrix: inverse scale times
    // inverse position and rotation, times the father's inverse. Nothing is stored, so each call
    // recurses up to the root.
    result.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalScaleType != kScaleNone)
    {
        Matrix4x4f scaled;
        Matrix4x4f inverseScale;
        inverseScale.SetScale(SafeReciprocal(m_LocalScale));
        MultiplyAffine(inverseScale, result, scaled);
        result = scaled;
    }
    if (m_Father != nullptr)
    {
        Matrix4x4f combined;
        MultiplyAffine(result, m_Father->GetWorldToLocalMatrix(), combined);
        return combined;
    }
    return result;
}

// worldMatrix is both input and output: it arrives with a full world matrix and leaves as this
// transform's matrix without scale.
void Transform::CalculateScaleOnlyMatrix(Matrix4x4f& worldMatrix, Matrix4x4f& scaleOnly) const
{
    Matrix4x4f worldToLocal;
    GetWorldToLocalMatrixNoScale(worldToLocal);
    MultiplyAffine(worldToLocal, worldMatrix, scaleOnly);
    scaleOnly.SetPosition(Vector3f::zero);
    // Must stay last, because it overwrites the matrix that the product above reads.
    GetLocalToWorldMatrixNoScale(worldMatrix);
}

TransformType Transform::CalculateTransformMatrixScaleDelta(Matrix4x4f& scaleDelta) const
{
    Matrix4x4f localToWorld;
    const TransformType type = CalculateTransformMatrix(localToWorld);
    // Without scale in the chain the delta is the identity, so the inverse and the product can be
    // skipped.
    if ((type & (kScaleUniform | kScaleNonUniform)) == 0)
    {
        scaleDelta.SetIdentity();
        return type;
    }
    Matrix4x4f worldToLocal;
    GetWorldToLocalMatrixNoScale(worldToLocal);
    MultiplyAffine(worldToLocal, localToWorld, scaleDelta);
    // Both matrices share one world position, so what is left in this column is rounding; it is
    // cleared to make the result scale only.
    scaleDelta.SetPosition(Vector3f::zero);
    return type;
}

// --- Hierarchy ---

Transform& Transform::GetRoot()
{
    Transform* t = this;
    while (t->m_Father != nullptr)
        t = t->m_Father;
    return *t;
}

int Transform::GetOrder() const
{
    // A root gives 0, and so does a transform missing from its father's list, so 0 alone does not
    // prove that this is the first child.
    if (m_Father == nullptr)
        return 0;
    const TransformComList& siblings = m_Father->m_Children;
    for (size_t i = 0; i < siblings.size(); ++i)
    {
        if (siblings[i] == this)
            return static_cast<int>(i);
    }
    return 0;
}

Transform::iterator Transform::Find(const Transform* child)
{
    iterator it = m_Children.begin();
    for (; it != m_Children.end(); ++it)
    {
        if (*it == child)
            break;
    }
    return it;
}

Transform* Transform::FindPreviousSibling() const
{
    if (m_Father == nullptr)
        return nullptr;
    const TransformComList& siblings = m_Father->m_Children;
    // Starts at 1 because the first child has no previous sibling; it falls through to null like
    // an unlisted transform.
    for (size_t i = 1; i < siblings.size(); ++i)
    {
        if (siblings[i] == this)
            return siblings[i - 1];
    }
    return nullptr;
}

// Only relinks, with no checks and no messages. The caller must rule out a parent that lies below
// this transform, as SetParent does, because the upward walks would then not end. A null parent
// makes it a root.
void Transform::SetParentInternal(Transform* parent)
{
    if (m_Father != nullptr)
        m_Father->ClearChild(this);
    if (parent != nullptr)
    {
        TransformComList& children = parent->m_Children;
        // Doubling growth (at least one): a parent filled child by child reallocates rarely.
        if (children.size() == children.capacity())
            children.reserve(children.capacity() != 0 ? children.capacity() * 2 : 1);
        children.push_back(TransformPtr(this));
    }
    m_Father = parent;
    NoteFatherLinkSet();
}

bool Transform::SetParent(Transform* parent, SetParentOption options)
{
    // Nothing to do counts as success, and no message is sent. The refusals below return false
    // before anything has been changed.
    if (parent == m_Father)
        return true;

    GameObject* gameObject = GetGameObjectPtr();
    GameObject* parentGameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    GameObject* oldFatherGameObject = m_Father != nullptr ? m_Father->GetGameObjectPtr() : nullptr;
    if ((gameObject != nullptr && gameObject->IsDestroying()) ||
        (parentGameObject != nullptr && parentGameObject->IsDestroying()))
        return false;
    // The old father is tested as well as the new one, since the child lists of both would change.
    if ((oldFatherGameObject != nullptr && oldFatherGameObject->IsActivating()) ||
        (parentGameObject != nullptr && parentGameObject->IsActivating()))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.",
                          GetInstanceID());
        return false;
    }
    // A parent that is this transform or lies below it would close the father chain into a loop.
    if (parent != nullptr && IsChildOrSameTransform(*parent, *this))
        return false;

    const bool notify = (options & kNoNotifications) == 0;
    const bool keepWorldPose = (options & kKeepWorldPose) != 0;
    if (notify)
        SendBeforeParentingChanged();

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    if (keepWorldPose)
    {
        // Must be read before the relink, while the old ancestors still define the world pose.
        ComputeWorldPositionAndRotation(worldPosition, worldRotation);
        worldRotationAndScale = GetWorldRotationAndScale();
    }
    float layout[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // An override may replace worldPosition: RectTransform updates its layout first and then saves
    // the position that results.
    if (keepWorldPose)
        SaveLayoutBeforeParenting(layout, worldPosition);

    Transform* oldFather = m_Father;
    SetParentInternal(parent);

    if (notify)
    {
        int mask = kChangeParent | kChangeTRS;
        if (keepWorldPose)
        {
            // The order matters: the scale is derived with the current local rotation, so the
            // rotation comes first, and the layout is restored last because it compares world
            // positions.
            SetPositionAndRotationSafeWithoutNotification(worldPosition, worldRotation);
            SetWorldRotationAndScaleWithoutNotification(worldRotationAndScale);
            RestoreLayoutAfterParenting(layout, worldPosition);
            // The world pose was kept, so only the new parent is announced, not a change of
            // position, rotation and scale.
            mask = kChangeParent;
        }
        SendTransformChanged(mask);

        MessageData empty;
        // Both fathers are told after the relink, so their handlers see the final child lists.
        if (oldFather != nullptr && oldFather->GetGameObjectPtr() != nullptr)
            oldFather->GetGameObjectPtr()->SendMessageAny(kTransformChildrenChanged, empty);
        if (parent != nullptr && parent->GetGameObjectPtr() != nullptr)
        {
            MessageData emptyForParent;
            parent->GetGameObjectPtr()->SendMessageAny(kTransformChildrenChanged, emptyForParent);
        }
    }
    else
    {
        // The announcement above already invalidated the subtree; a silent move still must.
        SetCacheDirty();
    }
    return true;
}

void Transform::RemoveFromParent(bool notify)
{
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    // Without a game object the removal is silent, even when notify is set.
    const bool announce = notify && GetGameObjectPtr() != nullptr;
    if (announce)
        SendBeforeParentingChanged();

    TransformComList& siblings = father->m_Children;
    // The last child is dropped without a search, which keeps removing children from the end
    // cheap.
    if (!siblings.empty() && siblings.back() == this)
        siblings.pop_back();
    else
        father->ClearChild(this);

    if (announce)
    {
        SendTransformChanged(kChangeParent);
        if (GameObject* fatherGameObject = father->GetGameObjectPtr())
        {
            MessageData empty;
            fatherGameObject->SendMessageAny(kTransformChildrenChanged, empty);
        }
    }
}

// Removes the list entry only; the child's father pointer is left to the caller. A child that is
// not listed changes nothing.
void Transform::ClearChild(Transform* child)
{
    iterator it = Find(child);
    if (it != m_Children.end())
        m_Children.erase(it);
}

void Transform::ClearChildrenParentPointer()
{
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        // A listed child whose father pointer names another transform keeps that link.
        if (child != nullptr && child->m_Father == this)
            child->m_Father = nullptr;
    }
    NoteLocalValuesChanged();
}

void Transform::SetSiblingIndexInternal(int index, bool notify)
{
    if (m_Father == nullptr)
        return;
    TransformComList& siblings = m_Father->m_Children;
    // A negative index becomes a very large number and is then limited to the last place, so -1
    // means "last".
    size_t target = static_cast<size_t>(static_cast<unsigned>(index));
    const size_t count = siblings.size();
    if (target < count && siblings[target] == this)
        return;
    if (count == 0)
        return;
    // The index is the place in the final list. Moving A to 2 in A, B, C, D first leaves B, C, D
    // and then gives B, C, A, D.
    if (target > count - 1)
        target = count - 1;

    iterator it = m_Father->Find(this);
    if (it != siblings.end())
        siblings.erase(it);
    if (target > siblings.size())
        target = siblings.size();
    siblings.insert(siblings.begin() + target, TransformPtr(this));

    if (notify)
        SendTransformChanged(kChangeSiblingOrder);
}

void Transform::MoveAfter(Transform* sibling)
{
    // A null sibling means "before all others".
    if (sibling == nullptr)
    {
        SetSiblingIndexInternal(0, true);
        return;
    }
    if (m_Father == nullptr || IsChildOrSameTransform(*sibling, *this))
        return;
    TransformComList& siblings = m_Father->m_Children;
    if (siblings.size() < 2)
        return;

    // This transform is taken out before the sibling is looked up, because the erase shifts the
    // entries. Moving A after B in A, B, C goes through B, C to B, A, C. If the sibling is not in
    // this list, the transform goes to the end.
    iterator self = m_Father->Find(this);
    if (self != siblings.end())
        siblings.erase(self);
    iterator after = m_Father->Find(sibling);
    if (after == siblings.end())
        siblings.push_back(TransformPtr(this));
    else
        siblings.insert(after + 1, TransformPtr(this));

    SendTransformChanged(kChangeSiblingOrder);
}

// Snaps values within about 0.00001 of an integer: 2.000001 becomes 2, 2.999995 becomes 3. It
// works on the magnitude and restores the sign at the end, so negative values round the same way.
static float SnapNearInteger(float value)
{
    const float magnitude = std::fabs(value);
    if (magnitude >= 16777216.0f) // 2^24: every float from here on is an integer
        return value;
    if (magnitude < 1.1920929e-07f) // 2^-23
        return 0.0f;
    const float whole = std::floor(magnitude);
    const float fraction = magnitude - whole;
    float snapped = magnitude;
    if (fraction < 1e-5f)
        snapped = whole;
    else if (fraction > 0.99999f)
        snapped = whole + 1.0f;
    return value < 0.0f ? -snapped : snapped;
}

// Changes the fields directly and sends no change message.
void Transform::MakeEditorValuesLookNice()
{
    for (int i = 0; i < 3; ++i)
    {
        m_LocalPosition[i] = SnapNearInteger(m_LocalPosition[i]);
        m_LocalScale[i] = SnapNearInteger(m_LocalScale[i]);
    }
    NoteLocalValuesChanged();
}

// --- Free functions of the hierarchy ---

int GetTransformDepth(const Transform& t)
{
    int depth = 0;
    // Counts the ancestors, so a root has depth 0.
    for (const Transform* a = t.GetParent(); a != nullptr; a = a->GetParent())
        ++depth;
    return depth;
}

// Walks upwards from t, so the question is whether t lies in the subtree of candidate. The order
// of the arguments matters.
bool IsChildOrSameTransform(const Transform& t, const Transform& candidate)
{
    for (const Transform* a = &t; a != nullptr; a = a->GetParent())
    {
        if (a == &candidate)
            return true;
    }
    return false;
}

static const char* GameObjectName(const Transform& t)
{
    const GameObject* gameObject = t.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : nullptr;
}

// The given transform is tested as well as those below it, and the first match ends the walk. A
// transform without a game object cannot match, but its children are still visited. The name must
// not be null.
Transform* FindTransformInHierarchy(Transform& t, const char* name)
{
    Transform* found = nullptr;
    WalkTransformHierarchy(t, [&](Transform& transform) {
        const char* own = GameObjectName(transform);
        if (own == nullptr || std::strcmp(own, name) != 0)
            return HierarchyWalkStep::kVisitChildren;
        found = &transform;
        return HierarchyWalkStep::kStop;
    });
    return found;
}

namespace
{
// Bounds the recursion of the path searches (main thread only, like the hierarchy).
int s_PathSearchNesting = 0;
const int kMaxPathSearchNesting = 2000;

// The destructor lowers the count on every return path, so early returns in the searches cannot
// leave it raised. Both searches share the count because they call each other.
struct PathSearchNestingScope
{
    PathSearchNestingScope() { ++s_PathSearchNesting; }
    ~PathSearchNestingScope() { --s_PathSearchNesting; }
    bool TooDeep() const { return s_PathSearchNesting > kMaxPathSearchNesting; }
};
} // namespace

Transform* FindRelativeTransformWithPath(Transform& t, const char* path, bool activeOnly)
{
    PathSearchNestingScope nesting;
    if (nesting.TooDeep())
        return nullptr;
    // An empty rest means the path is used up, so a trailing slash is accepted: "A/" finds the
    // same child as "A".
    if (path == nullptr || *path == '\0')
        return &t;
    if (*path == '/')
        return FindTransformByRootedPath(path);

    // Only ".." as a whole segment goes up; a name such as "..x" falls through and is looked up as
    // a child. Going up from a root gives null.
    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == '/')
            return t.GetParent() != nullptr ? FindRelativeTransformWithPath(*t.GetParent(), path + 3, false) : nullptr;
        if (path[2] == '\0')
            return t.GetParent();
    }

    const char* separator = std::strchr(path, '/');
    const size_t segmentLength = separator != nullptr ? static_cast<size_t>(separator - path) : std::strlen(path);
    for (int i = 0; i < t.GetChildrenCount(); ++i)
    {
        Transform& child = t.GetChild(i);
        const GameObject* gameObject = child.GetGameObjectPtr();
        // The active test applies to this level only, since the recursive calls pass false.
        if (activeOnly && (gameObject == nullptr || !gameObject->IsActive()))
            continue;
        const char* name = gameObject != nullptr ? gameObject->GetName() : "";
        // Comparing the lengths first keeps "Arm" from matching a child named "Armor", and the
        // other way round.
        if (std::strlen(name) != segmentLength || std::memcmp(name, path, segmentLength) != 0)
            continue;
        if (separator == nullptr)
            return &child;
        // When the rest is not found below this child, the loop goes on to later siblings. With
        // two children named "A" of which only the second has a "B", "A/B" is still found.
        if (Transform* found = FindRelativeTransformWithPath(child, separator + 1, false))
            return found;
    }
    return nullptr;
}

namespace
{
// A game object of the active lists tried for a rooted path: its name must be the path's first
// segment, and for a rooted search its transform a root. The whole segment is compared: a name
// that is only a prefix of it ("Root" for "RootX/Child") would find a different object.
Transform* TryRootedPathCandidate(GameObject& gameObject, const char* path, bool rooted)
{
    const char* name = gameObject.GetName();
    const size_t nameLength = std::strlen(name);
    // Once the name has matched, path[nameLength] is at most the terminator, so reading it stays
    // inside the string.
    if (std::strncmp(path, name, nameLength) != 0 || (path[nameLength] != '/' && path[nameLength] != '\0'))
        return nullptr;
    Transform* transform = static_cast<Transform*>(gameObject.QueryComponentTransform());
    if (transform == nullptr || (rooted && transform->GetParent() != nullptr))
        return nullptr;
    const char* rest = path + nameLength;
    if (*rest == '/')
        ++rest;
    if (*rest == '\0')
        return transform;
    // Children directly below the candidate must be active; deeper levels are not tested.
    return FindRelativeTransformWithPath(*transform, rest, true);
}
} // namespace

Transform* FindTransformByRootedPath(const char* path)
{
    PathSearchNestingScope nesting;
    if (nesting.TooDeep() || path == nullptr)
        return nullptr;
    // A leading slash limits the search to roots. Without it, a listed game object at any depth
    // can start the path.
    const bool rooted = *path == '/';
    if (rooted)
        ++path;
    Kavri::ActiveGameObjectLists* lists = Kavri::GetActiveGameObjectLists();
    if (*path == '\0' || lists == nullptr)
        return nullptr;
    // Tagged objects are tried first, so they win when several objects match the same path.
    for (auto* list : {&lists->taggedNodes, &lists->untaggedNodes})
    {
        for (auto it = list->begin(); it != list->end(); ++it)
        {
            if (Transform* found = TryRootedPathCandidate(**it, path, rooted))
                return found;
        }
    }
    return nullptr;
}

KavriStr CalculateTransformPath(const Transform& t, const Transform* root)
{
    // Names from t upwards, then joined from the top down.
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    // The root itself is left out: for Hand below Arm below Body, root Body gives "Arm/Hand", and
    // t equal to root gives an empty path. A null root, or one that is not an ancestor, gives the
    // names from the topmost transform down.
    for (const Transform* a = &t; a != nullptr && a != root; a = a->GetParent())
        chain.push_back(a);
    KavriStr path;
    // The test runs before the decrement, so the unsigned index ends cleanly at 0 and an empty
    // chain skips the loop.
    for (size_t i = chain.size(); i-- > 0;)
    {
        const char* name = GameObjectName(*chain[i]);
        AppendPathComponent(path, name != nullptr ? name : "");
    }
    return path;
}

void AppendPathComponent(KavriStr& path, const char* name)
{
    // The separator depends on the path so far, not on the name, so an empty first name leaves no
    // leading slash.
    if (!path.empty())
        path += '/';
    path += name;
}
