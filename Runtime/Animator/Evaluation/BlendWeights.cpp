/*
 * Computes how much each child of a blend tree node weighs, with one function per blend type,
 * writing into an array the caller provides. The inputs are plain floats that the caller reads
 * through ReadFloatParameter, except for the direct blend, which reads one parameter per child
 * itself. The freeform types rely on tables stored with the node: neighbour lists, and pair
 * vectors with inverse magnitudes that are addressed by j * n + i for child i against neighbour j.
 * When the geometry singles out no child, each 2D type has its own fallback, such as equal shares
 * or the nearest child.
 */
#include "Runtime/Animator/Evaluation/BlendWeights.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
constexpr float kInversePi = 0.31830987334251404f;

bool AtOrigin(const Vector2f& p) { return p.x == 0.0f && p.y == 0.0f; }
float Cross(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }

// Angle and magnitude difference of the input against one child's position.
Vector2f PolarInput(const Vector2f& position, float magnitude, const Vector2f& input, float radius)
{
    // The origin has no direction, so the angle is 0, which also avoids dividing by a zero
    // magnitude.
    if (AtOrigin(input) || AtOrigin(position))
        return Vector2f(0.0f, radius - magnitude);
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float cosine = std::clamp(Dot(position, input) / (Magnitude(position) * radius), -1.0f, 1.0f);
    float angle = std::acos(cosine);
    // acos loses the side, so the cross product restores it: positive when the input lies
    // counter-clockwise of the child. Position (1, 0) with input (0, 2) gives an angle of +π/2 and
    // a magnitude difference of 1.
    if (Cross(position, input) < 0.0f)
        angle = -angle;
    return Vector2f(angle, radius - magnitude);
}

// Limits the weight child i may have because of neighbour j: 1 where the input matches child i,
// falling as it moves along the pair vector. The x parts are angles and the y parts magnitudes.
// With a pair of (1, 0) and an angle of 0.25 the result is 1 − 0.25 = 0.75.
float FreeformDirectionalPairWeight(const Blend2dDataConstant& data, const Vector2f* polar, bool inputAtOrigin,
                                    uint32_t i, uint32_t j)
{
    const uint32_t n = data.m_ChildPositionArray.count;
    const Vector2f pair = data.m_ChildPairVectorArray[j * n + i];
    const float inverse = data.m_ChildPairAvgMagInvArray[j * n + i];
    float g = polar[i].x;
    float e = pair.x;
    // An angle towards a child at the origin means nothing, so the input's angle to the other
    // child stands in for the stored one. If the pair has no angle between its children, or the
    // input has no direction, g is set to the pair's own angle instead.
    if (AtOrigin(data.m_ChildPositionArray[i]))
        e = polar[j].x;
    else if (AtOrigin(data.m_ChildPositionArray[j]))
        e = polar[i].x;
    else if (pair.x == 0.0f || inputAtOrigin)
        g = pair.x;
    const float denominator = e * e + pair.y * pair.y;
    // The pair differs in neither angle nor magnitude, so it sets no limit.
    if (denominator == 0.0f)
        return 1.0f;
    return 1.0f - (pair.y * (inverse * polar[i].y) + e * g) / denominator;
}
} // namespace

float ReadFloatParameter(const ValueArrayConstant& constant, const ValueArray& values, uint32_t id)
{
    const int32_t index = FindValueIndex(&constant, id);
    if (index < 0)
        return 0.0f;
    const ValueConstant& entry = constant.m_ValueArray[uint32_t(index)];
    // The index counts within the array of the entry's own type, so the type has to be checked
    // before it is used on the floats.
    if (entry.m_Type != kFloatValueType || entry.m_Index >= values.m_FloatValues.count)
        return 0.0f;
    return values.m_FloatValues[entry.m_Index];
}

// Thresholds have to ascend. For 0, 1, 3 and x = 1.5 the search stops at i = 2, the share is 0.5 /
// 2 = 0.25, and children 1 and 2 get 0.75 and 0.25.
void Blend1dWeights(const Blend1dDataConstant& data, float* weights, float x)
{
    const uint32_t n = data.m_ChildThresholdArray.count;
    if (n == 0)
        return;
    std::fill(weights, weights + n, 0.0f);
    const float* t = data.m_ChildThresholdArray.begin();
    float v = x > t[0] ? x : t[0]; // NaN reads as the first threshold
    // Clamping to both ends makes an input outside the thresholds select the first or last child
    // alone.
    v = v < t[n - 1] ? v : t[n - 1];
    uint32_t i = 0;
    while (i + 1 < n && t[i] < v)
        ++i;
    // A direct hit, or the first or last child. Past this point t[i − 1] < v < t[i], so the
    // division below cannot be by zero, even with duplicate thresholds.
    if (i == 0 || t[i] <= v)
    {
        weights[i] = 1.0f;
        return;
    }
    const float share = (v - t[i - 1]) / (t[i] - t[i - 1]);
    weights[i - 1] = 1.0f - share;
    weights[i] = share;
}

// Finds the child nearest in angle on each side of the input, then writes the input as wa * pa +
// wb * pb. What the two weights leave of 1 goes to the child at the origin, or evenly to all
// children when there is none.
void Blend2dSimpleDirectionalWeights(const Blend2dDataConstant& data, float* weights, float x, float y)
{
    const uint32_t n = data.m_ChildPositionArray.count;
    if (n == 0)
        return;
    std::fill(weights, weights + n, 0.0f);
    if (n == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    const Vector2f* p = data.m_ChildPositionArray.begin();
    const Vector2f input(std::isnan(x) ? 0.0f : x, std::isnan(y) ? 0.0f : y);
    if (AtOrigin(input))
    {
        // With no input direction, the first child at the origin takes everything; failing that,
        // all share equally.
        for (uint32_t i = 0; i < n; ++i)
            if (AtOrigin(p[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        std::fill(weights, weights + n, 1.0f / float(n));
        return;
    }
    int32_t a = -1, b = -1, centre = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (AtOrigin(p[i]))
        {
            if (centre != -1)
                return; // two centres: no weights
            centre = int32_t(i);
            continue;
        }
        // Because d has length 1 and the input is the same for all children, a larger dot product
        // means a smaller angle.
        const Vector2f d = p[i] / Magnitude(p[i]);
        const float dot = Dot(d, input);
        if (Cross(d, input) > 0.0f)
        {
            if (dot > bestA)
                bestA = dot, a = int32_t(i);
        }
        else if (dot > bestB)
            bestB = dot, b = int32_t(i);
    }
    // Stays 1 when all children lie on one side of the input, so the whole weight goes to the
    // centre or is shared out.
    float c = 1.0f;
    if (a != -1 && b != -1)
    {
        const Vector2f pa = p[a], pb = p[b];
        const float det = Cross(pa, pb);
        // Both children lie on one line through the origin, so the system has no unique solution;
        // the one closer in angle wins, with ties going to b.
        if (det == 0.0f)
        {
            weights[bestB >= bestA ? b : a] = 1.0f;
            c = 0.0f;
        }
        else
        {
            // With pa = (1, 0), pb = (0, 1) and input (0.25, 0.5), det is 1, wa is 0.25, wb is 0.5
            // and c is 0.25.
            const float wa = (pb.y * input.x - pb.x * input.y) / det;
            const float wb = (pa.x * input.y - pa.y * input.x) / det;
            c = 1.0f - wa - wb;
            // The input lies beyond the line through both children, so their weights are scaled to
            // sum to 1 and nothing is left over.
            if (c < 0.0f)
            {
                weights[a] = wa / (wa + wb);
                weights[b] = wb / (wa + wb);
                c = 0.0f;
            }
            else if (c > 1.0f)
                c = 1.0f;
            else
            {
                weights[a] = wa;
                weights[b] = wb;
            }
        }
    }
    if (centre != -1)
        weights[centre] = c;
    else
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += c / float(n);
}

// Each child starts at 1 and keeps the smallest limit its neighbours set; the results are then
// scaled to sum to 1.
void Blend2dFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights, float x, float y)
{
    const uint32_t n = data.m_ChildPositionArray.count;
    const Vector2f input(std::isnan(x) ? 0.0f : x, std::isnan(y) ? 0.0f : y);
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector2f v = input - data.m_ChildPositionArray[i];
        float w = 1.0f;
        for (uint32_t j : data.m_ChildNeighborListArray[i].m_NeighborArray)
        {
            if (j == i)
                continue;
            // h is 1 at the child's own position, where v is 0. With a pair vector of (2, 0), an
            // inverse of 0.25 and v = (1, 0) it is 0.5.
            const float h =
                1.0f - Dot(v, data.m_ChildPairVectorArray[j * n + i]) * data.m_ChildPairAvgMagInvArray[j * n + i];
            if (h < 0.0f)
            {
                w = 0.0f;
                break;
            }
            w = std::min(w, h);
        }
        weights[i] = w;
        sum += w;
    }
    if (sum > 0.0f)
    {
        for (uint32_t i = 0; i < n; ++i)
            weights[i] /= sum;
        return;
    }
    // Every weight is 0 here, so the nearest child takes all; the lower index wins a tie.
    uint32_t nearest = 0;
    for (uint32_t i = 1; i < n; ++i)
        if (SqrMagnitude(input - data.m_ChildPositionArray[i]) <
            SqrMagnitude(input - data.m_ChildPositionArray[nearest]))
            nearest = i;
    if (n != 0)
        weights[nearest] = 1.0f;
}

void Blend2dFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights, Vector2f* polar, float x,
                                       float y)
{
    const uint32_t n = data.m_ChildPositionArray.count;
    if (n == 0)
        return;
    const Vector2f input(std::isnan(x) ? 0.0f : x, std::isnan(y) ? 0.0f : y);
    const float radius = Magnitude(input);
    // Filled for all children before any weight is computed, because a pair also reads the
    // neighbour's entry.
    for (uint32_t i = 0; i < n; ++i)
        polar[i] = PolarInput(data.m_ChildPositionArray[i], data.m_ChildMagnitudeArray[i], input, radius);
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        // The angle alone sets the starting value: 1 straight ahead, 0.5 at a quarter turn, 0
        // directly opposite. Neighbours can only lower it.
        float w = 1.0f - std::fabs(polar[i].x) * kInversePi;
        for (uint32_t j : data.m_ChildNeighborListArray[i].m_NeighborArray)
        {
            const float q = FreeformDirectionalPairWeight(data, polar, AtOrigin(input), i, j);
            if (q <= 0.0f)
            {
                w = 0.0f;
                break;
            }
            w = std::min(w, q);
        }
        weights[i] = w;
        sum += w;
    }
    // If every child ended at 0, all get the same share, so the weights still sum to 1.
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = sum > 0.0f ? weights[i] * (1.0f / sum) : 1.0f / float(n);
}

// Each child weighs the value of its own parameter, so the weights need not sum to 1.
void BlendDirectWeights(const BlendDirectDataConstant& data, const ValueArrayConstant& constant,
                        const ValueArray& values, float* weights)
{
    const uint32_t n = data.m_ChildBlendEventIDArray.count;
    float total = 0.0f;
    for (uint32_t k = 0; k < n; ++k)
    {
        const uint32_t id = data.m_ChildBlendEventIDArray[k];
        // A child without a parameter carries kNoBlendTreeID and weighs 0, with no lookup.
        const float value = id == kNoBlendTreeID ? 0.0f : ReadFloatParameter(constant, values, id);
        weights[k] = value < 0.0f ? 0.0f : value;
        total += value;
    }
    if (data.m_NormalizedBlendValues && n != 0 && total > 1.0f)
        for (uint32_t k = 0; k < n; ++k)
            weights[k] /= total;
}
