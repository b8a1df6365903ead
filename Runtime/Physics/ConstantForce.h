#pragma once
// ConstantForce (class 75): a behaviour that pushes the Rigidbody of its game object with four
// fixed vectors on every fixed step, before the simulation step: a force and a torque in world
// space and a force and a torque in the body's local space.
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/Behaviour/BehaviourManager.h"

class ConstantForce : public Behaviour
{
    REGISTER_CLASS(ConstantForce, Behaviour)
    DECLARE_OBJECT_SERIALIZE(ConstantForce)

public:
    ConstantForce(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    // Adds the four vectors to the game object's Rigidbody (force mode "force"); without a body
    // it logs an error and does nothing.
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    const Vector3f& GetForce() const { return m_Force; }
    void SetForce(const Vector3f& force) { m_Force = force; }
    const Vector3f& GetRelativeForce() const { return m_RelativeForce; }
    void SetRelativeForce(const Vector3f& force) { m_RelativeForce = force; }
    const Vector3f& GetTorque() const { return m_Torque; }
    void SetTorque(const Vector3f& torque) { m_Torque = torque; }
    const Vector3f& GetRelativeTorque() const { return m_RelativeTorque; }
    void SetRelativeTorque(const Vector3f& torque) { m_RelativeTorque = torque; }

private:
    Vector3f m_Force;          // world space, serialized as "m_Force"
    Vector3f m_RelativeForce;  // body space, "m_RelativeForce"
    Vector3f m_Torque;         // world space, "m_Torque"
    Vector3f m_RelativeTorque; // body space, "m_RelativeTorque"
    BehaviourListNode m_FixedUpdateNode;
};
