/*
 * Keeps solver values within the limits a step can work with: free functions hold the limits,
 * Clamp applies them to a whole set of values, and GetBox2DTuning passes on the two that shapes
 * and fixtures take.
 */
#include "Runtime/Physics2D/Physics2DSolverSettings.h"
#include <algorithm>
#include <cmath>

namespace Physics2D
{
namespace
{
const float kTuningMinimum = 0.0001f;
const float kTuningMaximum = 1000000.0f;

// NaN is tested first because it fails both comparisons in std::clamp and would come back
// unchanged.
float ClampFinite(float value, float low, float high) { return std::isnan(value) ? low : std::clamp(value, low, high); }
} // namespace

int ClampIterationCount(int count) { return std::clamp(count, 1, kMaxIterationCount); }

float ClampTuningValue(float value) { return ClampFinite(value, kTuningMinimum, kTuningMaximum); }

float ClampMinPenetrationForPenalty(float value) { return ClampFinite(value, kTuningMinimum, 1.0f); }

void Physics2DSolverSettings::Clamp()
{
    velocityIterations = ClampIterationCount(velocityIterations);
    positionIterations = ClampIterationCount(positionIterations);
    for (float* value :
         {&velocityThreshold, &maxLinearCorrection, &maxAngularCorrection, &maxTranslationSpeed, &maxRotationSpeed,
          &baumgarteScale, &baumgarteTimeOfImpactScale, &timeToSleep, &linearSleepTolerance, &angularSleepTolerance})
        *value = ClampTuningValue(*value);
    // Kept out of the loop because its upper limit is 1: a value of 5 becomes 1 here, where
    // ClampTuningValue would keep it.
    minPenetrationForPenalty = ClampMinPenetrationForPenalty(minPenetrationForPenalty);
}

Box2DTuning Physics2DSolverSettings::GetBox2DTuning() const
{
    Box2DTuning tuning;
    tuning.polygonRadius = minPenetrationForPenalty;
    tuning.velocityThreshold = velocityThreshold;
    return tuning;
}
} // namespace Physics2D
