/*
 * Computes a seeded 128-bit hash over raw bytes, choosing between two algorithms by length. Inputs
 * under 192 bytes run through a four-word state that mixes 32 bytes at a time; longer ones run
 * through a twelve-word state that mixes 96 bytes at a time. In both, the two seed words start the
 * state and its first two words come out as the result. The rotation counts and the order of the
 * steps define the hash values, so any change to them alters the results.
 */
#include "Runtime/Foundation/Hash/SpookyHash.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the hash reads bytes as little-endian words");

namespace
{
constexpr size_t kStateWords = 12;             // words of the long form's state
constexpr size_t kBlockSize = kStateWords * 8; // 96 bytes consumed per long-form step
constexpr size_t kShortLimit = 2 * kBlockSize; // inputs below 192 bytes take the short form
constexpr uint64_t kSpookyConstant = 0xdeadbeefdeadbeefull;

inline uint64_t Rot64(uint64_t x, int k) { return std::rotl(x, k); }

// Reads through memcpy, so the input needs no alignment.
inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// --- Short form -----------------------------------------------------------------------------

inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    // Twelve rounds of one pattern: rotate a word, add the next one to it, then XOR the sum into
    // the word after that, with indexes wrapping at four. Every step is invertible, so mixing
    // loses no state.
    h2 = Rot64(h2, 50);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 52);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 30);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 41);
    h1 += h2;
    h3 ^= h1;
    h2 = Rot64(h2, 54);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 48);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 38);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 37);
    h1 += h2;
    h3 ^= h1;
    h2 = Rot64(h2, 62);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 34);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 5);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 36);
    h1 += h2;
    h3 ^= h1;
}

inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    // Eleven rounds of XOR, rotate and add carry the last input into all four words. The final
    // round ends on h1, and the caller keeps only h0 and h1.
    h3 ^= h2;
    h2 = Rot64(h2, 15);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 52);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 26);
    h1 += h0;
    h2 ^= h1;
    h1 = Rot64(h1, 51);
    h2 += h1;
    h3 ^= h2;
    h2 = Rot64(h2, 28);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 9);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 47);
    h1 += h0;
    h2 ^= h1;
    h1 = Rot64(h1, 54);
    h2 += h1;
    h3 ^= h2;
    h2 = Rot64(h2, 32);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 25);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 63);
    h1 += h0;
}

// Takes the seeds from hash1 and hash2 and writes the result over them. A length of 50 takes one
// 32-byte group, then a 16-byte half group, and leaves 2 bytes for the switch.
void ShortHash(const uint8_t* p, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kSpookyConstant;
    uint64_t d = kSpookyConstant;

    if (length > 15)
    {
        // Whole 32-byte groups.
        for (size_t groups = length / 32; groups > 0; --groups)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            // These 16 bytes go in after the mix, so they are stirred by the next ShortMix or, for
            // the last group, by ShortEnd.
            a += Load64(p + 16);
            b += Load64(p + 24);
            p += 32;
        }
        // A remaining half group.
        if (remainder >= 16)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The last 0 to 15 bytes, and the length in the top byte of d.
    d += static_cast<uint64_t>(length) << 56;
    // The length is below 192 here, so it fits in the top byte. Tail bytes 8 to 14 fill at most
    // the low seven bytes of d, clear of the length's place.
    switch (remainder)
    {
        case 15: d += static_cast<uint64_t>(p[14]) << 48; [[fallthrough]];
        case 14: d += static_cast<uint64_t>(p[13]) << 40; [[fallthrough]];
        case 13: d += static_cast<uint64_t>(p[12]) << 32; [[fallthrough]];
        case 12:
            // Bytes 8 to 11 take the low half of d, below bytes 12 to 14 from the cases above. The
            // break keeps the cases for shorter tails from adding the same bytes again.
            d += Load32(p + 8);
            c += Load64(p);
            break;
        case 11: d += static_cast<uint64_t>(p[10]) << 16; [[fallthrough]];
        case 10: d += static_cast<uint64_t>(p[9]) << 8; [[fallthrough]];
        case 9: d += static_cast<uint64_t>(p[8]); [[fallthrough]];
        // Tails of 8 to 11 bytes end here, with the first eight bytes filling c.
        case 8: c += Load64(p); break;
        case 7: c += static_cast<uint64_t>(p[6]) << 48; [[fallthrough]];
        case 6: c += static_cast<uint64_t>(p[5]) << 40; [[fallthrough]];
        case 5: c += static_cast<uint64_t>(p[4]) << 32; [[fallthrough]];
        case 4: c += Load32(p); break;
        case 3: c += static_cast<uint64_t>(p[2]) << 16; [[fallthrough]];
        case 2: c += static_cast<uint64_t>(p[1]) << 8; [[fallthrough]];
        case 1: c += static_cast<uint64_t>(p[0]); break;
        case 0:
            // An empty tail still changes the state. Empty input also lands here, with nothing
            // read through p.
            c += kSpookyConstant;
            d += kSpookyConstant;
            break;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

// --- Long form ------------------------------------------------------------------------------

struct LongState
{
    uint64_t h[kStateWords];
};

// Absorbs one 96-byte block in twelve rounds, one input word each. With indexes modulo 12, round i
// adds w[i] to s[i], XORs s[i + 10] into s[i + 2] and s[i] into s[i + 11], rotates s[i], then adds
// s[i + 1] to s[i + 11].
inline void Mix(const uint8_t* data, LongState& state)
{
    uint64_t* s = state.h;
    uint64_t w[kStateWords];
    // The copy frees the block from alignment demands and gives the rounds whole words to add.
    std::memcpy(w, data, kBlockSize);
    s[0] += w[0];
    s[2] ^= s[10];
    s[11] ^= s[0];
    s[0] = Rot64(s[0], 11);
    s[11] += s[1];
    s[1] += w[1];
    s[3] ^= s[11];
    s[0] ^= s[1];
    s[1] = Rot64(s[1], 32);
    s[0] += s[2];
    s[2] += w[2];
    s[4] ^= s[0];
    s[1] ^= s[2];
    s[2] = Rot64(s[2], 43);
    s[1] += s[3];
    s[3] += w[3];
    s[5] ^= s[1];
    s[2] ^= s[3];
    s[3] = Rot64(s[3], 31);
    s[2] += s[4];
    s[4] += w[4];
    s[6] ^= s[2];
    s[3] ^= s[4];
    s[4] = Rot64(s[4], 17);
    s[3] += s[5];
    s[5] += w[5];
    s[7] ^= s[3];
    s[4] ^= s[5];
    s[5] = Rot64(s[5], 28);
    s[4] += s[6];
    s[6] += w[6];
    s[8] ^= s[4];
    s[5] ^= s[6];
    s[6] = Rot64(s[6], 39);
    s[5] += s[7];
    s[7] += w[7];
    s[9] ^= s[5];
    s[6] ^= s[7];
    s[7] = Rot64(s[7], 57);
    s[6] += s[8];
    s[8] += w[8];
    s[10] ^= s[6];
    s[7] ^= s[8];
    s[8] = Rot64(s[8], 55);
    s[7] += s[9];
    s[9] += w[9];
    s[11] ^= s[7];
    s[8] ^= s[9];
    s[9] = Rot64(s[9], 54);
    s[8] += s[10];
    s[10] += w[10];
    s[0] ^= s[8];
    s[9] ^= s[10];
    s[10] = Rot64(s[10], 22);
    s[9] += s[11];
    s[11] += w[11];
    s[1] ^= s[9];
    s[10] ^= s[11];
    s[11] = Rot64(s[11], 46);
    s[10] += s[0];
}

inline void EndPartial(LongState& state)
{
    uint64_t* h = state.h;
    // Twelve rounds without input. Each adds one word to another two places behind it, XORs the
    // sum into a third, and rotates the word that was added, so differences travel round the ring
    // of twelve.
    h[11] += h[1];
    h[2] ^= h[11];
    h[1] = Rot64(h[1], 44);
    h[0] += h[2];
    h[3] ^= h[0];
    h[2] = Rot64(h[2], 15);
    h[1] += h[3];
    h[4] ^= h[1];
    h[3] = Rot64(h[3], 34);
    h[2] += h[4];
    h[5] ^= h[2];
    h[4] = Rot64(h[4], 21);
    h[3] += h[5];
    h[6] ^= h[3];
    h[5] = Rot64(h[5], 38);
    h[4] += h[6];
    h[7] ^= h[4];
    h[6] = Rot64(h[6], 33);
    h[5] += h[7];
    h[8] ^= h[5];
    h[7] = Rot64(h[7], 10);
    h[6] += h[8];
    h[9] ^= h[6];
    h[8] = Rot64(h[8], 13);
    h[7] += h[9];
    h[10] ^= h[7];
    h[9] = Rot64(h[9], 38);
    h[8] += h[10];
    h[11] ^= h[8];
    h[10] = Rot64(h[10], 53);
    h[9] += h[11];
    h[0] ^= h[9];
    h[11] = Rot64(h[11], 42);
    h[10] += h[0];
    h[1] ^= h[10];
    h[0] = Rot64(h[0], 54);
}

// The final block is added straight to the state without Mix; the three EndPartial passes do its
// mixing.
inline void End(const uint8_t* lastBlock, LongState& state)
{
    uint64_t w[kStateWords];
    std::memcpy(w, lastBlock, kBlockSize);
    for (size_t i = 0; i < kStateWords; ++i)
        state.h[i] += w[i];
    EndPartial(state);
    EndPartial(state);
    EndPartial(state);
}
} // namespace

// hash1 and hash2 are both input and output: they hold the seeds on entry and the hash on return.
// To hash several buffers with the same seed, set them again before each call.
void SpookyHash128(const void* data, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // 191 bytes take the short form and 192 the long one, so the long form has at least two whole
    // blocks.
    if (length < kShortLimit)
    {
        ShortHash(p, length, hash1, hash2);
        return;
    }

    LongState state;
    // The twelve words are four copies of the triple seed, seed, constant.
    for (size_t i = 0; i < kStateWords; i += 3)
    {
        state.h[i] = *hash1;
        state.h[i + 1] = *hash2;
        state.h[i + 2] = kSpookyConstant;
    }

    // A length of 200 gives two whole blocks and a remainder of 8, so the last block holds 8 data
    // bytes, 87 zeros and the count 8.
    const size_t wholeBlocks = length / kBlockSize;
    for (size_t block = 0; block < wholeBlocks; ++block, p += kBlockSize)
        Mix(p, state);

    // The last partial block, zero-padded, with its byte count in its final byte.
    const size_t remainder = length - wholeBlocks * kBlockSize;
    uint8_t last[kBlockSize] = {};
    std::memcpy(last, p, remainder);
    // The remainder is at most 95, so the count never overwrites data. It tells apart inputs whose
    // endings differ only in trailing zero bytes. When the length is a multiple of 96, the final
    // block is all zeros.
    last[kBlockSize - 1] = static_cast<uint8_t>(remainder);
    End(last, state);

    *hash1 = state.h[0];
    *hash2 = state.h[1];
}

Hash128 SpookyHash128(const void* data, size_t length, const Hash128& seed)
{
    // Works on local copies, because the call below overwrites its seed words and the caller's
    // seed must stay as it was.
    uint64_t hash1 = seed.hashData.u64[0];
    uint64_t hash2 = seed.hashData.u64[1];
    SpookyHash128(data, length, &hash1, &hash2);
    Hash128 result;
    result.hashData.u64[0] = hash1;
    result.hashData.u64[1] = hash2;
    return result;
}
