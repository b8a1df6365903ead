/*
 * Drives a moving rigid body on top of the library's body: mass, velocities, forces, kinematic
 * motion and sleep. Setters report a bad value and leave the state as it was. Changes of mass,
 * inertia or the kinematic flag go through ApplyMassToBody, which writes the kit's fields into the
 * library body. Damping, the kinematic target and the angular speed limit are only stored when
 * set; BeforeStep and AfterStep, called around the library's step, apply them. The library body's
 * pose is that of the mass frame, so actor poses are multiplied by m_MassFrame on their way in.
 */
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/KitScene.h"
#include "External/PhysicsKit/KitShape.h"

namespace PhysicsKit
{
RigidDynamic::RigidDynamic(const Transform& pose) : RigidActor(pose, true) { ApplyMassToBody(); }

// Has to run after each change of m_Mass, m_Inertia or the kinematic flag, since the library holds
// its own inverse copies of them.
void RigidDynamic::ApplyMassToBody()
{
    bool kinematic = (m_BodyFlags & kRigidBodyKinematic) != 0;
    btVector3 gravity = m_Body->getGravity();
    // The library reads mass 0 as an inverse mass of 0, so no force moves the body. A kinematic
    // body gets the same, while m_Mass and m_Inertia keep their values for its return to dynamic.
    if (kinematic || m_Mass == 0)
        m_Body->setMassProps(0, btVector3(0, 0, 0));
    else
        m_Body->setMassProps(m_Mass, ToLibrary(m_Inertia));
    // setMassProps marks a body of mass 0 as static. Both flags are cleared so that a massless
    // dynamic body still moves with its velocity, and only the kinematic flag is put back.
    int flags =
        m_Body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    m_Body->setCollisionFlags(flags);
    m_Body->updateInertiaTensor();
    // The library keeps gravity as a force of the mass it had when gravity was set.
    m_Body->setGravity(gravity);
}

void RigidDynamic::setMass(float mass)
{
    // NaN passes the test for below 0, so the finite test has to catch it. Zero is accepted and
    // means that forces do not move the body.
    if (!std::isfinite(mass) || mass < 0)
        return KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setMass: invalid mass %f", mass);
    m_Mass = mass;
    ApplyMassToBody();
}

void RigidDynamic::setMassSpaceInertiaTensor(const Vec3& tensor)
{
    // A zero component is accepted: the library then uses an inverse inertia of 0, and torques do
    // not turn the body about that axis.
    if (!IsFinite(tensor) || tensor.x < 0 || tensor.y < 0 || tensor.z < 0)
        return KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setMassSpaceInertiaTensor: invalid tensor");
    m_Inertia = tensor;
    ApplyMassToBody();
}

void RigidDynamic::setCMassLocalPose(const Transform& pose)
{
    if (!IsValid(pose))
        return KIT_REPORT(kErrorInvalidParameter,
                          "RigidDynamic::setCMassLocalPose: pose is not valid (" KIT_POSE_RULE ")");
    // The actor's pose is read before m_MassFrame changes, because the body stores only the mass
    // frame's world pose and the old frame is needed to get back to the actor.
    btTransform actorPose = ToLibrary(getGlobalPose());
    m_MassFrame = pose;
    btTransform massPose = actorPose * ToLibrary(pose);
    // Moving the mass frame does not move the actor: keep its velocity history too.
    m_Body->setWorldTransform(massPose);
    m_Body->setInterpolationWorldTransform(massPose);
    ShapesChanged();
    m_Body->updateInertiaTensor();
}

Vec3 RigidDynamic::getLinearVelocity() const { return FromLibrary(m_Body->getLinearVelocity()); }
Vec3 RigidDynamic::getAngularVelocity() const { return FromLibrary(m_Body->getAngularVelocity()); }

void RigidDynamic::setLinearVelocity(const Vec3& velocity, bool autowake)
{
    if (!IsFinite(velocity))
        return KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setLinearVelocity: velocity is not finite");
    m_Body->setLinearVelocity(ToLibrary(velocity));
    // A step length of 0 leaves pending forces out of the speed that is checked, so only the new
    // velocity counts.
    LimitLinearSpeed(0);
    if (autowake && m_Scene != nullptr)
        wakeUp();
}

void RigidDynamic::setAngularVelocity(const Vec3& velocity, bool autowake)
{
    if (!IsFinite(velocity))
        return KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setAngularVelocity: velocity is not finite");
    m_Body->setAngularVelocity(ToLibrary(velocity));
    if (autowake && m_Scene != nullptr)
        wakeUp();
}

static bool IsValidNonNegative(float value) { return std::isfinite(value) && value >= 0; }

void RigidDynamic::setLinearDamping(float damping)
{
    if (!IsValidNonNegative(damping))
        return KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setLinearDamping: invalid value %f", damping);
    // Read by the next BeforeStep; the current velocity does not change here.
    m_LinearDamping = damping;
}

void RigidDynamic::setAngularDamping(float damping)
{
    if (!IsValidNonNegative(damping))
        return KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setAngularDamping: invalid value %f", damping);
    m_AngularDamping = damping;
}

void RigidDynamic::setMaxAngularVelocity(float velocity)
{
    // Zero is valid and makes AfterStep remove all spin from an awake dynamic body.
    if (!IsValidNonNegative(velocity))
        return KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setMaxAngularVelocity: invalid value %f", velocity);
    m_MaxAngularVelocity = velocity;
}

void RigidDynamic::setMaxDepenetrationVelocity(float velocity)
{
    // Unlike the damping values, zero is refused here.
    if (!std::isfinite(velocity) || velocity <= 0)
        return KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setMaxDepenetrationVelocity: invalid value %f",
                          velocity);
    m_MaxDepenetrationVelocity = velocity;
}

// Reports the first rule that fails, under the caller's operation name, and returns true only for
// a finite value on a dynamic actor in a scene.
static bool CanTakeForces(const RigidDynamic& actor, const Vec3& value, const char* operation)
{
    if (!IsFinite(value))
        KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::%s: value is not finite", operation);
    else if (actor.getScene() == nullptr)
        KIT_REPORT(kErrorInvalidOperation, "RigidDynamic::%s: the actor is not in a scene", operation);
    else if ((actor.getRigidBodyFlags() & kRigidBodyKinematic) != 0)
        KIT_REPORT(kErrorInvalidOperation, "RigidDynamic::%s: not allowed on kinematic actors", operation);
    else
        return true;
    return false;
}

void RigidDynamic::addForce(const Vec3& force, ForceMode mode, bool autowake)
{
    if (!CanTakeForces(*this, force, "addForce"))
        return;
    btVector3 f = ToLibrary(force);
    // Forces gather in the body until the step integrates them; impulses and velocity changes
    // alter the velocity at once. BeforeStep checks the resulting speed.
    switch (mode)
    {
        case ForceMode::kForce: m_Body->applyCentralForce(f); break;
        case ForceMode::kImpulse: m_Body->applyCentralImpulse(f); break;
        case ForceMode::kVelocityChange: m_Body->setLinearVelocity(m_Body->getLinearVelocity() + f); break;
        // The library divides by the mass again: an acceleration of 3 on a mass of 2 is a force of
        // 6, which gives 3 back.
        case ForceMode::kAcceleration: m_Body->applyCentralForce(f * m_Mass); break;
    }
    if (autowake)
        wakeUp();
}

void RigidDynamic::addTorque(const Vec3& torque, ForceMode mode, bool autowake)
{
    if (!CanTakeForces(*this, torque, "addTorque"))
        return;
    btVector3 t = ToLibrary(torque);
    const btMatrix3x3& basis = m_Body->getCenterOfMassTransform().getBasis();
    // A vector times a rotation matrix is multiplied by the transpose, which turns world into
    // local. The inertia is diagonal only in the mass frame, so an angular acceleration is scaled
    // there and turned back by the basis.
    btVector3 local = t * basis; // into the mass frame
    btVector3 scaled(local.x() * m_Inertia.x, local.y() * m_Inertia.y, local.z() * m_Inertia.z);
    switch (mode)
    {
        case ForceMode::kForce: m_Body->applyTorque(t); break;
        case ForceMode::kImpulse: m_Body->applyTorqueImpulse(t); break;
        case ForceMode::kVelocityChange: m_Body->setAngularVelocity(m_Body->getAngularVelocity() + t); break;
        case ForceMode::kAcceleration: m_Body->applyTorque(basis * scaled); break;
    }
    if (autowake)
        wakeUp();
}

void RigidDynamic::clearForces() { m_Body->clearForces(); }

void RigidDynamic::setKinematicTarget(const Transform& target)
{
    if (!IsValid(target))
        return KIT_REPORT(kErrorInvalidParameter,
                          "RigidDynamic::setKinematicTarget: pose is not valid (" KIT_POSE_RULE ")");
    if ((m_BodyFlags & kRigidBodyKinematic) == 0 || m_Scene == nullptr)
        return KIT_REPORT(kErrorInvalidOperation,
                          "RigidDynamic::setKinematicTarget: the actor must be kinematic and in a scene");
    // The target waits for the next BeforeStep and lasts one step. A second call before that
    // replaces it. The body is woken because BeforeStep skips sleeping bodies.
    m_Target = target;
    m_HasTarget = true;
    wakeUp();
}

// Leaves the argument untouched and returns false when no target is pending, as after each step.
bool RigidDynamic::getKinematicTarget(Transform& target) const
{
    if (m_HasTarget)
        target = m_Target;
    return m_HasTarget;
}

static float SmallestShapeSize(const KitArray<Shape*>& shapes)
{
    float smallest = 0;
    for (const Shape* shape : shapes)
    {
        const Geometry& g = shape->getGeometry();
        float size = g.type == GeometryType::kBox
                         ? std::min(g.halfExtents.x, std::min(g.halfExtents.y, g.halfExtents.z))
                         : g.radius;
        smallest = smallest == 0 ? size : std::min(smallest, size);
    }
    return smallest;
}

void RigidDynamic::setRigidBodyFlag(RigidBodyFlag flag, bool value)
{
    uint32_t flags = value ? (m_BodyFlags | flag) : (m_BodyFlags & ~uint32_t(flag));
    bool kinematicChanged = ((flags ^ m_BodyFlags) & kRigidBodyKinematic) != 0;
    m_BodyFlags = flags;
    if (flag == kRigidBodyEnableCCD)
    {
        // A motion threshold of 0 turns the library's continuous collision off. Otherwise a size
        // of 0.3 sweeps a sphere of radius 0.15 once the body moves more than 0.3 in a step.
        float size = value ? SmallestShapeSize(m_Shapes) : 0;
        m_Body->setCcdMotionThreshold(size);
        m_Body->setCcdSweptSphereRadius(size * 0.5f);
    }
    if (!kinematicChanged)
        return;
    Scene* scene = m_Scene;
    // The library files static and kinematic bodies in another broad-phase group: re-enter.
    if (scene != nullptr)
        scene->getLibraryWorld()->removeRigidBody(m_Body);
    // A target set before the switch must not move the body after it.
    m_HasTarget = false;
    if (value)
    {
        m_Body->setLinearVelocity(btVector3(0, 0, 0));
        m_Body->setAngularVelocity(btVector3(0, 0, 0));
    }
    ApplyMassToBody();
    if (scene != nullptr)
    {
        // Adding a dynamic body to the world overwrites its gravity with the world's, so the
        // body's own is saved and set again.
        btVector3 gravity = m_Body->getGravity();
        scene->getLibraryWorld()->addRigidBody(m_Body);
        m_Body->setGravity(gravity);
        wakeUp();
    }
}

// A body that only wants to deactivate still counts as awake.
bool RigidDynamic::isSleeping() const { return m_Body->getActivationState() == ISLAND_SLEEPING; }

void RigidDynamic::wakeUp()
{
    m_WakeCounter = kWakeCounterReset;
    // The forced form is needed because the library otherwise ignores the call for kinematic
    // bodies.
    m_Body->activate(true);
}

void RigidDynamic::putToSleep()
{
    // Motion and pending forces are dropped, so nothing left over acts when the body wakes.
    m_WakeCounter = 0;
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->clearForces();
    m_Body->setActivationState(ISLAND_SLEEPING);
}

void RigidDynamic::setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations)
{
    // Position iterations run from 1 to 255, velocity iterations from 0 to 255. If either is out
    // of range, neither is stored.
    if (positionIterations < 1 || positionIterations > 255 || velocityIterations > 255)
        return KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setSolverIterationCounts: counts out of range");
    m_PositionIterations = positionIterations;
    m_VelocityIterations = velocityIterations;
}

void RigidDynamic::getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const
{
    positionIterations = m_PositionIterations;
    velocityIterations = m_VelocityIterations;
}

void RigidDynamic::BeforeStep(float dt)
{
    // Taken before the damping and the solver change it, and also for sleeping bodies, so that
    // contact reports can give the velocity at impact.
    m_LinearVelocityBeforeStep = getLinearVelocity();
    if (isSleeping())
        return;
    if ((m_BodyFlags & kRigidBodyKinematic) != 0)
    {
        // The library derives the kinematic velocity from the interpolation pose (where the body
        // was) to the world pose (the target) at the start of its step.
        if (m_HasTarget)
            m_Body->setWorldTransform(ToLibrary(m_Target) * ToLibrary(m_MassFrame));
        return;
    }
    // Damping as v *= max(0, 1 - damping * dt), before the velocities are integrated.
    float linear = std::max(0.0f, 1.0f - m_LinearDamping * dt);
    // With a damping of 100 and a dt of 0.02 the factor would be -1; the lower bound of 0 stops
    // the body instead of reversing it.
    float angular = std::max(0.0f, 1.0f - m_AngularDamping * dt);
    m_Body->setLinearVelocity(m_Body->getLinearVelocity() * linear);
    m_Body->setAngularVelocity(m_Body->getAngularVelocity() * angular);
    // Comes after the damping, so that the check sees the velocity the step will start from.
    LimitLinearSpeed(dt);
}

void RigidDynamic::AfterStep(float dt)
{
    // Cleared before the early return, since kinematic bodies are the ones that have a target.
    m_HasTarget = false;
    if ((m_BodyFlags & kRigidBodyKinematic) != 0 || isSleeping())
        return;
    // Runs before the energy is measured, because it may set the linear velocity to zero.
    StopAtReach();
    btVector3 w = m_Body->getAngularVelocity();
    if (w.length2() > m_MaxAngularVelocity * m_MaxAngularVelocity)
        m_Body->setAngularVelocity(w * (m_MaxAngularVelocity / w.length()));
    // Sleep by mass-normalised kinetic energy: 1/2 v.v + 1/2 w.(I w) / m, in the mass frame.
    btVector3 v = m_Body->getLinearVelocity();
    // Read again after the clamp, so the energy uses the limited spin.
    btVector3 local = m_Body->getAngularVelocity() * m_Body->getCenterOfMassTransform().getBasis();
    float rotational =
        local.x() * local.x() * m_Inertia.x + local.y() * local.y() * m_Inertia.y + local.z() * local.z() * m_Inertia.z;
    // A mass of 2 with a speed of 1, spinning at 1 about an axis of inertia 4, gives 0.5 + 0.5 * 4
    // / 2 = 1.5. Without mass only the linear part counts.
    float energy = 0.5f * v.length2() + (m_Mass > 0 ? 0.5f * rotational / m_Mass : 0.0f);
    if (energy >= m_SleepThreshold)
    {
        // Enough energy restarts the countdown and the library's own sleep timer, and takes back a
        // pending wish to deactivate.
        m_WakeCounter = kWakeCounterReset;
        m_Body->setDeactivationTime(0);
        if (m_Body->getActivationState() == WANTS_DEACTIVATION)
            m_Body->setActivationState(ACTIVE_TAG);
    }
    else
    {
        m_WakeCounter = std::max(0.0f, m_WakeCounter - dt);
    }
}
} // namespace PhysicsKit
