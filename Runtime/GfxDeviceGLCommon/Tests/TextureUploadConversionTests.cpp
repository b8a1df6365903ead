// The upload helpers both GL devices use: level sizes, mip stepping and the DXT decoder, checked
// against sizes and colours worked out from the block layouts.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLCommon/TextureUploadConversion.h"

namespace
{
TEST(TextureUploadSizes, LevelsRoundBlockFormatsUpToWholeBlocks)
{
    struct Case
    {
        int format, width, height, bytes;
    };
    const Case cases[] = {
        {kTexFormatDXT1, 4, 4, 8},      {kTexFormatDXT1, 1, 1, 8},       {kTexFormatDXT5, 5, 5, 4 * 16},
        {kTexFormatDXT3, 8, 4, 2 * 16}, {kTexFormatRGBA32, 3, 2, 24},    {kTexFormatRGB24, 2, 2, 12},
        {kTexFormatRGB565, 4, 1, 8},    {kTexFormatRGBAFloat, 1, 1, 16}, {kTexFormatPVRTC_RGB2, 8, 8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GLTextureLevelSize(c.format, c.width, c.height), c.bytes)
            << "format " << c.format << " at " << c.width << " x " << c.height;
    EXPECT_TRUE(IsGLCompressedTextureFormat(kTexFormatDXT3));
    EXPECT_FALSE(IsGLCompressedTextureFormat(kTexFormatRGBA32));
}

TEST(TextureUploadSizes, MipSteppingHalvesDownToOnePixel)
{
    int width = 8, height = 2;
    // Each level's size, then the next level's width and height.
    const int expected[][3] = {{8 * 2 * 4, 4, 1}, {4 * 1 * 4, 2, 1}, {2 * 1 * 4, 1, 1}, {1 * 1 * 4, 1, 1}};
    for (const auto& step : expected)
    {
        EXPECT_EQ(AdvanceMipLevelSize(kTexFormatRGBA32, width, height), step[0]);
        EXPECT_EQ(width, step[1]);
        EXPECT_EQ(height, step[2]);
    }
}

// A block whose end points are pure red (0xF800) and pure blue (0x001F) in 565, with the index of
// each pixel given.
std::vector<uint8_t> ColorBlock(uint16_t c0, uint16_t c1, uint32_t indices)
{
    return {uint8_t(c0),           uint8_t(c0 >> 8),       uint8_t(c1),           uint8_t(c1 >> 8), uint8_t(indices),
            uint8_t(indices >> 8), uint8_t(indices >> 16), uint8_t(indices >> 24)};
}

TEST(TextureUploadDXT, ColourBlocksInterpolateTheirEndPoints)
{
    uint8_t pixels[16][4];
    // Indices 0, 1, 2, 3 on the first row: red, blue, 2/3 red + 1/3 blue, 1/3 red + 2/3 blue.
    DecodeDXTBlock(kTexFormatDXT1, ColorBlock(0xF800, 0x001F, 0xE4).data(), pixels);
    const uint8_t expected[4][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(memcmp(pixels[i], expected[i], 4), 0) << "pixel " << i;
    // A DXT1 block whose first end point is not greater has three colours and transparent black.
    DecodeDXTBlock(kTexFormatDXT1, ColorBlock(0x001F, 0xF800, 0xE4).data(), pixels);
    const uint8_t threeColours[4][4] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(memcmp(pixels[i], threeColours[i], 4), 0) << "pixel " << i;
}

TEST(TextureUploadDXT, AlphaComesFromTheExplicitOrInterpolatedAlphaHalf)
{
    uint8_t pixels[16][4];
    std::vector<uint8_t> dxt3(8, 0);
    dxt3[0] = 0xF0; // pixel 0: alpha 0, pixel 1: alpha 15
    const std::vector<uint8_t> color = ColorBlock(0xF800, 0x001F, 0);
    dxt3.insert(dxt3.end(), color.begin(), color.end());
    DecodeDXTBlock(kTexFormatDXT3, dxt3.data(), pixels);
    EXPECT_EQ(pixels[0][3], 0);
    EXPECT_EQ(pixels[1][3], 255);
    EXPECT_EQ(pixels[0][0], 255) << "the colour half follows the alpha half";

    // DXT5: end points 200 and 100, pixel 0 takes index 1 (100), pixel 1 index 2 (6/7 x 200 + 1/7 x 100).
    std::vector<uint8_t> dxt5 = {200, 100, 0x01 | (0x02 << 3), 0, 0, 0, 0, 0};
    dxt5.insert(dxt5.end(), color.begin(), color.end());
    DecodeDXTBlock(kTexFormatDXT5, dxt5.data(), pixels);
    EXPECT_EQ(pixels[0][3], 100);
    EXPECT_EQ(pixels[1][3], (6 * 200 + 1 * 100) / 7);
    EXPECT_EQ(pixels[2][3], 200);
}

TEST(TextureUploadDXT, LevelsDecodeIntoRowsOfTheirRealWidth)
{
    const std::vector<uint8_t> block = ColorBlock(0xF800, 0x001F, 0);
    std::vector<uint8_t> buffer;
    int rowBytes = 0;
    ASSERT_TRUE(PrepareTextureConversionBuffer(2, 2, kTexFormatDXT1, block.data(), buffer, rowBytes, 0));
    EXPECT_EQ(rowBytes, 2 * 4);
    EXPECT_GE(buffer.size(), size_t(4 * 4 * 4)) << "sized for a whole block";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buffer[size_t(i) * 4], 255) << "pixel " << i << " is red";
    EXPECT_FALSE(PrepareTextureConversionBuffer(2, 2, kTexFormatRGBA32, block.data(), buffer, rowBytes, 0));
}

// A level converted for its usage mode, one pixel at a time: each row gives a source pixel in
// its layout's bytes and the bytes it becomes, worked out by hand from the layout (channels in
// n bits read back as v x 255 / (2^n - 1) rounded; RGBM as min(255, c x a x 5 / 510), alpha 255).
TEST(TextureUploadConversion, LevelsConvertThroughRGBA32WithRGBMDecoded)
{
    struct Case
    {
        const char* what;
        int from, to, usageMode, colorSpace;
        std::vector<uint8_t> source, expected; // empty expected: declined
    };
    const Case cases[] = {
        {"plain colour goes up as it is", kTexFormatRGB24, kTexFormatRGBA32, 0, 0, {1, 2, 3}, {}},
        {"plain colour in sRGB goes up as it is", kTexFormatRGB24, kTexFormatRGBA32, 0, 1, {1, 2, 3}, {}},
        {"colour space 2 converts without decoding",
         kTexFormatBGR24,
         kTexFormatRGBA32,
         0,
         2,
         {1, 2, 3},
         {3, 2, 1, 255}},
        {"RGB24 as RGBA32 (lightmap)", kTexFormatRGB24, kTexFormatRGBA32, 1, 0, {10, 20, 30}, {10, 20, 30, 255}},
        {"ARGB32 as RGBA32", kTexFormatARGB32, kTexFormatRGBA32, 4, 0, {40, 1, 2, 3}, {1, 2, 3, 40}},
        {"BGRA32 as RGBA32", kTexFormatBGRA32, kTexFormatRGBA32, 7, 0, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {"RGB565 as RGBA32", kTexFormatRGB565, kTexFormatRGBA32, 1, 0, {0x1F, 0xF8}, {255, 0, 255, 255}},
        {"RGBA4444 as RGBA32", kTexFormatRGBA4444, kTexFormatRGBA32, 1, 0, {0x34, 0x12}, {17, 34, 51, 68}},
        {"Alpha8 as RGBA32 samples as alpha", kTexFormatAlpha8, kTexFormatRGBA32, 1, 0, {77}, {0, 0, 0, 77}},
        {"RGBM in RGBA32", kTexFormatRGBA32, kTexFormatRGBA32, 2, 0, {200, 100, 255, 128}, {250, 125, 255, 255}},
        {"RGBM in RGB24 (alpha 255: colour x 2.5)",
         kTexFormatRGB24,
         kTexFormatRGB24,
         2,
         0,
         {100, 50, 1},
         {250, 125, 2}},
        {"RGBM back into RGB565", kTexFormatRGB565, kTexFormatRGB565, 2, 0, {0x42, 0x08}, {0xA5, 0x10}},
        {"half floats are not converted", kTexFormatRHalf, kTexFormatRGBA32, 1, 0, {0, 0x3C}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> destination = {0xEE};
        int rowBytes = -1;
        const bool converted = ConvertTextureImageForDevice(c.source.data(), c.from, 1, 1, c.to, c.usageMode,
                                                            c.colorSpace, destination, rowBytes);
        EXPECT_EQ(converted, !c.expected.empty()) << c.what;
        if (converted)
        {
            EXPECT_EQ(destination, c.expected) << c.what;
            EXPECT_EQ(rowBytes, int(c.expected.size())) << c.what;
        }
        else
            EXPECT_EQ(destination, std::vector<uint8_t>{0xEE}) << c.what << ": nothing written";
    }
}

TEST(TextureUploadConversion, RGBMLevelsDecodeAfterTheirBlocks)
{
    // One DXT5 block: colour end points red and blue, alpha 102 everywhere (both alpha end points).
    std::vector<uint8_t> block = {102, 102, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> color = ColorBlock(0xF800, 0x001F, 0);
    block.insert(block.end(), color.begin(), color.end());
    std::vector<uint8_t> buffer;
    int rowBytes = 0;
    ASSERT_TRUE(PrepareTextureConversionBuffer(4, 4, kTexFormatDXT5, block.data(), buffer, rowBytes, 2));
    // Red 255 x 102 x 5 / 510 = 255; alpha 255.
    EXPECT_EQ(buffer[0], 255);
    EXPECT_EQ(buffer[3], 255);
    ASSERT_TRUE(PrepareTextureConversionBuffer(4, 4, kTexFormatDXT5, block.data(), buffer, rowBytes, 0));
    EXPECT_EQ(buffer[3], 102) << "other usage modes keep the block's alpha";
}
} // namespace
