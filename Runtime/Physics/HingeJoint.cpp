/*
 * Builds a hinge from one of two kit joints, revolute or D6, and translates limits, motor and
 * spring into its terms. Create picks the kind from m_UseSpring, applies the enabled settings
 * through the same setters that callers use, and ends with FinalizeCreate. The setters also store
 * their values while there is no kit joint, for a later Create to apply. Motor and spring exclude
 * each other: while one is on, turning on or configuring the other is ignored.
 */
#include "Runtime/Physics/HingeJoint.h"
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Physics/JointTransfer.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/SerializationTransfer/Transfer/TransferInstantiation.h"

namespace
{
using PhysicsKit::D6Axis;
using PhysicsKit::D6Motion;

Quaternionf KitRotation(const PhysicsKit::RigidActor* actor)
{
    // A null actor stands for the world, which has the identity rotation.
    if (actor == nullptr)
        return Quaternionf(0, 0, 0, 1);
    PhysicsKit::Quat q = actor->getGlobalPose().q;
    return Quaternionf(q.x, q.y, q.z, q.w);
}

Vector3f KitAngularVelocity(const PhysicsKit::RigidActor* actor)
{
    // The type check makes the cast below valid; the world and actors that are not dynamic count
    // as still.
    if (actor == nullptr || actor->getType() != PhysicsKit::ActorType::kRigidDynamic)
        return Vector3f(0, 0, 0);
    return FromKit(static_cast<const PhysicsKit::RigidDynamic*>(actor)->getAngularVelocity());
}
} // namespace

HingeJoint::HingeJoint(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

bool HingeJoint::KitIsD6() const
{
    return m_KitJoint != nullptr && m_KitJoint->getType() == PhysicsKit::JointType::kD6;
}

void HingeJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_Spring.targetPosition = std::clamp(m_Spring.targetPosition, -180.0f, 180.0f);
}

void HingeJoint::Create()
{
    // The setters never let both be on, but Transfer writes the flags directly, so loaded data
    // can. Such a hinge gets no kit joint.
    if (m_UseMotor && m_UseSpring)
    {
        ReleaseKitJoint();
        return;
    }
    // CreateKitJoint keeps a joint that already exists, so one of the wrong kind has to go first.
    if (m_KitJoint != nullptr && KitIsD6() != m_UseSpring)
        ReleaseKitJoint();
    // Read before CreateKitJoint fills the pointer: only a new D6 joint needs its other five axes
    // locked to leave twist as the hinge.
    bool made = m_KitJoint == nullptr;
    if (!CreateKitJoint(static_cast<int>(m_UseSpring ? PhysicsKit::JointType::kD6 : PhysicsKit::JointType::kRevolute)))
        return;
    if (made && m_UseSpring)
    {
        for (D6Axis axis : {D6Axis::kX, D6Axis::kY, D6Axis::kZ, D6Axis::kSwing1, D6Axis::kSwing2})
            m_KitJoint->setMotion(axis, D6Motion::kLocked);
        m_KitJoint->setMotion(D6Axis::kTwist, m_UseLimits ? D6Motion::kLimited : D6Motion::kFree);
    }
    if (m_UseLimits)
    {
        SetUseLimits(true);
        SetLimits(m_Limits);
    }
    if (m_UseMotor)
    {
        m_KitJoint->setRevoluteJointFlag(PhysicsKit::kRevoluteDriveEnabled, true);
        SetMotor(m_Motor);
    }
    if (m_UseSpring)
        SetSpring(m_Spring);
    FinalizeCreate(false);
}

void HingeJoint::SetUseLimits(bool value)
{
    WakeBodies();
    m_UseLimits = value;
    if (m_KitJoint == nullptr)
        return;
    if (KitIsD6())
        m_KitJoint->setMotion(D6Axis::kTwist, value ? D6Motion::kLimited : D6Motion::kFree);
    else
        m_KitJoint->setRevoluteJointFlag(PhysicsKit::kRevoluteLimitEnabled, value);
}

void HingeJoint::SetUseMotor(bool value)
{
    WakeBodies();
    if (value && m_UseSpring)
        return;
    m_UseMotor = value;
    if (m_KitJoint != nullptr && !KitIsD6())
        m_KitJoint->setRevoluteJointFlag(PhysicsKit::kRevoluteDriveEnabled, value);
}

void HingeJoint::SetUseSpring(bool value)
{
    WakeBodies();
    if (value && m_UseMotor)
        return;
    m_UseSpring = value;
    // The kind cannot change in place, so Create releases the old joint and builds the other one.
    if (m_KitJoint != nullptr && KitIsD6() != value)
        Create();
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    WakeBodies();
    bool wasUsed = m_UseLimits;
    m_Limits = limits;
    if (!wasUsed)
        SetUseLimits(true);
    if (m_KitJoint == nullptr)
        return;
    float lo = std::clamp(limits.min, -177.0f, 177.0f);
    float hi = std::clamp(limits.max, -177.0f, 177.0f);
    PhysicsKit::JointAngularLimitPair pair;
    // The kit's angle runs opposite to the hinge's, so the ends are negated and trade places: min
    // -30 and max 90 become upper 0.524 and lower -1.571 radians.
    pair.upper = JointRadians(-lo);
    pair.lower = JointRadians(-hi);
    // A minimum above the maximum (or NaN) is no range: the limit holds at the minimum.
    if (!(pair.lower <= pair.upper))
        pair.lower = pair.upper;
    float span = pair.upper - pair.lower;
    float contact = m_Limits.contactDistance > 0 ? std::clamp(JointRadians(m_Limits.contactDistance), 0.0f, span)
                                                 : std::min(span * 0.49f, 0.1f);
    pair.contactDistance = std::max(contact, 0.2f);
    pair.bounceThreshold = 0.5f;
    if (KitIsD6())
    {
        // An earlier call may have left the axis locked, so it is limited again first; equal ends
        // leave no range and lock it.
        m_KitJoint->setMotion(D6Axis::kTwist, D6Motion::kLimited);
        m_KitJoint->setTwistLimit(pair);
        if (m_Limits.min == m_Limits.max)
            m_KitJoint->setMotion(D6Axis::kTwist, D6Motion::kLocked);
    }
    else
    {
        m_KitJoint->setLimit(pair);
    }
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    WakeBodies();
    if (m_UseSpring)
        return;
    if (!m_UseMotor)
    {
        m_UseMotor = true;
        if (m_KitJoint != nullptr)
            m_KitJoint->setRevoluteJointFlag(PhysicsKit::kRevoluteDriveEnabled, true);
    }
    m_Motor = motor;
    if (m_KitJoint == nullptr || KitIsD6())
        return;
    m_KitJoint->setDriveVelocity(JointRadians(motor.targetVelocity));
    m_KitJoint->setDriveForceLimit(motor.force);
    m_KitJoint->setRevoluteJointFlag(PhysicsKit::kRevoluteDriveFreeSpin, motor.freeSpin != 0);
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    WakeBodies();
    if (m_UseMotor)
        return;
    if (!m_UseSpring)
    {
        m_UseSpring = true;
        // Create calls back into SetSpring with the old m_Spring, but m_UseSpring is already true,
        // so this branch is not entered twice. The new values are stored and applied below.
        if (m_KitJoint != nullptr && !KitIsD6())
            Create();
    }
    m_Spring = spring;
    if (m_KitJoint == nullptr || !KitIsD6())
        return;
    PhysicsKit::D6JointDrive drive;
    drive.stiffness = spring.spring;
    drive.damping = spring.damper;
    drive.forceLimit = kJointUnbreakable;
    m_KitJoint->setDrive(PhysicsKit::D6Drive::kTwist, drive);
    // A quaternion holds half the angle: a target of 90 degrees gives half = 0.785, so x and w are
    // both 0.707, a quarter turn about the x axis.
    float half = JointRadians(spring.targetPosition) * 0.5f;
    m_KitJoint->setDrivePosition(
        PhysicsKit::Transform(PhysicsKit::Vec3(), PhysicsKit::Quat(std::sin(half), 0, 0, std::cos(half))));
}

// Splits the actors' relative rotation into an axis and an angle, then takes the sign from the
// side of the hinge axis on which that axis lies. Actor 0 is the own body, because Create never
// swaps. If it has turned 30 degrees about the hinge axis against the world, r.w is 0.966 and
// length 0.259, so the result is -30.
float HingeJoint::GetAngle() const
{
    if (m_KitJoint == nullptr)
        return 0;
    PhysicsKit::RigidActor *a0 = nullptr, *a1 = nullptr;
    m_KitJoint->getActors(a0, a1);
    Quaternionf q0 = KitRotation(a0), q1 = KitRotation(a1);
    Vector3f h = RotateVectorByQuat(q0, m_Axis);
    Quaternionf r = q0 * Conjugate(q1);
    Vector3f v(r.x, r.y, r.z);
    float length2 = SqrMagnitude(v);
    // Without a measurable turn there is no axis, and v / length would divide by almost zero.
    if (length2 < 1e-16f)
        return 0;
    float length = std::sqrt(length2);
    float angle = std::fabs(r.w) < 1e-8f ? 3.1415927f : 2.0f * std::atan2(length, r.w);
    float degrees = angle * 180.0f / 3.1415927f;
    return Dot(v / length, h) > 0 ? -degrees : degrees;
}

float HingeJoint::GetVelocity() const
{
    if (m_KitJoint == nullptr)
        return 0;
    PhysicsKit::RigidActor *a0 = nullptr, *a1 = nullptr;
    m_KitJoint->getActors(a0, a1);
    Vector3f h = RotateVectorByQuat(KitRotation(a0), m_Axis);
    // Actor 1 minus actor 0 gives the same sign as GetAngle: an own body spinning at 2 radians per
    // second about a unit axis against the world reads as about -114.6.
    return Dot(KitAngularVelocity(a1) - KitAngularVelocity(a0), h) * 180.0f / 3.1415927f;
}

template<class TransferFunction> void JointMotor::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetVelocity, "targetVelocity", kMetaStoredHint);
    transfer.Transfer(force, "force");
    transfer.Transfer(freeSpin, "freeSpin", static_cast<TransferMetaFlags>(256));
}
INSTANTIATE_TEMPLATE_TRANSFER(JointMotor)

template<class TransferFunction> void JointLimits::Transfer(TransferFunction& transfer)
{
    // This order differs from the order of the struct's fields, and reserved0 and reserved1 are
    // not transferred.
    transfer.Transfer(min, "min");
    transfer.Transfer(max, "max");
    transfer.Transfer(minBounce, "minBounce");
    transfer.Transfer(maxBounce, "maxBounce");
    transfer.Transfer(contactDistance, "contactDistance");
}
INSTANTIATE_TEMPLATE_TRANSFER(JointLimits)

template<class TransferFunction> void HingeJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, true, true);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    // Align follows each bool so that the next value starts on a boundary.
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferTail(transfer);
}

IMPLEMENT_REGISTER_CLASS(HingeJoint)
IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)
