/*
 * Computes the byte size of texture levels and rewrites levels that cannot be uploaded as they
 * are. Compressed levels are decoded block by block into RGBA32, while uncompressed ones are
 * unpacked to RGBA bytes through a table of channel masks and packed again into the destination
 * layout. On both paths RGBM is decoded in between, on the RGBA32 pixels, because the multiplier
 * sits in alpha. Nothing is kept between calls: the table is constant and results go into the
 * caller's buffers. A format that a path does not know yields false, or a size of 0.
 */
#include "Runtime/GfxDeviceGLCommon/TextureUploadConversion.h"
#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
// Covers more formats than kPackedLayouts: half and float formats have a size here but no
// conversion. The 0 for other formats carries through to a level size of 0.
int BytesPerPixel(int format)
{
    switch (format)
    {
        case kTexFormatAlpha8: return 1;
        case kTexFormatARGB4444:
        case kTexFormatRGB565:
        case kTexFormatR16:
        case kTexFormatRGBA4444:
        case kTexFormatRHalf: return 2;
        case kTexFormatRGB24:
        case kTexFormatBGR24: return 3;
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatBGRA32:
        case kTexFormatRGHalf:
        case kTexFormatRFloat: return 4;
        case kTexFormatRGBAHalf:
        case kTexFormatRGFloat: return 8;
        case kTexFormatARGBFloat:
        case kTexFormatRGBAFloat: return 16;
        default: return 0;
    }
}

// An uncompressed layout of 8 to 32 bits a pixel, read as a little-endian word: each channel's
// mask (red, green, blue, alpha; 0 for a channel the layout lacks).
struct PackedLayout
{
    int format;
    int bytes;
    // Each mask must be one unbroken run of bits, because shifting it down to bit 0 has to give
    // the channel's largest value.
    uint32_t masks[4];
};
// The first byte in memory is the lowest of the word, so ARGB32, stored as A, R, G, B, has its
// alpha mask in the low byte. R16 is listed as an alpha channel: its value unpacks into alpha and
// its colour reads 0.
const PackedLayout kPackedLayouts[] = {
    {kTexFormatAlpha8, 1, {0, 0, 0, 0xFF}},
    {kTexFormatARGB4444, 2, {0x0F00, 0x00F0, 0x000F, 0xF000}},
    {kTexFormatRGB24, 3, {0x0000FF, 0x00FF00, 0xFF0000, 0}},
    {kTexFormatRGBA32, 4, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}},
    {kTexFormatARGB32, 4, {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}},
    {kTexFormatRGB565, 2, {0xF800, 0x07E0, 0x001F, 0}},
    {kTexFormatBGR24, 3, {0xFF0000, 0x00FF00, 0x0000FF, 0}},
    {kTexFormatR16, 2, {0, 0, 0, 0xFFFF}},
    {kTexFormatRGBA4444, 2, {0xF000, 0x0F00, 0x00F0, 0x000F}},
    {kTexFormatBGRA32, 4, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
};

const PackedLayout* FindPackedLayout(int format)
{
    for (const PackedLayout& layout : kPackedLayouts)
        if (layout.format == format)
            return &layout;
    return nullptr;
}

// The mask must not be 0, or the loop finds no bit to stop at; both callers skip empty masks
// first. For 0x07E0 the result is 5.
int LowestSetBit(uint32_t mask)
{
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    return shift;
}

// A layout's pixel as RGBA bytes, sampled as the device samples the layout itself: a missing
// colour channel reads 0 (alpha formats), a missing alpha 255.
void UnpackPixel(const PackedLayout& layout, const uint8_t* in, uint8_t* rgba)
{
    // Zeroed first because the copy fills only the layout's one to four bytes. Those land in the
    // low end of the word on a little-endian host, where the masks expect them.
    uint32_t word = 0;
    memcpy(&word, in, size_t(layout.bytes));
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t mask = layout.masks[c];
        if (mask == 0)
        {
            rgba[c] = c == 3 ? 255 : 0;
            continue;
        }
        const uint32_t max = mask >> LowestSetBit(mask);
        // Adding max / 2 rounds to nearest: a 5-bit 2 gives (2 x 255 + 15) / 31 = 16.
        rgba[c] = uint8_t((((word & mask) >> LowestSetBit(mask)) * 255u + max / 2) / max);
    }
}

void PackPixel(const PackedLayout& layout, const uint8_t* rgba, uint8_t* out)
{
    uint32_t word = 0;
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t mask = layout.masks[c];
        if (mask == 0)
            continue;
        const uint32_t max = mask >> LowestSetBit(mask);
        // The rounded inverse of UnpackPixel: 20 in a 5-bit channel gives (20 x 31 + 127) / 255 =
        // 2. Channels the layout lacks are dropped.
        word |= ((rgba[c] * max + 127u) / 255u) << LowestSetBit(mask);
    }
    memcpy(out, &word, size_t(layout.bytes));
}

void Expand565(uint16_t value, uint8_t (&out)[4])
{
    const int r = (value >> 11) & 31, g = (value >> 5) & 63, b = value & 31;
    // The top bits are repeated in the low ones so that the full range is reached: 31 becomes 248
    // | 7 = 255, and 0 stays 0.
    out[0] = uint8_t((r << 3) | (r >> 2));
    out[1] = uint8_t((g << 2) | (g >> 4));
    out[2] = uint8_t((b << 3) | (b >> 2));
    out[3] = 255;
}

// The colour half of a DXT block: two 565 end points and 2-bit indices. DXT1 blocks whose
// first end point is not greater have three colours and transparent black.
void DecodeColorBlock(const uint8_t* block, bool allowTransparent, uint8_t (&pixels)[16][4])
{
    const uint16_t c0 = uint16_t(block[0] | (block[1] << 8));
    const uint16_t c1 = uint16_t(block[2] | (block[3] << 8));
    uint8_t palette[4][4];
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    for (int channel = 0; channel < 3; ++channel)
    {
        const int a = palette[0][channel], b = palette[1][channel];
        // The raw 565 values are compared, not the expanded colours. DXT3 and DXT5 pass
        // allowTransparent as false and so get four colours whatever the order of the end points.
        if (c0 > c1 || !allowTransparent)
        {
            palette[2][channel] = uint8_t((2 * a + b) / 3);
            palette[3][channel] = uint8_t((a + 2 * b) / 3);
        }
        else
        {
            palette[2][channel] = uint8_t((a + b) / 2);
            palette[3][channel] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = (c0 > c1 || !allowTransparent) ? 255 : 0;
    const uint32_t indices =
        uint32_t(block[4]) | (uint32_t(block[5]) << 8) | (uint32_t(block[6]) << 16) | (uint32_t(block[7]) << 24);
    // Pixel i takes the two bits at 2 x i, lowest first, so 0xE4 gives the first row indices 0, 1,
    // 2, 3.
    for (int i = 0; i < 16; ++i)
        memcpy(pixels[i], palette[(indices >> (2 * i)) & 3], 4);
}
}

bool IsGLCompressedTextureFormat(int format)
{
    return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
}

int GLTextureLevelSize(int format, int width, int height)
{
    if (IsGLCompressedTextureFormat(format))
    {
        // A partly covered block is stored whole: 5 x 5 pixels take 2 x 2 blocks, which is 64
        // bytes in DXT5.
        const int blocks = std::max(1, (width + 3) / 4) * std::max(1, (height + 3) / 4);
        return blocks * (format == kTexFormatDXT1 ? 8 : 16);
    }
    return width * height * BytesPerPixel(format);
}

int AdvanceMipLevelSize(int format, int& width, int& height)
{
    // Taken before the halving below overwrites the dimensions. At 1 x 1 the size stops shrinking,
    // so the caller has to count the levels itself.
    const int size = GLTextureLevelSize(format, width, height);
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
    return size;
}

void DecodeDXTBlock(int format, const uint8_t* block, uint8_t (&pixels)[16][4])
{
    if (format == kTexFormatDXT1)
    {
        DecodeColorBlock(block, true, pixels);
        return;
    }
    // The colour half is the second eight bytes. It must be decoded first, because it sets each
    // pixel's alpha to 255, which the alpha half then replaces.
    DecodeColorBlock(block + 8, false, pixels);
    if (format == kTexFormatDXT3)
    {
        for (int i = 0; i < 16; ++i)
        {
            // Two pixels share a byte, the even one in the low four bits. Multiplying by 17 maps
            // 15 to exactly 255.
            const int alpha = (block[i / 2] >> ((i & 1) * 4)) & 15;
            pixels[i][3] = uint8_t(alpha * 17);
        }
        return;
    }
    // DXT5: two alpha end points and 3-bit indices.
    const int a0 = block[0], a1 = block[1];
    int alphas[8] = {a0, a1};
    for (int i = 2; i < 8; ++i)
    {
        // The order of the end points picks the mode: six steps between them, or four steps plus
        // fixed 0 and 255. With 100 and 200, entry 2 is (4 x 100 + 200) / 5 = 120.
        if (a0 > a1)
            alphas[i] = ((8 - i) * a0 + (i - 1) * a1) / 7;
        else if (i < 6)
            alphas[i] = ((6 - i) * a0 + (i - 1) * a1) / 5;
        else
            alphas[i] = i == 6 ? 0 : 255;
    }
    // Sixteen 3-bit indices fill 48 bits and some straddle two bytes, so the six bytes are joined
    // before any is read.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        pixels[i][3] = uint8_t(alphas[(bits >> (3 * i)) & 7]);
}

bool PrepareTextureConversionBuffer(int width, int height, int sourceFormat, const uint8_t* source,
                                    std::vector<uint8_t>& buffer, int& outRowBytes, int usageMode)
{
    if (!IsGLCompressedTextureFormat(sourceFormat))
        return false;
    const int paddedWidth = std::max(width, 4);
    const int paddedHeight = std::max(height, 4);
    // This replaces the buffer's contents before the source is read, so the source must not point
    // into it. Rows are written at the real width, which leaves the padding for small levels as
    // zeros at the end.
    buffer.assign(size_t(paddedWidth) * size_t(paddedHeight) * 4, 0);
    outRowBytes = width * 4;
    const int blockBytes = sourceFormat == kTexFormatDXT1 ? 8 : 16;
    const int blocksWide = (paddedWidth + 3) / 4;
    const int blocksHigh = (paddedHeight + 3) / 4;
    uint8_t pixels[16][4];
    for (int by = 0; by < blocksHigh; ++by)
        for (int bx = 0; bx < blocksWide; ++bx)
        {
            // Blocks are read row by row without gaps, so the source must hold blocksWide x
            // blocksHigh of them.
            DecodeDXTBlock(sourceFormat, source + size_t(by * blocksWide + bx) * size_t(blockBytes), pixels);
            // Pixels of a block that overhang the level are dropped: at width 5 the second block
            // gives only its first column.
            for (int y = 0; y < 4 && by * 4 + y < height; ++y)
                for (int x = 0; x < 4 && bx * 4 + x < width; ++x)
                    memcpy(&buffer[(size_t(by * 4 + y) * size_t(width) + size_t(bx * 4 + x)) * 4], pixels[y * 4 + x],
                           4);
        }
    if (usageMode == kTextureUsageRGBM)
        DecodeRGBMToDoubleLDRInRGBA32(width, height, buffer.data(), outRowBytes, kRGBMRange);
    return true;
}

void DecodeRGBMToDoubleLDRInRGBA32(int width, int height, uint8_t* rgba32, int rowBytes, int range)
{
    for (int y = 0; y < height; ++y)
    {
        uint8_t* pixel = rgba32 + size_t(y) * size_t(rowBytes);
        for (int x = 0; x < width; ++x, pixel += 4)
        {
            // Alpha is read before it is overwritten with 255, so a second pass would lose the
            // multiplier. With alpha 255 and range 5, a channel of 100 becomes 1275 x 100 / 510 =
            // 250, and from 102 up it reaches 255, where the clamp prevents wrapping.
            const unsigned multiplier = unsigned(range) * pixel[3];
            for (int c = 0; c < 3; ++c)
                pixel[c] = uint8_t(std::min(255u, multiplier * pixel[c] / 510u));
            pixel[3] = 255;
        }
    }
}

bool CanConvertTextureFormatForUpload(int format) { return FindPackedLayout(format) != nullptr; }

bool ConvertTextureImageForDevice(const uint8_t* source, int sourceFormat, int width, int height, int destinationFormat,
                                  int usageMode, int colorSpace, std::vector<uint8_t>& destination, int& outRowBytes)
{
    if (usageMode == 0 && colorSpace != 2)
        return false;
    return ConvertPackedTextureImage(source, sourceFormat, width, height, destinationFormat, usageMode, destination,
                                     outRowBytes);
}

bool ConvertPackedTextureImage(const uint8_t* source, int sourceFormat, int width, int height, int destinationFormat,
                               int usageMode, std::vector<uint8_t>& destination, int& outRowBytes)
{
    const PackedLayout* from = FindPackedLayout(sourceFormat);
    const PackedLayout* to = FindPackedLayout(destinationFormat);
    // Checked before anything is written, and before a negative dimension could turn into a huge
    // size_t.
    if (from == nullptr || to == nullptr || width <= 0 || height <= 0)
        return false;
    const size_t pixels = size_t(width) * size_t(height);
    // The scratch copy keeps four channels even when neither format has alpha, since the RGBM
    // decode needs one; RGB24 gets 255 there.
    std::vector<uint8_t> rgba(pixels * 4);
    for (size_t i = 0; i < pixels; ++i)
        UnpackPixel(*from, source + i * size_t(from->bytes), &rgba[i * 4]);
    if (usageMode == kTextureUsageRGBM)
        DecodeRGBMToDoubleLDRInRGBA32(width, height, rgba.data(), width * 4, kRGBMRange);
    destination.resize(pixels * size_t(to->bytes));
    for (size_t i = 0; i < pixels; ++i)
        PackPixel(*to, &rgba[i * 4], &destination[i * size_t(to->bytes)]);
    // Rows carry no alignment padding: three RGB24 pixels make a row of 9 bytes.
    outRowBytes = width * to->bytes;
    return true;
}
