// The numeric helpers of the particle modules: the real roots of cubics and quadratics in their
// degenerate forms, and normalisation of tiny, huge and all-but-zero vectors.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Particles/ParticleMath.h"

using namespace Particles;

namespace
{
// The cubic is monic, x^3 + ax^2 + bx + c, so a case gives only the three lower coefficients.
TEST(CubicPolynomialRoot, FindsARealRootInBothBranchesOfTheDiscriminant)
{
    struct Case
    {
        const char* name;
        double a, b, c;
    } cases[] = {
        {"three real roots (1, 2, 3)", -6.0, 11.0, -6.0},
        {"one real root of x^3 - 1", 0.0, 0.0, -1.0},
        {"triple root at 2", -6.0, 12.0, -8.0},
        {"one real root of x^3 + x + 10", 0.0, 1.0, 10.0},
    };
    for (const Case& c : cases)
    {
        const double x = CubicPolynomialRoot(c.a, c.b, c.c);
        // The residual is checked instead of the root, so whichever real root comes back passes:
        // for the first case x = 2 gives ((2 - 6) * 2 + 11) * 2 - 6 = 0. At the triple root the
        // residual is (x - 2)^3, so 1e-6 still lets x be off by 0.01.
        EXPECT_NEAR(((x + c.a) * x + c.b) * x + c.c, 0.0, 1e-6) << c.name << ": x = " << x;
    }
}

TEST(SolveCubicRoots, CountsAndFindsTheRootsOfCubicsQuadraticsAndLines)
{
    // Expected roots are listed in ascending order, a repeated one as often as it counts. For
    // 0.00009 a true cubic would have a third root near -11111, so the count of 2 shows that the
    // term was dropped.
    struct Case
    {
        const char* name;
        double a, b, c, d;
        std::vector<double> roots;
    } cases[] = {
        {"cubic (x-1)(x-2)(x-3)", 1, -6, 11, -6, {1, 2, 3}},
        {"leading coefficient below 0.0001 is a quadratic", 0.00009, 1, -3, 2, {1, 2}},
        {"quadratic with a double root counts it twice", 0, 1, -2, 1, {1, 1}},
        {"linear", 0, 0, 2, -4, {2}},
        {"constant has no root", 0, 0, 0, 1, {}},
        {"quadratic with no real root", 0, 1, 0, 1, {}},
        {"cubic with one real root", 1, 0, 0, -8, {2}},
    };
    for (const Case& c : cases)
    {
        double roots[3];
        const int count = SolveCubicRoots(c.a, c.b, c.c, c.d, roots);
        // A wrong count must end the test here, because the loop below indexes both lists up to
        // count.
        ASSERT_EQ(count, static_cast<int>(c.roots.size())) << c.name;
        std::vector<double> found(roots, roots + count);
        // The solver's order is left open; sorting lines its roots up with the ascending list.
        std::sort(found.begin(), found.end());
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(found[size_t(i)], c.roots[size_t(i)], 1e-4) << c.name;
    }
}

TEST(NormalizeWithFactor, NormalisesTinyAndHugeVectorsAndDropsComponentsNearZero)
{
    // The factor is one over the length: 1/5 = 0.2 for (3, 4, 0). In the huge case the squares,
    // about 1e75, are beyond a float's range although the length 5e37 is not.
    struct Case
    {
        const char* name;
        Vector3f v, unit;
        float factor;
    } cases[] = {
        {"ordinary", {3, 4, 0}, {0.6f, 0.8f, 0}, 0.2f},
        {"a component at most 0.00001 counts as 0", {0.00001f, 2, 0}, {0, 1, 0}, 0.5f},
        {"tiny but above the threshold", {0, 0, -0.00002f}, {0, 0, -1}, 50000.0f},
        {"huge components do not overflow the length", {3e37f, 0, 4e37f}, {0.6f, 0, 0.8f}, 2e-38f},
        {"all components near zero give zero", {1e-6f, -1e-6f, 0}, {0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases)
    {
        // No case expects a negative factor, so one that was never written fails the comparison.
        float factor = -1.0f;
        const Vector3f unit = NormalizeWithFactor(c.v, factor);
        EXPECT_NEAR(unit.x, c.unit.x, 1e-6f) << c.name;
        EXPECT_NEAR(unit.y, c.unit.y, 1e-6f) << c.name;
        EXPECT_NEAR(unit.z, c.unit.z, 1e-6f) << c.name;
        // The tolerance is relative, since the factors run from 2e-38 to 50000; for the zero
        // vector it becomes 0 and the factor must be exactly 0.
        EXPECT_NEAR(factor, c.factor, std::fabs(c.factor) * 1e-5f) << c.name;
        EXPECT_TRUE(std::isfinite(factor)) << c.name;
    }
}
} // namespace
