/*
 * Converts 16-byte hashes to and from hexadecimal text and builds them from raw bytes. Both
 * builders start from an all-zero hash, so null or short input leaves the remaining bytes zero.
 */
#include "Runtime/Foundation/Utility/Hash128.h"

#include <cstdio>
#include <cstring>

KavriStr Hash128ToString(const Hash128& hash)
{
    // Each pair overwrites the terminator of the one before; the last terminator needs the 33rd
    // byte.
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + i * 2, 3, "%02hhx", hash.hashData.bytes[i]);
    return KavriStr(text, 32);
}

namespace
{
int HexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}
} // namespace

Hash128 Hash128FromString(const char* text, size_t length)
{
    Hash128 hash;
    if (text == nullptr)
        return hash;
    const size_t digits = length < 32 ? length : 32;
    for (size_t i = 0; i < digits; ++i)
    {
        const int value = HexDigitValue(text[i]);
        if (value < 0)
            break;
        // The even digit is the high nibble: "a5" gives 0xa0, then 0xa5.
        hash.hashData.bytes[i / 2] = uint8_t(hash.hashData.bytes[i / 2] | (i % 2 == 0 ? value << 4 : value));
    }
    return hash;
}

Hash128 BytesToHash128(const void* bytes, size_t length)
{
    Hash128 hash;
    if (bytes != nullptr && length > 0)
        std::memcpy(hash.hashData.bytes, bytes, length < 16 ? length : 16);
    return hash;
}
