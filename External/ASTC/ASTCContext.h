#pragma once
// The library's codec contexts for this layer's two files (not part of the front door).
#include <memory>
#include <mutex>
#include <string>
#include <astcenc.h>

namespace ASTC
{
struct ContextDeleter
{
    void operator()(astcenc_context* context) const { astcenc_context_free(context); }
};
using ContextHandle = std::unique_ptr<astcenc_context, ContextDeleter>;

// A single-threaded low-dynamic-range context for the footprint, decode-only or able to encode;
// null with `error` set when the library refuses the footprint or cannot allocate.
ContextHandle MakeContext(int blockWidth, int blockHeight, bool decodeOnly, std::string& error);

// The decode-only context of one footprint, held for one image. Making a context builds the
// footprint's partition and weight tables, far more work than decoding a small image, so each
// footprint's context is made once and kept for the process; a lease holds it alone until it is
// destroyed, which readies it for the next image. False (operator bool) with `error` set when no
// context can be made.
class DecodeContextLease
{
public:
    DecodeContextLease(int blockWidth, int blockHeight, std::string& error);
    ~DecodeContextLease();
    DecodeContextLease(const DecodeContextLease&) = delete;
    DecodeContextLease& operator=(const DecodeContextLease&) = delete;

    explicit operator bool() const { return m_Context != nullptr; }
    astcenc_context* Get() const { return m_Context; }

private:
    std::unique_lock<std::mutex> m_Lock;
    astcenc_context* m_Context = nullptr;
};

// The library's description of one 8-bit RGBA picture of width x height held in the one slice
// (a single-slice image), and the swizzle that keeps every channel where it is.
astcenc_image RgbaImage(void** slice, int width, int height);
extern const astcenc_swizzle kIdentitySwizzle;

// "ASTC <what> failed: <the library's text>".
std::string LibraryFailure(const char* what, astcenc_error status);
} // namespace ASTC
