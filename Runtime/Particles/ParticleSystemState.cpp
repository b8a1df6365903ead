#include "Runtime/Particles/ParticleSystemState.h"
#include <algorithm>

namespace Particles
{
namespace
{
constexpr float kShortestCycle = 0.1f;
constexpr float kLongestCycle = 100000.0f;
} // namespace

void ParticleSystemSettings::CheckConsistency()
{
    // Comparisons written so that NaN takes the lower bound.
    lengthInSec = lengthInSec > kShortestCycle ? std::min(lengthInSec, kLongestCycle) : kShortestCycle;
    startDelay = startDelay > 0.0f ? startDelay : 0.0f;
    speed = speed > 0.0f ? speed : 0.0f;
}
} // namespace Particles
