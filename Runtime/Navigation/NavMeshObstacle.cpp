/*
 * Tracks one obstacle's shape settings and decides when it counts as moving and when its carving
 * shape has a new version. Shape edits and transform messages set bits in m_ChangeFlags, and no
 * comparison happens until UpdateMovingState runs. That call asks HasMoved to measure the live
 * transform against the last snapshot; TakeSnapshot then stores the new pose and clears the bits.
 * GetCarveShape works apart from this, from the live transform and the current extents.
 */
#include "Runtime/Navigation/NavMeshObstacle.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Navigation/NavMeshLocalBounds.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "External/NavigationKit/ObstacleShape.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
constexpr float kMinExtent = 1e-5f;
constexpr float kLargestStoredSize = 1e6f;
// The value of 0.1f widened to double, so the product in UpdateMovingState is formed in double and
// rounded to float once.
constexpr double kStillFraction = 0.10000000149011612;
constexpr uint32_t kSupportsVelocityMessages = 32;

void HandleObstacleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<NavMeshObstacle*>(receiver)->OnTransformChanged(data.GetInt());
}

void HandleObstacleVelocityChange(Object* receiver, int, MessageData& data)
{
    // The payload is reinterpreted as the address of a Vector3f, so a message of another type or
    // with no data must be dropped here.
    if (data.type == kVelocityChangeMessageParameter && data.data != 0)
        static_cast<NavMeshObstacle*>(receiver)->OnDidVelocityChange(*reinterpret_cast<const Vector3f*>(data.data));
}

// A NaN compares false and therefore also yields least.
float AtLeast(float value, float least) { return value > least ? value : least; }

// Rounds to the nearest multiple of 0.001.
float Quantize(float v) { return std::floor(v / 0.001f + 0.5f) * 0.001f; }
Vector3f Quantize(const Vector3f& v) { return Vector3f(Quantize(v.x), Quantize(v.y), Quantize(v.z)); }

Vector3f AbsScale(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

// Angle in radians between two unit quaternions. A quarter turn gives a dot of 0.7071, whose arc
// cosine 0.7854 doubles to 1.5708.
float AngleBetween(const Quaternionf& a, const Quaternionf& b)
{
    // q and -q are the same rotation; without the absolute value such a pair would measure as a
    // full turn.
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // Rounding can push the dot just above 1, where acos would return NaN.
    return 2.0f * std::acos(std::min(dot, 1.0f));
}
} // namespace

// Extents are half sizes, so the default box is 1 x 2 x 1. The settings bit starts set, which
// makes the first UpdateMovingState take a snapshot and raise the version from 0 to 1. A manager
// index of -1 means not registered.
NavMeshObstacle::NavMeshObstacle(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ManagerIndex(-1), m_Shape(kBox), m_Center(0, 0, 0), m_Extents(0.5f, 1.0f, 0.5f),
      m_Carve(false), m_CarveOnlyStationary(true), m_MoveThreshold(0.1f), m_TimeToStationary(0.5f), m_Velocity(0, 0, 0),
      m_SnapshotPosition(0, 0, 0), m_SnapshotRotation(Quaternionf::identity()), m_SnapshotScale(1, 1, 1),
      m_SnapshotExtentSq(0.0f), m_ChangeFlags(kSettingsChanged), m_Moving(0), m_StationaryTime(0.0f),
      m_CarvingVersion(0)
{
}

void NavMeshObstacle::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(NavMeshObstacle), kTransformChanged,
                                              &HandleObstacleTransformChanged, kIntMessageParameter);
    Kavri::GameObject::RegisterMessageHandler(ClassID(NavMeshObstacle), kDidVelocityChange,
                                              &HandleObstacleVelocityChange, kVelocityChangeMessageParameter);
}

uint32_t NavMeshObstacle::CalculateSupportedMessages() { return kSupportsVelocityMessages; }

void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    m_Shape = kBox;
    m_Center = Vector3f(0, 0, 0);
    m_TimeToStationary = 0.5f;
    m_MoveThreshold = 0.1f;
    m_Carve = false;
    m_CarveOnlyStationary = true;
}

void NavMeshObstacle::SmartReset()
{
    Super::SmartReset();
    FitExtents();
}

void NavMeshObstacle::CheckConsistency()
{
    // Numbers no carving or avoidance can use are replaced, with one warning naming the obstacle
    // and the field: not finite, or a centre or size beyond 1e6.
    const auto checked = [this](const char* field, float value, float replacement) {
        return CheckLoadedFloat(*this, field, value, -kLargestStoredSize, kLargestStoredSize, replacement);
    };
    m_Center = Vector3f(checked("center.x", m_Center.x, 0.0f), checked("center.y", m_Center.y, 0.0f),
                        checked("center.z", m_Center.z, 0.0f));
    m_Extents = Vector3f(checked("extents.x", m_Extents.x, 0.5f), checked("extents.y", m_Extents.y, 1.0f),
                         checked("extents.z", m_Extents.z, 0.5f));
    m_MoveThreshold = checked("moveThreshold", m_MoveThreshold, 0.1f);
    m_TimeToStationary = checked("timeToStationary", m_TimeToStationary, 0.5f);
    // An unknown stored number becomes a capsule, so the shape code after loading has two cases to
    // handle.
    if (m_Shape != kBox)
        m_Shape = kCapsule;
    // The range check above lets negative numbers through, so the lower limits come second: an
    // extent of -3 passes it and ends here as 1e-5.
    m_Extents =
        Vector3f(AtLeast(m_Extents.x, kMinExtent), AtLeast(m_Extents.y, kMinExtent), AtLeast(m_Extents.z, kMinExtent));
    m_MoveThreshold = AtLeast(m_MoveThreshold, 0.0f);
    m_TimeToStationary = AtLeast(m_TimeToStationary, 0.0f);
}

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_ChangeFlags |= kSettingsChanged;
}

void NavMeshObstacle::AddToManager()
{
    // The -1 test keeps a second call from registering the obstacle twice; RemoveFromManager has
    // the opposite test.
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_ManagerIndex == -1)
        manager->RegisterObstacle(*this, m_ManagerIndex);
    m_ChangeFlags |= kSettingsChanged;
}

void NavMeshObstacle::RemoveFromManager()
{
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterObstacle(m_ManagerIndex);
}

// Switching the shape refits it, which replaces the centre and extents. A caller that wants its
// own size must set the shape first and the size afterwards.
void NavMeshObstacle::SetShape(int shape)
{
    if (shape == m_Shape)
        return;
    m_Shape = shape;
    FitExtents();
    m_ChangeFlags |= kSettingsChanged;
}

void NavMeshObstacle::SetCenter(const Vector3f& center)
{
    m_Center = center;
    m_ChangeFlags |= kSettingsChanged;
}

void NavMeshObstacle::SetSize(const Vector3f& size)
{
    m_Extents = size * 0.5f;
    m_ChangeFlags |= kSettingsChanged;
}

// The radius goes into both x and z, for a box as well, while the half height in y is kept.
void NavMeshObstacle::SetRadius(float radius)
{
    const float r = AtLeast(radius, kMinExtent);
    m_Extents = Vector3f(r, m_Extents.y, r);
    m_ChangeFlags |= kSettingsChanged;
}

void NavMeshObstacle::SetHeight(float height)
{
    m_Extents.y = AtLeast(height, kMinExtent) * 0.5f;
    m_ChangeFlags |= kSettingsChanged;
}

void NavMeshObstacle::SetCarving(bool carve)
{
    // Returning early on an unchanged value avoids a needless new carving version at the next
    // update.
    if (carve == m_Carve)
        return;
    m_Carve = carve;
    m_ChangeFlags |= kSettingsChanged;
}

void NavMeshObstacle::SetCarveOnlyStationary(bool value)
{
    if (value == m_CarveOnlyStationary)
        return;
    m_CarveOnlyStationary = value;
    m_ChangeFlags |= kSettingsChanged;
}

void NavMeshObstacle::FitExtents()
{
    AABB bounds;
    const bool hasBounds = GetGameObjectPtr() != nullptr && NavMeshLocalBounds(GetGameObject(), bounds);
    if (m_Shape == kBox)
    {
        // Bounds are rounded to 0.001: 0.12345 becomes floor(123.45 + 0.5) * 0.001 = 0.123.
        m_Center = hasBounds ? Quantize(bounds.m_Center) : Vector3f(0, 0, 0);
        // Without bounds a box becomes a unit cube, unlike the 1 x 2 x 1 box of the constructor
        // and Reset.
        m_Extents = hasBounds ? Quantize(bounds.m_Extent) : Vector3f(0.5f, 0.5f, 0.5f);
    }
    else if (m_Shape == kCapsule)
    {
        if (hasBounds)
        {
            m_Center = Quantize(bounds.m_Center);
            // One radius has to cover both horizontal directions, so the larger wins: half sizes
            // (0.3, 1, 0.5) give extents (0.5, 1, 0.5).
            const float r = Quantize(std::max(Quantize(bounds.m_Extent.x), Quantize(bounds.m_Extent.z)));
            m_Extents = Vector3f(r, Quantize(Quantize(bounds.m_Extent.y)), r);
        }
        else
        {
            m_Center = Vector3f(0, 0, 0);
            m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
        }
    }
    else
    {
        ErrorStringObject("Unknown NavMeshObstacle shape", GetInstanceID());
        return;
    }
    m_ChangeFlags |= kSettingsChanged;
}

Transform* NavMeshObstacle::GetTransformPtr() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
}

// Half sizes in world units. The scale is taken absolute so that mirroring can't turn an extent
// negative. A capsule stays round by using the larger horizontal scale: radius 0.5 under scale (2,
// 1, 3) becomes 1.5.
Vector3f NavMeshObstacle::GetScaledExtents() const
{
    const Transform* transform = GetTransformPtr();
    const Vector3f s = transform != nullptr ? AbsScale(transform->GetWorldScaleLossy()) : Vector3f(1, 1, 1);
    if (m_Shape == kBox)
        return Vector3f(m_Extents.x * s.x, m_Extents.y * s.y, m_Extents.z * s.z);
    const float r = m_Extents.x * std::max(s.x, s.z);
    return Vector3f(r, m_Extents.y * s.y, r);
}

void NavMeshObstacle::GetWorldCenterAndAxes(Vector3f& center, Vector3f axes[3]) const
{
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
    {
        center = m_Center;
        axes[0] = Vector3f(1, 0, 0);
        axes[1] = Vector3f(0, 1, 0);
        axes[2] = Vector3f(0, 0, 1);
        return;
    }
    center = transform->TransformPoint(m_Center);
    // The axes come from the rotation alone and keep unit length; scale reaches the carve shape
    // through GetScaledExtents instead.
    Matrix3x3f rotation;
    QuaternionToMatrix(transform->GetRotation(), rotation);
    for (int i = 0; i < 3; ++i)
        axes[i] = rotation.GetColumn(i);
}

void NavMeshObstacle::GetCarveShape(CarveShape& shape) const
{
    shape.shape = m_Shape;
    shape.extents = GetScaledExtents();
    Vector3f axes[3];
    GetWorldCenterAndAxes(shape.center, axes);
    shape.axisX = axes[0];
    shape.axisY = axes[1];
    shape.axisZ = axes[2];
    // A box needs all three axes for its world bounds, whereas a capsule is round about its Y axis
    // and needs just that one.
    const Vector3f half = m_Shape == kBox ? BoxHalfSize(shape.extents, axes[0], axes[1], axes[2])
                                          : CapsuleHalfSize(shape.extents, axes[1]);
    shape.boundsMin = shape.center - half;
    shape.boundsMax = shape.center + half;
}

// Clears every change bit, so call it only after the bits have been read. Without a transform the
// old pose stays, yet the bits are still cleared.
void NavMeshObstacle::TakeSnapshot()
{
    if (const Transform* transform = GetTransformPtr())
    {
        m_SnapshotPosition = transform->GetPosition();
        m_SnapshotRotation = transform->GetRotation();
        m_SnapshotScale = transform->GetWorldScaleLossy();
    }
    // Squared length of the scaled half sizes, which HasMoved uses as the obstacle's size: (0.5,
    // 1, 0.5) at scale 1 gives 1.5.
    m_SnapshotExtentSq = SqrMagnitude(GetScaledExtents());
    m_ChangeFlags = 0;
}

// Compares squares to avoid roots. A false answer leaves bits and snapshot alone, so slow drift
// adds up: at 0.04 per frame and threshold 0.1, the third frame reports movement at 0.12.
bool NavMeshObstacle::HasMoved(float threshold) const
{
    const float thresholdSqr = threshold * threshold;
    if (m_ChangeFlags == 0)
        return false;
    if (m_ChangeFlags & kSettingsChanged)
        return true;
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return false;
    if ((m_ChangeFlags & 1) && SqrMagnitude(transform->GetPosition() - m_SnapshotPosition) > thresholdSqr)
        return true;
    if (m_ChangeFlags & 2)
    {
        const float angle = AngleBetween(m_SnapshotRotation, transform->GetRotation());
        // Weighs the turn by size, so larger obstacles react to smaller angles. With scale (1, 1,
        // 1), squared extent 1.5 and threshold 0.1, 3 * 1.5 * angle² must exceed 0.01, which is
        // about 0.047 radians or 2.7 degrees.
        if (SqrMagnitude(m_SnapshotScale) * m_SnapshotExtentSq * angle * angle > thresholdSqr)
            return true;
    }
    if ((m_ChangeFlags & 4) &&
        SqrMagnitude(m_SnapshotScale - transform->GetWorldScaleLossy()) * m_SnapshotExtentSq > thresholdSqr)
        return true;
    return false;
}

// Switches between resting and moving with two thresholds, so that jitter doesn't flip the state.
// For a move threshold of 0.1, a resting obstacle starts moving beyond 0.1, and a moving one must
// stay within 0.01 of its snapshot to come to rest. Both have a floor of 1e-5.
void NavMeshObstacle::UpdateMovingState(float dt)
{
    const float move = m_MoveThreshold > kMinExtent ? m_MoveThreshold : kMinExtent;
    const float stillThreshold = float(kStillFraction * double(m_MoveThreshold));
    const float still = stillThreshold > kMinExtent ? stillThreshold : kMinExtent;
    // Handled first: the snapshot clears the bits, so the HasMoved calls below return false and
    // the same change can't raise the version twice.
    if (m_ChangeFlags & kSettingsChanged)
    {
        ++m_CarvingVersion;
        TakeSnapshot();
    }
    // In this mode the obstacle never counts as moving; each shift past the threshold gives a new
    // version at once.
    if (!m_CarveOnlyStationary)
    {
        if (HasMoved(move))
        {
            ++m_CarvingVersion;
            TakeSnapshot();
        }
        m_StationaryTime = 0.0f;
        m_Moving = 0;
        return;
    }
    if (!m_Moving)
    {
        if (HasMoved(move))
        {
            ++m_CarvingVersion;
            m_Moving = 1;
            m_StationaryTime = 0.0f;
            TakeSnapshot();
        }
        return;
    }
    // The snapshot follows the moving obstacle, so stillness is measured from its latest pose and
    // the timer restarts. The version stays, having been raised when movement began.
    if (HasMoved(still))
    {
        m_StationaryTime = 0.0f;
        TakeSnapshot();
        return;
    }
    m_StationaryTime += dt;
    // The comparison is strict: with a time of 0.5 and steps of 0.25, the second still frame
    // reaches 0.5 and the third ends the movement.
    if (m_StationaryTime > m_TimeToStationary)
    {
        ++m_CarvingVersion;
        m_Moving = 0;
    }
}

void NavMeshObstacle::OnTransformChanged(int flags)
{
    if (flags & 1)
        m_ChangeFlags |= 1;
    if (flags & 2)
        m_ChangeFlags |= 2;
    // The message's scale bit is 8, which in m_ChangeFlags means settings changed. Copying the
    // flags unmapped would turn each scale change into a forced new version.
    if (flags & 8)
        m_ChangeFlags |= 4;
}

template<class TransferFunction> void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Shape, "m_Shape");
    transfer.Transfer(m_Extents, "m_Extents");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
    transfer.Transfer(m_CarveOnlyStationary, "m_CarveOnlyStationary");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_TimeToStationary, "m_TimeToStationary");
    // The oldest layout stored a radius and a full height. Radius 0.5 and height 2 become extents
    // (0.5, 1, 0.5), and the centre rises to y = 1, which puts the base at the object's origin.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        float radius = 0.5f, height = 2.0f;
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
        m_Extents = Vector3f(radius, height * 0.5f, radius);
        m_Center.y = m_Extents.y;
        m_Shape = kCapsule;
        m_CarveOnlyStationary = false;
    }
    else if (transfer.IsVersionSmallerOrEqual(2))
    {
        Vector3f size(1, 2, 1);
        transfer.Transfer(size, "m_Size");
        if (m_Shape == kCapsule)
        {
            // For a capsule the stored x and z are already radii, so only y is halved: (0.5, 2,
            // 0.5) becomes (0.5, 1, 0.5). A box halves all three.
            m_Extents = Vector3f(size.x, size.y * 0.5f, size.z);
            m_Center.y = m_Extents.y;
        }
        else
            m_Extents = size * 0.5f;
        m_CarveOnlyStationary = false;
    }
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(NavMeshObstacle)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)
