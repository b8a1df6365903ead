#pragma once
// AreaEffector2D (class 249): pushes the bodies touching its colliders with a force of a fixed
// direction (degrees, world axes) and magnitude (plus a random variation drawn once a step), at
// their centre of mass or at the centre of the touching shape's box, and slows them with linear
// and angular drag. Meant for triggers. Each touching contact acts once, so a body touching
// through two shapes is pushed twice.
// Invariants: direction in [-359.9999, 359.9999], magnitude and variation in [-1000000,
// 1000000], drags in [0, 1000000] (setters and loading clamp), target 0 or 1 after loading.
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Physics2D/Effector2D.h"

class AreaEffector2D : public Effector2D
{
    REGISTER_SEALED_CLASS(AreaEffector2D, Effector2D)
    DECLARE_OBJECT_SERIALIZE(AreaEffector2D)

public:
    AreaEffector2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void FixedUpdate(float deltaTime) override;
    bool GetDesignedForTrigger() const override { return true; }
    bool GetDesignedForNonTrigger() const override { return false; }

    float GetForceDirection() const { return m_ForceDirection; }
    void SetForceDirection(float degrees);
    float GetForceMagnitude() const { return m_ForceMagnitude; }
    void SetForceMagnitude(float magnitude);
    float GetForceVariation() const { return m_ForceVariation; }
    void SetForceVariation(float variation);
    float GetDrag() const { return m_Drag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    int GetForceTarget() const { return m_ForceTarget; }
    // Stored as given (the low byte).
    void SetForceTarget(int target) { m_ForceTarget = static_cast<uint8_t>(target); }

private:
    float m_ForceDirection;
    float m_ForceMagnitude;
    float m_ForceVariation;
    float m_Drag;
    float m_AngularDrag;
    uint8_t m_ForceTarget;
    Rand m_Random;
};
