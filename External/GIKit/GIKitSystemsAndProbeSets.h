#pragma once
// The objects the kit's worker holds: a system (its patches, form factors, last solve and
// outputs) and a probe set (its probes and their last lighting). They live in the worker's tables
// (GIKitWorker.h) and are touched only by the worker's commands, or by the owning thread while
// the queue is drained (GIKit.h).
//
// Update counters: each object's counter is the number of updates that still solve it. A
// negative counter (the engine's -1) means "solve at the next update"; after an update solves the
// object a positive counter counts down by one and a negative one becomes 0. An object whose
// counter is 0 is not solved: it keeps its outputs and costs nothing. Every input change that
// reaches an object asks for a solve (RequestSolve: a counter of 0 becomes -1; a counter that
// already solves is kept). The kit's solve is final in one update, so a counter above 1 only
// repeats the same result.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include "External/GIKit/GIKitOutputs.h"
#include "External/GIKit/GIKitSolve.h"
#include "External/GIKit/GIKitTypes.h"

namespace GIKit
{
class UpdateCounter
{
public:
    int Get() const { return m_Counter; }
    void Set(int counter) { m_Counter = counter; }
    bool IsDue() const { return m_Counter != 0; }
    void RequestSolve()
    {
        if (m_Counter == 0)
            m_Counter = -1;
    }
    // The object was solved by an update.
    void CountSolve() { m_Counter = m_Counter > 0 ? m_Counter - 1 : 0; }

private:
    int m_Counter = -1; // a new object is solved at the next update
};

class BaseSystem
{
public:
    BaseSystem(const Guid& guid, SystemData data, std::unique_ptr<SystemOutputs> outputs);
    ~BaseSystem();
    BaseSystem(const BaseSystem&) = delete;
    BaseSystem& operator=(const BaseSystem&) = delete;

    const Guid& GetGuid() const { return m_Guid; }
    int GetUpdateCounter() const { return m_Counter.Get(); }
    void SetUpdateCounter(int counter) { m_Counter.Set(counter); }
    void RequestSolve() { m_Counter.RequestSolve(); }
    // The environment the system takes its sky light from, as the engine names it (the kit holds
    // one environment). A new GUID asks for a solve; the same one changes nothing.
    const Guid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    void SetEnvironmentGuid(const Guid& guid);

    // What the last update that solved the system gave (GIKit.h: GetSystemOutput and the rest).
    const SystemData& GetData() const { return m_Data; }
    const std::vector<Rgb>& GetEmission() const { return m_Emission; }
    const std::vector<Rgb>& GetAtlas() const { return m_Atlas; }
    const std::vector<Vec3>& GetDirectionAtlas() const { return m_DirectionAtlas; }
    const std::vector<Rgb>& GetInputLighting() const { return m_InputLighting; }

private:
    friend class Worker;

    Guid m_Guid;
    Guid m_EnvironmentGuid;
    UpdateCounter m_Counter;
    SystemData m_Data;
    std::vector<float> m_FormFactors; // computed when the system is added
    // What its patches take from the patches of each other system they see (by its GUID).
    std::map<Guid, std::vector<CrossFactor>> m_CrossFactors;
    std::vector<float> m_DirectionFactors; // on the first directional solve after they change
    std::vector<Rgb> m_Emission;           // one a patch, or empty
    std::vector<Rgb> m_Radiosity;          // one a patch once solved, else empty
    std::vector<Rgb> m_Environment;        // each patch's, made for m_EnvironmentVersion
    uint64_t m_EnvironmentVersion = 0;     // 0: not made yet
    std::vector<Rgb> m_Atlas;
    std::vector<Vec3> m_DirectionAtlas; // with directional output
    std::vector<Rgb> m_InputLighting;
    std::unique_ptr<SystemOutputs> m_Outputs; // the factory's, or null
    uint8_t* m_IrradianceOutput = nullptr;    // this update's, from m_Outputs
    int m_IrradiancePitch = 0;
    uint8_t* m_DirectionalOutput = nullptr; // this update's, with directional output
    int m_DirectionalPitch = 0;
};

class BaseProbeSet
{
public:
    BaseProbeSet(const Guid& guid, std::vector<Vec3> positions);

    const Guid& GetGuid() const { return m_Guid; }
    int GetUpdateCounter() const { return m_Counter.Get(); }
    void SetUpdateCounter(int counter) { m_Counter.Set(counter); }
    void RequestSolve() { m_Counter.RequestSolve(); }
    // As a system's: a new GUID asks for the probes to be lit again.
    const Guid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    void SetEnvironmentGuid(const Guid& guid);

    const std::vector<Vec3>& GetPositions() const { return m_Positions; }
    // Each probe's light as order-1 harmonics (GIKit.h), as the last update that lit the set left it.
    const std::vector<ProbeSH>& GetOutput() const { return m_Output; }

private:
    friend class Worker;

    Guid m_Guid;
    Guid m_EnvironmentGuid;
    UpdateCounter m_Counter;
    std::vector<Vec3> m_Positions;
    std::vector<ProbeSH> m_Output; // one a probe
};
} // namespace GIKit
