/*
 * Joins, compares, trims and splits text, and converts it to and from numbers, hexadecimal and a
 * packed version number. The functions keep no state between calls, and the digit tests accept
 * ASCII digits only. Bad input is answered in different ways: StringToInt and GetNumericVersion
 * fall back to a default, SimpleStringToFloat reports a consumed length of 0, and HexStringToBytes
 * returns false but still fills its output.
 */
#include "Runtime/Foundation/Strings/WordUtilities.h"

#include <climits>
#include <cstdlib>
#include <cstring>

KavriStr Append(const char* a, const char* b)
{
    size_t lengthA = std::strlen(a);
    size_t lengthB = std::strlen(b);
    KavriStr result;
    // Room for both parts at once, so the second append need not grow the string.
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

KavriStr Append(const KavriStr& a, const char* b)
{
    KavriStr result(a);
    result.append(b);
    return result;
}

// Compares no further than the prefix's length, and stops at the end of a shorter text. An empty
// prefix matches every text.
bool BeginsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix)
    {
        // A shorter text ends in '\0', which never matches a prefix character.
        if (ToLowerASCII(*text) != ToLowerASCII(*prefix))
            return false;
    }
    return true;
}

bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    // Without this test the subtraction below would point before the start of the text.
    if (length < suffixLength)
        return false;
    return std::memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWith(const char* text, const char* suffix)
{
    return EndsWith(text, std::strlen(text), suffix, std::strlen(suffix));
}

// Compares as unsigned bytes, so bytes from 0x80 up sort after ASCII whether or not char is
// signed. The result is the difference of the first bytes that differ, or 0 for equal strings.
int CompareCString(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y)
    {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

int CompareCaseInsensitiveASCII(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char x = static_cast<unsigned char>(ToLowerASCII(*a));
        unsigned char y = static_cast<unsigned char>(ToLowerASCII(*b));
        // Testing one side for the terminator is enough: when the bytes are equal, both strings
        // end here.
        if (x != y || x == 0)
            return static_cast<int>(x) - static_cast<int>(y);
    }
}

KavriStr StringToLower(const char* text)
{
    KavriStr result(text);
    for (char& c : result)
        c = ToLowerASCII(c);
    return result;
}

// Leading white space and a sign are accepted and parsing stops at the first other character:
// "12px" gives 12, and text without a number gives 0.
int StringToInt(const char* text)
{
    // strtol instead of atoi: atoi's behaviour on overflow is undefined.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

namespace
{
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}

// Reads an optional sign, digits and one decimal point, with no exponent: "1e5" gives 1 with one
// character consumed. For "-12.50" digits reaches 1250 and scale 100, so the result is -12.5.
float SimpleStringToFloat(const char* text, int* consumedLength)
{
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // All digits go into one double (exact up to 2^53), scaled once at the end, so the only
    // rounding steps are the final division and the narrowing to float.
    double digits = 0.0;
    double scale = 1.0;
    bool anyDigit = false;
    for (; IsDigit(*p); ++p)
    {
        digits = digits * 10.0 + (*p - '0');
        anyDigit = true;
    }
    if (*p == '.')
    {
        ++p;
        for (; IsDigit(*p); ++p)
        {
            digits = digits * 10.0 + (*p - '0');
            scale *= 10.0;
            anyDigit = true;
        }
    }

    // Covers "", "-" and ".": a consumed length of 0 tells these apart from a real zero.
    if (!anyDigit)
    {
        if (consumedLength != nullptr)
            *consumedLength = 0;
        return 0.0f;
    }
    if (consumedLength != nullptr)
        *consumedLength = static_cast<int>(p - text);
    double value = digits / scale;
    return static_cast<float>(negative ? -value : value);
}

// The whole text must fit: an optional sign, then digits with at most one "." or ",". So "1,5" and
// "5." pass, while "1.2.3", "1 " and a lone "-" fail.
bool IsStringNumber(const char* text)
{
    const char* p = text;
    if (*p == '-' || *p == '+')
        ++p;
    bool anyDigit = false;
    bool anySeparator = false;
    for (; *p != '\0'; ++p)
    {
        if (IsDigit(*p))
            anyDigit = true;
        else if ((*p == '.' || *p == ',') && !anySeparator)
            anySeparator = true;
        else
            return false;
    }
    return anyDigit;
}

KavriStr TrimString(const KavriStr& text, const char* characters)
{
    size_t first = text.find_first_not_of(characters);
    // When nothing but trimmed characters is found the result is empty. Past this point a kept
    // character exists, so the search from the end must find one too.
    if (first == KavriStr::npos)
        return KavriStr();
    size_t last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

// Appends to output without clearing it. Runs of separators count as one and those at either end
// are dropped, so no empty part arises: ",a,,b," gives "a" and "b". A maximumParts of 0 or less
// means no limit.
void Split(const KavriStr& text, char separator, std::vector<KavriStr>& output, int maximumParts)
{
    int appended = 0;
    size_t position = 0;
    const size_t length = text.size();
    for (;;)
    {
        while (position < length && text[position] == separator)
            ++position;
        if (position >= length)
            return;
        // The last allowed part takes the rest, separators included: "a,b,c" with a limit of 2
        // gives "a" and "b,c".
        if (maximumParts > 0 && appended == maximumParts - 1)
        {
            output.push_back(text.substr(position));
            return;
        }
        size_t end = text.find(separator, position);
        if (end == KavriStr::npos)
            end = length;
        output.push_back(text.substr(position, end - position));
        ++appended;
        // Stops on the separator itself; the skip at the top of the loop passes over it.
        position = end;
    }
}

KavriStr BytesToHexString(const void* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    KavriStr result(count * 2, '\0');
    for (size_t i = 0; i < count; ++i)
    {
        // High half first: the byte 0x3F becomes "3f".
        result[i * 2] = kDigits[source[i] >> 4];
        result[i * 2 + 1] = kDigits[source[i] & 0xF];
    }
    return result;
}

namespace
{
// The value of a hexadecimal digit, or -1.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}

// The count is in output bytes, so up to twice as many characters are read. Every output byte is
// written even on failure: "12g4" with a count of 2 gives 0x12, 0x00 and false.
bool HexStringToBytes(const char* text, size_t count, void* output)
{
    uint8_t* destination = static_cast<uint8_t*>(output);
    bool valid = true;
    bool ended = false;
    for (size_t i = 0; i < count; ++i)
    {
        int high = -1;
        int low = -1;
        // Once the terminator is met no more text is read; the remaining bytes become 0 and the
        // result false.
        if (!ended)
        {
            high = HexDigitValue(text[i * 2]);
            ended = text[i * 2] == '\0';
            if (!ended)
            {
                low = HexDigitValue(text[i * 2 + 1]);
                ended = text[i * 2 + 1] == '\0';
            }
        }
        if (high < 0 || low < 0)
        {
            valid = false;
            destination[i] = 0;
            continue;
        }
        destination[i] = static_cast<uint8_t>((high << 4) | low);
    }
    return valid;
}

namespace
{
// The values rise from d through a and b to f, so packed versions that differ only in this letter
// compare in that order. An unlisted letter ranks lowest.
uint32_t ReleaseTypeNibble(char letter)
{
    switch (ToLowerASCII(letter))
    {
        case 'a': return 0x4;
        case 'b': return 0x6;
        case 'd': return 0x2;
        case 'f':
        case 'r': return 0x8;
        default: return 0x0;
    }
}
}

// Packs a version into hexadecimal digits, from the top: two for the major number, one each for
// minor, patch and release letter, three for the build. Numbers compare as the versions do:
// "12.3.4b15" gives 0x12346015. Minor and patch take a single digit each.
uint32_t GetNumericVersion(const char* text)
{
    uint32_t majorTens = 0, majorUnits = 0, minor = 0, patch = 0;
    uint32_t releaseType = 0x8; // a version without a release letter counts as a release
    uint32_t build = 0;

    const char* p = text;
    // Text that does not start with a digit gives 0x8000, version 0 as a release.
    if (!IsDigit(*p))
        return (releaseType << 12);
    majorUnits = static_cast<uint32_t>(*p++ - '0');
    if (IsDigit(*p))
    {
        // A second digit shows that the first one was the tens.
        majorTens = majorUnits;
        majorUnits = static_cast<uint32_t>(*p++ - '0');
    }

    // Each later part needs its own introducing character; a part that is missing ends the
    // parse and everything after it counts as 0.
    do
    {
        if (*p != '.' || !IsDigit(p[1]))
            break;
        minor = static_cast<uint32_t>(p[1] - '0');
        p += 2;
        if (*p != '.' || !IsDigit(p[1]))
            break;
        patch = static_cast<uint32_t>(p[1] - '0');
        p += 2;
        if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')))
            break;
        releaseType = ReleaseTypeNibble(*p++);
        // Three digits at most keep the build at or below 999, which fits its three places.
        for (int digits = 0; digits < 3 && IsDigit(*p); ++digits, ++p)
            build = build * 10 + static_cast<uint32_t>(*p - '0');
    } while (false);

    // The build is split into decimal digits, one to each four bits: 15 is stored as 0x015, not
    // 0x00F.
    return (majorTens << 28) | (majorUnits << 24) | (minor << 20) | (patch << 16) | (releaseType << 12) |
           ((build / 100) << 8) | (((build / 10) % 10) << 4) | (build % 10);
}
