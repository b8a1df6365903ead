/*
 * Approximates arctangent and arcsine with short polynomials; the arctangent folds its argument
 * into [0, 1] first and then undoes the folds.
 */
#include "Runtime/Animator/Math/PolynomialTrig.h"
#include <algorithm>
#include <cmath>

float ArcTangent2Fast(float y, float x)
{
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    // The divisor's floor makes (0, 0) give 0, not NaN.
    const float r = std::min(ax, ay) / std::max(std::max(ax, ay), 1.17549435e-38f);
    const float p = r * (0.970562756f + r * r * -0.18951416f);
    float angle = ax < ay ? 1.57079637f - p : p;
    if (x < 0.0f)
        angle = 3.14159274f - angle;
    return std::copysign(angle, y);
}

float ArcSineFast(float f)
{
    return 1.57045996f + std::sqrt(1.0f - f) * (-1.57045996f + 0.202755004f * f - 0.047259599f * f * f);
}
