#include "Runtime/Foundation/Utility/FileTime.h"

namespace
{
// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
const int64_t kWindowsToUnixEpoch = 116444736000000000LL;
const int64_t kIntervalsPerSecond = 10000000LL;
}

uint64_t FileTimeToEngineTime(uint64_t windowsFileTime)
{
    // Floor division, so times before 1970 keep a remainder in [0, 1 s) and their seconds
    // wrap modulo 2^32 like any other.
    int64_t sinceUnixEpoch = static_cast<int64_t>(windowsFileTime) - kWindowsToUnixEpoch;
    int64_t seconds = sinceUnixEpoch / kIntervalsPerSecond;
    int64_t remainder = sinceUnixEpoch % kIntervalsPerSecond;
    if (remainder < 0)
    {
        remainder += kIntervalsPerSecond;
        seconds -= 1;
    }
    uint64_t secondsField = static_cast<uint32_t>(static_cast<uint64_t>(seconds));
    uint64_t subSecondField = static_cast<uint64_t>(remainder) & 0xFFFF;
    return (secondsField << 32) | (subSecondField << 16);
}

uint64_t UnixTimeToWindowsFileTime(int64_t seconds, uint32_t nanoseconds)
{
    return static_cast<uint64_t>(seconds * kIntervalsPerSecond + kWindowsToUnixEpoch + nanoseconds / 100);
}
