/*
 * Makes a kit joint of the fixed kind through the base class, whose FinalizeCreate then applies
 * break values, flags and frames.
 */
#include "Runtime/Physics/FixedJoint.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Physics/JointTransfer.h"

FixedJoint::FixedJoint(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void FixedJoint::Reset()
{
    Super::Reset();
    // Must follow the base Reset, which puts the anchor on top of the renderer's box.
    m_Anchor = Vector3f(0, 0, 0);
}

void FixedJoint::Create()
{
    if (!CreateKitJoint(static_cast<int>(PhysicsKit::JointType::kFixed)))
        return;
    FinalizeCreate(false);
}

template<class TransferFunction> void FixedJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, false, false);
    TransferTail(transfer);
}

IMPLEMENT_REGISTER_CLASS(FixedJoint)
IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)
