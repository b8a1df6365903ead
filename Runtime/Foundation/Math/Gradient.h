#pragma once
// GradientNEW: a colour gradient of up to 8 colour keys and, independently, up to 8 alpha keys,
// evaluated with integer arithmetic on 16-bit times and packed 8-bit colours because particle
// systems evaluate it per particle per frame. GradientSamples is its pre-sampled form.
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"

// The gradient merged into one sorted key list: one search and one multiplication by a stored
// reciprocal per evaluation instead of two searches (evaluated by the particle system).
struct GradientSamples
{
    uint32_t colors[16];      // ColorRGBA32::GetUInt32 words
    uint32_t times[16];       // 0..65535, ascending
    uint32_t reciprocals[16]; // entry k >= 1: 2^24 / length of the interval ending at key k, + 1; entry 0 unused
    int32_t count;            // keys in use, at most 16
};

class GradientNEW
{
public:
    static constexpr int kMaxKeys = 8;

    struct ColorKey
    {
        ColorRGBAf color; // alpha ignored
        float time;       // 0..1
    };
    struct AlphaKey
    {
        float alpha;
        float time; // 0..1
    };

    // Two colour keys and two alpha keys, both opaque white, at times 0 and 1.
    GradientNEW();

    // Colour at t (clamped to 0..1); colour and alpha are interpolated separately.
    ColorRGBA32 Evaluate(float t) const;

    // Replace the colour keys (at most 8 are used) and sort them by time; equal times keep
    // their given order. Fewer than 2 keys become two keys of the first key's colour at times 0
    // and 1. The alpha bytes are not touched, so alpha and colour changes commute.
    void SetColorKeys(const ColorKey* keys, int count);
    // The same for the alpha keys; the colour bytes are not touched.
    void SetAlphaKeys(const AlphaKey* keys, int count);
    void SetKeys(const ColorKey* colorKeys, int colorCount, const AlphaKey* alphaKeys, int alphaCount);

    void BuildSamples(GradientSamples& out) const;

    // Keeps the key counts usable after the fields were read from a file, where they come
    // unchecked: a count above 8 becomes 8, so nothing reads or writes past the key arrays,
    // and a count below 2 is repaired as the key setters do. Every reading transfer calls it
    // after the fields.
    void ValidateKeyCounts();

    // Fields in their serialized order (all transfer kinds share one body):
    //   "key0".."key7"      ColorRGBA (version 2, one "rgba" child, meta 0x1), 4 bytes each
    //   "ctime0".."ctime7"  UInt16
    //   "atime0".."atime7"  UInt16
    //   "m_NumColorKeys"    UInt8
    //   "m_NumAlphaKeys"    UInt8, then alignment to 4 bytes: 68 bytes in all.
    // The transfer body belongs with the transfer framework; it ends reading with
    // ValidateKeyCounts.
    ColorRGBA32 m_Keys[kMaxKeys];    // r, g, b of colour key i; a of alpha key i
    uint16_t m_ColorTimes[kMaxKeys]; // 0..65535 for 0..1, ascending over the keys in use
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys; // 2..8
    uint8_t m_NumAlphaKeys; // 2..8
};
