#include "Runtime/Foundation/Utility/Hash128.h"

#include <cstdio>
#include <cstring>

KavriStr Hash128ToString(const Hash128& hash)
{
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + i * 2, 3, "%02hhx", hash.hashData.bytes[i]);
    return KavriStr(text, 32);
}

Hash128 BytesToHash128(const void* bytes, size_t length)
{
    Hash128 hash;
    if (bytes != nullptr && length > 0)
        std::memcpy(hash.hashData.bytes, bytes, length < 16 ? length : 16);
    return hash;
}
