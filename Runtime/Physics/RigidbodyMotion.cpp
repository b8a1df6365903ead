// Rigidbody velocities, poses, kinematic targets and forces.
#include <cmath>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Reads and changes the motion of the kit actor: velocities, poses, kinematic targets, forces and
// sleep. Setters drop their input when there is no actor, and log and refuse vectors that are not
// finite or rotations whose length is 0.01 or more away from 1. Kinematic bodies are moved through
// a target that the position and rotation calls build up together, other bodies through their
// global pose. Forces and torques reach only non-kinematic bodies in the scene; the relative
// variants turn the vector into world space and hand it on.
bool IsUnitRotation(const Quaternionf& q)
{
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    return std::fabs(Magnitude(q) - 1.0f) < 0.01f;
}

// The kit mode and the vector it takes for a managed force mode (forces: velocity change and
// acceleration are scaled by the mass; torques keep their own modes).
PhysicsKit::ForceMode KitForceMode(int mode, float mass, Vector3f& vector)
{
    // With mass 2, a velocity change of (3, 0, 0) becomes an impulse of (6, 0, 0). An unknown mode
    // counts as a plain force and leaves the vector as it is.
    switch (mode)
    {
        case kForceModeImpulse: return PhysicsKit::ForceMode::kImpulse;
        case kForceModeVelocityChange: vector = vector * mass; return PhysicsKit::ForceMode::kImpulse;
        case kForceModeAcceleration: vector = vector * mass; return PhysicsKit::ForceMode::kForce;
        default: return PhysicsKit::ForceMode::kForce;
    }
}

PhysicsKit::ForceMode KitTorqueMode(int mode)
{
    // Nothing is scaled here: how a torque turns a body depends on its inertia, not its mass, so
    // the kit has to apply these modes itself.
    switch (mode)
    {
        case kForceModeImpulse: return PhysicsKit::ForceMode::kImpulse;
        case kForceModeVelocityChange: return PhysicsKit::ForceMode::kVelocityChange;
        case kForceModeAcceleration: return PhysicsKit::ForceMode::kAcceleration;
        default: return PhysicsKit::ForceMode::kForce;
    }
}
} // namespace

bool Rigidbody::CheckFinite(const Vector3f& value, const char* what) const
{
    // Callers test the actor before calling this, so a body without one drops a bad value without
    // logging it.
    if (std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z))
        return true;
    ErrorStringObject(Format("Rigidbody.%s assign attempt for '%s' is not valid. Input %s is { %f, %f, %f }.", what,
                             GetName(), what, value.x, value.y, value.z),
                      GetInstanceID());
    return false;
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getLinearVelocity()) : Vector3f(0, 0, 0);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr && CheckFinite(velocity, "velocity"))
        m_Actor->setLinearVelocity(ToKit(velocity), m_InScene);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getAngularVelocity()) : Vector3f(0, 0, 0);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr && CheckFinite(velocity, "angularVelocity"))
        m_Actor->setAngularVelocity(ToKit(velocity), m_InScene);
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().p) : Vector3f(0, 0, 0);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().q) : Quaternionf(0, 0, 0, 1);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr || !CheckFinite(position, "position"))
        return;
    PhysicsKit::Transform pose = m_Actor->getGlobalPose();
    pose.p = ToKit(position);
    // The target has to move along with the pose, or a target set earlier would still hold the old
    // position. Out of the scene the target call does nothing and only the pose below changes.
    if (m_IsKinematic)
    {
        SetKinematicTargetPosition(position);
        m_SkipPoseWriteBack = false;
    }
    else
        SuspendInterpolation();
    m_Actor->setGlobalPose(pose, m_InScene);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (!IsUnitRotation(rotation))
    {
        ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    PhysicsKit::Transform pose = m_Actor->getGlobalPose();
    pose.q = ToKit(rotation);
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(rotation);
        m_SkipPoseWriteBack = false;
    }
    else
        SuspendInterpolation();
    m_Actor->setGlobalPose(pose, m_InScene);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr || !CheckFinite(position, "position"))
        return;
    if (m_IsKinematic)
    {
        // Out of the scene a kinematic body is not moved at all, while SetPosition still changes
        // its pose there.
        if (m_InScene)
            SetKinematicTargetPosition(position);
        m_SkipPoseWriteBack = false;
        return;
    }
    // The pose is set directly as in SetPosition, but interpolation is not suspended here.
    PhysicsKit::Transform pose = m_Actor->getGlobalPose();
    pose.p = ToKit(position);
    m_Actor->setGlobalPose(pose, m_InScene);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (!IsUnitRotation(rotation))
    {
        ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(rotation);
        m_SkipPoseWriteBack = false;
        return;
    }
    PhysicsKit::Transform pose = m_Actor->getGlobalPose();
    pose.q = ToKit(rotation);
    m_Actor->setGlobalPose(pose, m_InScene);
}

void Rigidbody::SetKinematicTargetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr || !m_InScene)
        return;
    PhysicsKit::Transform target;
    // Starting from a pending target lets the two halves add up: MovePosition to (5, 0, 0) and
    // then MoveRotation give one target with both. Starting from the current pose each time would
    // lose the first call.
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    target.p = ToKit(position);
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::SetKinematicTargetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr || !m_InScene)
        return;
    PhysicsKit::Transform target;
    // As above, but here the position of a pending target is the half that is kept.
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    target.q = ToKit(rotation);
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    if (m_Actor == nullptr || !m_InScene || m_IsKinematic || !CheckFinite(force, "force"))
        return;
    Vector3f vector = force;
    PhysicsKit::ForceMode kitMode = KitForceMode(mode, m_Mass, vector);
    m_Actor->addForce(ToKit(vector), kitMode, true);
}

// For a body turned 90 degrees about Y, a local (0, 0, 1) becomes (1, 0, 0) in the world. Without
// an actor the rotation is the identity and AddForce drops the vector.
void Rigidbody::AddRelativeForce(const Vector3f& force, int mode) { AddForce(GetRotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (m_Actor == nullptr || !m_InScene || m_IsKinematic || !CheckFinite(torque, "torque"))
        return;
    m_Actor->addTorque(ToKit(torque), KitTorqueMode(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode) { AddTorque(GetRotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (m_Actor == nullptr || !m_InScene || m_IsKinematic || !CheckFinite(force, "force") ||
        !CheckFinite(position, "position"))
        return;
    Vector3f vector = force;
    PhysicsKit::ForceMode kitMode = KitForceMode(mode, m_Mass, vector);
    m_Actor->addForce(ToKit(vector), kitMode, true);
    // The torque of the force about the centre of mass, in the matching torque mode.
    Vector3f torque = Cross(position - GetWorldCenterOfMass(), vector);
    // The vector already holds the mass where the mode asks for it, so the torque takes the
    // force's kit mode and not KitTorqueMode. With mass 2, a velocity change of (0, 0, 3) at an
    // offset of (1, 0, 0) gives the impulse (0, 0, 6) and the torque (0, -6, 0).
    m_Actor->addTorque(ToKit(torque), kitMode, true);
}

// A body without an actor or outside the scene counts as sleeping, and the actor is not asked.
bool Rigidbody::IsSleeping() const { return m_Actor == nullptr || !m_InScene || m_Actor->isSleeping(); }

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr && m_InScene && !m_IsKinematic)
        m_Actor->putToSleep();
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr && m_InScene)
        m_Actor->wakeUp();
}
