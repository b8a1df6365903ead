/*
 * Keeps the spring, damper and distance range in fields and mirrors them into a distance joint of
 * the physics kit. The setters store their value first and reach the kit only while m_KitJoint is
 * set, so values may be given before the kit joint exists. Create makes that joint, sends the
 * stored values through the same setters, then switches on both limits and the spring. Transfer
 * passes the same four fields by name.
 */
#include "Runtime/Physics/SpringJoint.h"
#include <cmath>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Physics/JointTransfer.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

SpringJoint::SpringJoint(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0;
    m_MaxDistance = 0;
    m_Spring = 10;
    m_Damper = 0.2f;
}

void SpringJoint::Create()
{
    if (!CreateKitJoint(static_cast<int>(PhysicsKit::JointType::kDistance)))
        return;
    SetSpring(m_Spring);
    SetDamper(m_Damper);
    ApplyDistances();
    // The new flags are added to those already set, so others on the kit joint survive.
    m_KitJoint->setDistanceJointFlags(m_KitJoint->getDistanceJointFlags() | PhysicsKit::kDistanceMaxEnabled |
                                      PhysicsKit::kDistanceMinEnabled | PhysicsKit::kDistanceSpringEnabled);
    FinalizeCreate(false);
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    // The kit refuses (and reports) a negative or non-finite stiffness and keeps its value.
    if (m_KitJoint != nullptr)
        m_KitJoint->setStiffness(spring);
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    if (m_KitJoint != nullptr)
        m_KitJoint->setDamping(damper);
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    ApplyDistances();
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    ApplyDistances();
}

void SpringJoint::ApplyDistances()
{
    if (m_KitJoint == nullptr)
        return;
    // The test reads the minimum the kit holds now. With 2 there and stored, a new maximum of 1
    // fails it, and the kit gets 1 as minimum and 2 as maximum.
    if (m_KitJoint->getMinDistance() < m_MaxDistance)
    {
        m_KitJoint->setMinDistance(m_MinDistance);
        m_KitJoint->setMaxDistance(m_MaxDistance);
    }
    else
    {
        m_KitJoint->setMinDistance(m_MaxDistance);
        m_KitJoint->setMaxDistance(m_MinDistance);
    }
}

template<class TransferFunction> void SpringJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, false, true);
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_Damper, "m_Damper");
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    TransferTail(transfer);
}

IMPLEMENT_REGISTER_CLASS(SpringJoint)
IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)
