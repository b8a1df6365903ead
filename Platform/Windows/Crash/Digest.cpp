#include "Platform/Windows/Crash/Digest.h"

#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <openssl/evp.h>
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// libcrypto is opened at the first digest, not linked: few runs need one (single-instance runs,
// the device identifier, the statistics report), and a linked libcrypto is loaded, relocated and
// initialised at the start of every run.
#define KAVRI_CRYPTO_FUNCTIONS(X) \
    X(EVP_MD_CTX_new) \
    X(EVP_MD_CTX_free) \
    X(EVP_md5) \
    X(EVP_sha1) \
    X(EVP_DigestInit_ex) \
    X(EVP_DigestUpdate) \
    X(EVP_DigestFinal_ex)

struct CryptoFunctions
{
#define KAVRI_CRYPTO_DECLARE(name) decltype(&::name) name = nullptr;
    KAVRI_CRYPTO_FUNCTIONS(KAVRI_CRYPTO_DECLARE)
#undef KAVRI_CRYPTO_DECLARE
    bool loaded = false;
};

// Opened once, on any thread; not loaded (every digest then fails) when the library or one of
// its functions is missing, which is said once on the console.
const CryptoFunctions& Crypto()
{
    static CryptoFunctions s_Functions;
    static std::once_flag s_Opened;
    std::call_once(s_Opened, [] {
        void* library = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
        {
            printf_console("MD5 and SHA-1 are not available: libcrypto could not be loaded (%s)\n", dlerror());
            return;
        }
        CryptoFunctions functions;
        const char* missing = nullptr;
#define KAVRI_CRYPTO_FIND(name) \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name)); \
    if (functions.name == nullptr && missing == nullptr) \
        missing = #name;
        KAVRI_CRYPTO_FUNCTIONS(KAVRI_CRYPTO_FIND)
#undef KAVRI_CRYPTO_FIND
        if (missing != nullptr)
        {
            printf_console("MD5 and SHA-1 are not available: libcrypto lacks %s\n", missing);
            dlclose(library);
            return;
        }
        functions.loaded = true;
        s_Functions = functions;
    });
    return s_Functions;
}
} // namespace

bool ComputeDigest(const void* data, size_t length, bool useMD5, uint8_t* out)
{
    const size_t size = useMD5 ? kMD5DigestSize : kSHA1DigestSize;
    if (out == nullptr)
        return false;
    std::memset(out, 0, size);
    if (data == nullptr && length > 0)
        return false;
    const CryptoFunctions& crypto = Crypto();
    if (!crypto.loaded)
        return false;
    EVP_MD_CTX* context = crypto.EVP_MD_CTX_new();
    if (context == nullptr)
        return false;
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    const bool ok = crypto.EVP_DigestInit_ex(context, useMD5 ? crypto.EVP_md5() : crypto.EVP_sha1(), nullptr) == 1 &&
                    crypto.EVP_DigestUpdate(context, data, length) == 1 &&
                    crypto.EVP_DigestFinal_ex(context, digest, &digestLength) == 1 && digestLength == size;
    crypto.EVP_MD_CTX_free(context);
    if (ok)
        std::memcpy(out, digest, size);
    return ok;
}

bool ComputeMD5(const void* data, size_t length, uint8_t* out) { return ComputeDigest(data, length, true, out); }
