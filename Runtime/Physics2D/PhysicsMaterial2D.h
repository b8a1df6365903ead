#pragma once
// PhysicsMaterial2D (class 62): the friction and bounciness a 2D collider copies into its
// fixtures when it builds them. A material has no list of users: a change reaches a collider at
// its next fixture build. Invariant: both values lie within [0, 100000] (setters clamp, and so
// does CheckConsistency for loaded data; NaN becomes 0).
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"

class PhysicsMaterial2D : public NamedObject
{
    REGISTER_CLASS(PhysicsMaterial2D, NamedObject)
    DECLARE_OBJECT_SERIALIZE(PhysicsMaterial2D)

public:
    PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;

    float GetFriction() const { return m_Friction; }
    void SetFriction(float value);
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float value);

private:
    float m_Friction;
    float m_Bounciness;
};
