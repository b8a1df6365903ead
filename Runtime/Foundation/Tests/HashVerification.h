#pragma once
// The verification value used by the common hash test suites to pin a whole hash function:
// hash the keys {}, {0}, {0,1}, ... {0,...,254} (key i with seed 256 - i), hash the
// concatenated results with seed 0, and read the first four bytes of that as a little-endian
// number. One value covers every tail length and, for block hashes, both short and long forms.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// hash(key, length, seed, out) writes `hashBytes` bytes to out.
template<class HashFunction> uint32_t ComputeHashVerificationValue(size_t hashBytes, HashFunction hash)
{
    uint8_t key[256] = {};
    std::vector<uint8_t> hashes(hashBytes * 256);
    for (int i = 0; i < 256; ++i)
    {
        key[i] = static_cast<uint8_t>(i);
        hash(key, i, static_cast<uint32_t>(256 - i), hashes.data() + i * hashBytes);
    }
    std::vector<uint8_t> final(hashBytes);
    hash(hashes.data(), static_cast<int>(hashes.size()), 0u, final.data());
    uint32_t value;
    std::memcpy(&value, final.data(), 4);
    return value;
}
