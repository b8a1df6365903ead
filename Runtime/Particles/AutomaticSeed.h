#pragma once
// The process-wide counter behind the seeds of systems whose stored seed is 0: it starts at
// 4919 and is incremented before use, so the first automatic seed is 4920. The initial and shape
// modules draw from the same counter. Main thread only; tests reset it to get repeatable seeds.
#include <cstdint>

namespace Particles
{
uint32_t NextAutomaticSeed();
void ResetAutomaticSeed();
} // namespace Particles
