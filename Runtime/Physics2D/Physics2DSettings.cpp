/*
 * Holds the 2D physics settings and passes gravity on to the world. Class initialisation makes the
 * world, so it is there before an instance loads its data. Gravity is pushed into the world on
 * load and on each change, while the manager reads the iteration counts anew in every step.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"
#include <cmath>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
const Vector2f kDefaultGravity(0, -9.81f);
} // namespace

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    return static_cast<Physics2DSettings*>(GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings));
}

// Members not named here start from their own default constructors. The values given here are
// repeated in Reset, so a changed default has to be changed in both places.
Physics2DSettings::Physics2DSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Gravity(kDefaultGravity), m_RaycastsHitTriggers(true), m_RaycastsStartInColliders(true),
      m_ChangeStopsCallbacks(false)
{
}

void Physics2DSettings::InitializeClass()
{
    // Lets data that holds this flag under the first name fill the member that Transfer calls by
    // the second.
    RegisterAllowNameConversion("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    CreatePhysics2DWorld();
}

void Physics2DSettings::CleanupClass() { DestroyPhysics2DWorld(); }

void Physics2DSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (Physics2D::Physics2DWorld* world = GetPhysics2DWorld())
        ApplyGravity(*world);
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    // Only the member changes here; the world keeps its gravity until AwakeFromLoad or
    // ChangeGravity applies the new one.
    m_Gravity = kDefaultGravity;
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_Solver = Physics2D::Physics2DSolverSettings();
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    m_LayerMatrix.Reset();
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Transfer reads solver values straight into the members without any limits, so loaded values
    // are brought into range here; SetSolverSettings does its own clamping.
    m_Solver.Clamp();
}

void Physics2DSettings::ApplyGravity(Physics2D::Physics2DWorld& world) const
{
    world.SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
}

void Physics2DSettings::ChangeGravity(const Vector2f& gravity)
{
    // Checked before anything is stored, because a NaN or infinity would spread from gravity into
    // the velocities of the falling bodies. A call with (0, NaN) changes neither the member nor
    // the world.
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y))
    {
        ErrorString("Physics2D.gravity must be finite; the old gravity is kept.");
        return;
    }
    m_Gravity = gravity;
    if (Physics2D::Physics2DWorld* world = GetPhysics2DWorld())
        ApplyGravity(*world);
}

void Physics2DSettings::SetSolverSettings(const Physics2D::Physics2DSolverSettings& solver)
{
    m_Solver = solver;
    m_Solver.Clamp();
}

void Physics2DSettings::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    m_LayerMatrix.IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    return m_LayerMatrix.GetIgnoreLayerCollision(layer1, layer2);
}

template<class TransferFunction> void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The strings name the fields in stored data, and the order of the calls is the order of the
    // fields in it. Renaming one needs a name conversion like that in InitializeClass.
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_Solver.velocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_Solver.positionIterations, "m_PositionIterations");
    transfer.Transfer(m_Solver.velocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_Solver.maxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_Solver.maxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_Solver.maxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_Solver.maxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_Solver.minPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_Solver.baumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_Solver.baumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_Solver.timeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_Solver.linearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_Solver.angularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    transfer.Align();
    // The matrix is completed to 32 words when read, so a short stored matrix leaves no layer
    // without its word.
    std::vector<uint32_t> words = m_LayerMatrix.GetWords();
    // Works on a copy, so writing leaves the matrix untouched and reading reaches it only through
    // Assign, which completes it. If the data has no such field, the copy still holds the current
    // words and Assign puts them back.
    transfer.Transfer(words, "m_LayerCollisionMatrix", static_cast<TransferMetaFlags>(1));
    if (transfer.IsReading())
        m_LayerMatrix.Assign(std::move(words));
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Physics2DSettings)
IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)
