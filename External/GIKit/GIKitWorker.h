#pragma once
// The worker's side of the GI kit: its tables of systems, probe sets and lights by GUID, the
// environment and the settings the solve reads, and the update that solves the systems whose
// counters are due (GIKitSystemsAndProbeSets.h). Only the runtime's commands change it, in queue order, on
// the queue's thread (GIKitCommandQueue.h); the owning thread reads it only while the queue is
// drained (GIKit.h). Engine commands reach it through Runtime::EnqueueWorkerCommand and find
// objects by GUID here.
//
// What asks for a solve: a system added or removed, for itself and every system a light reaches
// (its patches may hide the lights from the others' or cease to); a system's albedo,
// emission or visibility; a light set or removed, for every system it lights before or after
// (LightReaches, GIKitSolve.h); the environment, the bounces, the bounce scale, the directional
// output and the output encoding, for every system; a system solved or removed asks every probe
// set to be lit again, as probes take every system's light. Systems that see each other (a patch
// of one takes a form factor from a patch of the other that the occluders leave visible) are
// solved together, so the light one bounces reaches the other: one asked asks its whole group.
#include <cstddef>
#include <map>
#include <memory>
#include <vector>
#include "External/GIKit/GIKitDataFiles.h"
#include "External/GIKit/GIKitSystemsAndProbeSets.h"
#include "External/GIKit/GIKitOccluders.h"
#include "External/GIKit/GIKitSolve.h"
#include "External/GIKit/GIKitThreads.h"

namespace GIKit
{
// The most threads an update solves on.
constexpr int kMaxSolveThreads = 64;

// What the solve reads besides its objects.
struct SolveSettings
{
    int bounces = 2;
    float bounceScale = 1.0f;
    int workers = 1;                     // 1..kMaxSolveThreads of its own without a thread group
    IThreadGroup* threadGroup = nullptr; // the caller's persistent threads, or null
    bool directionalOutput = false;
    float outputRange = 5.0f, outputAlphaExponent = 1.0f, outputScale = 1.0f;
};
// Whether the solve gives other outputs under b than under a (who solves changes none).
bool ChangesOutputs(const SolveSettings& a, const SolveSettings& b);

struct UpdateStatistics
{
    size_t systemsSolved = 0;
    size_t probeSetsLit = 0;
};

class Worker
{
public:
    Worker();
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The object of that GUID, or null.
    BaseSystem* FindSystem(const Guid& guid);
    const BaseSystem* FindSystem(const Guid& guid) const;
    BaseProbeSet* FindProbeSet(const Guid& guid);
    const BaseProbeSet* FindProbeSet(const Guid& guid) const;
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }
    // Sets every system's and probe set's update counter.
    void SetUpdateCounters(int counter);
    // The systems the next update solves (counter not 0).
    size_t CountSystemsDue() const;
    const UpdateStatistics& GetLastUpdate() const { return m_LastUpdate; }

private:
    friend class Runtime;

    // The runtime's commands; it checked their arguments on the owning thread, so an unknown
    // GUID here only means one removed before, and changes nothing.
    void AddSystem(const Guid& guid, SystemData data, std::unique_ptr<SystemOutputs> outputs);
    void RemoveSystem(const Guid& guid);
    void SetSystemAlbedo(const Guid& guid, const std::vector<Rgb>& albedo);
    void SetSystemEmission(const Guid& guid, std::vector<Rgb> emission);
    void SetSystemVisibility(const Guid& guid, const Visibility& visibility);
    void AddProbeSet(const Guid& guid, std::vector<Vec3> positions);
    void RemoveProbeSet(const Guid& guid);
    void SetLight(const Guid& guid, const Light& light);
    void RemoveLight(const Guid& guid);
    void SetEnvironment(EnvironmentCube environment);
    void SetSettings(const SolveSettings& settings);

    // An update in three steps. BeginUpdate, on the owning thread with the queue drained: picks
    // the systems whose counters are due (in GUID order) and asks their outputs where they go this
    // update. Solve, a command: solves them, each taken whole by the next free thread (one
    // thread a system, so whoever solves it gives the same results), lights the probe sets due and
    // counts the solves. EndUpdate, on the owning thread drained again: commits the outputs written.
    void BeginUpdate();
    void Solve();
    void EndUpdate();

    void RequestSolveOfAllSystems();
    // The occluders made again from every system held, and a solve asked of every system a light
    // reaches.
    void RebuildOccluders();
    void RequestSolveOfAllProbeSets();
    // Each system's form factors from the patches of every other system it sees (CrossFactor,
    // GIKitSolve.h), made again when a system goes; a system whose links change is solved again.
    void LinkSystemsThatSeeEachOther();
    // The links of an added system both ways, and the links its patches now hide dropped.
    void LinkAddedSystem(const Guid& guid);
    static bool SameLinks(const std::map<Guid, std::vector<CrossFactor>>& a,
                          const std::map<Guid, std::vector<CrossFactor>>& b);
    // The systems in groups that see each other (linked either way, directly or through others),
    // each group in GUID order, the groups by their first system's GUID.
    std::vector<std::vector<BaseSystem*>> SystemsSeeingEachOther();
    // The solve of a group of systems that see each other into their radiosity and atlases, with
    // the lights in GUID order.
    void SolveSystems(const std::vector<BaseSystem*>& systems, const std::vector<Light>& lights) const;
    static void StoreSolve(BaseSystem& system, const std::vector<Rgb>& indirect,
                           const std::vector<DirectionSum>& directions, bool directional);
    // Asks the system's outputs where the kind goes this update (null: nowhere).
    static void PrepareOutput(BaseSystem& system, int kind, uint8_t*& address, int& pitch);
    // The system's atlas as RGBM8 at its prepared output, marked written (and its directions).
    void WriteSystemOutput(BaseSystem& system) const;
    void LightProbeSet(BaseProbeSet& set) const;

    std::map<Guid, std::unique_ptr<BaseSystem>> m_Systems;
    std::map<Guid, std::unique_ptr<BaseProbeSet>> m_ProbeSets;
    std::map<Guid, Light> m_Lights;
    Occluders m_Occluders; // every system's patches
    EnvironmentCube m_Environment;
    uint64_t m_EnvironmentVersion = 1; // counts the environment's changes; systems catch up
    SolveSettings m_Settings;
    std::vector<BaseSystem*> m_Solving;                    // this update's, from BeginUpdate to EndUpdate
    std::vector<std::vector<BaseSystem*>> m_SolvingGroups; // the same, by groups that see each other
    UpdateStatistics m_LastUpdate;
};
} // namespace GIKit
