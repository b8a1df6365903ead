#pragma once
// The GI kit's runtime: systems (patches with an output atlas) and probe sets added and removed
// by GUID, lights set and removed by GUID, and an update that solves every system and lights
// every probe.
//
// Invariants: a GUID names at most one system, one probe set and one light; systems, probe sets
// and lights are visited in GUID order, so an update's results depend only on what was added,
// never on the order it arrived in. Each system bounces light among its own patches only, and no
// patch hides another (there are no shadows between patches: a system is meant to be small). After
// Update, a system's atlas holds, at each patch's texel, the patch's indirect irradiance (texels
// of no patch are black; two patches on one texel add up), and each probe the light that the
// patches of every system send it, as order-1 spherical harmonics (below).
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
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include "External/GIKit/GIKitDataFiles.h"
#include "External/GIKit/GIKitOutputs.h"
#include "External/GIKit/GIKitThreads.h"
#include "External/GIKit/GIKitTypes.h"

namespace GIKit
{
class Runtime
{
public:
    static constexpr int kMaxBounces = 8;

    // False when the GUID is taken or the system does not hold (GIKitChecks.h: too many patches, a
    // normal not of unit length, an area not positive, an albedo outside 0..1, a texel outside its
    // atlas, a value not finite).
    bool AddSystem(const Guid& guid, SystemData system);
    bool RemoveSystem(const Guid& guid);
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
    // The system's patches, or null for an unknown GUID.
    const SystemData* GetSystemData(const Guid& guid) const;
    // False when the GUID is taken or a position is not finite.
    bool AddProbeSet(const Guid& guid, std::vector<Vec3> positions);
    bool RemoveProbeSet(const Guid& guid);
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
    int GetBounces() const { return m_Bounces; }
    // The scale of the light bounced again (GIKitSolve.h); 1 until set. False, changing nothing,
    // for a negative or non-finite scale.
    bool SetBounceScale(float scale);
    float GetBounceScale() const { return m_BounceScale; }

    // How many threads solve the systems during Update (the calling thread is one of them),
    // clamped to 1..kMaxWorkers; 1 until set. The results are the same for every count.
    static constexpr int kMaxWorkers = 64;
    void SetWorkerCount(int workers);
    int GetWorkerCount() const { return m_Workers; }
    // Persistent threads to solve on (the caller's, which must outlive its use here; null for
    // none): while one is set, each update splits the systems into one run a thread of the group
    // (at most kMaxWorkers) and waits for them, and starts no threads of its own. The results are
    // the same.
    void SetThreadGroup(IThreadGroup* group) { m_ThreadGroup = group; }
    IThreadGroup* GetThreadGroup() const { return m_ThreadGroup; }
    // The maker of the outputs each system added from now on writes into (GIKitOutputs.h; the
    // caller's, outliving its use here; null for none), and the RGBM8 encoding of what it writes:
    // the irradiance times scale, encoded with range and alpha exponent (5, 1 and 1 until set).
    void SetSystemFactory(SystemFactory* factory) { m_SystemFactory = factory; }
    void SetOutputEncoding(float range, float alphaExponent, float scale);
    // Whether each update also works out where the indirect light comes from (GIKitSolve.h) and
    // asks each system's outputs for kind 1 (kOutputDirectionalIrradiance) to write it; off until
    // set.
    void SetDirectionalOutput(bool directional) { m_DirectionalOutput = directional; }
    bool GetDirectionalOutput() const { return m_DirectionalOutput; }

    // Solves every system (split into contiguous runs of systems, one a worker, the caller
    // waiting for all of them), then lights every probe on the calling thread; counts the updates.
    void Update();
    uint64_t GetUpdateCount() const { return m_UpdateCount; }

    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }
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
    struct System
    {
        SystemData data;
        std::vector<float> formFactors;      // computed once, when the system is added
        std::vector<float> directionFactors; // on the first directional solve after they change
        std::vector<Rgb> emission;           // one a patch, or empty
        std::vector<Rgb> radiosity;
        std::vector<Rgb> environment;    // each patch's, made for environmentVersion
        uint64_t environmentVersion = 0; // 0: not made yet
        std::vector<Rgb> atlas;
        std::vector<Vec3> directionAtlas; // with directional output
        std::vector<Rgb> inputLighting;
        std::unique_ptr<SystemOutputs> outputs; // the factory's, or null
        uint8_t* irradianceOutput = nullptr;    // this update's, from outputs
        int irradiancePitch = 0;
        uint8_t* directionalOutput = nullptr; // this update's, with directional output
        int directionalPitch = 0;
    };
    struct ProbeSet
    {
        std::vector<Vec3> positions;
        std::vector<ProbeSH> output;
    };

    std::map<Guid, System> m_Systems;
    std::map<Guid, ProbeSet> m_ProbeSets;
    std::map<Guid, Light> m_Lights;
    // The solve of one system into its radiosity and atlas, with the lights in GUID order.
    void SolveSystem(System& system, const std::vector<Light>& lights) const;
    // Asks the system's outputs where the kind goes this update (null: nowhere).
    static void PrepareOutput(System& system, int kind, uint8_t*& address, int& pitch);
    // The system's atlas as RGBM8 at its prepared output, marked written (and its directions).
    void WriteSystemOutput(System& system) const;
    void LightProbes();

    EnvironmentCube m_Environment;
    uint64_t m_EnvironmentVersion = 1; // counts the environment's changes; systems catch up
    int m_Bounces = 2;
    float m_BounceScale = 1.0f;
    int m_Workers = 1;
    IThreadGroup* m_ThreadGroup = nullptr;
    SystemFactory* m_SystemFactory = nullptr;
    bool m_DirectionalOutput = false;
    float m_OutputRange = 5.0f, m_OutputAlphaExponent = 1.0f, m_OutputScale = 1.0f;
    uint64_t m_UpdateCount = 0;
};
} // namespace GIKit
