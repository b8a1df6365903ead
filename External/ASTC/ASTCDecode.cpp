/*
 * Turns ASTC blocks into 8-bit RGBA rows at the caller's stride. The request is checked first,
 * then the footprint's shared context is leased, the blocks are decoded, and the rows are copied
 * out if the stride differs from the packed width. The lease lasts until the function returns, so
 * calls for one footprint take turns while different footprints can decode at once.
 */
#include "External/ASTC/ASTCCodec.h"
#include <cstring>
#include "External/ASTC/ASTCContext.h"

namespace ASTC
{
bool Decode(const uint8_t* data, size_t dataSize, int width, int height, int blockWidth, int blockHeight, uint8_t* rgba,
            size_t rowBytes, std::string& error)
{
    // A zero from a size or footprint below 1 never reaches the length test, because the two
    // checks before it return first.
    const size_t needed = CompressedSize(width, height, blockWidth, blockHeight);
    if (width < 1 || height < 1 || rgba == nullptr || rowBytes < size_t(width) * 4)
    {
        error = "ASTC decoding needs a positive image size and room for its pixels";
        return false;
    }
    if (blockWidth < 1 || blockHeight < 1)
    {
        error = "ASTC block footprint " + std::to_string(blockWidth) + "x" + std::to_string(blockHeight) +
                " is not a valid one";
        return false;
    }
    if (data == nullptr || dataSize < needed)
    {
        error = "ASTC data too short: " + std::to_string(blockWidth) + "x" + std::to_string(blockHeight) +
                " blocks of a " + std::to_string(width) + "x" + std::to_string(height) + " image need " +
                std::to_string(needed) + " bytes, " + std::to_string(data == nullptr ? 0 : dataSize) + " given";
        return false;
    }
    DecodeContextLease context(blockWidth, blockHeight, error);
    if (!context)
        return false;
    // The library writes tightly packed rows: decode in place when the rows are, else into a
    // scratch image copied row by row.
    const size_t tightRow = size_t(width) * 4;
    std::vector<uint8_t> scratch;
    uint8_t* target = rgba;
    // A 7-texel row packs into 28 bytes; with a 40-byte stride the library would start row 1 at
    // byte 28 instead of 40.
    if (rowBytes != tightRow)
    {
        scratch.resize(tightRow * size_t(height));
        target = scratch.data();
    }
    void* slices[1] = {target};
    astcenc_image image = RgbaImage(slices, width, height);
    // Passing needed instead of dataSize leaves surplus trailing bytes out of the decode.
    const astcenc_error status = astcenc_decompress_image(context.Get(), data, needed, &image, &kIdentitySwizzle, 0);
    if (status != ASTCENC_SUCCESS)
    {
        error = LibraryFailure("decoding", status);
        return false;
    }
    if (target != rgba)
    {
        for (int y = 0; y < height; ++y)
            memcpy(rgba + size_t(y) * rowBytes, target + size_t(y) * tightRow, tightRow);
    }
    return true;
}
} // namespace ASTC
