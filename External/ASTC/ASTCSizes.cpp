/*
 * Works out an image's block storage by rounding each side up to whole blocks.
 */
#include "External/ASTC/ASTCCodec.h"

namespace ASTC
{
size_t CompressedSize(int width, int height, int blockWidth, int blockHeight)
{
    if (width < 1 || height < 1 || blockWidth < 1 || blockHeight < 1)
        return 0;
    // For 7x5 texels in 4x4 blocks, (7 + 4 - 1) / 4 gives 2 across and (5 + 4 - 1) / 4 gives 2
    // down, so 64 bytes.
    const size_t across = (size_t(width) + size_t(blockWidth) - 1) / size_t(blockWidth);
    const size_t down = (size_t(height) + size_t(blockHeight) - 1) / size_t(blockHeight);
    return across * down * kBlockBytes;
}
} // namespace ASTC
