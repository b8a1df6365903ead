/*
 * Pushes four stored vectors into the game object's Rigidbody on each fixed update. The
 * constructor and Reset zero them, the setters and Transfer fill them, and FixedUpdate only reads
 * them, so a value keeps acting until it is changed. AddToManager and RemoveFromManager link and
 * unlink the one list node that registers the behaviour for fixed updates.
 */
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics/Rigidbody.h"

ConstantForce::ConstantForce(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Force(0, 0, 0), m_RelativeForce(0, 0, 0), m_Torque(0, 0, 0), m_RelativeTorque(0, 0, 0),
      m_FixedUpdateNode(this)
{
}

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = Vector3f(0, 0, 0);
    m_RelativeForce = Vector3f(0, 0, 0);
    m_Torque = Vector3f(0, 0, 0);
    m_RelativeTorque = Vector3f(0, 0, 0);
}

void ConstantForce::FixedUpdate()
{
    // The body is looked up on each call and no pointer is kept, so a Rigidbody added or removed
    // later is noticed on the next step.
    Rigidbody* body = GetGameObject().QueryComponentExactType<Rigidbody>();
    if (body == nullptr)
    {
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    // The Rigidbody refuses non-finite vectors itself, so a script's NaN never reaches the kit.
    body->AddForce(m_Force, kForceModeForce);
    body->AddRelativeForce(m_RelativeForce, kForceModeForce);
    body->AddTorque(m_Torque, kForceModeForce);
    body->AddRelativeTorque(m_RelativeTorque, kForceModeForce);
}

void ConstantForce::AddToManager() { GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, -1); }

// Takes the same member node as AddToManager, so it unlinks exactly what was added.
void ConstantForce::RemoveFromManager() { GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode); }

template<class TransferFunction> void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}

IMPLEMENT_REGISTER_CLASS(ConstantForce)
IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)
