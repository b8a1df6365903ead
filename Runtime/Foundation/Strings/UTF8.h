#pragma once
// Conversions between UTF-8, UTF-16 (char16_t; wchar_t is 32-bit here) and the wide form of
// paths that Windows-shaped interfaces take.
#include <cstddef>
#include "Runtime/Foundation/Containers/KavriString.h"

// Lenient UTF-8 to UTF-16. outputCount is the capacity of output on entry and the number of
// code units written on return. A sequence cut off by the end of the input ends the
// conversion successfully (the code units before it are kept); a full output buffer does the
// same. Code points above U+10FFFF and encoded surrogates become U+FFFD. An illegal sequence
// returns false with outputCount 0.
bool ConvertUTF8toUTF16(const char* source, size_t sourceLength, char16_t* output, size_t& outputCount);

// Lenient UTF-16 to UTF-8: a high surrogate followed by a low one forms one code point; any
// other surrogate is encoded as it stands (three bytes). Every input converts, so the result
// is always true; the output is replaced.
bool ConvertUTF16toUTF8(const char16_t* source, size_t sourceCount, KavriStr& output);

// UTF-8 to UTF-16 for handing text to the platform: malformed bytes become U+FFFD rather than
// failing. An empty result for length 0.
void ConvertUtf8ToWide(const char* source, size_t sourceLength, KavriStr16& output);

// The UTF-16 form of a UTF-8 path with every "/" turned into a backslash.
KavriStr16 ConvertToWindowsPath(const char* utf8Path);
