#pragma once
// printf-style formatting into engine strings, and number-to-text conversions.
#include <cstdarg>
#include "Runtime/Foundation/Containers/KavriString.h"

// Formats into a new engine string. Results longer than 10,239 characters are cut there.
KavriStr Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
KavriStr FormatStringVa(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));

// "NaN", "-Infinity" or "Infinity" for those values; otherwise the value (as a double)
// formatted with the given printf format, which must take exactly one double.
KavriStr FloatToString(float value, const char* format = "%f");

// The value in decimal ("%i").
KavriStr IntToString(int value);
