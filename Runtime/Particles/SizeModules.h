#pragma once
// The size modules scale the sizes the render pass gathers, never the particles: SizeModule by
// a curve over the particle's normalised age, SizeBySpeedModule by a curve over its speed
// mapped through a range. A negative factor is 0 (the particle is hidden, not mirrored).
//
// Invariant after loading: SizeBySpeedModule's range.x is at most range.y − 0.001.
//
// Stored forms: "SizeModule": "enabled", "curve"; "SizeBySpeedModule": "enabled", "curve",
// "range" (Vector2f).
#include <cstddef>
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleModule.h"

namespace Particles
{
class ParticleArrays;

class SizeModule : public ParticleModule
{
public:
    SizeModule() : ParticleModule(false) {}
    void Update(const ParticleArrays& particles, float* sizes, size_t from, size_t to) const;

    static const char* GetTypeString() { return "SizeModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }

    MinMaxCurve curve;
};

class SizeBySpeedModule : public ParticleModule
{
public:
    SizeBySpeedModule() : ParticleModule(false) {}
    void Update(const ParticleArrays& particles, float* sizes, size_t from, size_t to) const;
    void CheckConsistency();

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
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
