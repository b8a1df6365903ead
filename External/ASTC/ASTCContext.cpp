/*
 * Wraps the astcenc setup that encoding and decoding have in common. A context takes two library
 * steps, filling a configuration and then allocating from it; a failure in either becomes a
 * message and a null handle. The image description and the identity swizzle then go with that
 * context into the compress or decompress call.
 */
#include "External/ASTC/ASTCContext.h"

namespace ASTC
{
std::string LibraryFailure(const char* what, astcenc_error status)
{
    const char* text = astcenc_get_error_string(status);
    return std::string("ASTC ") + what + " failed: " + (text != nullptr ? text : "unknown error");
}

const astcenc_swizzle kIdentitySwizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};

astcenc_image RgbaImage(void** slice, int width, int height)
{
    astcenc_image image{};
    image.dim_x = unsigned(width);
    image.dim_y = unsigned(height);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    // Only the pointer to the slice table is stored, so the table and its pixels must outlive the
    // image.
    image.data = slice;
    return image;
}

ContextHandle MakeContext(int blockWidth, int blockHeight, bool decodeOnly, std::string& error)
{
    // Tested before the casts below, which would turn a negative footprint into a huge unsigned
    // one.
    if (blockWidth < 1 || blockHeight < 1)
    {
        error = "ASTC block footprint " + std::to_string(blockWidth) + "x" + std::to_string(blockHeight) +
                " is not a valid one";
        return nullptr;
    }
    astcenc_config config{};
    // Medium quality: the encoder's default, a fair balance for game textures built once.
    astcenc_error status =
        astcenc_config_init(ASTCENC_PRF_LDR, unsigned(blockWidth), unsigned(blockHeight), 1, ASTCENC_PRE_MEDIUM,
                            decodeOnly ? ASTCENC_FLG_DECOMPRESS_ONLY : 0, &config);
    if (status == ASTCENC_ERR_BAD_BLOCK_SIZE)
    {
        error = "ASTC block footprint " + std::to_string(blockWidth) + "x" + std::to_string(blockHeight) +
                " is not a valid one";
        return nullptr;
    }
    if (status != ASTCENC_SUCCESS)
    {
        error = LibraryFailure("configuration", status);
        return nullptr;
    }
    astcenc_context* context = nullptr;
    // One thread, which is why the compress and decompress calls pass thread index 0.
    status = astcenc_context_alloc(&config, 1, &context);
    if (status != ASTCENC_SUCCESS)
    {
        error = LibraryFailure("context creation", status);
        return nullptr;
    }
    return ContextHandle(context);
}
} // namespace ASTC
