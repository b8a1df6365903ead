#include "Platform/Windows/Crash/Digest.h"

#include <cstring>
#include <openssl/evp.h>

bool ComputeDigest(const void* data, size_t length, bool useMD5, uint8_t* out)
{
    const size_t size = useMD5 ? kMD5DigestSize : kSHA1DigestSize;
    if (out == nullptr)
        return false;
    std::memset(out, 0, size);
    if (data == nullptr && length > 0)
        return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr)
        return false;
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    const bool ok = EVP_DigestInit_ex(context, useMD5 ? EVP_md5() : EVP_sha1(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, data, length) == 1 &&
                    EVP_DigestFinal_ex(context, digest, &digestLength) == 1 && digestLength == size;
    EVP_MD_CTX_free(context);
    if (ok)
        std::memcpy(out, digest, size);
    return ok;
}

bool ComputeMD5(const void* data, size_t length, uint8_t* out) { return ComputeDigest(data, length, true, out); }
