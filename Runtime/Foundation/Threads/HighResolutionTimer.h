#pragma once
// The high-resolution timer: a monotonic tick counter for measuring waits and frames.
#include <cstdint>

typedef uint64_t TimeTicks;

// Ticks of the monotonic clock now.
TimeTicks GetHighResolutionTicks();
// Ticks per second of GetHighResolutionTicks.
uint64_t GetHighResolutionFrequency();

// Ticks since start (now minus start).
inline TimeTicks ElapsedHighResolutionTicks(TimeTicks start) { return GetHighResolutionTicks() - start; }

// Ticks converted to nanoseconds, exactly (rounded down), in integer arithmetic that does not
// overflow while the result fits in 64 bits.
uint64_t TicksToNanoseconds(TimeTicks ticks);
// The same conversion for a given frequency (ticks per second, 1 to 18e9).
uint64_t TicksToNanoseconds(TimeTicks ticks, uint64_t frequency);
