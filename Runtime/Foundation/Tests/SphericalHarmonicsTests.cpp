/*
 * Checks second-order spherical harmonics, nine coefficients per channel, against mathematics
 * worked out independently in double precision. Products are compared with a numerical integral
 * over the sphere, and light projection with basis functions written out here. The gamma
 * conversion is judged by the lighting that results when the stored coefficients are evaluated for
 * a normal. The remaining tests fix the storage layout, the coefficient order and the plain
 * arithmetic that the other operations build on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Foundation/Math/SphericalHarmonics.h"

namespace
{
// The real basis, written out from its definition: index, function and constant.
double Basis(int i, double x, double y, double z)
{
    // Expects a unit vector: the form of index 6 relies on x² + y² + z² = 1. The minus signs at
    // indices 1, 3, 5 and 7 are part of the convention, and the default branch serves index 8.
    switch (i)
    {
        case 0: return 0.282094806;
        case 1: return -y * 0.488602519;
        case 2: return z * 0.488602519;
        case 3: return -x * 0.488602519;
        case 4: return x * y * 1.09254849;
        case 5: return -y * z * 1.09254849;
        case 6: return (z * z - 1.0 / 3.0) * 0.946174681;
        case 7: return -x * z * 1.09254849;
        default: return (x * x - y * y) * 0.546274245;
    }
}

// ∫ f·g·Y_k over the sphere for f and g given by coefficients, one colour component at a
// time. Gauss-Legendre with 4 nodes in cos θ is exact for the degree-6 polynomials that arise,
// and 16 even steps in φ are exact for their trigonometric degree.
void IntegrateProduct(const Vector4f a[9], const Vector4f b[9], int component, double out[9])
{
    // The nodes lie symmetrically in [-1, 1] and the weights sum to 2, the length of that
    // interval. Four nodes are exact up to degree 7, one more than the product of three
    // second-degree functions needs.
    const double nodes[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
    const double weights[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < 9; ++k)
        out[k] = 0.0;
    for (int iu = 0; iu < 4; ++iu)
    {
        // With u = cos θ the area element of the sphere is du·dφ, so no extra sine factor appears
        // in the weight.
        const double u = nodes[iu];
        const double s = std::sqrt(1.0 - u * u);
        for (int ip = 0; ip < 16; ++ip)
        {
            const double phi = 2.0 * pi * ip / 16.0;
            const double x = s * std::cos(phi), y = s * std::sin(phi), z = u;
            // Rebuilds the values of both functions at this point from their coefficients.
            double f = 0.0, g = 0.0;
            for (int i = 0; i < 9; ++i)
            {
                f += a[i][component] * Basis(i, x, y, z);
                g += b[i][component] * Basis(i, x, y, z);
            }
            // Over all 64 points these weights add up to 4π, the area of the unit sphere.
            const double weight = weights[iu] * 2.0 * pi / 16.0;
            for (int k = 0; k < 9; ++k)
                out[k] += weight * f * g * Basis(k, x, y, z);
        }
    }
}

// Repeatable values, not random ones. The four components follow different formulas, so mixing up
// components in a product would be noticed. The third does not use the seed and is therefore the
// same for both inputs of a test.
void FillPseudoRandom(Vector4f v[9], float seed)
{
    for (int i = 0; i < 9; ++i)
        v[i] = Vector4f(std::sin(seed + i * 1.7f), std::cos(seed * 2.0f + i), 0.5f - 0.1f * i, std::sin(i * seed));
}

// Calls SetZero explicitly, so the tests do not depend on what a newly constructed object
// contains.
SphericalHarmonicsL2 Zero()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}
}

TEST(SphericalHarmonics, NormalizationConstantsHaveTheirValuesAndSigns)
{
    // Each value is the basis constant, sign included, times a factor for its band: 1, 2/3 or 1/4.
    // Index 1 gives -0.488602519 · 2/3 = -0.325735. Index 6 is divided by 3 once more, 0.946174681
    // / 12 = 0.0788479, because its polynomial is evaluated as 3z² - 1 and not z² - 1/3.
    const float expected[9] = {0.282094777f,  -0.325735003f, 0.325735003f,  -0.325735003f, 0.273137093f,
                               -0.273137093f, 0.0788478926f, -0.273137093f, 0.136568546f};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(kSHNormalization[i], expected[i]) << i;
}

TEST(SphericalHarmonics, ProductsMatchTheIntegralOverTheSphere)
{
    Vector4f a[9], b[9], product[9], square[9];
    FillPseudoRandom(a, 0.3f);
    FillPseudoRandom(b, 1.9f);
    SHProduct(a, b, product);
    // The square has its own function, so it is checked against the integral of a with itself and
    // not against SHProduct.
    SHSquare(a, square);

    for (int component = 0; component < 4; ++component)
    {
        double expectedProduct[9], expectedSquare[9];
        IntegrateProduct(a, b, component, expectedProduct);
        IntegrateProduct(a, a, component, expectedSquare);
        for (int k = 0; k < 9; ++k)
        {
            // The tolerance covers single-precision results compared with a double-precision
            // integral.
            EXPECT_NEAR(product[k][component], expectedProduct[k], 1e-5) << "component " << component << " k " << k;
            EXPECT_NEAR(square[k][component], expectedSquare[k], 1e-5) << "component " << component << " k " << k;
        }
    }
}

TEST(SphericalHarmonics, SquareOfSingleBasisFunctionsGivesTheKnownCouplings)
{
    struct Case
    {
        int input;
        int output;
        float coupling;
    };
    // Each coupling is the integral of the input function squared times the output function. For 2
    // -> 6 that is 0.488602519² · 0.946174681 · 4π(1/5 - 1/9) = 0.252313. An input paired with
    // output 0 gives the constant 0.282094806, since the functions are normalised. The pair 1 -> 2
    // gives 0 because a square is even and z is odd.
    const Case cases[] = {
        {0, 0, 0.282094806f}, {1, 0, 0.282094806f}, {1, 6, -0.126156628f}, {1, 8, -0.218509689f}, {3, 8, 0.218509689f},
        {2, 6, 0.252313256f}, {6, 6, 0.180223748f}, {5, 6, 0.0901118740f}, {4, 6, -0.180223748f}, {1, 2, 0.0f},
    };
    for (const Case& c : cases)
    {
        Vector4f v[9], out[9];
        v[c.input] = Vector4f(1.0f, 1.0f, 1.0f, 0.0f);
        SHSquare(v, out);
        EXPECT_NEAR(out[c.output].x, c.coupling, 1e-6f) << c.input << " -> " << c.output;
    }
}

TEST(SphericalHarmonics, ArithmeticIsCoefficientWise)
{
    SphericalHarmonicsL2 a = Zero(), b = Zero();
    // 27 is three channels of nine coefficients.
    for (int i = 0; i < 27; ++i)
    {
        a.sh[i] = float(i);
        b.sh[i] = 1.0f;
    }
    // Works on copies, so `a` still has its original values for the layout check further down.
    SphericalHarmonicsL2 sum = a;
    sum.Add(b);
    SphericalHarmonicsL2 weighted = a;
    weighted.AddWeighted(b, -2.0f);
    for (int i = 0; i < 27; ++i)
    {
        // Exact comparison is fine here: small whole numbers have no rounding error in a float.
        EXPECT_EQ(sum.sh[i], i + 1.0f);
        EXPECT_EQ(weighted.sh[i], i - 2.0f);
    }
    // The channels lie one after another, so channel 2, index 4 is element 2 · 9 + 4 = 22.
    EXPECT_EQ(a.GetCoefficient(2, 4), 22.0f);
    a.SetZero();
    EXPECT_EQ(a, Zero());
}

TEST(SphericalHarmonics, AmbientAddsOneToTheConstantCoefficientOfEachChannel)
{
    SphericalHarmonicsL2 sh = Zero();
    sh.AddAmbient(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    for (int c = 0; c < 3; ++c)
    {
        for (int i = 1; i < 9; ++i)
            EXPECT_EQ(sh.GetCoefficient(c, i), 0.0f);
    }
    // The constant coefficient holds the colour itself: the factor 0.282 of the basis function
    // does not appear in it.
    EXPECT_NEAR(sh.GetCoefficient(0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(sh.GetCoefficient(1, 0), 0.5f, 1e-6f);
    EXPECT_EQ(sh.GetCoefficient(2, 0), 0.0f);
}

TEST(SphericalHarmonics, DirectionalLightProjectsTheDirectionOntoEveryBasisFunction)
{
    // The axes make many basis functions vanish. The last direction is also of unit length (0.36 +
    // 0.2304 + 0.4096 = 1) and gives a nonzero value for all nine, so every sign and scale is
    // tested.
    const Vector3f directions[] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1),
                                   Vector3f(0.6f, -0.48f, 0.64f)};
    for (const Vector3f& d : directions)
    {
        SphericalHarmonicsL2 sh = Zero();
        // Green is 0 and must stay exactly 0, while blue is twice red and must scale with it; its
        // tolerance is doubled accordingly.
        sh.AddDirectionalLight(d, ColorRGBAf(1.0f, 0.0f, 2.0f, 1.0f));
        for (int i = 0; i < 9; ++i)
        {
            // Coefficient = basis function · 16π/17 · colour · normalisation.
            const double expected = Basis(i, d.x, d.y, d.z) * 2.95679307 * kSHNormalization[i];
            EXPECT_NEAR(sh.GetCoefficient(0, i), expected, 1e-6) << i;
            EXPECT_EQ(sh.GetCoefficient(1, i), 0.0f) << i;
            EXPECT_NEAR(sh.GetCoefficient(2, i), 2.0 * expected, 2e-6) << i;
        }
    }
}

TEST(SphericalHarmonics, FirstOrderProbesMapConstantXYZToCoefficients0312)
{
    const float l1[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    SphericalHarmonicsL2 sh;
    // Filled with a value that occurs nowhere in the input, so indices 4 to 8 can only be 0 if
    // SetFromL1 writes them.
    for (float& c : sh.sh)
        c = 99.0f;
    sh.SetFromL1(l1);
    // The input has four numbers per channel: constant, x, y, z. Channel 1 starts at l1[4], so its
    // constant is 5, its x value 6 goes to index 3, y = 7 to index 1 and z = 8 to index 2.
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(sh.GetCoefficient(c, 0), l1[c * 4 + 0]);
        EXPECT_EQ(sh.GetCoefficient(c, 3), l1[c * 4 + 1]);
        EXPECT_EQ(sh.GetCoefficient(c, 1), l1[c * 4 + 2]);
        EXPECT_EQ(sh.GetCoefficient(c, 2), l1[c * 4 + 3]);
        for (int i = 4; i < 9; ++i)
            EXPECT_EQ(sh.GetCoefficient(c, i), 0.0f);
    }

    SphericalHarmonicsL2 weighted = sh;
    // The direct call must equal expanding the probe to full size and adding that with the same
    // weight.
    weighted.AddWeightedL1(l1, 0.5f);
    SphericalHarmonicsL2 expected = sh;
    SphericalHarmonicsL2 fromL1 = Zero();
    fromL1.SetFromL1(l1);
    expected.AddWeighted(fromL1, 0.5f);
    EXPECT_EQ(weighted, expected);
}

namespace
{
// No constant term, so 0 maps to 0, and no clamping: an input of 2 gives about 2.418.
double GammaCubic(double value) { return 0.754545 * value * value * value - 2.05455 * value * value + 2.3 * value; }

// The lighting the built-in shaders compute from a probe's stored coefficients for a unit normal.
double ShaderLighting(const SphericalHarmonicsL2& sh, int channel, double x, double y, double z)
{
    // Bare polynomials without signs or constants, as the stored coefficients already contain them
    // through the normalisation.
    const double polynomials[9] = {1.0, y, z, x, x * y, y * z, 3.0 * z * z - 1.0, x * z, x * x - y * y};
    double sum = 0.0;
    for (int i = 0; i < 9; ++i)
        sum += sh.GetCoefficient(channel, i) * polynomials[i];
    return sum;
}
} // namespace

TEST(SphericalHarmonics, GammaConversionOfAConstantProbeIsTheCubicOfItsValue)
{
    // The cubic acts on the lighting value itself: 1 stays 1, 0.5 becomes 0.73 (the curve's 0.73).
    for (float value : {0.0f, 0.1f, 0.25f, 0.5f, 1.0f, 2.0f})
    {
        SphericalHarmonicsL2 sh = Zero();
        sh.AddAmbient(ColorRGBAf(value, 0.5f * value, 0.25f * value, 1.0f));
        ConvertSHToGammaSpace(sh);
        for (int c = 0; c < 3; ++c)
        {
            // The channels were given the value, its half and its quarter, matching the divisors
            // 1, 2 and 4.
            const double linear = value / double(1 << c);
            // The normal is arbitrary, as the lighting of a constant probe does not depend on it.
            EXPECT_NEAR(ShaderLighting(sh, c, 0.0, 0.0, 1.0), GammaCubic(linear), 1e-5) << value << " channel " << c;
            for (int i = 1; i < 9; ++i)
                EXPECT_EQ(sh.GetCoefficient(c, i), 0.0f) << value << " channel " << c << " index " << i;
        }
    }
}

TEST(SphericalHarmonics, GammaConversionOfAGentlyVaryingLightIsTheCubicAtEachNormal)
{
    // Lighting that varies little over the sphere: the products truncated to the harmonics' order
    // lose little, so the converted lighting at each normal is close to the cubic of the linear
    // lighting there. Signs or scales of a band taken wrongly move it by far more.
    SphericalHarmonicsL2 sh = Zero();
    for (int c = 0; c < 3; ++c)
    {
        sh.GetCoefficient(c, 0) = 0.5f;
        sh.GetCoefficient(c, 1 + c) = 0.06f; // y, z or x
        sh.GetCoefficient(c, 4 + c) = 0.03f; // x·y, y·z or 3z² - 1
    }
    // The conversion works in place, so the linear input has to be kept for the comparison.
    const SphericalHarmonicsL2 linear = sh;
    ConvertSHToGammaSpace(sh);
    // Both ends of each axis, where a wrong sign in the first-order band shows most, and one
    // oblique unit vector that involves all polynomials.
    const double normals[][3] = {{0, 0, -1}, {0, 0, 1},  {1, 0, 0},        {-1, 0, 0},
                                 {0, 1, 0},  {0, -1, 0}, {0.48, 0.6, 0.64}};
    // A flipped sign on a 0.06 term shifts the lighting by up to 0.12. The cubic has a slope of
    // about 0.81 at 0.5, so the result would move by nearly 0.1, ten times the tolerance.
    for (const auto& n : normals)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(ShaderLighting(sh, c, n[0], n[1], n[2]),
                        GammaCubic(ShaderLighting(linear, c, n[0], n[1], n[2])), 0.01)
                << "channel " << c << " at (" << n[0] << ", " << n[1] << ", " << n[2] << ")";
}

TEST(SphericalHarmonics, GammaConversionKeepsTheParityOfTheLight)
{
    // A light along ±z with no constant term: its cube and square only reach the constant
    // coefficient, z and the z² term; every other coefficient stays 0.
    SphericalHarmonicsL2 sh = Zero();
    for (int c = 0; c < 3; ++c)
        sh.GetCoefficient(c, 2) = 0.1f * (c + 1);
    ConvertSHToGammaSpace(sh);
    for (int c = 0; c < 3; ++c)
    {
        // The square of z supplies the constant and the z² term; the linear and cubic parts keep
        // index 2 alive.
        EXPECT_NE(sh.GetCoefficient(c, 0), 0.0f);
        EXPECT_NE(sh.GetCoefficient(c, 2), 0.0f);
        EXPECT_NE(sh.GetCoefficient(c, 6), 0.0f);
        for (int i : {1, 3, 4, 5, 7, 8})
            EXPECT_NEAR(sh.GetCoefficient(c, i), 0.0f, 1e-7f) << c << " " << i;
    }

    // Without any light the result must be exactly zero, with no offset introduced by the
    // conversion.
    SphericalHarmonicsL2 zero = Zero();
    ConvertSHToGammaSpace(zero);
    EXPECT_EQ(zero, Zero());
}
