#include "Runtime/Foundation/Threads/HighResolutionTimer.h"
#include <ctime>

namespace
{
// CLOCK_MONOTONIC counts nanoseconds: never set back, unaffected by changes of the date.
const uint64_t kTicksPerSecond = 1000000000ULL;
}

TimeTicks GetHighResolutionTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<TimeTicks>(now.tv_sec) * kTicksPerSecond + static_cast<TimeTicks>(now.tv_nsec);
}

uint64_t GetHighResolutionFrequency() { return kTicksPerSecond; }

uint64_t TicksToNanoseconds(TimeTicks ticks, uint64_t frequency)
{
    // ticks * 1e9 / frequency overflows 64 bits after 18.4e9 ticks (18 s at 1 GHz), so whole
    // seconds and the remainder are converted apart.
    const uint64_t seconds = ticks / frequency;
    const uint64_t remainder = ticks % frequency;
    return seconds * 1000000000ULL + remainder * 1000000000ULL / frequency;
}

uint64_t TicksToNanoseconds(TimeTicks ticks) { return TicksToNanoseconds(ticks, GetHighResolutionFrequency()); }
