#pragma once
// PlatformEffector2D (class 251): a platform bodies may pass through from one side. One-way: a
// contact is disabled while every touching point has the other body moving up through the
// platform (relative speed along the platform's up of at least 0.005), and a contact without
// touching points is disabled; a body falling back is stopped. Its sides (contacts whose normal
// is within the side angle variance of perpendicular to up) lose their friction and bounce
// unless these are switched on; other contacts get Box2D's usual mixing. Changing a setting
// destroys the platform's contacts, so touching bodies begin anew under it in the next step.
// Meant for colliders that are not triggers. Invariant: side angle variance in [0, 89.9999].
#include "Runtime/Physics2D/Effector2D.h"

class PlatformEffector2D : public Effector2D
{
    REGISTER_SEALED_CLASS(PlatformEffector2D, Effector2D)
    DECLARE_OBJECT_SERIALIZE(PlatformEffector2D)

public:
    PlatformEffector2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void OnBeginContact(EffectorContact2D& contact) override { ApplyToContact(contact); }
    void OnPreSolve(EffectorContact2D& contact) override { ApplyToContact(contact); }
    void FixedUpdate(float /*deltaTime*/) override {}
    bool GetDesignedForTrigger() const override { return false; }
    bool GetDesignedForNonTrigger() const override { return true; }
    // Destroys the platform's contacts first (outside the step only), then refilters.
    void RefilterColliders() override;

    bool GetOneWay() const { return m_OneWay; }
    void SetOneWay(bool oneWay);
    bool GetSideFriction() const { return m_SideFriction; }
    void SetSideFriction(bool friction);
    bool GetSideBounce() const { return m_SideBounce; }
    void SetSideBounce(bool bounce);
    float GetSideAngleVariance() const { return m_SideAngleVariance; }
    void SetSideAngleVariance(float degrees);

private:
    void ApplyToContact(EffectorContact2D& contact) const;
    // The platform's angle in radians: its body's, or on a static body its Transform's about z.
    float PlatformAngle(const EffectorContact2D& contact) const;

    bool m_OneWay;
    bool m_SideFriction;
    bool m_SideBounce;
    float m_SideAngleVariance;
};
