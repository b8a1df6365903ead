#pragma once
// SurfaceEffector2D (class 252): a conveyor surface. In every step the velocity of each dynamic
// body touching its colliders becomes the speed (plus a random variation drawn per contact) along
// the surface's tangent at the contact, once per contact. Meant for colliders that are not
// triggers. Invariant: speed and variation in [-1000000, 1000000].
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Physics2D/Effector2D.h"

class SurfaceEffector2D : public Effector2D
{
    REGISTER_SEALED_CLASS(SurfaceEffector2D, Effector2D)
    DECLARE_OBJECT_SERIALIZE(SurfaceEffector2D)

public:
    SurfaceEffector2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void FixedUpdate(float deltaTime) override;
    bool GetDesignedForTrigger() const override { return false; }
    bool GetDesignedForNonTrigger() const override { return true; }

    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    float GetSpeedVariation() const { return m_SpeedVariation; }
    void SetSpeedVariation(float variation);

private:
    float m_Speed;
    float m_SpeedVariation;
    Rand m_Random;
};
