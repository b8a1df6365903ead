#pragma once
// The process-wide seconds-since-start clock.

// Seconds since the first call in the process (which answers about 0), on the monotonic clock;
// every thread measures from that same start, and the value never decreases.
double GetTimeSinceStartup();
