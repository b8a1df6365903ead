/*
 * Models a spring with a b2DistanceJoint whose stiffness, damping and length range follow from
 * three clamped settings. Create computes them for a new joint, and each setter stores its value
 * and calls ApplySpring to push the whole set into a live one. Both paths share SpringLengths, so
 * a joint behaves the same whether built or updated.
 */
#include "Runtime/Physics2D/SpringJoint2D.h"
#include <box2d/box2d.h>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"

namespace
{
constexpr float kShortestSpring = 0.005f;

// A spring (frequency above 0) may stretch and compress freely; without one the distance is held.
void SpringLengths(float frequency, float distance, float& shortest, float& longest)
{
    shortest = frequency > 0 ? 0 : distance;
    longest = frequency > 0 ? b2_maxFloat : distance;
}
} // namespace

SpringJoint2D::SpringJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Distance(1), m_DampingRatio(0), m_Frequency(1)
{
}

void SpringJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1;
    m_DampingRatio = 0;
    m_Frequency = 1;
}

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampJointValue(m_Distance, kShortestSpring, kJointValueLimit);
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0, 1);
    m_Frequency = ClampJointValue(m_Frequency, 0, kJointValueLimit);
}

void SpringJoint2D::Create()
{
    if (!CanCreate())
        return;
    const b2Body* bodyA = GetBody();
    const b2Body* bodyB = GetConnectedBody();
    if (bodyA == nullptr || bodyB == nullptr)
        return;
    b2DistanceJointDef definition;
    definition.localAnchorA = ScaledAnchor();
    definition.localAnchorB = ScaledConnectedAnchor();
    definition.length = m_Distance;
    SpringLengths(m_Frequency, m_Distance, definition.minLength, definition.maxLength);
    // Uses the bodies' masses as they are now: for two dynamic bodies of mass 1 at 1 hertz, the
    // effective mass 0.5 times (2 pi) squared gives a stiffness of about 19.7. A later mass change
    // has no effect until this is computed again.
    b2LinearStiffness(definition.stiffness, definition.damping, m_Frequency, m_DampingRatio, bodyA, bodyB);
    FinalizeCreateJoint(definition);
}

void SpringJoint2D::ApplySpring()
{
    auto* joint = static_cast<b2DistanceJoint*>(m_Joint);
    // Nothing is lost without a joint, since Create reads the same fields.
    if (joint == nullptr)
        return;
    float shortest = 0, longest = 0, stiffness = 0, damping = 0;
    SpringLengths(m_Frequency, m_Distance, shortest, longest);
    // The lengths are renewed for frequency changes too, because crossing 0 switches between a
    // free range and a held distance: at distance 3 the range goes from 3..3 to 0..b2_maxFloat.
    Physics2D::SetDistanceJointLengths(*joint, shortest, longest, m_Distance);
    b2LinearStiffness(stiffness, damping, m_Frequency, m_DampingRatio, joint->GetBodyA(), joint->GetBodyB());
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

void SpringJoint2D::SetDistance(float distance)
{
    m_Distance = ClampJointValue(distance, kShortestSpring, kJointValueLimit);
    ApplySpring();
}

void SpringJoint2D::SetDampingRatio(float ratio)
{
    m_DampingRatio = ClampJointValue(ratio, 0, 1);
    ApplySpring();
}

void SpringJoint2D::SetFrequency(float frequency)
{
    m_Frequency = ClampJointValue(frequency, 0, kJointValueLimit);
    ApplySpring();
}

template<class TransferFunction> void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}

IMPLEMENT_REGISTER_CLASS(SpringJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(SpringJoint2D)
