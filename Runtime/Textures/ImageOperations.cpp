/*
 * Works on raw texture memory owned by the caller: builds smaller levels, fills unused borders,
 * repacks compressed blocks and rewrites channels. The operations stand apart from one another,
 * except that building a mip chain is one loop that reads the level it has just written and hands
 * volumes to a helper blending two slices at a time. Scaling itself is left to the image views'
 * bilinear blit. No state is kept between calls, and the caller must size the buffers for the
 * results.
 */
#include "Runtime/Textures/ImageOperations.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageBlitter.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// A format outside the list counts as 16 bytes, so a new one with 8-byte blocks has to be added
// here, or the block copy would step twice too far.
int BlockBytesForFormat(int format)
{
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatETC_RGB4:
        case kTexFormatATC_RGB4:
        case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1: return 8;
        default: return 16;
    }
}

// One volume level: slice z of the next level averages the halved slices 2z and 2z + 1.
void HalveVolumeLevel(uint8_t* source, int width, int height, int depth, uint8_t* destination, int format)
{
    const int nextWidth = std::max(width / 2, 1);
    const int nextHeight = std::max(height / 2, 1);
    const int nextDepth = std::max(depth / 2, 1);
    const int sourceSlice = CalculateImageSize(width, height, format);
    const int nextSlice = CalculateImageSize(nextWidth, nextHeight, format);
    const int pixelBytes = BytesPerPixelForFormat(format);
    // Holds one halved slice and is overwritten for each z, so it has to be filled before the
    // averaging loop reads it.
    uint8_t* scratch = static_cast<uint8_t*>(
        KAVRI_MALLOC(kMemTempAlloc, static_cast<size_t>(nextWidth * nextHeight + 1) * pixelBytes));
    ImageReference scratchView(nextWidth, nextHeight, RowBytesForFormat(nextWidth, format), format, scratch);
    for (int z = 0; z < nextDepth; ++z)
    {
        uint8_t* target = destination + static_cast<intptr_t>(z) * nextSlice;
        ImageReference targetView(nextWidth, nextHeight, RowBytesForFormat(nextWidth, format), format, target);
        // A depth of 5 gives a next depth of 2: slices 0 and 1 make the first, 2 and 3 the second,
        // and slice 4 is dropped. The clamp matters only for a depth of 1, where both indices
        // become 0.
        const int first = std::min(2 * z, depth - 1);
        const int second = std::min(2 * z + 1, depth - 1);
        ImageReference firstView(width, height, RowBytesForFormat(width, format), format,
                                 source + static_cast<intptr_t>(first) * sourceSlice);
        ImageReference secondView(width, height, RowBytesForFormat(width, format), format,
                                  source + static_cast<intptr_t>(second) * sourceSlice);
        targetView.BlitImage(firstView, kImageBlitBilinear);
        scratchView.BlitImage(secondView, kImageBlitBilinear);
        for (int i = 0; i < nextSlice; ++i)
            target[i] = static_cast<uint8_t>((target[i] + scratch[i]) / 2);
    }
    KAVRI_FREE(kMemTempAlloc, scratch);
}
} // namespace

void CreateMipMap(uint8_t* data, int width, int height, int depth, int format)
{
    if (data == nullptr || !IsPixelCarryingTextureFormat(format))
        return;
    const int levels = CalculateMipMapCount3D(width, height, depth);
    uint8_t* level = data;
    // The count includes level 0, which is already there, so the loop runs one time fewer. Sides
    // halve rounding down and stop at 1: 8 x 2 goes to 4 x 1, 2 x 1 and 1 x 1.
    for (int i = 0; i + 1 < levels; ++i)
    {
        const int nextWidth = std::max(width / 2, 1);
        const int nextHeight = std::max(height / 2, 1);
        const int nextDepth = std::max(depth / 2, 1);
        // The next level starts right after all slices of this one; a depth of 0 counts as one
        // slice, so that the pointer still moves on.
        uint8_t* next = level + static_cast<intptr_t>(CalculateImageSize(width, height, format)) * std::max(depth, 1);
        if (depth < 2)
        {
            ImageReference source(width, height, RowBytesForFormat(width, format), format, level);
            ImageReference target(nextWidth, nextHeight, RowBytesForFormat(nextWidth, format), format, next);
            target.BlitImage(source, kImageBlitBilinear);
        }
        else
            HalveVolumeLevel(level, width, height, depth, next, format);
        level = next;
        width = nextWidth;
        height = nextHeight;
        depth = nextDepth;
    }
}

void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // Used sizes equal to the full ones pass and leave the fill loops without work, while 0 is
    // refused because there would be no last column or row to repeat.
    if (!image.HasPixels() || usedWidth < 1 || usedHeight < 1 || usedWidth > width || usedHeight > height)
        return;
    const int pixelBytes = BytesPerPixelForFormat(image.GetFormat());
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* last = row + static_cast<intptr_t>(usedWidth - 1) * pixelBytes;
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + static_cast<intptr_t>(x) * pixelBytes, last, pixelBytes);
    }
    // This row was already widened to the full width above, so copying it whole also fills the
    // corner: in an 8 x 8 image with 5 x 5 used, pixel (7, 7) gets pixel (4, 4).
    const uint8_t* lastRow = image.GetRowPtr(usedHeight - 1);
    for (int y = usedHeight; y < height; ++y)
        std::memcpy(image.GetRowPtr(y), lastRow, static_cast<size_t>(width) * pixelBytes);
}

void CopyCompressedImageBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                               uint8_t* destination, int destinationWidth, int destinationHeight, bool zeroFill)
{
    const size_t blockBytes = BlockBytesForFormat(format);
    // Sizes are counted in 4 x 4 blocks, rounded up: a DXT1 image 10 pixels wide has 3 blocks, or
    // 24 bytes, per row.
    const size_t sourceRow = blockBytes * ((sourceWidth + 3) / 4);
    const size_t destinationRow = blockBytes * ((destinationWidth + 3) / 4);
    const int sourceRows = (sourceHeight + 3) / 4;
    const int destinationRows = (destinationHeight + 3) / 4;
    // The smaller size wins in both directions, so a smaller destination takes the top-left blocks
    // and is not overrun.
    const size_t copied = std::min(sourceRow, destinationRow);
    const int rows = std::min(sourceRows, destinationRows);
    for (int row = 0; row < rows; ++row)
    {
        uint8_t* target = destination + row * destinationRow;
        std::memcpy(target, source + row * sourceRow, copied);
        if (zeroFill)
            std::memset(target + copied, 0, destinationRow - copied);
    }
    if (zeroFill)
        for (int row = rows; row < destinationRows; ++row)
            std::memset(destination + row * destinationRow, 0, destinationRow);
}

int ExpandDXT1BlocksToDXT5(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth)
{
    const int pitch = ((destinationWidth + 3) / 4) * 16;
    const int blocksAcross = (width + 3) / 4;
    const int blocksDown = (height + 3) / 4;
    for (int row = 0; row < blocksDown; ++row)
    {
        uint8_t* target = destination + static_cast<intptr_t>(row) * pitch;
        // The source is tightly packed, so its pointer simply runs on from row to row, while each
        // destination row starts at its own pitch. destinationWidth must cover width, or the rows
        // would overwrite one another.
        for (int block = 0; block < blocksAcross; ++block, source += 8, target += 16)
        {
            // Eight bytes of 0xFF set both alpha endpoints to 255 and each 3-bit index to 7, which
            // DXT5 reads as 255 when the first endpoint is not greater than the second.
            std::memset(target, 0xFF, 8);
            std::memcpy(target + 8, source, 8);
        }
    }
    return pitch;
}

void SwapFloatRGBAToARGB(uint8_t* data, int byteCount)
{
    if (byteCount <= 0)
        return;
    // Rounds up to whole pixels: 20 bytes count as 2 pixels and 32 bytes are touched, so the
    // buffer has to hold the last pixel in full.
    const int pixels = (byteCount - 1) / 16 + 1;
    for (int i = 0; i < pixels; ++i)
    {
        uint32_t words[4];
        std::memcpy(words, data + 16 * i, sizeof(words));
        const uint32_t swapped[4] = {words[3], words[0], words[1], words[2]};
        std::memcpy(data + 16 * i, swapped, sizeof(swapped));
    }
}

void DecodeRGBMToDoubleLDR(int width, int height, uint8_t* data, int rowBytes, const PixelFormat& format, int scale)
{
    if (data == nullptr || format.bits != 32 || format.type != kPixelFormatInteger)
        return;
    const uint32_t alphaMask = format.masks[3];
    const int alphaShift = alphaMask != 0 ? LowestBit(alphaMask) : 0;
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = data + static_cast<intptr_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x)
        {
            uint32_t word = 0;
            std::memcpy(&word, row + 4 * x, sizeof(word));
            const uint32_t multiplier = scale * ((word & alphaMask) >> alphaShift);
            uint32_t decoded = alphaMask;
            for (int c = 0; c < 3; ++c)
            {
                const uint32_t mask = format.masks[c];
                if (mask == 0)
                    continue;
                const int shift = LowestBit(mask);
                // Dividing by 510 takes out 255 for the alpha and 2 for the half intensity. With
                // scale 5 and alpha 102 the multiplier is 510, so a channel of 100 stays 100; with
                // alpha 255 it is 1275, and a channel of 200 gives 500, held at 255.
                const uint32_t value = std::min<uint32_t>(255, multiplier * ((word & mask) >> shift) / 510);
                decoded |= (value << shift) & mask;
            }
            std::memcpy(row + 4 * x, &decoded, sizeof(decoded));
        }
    }
}

void ConvertFloatsToHalfs(int count, const float* floats, uint16_t* halfs)
{
    for (int i = 0; i < count; ++i)
        halfs[i] = FloatToHalf(floats[i]);
}

Vector4f GetTextureDecodeValues(int usageMode, bool linear, float intensity)
{
    switch (usageMode)
    {
        case 0: return Vector4f(linear ? GammaToLinearSpace(intensity) : intensity, 0.01f, 0.0f, 0.0f);
        case 1:
        case 7: return Vector4f(intensity * 2.0f, 0.01f, 0.0f, 0.0f);
        case 2:
        case 5:
            // With linear set, the factor 5 is raised to the power 2.2 as well (about 34.5), and
            // 2.2 replaces 1 as the second component.
            if (linear)
                return Vector4f(GammaToLinearSpace(intensity) * std::pow(5.0f, 2.2f), 2.2f, 0.0f, 0.0f);
            return Vector4f(intensity * 5.0f, 1.0f, 0.0f, 0.0f);
        case 4: return Vector4f(2.0f, 0.01f, -1.0f, 0.0f);
        default: return Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
    }
}

// The sign extension limits the area to less than 2^27: 16384 x 8191 passes, while 16384 x 8192
// sets the sign bit and comes back negative. An area of 0 passes, so callers have to deal with
// empty images themselves.
bool IsImageAreaAllowed(uint32_t width, uint32_t height)
{
    if (width >= 0xFFFFFFFDu || height >= 0xFFFFFFFDu)
        return false;
    // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass.
    const uint64_t area = static_cast<uint64_t>(width) * height;
    if (area > 0xFFFFFFFFu)
        return false;
    // Sign-extended from 28 bits, the area must come back unchanged.
    const int32_t extended = static_cast<int32_t>(static_cast<uint32_t>(area) << 4) >> 4;
    return static_cast<uint32_t>(extended) == area;
}
