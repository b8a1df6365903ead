/*
 * Turns block-compressed texels into 32-bit colours. DecompressTextureBlocks dispatches on the
 * format: ETC2, PVRTC and ASTC images go whole to their own decoders, while the DXT and ATC
 * formats share a loop that walks the source block by block and writes 4 x 4 texels at a time. In
 * 16-byte blocks the colour half is decoded before the alpha half, since the alpha decoders here
 * overwrite only the alpha channel. The helpers keep no state and check no sizes, so source and
 * destination must hold whole blocks.
 */
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/BlockCompression.h"
#include "Runtime/Textures/MobileBlockDecoders.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "External/ASTC/ASTCCodec.h"

namespace
{
// Assembled from bytes, so the result does not depend on the host's byte order or on alignment.
uint16_t LoadLittle16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// Bit replication of a 5:6:5 word; 8-bit arithmetic, as the hardware does it.
ColorRGBA32 ExpandEndpoint(uint16_t w)
{
    // The top bits of each channel are repeated in its low bits, so that full intensity reaches
    // 255; the casts drop neighbouring channels' bits. 0x8410 holds 16, 32, 16 and expands to 132,
    // 130, 132.
    return ColorRGBA32(static_cast<uint8_t>(((w >> 11) << 3) | (w >> 13)),
                       static_cast<uint8_t>(((w >> 5) << 2) | ((w >> 9) & 3)),
                       static_cast<uint8_t>((w << 3) | ((w >> 2) & 7)), 255);
}

ColorRGBA32 Mix(const ColorRGBA32& a, const ColorRGBA32& b, int weightA, int weightB, int divisor)
{
    // The division truncates. Mixing 255 and 0 with weights 2 and 1 over 3 gives 170, with weights
    // 1 and 2 it gives 85.
    return ColorRGBA32(static_cast<uint8_t>((weightA * a.r + weightB * b.r) / divisor),
                       static_cast<uint8_t>((weightA * a.g + weightB * b.g) / divisor),
                       static_cast<uint8_t>((weightA * a.b + weightB * b.b) / divisor), 255);
}

// Writes the 4 x 4 colours of an 8-byte colour block; alpha 255, or 0 for the transparent
// entry of the three-colour palette.
void DecodeColorBlock(const uint8_t* block, ColorRGBA32* out, int pitch)
{
    const uint16_t c0 = LoadLittle16(block);
    const uint16_t c1 = LoadLittle16(block + 2);
    ColorRGBA32 palette[4] = {ExpandEndpoint(c0), ExpandEndpoint(c1)};
    // The order of the endpoints selects the palette: a larger first word means four opaque
    // colours, otherwise (equal words included) there are three and a transparent black. The raw
    // words are compared, not the expanded colours.
    if (c1 < c0)
    {
        palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
        palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
    }
    else
    {
        palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
        palette[3] = ColorRGBA32(0, 0, 0, 0);
    }
    for (int row = 0; row < 4; ++row)
    {
        // One byte per row, with the leftmost texel in the lowest two bits: 0xE4 picks entries 0,
        // 1, 2, 3 from left to right.
        const uint8_t indices = block[4 + row];
        for (int column = 0; column < 4; ++column)
            out[row * pitch + column] = palette[(indices >> (2 * column)) & 3];
    }
}

// Each texel has its own 4-bit alpha, and a row fills one 16-bit word. Multiplying by 17 stretches
// 0 to 15 over 0 to 255: 8 becomes 136 and 15 becomes 255. Colours are left as they are.
void DecodeExplicitAlphaBlock(const uint8_t* block, ColorRGBA32* out, int pitch)
{
    for (int row = 0; row < 4; ++row)
    {
        const uint16_t word = LoadLittle16(block + 2 * row);
        for (int column = 0; column < 4; ++column)
            out[row * pitch + column].a = static_cast<uint8_t>(((word >> (4 * column)) & 0xF) * 17);
    }
}

void DecodeInterpolatedAlphaBlock(const uint8_t* block, ColorRGBA32* out, int pitch)
{
    const int a0 = block[0];
    const int a1 = block[1];
    int palette[8] = {a0, a1};
    // With the larger value first, six steps lie between the two: 255 and 0 give 219 for entry 2
    // and 36 for entry 7. Otherwise there are four steps, and the last two entries are fixed at 0
    // and 255. The added 3 and 2 round to nearest.
    if (a1 < a0)
    {
        for (int i = 1; i <= 6; ++i)
            palette[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    }
    else
    {
        for (int i = 1; i <= 4; ++i)
            palette[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    // Two groups of three bytes, each holding the 3-bit indices of two rows.
    for (int half = 0; half < 2; ++half)
    {
        const uint8_t* bytes = block + 2 + 3 * half;
        const uint32_t bits = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
        for (int texel = 0; texel < 8; ++texel)
        {
            // Texel 5 of the second group uses bits 15 to 17 and lands in row 2 + 1 = 3, column 1.
            const int row = 2 * half + texel / 4;
            out[row * pitch + texel % 4].a = static_cast<uint8_t>(palette[(bits >> (3 * texel)) & 7]);
        }
    }
}
} // namespace

bool DecompressTextureBlocks(int format, int width, int height, const uint8_t* source, int destinationWidth,
                             int destinationHeight, ColorRGBA32* destination)
{
    switch (format)
    {
        case kTexFormatETC2_RGB:
            DecodeETC2RGBImage(destination, source, width, height, destinationWidth, destinationHeight);
            return true;
        case kTexFormatETC2_RGBA1:
            DecodeETC2RGBA1Image(destination, source, width, height, destinationWidth, destinationHeight);
            return true;
        case kTexFormatETC2_RGBA8:
            DecodeETC2RGBA8Image(destination, source, width, height, destinationWidth, destinationHeight);
            return true;
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2: return DecodePVRTCImage(source, width, height, true, destinationWidth, destination);
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4:
            return DecodePVRTCImage(source, width, height, false, destinationWidth, destination);
        default: break;
    }
    // The footprint is 0 for anything but ASTC, so it also serves as the test for the format.
    if (const int footprint = ASTCBlockSizeForFormat(format))
    {
        if (width < 1 || height < 1 || destinationWidth < width || destinationHeight < height)
            return false;
        // The data's size is what the image's blocks take: the callers hold whole levels.
        std::string error;
        // The row pitch is passed in bytes, four for each destination pixel.
        if (ASTC::Decode(source, ASTC::CompressedSize(width, height, footprint, footprint), width, height, footprint,
                         footprint, reinterpret_cast<uint8_t*>(destination), size_t(destinationWidth) * 4, error))
            return true;
        ErrorString(error.c_str());
        return false;
    }
    const bool atc = format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8;
    if (format != kTexFormatDXT1 && format != kTexFormatDXT3 && format != kTexFormatDXT5 && !atc)
        return false;
    const int blockBytes = format == kTexFormatDXT1 || format == kTexFormatATC_RGB4 ? 8 : 16;
    // Partial blocks count as whole ones: a width of 10 takes 3 blocks and writes 12 pixels in
    // each row, which the destination must have room for. destinationHeight is not consulted on
    // this path.
    const int blocksAcross = (width + 3) / 4;
    const int blocksDown = (height + 3) / 4;
    for (int by = 0; by < blocksDown; ++by)
    {
        for (int bx = 0; bx < blocksAcross; ++bx, source += blockBytes)
        {
            // The offset is widened before multiplying, so that large images do not overflow int.
            // With 64 pixel rows, block (2, 1) starts at pixel 1 * 4 * 64 + 8 = 264.
            ColorRGBA32* out = destination + static_cast<intptr_t>(by) * 4 * destinationWidth + bx * 4;
            if (format == kTexFormatDXT1 || format == kTexFormatATC_RGB4)
            {
                atc ? DecodeATCColorBlock(source, out, destinationWidth)
                    : DecodeColorBlock(source, out, destinationWidth);
                continue;
            }
            // The alpha half comes first in the data but is decoded second: DecodeColorBlock
            // writes alpha as well and would wipe out the decoded values.
            atc ? DecodeATCColorBlock(source + 8, out, destinationWidth)
                : DecodeColorBlock(source + 8, out, destinationWidth);
            // ATC_RGBA8 takes the same interpolated alpha path as DXT5.
            if (format == kTexFormatDXT3)
                DecodeExplicitAlphaBlock(source, out, destinationWidth);
            else
                DecodeInterpolatedAlphaBlock(source, out, destinationWidth);
        }
    }
    return true;
}

bool DecompressTextureBlocksForLevel(int format, int width, int height, int mipLevel, const uint8_t* source,
                                     int destinationWidth, int destinationHeight, ColorRGBA32* destination)
{
    (void)mipLevel;
    return DecompressTextureBlocks(format, width, height, source, destinationWidth, destinationHeight, destination);
}
