/*
 * Answers questions about texture formats by number and computes image and mip chain sizes. Most
 * predicates are tests on ranges of format values, so a new format has to be entered in several
 * functions at once, along with the bytes-per-pixel table. CalculateImageSize64 is the base of the
 * size functions and reports bad input as -1; the int versions built on it turn both bad input and
 * overflow into 0. The last part rounds texture sizes to what the device allows and snaps floats
 * to whole numbers.
 */
#include "Runtime/Textures/TextureFormat.h"
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Bytes per pixel of the uncompressed formats, indexed by format; compressed and unassigned
// values hold 0.
constexpr int kBytesPerPixel[kTexFormatCount] = {0,  1, 2, 3, 4, 4, 16, 2, 3, 2,  // 0-9
                                                 0,  0, 0, 2, 4, 2, 4,  8, 4, 8,  // 10-19
                                                 16, 2, 0, 0, 0, 0, 0,  0, 0, 0,  // 20-29
                                                 0,  0, 0, 0, 0, 0, 0,  0, 0, 0,  // 30-39
                                                 0,  0, 0, 0, 0, 0, 0,  0, 0, 0,  // 40-49
                                                 0,  0, 0, 0, 0, 0, 0,  0, 0, 0}; // 50-59

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// Rounds both sides up to whole blocks: 5 x 5 texels in 4 x 4 blocks of 8 bytes take 2 * 2 * 8 =
// 32 bytes. A side of zero gives zero.
int64_t BlockImageSize(int64_t width, int64_t height, int footprint, int blockBytes)
{
    return ((width + footprint - 1) / footprint) * ((height + footprint - 1) / footprint) * blockBytes;
}

// The minimum-size formats count bits, not whole blocks: a 6 x 6 ETC image is 18 bytes.
int64_t MinimumSizeImageSize(int64_t width, int64_t height, int minWidth, int minHeight, int bitsPerTexel)
{
    // Small images are charged for the minimum size: 1 x 1 with a 16 x 8 minimum at 2 bits takes
    // 256 bits, or 32 bytes.
    return (std::max<int64_t>(width, minWidth) * std::max<int64_t>(height, minHeight) * bitsPerTexel + 7) / 8;
}

// Despite the name, a value too large for int becomes 0 and not the maximum, so that callers see
// no size at all.
int64_t ClampToInt(int64_t value) { return value > std::numeric_limits<int32_t>::max() ? 0 : value; }
} // namespace

int BytesPerPixelForFormat(int format)
{
    if (format == kTexFormatBGRA32)
        return 4;
    // The validity test also keeps the index inside the table. Compressed formats are valid but
    // hold 0 there.
    return IsValidTextureFormat(format) ? kBytesPerPixel[format] : 0;
}

int RowBytesForFormat(int width, int format)
{
    // The result is 0 for compressed formats too, not only for rows too long for int.
    return static_cast<int>(ClampToInt(static_cast<int64_t>(width) * BytesPerPixelForFormat(format)));
}

bool IsValidTextureFormat(int format)
{
    return InRange(format, 1, 22) || InRange(format, 30, 36) || InRange(format, 41, 59);
}

bool IsCompressedTextureFormat(int format)
{
    return InRange(format, 10, 12) || InRange(format, 30, 36) || InRange(format, 41, 59);
}

bool IsATCTextureFormat(int format) { return format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8; }

bool CanDecompressTextureFormat(int format)
{
    return InRange(format, 10, 12) || InRange(format, 45, 47) || InRange(format, 48, 59);
}

int ASTCBlockSizeForFormat(int format)
{
    static const int kSides[] = {4, 5, 6, 8, 10, 12};
    // Two runs of six formats share the footprints in the same order: 51 and 57 both give index 3,
    // a side of 8. All other formats give 0, which callers can use as a test.
    return InRange(format, 48, 59) ? kSides[(format - 48) % 6] : 0;
}

bool HasAlphaTextureFormat(int format)
{
    switch (format)
    {
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
        case 9:
        case 11:
        case 12:
        case 13:
        case 14:
        case 17:
        case 20:
        case 31:
        case 33:
        case 36:
        case 46:
        case 47: return true;
        // The second ASTC run has alpha; 48 to 53 have the same footprints but answer false.
        default: return InRange(format, 54, 59);
    }
}

bool IsHalfFloatTextureFormat(int format) { return InRange(format, 15, 17); }

bool IsFloatTextureFormat(int format) { return format == kTexFormatARGBFloat || InRange(format, 18, 20); }

bool IsDepthRenderTextureFormat(int renderTextureFormat)
{
    // The argument is a render texture format, numbered separately from the texture formats that
    // the other functions take.
    return renderTextureFormat == 1 || renderTextureFormat == 3;
}

int TextureSizeAlignmentForFormat(int format)
{
    // PVRTC (30 to 33) and ASTC get 1 here although they are compressed;
    // TextureSizeMultipleForFormat adds the larger PVRTC multiples.
    return InRange(format, 10, 12) || InRange(format, 34, 36) || InRange(format, 41, 47) ? 4 : 1;
}

int TextureSizeMultipleForFormat(int format)
{
    if (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2)
        return 16;
    if (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
        return 8;
    return TextureSizeAlignmentForFormat(format);
}

int TextureDataPaddingForFormat(int format)
{
    return IsCompressedTextureFormat(format) ? 0 : BytesPerPixelForFormat(format);
}

int64_t CalculateImageSize64(int width, int height, int format)
{
    // Invalid input gives -1, which keeps it apart from an empty image of size 0.
    if (width < 0 || height < 0 || !IsValidTextureFormat(format))
        return -1;
    const int64_t w = width;
    const int64_t h = height;
    // Formats with the same block layout share a line, with or without alpha. In format 53, a 100
    // x 50 image takes 9 * 5 blocks of 16 bytes, 720 in all.
    switch (format)
    {
        case 10:
        case 35: return BlockImageSize(w, h, 4, 8);
        case 11:
        case 12:
        case 36:
        case 48:
        case 54: return BlockImageSize(w, h, 4, 16);
        case 49:
        case 55: return BlockImageSize(w, h, 5, 16);
        case 50:
        case 56: return BlockImageSize(w, h, 6, 16);
        case 51:
        case 57: return BlockImageSize(w, h, 8, 16);
        case 52:
        case 58: return BlockImageSize(w, h, 10, 16);
        case 53:
        case 59: return BlockImageSize(w, h, 12, 16);
        case 30:
        case 31: return MinimumSizeImageSize(w, h, 16, 8, 2);
        case 32:
        case 33: return MinimumSizeImageSize(w, h, 8, 8, 4);
        case 34:
        case 41:
        case 42:
        case 45:
        case 46: return MinimumSizeImageSize(w, h, 4, 4, 4);
        case 43:
        case 44:
        case 47: return MinimumSizeImageSize(w, h, 4, 4, 8);
        case 21: return w * h * 2;
        default: return w * BytesPerPixelForFormat(format) * h;
    }
}

bool IsImageSizeRepresentable(int width, int height, int format)
{
    const int64_t size = CalculateImageSize64(width, height, format);
    return size >= 0 && size <= std::numeric_limits<int32_t>::max();
}

int CalculateImageSize(int width, int height, int format)
{
    const int64_t size = CalculateImageSize64(width, height, format);
    // A result of 0 can mean an empty image, bad input or overflow; IsImageSizeRepresentable tells
    // a usable size from the last two.
    return size < 0 ? 0 : static_cast<int>(ClampToInt(size));
}

int CalculateMipMapOffset(int width, int height, int format, int level)
{
    if (width <= 0 || height <= 0 || level < 1)
        return 0;
    int64_t offset = 0;
    // Adds up the levels before the requested one: for 8 x 8 DXT1, level 2 starts at 32 + 8 = 40.
    // The limit of 32 keeps the shifts within the width of int, and sides stop at 1 texel.
    for (int i = 0; i < level && i < 32; ++i)
    {
        const int64_t size = CalculateImageSize64(std::max(width >> i, 1), std::max(height >> i, 1), format);
        if (size < 0)
            return 0;
        offset += size;
    }
    return static_cast<int>(ClampToInt(offset));
}

int CalculateImageMipMapSize(int width, int height, int format)
{
    // The offset just past the last level is the size of the whole chain: 4 x 4 at 4 bytes per
    // pixel gives 64 + 16 + 4 = 84.
    return CalculateMipMapOffset(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    // The largest side decides the count, one level for each halving down to 1: 256 x 64 x 1 has
    // highest bit 8 and so 9 levels. If all sides are zero, the count is 0.
    const int highest = std::max({HighestBit(static_cast<uint32_t>(width)), HighestBit(static_cast<uint32_t>(height)),
                                  HighestBit(static_cast<uint32_t>(depth))});
    return highest + 1;
}

int HighestBit(uint32_t value) { return static_cast<int>(std::bit_width(value)) - 1; }

// countr_zero would give 32 for zero, so that case is answered with -1, matching HighestBit.
int LowestBit(uint32_t value) { return value == 0 ? -1 : std::countr_zero(value); }

bool IsNPOTTextureAllowed(bool hasMipMaps)
{
    const int npot = GetGraphicsCaps().npot;
    // A capability of 1 allows such sizes only without mip maps, 2 allows them in both cases.
    return hasMipMaps ? npot == 2 : (npot == 1 || npot == 2);
}

int GetNextAllowedTextureSize(int format, int size, bool hasMipMaps)
{
    // A size too large to round stays as it is: no texture of that size can be made anyway.
    const int64_t alignment = TextureSizeAlignmentForFormat(format);
    // Aligns first: 130 becomes 132 for a 4 texel format, and then 256 if the device needs powers
    // of two. The sum is 64-bit, so sizes near the int limit do not wrap.
    const int64_t aligned = (static_cast<int64_t>(size) + alignment - 1) / alignment * alignment;
    if (aligned > std::numeric_limits<int32_t>::max())
        return size;
    // Zero and negative sizes leave here, before the cast to unsigned would turn a negative one
    // into a huge value.
    if (IsNPOTTextureAllowed(hasMipMaps) || aligned <= 0)
        return static_cast<int>(aligned);
    const uint64_t rounded = std::bit_ceil(static_cast<uint64_t>(aligned));
    return rounded > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? static_cast<int>(aligned)
                                                                                : static_cast<int>(rounded);
}

float SnapFloatToNearInteger(float x)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof(bits));
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127;
    // From 2^23 on a float has no fraction bits, so there is nothing to snap. Infinity and NaN
    // have the highest exponent and leave here too, before the cast to int, which could not hold
    // them.
    if (exponent >= 24)
        return x;
    if (exponent <= -24)
        return 0.0f;
    const float whole = static_cast<float>(static_cast<int>(x));
    const float fraction = x - whole;
    // For positive values, a fraction within about 0.00001 of a whole number is dropped or rounded
    // up: 2.000005 gives 2, 2.999995 gives 3, and 2.5 stays.
    if (fraction < 0.00001f)
        return whole;
    if (static_cast<double>(fraction) > 0.9999899864196777)
        return whole + 1.0f;
    return x;
}
