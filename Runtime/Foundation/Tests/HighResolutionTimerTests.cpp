/*
 * Checks the conversion of ticks to nanoseconds, first with fixed counts and frequencies, then
 * with the machine's own clock. The table has exact answers for TicksToNanoseconds. The later
 * tests take frequency and ticks from the running system, so a measured sleep is held to bounds
 * and not to one value.
 */
#include <gtest/gtest.h>
#include "Runtime/Foundation/Threads/HighResolutionTimer.h"
#include "Runtime/Foundation/Threads/Thread.h"

struct TickConversionCase
{
    uint64_t ticks;
    uint64_t frequency;
    uint64_t nanoseconds;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of
// TickConversionCase; without it a failure would show raw bytes.
void PrintTo(const TickConversionCase& testCase, std::ostream* out)
{
    *out << testCase.ticks << " ticks at " << testCase.frequency << " Hz";
}

class TickConversion : public testing::TestWithParam<TickConversionCase>
{
};

TEST_P(TickConversion, IsExactAndDoesNotOverflowForLongSpans)
{
    const TickConversionCase& testCase = GetParam();
    EXPECT_EQ(testCase.nanoseconds, TicksToNanoseconds(testCase.ticks, testCase.frequency));
}

// The year is 315360000000000 ticks; multiplying by 10^9 before dividing would give about
// 3.2·10^23, far past the 1.8·10^19 that 64 bits hold.
INSTANTIATE_TEST_SUITE_P(HighResolutionTimer, TickConversion,
                         testing::Values(TickConversionCase{1000000000ULL, 1000000000ULL, 1000000000ULL},
                                         TickConversionCase{10000000ULL, 10000000ULL, 1000000000ULL},
                                         TickConversionCase{3579545ULL, 3579545ULL, 1000000000ULL},
                                         TickConversionCase{1ULL, 3ULL, 333333333ULL}, // rounded down
                                         TickConversionCase{0ULL, 10000000ULL, 0ULL},
                                         TickConversionCase{10000000ULL * 86400 * 365, 10000000ULL,
                                                            31536000000000000ULL}, // a year at 10 MHz
                                         TickConversionCase{30000000000ULL, 1000000000ULL,
                                                            30000000000ULL}, // 30 s at 1 GHz
                                         TickConversionCase{(1ULL << 62) + 7, 1000000000ULL, (1ULL << 62) + 7}));

TEST(HighResolutionTimer, TheFrequencyConvertsToOneSecond)
{
    EXPECT_EQ(1000000000u, TicksToNanoseconds(GetHighResolutionFrequency()));
}

TEST(HighResolutionTimer, TicksNeverGoBackAndMeasureASleep)
{
    const TimeTicks start = GetHighResolutionTicks();
    EXPECT_GE(GetHighResolutionTicks(), start);
    Thread::Sleep(0.01);
    const uint64_t elapsed = TicksToNanoseconds(ElapsedHighResolutionTicks(start));
    EXPECT_GE(elapsed, 10000000u);
    // The upper bound is loose, a minute, because a busy machine can wake the thread late.
    EXPECT_LT(elapsed, 60ULL * 1000000000ULL);
}
