// The vehicle update: suspension forces from the last suspension rays, then sub-steps of tyre
// forces and wheel spin, each turned into impulses on the actor's body right away so that the
// next sub-step sees the new velocities.
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/KitVehicle.h"

namespace PhysicsKit
{
namespace
{
// Below this lateral speed denominator the slip angle would swing wildly at a standstill.
constexpr float kMinLatSlipDenominator = 1.0f;

struct WheelContact
{
    bool grounded = false;
    float tireLoad = 0;
    btVector3 point, normal, suspensionPoint, tirePoint, up;
};

btVector3 ProjectOnPlane(const btVector3& v, const btVector3& normal, const btVector3& fallback)
{
    btVector3 projected = v - normal * normal.dot(v);
    return projected.length2() > 1e-12f ? projected.normalized() : fallback;
}

// The suspension of one wheel: where the wheel stands, its jounce and spring force, applied to
// the body as an impulse over the whole step.
WheelContact UpdateSuspension(VehicleNoDrive& vehicle, uint32_t w, btRigidBody& body, float dt, float gravity,
                              WheelQueryResult& result)
{
    const VehicleWheelsSimData& sim = vehicle.simData();
    const VehicleSuspensionData& suspension = sim.getSuspensionData(w);
    const VehicleWheelData& wheel = sim.getWheelData(w);
    const btTransform& frame = body.getCenterOfMassTransform();
    btVector3 direction = frame.getBasis() * ToLibrary(sim.getSuspTravelDirection(w));
    direction.normalize();
    WheelContact contact;
    contact.up = -direction;
    btVector3 top = frame * ToLibrary(sim.getWheelCentreOffset(w)) - direction * suspension.maxCompression;
    result.suspLineStart = FromLibrary(top);
    result.suspLineDir = FromLibrary(direction);
    result.suspLineLength = suspension.maxCompression + suspension.maxDroop + wheel.radius;
    const QueryHit* hit = vehicle.dynData().GetSuspensionHit(w);
    if (hit == nullptr)
    {
        result.suspJounce = -suspension.maxDroop;
        return contact;
    }
    // Jounce: how far the wheel stands above its rest position along the travel.
    float jounce = std::fmin(suspension.maxCompression + wheel.radius - hit->distance, suspension.maxCompression);
    contact.grounded = true;
    contact.point = ToLibrary(hit->position);
    contact.normal = ToLibrary(hit->normal);
    contact.suspensionPoint = frame * ToLibrary(sim.getSuspForceAppPointOffset(w));
    contact.tirePoint = frame * ToLibrary(sim.getTireForceAppPointOffset(w));
    btVector3 relative = contact.suspensionPoint - frame.getOrigin();
    btVector3 pointVelocity = body.getVelocityInLocalPoint(relative);
    float jounceSpeed = -pointVelocity.dot(contact.up);
    float force = suspension.sprungMass * gravity + suspension.springStrength * jounce +
                  suspension.springDamperRate * jounceSpeed;
    force = std::fmax(force, 0.0f);
    // Along the ground's normal: a body leaning on its springs is not pushed sideways by them (the
    // tyres carry sideways loads).
    body.applyImpulse(contact.normal * (force * dt), relative);
    float restLoad = suspension.sprungMass * gravity;
    const VehicleTireLoadFilterData& filter = sim.getTireLoadFilterData();
    float load = force;
    if (restLoad > 0)
        load = restLoad * std::fmin(std::fmax(force / restLoad, filter.minNormalisedLoad), filter.maxNormalisedLoad);
    contact.tireLoad = load;
    result.isInAir = false;
    result.tireContactActor = hit->actor;
    result.tireContactShape = hit->shape;
    result.tireSurfaceType = 0;
    result.tireContactPoint = hit->position;
    result.tireContactNormal = hit->normal;
    result.suspJounce = jounce;
    result.suspSpringForce = force;
    return contact;
}

// One sub-step of one wheel's tyre: slips, the host's tyre forces as an impulse on the body, and
// the wheel's spin under drive, tyre, damping and brake torques.
// The mass the body shows to an impulse along the direction at the point (its rotation included).
float EffectiveMass(const btRigidBody& body, const btVector3& relative, const btVector3& direction)
{
    btVector3 arm = relative.cross(direction);
    float inverse = body.getInvMass() + arm.dot(body.getInvInertiaTensorWorld() * arm);
    return inverse > 0 ? 1 / inverse : 0;
}

void UpdateTire(VehicleNoDrive& vehicle, uint32_t w, btRigidBody& body, float h, const WheelContact& contact,
                float friction, uint32_t groundedWheels, WheelQueryResult& result)
{
    const VehicleWheelsSimData& sim = vehicle.simData();
    const VehicleWheelData& wheel = sim.getWheelData(w);
    VehicleWheelsDynData& dyn = vehicle.dynData();
    const btTransform& frame = body.getCenterOfMassTransform();
    float steer = vehicle.getSteerAngle(w);
    float radius = std::fmax(wheel.radius, 1e-5f);
    float inertia = std::fmax(wheel.moi, 1e-6f);
    float omega = dyn.getWheelRotationSpeed(w);
    float drive = vehicle.getDriveTorque(w);
    float wheelTorque = 0, longForce = 0, latForce = 0, rollingSpeed = omega;
    if (contact.grounded)
    {
        btVector3 forward = frame.getBasis() * btVector3(std::sin(steer), 0, std::cos(steer));
        btVector3 side = frame.getBasis() * btVector3(std::cos(steer), 0, -std::sin(steer));
        btVector3 longDir = ProjectOnPlane(forward, contact.normal, forward);
        btVector3 latDir = ProjectOnPlane(side - longDir * longDir.dot(side), contact.normal, side);
        btVector3 relative = contact.point - frame.getOrigin();
        btVector3 velocity = body.getVelocityInLocalPoint(relative);
        float longSpeed = velocity.dot(longDir), latSpeed = velocity.dot(latDir);
        float wheelSpeed = omega * radius;
        float longDenominator =
            std::fmax(std::fmax(std::fabs(longSpeed), std::fabs(wheelSpeed)), sim.getMinLongSlipDenominator());
        float longSlip = (wheelSpeed - longSpeed) / longDenominator;
        float latSlip = std::atan2(latSpeed, std::fmax(std::fabs(longSpeed), kMinLatSlipDenominator));
        float aligning = 0;
        TireForceFunction tire = dyn.getTireForceShaderFunction();
        if (tire != nullptr && dyn.getTireForceShaderData(w) != nullptr)
            tire(dyn.getTireForceShaderData(w), longSlip, latSlip, radius, contact.tireLoad * friction, wheelTorque,
                 longForce, latForce, aligning);
        // Sideways friction never does more than stop the wheel's share of the sideways motion
        // (more would swing the body from side to side).
        float share = EffectiveMass(body, contact.tirePoint - frame.getOrigin(), latDir) / float(groundedWheels);
        float latLimit = share * std::fabs(latSpeed) / h;
        latForce = std::fmax(-latLimit, std::fmin(latForce, latLimit));
        btVector3 force = longDir * longForce + latDir * latForce;
        if (std::isfinite(force.x()) && std::isfinite(force.y()) && std::isfinite(force.z()))
            body.applyImpulse(force * h, contact.tirePoint - frame.getOrigin());
        rollingSpeed = longSpeed / radius;
        result.tireLongitudinalDir = FromLibrary(longDir);
        result.tireLateralDir = FromLibrary(latDir);
        result.longitudinalSlip = longSlip;
        result.lateralSlip = latSlip;
    }
    // The tyre pulls the spin towards rolling; taken implicitly (the secant towards rolling as its
    // stiffness) so a stiff tyre on a light wheel cannot overshoot.
    float stiffness = 0;
    if (std::fabs(omega - rollingSpeed) > 1e-6f && std::isfinite(wheelTorque))
        stiffness = std::fmax(0.0f, -wheelTorque / (omega - rollingSpeed));
    float spun = (omega + h / inertia * (drive + stiffness * rollingSpeed)) /
                 (1 + h / inertia * (stiffness + wheel.dampingRate));
    float brake = h * vehicle.getBrakeTorque(w) / inertia;
    if (std::fabs(spun) <= brake)
        spun = 0;
    else
        spun -= std::copysign(brake, spun);
    if (!std::isfinite(spun))
        spun = 0;
    dyn.setWheelRotationSpeed(w, spun);
    dyn.setWheelRotationAngle(w, std::fmod(dyn.getWheelRotationAngle(w) + spun * h, 6.2831855f));
}

void UpdateVehicle(float dt, float gravity, const VehicleDrivableSurfaceToTireFrictionPairs& frictionPairs,
                   VehicleNoDrive& vehicle, VehicleWheelQueryResult& results)
{
    RigidDynamic* actor = vehicle.getRigidDynamicActor();
    const VehicleWheelsSimData& sim = vehicle.simData();
    uint32_t count = sim.getNbWheels();
    if (results.wheelQueryResults == nullptr || results.nbWheelQueryResults < count)
        count = results.wheelQueryResults == nullptr ? 0 : results.nbWheelQueryResults;
    if (actor == nullptr || actor->getScene() == nullptr || actor->isSleeping() ||
        (actor->getRigidBodyFlags() & kRigidBodyKinematic) != 0)
        return;
    btRigidBody& body = *actor->getLibraryBody();
    WheelContact contacts[32];
    count = count > 32 ? 32 : count;
    for (uint32_t w = 0; w < count; ++w)
    {
        WheelQueryResult& result = results.wheelQueryResults[w];
        Transform keptPose = result.localPose;
        result = WheelQueryResult();
        result.localPose = keptPose;
        result.steerAngle = vehicle.getSteerAngle(w);
        if (!sim.getIsWheelDisabled(w))
            contacts[w] = UpdateSuspension(vehicle, w, body, dt, gravity, result);
        if (contacts[w].grounded)
            result.tireFriction = frictionPairs.getTypePairFriction(0, sim.getTireData(w).type);
    }
    btVector3 forward = body.getCenterOfMassTransform().getBasis() * btVector3(0, 0, 1);
    float speed = std::fabs(body.getLinearVelocity().dot(forward));
    uint32_t steps = speed < sim.getSubStepThreshold() ? sim.getSubStepsBelow() : sim.getSubStepsAbove();
    steps = steps == 0 ? 1 : steps;
    float h = dt / float(steps);
    uint32_t grounded = 0;
    for (uint32_t w = 0; w < count; ++w)
        grounded += contacts[w].grounded ? 1 : 0;
    for (uint32_t step = 0; step < steps; ++step)
        for (uint32_t w = 0; w < count; ++w)
            if (!sim.getIsWheelDisabled(w))
                UpdateTire(vehicle, w, body, h, contacts[w], results.wheelQueryResults[w].tireFriction,
                           grounded == 0 ? 1 : grounded, results.wheelQueryResults[w]);
    for (uint32_t w = 0; w < count; ++w)
    {
        WheelQueryResult& result = results.wheelQueryResults[w];
        btVector3 travel = ToLibrary(sim.getSuspTravelDirection(w));
        btVector3 centre = ToLibrary(sim.getWheelCentreOffset(w)) - travel * result.suspJounce;
        btQuaternion steer(btVector3(0, 1, 0), result.steerAngle);
        btQuaternion roll(quatRotate(steer, btVector3(1, 0, 0)), vehicle.dynData().getWheelRotationAngle(w));
        result.localPose = Transform(FromLibrary(centre), FromLibrary(roll * steer));
    }
}
} // namespace

void VehicleUpdates(float dt, const Vec3& gravity, const VehicleDrivableSurfaceToTireFrictionPairs& frictionPairs,
                    uint32_t vehicleCount, VehicleNoDrive** vehicles, VehicleWheelQueryResult* results)
{
    if (!(dt > 0) || !std::isfinite(dt))
        return;
    float g = std::sqrt(gravity.x * gravity.x + gravity.y * gravity.y + gravity.z * gravity.z);
    for (uint32_t v = 0; v < vehicleCount; ++v)
        UpdateVehicle(dt, g, frictionPairs, *vehicles[v], results[v]);
}
} // namespace PhysicsKit
