#include "Runtime/Foundation/Threads/TimeSinceStartup.h"

#include <atomic>
#include <cstdint>
#include "Runtime/Foundation/Threads/HighResolutionTimer.h"

namespace
{
// All ones until the first call stores the start.
const uint64_t kNotStarted = ~uint64_t(0);
std::atomic<uint64_t> g_Start{kNotStarted};
}

double GetTimeSinceStartup()
{
    const uint64_t now = static_cast<uint64_t>(GetHighResolutionTicks());
    uint64_t start = g_Start.load(std::memory_order_acquire);
    // The first caller to store wins; a thread that lost the race measures from the winner's
    // start, which the failed exchange has put into `start`.
    if (start == kNotStarted && g_Start.compare_exchange_strong(start, now, std::memory_order_acq_rel))
        return 0.0;
    return static_cast<double>(now > start ? now - start : 0) / static_cast<double>(GetHighResolutionFrequency());
}
