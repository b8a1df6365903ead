#pragma once
// Rigidbody (class 54): puts a game object under simulation. It owns one dynamic kit actor whose
// user data points back to it; the colliders of its game object and of descendants without a
// body of their own put their shapes on it. Settings are stored first and pushed to the actor
// while it exists. Rigidbody.cpp holds the life cycle and settings, RigidbodyMass.cpp the mass
// properties and constraints, RigidbodyMotion.cpp velocities, poses and forces,
// RigidbodyPoints.cpp the bounds' closest point, point velocities and explosion forces,
// RigidbodyAttachments.cpp the colliders and wheels on the actor and the wheels' vehicle.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace PhysicsKit
{
class RigidDynamic;
class VehicleNoDrive;
struct WheelQueryResult;
} // namespace PhysicsKit

enum RigidbodyConstraints
{
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezeRotation = 0x70,
};

enum RigidbodyInterpolation
{
    kInterpolateNone = 0,
    kInterpolate = 1,
    kExtrapolate = 2,
};

// The managed force modes.
enum RigidbodyForceMode
{
    kForceModeForce = 0,
    kForceModeImpulse = 1,
    kForceModeVelocityChange = 2,
    kForceModeAcceleration = 5,
};

// The mass range every applied mass is brought into (a NaN passes).
float ClampRigidbodyMass(float mass);

struct AnimatorMoveData;
class Collider;
class WheelCollider;
class Rigidbody : public Kavri::Component
{
    REGISTER_SEALED_CLASS(Rigidbody, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(Rigidbody)

public:
    Rigidbody(MemLabelId label, ObjectCreationMode mode);
    ~Rigidbody() override;
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void MainThreadCleanup() override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(int mask) override;

    // --- Life cycle of the kit actor ---
    void Create(bool addToScene);
    void Release(bool recreateColliders);
    PhysicsKit::RigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_InScene; }
    void TransformChanged(int changeFlags);
    void UpdateInterpolationNode();
    void UpdateActorFromTransform();

    // --- Settings ---
    void SetDrag(float drag);
    float GetDrag() const;
    void SetAngularDrag(float drag);
    float GetAngularDrag() const;
    void SetUseGravity(bool useGravity);
    bool GetUseGravity() const;
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetInterpolation(int interpolation);
    int GetInterpolation() const { return m_Interpolate; }
    void SetSolverIterationCount(int count);
    int GetSolverIterationCount() const;
    void SetSleepThreshold(float threshold);
    float GetSleepThreshold() const;
    void SetMaxAngularVelocity(float velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxDepenetrationVelocity(float velocity);
    float GetMaxDepenetrationVelocity() const;

    // --- Mass properties and constraints (RigidbodyMass.cpp) ---
    void SetMass(float mass);
    float GetMass() const;
    float GetStoredMass() const { return m_Mass; }
    void SetCenterOfMass(const Vector3f& centre);
    Vector3f GetCenterOfMass() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Quaternionf GetInertiaTensorRotation() const;
    void SetInertiaTensor(const Vector3f& tensor);
    Vector3f GetInertiaTensor() const;
    void SetDensity(float density);
    Vector3f GetWorldCenterOfMass() const;
    bool HasImplicitMassProperties() const { return m_ImplicitMassProperties; }
    void UpdateMassProperties();
    int GetConstraints() const { return m_Constraints; }
    void SetConstraints(int constraints);
    bool GetFreezeRotation() const { return (m_Constraints & kFreezeRotation) == kFreezeRotation; }
    void SetFreezeRotation(bool freeze);
    void ApplyConstraints();

    // --- Motion and forces (RigidbodyMotion.cpp) ---
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);

    // --- Points of the body (RigidbodyPoints.cpp) ---
    // The closest point of the shapes' world bounds to the point (the world centre of mass for a
    // body without shapes) and its squared distance.
    Vector3f ClosestPointOnBounds(const Vector3f& point, float& sqrDistance) const;
    // The velocity of the world point moving with the body.
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    // The same at the body's position plus the offset (the offset is not rotated).
    Vector3f GetRelativePointVelocity(const Vector3f& offset) const;
    // A force of the given size at the closest point of the bounds, away from the explosion
    // centre lowered by the upwards modifier, falling off to 0 at the radius (no falloff for a
    // radius of 0).
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode);
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    void SetKinematicTargetPosition(const Vector3f& position);
    void SetKinematicTargetRotation(const Quaternionf& rotation);
    // The root motion of the game object's animator ("OnAnimatorMoveBuiltin"): a kinematic body is
    // moved there; another body gets the velocity that covers the motion over the frame, with the
    // gravity weight choosing between the animation's vertical speed and the body's own. Sets the
    // record's handled flag; nothing without an actor or when the motion was handled already.
    void ApplyRootMotion(AnimatorMoveData& data);

    // --- The wheels' vehicle (built by the wheel colliders, WheelVehicle.cpp) ---
    PhysicsKit::VehicleNoDrive* GetVehicle() const { return m_Vehicle; }
    PhysicsKit::WheelQueryResult* GetWheelQueryResults() const { return m_WheelQueryResults; }
    uint32_t GetWheelQueryResultCount() const { return m_WheelQueryResultCount; }
    int GetVehicleIndex() const { return m_VehicleIndex; }
    void SetVehicleIndex(int index) { m_VehicleIndex = index; }
    // Takes the vehicle and the result array (the old array is freed when it is another one).
    void SetVehicle(PhysicsKit::VehicleNoDrive* vehicle, PhysicsKit::WheelQueryResult* results, uint32_t resultCount);
    // The registry freed the vehicle: forget it and let its wheels drop their slots.
    void ForgetVehicle();

    // --- The step's view ---
    RigidbodyDepthLink& GetDepthLink() { return m_DepthLink; }
    RigidbodyInterpolationNode* GetInterpolationNode() const { return m_InterpolationNode; }
    bool GetSkipPoseWriteBack() const { return m_SkipPoseWriteBack; }

private:
    void SuspendInterpolation();
    void BroadcastForceRecreateCollider();
    // --- The colliders and wheels on the actor (RigidbodyAttachments.cpp) ---
    // The colliders whose shapes are on the actor.
    std::vector<Collider*> CollidersOnActor() const;
    // Takes every shape off the actor: the wheels give up their slots (the last one frees the
    // vehicle), then the colliders release their shapes. Gives the colliders, then the wheels.
    std::vector<Collider*> DetachColliders();
    // Each detached collider builds its shape again, on another body than this one.
    void ReattachColliders(const std::vector<Collider*>& detached);
    // The colliders whose shapes are on the actor build them again (their filter words and the
    // actor's continuous detection follow the body's settings).
    void RecreateColliders();
    // The destruction's part: the wheels drop their slots, the vehicle leaves the registry and
    // is freed with its result array.
    void ReleaseVehicle();
    // Refuses (logs) a value that is not finite.
    bool CheckFinite(const Vector3f& value, const char* what) const;

    RigidbodyDepthLink m_DepthLink;
    PhysicsKit::RigidDynamic* m_Actor;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_InScene;
    bool m_ImplicitMassProperties;
    bool m_UseGravity;
    bool m_IsKinematic;
    int m_Constraints;
    int m_CollisionDetection;
    int m_AppliedCollisionDetection;
    bool m_DetectCollisions;
    bool m_AppliedDetectCollisions;
    uint8_t m_Interpolate;
    bool m_SkipPoseWriteBack;
    RigidbodyInterpolationNode* m_InterpolationNode;
    PhysicsKit::VehicleNoDrive* m_Vehicle = nullptr;
    PhysicsKit::WheelQueryResult* m_WheelQueryResults = nullptr;
    uint32_t m_WheelQueryResultCount = 0;
    int m_VehicleIndex = -1;

    // The wheels' offsets and sprung masses follow the mass and the centre of mass.
    void UpdateWheels();
    // The wheel colliders with a slot in the vehicle, in slot order.
    std::vector<WheelCollider*> VehicleWheels() const;
};
