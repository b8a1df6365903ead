/*
 * Turns the stored distance into the lengths of a Box2D distance joint. Create builds the joint
 * with zero stiffness and damping, so it acts as a rigid limit and not as a spring. Later distance
 * changes are written into the live joint, while a change of mode builds it anew.
 */
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include <box2d/box2d.h>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace
{
constexpr float kShortestDistance = 0.005f;
} // namespace

namespace Physics2D
{
void SetDistanceJointLengths(b2DistanceJoint& joint, float shortest, float longest, float length)
{
    // The shortest length drops first because Box2D keeps the longest at or above it. Going from 5
    // to 2, setting the longest first would leave it at 5. Going from 2 to 5, the longest must
    // rise before the shortest can.
    joint.SetMinLength(0);
    joint.SetMaxLength(longest);
    joint.SetMinLength(shortest);
    joint.SetLength(length);
}
} // namespace Physics2D

DistanceJoint2D::DistanceJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Distance(1), m_MaxDistanceOnly(false)
{
}

void DistanceJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampJointValue(m_Distance, kShortestDistance, kJointValueLimit);
}

void DistanceJoint2D::Create()
{
    if (!CanCreate())
        return;
    b2DistanceJointDef definition;
    definition.localAnchorA = ScaledAnchor();
    definition.localAnchorB = ScaledConnectedAnchor();
    definition.length = m_Distance;
    definition.minLength = m_MaxDistanceOnly ? 0 : m_Distance;
    definition.maxLength = m_Distance;
    definition.stiffness = 0;
    definition.damping = 0;
    FinalizeCreateJoint(definition);
}

void DistanceJoint2D::SetDistance(float distance)
{
    // Clamped here as well as in CheckConsistency, so the joint and the stored field get the same
    // value.
    m_Distance = ClampJointValue(distance, kShortestDistance, kJointValueLimit);
    if (auto* joint = static_cast<b2DistanceJoint*>(m_Joint))
        Physics2D::SetDistanceJointLengths(*joint, m_MaxDistanceOnly ? 0 : m_Distance, m_Distance, m_Distance);
}

void DistanceJoint2D::SetMaxDistanceOnly(bool maxOnly)
{
    if (maxOnly == m_MaxDistanceOnly)
        return;
    m_MaxDistanceOnly = maxOnly;
    if (m_Joint != nullptr)
        RecreateJoint(false);
}

template<class TransferFunction> void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS(DistanceJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(DistanceJoint2D)
