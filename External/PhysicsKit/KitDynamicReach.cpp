/*
 * Keeps a dynamic body's linear speed and position within the kit's limits, reporting each
 * correction. LimitLinearSpeed acts before the step on the velocity that the pending forces would
 * produce; StopAtReach acts after it on the actor's position.
 */
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitLibrary.h"

namespace PhysicsKit
{
// The vector's length in double precision, where float components near their limit, times a
// huge inverse mass, still have a finite square.
static double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

void RigidDynamic::LimitLinearSpeed(float dt)
{
    btVector3 v = m_Body->getLinearVelocity();
    btVector3 force = m_Body->getTotalForce();
    // The velocity after the step is predicted as v + force * inverse mass * dt. With a dt of 0
    // this is the current velocity.
    double gain = double(m_Body->getInvMass()) * dt;
    double x = double(v.x()) + double(force.x()) * gain, y = double(v.y()) + double(force.y()) * gain,
           z = double(v.z()) + double(force.z()) * gain;
    double speed = Length(x, y, z);
    if (speed <= kMaxLinearSpeed)
        return;
    // The pending forces are folded into the clamped velocity; the torques stay pending.
    double scale = speed > 0 && std::isfinite(speed) ? kMaxLinearSpeed / speed : 0.0;
    // clearForces also drops the torque, so it is saved and applied again. The forces must go, or
    // the step would add them a second time. A predicted speed of twice the limit halves each
    // component and keeps the direction.
    btVector3 torque = m_Body->getTotalTorque();
    m_Body->clearForces();
    m_Body->applyTorque(torque);
    m_Body->setLinearVelocity(btVector3(float(x * scale), float(y * scale), float(z * scale)));
    KIT_REPORT(kErrorInvalidParameter, "RigidDynamic: a linear speed of %g is clamped to %g", speed,
               double(kMaxLinearSpeed));
}

void RigidDynamic::StopAtReach()
{
    Transform pose = getGlobalPose();
    if (IsWithinReach(pose.p))
        return;
    Vec3 from = pose.p;
    // Each axis is clamped alone and the rotation is kept. std::fmin returns the number when its
    // other argument is NaN, so a NaN coordinate would end at kMaxCoordinate.
    pose.p = Vec3(std::fmax(-kMaxCoordinate, std::fmin(kMaxCoordinate, pose.p.x)),
                  std::fmax(-kMaxCoordinate, std::fmin(kMaxCoordinate, pose.p.y)),
                  std::fmax(-kMaxCoordinate, std::fmin(kMaxCoordinate, pose.p.z)));
    m_Body->setCenterOfMassTransform(ToLibrary(pose) * ToLibrary(m_MassFrame));
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    KIT_REPORT(kErrorInvalidOperation, "RigidDynamic: the body reached (%g, %g, %g), beyond %g, and is stopped there",
               double(from.x), double(from.y), double(from.z), double(kMaxCoordinate));
}
} // namespace PhysicsKit
