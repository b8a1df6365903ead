/*
 * Checks the conversion of pixel rows read back from the GPU into the image formats that scripts
 * and encoders work on in memory. Each test builds a small image filled with a marker byte,
 * converts a few source pixels into it and compares the raw bytes, so channel order, row order,
 * number conversion and the pixels left alone are all covered by exact comparison.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceD3D11/D3D11ReadbackConversion.h"

namespace
{
// An image of `width` x `height` pixels of `pixelBytes`, every byte 0xEE so untouched bytes show.
struct TestImage
{
    std::vector<uint8_t> bytes;
    // Points into the bytes above, so an instance must stay where it was built and its vector must
    // not be resized.
    ReadbackImageView view;
    TestImage(int format, int width, int height, int pixelBytes) : bytes(size_t(width * height * pixelBytes), 0xEE)
    {
        view.format = format;
        // Rows are tightly packed, with no padding between them.
        view.rowBytes = size_t(width * pixelBytes);
        view.pixels = bytes.data();
    }
};

// Gives the values as they lie in memory. Comparing bytes instead of numbers tells -0.0 from 0.0,
// which an ordinary float comparison would treat as equal.
template<typename T> std::vector<uint8_t> Bytes(std::initializer_list<T> values)
{
    std::vector<uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}
}

TEST(D3D11ReadbackConversion, EightBitSourcesTurnUpsideDownIntoByteImages)
{
    struct Case
    {
        int format, pixelBytes;
        bool bgra;
        std::vector<uint8_t> expected; // destination rows 0 and 1 (bottom first)
    };
    // Source: one pixel per row, (1, 2, 3, 4) on top, (5, 6, 7, 8) below.
    const Case cases[] = {
        {kTexFormatARGB32, 4, false, {8, 5, 6, 7, 4, 1, 2, 3}},
        {kTexFormatARGB32, 4, true, {8, 7, 6, 5, 4, 3, 2, 1}},
        {kTexFormatRGB24, 3, false, {5, 6, 7, 1, 2, 3}},
        {kTexFormatRGB24, 3, true, {7, 6, 5, 3, 2, 1}},
    };
    const uint8_t source[] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case& c : cases)
    {
        TestImage image(c.format, 1, 2, c.pixelBytes);
        // The source rows are 4 bytes apart even for RGB24, whose destination pixels take 3, so
        // alpha has to be dropped. With bgra set, the lower pixel (5, 6, 7, 8) is blue 5, green 6,
        // red 7, alpha 8, and ARGB32 stores it as 8, 7, 6, 5 in the first destination row.
        ConvertReadbackRows(image.view, 1, 2, 0, 0, source, 4, c.bgra, false);
        EXPECT_EQ(c.expected, image.bytes) << "format " << c.format << " bgra " << c.bgra;
    }
}

TEST(D3D11ReadbackConversion, FloatAndHalfSourcesConvertPerChannel)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int format, pixelBytes;
        bool half;
        std::vector<uint8_t> source, expected;
    };
    // Where source and destination are both halves, the bits must come through unchanged,
    // including the denormal 0x8001. In the last case 65536 is beyond the largest finite half,
    // 65504, and becomes infinity, 0x7C00.
    const Case cases[] = {
        // Halves 0x7C00 (infinity) and 0x0001 (2^-24) into floats.
        {kTexFormatRGBAFloat, 16, true, Bytes<Half>({0x7C00, 0x0001, 0x8000, 0x3C00}),
         Bytes<float>({inf, std::ldexp(1.0f, -24), -0.0f, 1.0f})},
        {kTexFormatRGBAFloat, 16, false, Bytes<float>({0.25f, 0.5f, 0.75f, 1.0f}),
         Bytes<float>({0.25f, 0.5f, 0.75f, 1.0f})},
        // Alpha first.
        {kTexFormatARGBFloat, 16, false, Bytes<float>({0.25f, 0.5f, 0.75f, 1.0f}),
         Bytes<float>({1.0f, 0.25f, 0.5f, 0.75f})},
        {kTexFormatARGBFloat, 16, true, Bytes<Half>({0x3800, 0x3C00, 0x4000, 0xBC00}),
         Bytes<float>({-1.0f, 0.5f, 1.0f, 2.0f})},
        {kTexFormatRGBAHalf, 8, true, Bytes<Half>({0x1234, 0x7C00, 0x8001, 0x3C00}),
         Bytes<Half>({0x1234, 0x7C00, 0x8001, 0x3C00})},
        // Floats to halves drop the mantissa bits a half cannot hold (1 + 2^-11 stays 1).
        {kTexFormatRGBAHalf, 8, false, Bytes<float>({1.0f + std::ldexp(1.0f, -11), -2.0f, 65536.0f, 0.0f}),
         Bytes<Half>({0x3C00, 0xC000, 0x7C00, 0x0000})},
    };
    for (const Case& c : cases)
    {
        TestImage image(c.format, 1, 1, c.pixelBytes);
        // There is a single row, so the whole source size serves as the row distance.
        ConvertReadbackRows(image.view, 1, 1, 0, 0, c.source.data(), c.source.size(), false, c.half);
        EXPECT_EQ(c.expected, image.bytes) << "format " << c.format << " half " << c.half;
    }
}

TEST(D3D11ReadbackConversion, WritesOnlyTheRectangleAtItsPositionAndSkipsOtherFormats)
{
    // A 2 x 1 rectangle at (1, 1) of a 4 x 3 ARGB32 image, from rows 16 bytes apart.
    TestImage image(kTexFormatARGB32, 4, 3, 4);
    uint8_t source[32] = {10, 20, 30, 40, 50, 60, 70, 80};
    ConvertReadbackRows(image.view, 2, 1, 1, 1, source, 16, false, false);
    for (int i = 0; i < 48; ++i)
    {
        // An image row is 4 x 4 = 16 bytes. Row 1, column 1 starts at 16 + 4 = 20, and two pixels
        // of 4 bytes end before 28.
        const bool inside = i >= 20 && i < 28;
        if (!inside)
            EXPECT_EQ(0xEE, image.bytes[size_t(i)]) << "byte " << i;
    }
    const std::vector<uint8_t> written(image.bytes.begin() + 20, image.bytes.begin() + 28);
    // Both pixels move alpha to the front: (10, 20, 30, 40) becomes 40, 10, 20, 30.
    EXPECT_EQ((std::vector<uint8_t>{40, 10, 20, 30, 80, 50, 60, 70}), written);

    TestImage rgba(kTexFormatRGBA32, 1, 1, 4);
    // The format is refused without touching the image, so the marker bytes remain.
    ConvertReadbackRows(rgba.view, 1, 1, 0, 0, source, 4, false, false);
    EXPECT_EQ(std::vector<uint8_t>(4, 0xEE), rgba.bytes) << "an RGBA32 image is not a conversion target";
}
