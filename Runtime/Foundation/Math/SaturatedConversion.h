#pragma once
// Conversions of floating-point values that come from outside (scripts, files) to unsigned
// integers: NaN and values below 0 give 0, values beyond the type's range its largest value,
// where the plain conversion is undefined. The signed form is SaturatedTruncateToInt
// (FloatConversion.h).
#include <cstdint>

inline uint64_t SaturatedTruncateToUInt64(double x)
{
    if (!(x > 0.0))
        return 0;
    if (x >= 18446744073709551615.0)
        return ~uint64_t(0);
    return static_cast<uint64_t>(x);
}

inline uint32_t SaturatedTruncateToUInt32(double x)
{
    if (!(x > 0.0))
        return 0;
    if (x >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(x);
}
