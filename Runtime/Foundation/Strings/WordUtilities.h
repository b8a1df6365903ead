#pragma once
// Small text helpers: concatenation, prefix and suffix tests, ASCII case-insensitive
// comparison, number parsing, trimming, splitting, hexadecimal text and packed versions.
// "Case-insensitive" here always means ASCII: only A-Z fold to a-z; other bytes compare as is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"

KavriStr Append(const char* a, const char* b);
KavriStr Append(const KavriStr& a, const char* b);

bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
// False when the text is shorter than the suffix.
bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength);
bool EndsWith(const char* text, const char* suffix);

// The difference of the first differing bytes (as unsigned bytes), 0 when equal.
int CompareCString(const char* a, const char* b);
int CompareCaseInsensitiveASCII(const char* a, const char* b);

inline char ToLowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// A copy with A-Z replaced by a-z; every other byte unchanged.
template<class Allocator>
std::basic_string<char, std::char_traits<char>, Allocator> StringToLower(
    const std::basic_string<char, std::char_traits<char>, Allocator>& text)
{
    std::basic_string<char, std::char_traits<char>, Allocator> result(text);
    for (char& c : result)
        c = ToLowerASCII(c);
    return result;
}
KavriStr StringToLower(const char* text);

// Decimal conversion: leading blanks and a sign accepted, stops at the first non-digit;
// values outside the int range saturate.
int StringToInt(const char* text);

// An optional sign, decimal digits, optionally "." and fraction digits (no exponent), rounded
// to a float. When consumedLength is given it receives the number of characters read (sign
// included), or 0 when the text holds no digits.
float SimpleStringToFloat(const char* text, int* consumedLength = nullptr);

// True for an optional leading sign, digits and at most one decimal separator ("." or ","),
// with at least one digit; false for an empty text or any other character.
bool IsStringNumber(const char* text);

// The part between the first and the last character not in the set; empty when every
// character is in it.
KavriStr TrimString(const KavriStr& text, const char* characters = " \t\r\n");

// Appends the non-empty pieces of the text between separators to the list. With a maximum of
// 1 or more, once maximum - 1 pieces are appended the rest of the text (separators included)
// becomes the last piece; 0 or less means no limit.
void Split(const KavriStr& text, char separator, std::vector<KavriStr>& output, int maximumParts = 0);

// Two lower-case digits per byte, high nibble first.
KavriStr BytesToHexString(const void* bytes, size_t count);
// Reads 2 * count digits (0-9, A-F, a-f), the first of each pair the high nibble, into count
// bytes. Never reads past the text's end: bytes without two valid digits become 0 and the
// result is false.
bool HexStringToBytes(const char* text, size_t count, void* output);

// A version text such as "5.0.0f4" packed into 32 bits that compare as unsigned numbers:
// bits 28-31 and 24-27 the major number's tens and units, 20-23 minor, 16-19 patch, 12-15 the
// release type (a 0x4, b 0x6, d 0x2, f/r/none 0x8, any other letter 0), 8-0 the build
// number's hundreds, tens and units. "5.0.0f4" gives 0x05008004.
uint32_t GetNumericVersion(const char* text);
