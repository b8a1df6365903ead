#pragma once
// PhysicsUpdateBehaviour2D (class 246, abstract): the base of the 2D physics components that act
// once per fixed step before the 2D world steps. While enabled on an active game object it is in
// the fixed-update behaviour manager, which calls its FixedUpdate in every fixed step (before
// the 2D step of that same fixed step). It stores nothing of its own.
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/Behaviour/BehaviourManager.h"

class PhysicsUpdateBehaviour2D : public Behaviour
{
    REGISTER_ABSTRACT_CLASS(PhysicsUpdateBehaviour2D, Behaviour)
    DECLARE_OBJECT_SERIALIZE(PhysicsUpdateBehaviour2D)

public:
    PhysicsUpdateBehaviour2D(MemLabelId label, ObjectCreationMode mode);

    void AddToManager() override;
    void RemoveFromManager() override;

private:
    BehaviourListNode m_FixedUpdateNode;
};
