#pragma once
// The GI kit's runtime: systems (patches with an output atlas) and probe sets added and removed
// by GUID, lights set and removed by GUID, and an update that solves the systems whose update
// counters are due and lights the probe sets that need it.
//
// Invariants: a GUID names at most one system, one probe set and one light; systems, probe sets
// and lights are visited in GUID order, so an update's results depend only on what was added,
// never on the order it arrived in, on the threads or on the worker count. Each system bounces
// light among its own patches only, and no patch hides another (there are no shadows between
// patches: a system is meant to be small). After an update that solves it, a system's atlas
// holds, at each patch's texel, the patch's indirect irradiance (texels of no patch are black;
// two patches on one texel add up), and each probe the light that the patches of every system
// send it, as order-1 spherical harmonics (below).
//
// Probe lighting. Seen from a probe, patch j is a small light arriving from u_j, the unit vector
// from the probe to the patch at distance r, of colour c_j = B_j min(1, A_j max(0, -n_j . u_j) /
// (pi r^2)), B_j the patch's total outgoing light (the same bound as a form factor's, so a probe
// on a patch takes at most its light): c_j is what a surface at the probe facing the patch
// takes. A surface of unit normal n at the probe takes l(n) = sum_j c_j max(0, n . u_j). The probe
// holds l's order-1 spherical harmonics (ProbeSH, GIKitTypes.h), per channel
//     constant = sum_j c_j / 4,   (x, y, z) = sum_j c_j u_j / 2,
// the exact projection of the clamped cosine (its constant part is 1/4, its linear part cos / 2),
// so that constant + (x, y, z) . n approximates l(n): exactly for light spread evenly over the
// sphere or over a half of it; for one small patch 3/4 c_j facing it, 1/4 c_j edge-on and
// -1/4 c_j facing away. The values are in the units of the lights' colours (no factor pi). They
// are the engine's own probe convention: its light probes add the constant and the x, y and z
// terms as their coefficients 0, 3, 1 and 2 (its nine-term order, normalisation folded in), whose
// shaders light a surface of normal n with coefficient 0 + 3 n.x + 1 n.y + 2 n.z (and the
// quadratic terms, 0 here), clamped at 0: the same l(n).
//
// Threads and ownership. One thread owns the runtime (the engine's main thread) and calls every
// function here. Every change is a command on the runtime's queue (GIKitCommandQueue.h): threaded
// (RuntimeThreading::kWorkerThread) a worker thread of the runtime's own executes the commands in
// queue order; otherwise each runs at once on the owning thread. Two sides, never shared:
//  - the owner's registry: which GUIDs are held, each system's patches and emission as last
//    given, the environment and the settings as last set. Checks, the counts, HoldsSystem,
//    GetSystemData and the settings' getters read it, so they are right as soon as a call
//    returns, with nothing waited for;
//  - the worker's tables (GIKitWorker.h): the objects with their form factors, update counters
//    and outputs, which only commands change. Reading them (the outputs, the counters, the last
//    update's statistics) first flushes the queue, so a read sees every change made before it;
//    the values it returns hold until the next call that enqueues a command.
// Update is itself a command, between two flushes: it returns with the queue drained, every due
// system solved (on the thread group's threads or the worker count's) and its outputs written.
// The outputs' PrepareOutput and CommitWrittenOutputs run on the owning thread (GIKitOutputs.h).
// Engine commands (EnqueueSystemCommand, EnqueueProbeSetCommand, EnqueueWorkerCommand) run on the
// worker in queue order with the kit's own; a system or probe set command whose GUID the worker
// does not hold when it runs does nothing.
//
// Update counters (GIKitSystemsAndProbeSets.h): a new object, and every object an input change reaches, is
// solved at the next update; an object whose counter is 0 keeps its outputs and costs nothing, so
// a scene where nothing changes costs no solve. SetUpdateCounters(-1) solves everything again.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>
#include "External/GIKit/GIKitCommandQueue.h"
#include "External/GIKit/GIKitDataFiles.h"
#include "External/GIKit/GIKitOutputs.h"
#include "External/GIKit/GIKitThreads.h"
#include "External/GIKit/GIKitTypes.h"
#include "External/GIKit/GIKitWorker.h"

namespace GIKit
{
enum class RuntimeThreading
{
    kCallingThread, // every command runs at once on the owning thread
    kWorkerThread,  // a worker thread of the runtime's own runs them
};

class Runtime
{
public:
    static constexpr int kMaxBounces = 8;

    explicit Runtime(RuntimeThreading threading = RuntimeThreading::kCallingThread);
    // Executes what is still queued, then stops the worker.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    // Whether a worker thread executes the commands (false also when it could not be started).
    bool IsThreaded() const { return m_Queue.IsThreaded(); }
    // Returns once the worker has executed every command enqueued before.
    void Flush() const { m_Queue.Flush(); }

    // False when the GUID is taken or the system does not hold (GIKitChecks.h: too many patches, a
    // normal not of unit length, an area not positive, an albedo outside 0..1, a texel outside its
    // atlas, a value not finite).
    bool AddSystem(const Guid& guid, SystemData system);
    bool RemoveSystem(const Guid& guid);
    bool HoldsSystem(const Guid& guid) const { return m_Systems.count(guid) != 0; }
    // Replaces the albedo of every patch of the system (one value a patch, in patch order, each
    // channel 0..1); its form factors stay. False, changing nothing, for an unknown GUID, another
    // count or a value outside 0..1.
    bool SetSystemAlbedo(const Guid& guid, const std::vector<Rgb>& albedo);
    // Replaces the light each patch of the system emits (one value a patch, finite and not
    // negative; empty for none), which bounces like reflected light. False, changing nothing,
    // for an unknown GUID, another count or a bad value.
    bool SetSystemEmission(const Guid& guid, const std::vector<Rgb>& emission);
    const std::vector<Rgb>* GetSystemEmission(const Guid& guid) const;
    // Scales each form factor F(i, j) of the system by visible[i x n + j] / 255 (GIKitDataFiles.h):
    // patches that hide each other bounce less. False, changing nothing, for an unknown GUID or
    // another patch count.
    bool SetSystemVisibility(const Guid& guid, const Visibility& visibility);
    // The system's patches (with the albedo last given), or null for an unknown GUID.
    const SystemData* GetSystemData(const Guid& guid) const;
    // False when the GUID is taken or a position is not finite.
    bool AddProbeSet(const Guid& guid, std::vector<Vec3> positions);
    bool RemoveProbeSet(const Guid& guid);
    bool HoldsProbeSet(const Guid& guid) const { return m_ProbeSets.count(guid) != 0; }
    // Adds or replaces the light of that GUID. False, changing nothing, for a light that cannot
    // shine: a value not finite, a direction (directional and spot lights) not of unit length, or
    // a spot light's angles outside 0 < inner <= outer < pi.
    bool SetLight(const Guid& guid, const Light& light);
    bool RemoveLight(const Guid& guid);
    // The sky's light (GIKitTypes.h, EnvironmentCube): resolution 1 to kMaxEnvironmentResolution
    // and resolution^2 x 6 values (negative and non-finite channels count as 0). Each patch takes
    // the irradiance the half of the sky it faces sends it (GIKitSolve.h). False, changing
    // nothing, for another resolution or count. Black until set.
    static constexpr int kMaxEnvironmentResolution = 64;
    bool SetEnvironmentCube(int resolution, std::vector<Rgb> radiance);
    // A sky of one value: every patch takes it alike.
    void SetEnvironment(const Rgb& radiance) { SetEnvironmentCube(1, std::vector<Rgb>(6, radiance)); }
    // No environment: black.
    void RemoveEnvironment();
    const EnvironmentCube& GetEnvironment() const { return m_Environment; }
    // Clamped to 0..kMaxBounces; 2 until set.
    void SetBounces(int bounces);
    int GetBounces() const { return m_Settings.bounces; }
    // The scale of the light bounced again (GIKitSolve.h); 1 until set. False, changing nothing,
    // for a negative or non-finite scale.
    bool SetBounceScale(float scale);
    float GetBounceScale() const { return m_Settings.bounceScale; }

    // How many threads solve the systems during Update (the thread that runs the update is one of
    // them), clamped to 1..kMaxWorkers; 1 until set. The results are the same for every count.
    static constexpr int kMaxWorkers = kMaxSolveThreads;
    void SetWorkerCount(int workers);
    int GetWorkerCount() const { return m_Settings.workers; }
    // Persistent threads to solve on (the caller's, which must outlive its use here; null for
    // none): while one is set, each update splits the systems it solves into one run a thread of
    // the group (at most kMaxWorkers), runs them from the worker and waits for them, and starts no
    // threads of its own. The results are the same.
    void SetThreadGroup(IThreadGroup* group);
    IThreadGroup* GetThreadGroup() const { return m_Settings.threadGroup; }
    // The maker of the outputs each system added from now on writes into (GIKitOutputs.h; the
    // caller's, outliving its use here; null for none; called on the owning thread by AddSystem),
    // and the RGBM8 encoding of what it writes: the irradiance times scale, encoded with range
    // and alpha exponent (5, 1 and 1 until set). A new encoding solves every system again.
    void SetSystemFactory(SystemFactory* factory) { m_SystemFactory = factory; }
    void SetOutputEncoding(float range, float alphaExponent, float scale);
    // Whether each update also works out where the indirect light comes from (GIKitSolve.h) and
    // asks each system's outputs for kind 1 (kOutputDirectionalIrradiance) to write it; off until
    // set.
    void SetDirectionalOutput(bool directional);
    bool GetDirectionalOutput() const { return m_Settings.directionalOutput; }

    // Every system's and probe set's update counter (GIKitSystemsAndProbeSets.h): -1 solves each at the next
    // update, 1 at exactly one, 0 at none until an input change reaches it.
    void SetUpdateCounters(int counter);
    // The counter of the system of that GUID (0 for an unknown one); flushes first.
    int GetSystemUpdateCounter(const Guid& guid) const;
    // How many systems the next update solves; flushes first.
    size_t CountSystemsDue() const;
    // Solves the systems whose counters are due (each group of systems that see each other taken
    // whole by the next free thread, the owning thread waiting for all of them), then lights the
    // probe sets that need it (every one when a system was solved or removed); counts the updates.
    void Update();
    uint64_t GetUpdateCount() const { return m_UpdateCount; }
    // What the last update solved; flushes first.
    UpdateStatistics GetLastUpdateStatistics() const;

    // Commands run on the worker in queue order with the kit's own. The system or probe set of
    // that GUID as the worker then holds it (nothing when it holds none), or the worker itself.
    void EnqueueSystemCommand(const Guid& guid, std::function<void(BaseSystem&)> command);
    void EnqueueProbeSetCommand(const Guid& guid, std::function<void(BaseProbeSet&)> command);
    void EnqueueWorkerCommand(std::function<void(Worker&)> command);

    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }
    // The outputs below flush first and hold until the next call that enqueues a command.
    // The system's atlas (width x height, rows from y = 0), or null for an unknown GUID.
    const std::vector<Rgb>* GetSystemOutput(const Guid& guid) const;
    // The system's mean directions (atlas-sized, each of length 0..1) of the last update with
    // directional output, or null for an unknown GUID (empty until then).
    const std::vector<Vec3>* GetSystemDirectionalOutput(const Guid& guid) const;
    // Each patch's input lighting of the last update: its direct light and the environment's, or
    // null for an unknown GUID (empty before its first update).
    const std::vector<Rgb>* GetSystemInputLighting(const Guid& guid) const;
    // Each probe's spherical harmonics (above), in the order given, or null for an unknown GUID.
    const std::vector<ProbeSH>* GetProbeOutput(const Guid& guid) const;

private:
    // The owner's registry entry of a system: its patches and emission as last given.
    struct SystemEntry
    {
        SystemData data;
        std::vector<Rgb> emission;
    };
    template<class F> void Enqueue(F command) { m_Queue.Enqueue(MakeCommand(std::move(command))); }
    void SendSettings(const SolveSettings& settings);
    // The worker's tables with the queue drained.
    const Worker& Drained() const;

    // The worker's side first, so the queue, which runs into it, goes before it.
    Worker m_Worker;
    mutable CommandQueue m_Queue;
    // The owner's side.
    std::map<Guid, SystemEntry> m_Systems;
    std::map<Guid, size_t> m_ProbeSets; // probe counts
    std::set<Guid> m_Lights;
    EnvironmentCube m_Environment;
    SolveSettings m_Settings;
    SystemFactory* m_SystemFactory = nullptr;
    uint64_t m_UpdateCount = 0;
};
} // namespace GIKit
