#pragma once
// WheelCollider (class 146): a wheel with a raycast suspension and a tyre model. It has no kit
// shape: all wheels attached to one Rigidbody (their own game object's or the nearest
// ancestor's) share one kit vehicle kept by that body, in which each wheel has a slot
// (WheelVehicle.cpp builds, grows and frees it). WheelCollider.cpp holds the component, its
// geometry and its setters; WheelQueries.cpp the torques, steering and what scripts read.
#include <cstdint>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/WheelTireForce.h"

namespace PhysicsKit
{
class VehicleNoDrive;
struct WheelQueryResult;
} // namespace PhysicsKit

// The most slots one body's vehicle has.
constexpr int kMaxWheelsPerVehicle = 20;
// Every wheel's suspension travels along the body's down axis.
inline const Vector3f kDefaultWheelTravelDirection(0, -1, 0);

// What a grounded wheel touches (the managed WheelHit).
struct WheelGroundHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force = 0;
    float forwardSlip = 0;
    float sidewaysSlip = 0;
    Collider* collider = nullptr;
};

class WheelCollider : public Collider
{
    REGISTER_SEALED_CLASS(WheelCollider, Collider)
    DECLARE_OBJECT_SERIALIZE(WheelCollider)

public:
    WheelCollider(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void SmartReset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Deactivate(DeactivateOperation operation) override;
    Rigidbody* GetRigidbody() const override { return m_Rigidbody; }
    void CreateIfNeeded() override;
    bool SupportsMaterial() const override { return false; }
    bool SupportsTrigger() const override { return true; }
    void Create(Rigidbody* excluded) override;
    void CleanupShape() override;
    void ScaleChanged() override {}
    void TransformChanged(int changeFlags) override;
    void WheelLayerChanged();

    // --- Geometry ---
    Rigidbody* FindRigidbody(Rigidbody* excluded) const;
    // The wheel's pose in its Rigidbody's frame (local positions and rotations, no scales).
    void GetPoseRelativeToRigidbody(Rigidbody* excluded, Vector3f& position, Quaternionf& rotation) const;
    // The scaled radius, travel and force point (each at least 1e-5).
    float GetScaledRadius() const;
    float GetScaledSuspensionDistance() const;
    float GetScaledForceAppPointDistance() const;
    // The wheel centre at rest and the force application point, in the body's centre-of-mass frame.
    void ComputeWheelOffsets(const Vector3f& travelDirection, Vector3f& centreOffset, Vector3f& forcePoint) const;

    // --- Property setters (the kit part runs only while the wheel exists) ---
    void SetCenter(const Vector3f& centre);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetSuspensionSpring(const JointSpring& spring);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionDistance(float distance);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetForceAppPointDistance(float distance);
    float GetForceAppPointDistance() const { return m_ForceAppPointDistance; }
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetWheelDampingRate(float rate);
    float GetWheelDampingRate() const { return m_WheelDampingRate; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetForwardFriction() const { return m_Curves.forward; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_Curves.sideways; }

    // --- Driving and queries (WheelQueries.cpp); without a wheel: no-ops giving 0 or false ---
    void SetMotorTorque(float torque);
    float GetMotorTorque() const;
    void SetBrakeTorque(float torque);
    float GetBrakeTorque() const;
    void SetSteerAngle(float degrees);
    float GetSteerAngle() const;
    bool IsGrounded() const;
    bool GetGroundHit(WheelGroundHit& hit) const;
    float GetRpm() const;
    float GetSprungMass() const;
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);
    // The wheel's pose in its body's centre-of-mass frame turned into the body's frame.
    bool GetLocalPose(Vector3f& position, Quaternionf& rotation) const;
    // Writes nothing without a Rigidbody.
    void GetWorldPose(Vector3f& position, Quaternionf& rotation) const;

    // --- Vehicle assembly (WheelVehicle.cpp) ---
    void AttachToRigidbody(Rigidbody* excluded);
    void AddWheelToVehicle(Rigidbody& body);
    void InitWheel(Rigidbody& body, PhysicsKit::VehicleNoDrive& vehicle, int slot);
    // Redistributes the sprung masses of all enabled slots for the total mass.
    static void UpdateSprungMasses(Rigidbody& body, PhysicsKit::VehicleNoDrive& vehicle, float totalMass);
    int GetWheelIndex() const { return m_WheelIndex; }
    // The wheel has a slot in a live vehicle of a body with an actor.
    bool HasWheel() const;
    const PhysicsKit::WheelQueryResult* GetQueryResult() const;
    const WheelFrictionCurves& GetFrictionCurves() const { return m_Curves; }

private:
    // Writes the offsets of the slot (travel direction kept) to the kit.
    void WriteOffsets(PhysicsKit::VehicleNoDrive& vehicle) const;
    void WriteSuspensionTravel(PhysicsKit::VehicleNoDrive& vehicle) const;
    void WriteWheelRadiusAndInertia(PhysicsKit::VehicleNoDrive& vehicle) const;
    void WakeBody() const;

    Vector3f m_Center;
    float m_Radius;
    JointSpring m_SuspensionSpring;
    float m_SuspensionDistance;
    float m_ForceAppPointDistance;
    float m_Mass;
    float m_WheelDampingRate;
    // Forward then sideways, ten floats in a row: the tyre model reads them as one block.
    WheelFrictionCurves m_Curves;
    Rigidbody* m_Rigidbody = nullptr;
    int m_WheelIndex = -1;
};
