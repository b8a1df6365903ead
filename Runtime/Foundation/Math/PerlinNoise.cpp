#include "Runtime/Foundation/Math/PerlinNoise.h"

#include <cmath>
#include "Runtime/Foundation/Math/FloatConversion.h"

namespace
{
// The permutation, stored twice in a row so that no index below needs a wrap (the largest is
// 511): p[X] + Y, plus one, is at most 255 + 255 + 1.
struct PermutationTable
{
    int p[512];
};

constexpr int kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

constexpr PermutationTable MakeDoubledTable()
{
    PermutationTable table{};
    for (int i = 0; i < 512; ++i)
        table.p[i] = kPermutation[i & 255];
    return table;
}

constexpr PermutationTable s_Table = MakeDoubledTable();

inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Gradient noise evaluated at z = 0: the twelve edge gradients of a cube (plus four repeats)
// reduced to their x and y parts.
inline float Grad(int hash, float x, float y)
{
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

// Splits a non-negative coordinate into its lattice cell (0..255) and the fraction inside it.
// Coordinates of 2^24 and more are whole numbers in single precision, so they sit on a lattice
// point; reducing them with fmod keeps the conversion to int defined. Infinity and NaN are
// treated as the lattice point 0.
inline void SplitCoordinate(float value, int& cell, float& fraction)
{
    if (value < 16777216.0f)
    {
        const int whole = static_cast<int>(value);
        cell = whole & 255;
        fraction = value - static_cast<float>(whole);
    }
    else
    {
        cell = std::isfinite(value) ? static_cast<int>(std::fmod(value, 256.0f)) : 0;
        fraction = 0.0f;
    }
}
}

float PerlinNoise2D(float x, float y)
{
    x = std::fabs(x);
    y = std::fabs(y);

    int X, Y;
    float fx, fy;
    SplitCoordinate(x, X, fx);
    SplitCoordinate(y, Y, fy);

    const float u = Fade(fx < 1.0f ? fx : 1.0f);
    const float v = Fade(fy < 1.0f ? fy : 1.0f);

    const int* p = s_Table.p;
    const int A = p[X] + Y;
    const int AA = p[A];
    const int AB = p[A + 1];
    const int B = p[X + 1] + Y;
    const int BA = p[B];
    const int BB = p[B + 1];

    return Lerp(Lerp(Grad(p[AA], fx, fy), Grad(p[BA], fx - 1.0f, fy), u),
                Lerp(Grad(p[AB], fx, fy - 1.0f), Grad(p[BB], fx - 1.0f, fy - 1.0f), u), v);
}

float PerlinNoiseNormalized(float x, float y)
{
    // The sum and quotient in double with the single-precision constants, rounded once.
    const double raw = PerlinNoise2D(x, y);
    return static_cast<float>((raw + static_cast<double>(0.69f)) / static_cast<double>(1.483f));
}

const int* GetPerlinNoisePermutation() { return kPermutation; }
