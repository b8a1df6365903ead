// Child weights of each blend node type against the formulas (computed here independently), the
// examples of the node types, and the defined weights where the formulas divide by zero or
// every weight vanishes.
#include <gtest/gtest.h>
#include <cmath>
#include <numeric>
#include <vector>
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Evaluation/BlendWeights.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
using BlobTransferTest::Fill;

// Runs the 1D node's weight function on a bare set of thresholds and returns one weight per
// threshold, in the same order.
std::vector<float> Weights1d(const std::vector<float>& thresholds, float x)
{
    AnimationMemoryList memory;
    Blend1dDataConstant data;
    Fill(data.m_ChildThresholdArray, thresholds, memory);
    // Every expected weight lies between 0 and 1, so a child that the function never writes keeps
    // -1 and fails the comparison.
    std::vector<float> weights(thresholds.size(), -1.0f);
    Blend1dWeights(data, weights.data(), x);
    return weights;
}

// The 1D formula as written for distinct thresholds.
std::vector<float> Formula1d(const std::vector<float>& t, float x)
{
    // At least one threshold is needed, in ascending order: the ends serve as the clamp range, and
    // each child looks only at its direct neighbours.
    const size_t n = t.size();
    // Clamping first gives an end child the full weight outside the range: with thresholds -1 to
    // 3, an input of 9 is weighed as 3.
    const float v = std::min(std::max(x, t[0]), t[n - 1]);
    std::vector<float> weights(n, 0.0f);
    for (size_t i = 0; i < n; ++i)
    {
        // A child at or below the input fades out toward the next one; a child above it fades in
        // from the previous one. For thresholds -1, 0, 0.5, 3 and input -0.25, child 0 gets (-0.25
        // - 0) / (-1 - 0) = 0.25 and child 1 gets (-0.25 + 1) / (0 + 1) = 0.75.
        if (t[i] <= v)
            weights[i] = i + 1 == n ? 1.0f : (v <= t[i + 1] ? (v - t[i + 1]) / (t[i] - t[i + 1]) : 0.0f);
        else
            weights[i] = i == 0 ? 1.0f : (t[i - 1] <= v ? (v - t[i - 1]) / (t[i] - t[i - 1]) : 0.0f);
    }
    return weights;
}

void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    // A size mismatch leaves this helper before the loop can index past the shorter vector; the
    // calling test still goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " child " << i;
}

// A 2D node's data: positions, magnitudes, every child a neighbour of every other, and the pair
// entries (j·n + i) from the function given.
struct Data2d
{
    AnimationMemoryList memory;
    Blend2dDataConstant data;
    std::vector<MotionNeighborList> lists;

    // `pair` is called once for each ordered pair of distinct children as (from, to, vector out,
    // inverse out), so a test can supply whatever pair data it wants.
    template<class PairFunction> Data2d(const std::vector<Vector2f>& positions, PairFunction pair)
    {
        const uint32_t n = uint32_t(positions.size());
        Fill(data.m_ChildPositionArray, positions, memory);
        // The diagonal entries, a child paired with itself, are never passed to `pair` and stay
        // zero.
        std::vector<float> magnitudes, inverses(n * n, 0.0f);
        std::vector<Vector2f> pairs(n * n, Vector2f(0, 0));
        for (const Vector2f& p : positions)
            magnitudes.push_back(Magnitude(p));
        lists.resize(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            std::vector<uint32_t> neighbours;
            for (uint32_t j = 0; j < n; ++j)
                if (j != i)
                {
                    neighbours.push_back(j);
                    // The row is the target child and the column the source: with 5 children, the
                    // vector from child 1 to child 3 is entry 3 * 5 + 1 = 16. The reverse
                    // direction has its own entry, 1 * 5 + 3 = 8.
                    pair(positions[i], positions[j], pairs[j * n + i], inverses[j * n + i]);
                }
            Fill(lists[i].m_NeighborArray, neighbours, memory);
        }
        Fill(data.m_ChildMagnitudeArray, magnitudes, memory);
        Fill(data.m_ChildPairVectorArray, pairs, memory);
        Fill(data.m_ChildPairAvgMagInvArray, inverses, memory);
        Fill(data.m_ChildNeighborListArray, lists, memory);
    }
    uint32_t Count() const { return data.m_ChildPositionArray.count; }
};

void CartesianPair(const Vector2f& from, const Vector2f& to, Vector2f& pair, float& inverse)
{
    pair = to - from;
    inverse = 1.0f / SqrMagnitude(pair);
}

TEST(BlendWeights, OneDimensionFollowsTheFormulaAndEqualThresholdsFavourTheFirst)
{
    ExpectWeights(Weights1d({0, 1, 2}, 0.5f), {0.5f, 0.5f, 0}, "x 0.5");
    ExpectWeights(Weights1d({0, 1, 2}, 5.0f), {0, 0, 1}, "x 5");
    ExpectWeights(Weights1d({0, 1, 2}, -3.0f), {1, 0, 0}, "x -3");
    // Uneven gaps expose a mix-up of neighbouring intervals; the inputs fall below, on, between
    // and above the thresholds.
    const std::vector<float> thresholds = {-1.0f, 0.0f, 0.5f, 3.0f};
    for (float x : {-2.0f, -1.0f, -0.25f, 0.0f, 0.1f, 0.5f, 1.75f, 3.0f, 9.0f})
        ExpectWeights(Weights1d(thresholds, x), Formula1d(thresholds, x), "formula");
    // The formula divides by zero between equal thresholds.
    ExpectWeights(Weights1d({0, 1, 1, 2}, 1.0f), {0, 1, 0, 0}, "equal inner");
    // Past the equal pair, its second child borders the next interval: (1.5 - 2) / (1 - 2) = 0.5,
    // with the other half on the last child.
    ExpectWeights(Weights1d({0, 1, 1, 2}, 1.5f), {0, 0, 0.5f, 0.5f}, "past equal inner");
    ExpectWeights(Weights1d({2, 2}, 0.0f), {1, 0}, "all equal below");
    ExpectWeights(Weights1d({2, 2}, 7.0f), {1, 0}, "all equal above");
    ExpectWeights(Weights1d({4}, 1.0f), {1}, "one child");
    // Comparisons with NaN are false, so no interval contains it; the first child is expected to
    // take everything.
    ExpectWeights(Weights1d({0, 1}, std::nanf("")), {1, 0}, "NaN");
}

TEST(BlendWeights, SimpleDirectionalSharesBetweenTheEnclosingChildrenAndTheCentre)
{
    Data2d cross({{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {0, 0}}, CartesianPair);
    // With children up, right, down, left and centre, (0.25, 0) is a quarter of the right child
    // and the centre takes the remaining 0.75. At (3, 0) the right child stops at 1 and the centre
    // gets nothing.
    const struct
    {
        float x, y;
        std::vector<float> expected;
    } cases[] = {
        {0.5f, 0.5f, {0.5f, 0.5f, 0, 0, 0}}, {0.25f, 0.0f, {0, 0.25f, 0, 0, 0.75f}}, {0.0f, 0.0f, {0, 0, 0, 0, 1}},
        {3.0f, 0.0f, {0, 1, 0, 0, 0}},       {0.0f, -0.5f, {0, 0, 0.5f, 0, 0.5f}},
    };
    for (const auto& c : cases)
    {
        std::vector<float> weights(5, -1.0f);
        Blend2dSimpleDirectionalWeights(cross.data, weights.data(), c.x, c.y);
        ExpectWeights(weights, c.expected, "cross");
    }
    // Without a centre the rest is spread over every child; opposite children (parallel
    // positions) give the nearer one everything instead of dividing by zero.
    Data2d line({{1, 0}, {-1, 0}}, CartesianPair);
    std::vector<float> weights(2);
    Blend2dSimpleDirectionalWeights(line.data, weights.data(), 0.0f, 0.0f);
    ExpectWeights(weights, {0.5f, 0.5f}, "origin without centre");
    Blend2dSimpleDirectionalWeights(line.data, weights.data(), 0.1f, 1.0f);
    EXPECT_TRUE(std::isfinite(weights[0]) && std::isfinite(weights[1]));
    EXPECT_NEAR(weights[0] + weights[1], 1.0f, 1e-6f);
    // Two centres: no weights.
    Data2d twoCentres({{0, 0}, {1, 0}, {0, 0}}, CartesianPair);
    // Starting from -1 shows that the zeros are written, not merely left over.
    std::vector<float> none(3, -1.0f);
    Blend2dSimpleDirectionalWeights(twoCentres.data, none.data(), 0.5f, 0.5f);
    ExpectWeights(none, {0, 0, 0}, "two centres");
}

TEST(BlendWeights, FreeformCartesianIsTheNormalisedGradientBandAndAVanishedSumPicksTheNearest)
{
    Data2d plus({{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}}, CartesianPair);
    const uint32_t n = plus.Count();
    for (const Vector2f input : {Vector2f(0.3f, 0.2f), Vector2f(-0.7f, 0.1f), Vector2f(2.0f, 2.0f), Vector2f(0, 0)})
    {
        std::vector<float> expected(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            const Vector2f v = input - plus.data.m_ChildPositionArray[i];
            float w = 1.0f;
            for (uint32_t j = 0; j < n; ++j)
                if (j != i)
                {
                    const Vector2f pair = plus.data.m_ChildPositionArray[j] - plus.data.m_ChildPositionArray[i];
                    // Each other child cuts the weight by how far the input lies toward it, and
                    // the smallest result wins. For input (0.3, 0.2) the centre keeps 1 - 0.3 =
                    // 0.7, the right child 0.3, the upper child 0.2 and the other two 0.
                    w = std::min(w, std::max(0.0f, 1.0f - Dot(v, pair) / SqrMagnitude(pair)));
                }
            expected[i] = w;
        }
        // Each of the four inputs leaves some child a positive weight, so the division is defined.
        // The example above sums to 1.2, giving the centre 0.7 / 1.2, about 0.583.
        const float sum = std::accumulate(expected.begin(), expected.end(), 0.0f);
        for (float& w : expected)
            w /= sum;
        std::vector<float> weights(n);
        Blend2dFreeformCartesianWeights(plus.data, weights.data(), input.x, input.y);
        ExpectWeights(weights, expected, "cartesian");
    }
    // Pair data that cuts every band leaves no weight: the child nearest the input gets all.
    Data2d hostile({{0, 0}, {1, 0}}, [](const Vector2f& from, const Vector2f& to, Vector2f& pair, float& inverse) {
        pair = to - from;
        // The true inverse would be 1. With 10, input 0.6 gives 1 - 6 for the first child and 1 -
        // 4 for the second, both cut to 0; the second is nearer, 0.4 away against 0.6.
        inverse = 10.0f;
    });
    std::vector<float> weights(2);
    Blend2dFreeformCartesianWeights(hostile.data, weights.data(), 0.6f, 0.0f);
    ExpectWeights(weights, {0, 1}, "vanished sum");
}

TEST(BlendWeights, FreeformDirectionalWeighsByAngleAndSpreadsAVanishedSum)
{
    // Pair vectors as (angle from child i to child j, magnitude difference).
    auto polarPair = [](const Vector2f& from, const Vector2f& to, Vector2f& pair, float& inverse) {
        pair = Vector2f(std::atan2(to.y, to.x) - std::atan2(from.y, from.x), Magnitude(to) - Magnitude(from));
        // All children in this test have magnitude 1, so the inverse of a pair's average magnitude
        // is 1.
        inverse = 1.0f;
    };
    Data2d quarter({{1, 0}, {0, 1}}, polarPair);
    std::vector<float> weights(2);
    std::vector<Vector2f> polar(2);
    const struct
    {
        float x, y;
        std::vector<float> expected;
    } cases[] = {{1, 0, {1, 0}}, {0, 1, {0, 1}}, {1, 1, {0.5f, 0.5f}}};
    for (const auto& c : cases)
    {
        Blend2dFreeformDirectionalWeights(quarter.data, weights.data(), polar.data(), c.x, c.y);
        ExpectWeights(weights, c.expected, "quarter");
    }
    // After the last case, input (1, 1) at 45 degrees, the work array holds the signed angle from
    // each child to the input: 45 - 0 for the first and 45 - 90 for the second.
    EXPECT_NEAR(polar[0].x, 3.14159265f / 4, 1e-5f);
    EXPECT_NEAR(polar[1].x, -3.14159265f / 4, 1e-5f);
    // Two children at one place: the pair measures nothing and constrains nothing.
    Data2d same({{1, 0}, {1, 0}}, polarPair);
    Blend2dFreeformDirectionalWeights(same.data, weights.data(), polar.data(), 1.0f, 0.0f);
    ExpectWeights(weights, {0.5f, 0.5f}, "same place");
    // Straight behind both children every weight vanishes: they share equally.
    Blend2dFreeformDirectionalWeights(same.data, weights.data(), polar.data(), -1.0f, 0.0f);
    ExpectWeights(weights, {0.5f, 0.5f}, "behind");
}

TEST(BlendWeights, DirectReadsOneParameterPerChildAndMissingOnesAsZero)
{
    AnimationMemoryList memory;
    ValueArrayConstant constant;
    // The first field is the ID that children refer to, and the last is an index within the array
    // of that value's type. ID 4 therefore shares index 0 with ID 1, but in the integers.
    Fill(constant.m_ValueArray,
         {ValueConstant{1, 0, kFloatValueType, 0}, ValueConstant{2, 0, kFloatValueType, 1},
          ValueConstant{3, 0, kFloatValueType, 2}, ValueConstant{4, 0, kIntValueType, 0}},
         memory);
    ValueArray values;
    Fill(values.m_FloatValues, {0.5f, 1.5f, -1.0f}, memory);
    Fill(values.m_IntValues, {7}, memory);
    // Normalising divides by the total: 0.5 and 1.5 sum to 2, giving 0.25 and 0.75. A negative
    // parameter counts in the total yet yields weight 0, and weights follow the order of the
    // children, not of the parameters.
    const struct
    {
        std::vector<uint32_t> ids;
        bool normalized;
        std::vector<float> expected;
    } cases[] = {
        {{1, 2}, true, {0.25f, 0.75f}},     {{1, 2}, false, {0.5f, 1.5f}},
        {{1, 2, 3}, true, {0.5f, 1.5f, 0}}, // -1 lowers the total to 1: no division
        {{2, 3, 1}, true, {1.5f, 0, 0.5f}}, {{kNoBlendTreeID, 99, 4}, true, {0, 0, 0}}, // none, missing, not a float
    };
    for (const auto& c : cases)
    {
        BlendDirectDataConstant data;
        Fill(data.m_ChildBlendEventIDArray, c.ids, memory);
        data.m_NormalizedBlendValues = c.normalized;
        std::vector<float> weights(c.ids.size(), -1.0f);
        BlendDirectWeights(data, constant, values, weights.data());
        ExpectWeights(weights, c.expected, "direct");
    }
    EXPECT_EQ(ReadFloatParameter(constant, values, 2), 1.5f);
    // ID 4 exists with the integer value 7, but a float read gives 0 instead of converting it.
    EXPECT_EQ(ReadFloatParameter(constant, values, 4), 0.0f);
}
} // namespace
