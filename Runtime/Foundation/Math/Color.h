#pragma once
// Colour value types and the conversions between them: ColorRGBAf (four floats, linear or
// gamma as the caller keeps them), ColorRGBA32 (four bytes), the sRGB curve in both
// directions and the quantisation of normalised floats.
#include <cstdint>

// Red, green, blue and alpha as floats, in that order (16 bytes).
struct ColorRGBAf
{
    float r, g, b, a;

    constexpr ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}
    explicit ColorRGBAf(const float* array) : r(array[0]), g(array[1]), b(array[2]), a(array[3]) {}

    void Set(float inR, float inG, float inB, float inA)
    {
        r = inR;
        g = inG;
        b = inB;
        a = inA;
    }

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }

    // Exact comparisons.
    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    ColorRGBAf& operator+=(const ColorRGBAf& c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
    ColorRGBAf& operator-=(const ColorRGBAf& c)
    {
        r -= c.r;
        g -= c.g;
        b -= c.b;
        a -= c.a;
        return *this;
    }
    ColorRGBAf& operator*=(const ColorRGBAf& c)
    {
        r *= c.r;
        g *= c.g;
        b *= c.b;
        a *= c.a;
        return *this;
    }
    ColorRGBAf& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }
};

static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four packed floats");

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
// Component-wise product (tinting).
inline ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& c, float s) { return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s); }
inline ColorRGBAf operator*(float s, const ColorRGBAf& c) { return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s); }
inline ColorRGBAf Lerp(const ColorRGBAf& from, const ColorRGBAf& to, float t) { return from + (to - from) * t; }

// Clamps to [0, 1] (NaN counts as 0), multiplies by 255, adds 0.5 and truncates, each step in
// single precision: 0.5 gives 128, 1.5 gives 255, -1 gives 0.
inline uint8_t NormalizedFloatToByte(float x)
{
    const float clamped = x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f;
    const float scaled = clamped * 255.0f;
    return static_cast<uint8_t>(static_cast<int>(scaled + 0.5f));
}

// The same with 65535 (0..65535).
inline uint16_t NormalizedFloatToUInt16(float x)
{
    const float clamped = x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f;
    const float scaled = clamped * 65535.0f;
    return static_cast<uint16_t>(static_cast<int>(scaled + 0.5f));
}

// Red, green, blue and alpha as bytes, in that order. Read as a little-endian 32-bit word, r
// is bits 0-7, g 8-15, b 16-23 and a 24-31; that word is the serialized "rgba" value.
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    // Each channel through NormalizedFloatToByte.
    explicit ColorRGBA32(const ColorRGBAf& c)
        : r(NormalizedFloatToByte(c.r)), g(NormalizedFloatToByte(c.g)), b(NormalizedFloatToByte(c.b)),
          a(NormalizedFloatToByte(c.a))
    {
    }

    static constexpr ColorRGBA32 FromUInt32(uint32_t word)
    {
        return ColorRGBA32(static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                           static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24));
    }
    constexpr uint32_t GetUInt32() const
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }

    // Each byte divided by 255.
    ColorRGBAf ToColorRGBAf() const { return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

    uint8_t& operator[](int i) { return (&r)[i]; }
    const uint8_t& operator[](int i) const { return (&r)[i]; }

    constexpr bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    constexpr bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }
};

static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is four packed bytes");

// The sRGB curve: x/12.92 up to 0.04045 (negative values included), ((x + 0.055)/1.055)^2.4
// below 1 and x^2.2 from 1 on, so values above 1 (HDR colours) keep growing smoothly.
float GammaToLinearSpace(float value);
// The inverse curve: 0 for x <= 0, x·12.92 up to 0.0031308, 1.055·x^0.41666 - 0.055 below 1 and
// x^0.45454547 from 1 on. The exponent 0.41666 is the engine's constant, not 1/2.4.
float LinearToGammaSpace(float value);
// Red, green and blue through the curve; alpha is never gamma encoded and stays as it is.
ColorRGBAf GammaToLinearSpaceColor(const ColorRGBAf& c);
ColorRGBAf LinearToGammaSpaceColor(const ColorRGBAf& c);

// Colour space values.
enum ColorSpace
{
    kUninitializedColorSpace = -1, // no player settings yet
    kGammaColorSpace = 0,
    kLinearColorSpace = 1
};

// The colour space in effect (GetActiveColorSpace) depends on the player settings and the
// device: Runtime/GfxDevice/ActiveColorSpace.h answers it.
