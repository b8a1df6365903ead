#pragma once
// The colour modules tint particles for drawing without touching their stored colours: the
// render pass copies each particle's start colour into its output colour, then ColorModule
// multiplies in a colour by the particle's normalised age and ColorBySpeedModule one by its
// speed mapped through a range. Both use a MinMaxGradient in its four modes; the random modes
// take a byte from the particle's seed, so a particle keeps its blend in every frame.
//
// Invariant after loading: ColorBySpeedModule's range is increasing (x at most y − 0.001).
//
// Stored forms: "ColorModule": "enabled", "gradient"; "ColorBySpeedModule": "enabled",
// "gradient", "range" (Vector2f).
#include <cstddef>
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleModule.h"

namespace Particles
{
class ParticleArrays;

class ColorModule : public ParticleModule
{
public:
    ColorModule() : ParticleModule(false) {}
    // Multiplies the module colour into colors[from, to).
    void Update(const ParticleArrays& particles, ColorRGBA32* colors, size_t from, size_t to) const;

    static const char* GetTypeString() { return "ColorModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
    }

    MinMaxGradient gradient;
};

class ColorBySpeedModule : public ParticleModule
{
public:
    ColorBySpeedModule() : ParticleModule(false) {}
    void Update(const ParticleArrays& particles, ColorRGBA32* colors, size_t from, size_t to) const;
    void CheckConsistency();

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range");
    }

    MinMaxGradient gradient;
    Vector2f range = Vector2f(0.0f, 1.0f);
};
} // namespace Particles
