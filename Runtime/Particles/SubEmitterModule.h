#pragma once
// SubModule: the particles of a system spawn particles in other systems, up to two for each kind
// of event: birth (continuously while a particle lives), collision (each collision response) and
// death (each particle removed). A birth sub-emitter emits for each parent particle by the
// child's own rate and bursts as if the child had started at the particle's birth (plus its start
// delay), for the child's duration (the whole life when it loops), carrying each particle's
// fraction in its birth accumulator. Collisions and deaths take the child's count for the window
// [0, 0.0001] (its bursts at time 0, in practice). The child's particles start at the parent
// particle's world position with the child's shape turned along the parent particle's velocity.
//
// The frame's snapshots of the children's emission settings are taken on the main thread before
// the jobs; events found during a system's update are queued (at most kMaxSubEmitterEvents per
// system and frame, the surplus dropped) and carried out on the main thread when the update is
// finished, so that no job writes another system. The children are referred to by instance ID
// and looked up again then: a child destroyed in between is skipped.
//
// Stored form ("SubModule"): "enabled" (aligned), "subEmitterBirth", "subEmitterBirth1",
// "subEmitterCollision", "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1"
// (PPtr<ParticleSystem>).
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/ParticleModule.h"

class ParticleSystem;
template<> struct PPtrTypeName<ParticleSystem>
{
    static const char* Get() { return "PPtr<ParticleSystem>"; }
};

namespace Particles
{
class ParticleArrays;
struct ParticleSystemSettings;
struct ParticleSystemRuntime;

enum SubEmitterKind : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
};

constexpr size_t kMaxSubEmitterEvents = 1024;

// A child's emission as the frame sees it.
struct SubEmitterSnapshot
{
    EmissionModule emission;
    float startDelay = 0.0f;
    float duration = 0.0f;
    int32_t childInstanceID = 0;
};

struct SubEmitterEvent
{
    Vector3f position; // world space
    Vector3f velocity; // world space
    int32_t childInstanceID;
    uint32_t count;
};

class SubModule : public ParticleModule
{
public:
    SubModule() : ParticleModule(false) {}

    static const char* GetTypeString() { return "SubModule"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(subEmitters[0], "subEmitterBirth");
        transfer.Transfer(subEmitters[1], "subEmitterBirth1");
        transfer.Transfer(subEmitters[2], "subEmitterCollision");
        transfer.Transfer(subEmitters[3], "subEmitterCollision1");
        transfer.Transfer(subEmitters[4], "subEmitterDeath");
        transfer.Transfer(subEmitters[5], "subEmitterDeath1");
    }

    // Main thread: the children of each kind that resolve, in field order (defined with the
    // component, which knows the child's settings).
    void TakeSnapshots();
    // Queues the birth events of the living particles [first, end) for the step of length dt just
    // aged (the job's side).
    void FireBirth(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                   ParticleArrays& particles, size_t first, size_t end, float dt);
    // Queues the events of one particle's collision or death (the job's side).
    void Fire(SubEmitterKind kind, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
              const ParticleArrays& particles, size_t i);
    bool HasSnapshots(SubEmitterKind kind) const { return !snapshots[kind].empty(); }

    // Birth, birth, collision, collision, death, death.
    PPtr<ParticleSystem> subEmitters[6];
    dynamic_array<SubEmitterSnapshot> snapshots[3];
    dynamic_array<SubEmitterEvent> events;
};

// Main thread, once the parent's update is finished: its queued events emit into their children.
void CarryOutSubEmitterEvents(ParticleSystem& parent);
} // namespace Particles
