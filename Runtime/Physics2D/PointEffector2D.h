#pragma once
// PointEffector2D (class 250): pulls the bodies touching its colliders towards a source point, or
// pushes them away (a positive magnitude pushes, the default -10 pulls), with a force constant,
// falling off with the scaled distance or with its square (within a scaled distance of 1 the full
// magnitude), plus linear and angular drag. The source is its body's origin (its collider's
// Transform position on a static body) or the centre of its touching shape's box; the target
// the other body's centre of mass or its touching shape's box centre. Meant for triggers.
// Invariants: magnitude and variation in [-1000000, 1000000], distance scale in [0.0001,
// 1000000], drags in [0, 1000000]; after loading source and target 0 or 1, mode 0 to 2.
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Physics2D/Effector2D.h"

class PointEffector2D : public Effector2D
{
    REGISTER_SEALED_CLASS(PointEffector2D, Effector2D)
    DECLARE_OBJECT_SERIALIZE(PointEffector2D)

public:
    enum ForceMode
    {
        kPointForceConstant = 0,
        kPointForceInverseLinear = 1,
        kPointForceInverseSquared = 2
    };

    PointEffector2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void FixedUpdate(float deltaTime) override;
    bool GetDesignedForTrigger() const override { return true; }
    bool GetDesignedForNonTrigger() const override { return false; }

    float GetForceMagnitude() const { return m_ForceMagnitude; }
    void SetForceMagnitude(float magnitude);
    float GetForceVariation() const { return m_ForceVariation; }
    void SetForceVariation(float variation);
    float GetDistanceScale() const { return m_DistanceScale; }
    void SetDistanceScale(float scale);
    float GetDrag() const { return m_Drag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    // Stored as given (the low byte).
    int GetForceSource() const { return m_ForceSource; }
    void SetForceSource(int source) { m_ForceSource = static_cast<uint8_t>(source); }
    int GetForceTarget() const { return m_ForceTarget; }
    void SetForceTarget(int target) { m_ForceTarget = static_cast<uint8_t>(target); }
    int GetForceMode() const { return m_ForceMode; }
    void SetForceMode(int mode) { m_ForceMode = static_cast<uint8_t>(mode); }

private:
    float m_ForceMagnitude;
    float m_ForceVariation;
    float m_DistanceScale;
    float m_Drag;
    float m_AngularDrag;
    uint8_t m_ForceSource;
    uint8_t m_ForceTarget;
    uint8_t m_ForceMode;
    Rand m_Random;
};
