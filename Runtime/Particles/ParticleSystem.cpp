/*
 * Implements the component's life cycle, playback control, frame preparation and serialization
 * around a ParticleSystemCore. Playback calls first finish pending jobs, then change the runtime
 * flags and enter or leave the active list. Each frame PrepareUpdate gathers on the main thread
 * what the simulation needs, and UpdateJob then runs the core's update as a job. Reading stored
 * data marks the system as modified, which AwakeFromLoad clears again on an active object.
 */
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Particles/StoredNumberChecks.h"

using namespace Particles;

// The node is built with this system as its owner, so the mesh it is added to can reach the system
// with its messages.
ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Core(std::make_unique<ParticleSystemCore>()), m_ShapeMeshNode(this)
{
}

void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    // Both entries are read below, so the core's check has to write each of them, with null where
    // there is nothing to report.
    const char* messages[2];
    m_Core->CheckConsistency(messages);
    m_Core->runtime.fastForwardable = ComputeFastForwardable();
    for (const char* message : messages)
        if (message != nullptr)
            WarningStringObject(message, GetInstanceID());
}

namespace
{
// The cast relies on InitializeClass registering this handler for the ParticleSystem class only.
void OnShapeMeshChanged(Object* receiver, int, MessageData&)
{
    static_cast<ParticleSystem*>(receiver)->GetCore().shapeModule.RebuildMeshSamples();
}

void OnShapeMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<ParticleSystem*>(receiver)->GetCore().shapeModule.ForgetMesh();
}
} // namespace

void ParticleSystem::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(ParticleSystem), kDidModifyMesh, &OnShapeMeshChanged, 0);
    Kavri::GameObject::RegisterMessageHandler(ClassID(ParticleSystem), kDidDeleteMesh, &OnShapeMeshDeleted, 0);
}

// Leaves the old mesh's users before joining the new one's, so that only the current mesh notifies
// this system. The samples are rebuilt even without a mesh, so none of a previous mesh stay
// behind.
void ParticleSystem::LinkShapeMesh()
{
    SyncUpdateJobs();
    m_ShapeMeshNode.Clear();
    ShapeModule& shape = m_Core->shapeModule;
    if (Mesh* mesh = shape.m_Mesh)
        mesh->AddObjectUser(m_ShapeMeshNode);
    shape.RebuildMeshSamples();
}

void ParticleSystem::MainThreadCleanup()
{
    // A system destroyed without being deactivated first must not stay behind in the list of
    // systems the frame updates, nor be destroyed under a running job.
    SyncUpdateJobs();
    RemoveFromActiveList();
    m_ShapeMeshNode.Clear();
    Super::MainThreadCleanup();
}

// The matrices leave out scale, which is kept separately in transformScale. Without a Transform
// the earlier values stay.
void ParticleSystem::CaptureTransform()
{
    const Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    ParticleSystemRuntime& runtime = m_Core->runtime;
    runtime.localToWorld = transform->GetLocalToWorldMatrixNoScale();
    runtime.worldToLocal = transform->GetWorldToLocalMatrixNoScale();
    runtime.transformScale = transform->GetWorldScaleLossy();
}

void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Seeds and the mesh link are renewed in every mode; what follows is only for an active system
    // and a mode other than the default.
    m_Core->ResetSeeds();
    LinkShapeMesh();
    if (!IsActive() || mode == kDefaultAwakeFromLoad)
        return;
    CaptureTransform();
    m_Core->runtime.largestScriptSize = 0.0f;
    // Transfer sets this flag on every read. Left set, it would keep a freshly loaded system from
    // being fast-forwarded.
    m_Core->runtime.scriptModified = false;
    m_Core->runtime.fastForwardable = ComputeFastForwardable();
    if (Kavri::IsWorldPlaying && m_Core->settings.playOnAwake && mode != kAnimationAwakeFromLoad)
        Play();
    if (m_Core->particles.GetCount() > 0 || m_Core->runtime.playing)
        AddToActiveList();
}

// Leaves the system empty and in the finished state: not playing, stopped, emission stopped.
void ParticleSystem::Deactivate(DeactivateOperation)
{
    SyncUpdateJobs();
    ParticleSystemRuntime& runtime = m_Core->runtime;
    runtime.stopped = runtime.emissionStopped = true;
    m_Core->particles.Resize(0);
    m_Core->staging.Resize(0);
    m_Core->emissionBatches.clear();
    runtime.playing = false;
    RemoveFromActiveList();
}

void ParticleSystem::Play(bool autoPrewarm)
{
    SyncUpdateJobs();
    if (!IsActive())
        return;
    ParticleSystemRuntime& runtime = m_Core->runtime;
    if (runtime.drivenBySubEmitter)
    {
        // A sub-emitter plays only to update what its parents give it.
        if (!runtime.playing)
        {
            runtime.playing = runtime.stopped = true;
            AddToActiveList();
        }
        return;
    }
    // Pause clears stopped, so a Play after it skips this block and goes on from the current time
    // and cycle.
    if (runtime.stopped)
    {
        const ParticleSystemSettings& settings = m_Core->settings;
        if (settings.prewarm)
        {
            // Simulate leaves the system paused and moves its time, so the resets and the playing
            // flag below have to come after it.
            if (autoPrewarm && settings.looping)
                Simulate(0.0f, true);
        }
        else
        {
            runtime.delayLeft = settings.startDelay;
        }
        runtime.t = 0.0f;
        runtime.cycleCount = 0;
        runtime.scriptModified = false;
        runtime.pendingTime = 0.0f;
        runtime.emissionState = EmissionState();
    }
    runtime.emissionStopped = false;
    runtime.playing = true;
    // A culled system stays culled (its culling time starts now) until it is seen again.
    if (runtime.culled && CanFastForward())
    {
        Cull();
        return;
    }
    AddToActiveList();
}

// Playing stays set, so living particles are still updated; CompleteFrameUpdate retires the system
// when none are left.
void ParticleSystem::Stop()
{
    SyncUpdateJobs();
    m_Core->runtime.stopped = m_Core->runtime.emissionStopped = true;
}

void ParticleSystem::Pause()
{
    SyncUpdateJobs();
    m_Core->runtime.playing = m_Core->runtime.stopped = false;
    RemoveFromActiveList();
}

void ParticleSystem::Clear()
{
    SyncUpdateJobs();
    m_Core->particles.Resize(0);
    m_Core->staging.Resize(0);
    m_Core->emissionBatches.clear();
    // While emission is still on, the system keeps playing and fills up again.
    if (m_Core->runtime.emissionStopped)
    {
        m_Core->runtime.playing = false;
        RemoveFromActiveList();
    }
    m_Core->UpdateBounds();
}

void ParticleSystem::Emit(int count)
{
    SyncUpdateJobs();
    if (count <= 0)
        return;
    ParticleSystemRuntime& runtime = m_Core->runtime;
    // On an inactive game object the particles are still added, but the playback flags and the
    // active list stay untouched.
    if (IsActive())
    {
        runtime.playing = runtime.emissionStopped = true;
        AddToActiveList();
    }
    // Emission needs the present transform, yet PrepareUpdate derives velocity from the position
    // of the last update. Without putting the old matrices back, the movement up to this call
    // would be missing from it. Only the transform fields are restored, so other changes made by
    // the emission stay.
    const ParticleSystemRuntime saved = runtime;
    CaptureTransform();
    m_Core->EmitFromScript(static_cast<uint32_t>(count));
    runtime.localToWorld = saved.localToWorld;
    runtime.worldToLocal = saved.worldToLocal;
    runtime.transformScale = saved.transformScale;
}

// A paused system counts as alive even when empty, since its stopped flag is off.
bool ParticleSystem::IsAlive() const
{
    const ParticleSystemRuntime& runtime = m_Core->runtime;
    return runtime.playing || !runtime.stopped || m_Core->particles.GetCount() > 0;
}

void ParticleSystem::PrepareUpdate(float deltaTime)
{
    ParticleSystemRuntime& runtime = m_Core->runtime;
    // Read before CaptureTransform overwrites it. A move of 2 units in 0.1 s gives a velocity of
    // 20 units per second.
    const Vector3f previous = runtime.localToWorld.GetPosition();
    CaptureTransform();
    NoteRendererState();
    if (runtime.playing && deltaTime > kSmallestFrameTime)
        runtime.transformVelocity = m_Core->settings.moveWithTransform
                                        ? Vector3f::zero
                                        : (runtime.localToWorld.GetPosition() - previous) / deltaTime;
    m_Core->PrepareUpdate();
    Particles::SubModule& sub = m_Core->subModule;
    // Only a stretch longer than a cycle can be bounded by the sub-emitters' lifetimes.
    runtime.subEmitterLifetime = 0.0f;
    // Example: speed 2 and a delta time of 0.5 s make a stretch of 1 s, so the chain is followed
    // for a cycle of 0.8 s but not for one of 5 s. A negative speed counts as 0.
    if (sub.enabled && std::max(m_Core->settings.speed, 0.0f) * deltaTime > m_Core->settings.lengthInSec)
    {
        std::vector<const ParticleSystem*> visited;
        runtime.subEmitterLifetime = GetMaxSubEmitterLifetime(0.0f, visited);
    }
    if (sub.enabled)
    {
        // Done here because it concerns other systems, while the job may touch only its own.
        sub.TakeSnapshots();
        // One birth accumulator a birth sub-emitter, in both storages.
        const int births = int(sub.snapshots[Particles::kSubEmitterBirth].size());
        for (Particles::ParticleArrays* storage : {&m_Core->particles, &m_Core->staging})
            if (storage->GetEmitAccumulatorCount() < births)
                storage->SetEmitAccumulatorCount(births);
    }
    else
        for (auto& kind : sub.snapshots)
            kind.clear();
}

// The time step comes from ScheduleFrameUpdate and the ray budget from AssignRayBudgets; both must
// be set before the job starts.
void ParticleSystem::UpdateJob(void* system)
{
    ParticleSystem& self = *static_cast<ParticleSystem*>(system);
    self.m_Core->Update(self.m_DeltaTime, 0.0f, self.m_RayBudget);
}

// Serves reading and writing alike. The record names are part of the stored form, so renaming one
// would cut it off from existing data.
template<class TransferFunction> void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The settings are clamped once every record is read, after unusable numbers are reported.
    m_Core->settings.TransferFields(transfer);
    // The module records in their stored order.
    ParticleSystemCore& core = *m_Core;
    transfer.Transfer(core.initialModule, "InitialModule");
    transfer.Transfer(core.shapeModule, "ShapeModule");
    transfer.Transfer(core.emissionModule, "EmissionModule");
    transfer.Transfer(core.sizeModule, "SizeModule");
    transfer.Transfer(core.rotationModule, "RotationModule");
    transfer.Transfer(core.colorModule, "ColorModule");
    transfer.Transfer(core.uvModule, "UVModule");
    transfer.Transfer(core.velocityModule, "VelocityModule");
    transfer.Transfer(core.forceModule, "ForceModule");
    transfer.Transfer(core.externalForcesModule, "ExternalForcesModule");
    transfer.Transfer(core.clampVelocityModule, "ClampVelocityModule");
    transfer.Transfer(core.sizeBySpeedModule, "SizeBySpeedModule");
    transfer.Transfer(core.rotationBySpeedModule, "RotationBySpeedModule");
    transfer.Transfer(core.colorBySpeedModule, "ColorBySpeedModule");
    transfer.Transfer(core.collisionModule, "CollisionModule");
    transfer.Transfer(core.subModule, "SubModule");
    if (transfer.IsReading())
    {
        // Unusable numbers are replaced before the clamps, and fastForwardable is computed last so
        // that it reflects the corrected values.
        ReplaceUnusableStoredNumbers(*this, core);
        core.settings.CheckConsistency();
        m_Core->runtime.scriptModified = true;
        m_Core->runtime.fastForwardable = ComputeFastForwardable();
    }
}

IMPLEMENT_REGISTER_CLASS_INIT_ONLY(ParticleSystem)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)
