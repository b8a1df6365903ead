/*
 * Keeps the settings of a joint with six configurable degrees of freedom and writes them to the
 * kit's D6 joint. Create makes the kit joint, pushes the settings through ApplyKitSettings and
 * then finalizes; most setters store a value and run that same full push again. The target setters
 * patch just their own part of the kit's drive state, while changes to world-space axes or swapped
 * bodies build the joint anew. Without a kit joint a setter only stores, and the fields reach the
 * kit at the next Create. Limits are stored as given and brought into range by ClampLimits, on a
 * consistency check or during a push.
 */
#include "Runtime/Physics/ConfigurableJoint.h"
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/JointTransfer.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/SerializationTransfer/Transfer/TransferInstantiation.h"

namespace
{
using PhysicsKit::D6Axis;
using PhysicsKit::D6Motion;

// A limit's contact distance in the kit: the given one when positive, else a share of the span;
// at least 0.2.
float ContactDistance(float given, float span)
{
    // The result has the unit of its arguments, radians for both callers here: a given 0.5 stays
    // 0.5, while 0.05 is raised to 0.2.
    float contact = given > 0 ? given : std::min(0.49f * span, 0.1f);
    return std::max(contact, 0.2f);
}

// Mode is a bit mask over the two gains, and a gain whose bit is clear goes to the kit as 0. Mode
// 1 passes the spring alone, 2 the damper alone, 3 both; the force limit is passed in every mode.
PhysicsKit::D6JointDrive KitDrive(const JointDrive& drive)
{
    PhysicsKit::D6JointDrive kit;
    kit.stiffness = (drive.mode & 1) != 0 ? drive.positionSpring : 0.0f;
    kit.damping = (drive.mode & 2) != 0 ? drive.positionDamper : 0.0f;
    kit.forceLimit = drive.maximumForce;
    return kit;
}
} // namespace

ConfigurableJoint::ConfigurableJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_TargetPosition(0, 0, 0), m_TargetRotation(0, 0, 0, 1), m_TargetVelocity(0, 0, 0),
      m_TargetAngularVelocity(0, 0, 0), m_SecondaryAxis(0, 1, 0)
{
    // The array has no initializer in the class, so it must be filled here; the limits, springs
    // and drives have their own defaults.
    std::fill(m_Motion, m_Motion + 6, int(kJointMotionFree));
}

void ConfigurableJoint::Reset()
{
    Super::Reset();
    // These values repeat the constructor's and the header's defaults, so a default changed in one
    // place must be changed in the other. Only fields are written here; nothing is pushed to the
    // kit.
    std::fill(m_Motion, m_Motion + 6, int(kJointMotionFree));
    m_LinearLimitSpring = m_AngularXLimitSpring = m_AngularYZLimitSpring = SoftJointLimitSpring();
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    std::fill(m_Drives, m_Drives + 6, JointDrive());
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0, 0, 0);
    m_TargetRotation = Quaternionf(0, 0, 0, 1);
    m_SecondaryAxis = Vector3f(0, 1, 0);
}

void ConfigurableJoint::ClampLimits()
{
    m_LinearLimit.limit = std::max(m_LinearLimit.limit, 0.0f);
    // Both ends are clamped before they are compared, so a reversed pair is put in order rather
    // than rejected: low 50 and high -20 become low -20 and high 50. Only the angles are swapped;
    // bounciness and contact distance stay with their own end.
    m_LowAngularXLimit.limit = std::clamp(m_LowAngularXLimit.limit, -180.0f, 180.0f);
    m_HighAngularXLimit.limit = std::clamp(m_HighAngularXLimit.limit, -180.0f, 180.0f);
    if (m_LowAngularXLimit.limit > m_HighAngularXLimit.limit)
        std::swap(m_LowAngularXLimit.limit, m_HighAngularXLimit.limit);
    m_AngularYLimit.limit = std::clamp(m_AngularYLimit.limit, 0.0f, 180.0f);
    m_AngularZLimit.limit = std::clamp(m_AngularZLimit.limit, 0.0f, 180.0f);
    // NaN limits (which no clamp catches) are taken as 0.
    for (SoftJointLimit* l :
         {&m_LinearLimit, &m_LowAngularXLimit, &m_HighAngularXLimit, &m_AngularYLimit, &m_AngularZLimit})
        if (std::isnan(l->limit))
            l->limit = 0;
}

void ConfigurableJoint::CheckConsistency()
{
    Super::CheckConsistency();
    ClampLimits();
}

// Gives the joint frame in world space. The anchor is always local to this object's transform,
// whereas the axes are turned by the transform only when they were not configured in world space
// already.
void ConfigurableJoint::GetWorldAnchorAndAxes(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    axis = m_Axis;
    // The negated comparison also catches a NaN axis, which a plain less-than would let through.
    // The test is on squared length: (0.003, 0, 0) gives 0.000009 and falls back to X, while
    // (0.01, 0, 0) gives 0.0001 and is kept.
    if (!(SqrMagnitude(axis) >= 9.9999997e-6f))
        axis = Vector3f(1, 0, 0);
    normal = m_SecondaryAxis;
    OrthoNormalize(&axis, &normal);
    const Transform* own = GetGameObject().QueryComponent<Transform>();
    anchor = own->TransformPoint(m_Anchor);
    if (!m_ConfiguredInWorldSpace)
    {
        axis = own->TransformDirection(axis);
        normal = own->TransformDirection(normal);
    }
}

void ConfigurableJoint::Create()
{
    // If no kit joint could be made, neither the settings nor the finalizing step may run.
    if (!CreateKitJoint(static_cast<int>(PhysicsKit::JointType::kD6)))
        return;
    ApplyKitSettings();
    // The swap is passed on only here, which is why SetSwapBodies has to go through Create.
    FinalizeCreate(m_SwapBodies);
}

// Writes the whole configuration each time, because the settings depend on each other: a zero
// limit turns a limited axis into a locked one. The lock goes only to the kit and m_Motion keeps
// its value, so raising the limit later makes the axis limited again on the next push.
void ConfigurableJoint::ApplyKitSettings()
{
    if (m_KitJoint == nullptr)
        return;
    PhysicsKit::Joint& kit = *m_KitJoint;
    const D6Axis order[6] = {D6Axis::kX, D6Axis::kY, D6Axis::kZ, D6Axis::kSwing1, D6Axis::kSwing2, D6Axis::kTwist};
    // The kit order used here puts twist last, while m_Motion holds angular X at index 3. So swing
    // 1 takes m_Motion[4], swing 2 takes m_Motion[5] and twist takes m_Motion[3]. The cast needs
    // D6Motion to number locked, limited and free as ConfigurableJointMotion does. This loop must
    // precede the limit code, or it would undo the locks set there.
    const int source[6] = {0, 1, 2, 4, 5, 3};
    for (int i = 0; i < 6; ++i)
        kit.setMotion(order[i], static_cast<D6Motion>(m_Motion[source[i]]));
    // Setters store unclamped values, so this must run before the tests against 0 below: a linear
    // limit of -5 becomes 0 and locks the limited axes.
    ClampLimits();

    // Linear limit: 0 locks the limited linear axes.
    if (m_LinearLimit.limit == 0)
    {
        // Free axes stay free. The kit's linear limit is left unwritten in this branch, since no
        // axis remains that is limited by it.
        for (int axis = 0; axis < 3; ++axis)
            if (m_Motion[axis] == kJointMotionLimited)
                kit.setMotion(static_cast<D6Axis>(axis), D6Motion::kLocked);
    }
    else
    {
        PhysicsKit::JointLinearLimit limit;
        float contact = m_LinearLimit.contactDistance > 0 ? m_LinearLimit.contactDistance : 0.01f;
        limit.contactDistance = std::max(contact, 0.2f);
        limit.restitution = std::clamp(m_LinearLimit.bounciness, 0.0f, 1.0f);
        limit.stiffness = std::max(m_LinearLimitSpring.spring, 0.0f);
        limit.damping = std::max(m_LinearLimitSpring.damper, 0.0f);
        limit.value = m_LinearLimit.limit;
        kit.setLinearLimit(limit);
    }

    // Swing cone.
    PhysicsKit::JointLimitCone cone;
    // The kit gets cone angles within 3 to 177 degrees, while the stored limits keep their own
    // values. A limit of 0 is sent as 3 degrees, about 0.052 radians, and the lock below then
    // takes the place of the cone on that axis.
    cone.yAngle = JointRadians(std::clamp(m_AngularYLimit.limit, 3.0f, 177.0f));
    cone.zAngle = JointRadians(std::clamp(m_AngularZLimit.limit, 3.0f, 177.0f));
    // One cone serves both swings, so its contact distance and bounciness come from the Y limit
    // alone, and the default is based on the narrower of the two angles.
    cone.contactDistance =
        ContactDistance(JointRadians(m_AngularYLimit.contactDistance), std::min(cone.yAngle, cone.zAngle));
    cone.restitution = std::clamp(m_AngularYLimit.bounciness, 0.0f, 1.0f);
    cone.bounceThreshold = 0.5f;
    cone.stiffness = std::max(m_AngularYZLimitSpring.spring, 0.0f);
    cone.damping = std::max(m_AngularYZLimitSpring.damper, 0.0f);
    kit.setSwingLimit(cone);
    // The stored degrees are tested because the cone angle is never below 3. Each swing locks by
    // itself: with Y at 0 and Z at 30, swing 1 is locked and swing 2 keeps its 30 degrees.
    if (m_AngularYLimit.limit == 0 && m_Motion[4] == kJointMotionLimited)
        kit.setMotion(D6Axis::kSwing1, D6Motion::kLocked);
    if (m_AngularZLimit.limit == 0 && m_Motion[5] == kJointMotionLimited)
        kit.setMotion(D6Axis::kSwing2, D6Motion::kLocked);

    // Twist pair.
    PhysicsKit::JointAngularLimitPair twist;
    twist.lower = JointRadians(std::max(m_LowAngularXLimit.limit, -177.0f));
    twist.upper = JointRadians(std::min(m_HighAngularXLimit.limit, 177.0f));
    float span = twist.upper - twist.lower;
    // The contact distance is taken from the low limit for both ends and cannot exceed the span:
    // for -45 to 45 degrees, a given 120 degrees is cut to 90, about 1.571 radians. Zero or less
    // leaves the choice to ContactDistance.
    float given = m_LowAngularXLimit.contactDistance > 0
                      ? std::clamp(JointRadians(m_LowAngularXLimit.contactDistance), 0.0f, span)
                      : 0.0f;
    twist.contactDistance = ContactDistance(given, span);
    twist.restitution = std::clamp(m_LowAngularXLimit.bounciness, 0.0f, 1.0f);
    twist.bounceThreshold = 0.5f;
    twist.stiffness = std::max(m_AngularXLimitSpring.spring, 0.0f);
    twist.damping = std::max(m_AngularXLimitSpring.damper, 0.0f);
    kit.setTwistLimit(twist);
    // Equal ends leave no room to twist, so a limited twist is locked.
    if (m_LowAngularXLimit.limit == m_HighAngularXLimit.limit && m_Motion[3] == kJointMotionLimited)
        kit.setMotion(D6Axis::kTwist, D6Motion::kLocked);

    // Drives.
    for (int i = 0; i < 3; ++i)
        kit.setDrive(static_cast<PhysicsKit::D6Drive>(i), KitDrive(m_Drives[i]));
    // Drive 5 turns all angular axes together; otherwise drive 3 handles the twist and drive 4
    // both swings.
    if (m_RotationDriveMode != 0)
    {
        kit.setDrive(PhysicsKit::D6Drive::kSlerp, KitDrive(m_Drives[5]));
    }
    else
    {
        kit.setDrive(PhysicsKit::D6Drive::kTwist, KitDrive(m_Drives[3]));
        kit.setDrive(PhysicsKit::D6Drive::kSwing, KitDrive(m_Drives[4]));
    }
    // The target rotation is normalized here because the setter stores it exactly as given.
    kit.setDrivePosition(ToKit(m_TargetPosition, NormalizeSafe(m_TargetRotation)));
    PhysicsKit::JointVelocity velocity;
    velocity.linear = ToKit(m_TargetVelocity);
    velocity.angular = ToKit(m_TargetAngularVelocity);
    kit.setDriveVelocity(velocity);

    kit.setProjectionLinearTolerance(m_ProjectionDistance);
    kit.setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    // Mode 1 turns projection on for both actors and any other value turns it off for both; the
    // tolerances are written either way.
    kit.setConstraintFlag(PhysicsKit::kConstraintProjectToActor0, m_ProjectionMode == 1);
    kit.setConstraintFlag(PhysicsKit::kConstraintProjectToActor1, m_ProjectionMode == 1);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    // The secondary axis affects only the orientation of the joint frame, so rewriting the frame
    // rotations is enough and the joint need not be rebuilt.
    if (IsActive() && m_KitJoint != nullptr)
        WriteKitFrames(kJointFrameRotations);
}

void ConfigurableJoint::SetMotion(int axis, int motion)
{
    // The check guards both the array index and the later cast to D6Motion; a refused call leaves
    // the old motion in place.
    if (axis < 0 || axis > 5 || motion < 0 || motion > 2)
    {
        ErrorStringObject("A joint motion is 0 (locked), 1 (limited) or 2 (free).", GetInstanceID());
        return;
    }
    m_Motion[axis] = motion;
    ApplyKitSettings();
}

// An index out of range returns 0, which reads the same as a locked axis.
int ConfigurableJoint::GetMotion(int axis) const { return axis >= 0 && axis < 6 ? m_Motion[axis] : 0; }

// The negative value is stored after the warning and becomes 0 only when ClampLimits next runs;
// without a kit joint the getter still returns it as given.
void ConfigurableJoint::SetLinearLimit(const SoftJointLimit& limit)
{
    if (limit.limit < 0)
        WarningStringObject("A joint's linear limit cannot be negative; 0 is used.", GetInstanceID());
    m_LinearLimit = limit;
    ApplyKitSettings();
}

// On a live joint the push may swap the ends at once. With -20 to 30, setting low to 50 gives 30
// to 50, and setting high to 80 afterwards gives 30 to 80. To move the range upwards, set the high
// end first.
void ConfigurableJoint::SetLowAngularXLimit(const SoftJointLimit& limit)
{
    m_LowAngularXLimit = limit;
    ApplyKitSettings();
}

// The same swap applies here: to move the range downwards, set the low end before this one.
void ConfigurableJoint::SetHighAngularXLimit(const SoftJointLimit& limit)
{
    m_HighAngularXLimit = limit;
    ApplyKitSettings();
}

// Bounciness and contact distance given here hold for the whole swing cone, Z included.
void ConfigurableJoint::SetAngularYLimit(const SoftJointLimit& limit)
{
    if (limit.limit < 0)
        WarningStringObject("A joint's swing limit cannot be negative; 0 is used.", GetInstanceID());
    m_AngularYLimit = limit;
    ApplyKitSettings();
}

// Only the angle of this limit reaches the kit.
void ConfigurableJoint::SetAngularZLimit(const SoftJointLimit& limit)
{
    if (limit.limit < 0)
        WarningStringObject("A joint's swing limit cannot be negative; 0 is used.", GetInstanceID());
    m_AngularZLimit = limit;
    ApplyKitSettings();
}

// A negative spring or damper is stored as given and sent to the kit as 0, as with the two angular
// springs below.
void ConfigurableJoint::SetLinearLimitSpring(const SoftJointLimitSpring& spring)
{
    m_LinearLimitSpring = spring;
    ApplyKitSettings();
}

void ConfigurableJoint::SetAngularXLimitSpring(const SoftJointLimitSpring& spring)
{
    m_AngularXLimitSpring = spring;
    ApplyKitSettings();
}

void ConfigurableJoint::SetAngularYZLimitSpring(const SoftJointLimitSpring& spring)
{
    m_AngularYZLimitSpring = spring;
    ApplyKitSettings();
}

void ConfigurableJoint::SetDrive(int index, const JointDrive& drive)
{
    // An index out of range is ignored without a message, unlike in SetMotion.
    if (index < 0 || index > 5)
        return;
    m_Drives[index] = drive;
    ApplyKitSettings();
}

// The index is clamped so that a valid reference can always be returned: -3 gives drive 0 and 9
// gives drive 5.
const JointDrive& ConfigurableJoint::GetDrive(int index) const { return m_Drives[std::clamp(index, 0, 5)]; }

void ConfigurableJoint::SetRotationDriveMode(int mode)
{
    m_RotationDriveMode = mode;
    ApplyKitSettings();
}

void ConfigurableJoint::SetProjectionMode(int mode)
{
    m_ProjectionMode = mode;
    ApplyKitSettings();
}

void ConfigurableJoint::SetProjectionDistance(float distance)
{
    m_ProjectionDistance = distance;
    ApplyKitSettings();
}

// Stored in degrees and converted during the push, so 90 reaches the kit as about 1.571.
void ConfigurableJoint::SetProjectionAngle(float degrees)
{
    m_ProjectionAngle = degrees;
    ApplyKitSettings();
}

// Reads the kit's drive pose, replaces the position and writes it back, so the target rotation is
// kept and the limits and drives are not pushed again. The same pattern serves the three setters
// below.
void ConfigurableJoint::SetTargetPosition(const Vector3f& position)
{
    m_TargetPosition = position;
    if (m_KitJoint != nullptr)
    {
        PhysicsKit::Transform pose = m_KitJoint->getDrivePosition();
        pose.p = ToKit(position);
        m_KitJoint->setDrivePosition(pose);
    }
}

void ConfigurableJoint::SetTargetRotation(const Quaternionf& rotation)
{
    m_TargetRotation = rotation;
    if (m_KitJoint != nullptr)
    {
        PhysicsKit::Transform pose = m_KitJoint->getDrivePosition();
        pose.q = ToKit(rotation);
        m_KitJoint->setDrivePosition(pose);
    }
}

void ConfigurableJoint::SetTargetVelocity(const Vector3f& velocity)
{
    m_TargetVelocity = velocity;
    if (m_KitJoint != nullptr)
    {
        PhysicsKit::JointVelocity v = m_KitJoint->getD6DriveVelocity();
        v.linear = ToKit(velocity);
        m_KitJoint->setDriveVelocity(v);
    }
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    m_TargetAngularVelocity = velocity;
    if (m_KitJoint != nullptr)
    {
        PhysicsKit::JointVelocity v = m_KitJoint->getD6DriveVelocity();
        v.angular = ToKit(velocity);
        m_KitJoint->setDriveVelocity(v);
    }
}

// The flag decides how the frame axes are computed, so an active joint is built again; an inactive
// one uses the new value at its next Create.
void ConfigurableJoint::SetConfiguredInWorldSpace(bool value)
{
    m_ConfiguredInWorldSpace = value;
    if (IsActive())
        Create();
}

void ConfigurableJoint::SetSwapBodies(bool value)
{
    m_SwapBodies = value;
    if (IsActive())
        Create();
}

template<class TransferFunction> void JointDrive::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(mode, "mode");
    transfer.Transfer(positionSpring, "positionSpring");
    transfer.Transfer(positionDamper, "positionDamper");
    transfer.Transfer(maximumForce, "maximumForce");
    // A version-1 position drive had no force limit of its own.
    if (transfer.IsOldVersion(1) && mode == 1)
        maximumForce = kJointUnbreakable;
}
INSTANTIATE_TEMPLATE_TRANSFER(JointDrive)

template<class TransferFunction> void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TransferHead(transfer, true, true);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    // The names tie each array index to its axis, and ApplyKitSettings and SetMotion rely on the
    // same numbering.
    transfer.Transfer(m_Motion[0], "m_XMotion");
    transfer.Transfer(m_Motion[1], "m_YMotion");
    transfer.Transfer(m_Motion[2], "m_ZMotion");
    transfer.Transfer(m_Motion[3], "m_AngularXMotion");
    transfer.Transfer(m_Motion[4], "m_AngularYMotion");
    transfer.Transfer(m_Motion[5], "m_AngularZMotion");
    if (transfer.IsOldVersion(1))
    {
        // Version 1 kept a spring inside every limit: the linear limit's becomes the linear
        // spring, and the angular X pair and the Y/Z pair each share the stiffer spring and
        // damper of the pair.
        OldSoftJointLimit linear, lowX, highX, angularY, angularZ;
        // Read into temporaries of the old layout, and all before converting, because each shared
        // angular spring needs both limits of its pair.
        transfer.Transfer(linear, "m_LinearLimit");
        transfer.Transfer(lowX, "m_LowAngularXLimit");
        transfer.Transfer(highX, "m_HighAngularXLimit");
        transfer.Transfer(angularY, "m_AngularYLimit");
        transfer.Transfer(angularZ, "m_AngularZLimit");
        // The linear limit has no partner, so it is passed twice and the result is its own spring
        // and damper.
        m_LinearLimitSpring = SharedLimitSpring(linear, linear);
        m_LinearLimit = CurrentLimit(linear);
        m_AngularXLimitSpring = SharedLimitSpring(lowX, highX);
        m_LowAngularXLimit = CurrentLimit(lowX);
        m_HighAngularXLimit = CurrentLimit(highX);
        m_AngularYZLimitSpring = SharedLimitSpring(angularY, angularZ);
        m_AngularYLimit = CurrentLimit(angularY);
        m_AngularZLimit = CurrentLimit(angularZ);
    }
    else
    {
        transfer.Transfer(m_LinearLimitSpring, "m_LinearLimitSpring");
        transfer.Transfer(m_LinearLimit, "m_LinearLimit");
        transfer.Transfer(m_AngularXLimitSpring, "m_AngularXLimitSpring");
        transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
        transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
        transfer.Transfer(m_AngularYZLimitSpring, "m_AngularYZLimitSpring");
        transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
        transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    }
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_Drives[0], "m_XDrive");
    transfer.Transfer(m_Drives[1], "m_YDrive");
    transfer.Transfer(m_Drives[2], "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    // Indexes 3 to 5 must match the drives chosen by the rotation drive mode in ApplyKitSettings.
    transfer.Transfer(m_Drives[3], "m_AngularXDrive");
    transfer.Transfer(m_Drives[4], "m_AngularYZDrive");
    transfer.Transfer(m_Drives[5], "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    transfer.Align();
    TransferTail(transfer);
}

IMPLEMENT_REGISTER_CLASS(ConfigurableJoint)
IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)
