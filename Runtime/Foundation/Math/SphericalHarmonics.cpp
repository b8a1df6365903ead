#include "Runtime/Foundation/Math/SphericalHarmonics.h"

#include <cmath>

void EvaluateSHBasis(const Vector3f& d, float out[9])
{
    out[0] = kSHBasisConstants[0];
    out[1] = -d.y * kSHBasisConstants[1];
    out[2] = d.z * kSHBasisConstants[2];
    out[3] = -d.x * kSHBasisConstants[3];
    out[4] = d.x * d.y * kSHBasisConstants[4];
    out[5] = -d.y * d.z * kSHBasisConstants[5];
    out[6] = (d.z * d.z - 0.333333343f) * kSHBasisConstants[6];
    out[7] = -d.x * d.z * kSHBasisConstants[7];
    out[8] = (d.x * d.x - d.y * d.y) * kSHBasisConstants[8];
}

void SphericalHarmonicsL2::SetZero()
{
    for (float& c : sh)
        c = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    // k0·2√π: the projection of a constant function onto the first basis function, with the
    // stored normalisation; it comes to 1 within rounding.
    const float factor = kSHNormalization[0] * 3.54490781f;
    for (int c = 0; c < kChannelCount; ++c)
        sh[c * kCoefficientCount] += color[c] * factor;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color)
{
    float basis[9];
    EvaluateSHBasis(direction, basis);
    for (int c = 0; c < kChannelCount; ++c)
    {
        // Each channel is scaled by 16π/17 before the projection.
        const float intensity = color[c] * 2.95679307f;
        for (int i = 0; i < kCoefficientCount; ++i)
            sh[c * kCoefficientCount + i] += basis[i] * intensity * kSHNormalization[i];
    }
}

void SphericalHarmonicsL2::SetFromL1(const float* l1Probe)
{
    for (int c = 0; c < kChannelCount; ++c)
    {
        float* channel = sh + c * kCoefficientCount;
        const float* source = l1Probe + c * 4;
        channel[0] = source[0];
        channel[3] = source[1];
        channel[1] = source[2];
        channel[2] = source[3];
        for (int i = 4; i < kCoefficientCount; ++i)
            channel[i] = 0.0f;
    }
}

void SphericalHarmonicsL2::AddWeightedL1(const float* l1Probe, float weight)
{
    for (int c = 0; c < kChannelCount; ++c)
    {
        float* channel = sh + c * kCoefficientCount;
        const float* source = l1Probe + c * 4;
        channel[0] += source[0] * weight;
        channel[3] += source[1] * weight;
        channel[1] += source[2] * weight;
        channel[2] += source[3] * weight;
    }
}

bool SphericalHarmonicsL2::operator==(const SphericalHarmonicsL2& other) const
{
    for (int i = 0; i < kFloatCount; ++i)
    {
        if (sh[i] != other.sh[i])
            return false;
    }
    return true;
}

namespace
{
// The coupling coefficients ∫ Y_i·Y_j·Y_k over the sphere, derived once from the basis
// polynomials and kept as a sparse list per output coefficient k, with i <= j (the pair (j, i)
// is folded into the entry for (i, j)).
struct CouplingEntry
{
    unsigned char i, j;
    float value;
};

struct CouplingTable
{
    CouplingEntry entries[9][45];
    int counts[9];
};

// Monomials of degree <= 2: exponents of x, y and z.
constexpr int kMonomials[10][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                                   {0, 1, 1}, {1, 0, 1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
enum
{
    kOne,
    kX,
    kY,
    kZ,
    kXY,
    kYZ,
    kXZ,
    kXX,
    kYY,
    kZZ
};

// ∫ x^a·y^b·z^c over the unit sphere: 0 unless every exponent is even, otherwise
// 2·Γ((a+1)/2)·Γ((b+1)/2)·Γ((c+1)/2)/Γ((a+b+c+3)/2).
double SphereMonomialIntegral(int a, int b, int c)
{
    if ((a | b | c) & 1)
        return 0.0;
    return 2.0 * std::tgamma((a + 1) * 0.5) * std::tgamma((b + 1) * 0.5) * std::tgamma((c + 1) * 0.5) /
           std::tgamma((a + b + c + 3) * 0.5);
}

CouplingTable BuildCouplingTable()
{
    // The basis functions as polynomials, with exact constants.
    const double sqrtPi = std::sqrt(3.14159265358979323846);
    const double c0 = 1.0 / (2.0 * sqrtPi);
    const double c1 = std::sqrt(3.0) / (2.0 * sqrtPi);
    const double c2 = std::sqrt(15.0) / (2.0 * sqrtPi);
    const double c6 = 3.0 * std::sqrt(5.0) / (4.0 * sqrtPi);
    const double c8 = std::sqrt(15.0) / (4.0 * sqrtPi);
    double basis[9][10] = {};
    basis[0][kOne] = c0;
    basis[1][kY] = -c1;
    basis[2][kZ] = c1;
    basis[3][kX] = -c1;
    basis[4][kXY] = c2;
    basis[5][kYZ] = -c2;
    basis[6][kZZ] = c6;
    basis[6][kOne] = -c6 / 3.0;
    basis[7][kXZ] = -c2;
    basis[8][kXX] = c8;
    basis[8][kYY] = -c8;

    CouplingTable table = {};
    for (int k = 0; k < 9; ++k)
    {
        for (int i = 0; i < 9; ++i)
        {
            for (int j = i; j < 9; ++j)
            {
                double sum = 0.0;
                for (int mi = 0; mi < 10; ++mi)
                {
                    if (basis[i][mi] == 0.0)
                        continue;
                    for (int mj = 0; mj < 10; ++mj)
                    {
                        if (basis[j][mj] == 0.0)
                            continue;
                        for (int mk = 0; mk < 10; ++mk)
                        {
                            if (basis[k][mk] == 0.0)
                                continue;
                            sum += basis[i][mi] * basis[j][mj] * basis[k][mk] *
                                   SphereMonomialIntegral(kMonomials[mi][0] + kMonomials[mj][0] + kMonomials[mk][0],
                                                          kMonomials[mi][1] + kMonomials[mj][1] + kMonomials[mk][1],
                                                          kMonomials[mi][2] + kMonomials[mj][2] + kMonomials[mk][2]);
                        }
                    }
                }
                // Cancelled sums leave rounding noise of the order 1e-17.
                if (std::fabs(sum) > 1e-9)
                {
                    CouplingEntry& entry = table.entries[k][table.counts[k]++];
                    entry.i = static_cast<unsigned char>(i);
                    entry.j = static_cast<unsigned char>(j);
                    entry.value = static_cast<float>(sum);
                }
            }
        }
    }
    return table;
}

const CouplingTable& GetCouplingTable()
{
    static const CouplingTable s_Table = BuildCouplingTable();
    return s_Table;
}

inline Vector4f MultiplyComponents(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w);
}
}

void SHProduct(const Vector4f a[9], const Vector4f b[9], Vector4f out[9])
{
    const CouplingTable& table = GetCouplingTable();
    for (int k = 0; k < 9; ++k)
    {
        Vector4f sum;
        for (int e = 0; e < table.counts[k]; ++e)
        {
            const CouplingEntry& entry = table.entries[k][e];
            Vector4f pair = MultiplyComponents(a[entry.i], b[entry.j]);
            if (entry.i != entry.j)
                pair += MultiplyComponents(a[entry.j], b[entry.i]);
            sum += pair * entry.value;
        }
        out[k] = sum;
    }
}

void SHSquare(const Vector4f v[9], Vector4f out[9])
{
    const CouplingTable& table = GetCouplingTable();
    for (int k = 0; k < 9; ++k)
    {
        Vector4f sum;
        for (int e = 0; e < table.counts[k]; ++e)
        {
            const CouplingEntry& entry = table.entries[k][e];
            const float weight = entry.i == entry.j ? entry.value : 2.0f * entry.value;
            sum += MultiplyComponents(v[entry.i], v[entry.j]) * weight;
        }
        out[k] = sum;
    }
}

namespace
{
// Stored coefficient i is the coefficient of basis function i times kSHNormalization[i] divided
// by its band's factor: 1, 2/3 and 1/4 for bands 0, 1 and 2 (the stored probe is the lighting of
// a surface facing each direction). Dividing by kSHNormalization[i] and multiplying by the band's
// factor gives the coefficient of the lighting function itself, on which the products act.
constexpr float kSHBandFactor[9] = {1.0f, 2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
} // namespace

void ConvertSHToGammaSpace(SphericalHarmonicsL2& probe)
{
    // The lighting function v's own coefficients, so that the cubic acts on the lighting values it
    // was fitted to: a constant lighting c comes out as the cubic of c (1 stays 1).
    Vector4f v[9];
    for (int i = 0; i < 9; ++i)
    {
        const Vector4f stored(probe.sh[i], probe.sh[9 + i], probe.sh[18 + i], 0.0f);
        v[i] = stored / kSHNormalization[i] * kSHBandFactor[i];
    }

    Vector4f square[9];
    Vector4f cube[9];
    SHSquare(v, square);
    SHProduct(square, v, cube);

    for (int i = 0; i < 9; ++i)
    {
        const Vector4f w = cube[i] * 0.754545f - square[i] * 2.05455f + v[i] * 2.3f;
        const float scale = kSHNormalization[i] / kSHBandFactor[i];
        probe.sh[i] = w.x * scale;
        probe.sh[9 + i] = w.y * scale;
        probe.sh[18 + i] = w.z * scale;
    }
}
