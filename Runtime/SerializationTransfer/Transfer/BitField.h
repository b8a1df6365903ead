#pragma once
// BitField: a 32-bit mask stored as "BitField" (version 2) with the single member "m_Bits".
// Layer masks use it. Masks of the first layout kept only 16 bits; reading one of those, the
// "everything" layers (bit 5 set) are widened to bits 16-31 as well.
#include <cstdint>

struct BitField
{
    uint32_t m_Bits;

    constexpr BitField() : m_Bits(0) {}
    constexpr explicit BitField(uint32_t bits) : m_Bits(bits) {}

    constexpr bool operator==(const BitField& o) const { return m_Bits == o.m_Bits; }
    constexpr bool operator!=(const BitField& o) const { return m_Bits != o.m_Bits; }
};
