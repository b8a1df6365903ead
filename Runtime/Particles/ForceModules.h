#pragma once
// The modules that change velocities during the step, after the velocity module:
// ForceModule adds an acceleration (three curves over the normalised age, in world or the
// emitter's local space; with randomizePerFrame a fresh random value every step from its own
// generator), ExternalForcesModule adds the wind of the scene's wind zones times a multiplier,
// ClampVelocityModule pulls the speed (or each component) toward a limit curve, removing the
// fraction dampen of the excess every step.
//
// Invariants after loading: ClampVelocityModule's dampen in [0, 1] and its limits' scalars not
// negative.
//
// Stored forms: "ForceModule": "enabled", "x", "y", "z", "inWorldSpace", "randomizePerFrame",
// aligned; "ExternalForcesModule": "enabled", "multiplier"; "ClampVelocityModule": "enabled",
// "x", "y", "z", "magnitude", "separateAxis", "inWorldSpace", aligned, "dampen".
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleModule.h"

namespace Particles
{
class ParticleArrays;
struct MinMaxBox;
struct ParticleSystemRuntime;
struct ParticleSystemSettings;

class ForceModule : public ParticleModule
{
public:
    ForceModule() : ParticleModule(false) {}
    // velocity += force × dt for particles [from, to).
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleArrays& particles,
                size_t from, size_t to, float dt);
    // Fast-forwarding: the force's effect over every particle's whole age on its position and
    // velocity, in closed form.
    void UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                          ParticleArrays& particles) const;
    // The displacement range the force can cause over a lifetime of T (analytic bounds); emitter
    // is the emitter's matrix without scale.
    MinMaxBox CalculateProceduralBounds(const Matrix4x4f& emitter, float T) const;

    static const char* GetTypeString() { return "ForceModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }

    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;

private:
    Rand m_Random;
};

// One wind zone as the step sees it (world space).
struct WindZoneRecord
{
    Vector3f position;
    Vector3f direction; // the zone's forward axis, scaled, not normalised
    int32_t mode;       // 0 directional, 1 spherical
    float radius;
    float strength;
};

enum WindZoneMode : int32_t
{
    kWindDirectional = 0,
    kWindSpherical = 1,
};

// The scene's wind zones reach the particles through one collector that the library holding the
// wind-zone components installs (main thread; null uninstalls it). Without one the list stays
// empty and external forces add nothing.
typedef void WindZoneCollector(dynamic_array<WindZoneRecord>& zones);
void SetWindZoneCollector(WindZoneCollector* collector);
// Empties zones, then lets the installed collector fill it.
void CollectWindZones(dynamic_array<WindZoneRecord>& zones);

// The wind strength of a zone at a time since the level loaded.
float WindStrength(float main, float pulseMagnitude, float pulseFrequency, float timeSinceLevelLoad);

class ExternalForcesModule : public ParticleModule
{
public:
    ExternalForcesModule() : ParticleModule(false) {}
    // Adds the wind of the zones to particles [from, to); spherical zones only reach a system
    // whose bounds overlap them.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                const dynamic_array<WindZoneRecord>& zones, ParticleArrays& particles, size_t from, size_t to,
                float dt) const;

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }

    float multiplier = 1.0f;
};

class ClampVelocityModule : public ParticleModule
{
public:
    ClampVelocityModule() : ParticleModule(false) {}
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleArrays& particles,
                size_t from, size_t to) const;
    void CheckConsistency();

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }

    MinMaxCurve x, y, z;
    MinMaxCurve magnitude;
    bool inWorldSpace = false;
    bool separateAxis = false;
    float dampen = 1.0f;
};
} // namespace Particles
