#pragma once
// The values of the 2D physics settings that steer the solver: iteration counts and the eleven
// tuning values, each kept inside its range (iterations at least 1; tuning values within
// [0.0001, 1000000], the minimum penetration for penalty within [0.0001, 1]). Angular values are
// held in degrees. Setters clamp silently; Clamp does the same to loaded values (NaN becomes the
// lower limit).
#include "Runtime/Physics2D/Box2DTuning.h"

namespace Physics2D
{
struct Physics2DSolverSettings
{
    int velocityIterations = 8;
    int positionIterations = 3;
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 8.0f;
    float maxTranslationSpeed = 100.0f;
    float maxRotationSpeed = 360.0f;
    float minPenetrationForPenalty = 0.01f;
    float baumgarteScale = 0.2f;
    float baumgarteTimeOfImpactScale = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 2.0f;

    void Clamp();
    // The part of these values Box2D 2.4.1 takes per shape and fixture (see Box2DTuning.h for
    // the values it keeps fixed).
    Box2DTuning GetBox2DTuning() const;
};

// Iterations a step may ask for: each runs over every contact and joint, so a count near the
// int range would hold the step for hours.
constexpr int kMaxIterationCount = 1000;
int ClampIterationCount(int count);
float ClampTuningValue(float value);
float ClampMinPenetrationForPenalty(float value);
} // namespace Physics2D
