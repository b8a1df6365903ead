/*
 * Enters the component into the fixed-update manager and takes it out again through one list node
 * that is a member of the component.
 */
#include "Runtime/Physics2D/PhysicsUpdateBehaviour2D.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

PhysicsUpdateBehaviour2D::PhysicsUpdateBehaviour2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_FixedUpdateNode(this)
{
}

void PhysicsUpdateBehaviour2D::AddToManager() { GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, -1); }

// Has to pass the same node that AddToManager registered, because the node identifies the entry.
void PhysicsUpdateBehaviour2D::RemoveFromManager() { GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode); }

template<class TransferFunction> void PhysicsUpdateBehaviour2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_REGISTER_CLASS(PhysicsUpdateBehaviour2D)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsUpdateBehaviour2D)
