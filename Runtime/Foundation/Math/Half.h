#pragma once
// IEEE 754 half-precision floats (1 sign bit, 5 exponent bits, 10 mantissa bits) for vertex
// and texture data. Float to half is a table lookup indexed by the float's exponent field, a
// shift and two ORs; half to float is pure bit arithmetic.
#include <atomic>
#include <cstdint>
#include <cstring>

typedef uint16_t Half;

// Converts floats to halves. Mantissa bits below the half's precision are dropped (rounding
// towards zero), values beyond the half range become infinity, values below 2^-24 become a
// signed zero and NaN keeps the top ten mantissa bits (a NaN whose top ten mantissa bits are
// all zero comes out as infinity).
class FloatToHalfConverter
{
public:
    FloatToHalfConverter() = default;

    // Fills both tables, then sets the initialised flag. Callers run it when the flag is clear;
    // running it again, also from several threads at once, is harmless.
    void InitializeTables();
    bool IsInitialized() const { return m_Initialized.load(std::memory_order_acquire); }

    // Requires initialised tables.
    Half Convert(float value) const
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        const uint32_t exponent = (bits >> 23) & 0xFF;
        return static_cast<Half>(((bits & 0x7FFFFF) >> m_Shift[exponent]) | m_Base[exponent] | ((bits >> 16) & 0x8000));
    }

private:
    uint16_t m_Base[256] = {};              // half bits of the exponent, indexed by the float's exponent field
    uint8_t m_Shift[256] = {};              // right shift of the float's 23-bit mantissa, same index
    std::atomic<bool> m_Initialized{false}; // set only after both tables are complete
};

// The process-wide converter; its tables are filled by the first FloatToHalf call.
FloatToHalfConverter& GetFloatToHalfConverter();

// Float to half on the process-wide converter.
inline Half FloatToHalf(float value)
{
    FloatToHalfConverter& converter = GetFloatToHalfConverter();
    if (!converter.IsInitialized())
        converter.InitializeTables();
    return converter.Convert(value);
}

// Exact: every half, subnormals, infinities and NaNs included, has a float of the same value.
inline void HalfToFloat(Half half, float& out)
{
    const uint32_t magnitude = half & 0x7FFFu;
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t bits = 0;
    if (magnitude != 0)
    {
        const uint32_t shifted = magnitude << 13;
        const uint32_t exponent = magnitude >> 10;
        if (exponent == 0)
        {
            // Subnormal: give it the exponent of 2^-14 with an implicit leading one, then take
            // 2^-14 away again; the subtraction is exact.
            const uint32_t biased = shifted + 0x38800000u;
            float value;
            std::memcpy(&value, &biased, sizeof(value));
            value -= 6.103515625e-05f; // 2^-14
            std::memcpy(&bits, &value, sizeof(bits));
        }
        else if (exponent == 31)
            bits = shifted + 0x70000000u; // infinity or NaN: exponent 255
        else
            bits = shifted + 0x38000000u; // rebias the exponent from 15 to 127
    }
    bits |= sign;
    std::memcpy(&out, &bits, sizeof(out));
}

inline float HalfToFloat(Half half)
{
    float value;
    HalfToFloat(half, value);
    return value;
}
