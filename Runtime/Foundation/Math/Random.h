#pragma once
// Rand: the engine's deterministic random-number generator (xorshift128). Equal seeds give
// equal sequences on every machine; a copy continues the same sequence as its original. No
// internal locking: one thread at a time per generator.
#include <cstdint>

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    // x = seed; y, z and w each the previous word times 1812433253, plus 1 (modulo 2^32).
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    // The first state word: the seed only until the first draw.
    uint32_t GetSeed() const { return x; }

    // The next value; advances the state.
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // The low 23 bits scaled by 1/(2^23 - 1), so that 0 and 1 both occur.
    static float GetFloatFromInt(uint32_t value) { return static_cast<float>(value & 0x7FFFFFu) * kInverseMaxMantissa; }
    // Bits 15 to 22.
    static uint8_t GetByteFromInt(uint32_t value) { return static_cast<uint8_t>(value >> 15); }

    // In [0, 1].
    float GetFloat() { return GetFloatFromInt(Get()); }
    // In [-1, 1].
    float GetSignedFloat() { return GetFloat() * 2.0f - 1.0f; }

    // t·a + (1 - t)·b with t = GetFloat(): between a and b, both included.
    static float RangeFloat(Rand& generator, float a, float b)
    {
        const float t = generator.GetFloat();
        return t * a + (1.0f - t) * b;
    }

    // The state words, in this order.
    uint32_t x, y, z, w;

private:
    // The single-precision value nearest 1/8388607 (not 2^-23).
    static constexpr float kInverseMaxMantissa = static_cast<float>(1.0 / 8388607.0);
};

// min + (Get() mod (max - min)) for min < max, a value in [min, max); min - (Get() mod
// (min - max)) for min > max, a value in (max, min]; min without a draw when they are equal.
// The modulo is unsigned on the 32-bit difference, so the full int range works.
inline int RangedRandomInt(Rand& generator, int min, int max)
{
    const uint32_t umin = static_cast<uint32_t>(min);
    const uint32_t umax = static_cast<uint32_t>(max);
    if (min < max)
        return static_cast<int>(umin + generator.Get() % (umax - umin));
    if (min > max)
        return static_cast<int>(umin - generator.Get() % (umin - umax));
    return min;
}

// The generator behind the scripting Random API, seeded during static initialisation with the
// calendar time in seconds (low 32 bits). Main thread only.
Rand& GetScriptingRand();
