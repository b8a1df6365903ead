#pragma once
// ParticleSystem (class 198): the component that owns one particle system: its stored
// settings and modules, its particles and runtime state (ParticleSystemCore), and its place in
// the particle module's list of systems updated every frame (ParticleScheduler.h).
//
// Playback states (playing, stopped, emissionStopped): new (no, yes, no); playing (yes, any,
// no); stopping (yes, yes, yes: no own emission, particles still updated); finished (no, yes,
// yes); paused (no, no, any). A system is in the active list exactly when its active index is
// not negative. Everything here runs on the main thread; every operation that reads or changes
// the particles first finishes the frame's particle jobs.
//
// Stored form ("ParticleSystem"): the component's fields, the eight settings, then the module
// records in their order: "InitialModule", "ShapeModule", "EmissionModule", "SizeModule", "RotationModule",
// "ColorModule", "UVModule", "VelocityModule", "ForceModule", "ExternalForcesModule",
// "ClampVelocityModule", "SizeBySpeedModule", "RotationBySpeedModule",
// "ColorBySpeedModule". After every read the modules' clamps run (their messages are logged)
// and the system counts as changed from outside (scriptModified).
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/UserList.h"
#include "Runtime/Particles/ParticleSystemCore.h"

class ParticleSystem : public Kavri::Component
{
    REGISTER_CLASS(ParticleSystem, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(ParticleSystem)

public:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode);
    // Registers the handlers of the shape mesh's changes and deletion.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void CheckConsistency() override;
    void MainThreadCleanup() override;
    // Enters the system into its shape mesh's users (leaving the previous one's) and rebuilds
    // the shape's mesh samples.
    void LinkShapeMesh();

    // Starts (or restarts from time 0, keeping the particles) or continues a paused system;
    // nothing on an inactive game object. A restart of a system with prewarm set does not wait
    // for the start delay; with autoPrewarm it first simulates one lifetime's stretch as if the
    // looping system had always been running.
    void Play(bool autoPrewarm = true);
    void Stop();
    void Pause();
    // Empties the system; a system whose emission is over is finished.
    void Clear();
    // Adds count particles with their start values at the emitter; the system stops its own
    // emission. Nothing for count ≤ 0.
    void Emit(int count);
    bool IsAlive() const;

    // A sub-emitter event of another system (or this one): count particles at the world position,
    // the shape turned along the world velocity (SubEmitterSnapshots.cpp). A system that was not
    // playing plays without its own emission.
    void EmitFromSubEmitter(uint32_t count, const Vector3f& position, const Vector3f& velocity);

    // --- Script access (ParticleSystemScripting.cpp) ---
    // Advances by t seconds at once in fixed steps and leaves the system paused; restart first
    // empties it and starts it again (only the stretch living particles can come from is run).
    void Simulate(float t, bool restart);
    // The longest chain of start lifetimes through the sub-emitters, added to x: a system already
    // on the chain (visited) is not followed again, so a cycle of references ends.
    float GetMaxSubEmitterLifetime(float x, std::vector<const ParticleSystem*>& visited) const;
    // Appends one particle given by script (lifetime lowered to its start lifetime; none with a
    // lifetime of 0 or less).
    void EmitParticle(const Particles::ScriptParticle& particle);
    // The live particles become the count records (each record's lifetime is lowered to its start
    // lifetime in place; records with a negative lifetime are dropped).
    void SetParticles(Particles::ScriptParticle* records, int count);
    // Copies up to capacity live particles; returns how many.
    int GetParticles(Particles::ScriptParticle* records, int capacity);
    // The collision events of the last finished update.
    int GetCollisionEventCount() const;
    // Copies up to capacity events of the last finished update whose collided component belongs
    // to the game object of that instance ID (all of them, whichever of its components); returns
    // how many.
    int GetCollisionEvents(int gameObjectInstanceID, Particles::ParticleCollisionEvent* out, int capacity) const;
    bool IsPlaying() const { return m_Core->runtime.playing; }
    bool IsStopped() const { return !m_Core->runtime.playing && m_Core->runtime.stopped; }
    bool IsPaused() const { return !m_Core->runtime.playing && !m_Core->runtime.stopped; }

    // --- Culling while no camera sees the system (ParticleCulling.cpp) ---
    // Whether the settings let the system be rebuilt after culling without simulating every
    // step: local simulation space, a constant or curve start lifetime, time emission, none of
    // the external-force, velocity-limit, rotation-by-speed, collision and sub-emitter modules,
    // and rotation, velocity and force curves that integrate in closed form (no force drawn
    // anew every step). Recomputed after every read.
    bool ComputeFastForwardable() const;
    // The system may be culled and fast-forwarded now: its settings allow it, nothing was
    // changed from script since the last restart, and its renderer does not stretch particles
    // (stretched quads need the particles' own bounds).
    bool CanFastForward() const;
    // Stops simulating an invisible system (only while the world plays): emptied, out of the
    // active list, the time noted; a stopping system is finished.
    void Cull();
    // The renderer's visibility: an invisible playing system in the renderer scene is culled when
    // it can be fast-forwarded; a culled one that becomes visible again resumes where it would be had it
    // run all along (or is finished when a non-looping cycle would have ended).
    void RendererBecameInvisible();
    void RendererBecameVisible();
    // Notes for the update whether the renderer stretches the particles (their bounds then
    // cannot be the analytic ones).
    void NoteRendererState();

    // The frame's list of systems and its jobs (defined with the frame's scheduling,
    // ParticleScheduler.cpp): enter and leave the list; finish the frame's jobs when pending.
    void AddToActiveList();
    void RemoveFromActiveList();
    static void SyncUpdateJobs();

    // The frame's preparation of this system (main thread): the transform's matrices, scale and
    // velocity, the staging particles merged.
    void PrepareUpdate(float deltaTime);
    // The frame's simulation (a job): touches only this system.
    static void UpdateJob(void* system);

    Particles::ParticleSystemCore& GetCore() { return *m_Core; }
    const Particles::ParticleSystemCore& GetCore() const { return *m_Core; }

    // The scheduler's bookkeeping (ParticleScheduler.h), with the world collisions' ray budget:
    // the quality last seen, the frames a low-quality system skips between casting frames and
    // the countdown to its next one, and the rays of this frame.
    int32_t m_ActiveIndex = -1;
    float m_DeltaTime = 1.0f;
    int32_t m_LastCollisionQuality = 0;
    int32_t m_CollisionSkipFrames = 0;
    int32_t m_CollisionSkipCountdown = 0;
    int32_t m_RayBudget = 0;

private:
    void CaptureTransform();

    std::unique_ptr<Particles::ParticleSystemCore> m_Core;
    UserListNode m_ShapeMeshNode;
};
