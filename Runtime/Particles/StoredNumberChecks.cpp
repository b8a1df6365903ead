/*
 * Replaces unusable numbers in a loaded system's settings, initial module and emission rate by
 * fixed defaults. Plain floats are assigned back directly, while curves go through CheckScalar,
 * which looks at the scalar alone.
 */
#include "Runtime/Particles/StoredNumberChecks.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/Particles/ParticleSystemCore.h"

namespace Particles
{
namespace
{
float Checked(const Object& system, const char* field, float value, float replacement)
{
    return CheckLoadedFloat(system, field, value, -kLargestStoredNumber, kLargestStoredNumber, replacement);
}

void CheckScalar(const Object& system, const char* field, MinMaxCurve& curve, float replacement)
{
    const float checked = Checked(system, field, curve.scalar, replacement);
    // An accepted value compares equal and leaves the curve untouched. NaN equals nothing, not
    // even itself, so its replacement always reaches SetScalar.
    if (checked != curve.scalar)
        curve.SetScalar(checked);
}
} // namespace

void ReplaceUnusableStoredNumbers(const Object& system, ParticleSystemCore& core)
{
    ParticleSystemSettings& settings = core.settings;
    // The last argument is the replacement, not a limit: a length of 2e9 becomes 5, not 1e9.
    settings.lengthInSec = Checked(system, "lengthInSec", settings.lengthInSec, 5.0f);
    settings.startDelay = Checked(system, "startDelay", settings.startDelay, 0.0f);
    settings.speed = Checked(system, "speed", settings.speed, 1.0f);

    InitialModule& initial = core.initialModule;
    CheckScalar(system, "startLifetime", initial.startLifetime, 5.0f);
    CheckScalar(system, "startSpeed", initial.startSpeed, 5.0f);
    CheckScalar(system, "startSize", initial.startSize, 1.0f);
    CheckScalar(system, "startRotation", initial.startRotation, 0.0f);
    initial.gravityModifier = Checked(system, "gravityModifier", initial.gravityModifier, 0.0f);
    initial.inheritVelocity = Checked(system, "inheritVelocity", initial.inheritVelocity, 0.0f);

    CheckScalar(system, "emission rate", core.emissionModule.rate, 10.0f);
}
} // namespace Particles
