#pragma once
// SpringJoint (class 145): keeps the distance between its anchor and the connected anchor within
// [min, max], pulling back with a spring when it leaves the range.
#include "Runtime/Physics/Joint.h"

class SpringJoint : public Joint
{
    REGISTER_SEALED_CLASS(SpringJoint, Joint)
    DECLARE_OBJECT_SERIALIZE(SpringJoint)

public:
    SpringJoint(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void Create() override;

    void SetSpring(float spring);
    float GetSpring() const { return m_Spring; }
    void SetDamper(float damper);
    float GetDamper() const { return m_Damper; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }

private:
    // The pair in stored order, or exchanged when the maximum is at or below the kit's minimum.
    void ApplyDistances();
    float m_MinDistance = 0;
    float m_MaxDistance = 0;
    float m_Spring = 10;
    float m_Damper = 0.2f;
};
