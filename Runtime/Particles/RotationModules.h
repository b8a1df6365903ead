#pragma once
// The rotation modules add an angular speed (radians per second) for the running sub-step, after
// the initial module cleared it: RotationModule by a curve over the particle's normalised age,
// RotationBySpeedModule by a curve over its speed mapped through a range. Both do nothing while
// the storage carries no angular speeds (the system gives it them whenever either is enabled).
//
// Invariant after loading: RotationBySpeedModule's range.y is at least range.x + 0.001.
//
// Stored forms: "RotationModule": "enabled", "curve"; "RotationBySpeedModule": "enabled",
// "curve", "range" (Vector2f).
#include <cstddef>
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleModule.h"

namespace Particles
{
class ParticleArrays;

class RotationModule : public ParticleModule
{
public:
    RotationModule() : ParticleModule(false) {}
    void Update(ParticleArrays& particles, size_t from, size_t to) const;
    // Fast-forwarding: every particle's rotation over its whole age, in closed form.
    void FastForward(ParticleArrays& particles) const;

    static const char* GetTypeString() { return "RotationModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }

    MinMaxCurve curve;
};

class RotationBySpeedModule : public ParticleModule
{
public:
    RotationBySpeedModule() : ParticleModule(false) {}
    void Update(ParticleArrays& particles, size_t from, size_t to) const;
    void CheckConsistency();

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }

    MinMaxCurve curve;
    Vector2f range = Vector2f(0.0f, 1.0f);
};
} // namespace Particles
