/*
 * Converts float graph images to the byte layout of a texture mip chain. GatherChannels builds
 * level 0 as RGBA8, and EncodeChain halves it repeatedly, copying or block-compressing each level
 * right behind the previous one. EncodeChain advances by LevelSize and ChainSize sums the same
 * sizes, so a change to the rounding or the level count must reach both; the destination must hold
 * ChainSize bytes for the same arguments.
 */
#include "External/ProceduralKit/OutputEncoding.h"

#include <algorithm>
#include <cstring>
#include <stb/stb_dxt.h>

namespace ProceduralKit
{
namespace
{
// std::max(0.0f, v) yields 0 for NaN, because the comparison fails, so the cast stays in range. A
// value of 0.5 gives 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return uint8_t(std::min(1.0f, std::max(0.0f, v)) * 255.0f + 0.5f); }

std::vector<uint8_t> HalveLevel(const std::vector<uint8_t>& level, int width, int height)
{
    int w = std::max(1, width / 2), h = std::max(1, height / 2);
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // On a side of 1, 2 * x + 1 would fall outside the level; the clamp makes both samples
            // read the same texel.
            int x0 = std::min(width - 1, 2 * x), x1 = std::min(width - 1, 2 * x + 1);
            int y0 = std::min(height - 1, 2 * y), y1 = std::min(height - 1, 2 * y + 1);
            for (int c = 0; c < 4; ++c)
            {
                auto at = [&](int px, int py) {
                    return unsigned(level[(size_t(py) * size_t(width) + size_t(px)) * 4 + size_t(c)]);
                };
                // The + 2 rounds to nearest: 1, 2, 2 and 2 sum to 7, and (7 + 2) / 4 gives 2,
                // where 7 / 4 would give 1.
                out[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] =
                    uint8_t((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
            }
        }
    return out;
}

// One 4 x 4 tile of RGBA8; texels past the level's edge repeat its last row or column.
void CompressLevel(uint8_t format, const std::vector<uint8_t>& level, int width, int height, uint8_t* destination)
{
    bool alpha = format == kFormatDXT5;
    size_t blockBytes = alpha ? 16 : 8;
    for (int by = 0; by < (height + 3) / 4; ++by)
        for (int bx = 0; bx < (width + 3) / 4; ++bx)
        {
            uint8_t tile[64];
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    int sx = std::min(width - 1, bx * 4 + x), sy = std::min(height - 1, by * 4 + y);
                    std::memcpy(tile + (y * 4 + x) * 4, &level[(size_t(sy) * size_t(width) + size_t(sx)) * 4], 4);
                }
            stb_compress_dxt_block(destination, tile, alpha ? 1 : 0, STB_DXT_HIGHQUAL);
            destination += blockBytes;
        }
}
} // namespace

int FullMipCount(int width, int height)
{
    int side = std::max(width, height), count = 1;
    while (side > 1)
    {
        side /= 2;
        ++count;
    }
    return count;
}

size_t LevelSize(uint8_t format, int width, int height)
{
    if (format == kFormatRGBA8)
        return size_t(width) * size_t(height) * 4;
    // A partly covered block still takes a whole one: 5 x 5 texels need 2 x 2 blocks, 32 bytes in
    // DXT1.
    size_t blocks = size_t((width + 3) / 4) * size_t((height + 3) / 4);
    return blocks * (format == kFormatDXT5 ? 16 : 8);
}

size_t ChainSize(uint8_t format, int width, int height, int mipCount)
{
    int count = mipCount == 0 ? FullMipCount(width, height) : mipCount;
    size_t total = 0;
    for (int level = 0; level < count; ++level)
    {
        total += LevelSize(format, width, height);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    return total;
}

std::vector<uint8_t> GatherChannels(const ChannelDescriptor& channels, const GraphImageLookup& lookup, int width,
                                    int height)
{
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
    for (size_t slot = 0; slot < 4; ++slot)
    {
        const ChannelSource& source = channels.slots[slot];
        // Each image must exist and match width and height, because the loop below indexes it by
        // them.
        const FloatImage* image = lookup(source.outputUid);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        {
            float v = image->pixels[i * 4 + size_t(source.channel)];
            // The range may run backwards: with low 1 and high 0, a value of 0.25 becomes 0.75,
            // stored as 191.
            if (channels.levels == 1)
                v = source.levelLow + (source.levelHigh - source.levelLow) * v;
            out[i * 4 + slot] = ToByte(v);
        }
    }
    return out;
}

void EncodeChain(uint8_t format, const std::vector<uint8_t>& level0, int width, int height, int mipCount,
                 uint8_t* destination)
{
    int count = mipCount == 0 ? FullMipCount(width, height) : mipCount;
    // Level 0 is encoded from the caller's bytes; only the smaller levels are made here.
    std::vector<uint8_t> halved;
    const std::vector<uint8_t>* level = &level0;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            // HalveLevel needs the size of the larger level, so width and height shrink only
            // afterwards. Its result is complete before the assignment replaces halved, which
            // level may already point to.
            halved = HalveLevel(*level, width, height);
            level = &halved;
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
        }
        if (format == kFormatRGBA8)
            std::memcpy(destination, level->data(), level->size());
        else
            CompressLevel(format, *level, width, height, destination);
        destination += LevelSize(format, width, height);
    }
}
} // namespace ProceduralKit
