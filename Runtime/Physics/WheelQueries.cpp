// Driving a wheel (torques and steering live in the kit vehicle, not in the component) and
// reading it back from the vehicle and the wheel's query result of the last step.
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitVehicle.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"

namespace
{
constexpr float kPi = 3.14159265358979f;
}

// Null also when the body's result array does not reach this slot. The pointer leads into that
// array, so it shows the last step and is not a copy to keep.
const PhysicsKit::WheelQueryResult* WheelCollider::GetQueryResult() const
{
    if (!HasWheel() || m_Rigidbody->GetWheelQueryResults() == nullptr ||
        uint32_t(m_WheelIndex) >= m_Rigidbody->GetWheelQueryResultCount())
        return nullptr;
    return &m_Rigidbody->GetWheelQueryResults()[m_WheelIndex];
}

// The value goes straight to the slot and nowhere else, so a torque set while the wheel has no
// slot is dropped and reads back as 0.
void WheelCollider::SetMotorTorque(float torque)
{
    if (!HasWheel())
        return;
    m_Rigidbody->GetVehicle()->setDriveTorque(uint32_t(m_WheelIndex), torque);
    WakeBody();
}

float WheelCollider::GetMotorTorque() const
{
    return HasWheel() ? m_Rigidbody->GetVehicle()->getDriveTorque(uint32_t(m_WheelIndex)) : 0.0f;
}

void WheelCollider::SetBrakeTorque(float torque)
{
    if (!HasWheel())
        return;
    m_Rigidbody->GetVehicle()->setBrakeTorque(uint32_t(m_WheelIndex), torque);
    WakeBody();
}

float WheelCollider::GetBrakeTorque() const
{
    return HasWheel() ? m_Rigidbody->GetVehicle()->getBrakeTorque(uint32_t(m_WheelIndex)) : 0.0f;
}

void WheelCollider::SetSteerAngle(float degrees)
{
    if (!HasWheel())
        return;
    // The kit takes radians: 90 degrees becomes about 1.571, and GetSteerAngle undoes the same
    // conversion.
    m_Rigidbody->GetVehicle()->setSteerAngle(uint32_t(m_WheelIndex), degrees / 360.0f * 2 * kPi);
    WakeBody();
}

float WheelCollider::GetSteerAngle() const
{
    if (!HasWheel())
        return 0;
    return m_Rigidbody->GetVehicle()->getSteerAngle(uint32_t(m_WheelIndex)) * 0.5f / kPi * 360.0f;
}

bool WheelCollider::IsGrounded() const
{
    const PhysicsKit::WheelQueryResult* result = GetQueryResult();
    return result != nullptr && !result->isInAir;
}

bool WheelCollider::GetGroundHit(WheelGroundHit& hit) const
{
    const PhysicsKit::WheelQueryResult* result = GetQueryResult();
    // Needs a contact shape, while IsGrounded looks at the in-air flag; on false, hit is left as
    // the caller passed it.
    if (result == nullptr || result->tireContactShape == nullptr)
        return false;
    hit.point = FromKit(result->tireContactPoint);
    hit.normal = FromKit(result->tireContactNormal);
    hit.forwardDir = FromKit(result->tireLongitudinalDir);
    hit.sidewaysDir = FromKit(result->tireLateralDir);
    hit.force = result->suspSpringForce;
    hit.forwardSlip = result->longitudinalSlip;
    hit.sidewaysSlip = result->lateralSlip;
    // Relies on the touched shape carrying its Collider in userData.
    hit.collider = static_cast<Collider*>(result->tireContactShape->userData);
    return true;
}

float WheelCollider::GetRpm() const
{
    if (!HasWheel())
        return 0;
    // Radians per second to turns per minute: a speed of 6.2831855 gives 60.
    return m_Rigidbody->GetVehicle()->dynData().getWheelRotationSpeed(uint32_t(m_WheelIndex)) / 6.2831855f * 60.0f;
}

float WheelCollider::GetSprungMass() const
{
    if (!HasWheel())
        return 0;
    return m_Rigidbody->GetVehicle()->simData().getSuspensionData(uint32_t(m_WheelIndex)).sprungMass;
}

// Applies to the whole vehicle, so the last wheel to call it decides for its siblings too.
void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold)
{
    if (!HasWheel())
        return;
    // Written as a negated comparison so that a NaN threshold is refused as well; the counts are
    // checked before the casts, which would turn -1 into 4294967295.
    if (!(speedThreshold > 0) || stepsBelowThreshold <= 0 || stepsAboveThreshold <= 0)
    {
        ErrorStringObject("Invalid configuration of vehicle substeps.", GetInstanceID());
        return;
    }
    m_Rigidbody->GetVehicle()->simData().setSubStepCount(speedThreshold, uint32_t(stepsBelowThreshold),
                                                         uint32_t(stepsAboveThreshold));
}

bool WheelCollider::GetLocalPose(Vector3f& position, Quaternionf& rotation) const
{
    const PhysicsKit::WheelQueryResult* result = GetQueryResult();
    if (result == nullptr)
        return false;
    // A result implies HasWheel, so the vehicle and the actor are present from here on.
    const PhysicsKit::VehicleNoDrive& vehicle = *m_Rigidbody->GetVehicle();
    uint32_t slot = uint32_t(m_WheelIndex);
    Vector3f travel = FromKit(vehicle.simData().getSuspTravelDirection(slot));
    // Jounce is compression measured from the rest position: with a downward travel direction, 0.1
    // lifts the wheel by 0.1.
    Vector3f local = FromKit(vehicle.simData().getWheelCentreOffset(slot)) - travel * result->suspJounce;
    Quaternionf steer = AxisAngleToQuaternion(Vector3f(0, 1, 0), result->steerAngle);
    // The axle itself is turned by the steering, so the wheel rolls about the steered axle; the
    // product roll * steer applies the steering before the roll.
    Quaternionf roll = AxisAngleToQuaternion(steer * Vector3f(1, 0, 0), vehicle.dynData().getWheelRotationAngle(slot));
    PhysicsKit::Transform mass = m_Rigidbody->GetActor()->getCMassLocalPose();
    Quaternionf massRotation = FromKit(mass.q);
    // Undoes the move into the centre-of-mass frame made by ComputeWheelOffsets.
    position = massRotation * local + FromKit(mass.p);
    rotation = massRotation * (roll * steer);
    return true;
}

void WheelCollider::GetWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    if (m_Rigidbody == nullptr)
        return;
    Vector3f local;
    Quaternionf localRotation;
    const Transform& body = *m_Rigidbody->GetGameObject().QueryComponent<Transform>();
    if (!GetLocalPose(local, localRotation))
    {
        // A body without a slot for this wheel: the wheel's own pose, not a zero rotation.
        const Transform& own = *GetGameObject().QueryComponent<Transform>();
        position = own.TransformPoint(m_Center);
        rotation = own.GetRotation();
        return;
    }
    position = body.TransformPoint(local);
    rotation = body.GetRotation() * localRotation;
}
