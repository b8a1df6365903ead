#pragma once
// Order-2 spherical harmonics (nine coefficients per colour channel) as light probes, the
// ambient probe and realtime GI exchange them, and the operations that add lights to them and
// move them into gamma space.
//
// Coefficient order within a channel, with the real basis functions of a unit direction
// (x, y, z) and their basis constants:
//   0: 1 (0.282094806)    1: -y (0.488602519)   2: z (0.488602519)   3: -x (0.488602519)
//   4: x·y (1.09254849)   5: -y·z (1.09254849)  6: z² - 1/3 (0.946174681)
//   7: -x·z (1.09254849)  8: x² - y² (0.546274245)
// Stored coefficients carry the normalisation factor kSHNormalization[i] on top of the
// projection; the code that evaluates probes divides it out or relies on it.
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"

namespace SHDetail
{
// Square root in double precision by Newton iteration, so the constants below are fixed at
// compile time (no static-initialisation order to worry about). Converges for x > 0.
constexpr double Sqrt(double x)
{
    double r = x > 1.0 ? x : 1.0;
    for (int i = 0; i < 64; ++i)
        r = 0.5 * (r + x / r);
    return r;
}
// π in single precision (3.14159274), widened: the constants are derived from it.
constexpr double kPi = static_cast<double>(3.14159274f);
constexpr double kSqrtPi = Sqrt(kPi);
}

// k0..k8, computed in double precision and rounded to single precision: 1/(2√π),
// ∓√3/(3√π) (signs -, +, -), ±√15/(8√π) (+, -), √5/(16√π), -√15/(8√π), √15/(16√π).
inline constexpr float kSHNormalization[9] = {static_cast<float>(1.0 / (2.0 * SHDetail::kSqrtPi)),
                                              static_cast<float>(-SHDetail::Sqrt(3.0) / (3.0 * SHDetail::kSqrtPi)),
                                              static_cast<float>(SHDetail::Sqrt(3.0) / (3.0 * SHDetail::kSqrtPi)),
                                              static_cast<float>(-SHDetail::Sqrt(3.0) / (3.0 * SHDetail::kSqrtPi)),
                                              static_cast<float>(SHDetail::Sqrt(15.0) / (8.0 * SHDetail::kSqrtPi)),
                                              static_cast<float>(-SHDetail::Sqrt(15.0) / (8.0 * SHDetail::kSqrtPi)),
                                              static_cast<float>(SHDetail::Sqrt(5.0) / (16.0 * SHDetail::kSqrtPi)),
                                              static_cast<float>(-SHDetail::Sqrt(15.0) / (8.0 * SHDetail::kSqrtPi)),
                                              static_cast<float>(SHDetail::Sqrt(15.0) / (16.0 * SHDetail::kSqrtPi))};

// The constant factors of the nine real basis functions listed above.
inline constexpr float kSHBasisConstants[9] = {0.282094806f, 0.488602519f, 0.488602519f, 0.488602519f, 1.09254849f,
                                               1.09254849f,  0.946174681f, 1.09254849f,  0.546274245f};

// The nine basis functions of a unit direction, each times its basis constant.
void EvaluateSHBasis(const Vector3f& direction, float out[9]);

// 27 floats (108 bytes): the nine coefficients of red, then green, then blue.
struct SphericalHarmonicsL2
{
    static constexpr int kCoefficientCount = 9;
    static constexpr int kChannelCount = 3;
    static constexpr int kFloatCount = 27;

    float sh[kFloatCount];

    float& GetCoefficient(int channel, int index) { return sh[channel * kCoefficientCount + index]; }
    float GetCoefficient(int channel, int index) const { return sh[channel * kCoefficientCount + index]; }

    void SetZero();
    void Add(const SphericalHarmonicsL2& other);
    // this += other·weight
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // A constant colour from every direction: coefficient 0 of each channel grows by the
    // colour's channel (times k0·2√π, which is 1 within rounding).
    void AddAmbient(const ColorRGBAf& color);
    // A directional light of the given colour arriving from direction (a unit vector; it is
    // not normalised here).
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);
    // From an order-1 probe of 12 floats, per channel (constant, x, y, z): they become
    // coefficients 0, 3, 1 and 2 of that channel; coefficients 4..8 become 0.
    void SetFromL1(const float* l1Probe);
    // this += SetFromL1(l1Probe)·weight
    void AddWeightedL1(const float* l1Probe, float weight);

    bool operator==(const SphericalHarmonicsL2& other) const;
    bool operator!=(const SphericalHarmonicsL2& other) const { return !(*this == other); }
};

static_assert(sizeof(SphericalHarmonicsL2) == 108, "SphericalHarmonicsL2 is 27 packed floats");

// Moves a linear-space probe into gamma space in place, for gamma colour space rendering:
// the lighting function v is replaced by the cubic 0.754545·v³ - 2.05455·v² + 2.3·v (a fit of
// the gamma curve that maps 1 to 1), with the products taken in the harmonics' own space on the
// lighting's own coefficients (the stored ones without their normalisation and band factors).
// A fit: dark values come out darker than the curve (0.1 gives 0.21 where the curve gives 0.35).
void ConvertSHToGammaSpace(SphericalHarmonicsL2& probe);

// Products of two functions given by their nine coefficients, truncated to order 2:
// out_k = Σ_i Σ_j a_i·b_j·∫ Y_i·Y_j·Y_k over the sphere, with the basis above. Each
// coefficient is a Vector4f so that the colour channels are multiplied together.
// SHSquare computes v⊗v; SHProduct a⊗b. out must not alias an input.
void SHSquare(const Vector4f v[9], Vector4f out[9]);
void SHProduct(const Vector4f a[9], const Vector4f b[9], Vector4f out[9]);
