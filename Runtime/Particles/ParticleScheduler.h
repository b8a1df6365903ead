#pragma once
// The particle module's frame: the list of systems updated each frame, the two frame hooks and
// the synchronisation with the jobs. Once per frame, before "LateUpdate", every system in the list
// is prepared on the main thread and simulated as one job on the job queue; at the end of the
// update (and whenever someone must read particles: the renderer update through
// IParticleSystem::SyncJobs, playback operations) the main thread waits for the jobs, merges the
// staging particles and retires the systems that finished. Main thread only: no job touches the
// list.
//
// Invariants: a system is in the list exactly when its m_ActiveIndex is its position; jobs are
// pending exactly while NeedsSync() holds. A frame whose delta time is below 0.0001 s neither
// simulates nor finishes (a pending finish waits for a longer frame).
class ParticleSystem;

namespace Particles
{
// The systems of the list (ParticleSystem::AddToActiveList and RemoveFromActiveList, defined
// beside these).
int GetActiveSystemCount();
ParticleSystem* GetActiveSystem(int index);

// The world collisions' rays of the frame (each system's m_RayBudget): every particle of a
// high-quality system; the quality level's "particleRaycastBudget" shared among the medium- and
// low-quality ones (even shares first, what is left in list order), a low-quality system taking
// part on one frame in five. Run by ScheduleFrameUpdate after the systems' preparation.
void AssignRayBudgets();

// The two frame hooks (gPlayerLoopCallbacks' particle slots).
void ScheduleFrameUpdate();
void CompleteFrameUpdate();
// The frame's jobs are pending (ParticleSystem::SyncUpdateJobs finishes them).
bool NeedsSync();

// What a finished update hands on to the system's renderer (its new bounds): filled by the
// particle renderer's class set-up (Runtime/Renderers), called on the main thread for every
// system whose update was finished; null while no renderer class is registered.
using UpdateFinishedHook = void (*)(ParticleSystem& system);
void SetUpdateFinishedHook(UpdateFinishedHook hook);
// What a system needs to know of the renderer on its game object: whether there is one, whether
// it is in the renderer scene, and whether it draws stretched particles. Filled by the particle
// renderer's class set-up; without it a system has no renderer.
struct ParticleRendererState
{
    bool present = false;
    bool inScene = false;
    bool stretched = false;
};
using RendererStateHook = ParticleRendererState (*)(const ParticleSystem& system);
void SetRendererStateHook(RendererStateHook hook);
ParticleRendererState GetRendererState(const ParticleSystem& system);
// A system's update finished outside the frame (simulate calls): the staging particles merged,
// the hook told.
void FinishSystemUpdate(ParticleSystem& system);

// The module's setup and clean-up: publish and withdraw IParticleSystem.
void SetupParticleSystemModule();
void CleanupParticleSystemModule();
} // namespace Particles
