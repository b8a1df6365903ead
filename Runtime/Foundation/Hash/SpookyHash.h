#pragma once
// SpookyHash V2, 128-bit: the running hash of the lighting and realtime GI inputs (each call's
// result seeds the next). Inputs below 192 bytes take the algorithm's short form, longer ones
// its 96-byte block form. Values are bit-exact to the published algorithm.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Utility/Hash128.h"

// Hashes `length` bytes. hash1 and hash2 carry the two 64-bit seed words in and the two hash
// words out.
void SpookyHash128(const void* data, size_t length, uint64_t* hash1, uint64_t* hash2);

// The same with the seed and the result as a Hash128 (its two 64-bit words in order).
Hash128 SpookyHash128(const void* data, size_t length, const Hash128& seed = Hash128());
