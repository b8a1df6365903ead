#include "Runtime/Foundation/Hash/CRC32.h"

#include <array>
#include <bit>
#include <cstring>
#include <immintrin.h>

static_assert(std::endian::native == std::endian::little, "the CRC kernels read bytes as little-endian words");

namespace
{
// The generator polynomial in normal (most significant bit first) form, x^32 term implied.
constexpr uint64_t kPolynomialWithTop = 0x104C11DB7ull;
constexpr uint32_t kReflectedPolynomial = 0xEDB88320u;

// Table k maps byte i to the register after feeding byte i followed by k zero bytes; eight of
// them let the table walk consume a 64-bit word per step.
typedef std::array<std::array<uint32_t, 256>, 8> SlicingTables;

constexpr SlicingTables MakeSlicingTables()
{
    SlicingTables tables{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ kReflectedPolynomial : c >> 1;
        tables[0][i] = c;
    }
    for (int k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
    return tables;
}

constexpr SlicingTables s_Tables = MakeSlicingTables();
static_assert(s_Tables[0][1] == 0x77073096u && s_Tables[0][255] == 0x2D02EF8Du, "standard reflected CRC-32 table");

uint32_t UpdateWithTables(uint32_t crc, const uint8_t* p, size_t length)
{
    while (length >= 8)
    {
        uint64_t word;
        std::memcpy(&word, p, 8);
        word ^= crc;
        crc = s_Tables[7][word & 0xFF] ^ s_Tables[6][(word >> 8) & 0xFF] ^ s_Tables[5][(word >> 16) & 0xFF] ^
              s_Tables[4][(word >> 24) & 0xFF] ^ s_Tables[3][(word >> 32) & 0xFF] ^ s_Tables[2][(word >> 40) & 0xFF] ^
              s_Tables[1][(word >> 48) & 0xFF] ^ s_Tables[0][word >> 56];
        p += 8;
        length -= 8;
    }
    while (length-- > 0)
        crc = s_Tables[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}

// --- Carry-less multiply folding -----------------------------------------------------------
//
// A 16-byte block loaded little-endian is a polynomial of degree < 128 in reflected order:
// register bit i is the coefficient of x^(127 - i). Its low 64-bit lane H holds the high-degree
// half and its high lane L the low-degree half, so the block is H·x^64 + L. Moving the block D
// bits further down the message multiplies it by x^D; modulo the generator that is
//     H·(x^(D+64) mod P) + L·(x^D mod P),
// a polynomial of degree < 96 that is simply XORed into the block found D bits later. The
// multiply instruction on reflected operands yields the product shifted one place (the
// interpreted result is a·b·x), so the constants are taken one power lower. When the data
// is used up, the remaining 16-byte block is reduced with the table walk: the CRC of that
// block from a zero register equals the CRC of everything folded into it.

constexpr uint32_t XPowerModP(unsigned exponent)
{
    uint64_t r = 1;
    for (unsigned i = 0; i < exponent; ++i)
    {
        r <<= 1;
        if (r & 0x100000000ull)
            r ^= kPolynomialWithTop;
    }
    return static_cast<uint32_t>(r);
}

constexpr uint32_t ReverseBits32(uint32_t v)
{
    uint32_t r = 0;
    for (int i = 0; i < 32; ++i)
        r |= ((v >> i) & 1u) << (31 - i);
    return r;
}

// x^exponent mod P as a reflected 64-bit multiplier (coefficient of x^j at bit 63 - j),
// pre-divided by x for the instruction's one-place shift.
constexpr uint64_t FoldConstant(unsigned exponent)
{
    return static_cast<uint64_t>(ReverseBits32(XPowerModP(exponent - 1))) << 32;
}

constexpr uint64_t kFold512High = FoldConstant(512 + 64);
constexpr uint64_t kFold512Low = FoldConstant(512);
constexpr uint64_t kFold128High = FoldConstant(128 + 64);
constexpr uint64_t kFold128Low = FoldConstant(128);

// Below this many bytes the table walk is as fast as setting up the folding.
constexpr size_t kFoldingThreshold = 64;

__attribute__((target("pclmul"))) inline __m128i Fold(__m128i block, __m128i constants)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00), _mm_clmulepi64_si128(block, constants, 0x11));
}

__attribute__((target("pclmul"))) inline __m128i Load(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// length >= kFoldingThreshold.
__attribute__((target("pclmul"))) uint32_t UpdateWithFolding(uint32_t crc, const uint8_t* p, size_t length)
{
    // The running register enters as the first 32 message bits.
    __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = Load(p + 16);
    __m128i x2 = Load(p + 32);
    __m128i x3 = Load(p + 48);
    p += 64;
    length -= 64;

    // Four independent chains hide the multiplier's latency.
    const __m128i k512 = _mm_set_epi64x(static_cast<long long>(kFold512Low), static_cast<long long>(kFold512High));
    while (length >= 64)
    {
        x0 = _mm_xor_si128(Fold(x0, k512), Load(p));
        x1 = _mm_xor_si128(Fold(x1, k512), Load(p + 16));
        x2 = _mm_xor_si128(Fold(x2, k512), Load(p + 32));
        x3 = _mm_xor_si128(Fold(x3, k512), Load(p + 48));
        p += 64;
        length -= 64;
    }

    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128Low), static_cast<long long>(kFold128High));
    __m128i x = _mm_xor_si128(Fold(x0, k128), x1);
    x = _mm_xor_si128(Fold(x, k128), x2);
    x = _mm_xor_si128(Fold(x, k128), x3);
    while (length >= 16)
    {
        x = _mm_xor_si128(Fold(x, k128), Load(p));
        p += 16;
        length -= 16;
    }

    alignas(16) uint8_t block[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(block), x);
    return UpdateWithTables(UpdateWithTables(0, block, 16), p, length);
}

bool HasCarrylessMultiply()
{
    static const bool s_HasCarrylessMultiply = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") != 0;
    }();
    return s_HasCarrylessMultiply;
}
} // namespace

uint32_t CRC32Update(uint32_t crc, const void* data, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (length >= kFoldingThreshold && HasCarrylessMultiply())
        return UpdateWithFolding(crc, p, length);
    return UpdateWithTables(crc, p, length);
}

uint32_t ComputeCRC32(const void* data, size_t length) { return CRC32Finish(CRC32Update(kCRC32Start, data, length)); }

uint32_t ComputeCRC32(const char* text)
{
    if (text == nullptr)
        return 0;
    return ComputeCRC32(text, std::strlen(text));
}
