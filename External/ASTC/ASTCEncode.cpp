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
    astcenc_image image{};
    image.dim_x = unsigned(width);
    image.dim_y = unsigned(height);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    image.data = slices;
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    blocks.assign(size, 0);
    const astcenc_error status = astcenc_compress_image(context.get(), &image, &identity, blocks.data(), size, 0);
    if (status != ASTCENC_SUCCESS)
    {
        blocks.clear();
        error = LibraryFailure("encoding", status);
        return false;
    }
    return true;
}
} // namespace ASTC
