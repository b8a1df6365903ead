#pragma once
// Physics2DSettings (class 19, a global manager in manager-context slot 16): gravity, the
// solver's iteration counts and tuning values, the query and callback switches, the default
// surface material and the 2D layer collision matrix. It owns no world: ApplyGravity writes its
// gravity into a world (the module's at AwakeFromLoad), and the world's readers take the other values when they need
// them. Invariants: the solver values always lie in their ranges (setters clamp, and so does CheckConsistency for
// loaded data); the matrix always holds 32 words and stays symmetric.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Physics2D/Physics2DLayerMatrix.h"
#include "Runtime/Physics2D/Physics2DSolverSettings.h"

class PhysicsMaterial2D;
namespace Physics2D
{
class Physics2DWorld;
}

class Physics2DSettings : public GlobalGameManager
{
    REGISTER_CLASS(Physics2DSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(Physics2DSettings)

public:
    Physics2DSettings(MemLabelId label, ObjectCreationMode mode);
    // Registers the old name of the callbacks switch, so older settings keep it, and makes the
    // world (so it exists before any settings load); the clean-up destroys the world.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    // Writes the gravity into the world, when there is one.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    const Vector2f& GetGravity() const { return m_Gravity; }
    // Stores the gravity; the world takes it at the next ApplyGravity.
    void SetGravity(const Vector2f& gravity) { m_Gravity = gravity; }
    // Writes the gravity into the world, waking the sleeping bodies it pulls.
    void ApplyGravity(Physics2D::Physics2DWorld& world) const;
    // Stores the gravity and writes it into the module's world, when there is one; a gravity
    // that is not finite is refused with a message.
    void ChangeGravity(const Vector2f& gravity);

    const Physics2D::Physics2DSolverSettings& GetSolverSettings() const { return m_Solver; }
    // Replaces the solver values, clamped into their ranges.
    void SetSolverSettings(const Physics2D::Physics2DSolverSettings& solver);

    PPtr<PhysicsMaterial2D> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicsMaterial2D> material) { m_DefaultMaterial = material; }

    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    bool GetRaycastsStartInColliders() const { return m_RaycastsStartInColliders; }
    void SetRaycastsStartInColliders(bool value) { m_RaycastsStartInColliders = value; }
    // Also reached under its older name, "delete stops callbacks".
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    void SetChangeStopsCallbacks(bool value) { m_ChangeStopsCallbacks = value; }

    const Physics2D::Physics2DLayerMatrix& GetLayerMatrix() const { return m_LayerMatrix; }
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;

private:
    Vector2f m_Gravity;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    Physics2D::Physics2DSolverSettings m_Solver;
    bool m_RaycastsHitTriggers;
    bool m_RaycastsStartInColliders;
    bool m_ChangeStopsCallbacks;
    Physics2D::Physics2DLayerMatrix m_LayerMatrix;
};

// The settings in manager-context slot 16 (null before the global managers are loaded).
Physics2DSettings* GetPhysics2DSettingsPtr();
