#pragma once
// The engine's file time stamp, as made from a file time in the Windows form (100-nanosecond
// intervals since 1 January 1601, UTC). As a 64-bit number: bits 32-63 the seconds since
// 1 January 1970 (modulo 2^32), bits 16-31 the low 16 bits of the sub-second remainder in
// 100-nanosecond units, bits 0-15 zero. Time stamps of whole seconds compare by time.
#include <cstdint>

uint64_t FileTimeToEngineTime(uint64_t windowsFileTime);

// The Windows form of a POSIX time (seconds and nanoseconds since 1970), for file-system code
// that reads time stamps from stat.
uint64_t UnixTimeToWindowsFileTime(int64_t seconds, uint32_t nanoseconds);
