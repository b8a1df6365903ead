/*
 * Reads and writes pixels of raw texture data as colours: one at a time, blended from four
 * neighbours, or as a rectangle. Formats that can be decompressed are read by decoding just the
 * blocks under the requested area into a temporary buffer, the others by computing a pixel's
 * address and unpacking its bytes; writing covers uncompressed formats only. Single accesses wrap
 * or clamp their coordinates, whereas rectangles must lie inside the image and are checked before
 * the first pixel is stored. An unsupported format raises an error text, and reads then yield
 * white or false.
 */
#include "Runtime/Textures/ImagePixels.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
const char* const kUnsupportedReadFormat = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, "
                                           "Alpha8, RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char* const kUnsupportedWriteFormat =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// Returned by the single-pixel readers when they have no colour to give.
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Mode 0 repeats the image and any other mode clamps to its edge. A size of 0 gives 0 in both
// cases, which is not a valid pixel, so callers have to rule out empty images first.
int WrapCoordinate(int value, int size, int wrapMode)
{
    if (wrapMode != 0)
        return value < 0 ? 0 : (value >= size ? (size > 0 ? size - 1 : 0) : value);
    if (size == 0)
        return 0;
    int64_t wrapped = value; // 64 bits: the shift below overflows int near INT_MIN
    // Lifts a negative value to 0 or above, because % would keep its sign. For size 4, -1 becomes
    // 3, and -4 becomes 4, which the final remainder turns into 0.
    if (wrapped < 0)
        wrapped += (1 - wrapped / size) * size;
    return static_cast<int>(wrapped % size);
}

float ByteToFloat(uint8_t value) { return value / 255.0f; }

// Goes through memcpy because a pixel address need not be aligned for a 16-bit load.
uint16_t LoadU16(const uint8_t* pixel)
{
    uint16_t word = 0;
    std::memcpy(&word, pixel, sizeof(word));
    return word;
}

void StoreU16(uint8_t* pixel, uint16_t word) { std::memcpy(pixel, &word, sizeof(word)); }

// The 565 expansion repeats each field's top bits below it (8-bit arithmetic).
ColorRGBA32 Expand565(uint16_t w)
{
    // The cast to 8 bits cuts off neighbouring fields that were shifted above bit 7, so the first
    // terms need no mask. A red field of 16 gives 128 | 4 = 132, and 31 gives 248 | 7 = 255, so
    // full intensity stays full.
    const uint8_t red = static_cast<uint8_t>(((w >> 11) << 3) | (w >> 13));
    const uint8_t green = static_cast<uint8_t>(((w >> 5) << 2) | ((w >> 9) & 3));
    const uint8_t blue = static_cast<uint8_t>((w << 3) | ((w >> 2) & 7));
    return ColorRGBA32(red, green, blue, 255);
}

float ReadHalfAt(const uint8_t* pixel, int index) { return HalfToFloat(LoadU16(pixel + 2 * index)); }

float ReadFloatAt(const uint8_t* pixel, int index)
{
    float value = 0.0f;
    std::memcpy(&value, pixel + 4 * index, sizeof(value));
    return value;
}

// A low nibble reads as 17 v / 255, a high nibble as 16 v / 255.
float LowNibble(uint8_t byte) { return (byte & 0x0F) * 17 / 255.0f; }
float HighNibble(uint8_t byte) { return (byte & 0xF0) / 255.0f; }

// Reads one pixel of an uncompressed format; false for formats the readers do not handle.
bool ReadPixel(const uint8_t* pixel, int format, bool allow4444, ColorRGBAf& out)
{
    switch (format)
    {
        // The format stores no colour, so white is reported and only the alpha varies.
        case kTexFormatAlpha8: out = ColorRGBAf(1.0f, 1.0f, 1.0f, ByteToFloat(pixel[0])); return true;
        case kTexFormatRGB24:
            out = ColorRGBAf(ByteToFloat(pixel[0]), ByteToFloat(pixel[1]), ByteToFloat(pixel[2]), 1.0f);
            return true;
        case kTexFormatRGBA32: out = ColorRGBA32(pixel[0], pixel[1], pixel[2], pixel[3]).ToColorRGBAf(); return true;
        case kTexFormatARGB32: out = ColorRGBA32(pixel[1], pixel[2], pixel[3], pixel[0]).ToColorRGBAf(); return true;
        case kTexFormatBGRA32: out = ColorRGBA32(pixel[2], pixel[1], pixel[0], pixel[3]).ToColorRGBAf(); return true;
        case kTexFormatRGB565: out = Expand565(LoadU16(pixel)).ToColorRGBAf(); return true;
        case kTexFormatRGBAHalf:
            out = ColorRGBAf(ReadHalfAt(pixel, 0), ReadHalfAt(pixel, 1), ReadHalfAt(pixel, 2), ReadHalfAt(pixel, 3));
            return true;
        case kTexFormatRGBAFloat:
            out =
                ColorRGBAf(ReadFloatAt(pixel, 0), ReadFloatAt(pixel, 1), ReadFloatAt(pixel, 2), ReadFloatAt(pixel, 3));
            return true;
        default: break;
    }
    // The single-pixel functions pass true here and the rectangle functions false, so the 4444
    // formats work pixel by pixel but are refused for whole rectangles.
    if (!allow4444)
        return false;
    // The 16-bit word is stored low byte first, so pixel[1] holds its top two nibbles; this has to
    // match the shifts in WritePixel.
    const uint8_t low = pixel[0];
    const uint8_t high = pixel[1];
    if (format == kTexFormatARGB4444)
    {
        out = ColorRGBAf(LowNibble(high), HighNibble(low), LowNibble(low), HighNibble(high));
        return true;
    }
    if (format == kTexFormatRGBA4444)
    {
        out = ColorRGBAf(HighNibble(high), LowNibble(high), HighNibble(low), LowNibble(low));
        return true;
    }
    return false;
}

// Clamps before scaling, and fmax turns NaN into 0, so the result stays within 0..15 and cannot
// spill into the next field. 0.5 gives 7.5 + 0.5 = 8.
int ToNibble(float value) { return static_cast<int>(std::fmin(std::fmax(value, 0.0f), 1.0f) * 15.0f + 0.5f); }

int ToBits(float value, int maximum)
{
    // Rounds to the nearest step after the same clamping: 0.5 with a maximum of 31 is 15.5 and
    // becomes 16.
    return static_cast<int>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * static_cast<float>(maximum)));
}

void StoreHalves(uint8_t* pixel, const ColorRGBAf& c, int count)
{
    // count takes channels from the front, so 1 stores red alone and 2 stores red and green.
    // Nothing is clamped to 0..1 here, which lets HDR values through.
    const float channels[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < count; ++i)
        StoreU16(pixel + 2 * i, FloatToHalf(channels[i]));
}

void StoreFloats(uint8_t* pixel, const ColorRGBAf& c, int count)
{
    const float channels[4] = {c.r, c.g, c.b, c.a};
    std::memcpy(pixel, channels, sizeof(float) * count);
}

// Stores one pixel; false for formats the writers do not handle.
bool WritePixel(uint8_t* pixel, int format, bool allow4444, const ColorRGBAf& c)
{
    // Serves the byte formats only. The 565, 4444, half and float cases start again from c,
    // because going through 8 bits first would lose precision and range.
    const ColorRGBA32 bytes(c);
    switch (format)
    {
        case kTexFormatAlpha8: pixel[0] = bytes.a; return true;
        case kTexFormatRGB24:
            pixel[0] = bytes.r;
            pixel[1] = bytes.g;
            pixel[2] = bytes.b;
            return true;
        // Relies on ColorRGBA32 keeping its bytes in the order red, green, blue, alpha.
        case kTexFormatRGBA32: std::memcpy(pixel, &bytes, 4); return true;
        case kTexFormatARGB32:
            pixel[0] = bytes.a;
            pixel[1] = bytes.r;
            pixel[2] = bytes.g;
            pixel[3] = bytes.b;
            return true;
        case kTexFormatRGB565:
            StoreU16(pixel, static_cast<uint16_t>((ToBits(c.r, 31) << 11) | (ToBits(c.g, 63) << 5) | ToBits(c.b, 31)));
            return true;
        // One- and two-channel formats can be written although ReadPixel does not read them back,
        // while BGRA32 is readable but not writable. Keep this in mind when extending either
        // switch.
        case kTexFormatRHalf: StoreHalves(pixel, c, 1); return true;
        case kTexFormatRGHalf: StoreHalves(pixel, c, 2); return true;
        case kTexFormatRGBAHalf: StoreHalves(pixel, c, 4); return true;
        case kTexFormatRFloat: StoreFloats(pixel, c, 1); return true;
        case kTexFormatRGFloat: StoreFloats(pixel, c, 2); return true;
        case kTexFormatRGBAFloat: StoreFloats(pixel, c, 4); return true;
        default: break;
    }
    if (!allow4444)
        return false;
    if (format == kTexFormatARGB4444)
    {
        StoreU16(pixel, static_cast<uint16_t>((ToNibble(c.a) << 12) | (ToNibble(c.r) << 8) | (ToNibble(c.g) << 4) |
                                              ToNibble(c.b)));
        return true;
    }
    if (format == kTexFormatRGBA4444)
    {
        StoreU16(pixel, static_cast<uint16_t>((ToNibble(c.r) << 12) | (ToNibble(c.g) << 8) | (ToNibble(c.b) << 4) |
                                              ToNibble(c.a)));
        return true;
    }
    return false;
}

const uint8_t* PixelAddress(const uint8_t* data, int width, int format, int x, int y)
{
    // Assumes tightly packed rows and an uncompressed format, and checks no bounds, so coordinates
    // must be validated or wrapped beforehand. The offset is computed in pointer width so that
    // large images do not overflow int.
    return data + static_cast<intptr_t>(y) * RowBytesForFormat(width, format) +
           static_cast<intptr_t>(x) * BytesPerPixelForFormat(format);
}

// The shared rectangle checks of the readers; the last out-of-bounds message formatted wins.
bool CheckReadRectangle(int width, int height, int x, int y, int blockWidth, int blockHeight)
{
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The checks run in a fixed order and share one buffer. With x = -1, a block width of 10 and
    // an image width of 4, the text about -1 < 0 is replaced by the one about -1 + 10 > 4.
    char message[255] = {};
    bool outside = false;
    if (x < 0)
        outside = std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x) > 0;
    if (y < 0)
        outside = std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y) > 0;
    // Added in 64 bits, because a large x plus the block width could overflow int, turn negative
    // and pass the test.
    if (static_cast<int64_t>(x) + blockWidth > width)
        outside = std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x,
                                blockWidth, width) > 0;
    if (static_cast<int64_t>(y) + blockHeight > height)
        outside = std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y,
                                blockHeight, height) > 0;
    if (outside)
        ErrorString(message);
    return !outside;
}
// The side of the square blocks the decoder counts in: ASTC's own footprint, 4 for the others.
int DecodeFootprint(int format)
{
    const int astc = ASTCBlockSizeForFormat(format);
    return astc != 0 ? astc : 4;
}

// Decodes the blocks under the rectangle and hands each texel, row by row, to `store`.
template<typename Store>
bool ReadDecodedRectangle(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                          int blockHeight, Store store)
{
    // On failure nothing has been handed to store, so the caller's output is untouched and it may
    // still report an error or try another path.
    int decodedWidth = 0;
    int decodedHeight = 0;
    ColorRGBA32* decoded =
        DecompressImageRect(data, width, height, format, x, y, blockWidth, blockHeight, decodedWidth, decodedHeight);
    if (decoded == nullptr)
        return false;
    const int footprint = DecodeFootprint(format);
    // The decoded buffer starts at a block corner, not at (x, y), so the remainders skip the
    // leading texels. With 4 x 4 blocks and x = 6, reading starts at column 2 of the buffer. store
    // gets an index packed by blockWidth, without those margins.
    for (int row = 0; row < blockHeight; ++row)
        for (int column = 0; column < blockWidth; ++column)
            store(static_cast<intptr_t>(row) * blockWidth + column,
                  decoded[static_cast<intptr_t>(y % footprint + row) * decodedWidth + x % footprint + column]);
    KAVRI_FREE(kMemTempAlloc, decoded);
    return true;
}
} // namespace

// Returns a buffer that the caller owns and must release with KAVRI_FREE under kMemTempAlloc. The
// out sizes are those of the block-aligned area, usually larger than the request. On failure the
// result is null and both sizes are 0. The rectangle is not compared with the image size, so
// callers must do that first.
ColorRGBA32* DecompressImageRect(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                                 int blockHeight, int& outWidth, int& outHeight)
{
    outWidth = outHeight = 0;
    if (data == nullptr || !CanDecompressTextureFormat(format) || x < 0 || y < 0 || blockWidth < 1 || blockHeight < 1)
        return nullptr;
    const int f = DecodeFootprint(format);
    // Moves the start down and the end up to block borders. With f = 4, x = 6 and a width of 3, x0
    // is 4 and rectWidth is (6 + 3 - 4 + 3) / 4 * 4 = 8, covering columns 4 to 11.
    const int x0 = x - x % f;
    const int y0 = y - y % f;
    const int rectWidth = (x + blockWidth - x0 + f - 1) / f * f;
    const int rectHeight = (y + blockHeight - y0 + f - 1) / f * f;
    ColorRGBA32* buffer = static_cast<ColorRGBA32*>(
        KAVRI_MALLOC(kMemTempAlloc, static_cast<size_t>(rectWidth) * rectHeight * sizeof(ColorRGBA32)));
    // Blocks are found by counting them: the size functions round sizes below one block up.
    const intptr_t blockBytes = CalculateImageSize(f, f, format);
    // A partial block at the right edge counts as a whole one: a width of 10 with 4 x 4 blocks has
    // 3 across.
    const intptr_t blocksAcross = (std::max(width, f) + f - 1) / f;
    // Decodes one row of blocks at a time, because only blocks within a row are adjacent in data;
    // the next row of the rectangle lies blocksAcross blocks further on.
    for (int row = 0; row < rectHeight; row += f)
    {
        // For a width of 10, x0 = 4 and y0 = 4, the first strip starts at block 1 * 3 + 1 = 4.
        const uint8_t* blocks = data + ((y0 + row) / f * blocksAcross + x0 / f) * blockBytes;
        if (!DecompressTextureBlocks(format, rectWidth, f, blocks, rectWidth, f,
                                     buffer + static_cast<intptr_t>(row) * rectWidth))
        {
            KAVRI_FREE(kMemTempAlloc, buffer);
            return nullptr;
        }
    }
    outWidth = rectWidth;
    outHeight = rectHeight;
    return buffer;
}

ColorRGBAf GetImagePixel(const uint8_t* data, int width, int height, int format, int wrapMode, int x, int y)
{
    ColorRGBAf colour;
    // Tested before the data pointer, so an undecodable format is reported even for an image
    // without pixels, whereas missing data or an empty size gives white without an error.
    if (IsCompressedTextureFormat(format) && !CanDecompressTextureFormat(format))
    {
        ErrorString(kUnsupportedReadFormat);
        return kWhite;
    }
    if (data == nullptr || width <= 0 || height <= 0)
        return kWhite;
    // Wrapping has to come before both read paths, since neither of them checks bounds.
    x = WrapCoordinate(x, width, wrapMode);
    y = WrapCoordinate(y, height, wrapMode);
    // Decodes the whole block around the pixel for a single texel, so reading many pixels is far
    // cheaper through the rectangle functions.
    if (CanDecompressTextureFormat(format))
    {
        const auto store = [&colour](intptr_t, const ColorRGBA32& texel) { colour = texel.ToColorRGBAf(); };
        if (ReadDecodedRectangle(data, width, height, format, x, y, 1, 1, store))
            return colour;
        ErrorString(kUnsupportedReadFormat);
        return kWhite;
    }
    if (!ReadPixel(PixelAddress(data, width, format, x, y), format, true, colour))
    {
        ErrorString(kUnsupportedReadFormat);
        return kWhite;
    }
    return colour;
}

void SetImagePixel(ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& colour)
{
    const int format = image.GetFormat();
    if (image.GetImageData() == nullptr)
    {
        // Without pixel data there is nothing to write, and an error is raised only if the format
        // could not have been written anyway.
        if (IsCompressedTextureFormat(format) || !IsPixelCarryingTextureFormat(format))
            ErrorString(kUnsupportedWriteFormat);
        return;
    }
    x = WrapCoordinate(x, image.GetWidth(), wrapMode);
    y = WrapCoordinate(y, image.GetHeight(), wrapMode);
    // Takes the row address from the image, so its own pitch is respected, unlike PixelAddress,
    // which assumes packed rows.
    uint8_t* pixel = image.GetRowPtr(y) + static_cast<intptr_t>(x) * BytesPerPixelForFormat(format);
    if (!WritePixel(pixel, format, true, colour))
        ErrorString(kUnsupportedWriteFormat);
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, int format, int wrapMode, float u, float v)
{
    // Checked here as well, so that the error is raised once and not by each of the four reads
    // below.
    if (IsCompressedTextureFormat(format) && !CanDecompressTextureFormat(format))
    {
        ErrorString(kUnsupportedReadFormat);
        return kWhite;
    }
    // Far-off coordinates are held where they still convert to int (NaN goes to the upper end).
    const float kLimit = 1073741824.0f;
    const float fx = std::fmax(std::fmin(u * static_cast<float>(width), kLimit), -kLimit);
    const float fy = std::fmax(std::fmin(v * static_cast<float>(height), kLimit), -kLimit);
    // Rounds down, since a plain cast goes towards zero: -0.25 becomes -1 with a weight of 0.75
    // for the pixel after it. An exact -1.0 may land on -2 with a weight of 1, which blends to the
    // same colour.
    const int ix = fx >= 0.0f ? static_cast<int>(fx) : static_cast<int>(fx - 0.99999994f);
    const int iy = fy >= 0.0f ? static_cast<int>(fy) : static_cast<int>(fy - 0.99999994f);
    const float tx = fx - static_cast<float>(ix);
    const float ty = fy - static_cast<float>(iy);
    // Neighbours past an edge are resolved by the wrap mode. For u = 1 and a width of 4, ix is 4,
    // which reads column 0 when repeating and column 3 when clamping.
    const ColorRGBAf c00 = GetImagePixel(data, width, height, format, wrapMode, ix, iy);
    const ColorRGBAf c10 = GetImagePixel(data, width, height, format, wrapMode, ix + 1, iy);
    const ColorRGBAf c01 = GetImagePixel(data, width, height, format, wrapMode, ix, iy + 1);
    const ColorRGBAf c11 = GetImagePixel(data, width, height, format, wrapMode, ix + 1, iy + 1);
    return Lerp(Lerp(c00, c10, tx), Lerp(c01, c11, tx), ty);
}

bool GetImagePixels(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* out)
{
    if (!CheckReadRectangle(width, height, x, y, blockWidth, blockHeight))
        return false;
    if (CanDecompressTextureFormat(format))
    {
        const auto store = [out](intptr_t index, const ColorRGBA32& texel) { out[index] = texel.ToColorRGBAf(); };
        // A failed decode falls through, and the test for compressed formats below then raises the
        // error.
        if (ReadDecodedRectangle(data, width, height, format, x, y, blockWidth, blockHeight, store))
            return true;
    }
    ColorRGBAf probe;
    const uint8_t zero[16] = {};
    // A trial read of zero bytes tells whether the format is supported before out is touched. 16
    // bytes are enough for the largest pixel, four 32-bit floats.
    if (IsCompressedTextureFormat(format) || !ReadPixel(zero, format, false, probe))
    {
        ErrorString(kUnsupportedReadFormat);
        return false;
    }
    for (int row = 0; row < blockHeight; ++row)
        for (int column = 0; column < blockWidth; ++column)
            ReadPixel(PixelAddress(data, width, format, x + column, y + row), format, false,
                      out[static_cast<intptr_t>(row) * blockWidth + column]);
    return true;
}

bool GetImagePixels32(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                      int blockHeight, ColorRGBA32* out)
{
    if (!CheckReadRectangle(width, height, x, y, blockWidth, blockHeight))
        return false;
    if (CanDecompressTextureFormat(format))
    {
        const auto store = [out](intptr_t index, const ColorRGBA32& texel) { out[index] = texel; };
        if (ReadDecodedRectangle(data, width, height, format, x, y, blockWidth, blockHeight, store))
            return true;
    }
    ColorRGBAf colour;
    const uint8_t zero[16] = {};
    if (IsCompressedTextureFormat(format) || !ReadPixel(zero, format, false, colour))
    {
        ErrorString(kUnsupportedReadFormat);
        return false;
    }
    for (int row = 0; row < blockHeight; ++row)
    {
        for (int column = 0; column < blockWidth; ++column)
        {
            // The trial read has already refused unknown formats, so only the half and float
            // formats reach the default case.
            const uint8_t* p = PixelAddress(data, width, format, x + column, y + row);
            ColorRGBA32& target = out[static_cast<intptr_t>(row) * blockWidth + column];
            // Byte formats are reordered exactly; only the float formats go through rounding.
            switch (format)
            {
                case kTexFormatAlpha8: target = ColorRGBA32(255, 255, 255, p[0]); break;
                case kTexFormatRGB24: target = ColorRGBA32(p[0], p[1], p[2], 255); break;
                case kTexFormatRGBA32: target = ColorRGBA32(p[0], p[1], p[2], p[3]); break;
                case kTexFormatARGB32: target = ColorRGBA32(p[1], p[2], p[3], p[0]); break;
                case kTexFormatBGRA32: target = ColorRGBA32(p[2], p[1], p[0], p[3]); break;
                case kTexFormatRGB565: target = Expand565(LoadU16(p)); break;
                default:
                    ReadPixel(p, format, false, colour);
                    target = ColorRGBA32(colour);
                    break;
            }
        }
    }
    return true;
}

bool SetImagePixels(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight,
                    int arraySize, const ColorRGBAf* colours)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedWriteFormat);
        return false;
    }
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Computed in 64 bits so that a huge block cannot wrap to a small count. A longer array is
    // accepted and its surplus ignored.
    const int64_t count = static_cast<int64_t>(blockWidth) * blockHeight;
    if (count > INT32_MAX || count > arraySize)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    const int64_t right = static_cast<int64_t>(x) + blockWidth;
    const int64_t bottom = static_cast<int64_t>(y) + blockHeight;
    if (x < 0 || y < 0 || right > width || bottom > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // A trial write into 16 spare bytes, the size of the largest pixel, rejects unsupported
    // formats before data is changed, so a refused call leaves the image as it was.
    uint8_t scratch[16] = {};
    if (!WritePixel(scratch, format, false, ColorRGBAf(0, 0, 0, 0)))
    {
        ErrorString(kUnsupportedWriteFormat);
        return false;
    }
    // Colours are read row by row, packed by blockWidth and not by the image width.
    for (int row = 0; row < blockHeight; ++row)
        for (int column = 0; column < blockWidth; ++column)
            WritePixel(const_cast<uint8_t*>(PixelAddress(data, width, format, x + column, y + row)), format, false,
                       colours[static_cast<intptr_t>(row) * blockWidth + column]);
    return true;
}
