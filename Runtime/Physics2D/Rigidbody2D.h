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
    void SetFixedAngle(bool fixedAngle) { m_FixedAngle = fixedAngle; }
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic) { m_IsKinematic = kinematic; }
    Interpolation GetInterpolation() const { return static_cast<Interpolation>(m_Interpolate); }
    // Unknown values are stored as no interpolation.
    void SetInterpolation(int mode);
    SleepingMode GetSleepingMode() const { return static_cast<SleepingMode>(m_SleepingMode); }
    // Unknown values are stored as start awake.
    void SetSleepingMode(int mode);
    CollisionDetection GetCollisionDetection() const { return static_cast<CollisionDetection>(m_CollisionDetection); }
    // Unknown values are stored as discrete.
    void SetCollisionDetection(int mode);

private:
    void CreateBody();
    void DestroyBody();

    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    bool m_FixedAngle;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    uint8_t m_SleepingMode;
    uint8_t m_CollisionDetection;
    b2Body* m_Body;
    Physics2D::BodyDepthNode m_DepthNode;
};
