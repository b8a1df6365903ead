/*
 * Compresses tightly packed RGBA texels into ASTC blocks, using a context made for this call alone
 * and freed on return. Calls therefore share no codec state, but each one pays for the full setup.
 */
#include "External/ASTC/ASTCCodec.h"
#include "External/ASTC/ASTCContext.h"

namespace ASTC
{
bool Encode(const uint8_t* rgba, int width, int height, int blockWidth, int blockHeight, std::vector<uint8_t>& blocks,
            std::string& error)
{
    const size_t size = CompressedSize(width, height, blockWidth, blockHeight);
    if (rgba == nullptr || size == 0)
    {
        error = "ASTC encoding needs pixels, a positive image size and a positive block footprint";
        return false;
    }
    ContextHandle context = MakeContext(blockWidth, blockHeight, false, error);
    if (!context)
        return false;
    // The library's image type is not const-qualified, but it only reads an image it compresses.
    void* slices[1] = {const_cast<uint8_t*>(rgba)};
    astcenc_image image = RgbaImage(slices, width, height);
    // Refusals above leave the caller's blocks as they were; from here on a failure empties them.
    blocks.assign(size, 0);
    const astcenc_error status =
        astcenc_compress_image(context.get(), &image, &kIdentitySwizzle, blocks.data(), size, 0);
    if (status != ASTCENC_SUCCESS)
    {
        blocks.clear();
        error = LibraryFailure("encoding", status);
        return false;
    }
    return true;
}
} // namespace ASTC
