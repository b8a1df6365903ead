#pragma once
// 128-bit identifiers: four 32-bit words, all zero meaning "no identifier".
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"

struct GUID
{
    uint32_t data[4];

    constexpr GUID() : data{0, 0, 0, 0} {}
    constexpr GUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

    // A new identifier from the system's random source; never all zero.
    void Init();
    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }

    friend bool operator==(const GUID& a, const GUID& b)
    {
        return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2] && a.data[3] == b.data[3];
    }
    friend bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
    friend bool operator<(const GUID& a, const GUID& b)
    {
        for (int i = 0; i < 4; ++i)
        {
            if (a.data[i] != b.data[i])
                return a.data[i] < b.data[i];
        }
        return false;
    }
};

// 32 lower-case hexadecimal digits, eight per word in word order, each word's least
// significant nibble first: a first word of 0x12345678 prints as "87654321".
KavriStr GUIDToString(const GUID& guid);

// The exact inverse of GUIDToString. Reads up to 32 characters; a character that is not a
// hexadecimal digit (either case) counts as 0, and digits missing at the end are 0.
GUID StringToGUID(const char* text);
GUID StringToGUID(const KavriStr& text);
