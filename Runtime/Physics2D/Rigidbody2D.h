#pragma once
// Rigidbody2D (class 50, a sealed component): puts its game object under 2D physics control with
// a Box2D body in the module's world (dynamic, or kinematic), made from its stored values (mass,
// drags, gravity scale, the fixed-angle and kinematic switches and the interpolation, sleeping
// and collision-detection modes) and its Transform's x, y and angle about z.
// The colliders of its game object, and of descendants without a nearer Rigidbody2D, put their
// fixtures on its body; when the body goes they move to the next body up (or the ground).
// Besides the body it keeps the poses the manager writes and interpolates between fixed steps,
// and the one-step move requests (MovePosition, MoveRotation), which set the body's velocity for
// a single step and put the user's velocity, gravity scale and drag back after it.
// Invariants: every stored value lies in its range (setters clamp, and so does CheckConsistency
// for loaded data; NaN becomes the lower limit, an unknown mode its default); non-finite forces,
// positions and velocities passed in are refused with a message. The body exists exactly while
// the component is awake on an active game object and the world exists; while it exists the
// component is in the body lists by depth (Physics2DBodyLists.h).
#include <cstdint>
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/Physics2D/BodyPose.h"
#include "Runtime/Physics2D/Physics2DBodyLists.h"

class b2Body;
class Transform;
struct AnimatorMoveData;

class Rigidbody2D : public Kavri::Component
{
    REGISTER_SEALED_CLASS(Rigidbody2D, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(Rigidbody2D)

public:
    enum Interpolation : uint8_t
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2
    };
    enum SleepingMode : uint8_t
    {
        kNeverSleep = 0,
        kStartAwake = 1,
        kStartAsleep = 2
    };
    enum CollisionDetection : uint8_t
    {
        kDiscrete = 0,
        kContinuous = 1
    };
    enum ForceMode
    {
        kForce = 0,
        kImpulse = 1
    };

    Rigidbody2D(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;
    // Makes the body on an active game object, removes it on an inactive one.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void MainThreadCleanup() override;

    // Null while the component has no body.
    b2Body* GetBody() const { return m_Body; }
    // Has a body and the body takes part in the simulation.
    bool IsBodyActive() const;
    // Has a body and the body is not awake.
    bool IsSleeping() const;
    // Puts the mass rule into the body (after its fixtures or mass values changed).
    void UpdateMass();
    // The world is going and takes the body along: it is forgotten, not destroyed.
    void ForgetBody();

    // --- What the manager's passes use ---
    // Writes the body's stepped pose to the Transform (its z and tilt kept); a body whose pose is
    // not finite is first put back at the origin, at rest. gravityCorrection moves the written
    // position (a body that ended a move this step).
    void WriteBodyPoseToTransform(const Vector2f& gravityCorrection = Vector2f(0, 0));
    // The last stepped pose becomes the previous one (interpolating bodies, before each step).
    void StorePreviousPose();
    void ForgetPreviousPose() { m_HasPreviousPose = false; }
    // Joins the interpolation list as its newest element (the fixed step's rebuild of it).
    void LinkInterpolation() { Physics2D::GetInterpolatedBodies().push_back(m_InterpolationNode); }
    // The rendered pose between steps, at the frame's time.
    void WriteInterpolatedPose(double time, double fixedTime, float fixedDeltaTime);
    bool IsMovePositionPending() const { return m_MovePositionPending; }
    // End a one-step move: the velocities, gravity scale and drags it put aside come back.
    void FinishMovePosition();
    void FinishMoveRotation();
    void TransformChanged(int changeFlags);

    // --- Motion (no effect without a body; forces only on dynamic bodies) ---
    Vector2f GetPosition() const;
    void SetPosition(const Vector2f& position);
    // Degrees.
    float GetRotation() const;
    void SetRotation(float degrees);
    // Reaches the position, or the angle in degrees, in the coming step, as if moved there by
    // velocity; the user's velocity survives the step.
    void MovePosition(const Vector2f& position);
    void MoveRotation(float degrees);
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    // Degrees a second.
    float GetAngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    void AddForce(const Vector2f& force, ForceMode mode = kForce);
    void AddRelativeForce(const Vector2f& force, ForceMode mode = kForce);
    void AddForceAtPosition(const Vector2f& force, const Vector2f& position, ForceMode mode = kForce);
    // Box2D's units (radians): no degree conversion.
    void AddTorque(float torque, ForceMode mode = kForce);
    void Sleep();
    void WakeUp();
    // True without a body.
    bool IsAwake() const { return !IsSleeping(); }
    // Whether the body takes part in the simulation (false without a body); a new body starts
    // simulated.
    bool IsSimulated() const { return IsBodyActive(); }
    void SetSimulated(bool simulated);

    // --- Points and vectors between world and body space ((0, 0) without a body) ---
    Vector2f GetPoint(const Vector2f& worldPoint) const;
    Vector2f GetRelativePoint(const Vector2f& bodyPoint) const;
    Vector2f GetVector(const Vector2f& worldVector) const;
    Vector2f GetRelativeVector(const Vector2f& bodyVector) const;
    // The velocity of a world point, or of a body point, of the body.
    Vector2f GetPointVelocity(const Vector2f& worldPoint) const;
    Vector2f GetRelativePointVelocity(const Vector2f& bodyPoint) const;

    // --- Mass overrides (they need a body, and outlive it while set) ---
    // The centre of mass in body space, and in the world.
    Vector2f GetCenterOfMass() const;
    Vector2f GetWorldCenterOfMass() const;
    void SetCenterOfMass(const Vector2f& center);
    // The overriding inertia when set, else the body's (about its origin); 0 without a body.
    float GetInertia() const;
    void SetInertia(float inertia);

    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    float GetDrag() const { return m_LinearDrag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    bool GetFixedAngle() const { return m_FixedAngle; }
    void SetFixedAngle(bool fixedAngle);
    bool GetIsKinematic() const { return m_IsKinematic; }
    // A body made kinematic stops.
    void SetIsKinematic(bool kinematic);
    Interpolation GetInterpolation() const { return static_cast<Interpolation>(m_Interpolate); }
    // Unknown values are stored as no interpolation.
    void SetInterpolation(int mode);
    SleepingMode GetSleepingMode() const { return static_cast<SleepingMode>(m_SleepingMode); }
    // Unknown values are stored as start awake.
    void SetSleepingMode(int mode);
    CollisionDetection GetCollisionDetection() const { return static_cast<CollisionDetection>(m_CollisionDetection); }
    // Unknown values are stored as discrete.
    void SetCollisionDetection(int mode);

    // Makes the body when it has none (joints ask for it before the component awakes).
    void CreateBody();

    // The root motion of the game object's animator ("OnAnimatorMoveBuiltin"), unless another
    // component took it: a kinematic body is placed at once (position plus the delta, the
    // rotation's angle about z); a dynamic one gets the delta as velocity for the frame, keeping
    // the share of its vertical velocity and of gravity the gravity weight says, and turns to the
    // rotation's angle in the coming step. Marks the motion handled. Nothing without a body.
    void ApplyRootMotion(AnimatorMoveData& data);

private:
    // resetJoints: the joints on the body forget their rest angles (the component or its game
    // object is being destroyed).
    void DestroyBody(bool resetJoints = false);
    // The stored values put into an existing body, as the setters do.
    void ApplyStoredValuesToBody();
    bool IsDynamic() const;
    Transform* GetTransformPtr() const;

    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    bool m_FixedAngle;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    uint8_t m_SleepingMode;
    uint8_t m_CollisionDetection;
    bool m_CenterOfMassOverridden;
    bool m_InertiaOverridden;
    Vector2f m_CenterOfMass; // body space
    float m_Inertia;
    b2Body* m_Body;
    Physics2D::BodyDepthNode m_DepthNode;

    // The pose record of the manager's passes.
    Physics2D::BodyDepthNode m_InterpolationNode;
    Physics2D::BodyPose m_PreviousPose;
    Physics2D::BodyPose m_CurrentPose;
    Physics2D::BodyPose m_WrittenPose;
    Vector2f m_SavedVelocity;
    float m_SavedAngularVelocity; // radians a second
    bool m_WritingTransform;
    bool m_HasPreviousPose;
    bool m_MovePositionPending;
    bool m_MoveRotationPending;
};
