#pragma once
// MinMaxGradient: the animatable colour of the particle modules. Its mode picks a constant
// colour (maxColor), a gradient over the particle's normalised age (maxGradient), or a random
// choice per particle, with an 8-bit weight from the particle's seed, between two colours or two
// gradients. Per-update evaluation goes through the gradients' pre-sampled forms
// (GradientSamples), built on the stack of the update call.
//
// Stored form ("MinMaxGradient"): "maxGradient", "minGradient" (GradientNEW), "minColor",
// "maxColor" (ColorRGBA), "minMaxState" (SInt16), aligned to 4 bytes.
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Gradient.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace Particles
{
enum MinMaxGradientState : int16_t
{
    kGradientColor = 0,
    kGradientGradient = 1,
    kGradientRandomColors = 2,
    kGradientRandomGradients = 3,
};

// The pre-sampled gradients of one update: max always, min only in the random-gradients mode.
struct PackedGradientPair
{
    GradientSamples max;
    GradientSamples min;
};

class MinMaxGradient
{
public:
    MinMaxGradient() = default;

    void BuildPackedGradients(PackedGradientPair& out) const;
    // t the normalised age, weight the particle's random byte (0..255); through the pre-sampled
    // forms of BuildPackedGradients.
    ColorRGBA32 Evaluate(const PackedGradientPair& packed, float t, uint32_t weight) const;

    // Sets the mode; a value outside 0..3 is refused (false).
    bool SetState(int state);

    static const char* GetTypeString() { return "MinMaxGradient"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        // A mode outside 0..3 read from a file becomes the constant colour.
        if (transfer.IsReading() && (minMaxState < kGradientColor || minMaxState > kGradientRandomGradients))
            minMaxState = kGradientColor;
    }

    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA32 minColor = ColorRGBA32(255, 255, 255, 255);
    ColorRGBA32 maxColor = ColorRGBA32(255, 255, 255, 255);
    int16_t minMaxState = kGradientColor;
};

// lerp(min gradient at t, max gradient at t, weight), through the pre-sampled forms.
ColorRGBA32 EvaluateRandomPackedGradients(const PackedGradientPair& packed, float t, uint32_t weight);
// The same through GradientNEW::Evaluate of both gradients.
ColorRGBA32 EvaluateRandomGradients(const MinMaxGradient& gradient, float t, uint32_t weight);
} // namespace Particles
