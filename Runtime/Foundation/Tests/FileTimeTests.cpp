/*
 * Pins the engine's packed time format with fixed values, including wrap-around before 1970 and in
 * 2106, and feeds converted POSIX times through the same packing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include "Runtime/Foundation/Utility/FileTime.h"

TEST(FileTime, PacksSecondsSince1970AboveTheLowBitsOfTheSubSecondRemainder)
{
    struct Case
    {
        uint64_t windowsFileTime; // 100 ns intervals since 1601
        // Seconds fill the upper 32 bits; the remainder is shifted left by 16 and cut to the lower
        // 32. 5,000,000 is 0x4C4B40, which leaves 0x4B400000.
        uint64_t engineTime;
    };
    const uint64_t epoch1970 = 116444736000000000ULL;
    const Case cases[] = {
        {epoch1970, 0},
        {epoch1970 + 15000000, 0x000000014B400000ULL}, // 1.5 s: remainder 5,000,000 keeps 0x4B40
        {epoch1970 + 10000000ULL * 1700000000, 0x6553F10000000000ULL},
        {epoch1970 - 1, 0xFFFFFFFF967F0000ULL},        // just before 1970: wraps, remainder 9,999,999
        {epoch1970 + 10000000ULL * 0x100000000ULL, 0}, // the seconds wrap in 2106
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.windowsFileTime);
        EXPECT_EQ(FileTimeToEngineTime(c.windowsFileTime), c.engineTime);
    }
}

TEST(FileTime, ConvertsPosixTimesToTheWindowsForm)
{
    EXPECT_EQ(UnixTimeToWindowsFileTime(0, 0), 116444736000000000ULL);
    // The second argument is in nanoseconds: 500,000,000 / 100 gives 5,000,000 intervals.
    EXPECT_EQ(FileTimeToEngineTime(UnixTimeToWindowsFileTime(1, 500000000)), 0x000000014B400000ULL);
    EXPECT_EQ(UnixTimeToWindowsFileTime(0, 99), 116444736000000000ULL); // below 100 ns is dropped
}
