#pragma once
// ConstantForce2D (class 247): in every fixed step adds a world-space force, a body-relative
// force and a torque to the Rigidbody2D of its game object (Box2D clears a body's forces after
// each step, so they are added again in every step). The torque is given in degree-based units
// and reaches the body multiplied by pi/180. Nothing happens without a dynamic body.
// Invariant after loading: every stored value is finite (a non-finite force becomes (0, 0), a
// non-finite torque 0); the setters store what they are given.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Physics2D/PhysicsUpdateBehaviour2D.h"

class ConstantForce2D : public PhysicsUpdateBehaviour2D
{
    REGISTER_SEALED_CLASS(ConstantForce2D, PhysicsUpdateBehaviour2D)
    DECLARE_OBJECT_SERIALIZE(ConstantForce2D)

public:
    ConstantForce2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void FixedUpdate() override;

    const Vector2f& GetForce() const { return m_Force; }
    void SetForce(const Vector2f& force) { m_Force = force; }
    const Vector2f& GetRelativeForce() const { return m_RelativeForce; }
    void SetRelativeForce(const Vector2f& force) { m_RelativeForce = force; }
    float GetTorque() const { return m_Torque; }
    void SetTorque(float torque) { m_Torque = torque; }

private:
    Vector2f m_Force;
    Vector2f m_RelativeForce;
    float m_Torque;
};
