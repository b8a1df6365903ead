/*
 * Prints into fixed stack buffers with the C library and copies the result into an engine string.
 * Format only gathers its arguments for FormatStringVa; the number conversions use smaller buffers
 * of their own.
 */
#include "Runtime/Foundation/Strings/StringFormat.h"

#include <cmath>
#include <cstdio>

namespace
{
// Formatting happens in a stack buffer; this bounds the length of a formatted string.
const int kFormatBufferSize = 10240;
const int kFloatBufferSize = 255;
}

KavriStr FormatStringVa(const char* format, va_list arguments)
{
    char buffer[kFormatBufferSize];
    int written = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    if (written < 0)
        return KavriStr();
    // vsnprintf answers the length the whole text would have had: for 12,000 characters the buffer
    // holds 10,239 and the terminator, so the count is lowered to match.
    if (written >= kFormatBufferSize)
        written = kFormatBufferSize - 1;
    return KavriStr(buffer, static_cast<size_t>(written));
}

KavriStr Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    KavriStr result = FormatStringVa(format, arguments);
    va_end(arguments);
    return result;
}

KavriStr FloatToString(float value, const char* format)
{
    // Handled here because printf would write "nan" and "inf".
    if (std::isnan(value))
        return KavriStr("NaN");
    if (std::isinf(value))
        return KavriStr(value < 0.0f ? "-Infinity" : "Infinity");

    char buffer[kFloatBufferSize];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int written = std::snprintf(buffer, sizeof(buffer), format, static_cast<double>(value));
#pragma GCC diagnostic pop
    if (written < 0)
        return KavriStr();
    if (written >= kFloatBufferSize)
        written = kFloatBufferSize - 1;
    return KavriStr(buffer, static_cast<size_t>(written));
}

KavriStr IntToString(int value)
{
    // The longest result, "-2147483648", takes 11 characters and the terminator.
    char buffer[16];
    int written = std::snprintf(buffer, sizeof(buffer), "%i", value);
    return KavriStr(buffer, static_cast<size_t>(written));
}
