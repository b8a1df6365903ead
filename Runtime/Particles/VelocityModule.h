#pragma once
// VelocityModule: adds a velocity, per axis a curve over the particle's normalised age, to the
// particle's module velocity for the running sub-step (the initial module cleared it first).
// The curves are in the system's simulation space, or in world space with "inWorldSpace"; the
// vector is turned by the rotation between the two when they differ.
//
// Stored form ("VelocityModule"): "enabled", "x", "y", "z" (MinMaxCurve), "inWorldSpace" (bool),
// aligned to 4 bytes.
#include <cstddef>
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleModule.h"

class Matrix4x4f;

namespace Particles
{
class ParticleArrays;
struct MinMaxBox;
struct ParticleSystemRuntime;
struct ParticleSystemSettings;

// The matrix from a module's space to the system's simulation space: null when they are the
// same; the emitter's local-to-world matrix for a local module in a world-space system; its
// inverse for a world module in a local-space system. Only its rotation part is applied.
const Matrix4x4f* GetModuleToSimulationMatrix(const ParticleSystemSettings& settings,
                                              const ParticleSystemRuntime& runtime, bool moduleInWorldSpace);

class VelocityModule : public ParticleModule
{
public:
    VelocityModule() : ParticleModule(false) {}
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleArrays& particles,
                size_t from, size_t to) const;
    // Fast-forwarding: every particle's displacement over its whole age and its module velocity
    // now, in closed form.
    void FastForward(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                     ParticleArrays& particles) const;
    // The displacement range the module can cause over a lifetime of L (analytic bounds);
    // localToWorld is the emitter's matrix without scale.
    MinMaxBox GetAnalyticBoundsOffset(const Matrix4x4f& localToWorld, float L) const;

    static const char* GetTypeString() { return "VelocityModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }

    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
};
} // namespace Particles
