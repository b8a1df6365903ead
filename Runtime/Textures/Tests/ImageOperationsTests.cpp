/*
 * Runs image routines on small raw buffers and compares bytes and floats with literal results. The
 * tests share no state: each builds its own input, calls the routine and checks the output. Where
 * a routine may leave part of a buffer alone, that part is prefilled with 0xEE, so a surviving
 * 0xEE shows the routine stayed out of it.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageBlitter.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
TEST(ImageOperations, CreateMipMapHalvesEachLevelDownToOnePixel)
{
    // RGBA32 4 x 1: levels 4 x 1, 2 x 1 and 1 x 1 follow one another.
    std::vector<uint8_t> chain(CalculateImageMipMapSize(4, 1, kTexFormatRGBA32), 0xEE);
    // The grey values 0, 100, 200 and 40 give (0 + 100) / 2 = 50 and (200 + 40) / 2 = 120, then
    // (50 + 120) / 2 = 85. Levels are packed as 16 + 8 + 4 bytes, hence the offsets 16 and 24.
    const uint8_t level0[16] = {0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 40, 40, 40, 40};
    std::memcpy(chain.data(), level0, sizeof(level0));
    CreateMipMap(chain.data(), 4, 1, 1, kTexFormatRGBA32);
    ASSERT_EQ(28u, chain.size());
    EXPECT_EQ((std::vector<uint8_t>{50, 120}), (std::vector<uint8_t>{chain[16], chain[20]}));
    EXPECT_EQ(85, chain[24]);

    // A 2 x 2 x 2 Alpha8 volume: the last level averages both halved slices.
    std::vector<uint8_t> volume = {10, 10, 10, 10, 30, 30, 30, 31, 0xEE};
    // The eight values sum to 161, and 161 / 8 drops its fraction to 20, stored right after the
    // source bytes.
    CreateMipMap(volume.data(), 2, 2, 2, kTexFormatAlpha8);
    EXPECT_EQ(20, volume[8]);

    // Block formats are left alone.
    std::vector<uint8_t> blocks(CalculateImageMipMapSize(8, 8, kTexFormatDXT1), 0xEE);
    CreateMipMap(blocks.data(), 8, 8, 1, kTexFormatDXT1);
    EXPECT_EQ(0xEE, blocks.back());
}

TEST(ImageOperations, PadImageBorderRepeatsTheLastColumnThenTheLastRow)
{
    std::vector<uint8_t> pixels = {1, 2, 0, 3, 4, 0, 0, 0, 0}; // Alpha8 3 x 3, 2 x 2 used
    ImageReference image(3, 3, 3, kTexFormatAlpha8, pixels.data());
    // Filling the column first makes the used rows {1, 2, 2} and {3, 4, 4}; repeating the second
    // one below then gives the corner its 4.
    PadImageBorder(image, 2, 2);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 2, 3, 4, 4, 3, 4, 4}), pixels);
}

TEST(ImageOperations, CopyCompressedImageBlocksPlacesBlockRowsAndZeroFills)
{
    // DXT1 8 x 4 (two 8-byte blocks) into 12 x 8 (three blocks across, two rows).
    std::vector<uint8_t> source(16);
    for (int i = 0; i < 16; ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    for (bool zeroFill : {false, true})
    {
        std::vector<uint8_t> target(48, 0xEE);
        CopyCompressedImageBlocks(kTexFormatDXT1, source.data(), 8, 4, target.data(), 12, 8, zeroFill);
        EXPECT_TRUE(std::equal(source.begin(), source.end(), target.begin()));
        // Bytes 16 to 47 are the third block of the first row and the whole second row, which the
        // source does not reach.
        const uint8_t rest = zeroFill ? 0 : 0xEE;
        EXPECT_EQ(rest, target[16]);
        EXPECT_EQ(rest, target[47]);
    }
    // DXT5 blocks are 16 bytes.
    std::vector<uint8_t> wide(64, 0xEE);
    CopyCompressedImageBlocks(kTexFormatDXT5, source.data(), 4, 4, wide.data(), 8, 8, true);
    EXPECT_EQ(16, wide[15]);
    EXPECT_EQ(0, wide[16]);
}

TEST(ImageOperations, ExpandDXT1BlocksToDXT5PrependsOpaqueAlpha)
{
    std::vector<uint8_t> source(16);
    for (int i = 0; i < 16; ++i)
        source[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> target(64, 0xEE);
    // A target 8 pixels wide holds two 16-byte blocks per row, so the second source block lands at
    // offset 32, with alpha at 32 and colour at 40. The block at 16 has no source and stays
    // untouched.
    EXPECT_EQ(32, ExpandDXT1BlocksToDXT5(source.data(), 4, 8, target.data(), 8));
    const std::vector<uint8_t> alpha(8, 0xFF);
    EXPECT_TRUE(std::equal(alpha.begin(), alpha.end(), target.begin()));
    EXPECT_TRUE(std::equal(source.begin(), source.begin() + 8, target.begin() + 8));
    EXPECT_TRUE(std::equal(alpha.begin(), alpha.end(), target.begin() + 32));
    EXPECT_TRUE(std::equal(source.begin() + 8, source.end(), target.begin() + 40));
    EXPECT_EQ(0xEE, target[16]);
}

TEST(ImageOperations, SwapFloatRGBAToARGBRotatesEachPixel)
{
    const struct
    {
        // A float pixel takes 16 bytes and a started pixel is swapped whole, so 17 bytes rotate
        // both pixels. The buffer must therefore hold the count rounded up to 16.
        int byteCount;
        std::vector<float> expected;
    } cases[] = {{32, {4, 1, 2, 3, 8, 5, 6, 7}},
                 {17, {4, 1, 2, 3, 8, 5, 6, 7}},
                 {16, {4, 1, 2, 3, 5, 6, 7, 8}},
                 {0, {1, 2, 3, 4, 5, 6, 7, 8}}};
    for (const auto& c : cases)
    {
        std::vector<float> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
        SwapFloatRGBAToARGB(reinterpret_cast<uint8_t*>(pixels.data()), c.byteCount);
        EXPECT_EQ(c.expected, pixels) << c.byteCount;
    }
    const float floats[3] = {1.0f, -2.5f, 65504.0f};
    uint16_t halves[3];
    ConvertFloatsToHalfs(3, floats, halves);
    EXPECT_EQ((std::vector<uint16_t>{0x3C00, 0xC100, 0x7BFF}), std::vector<uint16_t>(halves, halves + 3));
}

TEST(ImageOperations, TextureDecodeValuesFollowTheUsageMode)
{
    const struct
    {
        // Modes 0, 1, 7 and 2 multiply the intensity by 1, 2, 2 and 5 here; mode 5 expects 5 to
        // the power 2.2, about 34.49324. The rows for 3, 4 and 99 expect x to be 1, 2 and 1
        // whatever intensity they pass.
        int usageMode;
        bool linear;
        float intensity;
        Vector4f expected;
    } cases[] = {
        {0, false, 0.5f, Vector4f(0.5f, 0.01f, 0, 0)}, {0, true, 1.0f, Vector4f(1.0f, 0.01f, 0, 0)},
        {1, true, 0.5f, Vector4f(1.0f, 0.01f, 0, 0)},  {7, false, 2.0f, Vector4f(4.0f, 0.01f, 0, 0)},
        {2, false, 0.5f, Vector4f(2.5f, 1.0f, 0, 0)},  {5, true, 1.0f, Vector4f(34.49324f, 2.2f, 0, 0)},
        {4, true, 3.0f, Vector4f(2.0f, 0.01f, -1, 0)}, {4, false, 0.0f, Vector4f(2.0f, 0.01f, -1, 0)},
        {3, false, 9.0f, Vector4f(1.0f, 0.01f, 0, 0)}, {99, true, 9.0f, Vector4f(1.0f, 0.01f, 0, 0)},
    };
    for (const auto& c : cases)
    {
        const Vector4f got = GetTextureDecodeValues(c.usageMode, c.linear, c.intensity);
        EXPECT_NEAR(c.expected.x, got.x, 1e-4f) << c.usageMode;
        EXPECT_FLOAT_EQ(c.expected.y, got.y) << c.usageMode;
        EXPECT_FLOAT_EQ(c.expected.z, got.z) << c.usageMode;
        EXPECT_FLOAT_EQ(0.0f, got.w) << c.usageMode;
    }
}

TEST(ImageOperations, ImageAreaIsAllowedOnlyWithin28Bits)
{
    const struct
    {
        // A zero area does not excuse a huge side: 0xFFFFFFFD is refused, while 0xFFFFFFFC, the
        // largest value that can take 3 more without wrapping, passes. 65536 x 65536 is 2^32,
        // which would wrap to 0 in 32 bits and look allowed.
        uint32_t width, height;
        bool allowed;
    } cases[] = {
        // A signed 28-bit area holds at most 2^27 - 1 pixels.
        {0, 0, true},
        {8192, 16383, true},
        {16384, 8192, false},
        {(1u << 27) - 1, 1, true},
        {1u << 27, 1, false},
        {0xFFFFFFFDu, 0, false},
        {0, 0xFFFFFFFFu, false},
        {65536, 65536, false},
        {0xFFFFFFFCu, 0, true},
        {0xFFFFFFFFu, 0xFFFFFFFFu, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.allowed, IsImageAreaAllowed(c.width, c.height)) << c.width << " x " << c.height;
}
} // namespace

namespace
{
TEST(ImageOperations, DecodeRGBMHalvesTheEncodedRangeAndMakesAlphaOpaque)
{
    // RGBA32 pixels: (c x 5 x a / 510) capped at 255.
    std::vector<uint8_t> pixels = {255, 102, 0, 255, 255, 102, 0, 51, 10, 20, 30, 0};
    // Alpha 255 turns 102 into 102 x 5 x 255 / 510 = 255, alpha 51 turns 255 into 127.5, cut to
    // 127, and alpha 0 yields black.
    DecodeRGBMToDoubleLDR(3, 1, pixels.data(), 12, GetPixelFormatForTextureFormat(kTexFormatRGBA32), 5);
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 0, 255, 127, 51, 0, 255, 0, 0, 0, 255}), pixels);

    // ARGB32 keeps alpha in the first byte.
    std::vector<uint8_t> argb = {102, 200, 100, 50};
    DecodeRGBMToDoubleLDR(1, 1, argb.data(), 4, GetPixelFormatForTextureFormat(kTexFormatARGB32), 5);
    EXPECT_EQ((std::vector<uint8_t>{255, 200, 100, 50}), argb);
}
} // namespace
