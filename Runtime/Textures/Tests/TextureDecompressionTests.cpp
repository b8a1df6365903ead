#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Textures/ImagePixels.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"
#include "External/ASTC/ASTCCodec.h"

namespace
{
// An 8-byte colour block: endpoints and one index byte per row.
std::vector<uint8_t> ColorBlock(uint16_t c0, uint16_t c1, uint8_t row0, uint8_t row1, uint8_t row2, uint8_t row3)
{
    return {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8), row0, row1, row2, row3};
}

std::vector<ColorRGBA32> DecodeOneBlock(int format, const std::vector<uint8_t>& block)
{
    std::vector<ColorRGBA32> out(16);
    EXPECT_TRUE(DecompressTextureBlocks(format, 4, 4, block.data(), 4, 4, out.data()));
    return out;
}

TEST(TextureDecompression, ColourBlocksBuildFourOrThreeColourPalettes)
{
    // Row 0 uses indices 0, 1, 2, 3 left to right (0b11100100).
    const struct
    {
        uint16_t c0, c1;
        ColorRGBA32 palette[4];
    } cases[] = {
        {0xFFFF, 0x0000, {{255, 255, 255, 255}, {0, 0, 0, 255}, {170, 170, 170, 255}, {85, 85, 85, 255}}},
        {0xF800, 0x001F, {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}},
        // c0 = c1: three colours, the last transparent black.
        {0x07E0, 0x07E0, {{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 0}}},
        {0x001F, 0xF800, {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}},
    };
    for (const auto& c : cases)
    {
        const std::vector<ColorRGBA32> texels =
            DecodeOneBlock(kTexFormatDXT1, ColorBlock(c.c0, c.c1, 0xE4, 0, 0, 0xFF));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.palette[i], texels[i]) << std::hex << c.c0 << " " << c.c1 << " index " << i;
        EXPECT_EQ(c.palette[0], texels[4]);
        EXPECT_EQ(c.palette[3], texels[15]);
    }
}

TEST(TextureDecompression, AlphaBlocksReplaceOnlyTheAlpha)
{
    std::vector<uint8_t> explicitAlpha = {0x0F, 0xF0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> colour = ColorBlock(0x001F, 0x001F, 0xFF, 0, 0, 0); // three-colour case, index 3
    explicitAlpha.insert(explicitAlpha.end(), colour.begin(), colour.end());
    const std::vector<ColorRGBA32> dxt3 = DecodeOneBlock(kTexFormatDXT3, explicitAlpha);
    const uint8_t expected[4] = {255, 0, 0, 255}; // the word 0xF00F
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(ColorRGBA32(0, 0, 0, expected[column]), dxt3[column]) << column;
    EXPECT_EQ(0, dxt3[4].a);

    const struct
    {
        uint8_t a0, a1;
        uint8_t palette[8];
    } cases[] = {
        {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {255, 255, {255, 255, 255, 255, 255, 255, 0, 255}},
    };
    for (const auto& c : cases)
    {
        // Texels 0-7 take indices 0-7; 0b111 on everything else.
        const uint32_t low = 0 | 1 << 3 | 2 << 6 | 3 << 9 | 4 << 12 | 5 << 15 | 6 << 18 | 7 << 21;
        std::vector<uint8_t> block = {c.a0, c.a1, uint8_t(low), uint8_t(low >> 8), uint8_t(low >> 16),
                                      0xFF, 0xFF, 0xFF};
        block.insert(block.end(), colour.begin(), colour.end());
        const std::vector<ColorRGBA32> dxt5 = DecodeOneBlock(kTexFormatDXT5, block);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(c.palette[i], dxt5[i].a) << int(c.a0) << " " << int(c.a1) << " index " << i;
        EXPECT_EQ(c.palette[7], dxt5[15].a);
    }
}

TEST(TextureDecompression, FormatsWithoutADecoderWriteNothingAndOddSizesFillWholeBlocks)
{
    std::vector<ColorRGBA32> out(64, ColorRGBA32(1, 2, 3, 4));
    const std::vector<uint8_t> blocks(64, 0);
    for (int format : {kTexFormatETC_RGB4, kTexFormatRGBA32, kTexFormatEAC_R, kTexFormatEAC_RG})
        EXPECT_FALSE(DecompressTextureBlocks(format, 4, 4, blocks.data(), 8, 8, out.data())) << format;
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), out[0]);

    // 6 x 6 DXT1: four blocks into an 8 x 8 destination; the last block is white.
    std::vector<uint8_t> image(32, 0);
    const std::vector<uint8_t> white = ColorBlock(0xFFFF, 0, 0, 0, 0, 0);
    std::copy(white.begin(), white.end(), image.begin() + 24);
    ASSERT_TRUE(DecompressTextureBlocksForLevel(kTexFormatDXT1, 6, 6, 2, image.data(), 8, 8, out.data()));
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), out[0]);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), out[63]);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), out[4 * 8 + 3]);
}

// An 8 x 8 DXT1 image whose four blocks are red, green, blue and white, row by row; inside each
// block row 1 uses index 1 (black).
std::vector<uint8_t> FourColourImage()
{
    std::vector<uint8_t> image;
    for (uint16_t endpoint : {uint16_t(0xF800), uint16_t(0x07E0), uint16_t(0x001F), uint16_t(0xFFFF)})
    {
        const std::vector<uint8_t> block = ColorBlock(endpoint, 0, 0, 0x55, 0, 0);
        image.insert(image.end(), block.begin(), block.end());
    }
    return image;
}

TEST(TextureDecompression, CompressedImagesReadThroughTheDecoder)
{
    const std::vector<uint8_t> image = FourColourImage();
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), GetImagePixel(image.data(), 8, 8, kTexFormatDXT1, 1, 2, 6));
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 1), GetImagePixel(image.data(), 8, 8, kTexFormatDXT1, 1, 5, 1));
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), GetImagePixel(image.data(), 8, 8, kTexFormatDXT1, 0, -1, -1));

    // A 3 x 2 rectangle straddling all four blocks.
    ColorRGBA32 texels[6];
    ASSERT_TRUE(GetImagePixels32(image.data(), 8, 8, kTexFormatDXT1, 3, 3, 3, 2, texels));
    const ColorRGBA32 red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255);
    const ColorRGBA32 expected[6] = {red, green, green, blue, white, white};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], texels[i]) << i;
    ColorRGBAf colours[6];
    ASSERT_TRUE(GetImagePixels(image.data(), 8, 8, kTexFormatDXT1, 3, 3, 3, 2, colours));
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), colours[1]);

    // Halfway between the red and green blocks.
    const ColorRGBAf between = GetImagePixelBilinear(image.data(), 8, 8, kTexFormatDXT1, 1, 3.5f / 8, 0);
    EXPECT_FLOAT_EQ(0.5f, between.r);
    EXPECT_FLOAT_EQ(0.5f, between.g);

    int width = 0, height = 0;
    ColorRGBA32* decoded = DecompressImageRect(image.data(), 8, 8, kTexFormatDXT1, 5, 1, 2, 4, width, height);
    ASSERT_NE(nullptr, decoded);
    EXPECT_EQ(4, width);
    EXPECT_EQ(8, height);
    EXPECT_EQ(green, decoded[0]);
    EXPECT_EQ(white, decoded[4 * 4]);
    KAVRI_FREE(kMemTempAlloc, decoded);
}

TEST(TextureDecompression, ETC2PixelReadsFindTheirBlock)
{
    // An 8 x 8 ETC2_RGB image of four one-colour blocks (red nibble n in both halves, index 0 of
    // table 0 everywhere): red 17 n + 2, green and blue 2.
    std::vector<uint8_t> image;
    for (uint8_t n = 1; n <= 4; ++n)
    {
        const uint8_t block[8] = {static_cast<uint8_t>(n * 0x11), 0, 0, 0, 0, 0, 0, 0};
        image.insert(image.end(), block, block + 8);
    }
    const struct
    {
        int x, y;
        uint8_t red;
    } cases[] = {{0, 0, 19}, {5, 1, 36}, {2, 6, 53}, {7, 7, 70}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        ColorRGBA32 texel;
        ASSERT_TRUE(GetImagePixels32(image.data(), 8, 8, kTexFormatETC2_RGB, c.x, c.y, 1, 1, &texel));
        EXPECT_EQ(ColorRGBA32(c.red, 2, 2, 255), texel);
        EXPECT_FLOAT_EQ(c.red / 255.0f, GetImagePixel(image.data(), 8, 8, kTexFormatETC2_RGB, 1, c.x, c.y).r);
    }
    // A 2 x 2 image still reads its single block.
    ColorRGBA32 corner;
    ASSERT_TRUE(GetImagePixels32(image.data(), 2, 2, kTexFormatETC2_RGB, 1, 1, 1, 1, &corner));
    EXPECT_EQ(ColorRGBA32(19, 2, 2, 255), corner);
}
} // namespace

namespace
{
// A picture whose blocks of the footprint each have a colour of their own (red, green, blue,
// half-transparent white in turn), with a soft ramp in blue across each block: a block decoded
// from the wrong bytes or put in the wrong place shows another colour.
std::vector<uint8_t> BlockPicture(int width, int height, int footprint)
{
    static const uint8_t kColours[4][4] = {
        {220, 20, 0, 255}, {20, 220, 0, 255}, {20, 20, 200, 255}, {240, 240, 200, 128}};
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            memcpy(p, kColours[(x / footprint + 3 * (y / footprint)) % 4], 4);
            p[2] = uint8_t(p[2] + 4 * (x % footprint));
        }
    return pixels;
}
} // namespace

// Every footprint decodes by its own block count into rows wider than the picture, partial
// blocks at the right and bottom included, and pixel reads find their texels in those blocks.
TEST(TextureDecompression, ASTCImagesDecodeByTheirFormatsFootprint)
{
    struct Case
    {
        int format;
        int width, height;
    };
    const Case cases[] = {
        {kTexFormatASTC_RGB_4x4, 8, 8},   {kTexFormatASTC_RGBA_5x5, 12, 7},   {kTexFormatASTC_RGBA_6x6, 7, 5},
        {kTexFormatASTC_RGB_8x8, 16, 16}, {kTexFormatASTC_RGB_10x10, 13, 11}, {kTexFormatASTC_RGBA_12x12, 24, 25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        const int footprint = ASTCBlockSizeForFormat(c.format);
        const std::vector<uint8_t> pixels = BlockPicture(c.width, c.height, footprint);
        std::vector<uint8_t> blocks;
        std::string error;
        ASSERT_TRUE(ASTC::Encode(pixels.data(), c.width, c.height, footprint, footprint, blocks, error)) << error;
        ASSERT_EQ(size_t(CalculateImageSize(c.width, c.height, c.format)), blocks.size());

        const int pitch = c.width + 3;
        const ColorRGBA32 fill(1, 2, 3, 4);
        std::vector<ColorRGBA32> decoded(size_t(pitch) * c.height, fill);
        ASSERT_TRUE(
            DecompressTextureBlocks(c.format, c.width, c.height, blocks.data(), pitch, c.height, decoded.data()));
        int worst = 0;
        for (int y = 0; y < c.height; ++y)
        {
            for (int x = 0; x < c.width; ++x)
            {
                const ColorRGBA32& got = decoded[size_t(y) * pitch + x];
                const uint8_t* want = &pixels[(size_t(y) * c.width + x) * 4];
                for (int channel = 0; channel < 4; ++channel)
                    worst = std::max(worst, std::abs((&got.r)[channel] - want[channel]));
            }
            for (int x = c.width; x < pitch; ++x)
                ASSERT_EQ(fill, decoded[size_t(y) * pitch + x]) << "row " << y << " written past the picture";
        }
        EXPECT_LE(worst, 8);

        // A rectangle straddling block edges reads exactly what the whole decode holds.
        const int x = footprint - 2, y = std::min(footprint - 1, c.height - 2);
        const int w = std::min(4, c.width - x), h = std::min(3, c.height - y);
        std::vector<ColorRGBA32> rect(size_t(w) * h);
        ASSERT_TRUE(GetImagePixels32(blocks.data(), c.width, c.height, c.format, x, y, w, h, rect.data()));
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
                EXPECT_EQ(decoded[size_t(y + row) * pitch + x + column], rect[size_t(row) * w + column])
                    << "(" << x + column << ", " << y + row << ")";
        EXPECT_EQ(decoded[size_t(c.height - 1) * pitch + c.width - 1].ToColorRGBAf(),
                  GetImagePixel(blocks.data(), c.width, c.height, c.format, 1, c.width + 5, c.height + 5))
            << "a clamped read of the last texel";
    }
}
