#pragma once
// The two MurmurHash variants the engine keys caches and property blocks with. Both are the
// published algorithms with their fixed constants; stored data carries their values, so the
// results must stay bit-exact.
#include <cstddef>
#include <cstdint>

// MurmurHash2A, 32-bit (m = 0x5bd1e995, r = 24): 4-byte little-endian words, then the 0-3 tail
// bytes as one more word (mixed even when empty), then the length as a word, then the final
// avalanche. Only the low 32 bits of `length` enter the hash.
uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed);

// MurmurHash64A (m = 0xc6a4a7935bd1e995, r = 47): 8-byte little-endian blocks, tail bytes
// little-endian. The length is a signed 32-bit count, as in the published algorithm.
uint64_t MurmurHash64A(const void* data, int32_t length, uint64_t seed);
