/*
 * Hands out seeds from one shared counter; after a reset the draws repeat: 4920, 4921, 4922.
 */
#include "Runtime/Particles/AutomaticSeed.h"

namespace Particles
{
namespace
{
constexpr uint32_t kFirstSeedCounter = 4919;
uint32_t s_SeedCounter = kFirstSeedCounter;
} // namespace

uint32_t NextAutomaticSeed() { return ++s_SeedCounter; }

void ResetAutomaticSeed() { s_SeedCounter = kFirstSeedCounter; }
} // namespace Particles
