#pragma once
// Rigidbody2D (class 50, a sealed component): puts its game object under 2D physics control with
// a Box2D body in the module's world (dynamic, or kinematic), made from its stored values (mass,
// drags, gravity scale, the fixed-angle and kinematic switches and the interpolation, sleeping
// and collision-detection modes) and its Transform's x, y and angle about z.
// Invariants: every stored value lies in its range (setters clamp, and so does CheckConsistency
// for loaded data; NaN becomes the lower limit, an unknown mode its default). The body exists
// exactly while the component is awake on an active game object and the world exists; while it
// exists the component is in the body lists by depth (Physics2DBodyLists.h).
#include <cstdint>
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/Physics2D/Physics2DBodyLists.h"

class b2Body;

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
    // How the force operations act: a force for the coming step, or any other value an impulse
    // at once (the velocity changes by the impulse over the mass).
    enum ForceMode
    {
        kForce = 0,
        kImpulse = 1
    };

    Rigidbody2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    // Makes the body on an active game object, removes it on an inactive one.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void MainThreadCleanup() override;

    // Null while the component has no body.
    b2Body* GetBody() const { return m_Body; }
    // Writes the body's stepped pose to the Transform (its z and tilt kept); a body whose pose is
    // not finite is first put back at the origin, at rest.
    void WriteBodyPoseToTransform();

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
    // Unknown values are stored as start awake. Never sleeping wakes the body; starting asleep does
    // not put an awake body to sleep.
    void SetSleepingMode(int mode);
    CollisionDetection GetCollisionDetection() const { return static_cast<CollisionDetection>(m_CollisionDetection); }
    // Unknown values are stored as discrete.
    void SetCollisionDetection(int mode);

    // What scripts ask of the body (Rigidbody2DMotion.cpp). Angles are degrees, angular velocities
    // degrees per second. Without a body the setters and forces do nothing and the getters answer
    // neutral values (the Transform's pose for position and rotation, zero for the rest); values
    // that are not finite are refused with a message, so no NaN reaches the world.
    Vector2f GetPosition() const;
    // Teleports; each coordinate kept within +-1000000.
    void SetPosition(const Vector2f& position);
    float GetRotation() const;
    void SetRotation(float degrees);
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    // The body-local centre of mass; overriding it (with a body) survives mass changes.
    Vector2f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector2f& center);
    Vector2f GetWorldCenterOfMass() const;
    // The overriding inertia when set, else the body's.
    float GetInertia() const;
    // Kept within [0.0001, 1000000]; overrides the inertia the shapes give.
    void SetInertia(float inertia);
    bool IsSleeping() const;
    void SetSleeping(bool sleeping);
    // Whether the body takes part in the simulation (false without a body); not stored.
    bool IsBodyActive() const;
    void SetSimulated(bool simulated);
    // Forces act only on a dynamic body, which they wake. Torques are passed on unchanged.
    void AddForce(const Vector2f& force, int mode);
    void AddRelativeForce(const Vector2f& force, int mode);
    void AddForceAtPosition(const Vector2f& force, const Vector2f& position, int mode);
    void AddTorque(float torque, int mode);
    // World point to body space, and back; the same for directions; the velocity of a world
    // point and of a body-space point.
    Vector2f GetPoint(const Vector2f& point) const;
    Vector2f GetRelativePoint(const Vector2f& point) const;
    Vector2f GetVector(const Vector2f& vector) const;
    Vector2f GetRelativeVector(const Vector2f& vector) const;
    Vector2f GetPointVelocity(const Vector2f& point) const;
    Vector2f GetRelativePointVelocity(const Vector2f& point) const;

private:
    void CreateBody();
    void DestroyBody();
    // The mass rule with the stored mass and the overrides.
    void ApplyMass();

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
    Vector2f m_CenterOfMass;
    float m_Inertia;
    b2Body* m_Body;
    Physics2D::BodyDepthNode m_DepthNode;
};
