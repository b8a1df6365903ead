#pragma once
// SpringJoint2D (class 231): pulls the two anchors towards a rest distance like a spring of the
// given frequency (hertz) and damping ratio; a frequency of 0 holds the distance rigidly. Box2D
// takes springs as stiffness and damping: they are worked out from the frequency, the damping
// ratio and the two bodies' masses when the joint is made and whenever either value changes.
// Invariants: distance in [0.005, 1000000], damping ratio in [0, 1], frequency in [0, 1000000].
#include "Runtime/Physics2D/AnchoredJoint2D.h"

class SpringJoint2D : public AnchoredJoint2D
{
    REGISTER_SEALED_CLASS(SpringJoint2D, AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE(SpringJoint2D)

public:
    SpringJoint2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Create() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance);
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio);
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency);

private:
    // The stored values into the live joint.
    void ApplySpring();

    float m_Distance;
    float m_DampingRatio;
    float m_Frequency;
};
