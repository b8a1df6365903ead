#pragma once
// MD5 and SHA-1 digests of a byte range (OpenSSL's libcrypto, opened at the first digest).
#include <cstddef>
#include <cstdint>

enum
{
    kMD5DigestSize = 16,
    kSHA1DigestSize = 20
};

// Zeroes `out` (16 bytes for MD5, 20 for SHA-1), then fills it. False on any failure, with
// `out` left zeroed. A null `data` is accepted only with a length of 0.
bool ComputeDigest(const void* data, size_t length, bool useMD5, uint8_t* out);
bool ComputeMD5(const void* data, size_t length, uint8_t* out);
