/*
 * Checks the arithmetic and classification behind texture formats against tables of expected
 * values: pixel and image sizes, overflow, block alignment, mip chains, bit searches and the
 * rounding of sizes to what a device allows. Each test loops over its table and names the failing
 * case in its message, so a new case is normally one more row. The rounding test also sets the
 * global npot capability, which its fixture saves and restores.
 */
#include <gtest/gtest.h>
#include <climits>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// bytesPerPixel is 0 for compressed formats, for kTexFormat22 and for values that are no format.
// The expected row pitch is width times that, so it is then 0 as well.
struct FormatSizeCase
{
    int format;
    int bytesPerPixel;
    int width, height;
    // Compressed sizes follow the rounding of their family. DXT3 at 5 x 9 covers 2 x 3 blocks of
    // 16 bytes, 96 in all, while ETC_RGB4 at 6 x 6 is counted as 36 pixels of 4 bits, 18 bytes,
    // with 8 as the least, as 1 x 1 shows.
    int imageSize;
};

// Hand-computed: every uncompressed format's pixel size, every compressed family's rounding.
const FormatSizeCase kFormatSizeCases[] = {
    {kTexFormatAlpha8, 1, 3, 5, 15},
    {kTexFormatARGB4444, 2, 3, 5, 30},
    {kTexFormatRGB24, 3, 3, 5, 45},
    {kTexFormatRGBA32, 4, 3, 5, 60},
    {kTexFormatARGB32, 4, 3, 5, 60},
    {kTexFormatARGBFloat, 16, 3, 5, 240},
    {kTexFormatRGB565, 2, 3, 5, 30},
    {kTexFormatBGR24, 3, 3, 5, 45},
    {kTexFormatR16, 2, 3, 5, 30},
    {kTexFormatRGBA4444, 2, 3, 5, 30},
    {kTexFormatBGRA32, 4, 3, 5, 60},
    {kTexFormatRHalf, 2, 3, 5, 30},
    {kTexFormatRGHalf, 4, 3, 5, 60},
    {kTexFormatRGBAHalf, 8, 3, 5, 120},
    {kTexFormatRFloat, 4, 3, 5, 60},
    {kTexFormatRGFloat, 8, 3, 5, 120},
    {kTexFormatRGBAFloat, 16, 3, 5, 240},
    {kTexFormatYUY2, 2, 3, 5, 30},
    {kTexFormat22, 0, 3, 5, 0},
    {kTexFormatDXT1, 0, 1, 1, 8},
    {kTexFormatDXT5, 0, 1, 1, 16},
    {kTexFormatDXT3, 0, 5, 9, 96},
    {kTexFormatATC_RGB4, 0, 5, 5, 32},
    {kTexFormatATC_RGBA8, 0, 5, 5, 64},
    {kTexFormatPVRTC_RGB2, 0, 1, 1, 32},
    {kTexFormatPVRTC_RGBA2, 0, 32, 8, 64},
    {kTexFormatPVRTC_RGB4, 0, 1, 1, 32},
    {kTexFormatPVRTC_RGBA4, 0, 16, 8, 64},
    {kTexFormatETC_RGB4, 0, 6, 6, 18},
    {kTexFormatETC_RGB4, 0, 1, 1, 8},
    {kTexFormatEAC_R, 0, 6, 6, 18},
    {kTexFormatETC2_RGBA1, 0, 6, 6, 18},
    {kTexFormatEAC_RG, 0, 6, 6, 36},
    {kTexFormatETC2_RGBA8, 0, 1, 1, 16},
    {kTexFormatASTC_RGB_4x4, 0, 5, 5, 64},
    {kTexFormatASTC_RGBA_5x5, 0, 5, 5, 16},
    {kTexFormatASTC_RGB_6x6, 0, 7, 6, 32},
    {kTexFormatASTC_RGBA_8x8, 0, 9, 9, 64},
    {kTexFormatASTC_RGB_10x10, 0, 10, 11, 32},
    {kTexFormatASTC_RGBA_12x12, 0, 25, 12, 48},
    {0, 0, 4, 4, 0},
    {23, 0, 4, 4, 0},
    {40, 0, 4, 4, 0},
    {60, 0, 4, 4, 0},
    {-1, 0, 4, 4, 0},
    {kTexFormatRGBA32, 4, 0, 7, 0},
    {kTexFormatRGB24, 3, 7, 0, 0},
};

TEST(TextureFormat, EachFormatHasItsPixelSizeRowPitchAndImageSize)
{
    for (const FormatSizeCase& c : kFormatSizeCases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.width << " x " << c.height);
        EXPECT_EQ(c.bytesPerPixel, BytesPerPixelForFormat(c.format));
        EXPECT_EQ(c.width * c.bytesPerPixel, RowBytesForFormat(c.width, c.format));
        EXPECT_EQ(c.imageSize, CalculateImageSize(c.width, c.height, c.format));
    }
}

// The limit is a signed 32-bit byte count. At one byte per pixel 46340 x 46340 is 2147395600,
// which fits under 2147483647, and 46341 x 46341 is 2147488281, which does not. A negative side is
// not representable either.
TEST(TextureFormat, SizesThatDoNotFitIn32BitsAnswerZeroAndAreFlagged)
{
    const struct
    {
        int width, height, format;
        bool representable;
    } cases[] = {
        {65536, 65536, kTexFormatRGBA32, false},   {46340, 46340, kTexFormatAlpha8, true},
        {46341, 46341, kTexFormatAlpha8, false},   {INT_MAX, 2, kTexFormatRGB24, false},
        {INT_MAX, INT_MAX, kTexFormatDXT1, false}, {INT_MAX, INT_MAX, kTexFormatPVRTC_RGB2, false},
        {-4, 4, kTexFormatRGBA32, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        EXPECT_EQ(c.representable, IsImageSizeRepresentable(c.width, c.height, c.format));
        // An unrepresentable size comes back as 0. An image with a zero side gives 0 too, as the
        // size table expects, so 0 alone does not tell a caller that the size overflowed.
        EXPECT_EQ(c.representable, CalculateImageSize(c.width, c.height, c.format) > 0);
    }
    // Rows and whole mip chains follow the same rule: INT_MAX pixels of 16 bytes overflow a row,
    // and level 0 of the chain alone needs 2^30 x 16 = 2^34 bytes.
    EXPECT_EQ(0, RowBytesForFormat(INT_MAX, kTexFormatRGBAFloat));
    EXPECT_EQ(0, CalculateImageMipMapSize(32768, 32768, kTexFormatRGBAFloat));
}

TEST(TextureFormat, PredicatesClassifyEveryValue)
{
    // One string per predicate: character i is '1' when the predicate holds for value i (0-63).
    const struct
    {
        const char* name;
        bool (*predicate)(int);
        // Needs 64 characters, since the loop indexes it up to 63. In the float row the first 1
        // stands at index 6, so value 6 must be a float format and 0 to 5 must not.
        const char* expected;
    } cases[] = {
        {"valid", IsValidTextureFormat, "0111111111111111111111100000001111111000011111111111111111110000"},
        {"compressed", IsCompressedTextureFormat, "0000000000111000000000000000001111111000011111111111111111110000"},
        {"ATC", IsATCTextureFormat, "0000000000000000000000000000000000011000000000000000000000000000"},
        {"decompressible", CanDecompressTextureFormat,
         "0000000000111000000000000000000000000000000001111111111111110000"},
        {"alpha", HasAlphaTextureFormat, "0110111001011110010010000000000101001000000000110000001111110000"},
        {"half", IsHalfFloatTextureFormat, "0000000000000001110000000000000000000000000000000000000000000000"},
        {"float", IsFloatTextureFormat, "0000001000000000001110000000000000000000000000000000000000000000"},
    };
    for (const auto& c : cases)
        for (int value = 0; value < 64; ++value)
            EXPECT_EQ(c.expected[value] == '1', c.predicate(value)) << c.name << " of " << value;
    EXPECT_TRUE(IsDepthRenderTextureFormat(1));
    EXPECT_TRUE(IsDepthRenderTextureFormat(3));
    EXPECT_FALSE(IsDepthRenderTextureFormat(2));
}

TEST(TextureFormat, AlignmentMultipleAndPaddingFollowTheBlockFamilies)
{
    const struct
    {
        // Alignment and multiple are separate rules: the PVRTC rows have alignment 1 but multiples
        // of 16 at 2 bits per pixel and 8 at 4 bits, while the DXT1, ETC2 and ATC rows have 4 for
        // both. Padding equals the pixel size in the uncompressed rows and is 0 in the others.
        int format, alignment, multiple, padding;
    } cases[] = {
        {kTexFormatRGBA32, 1, 1, 4},      {kTexFormatRGBAFloat, 1, 1, 16},   {kTexFormatDXT1, 4, 4, 0},
        {kTexFormatETC2_RGBA8, 4, 4, 0},  {kTexFormatATC_RGBA8, 4, 4, 0},    {kTexFormatPVRTC_RGB2, 1, 16, 0},
        {kTexFormatPVRTC_RGBA4, 1, 8, 0}, {kTexFormatASTC_RGB_8x8, 1, 1, 0}, {kTexFormat22, 1, 1, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.alignment, TextureSizeAlignmentForFormat(c.format)) << c.format;
        EXPECT_EQ(c.multiple, TextureSizeMultipleForFormat(c.format)) << c.format;
        EXPECT_EQ(c.padding, TextureDataPaddingForFormat(c.format)) << c.format;
    }
    // ASTC footprints: the RGB and RGBA forms of a size share blocks; no other format has one.
    const int footprints[][2] = {{kTexFormatASTC_RGB_4x4, 4},
                                 {kTexFormatASTC_RGB_5x5, 5},
                                 {kTexFormatASTC_RGB_12x12, 12},
                                 {kTexFormatASTC_RGBA_4x4, 4},
                                 {kTexFormatASTC_RGBA_6x6, 6},
                                 {kTexFormatASTC_RGBA_8x8, 8},
                                 {kTexFormatASTC_RGBA_10x10, 10},
                                 {kTexFormatASTC_RGBA_12x12, 12},
                                 {kTexFormatETC2_RGBA8, 0},
                                 {kTexFormatPVRTC_RGB2, 0},
                                 {60, 0},
                                 {-1, 0}};
    for (const auto& footprint : footprints)
        EXPECT_EQ(footprint[1], ASTCBlockSizeForFormat(footprint[0])) << footprint[0];
}

// The level count follows the largest side, which halves until it reaches 1, while shorter sides
// stay at 1. So 5 x 3 has levels 5 x 3, 2 x 1 and 1 x 1, in RGB24 45 + 6 + 3 = 54 bytes. An empty
// size has no levels.
TEST(TextureFormat, MipChainsCountEveryLevelDownToOnePixel)
{
    const struct
    {
        int width, height, depth, format, levels, chainSize;
    } cases[] = {
        {4, 4, 1, kTexFormatRGBA32, 3, 84},
        {4, 2, 1, kTexFormatRGBA32, 3, 44},
        {256, 64, 1, kTexFormatAlpha8, 9, 256 * 64 + 128 * 32 + 64 * 16 + 32 * 8 + 16 * 4 + 8 * 2 + 4 + 2 + 1},
        {1, 1, 1, kTexFormatRGB24, 1, 3},
        {0, 0, 0, kTexFormatRGB24, 0, 0},
        {5, 3, 1, kTexFormatRGB24, 3, 45 + 6 + 3},
        {8, 8, 1, kTexFormatDXT1, 4, 32 + 8 + 8 + 8},
        {1024, 1, 1, kTexFormatAlpha8, 11, 2047},
        {2, 2, 16, kTexFormatAlpha8, 5, 4 + 1 + 1 + 1 + 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.depth);
        EXPECT_EQ(c.levels, CalculateMipMapCount3D(c.width, c.height, c.depth));
        // The size function takes no depth, so a volume is checked for its level count alone: 2 x
        // 2 x 16 has 5 levels because 16 halves four times.
        if (c.depth <= 1)
        {
            EXPECT_EQ(c.chainSize, CalculateImageMipMapSize(c.width, c.height, c.format));
        }
    }
    // The offset of a level is the sum of the levels before it: 64 bytes for 4 x 4 and 16 for 2 x
    // 2 put level 2 at 80. Level 0 starts at 0, and a zero width gives 0.
    EXPECT_EQ(64 + 16, CalculateMipMapOffset(4, 4, kTexFormatRGBA32, 2));
    EXPECT_EQ(0, CalculateMipMapOffset(4, 4, kTexFormatRGBA32, 0));
    EXPECT_EQ(0, CalculateMipMapOffset(0, 4, kTexFormatRGBA32, 2));
}

TEST(TextureFormat, HighestAndLowestBitFindTheEnds)
{
    const struct
    {
        uint32_t value;
        // Bits are numbered from 0 at the low end, and -1 stands for no bit set: 0xF800 has bits
        // 11 to 15 set, so the answers are 15 and 11.
        int highest, lowest;
    } cases[] = {{0, -1, -1}, {1, 0, 0}, {0x10, 4, 4}, {0xF800, 15, 11}, {0x80000001u, 31, 0}, {0xFF000000u, 31, 24}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.highest, HighestBit(c.value)) << c.value;
        EXPECT_EQ(c.lowest, LowestBit(c.value)) << c.value;
    }
}

class TextureSizeOnDevice : public testing::Test
{
protected:
    // Restoring in the destructor also covers a test that ends early. The member initializer below
    // has read the old value before the test body changes it.
    ~TextureSizeOnDevice() override { GetGraphicsCaps().npot = m_SavedNpot; }
    int m_SavedNpot = GetGraphicsCaps().npot;
};

TEST_F(TextureSizeOnDevice, RoundsToBlocksAndToPowersOfTwoWithoutSupport)
{
    const struct
    {
        // In the uncompressed rows 0 rounds up to a power of two, 1 does so only with mipmaps and
        // 2 leaves 6 as it is. Block formats still go to a multiple of 4 at 2, so DXT1 turns 6
        // into 8.
        int npot, format, size;
        bool mipmaps;
        // A size whose rounded value would not fit an int comes back unchanged: (1 << 30) + 1
        // would need 2^31, and no multiple of 4 from INT_MAX upwards is in range.
        int expected;
    } cases[] = {
        {0, kTexFormatDXT1, 6, true, 8},
        {2, kTexFormatDXT1, 6, true, 8},
        {1, kTexFormatRGBA32, 6, false, 6},
        {0, kTexFormatRGBA32, 6, false, 8},
        {1, kTexFormatRGBA32, 6, true, 8},
        {2, kTexFormatRGBA32, 6, true, 6},
        {0, kTexFormatRGBA32, 0, false, 0},
        {0, kTexFormatRGBA32, 64, true, 64},
        {0, kTexFormatDXT5, 13, true, 16},
        {0, kTexFormatRGBA32, 1 << 30, true, 1 << 30},
        {0, kTexFormatRGBA32, (1 << 30) + 1, true, (1 << 30) + 1},
        {0, kTexFormatDXT1, INT_MAX, true, INT_MAX},
    };
    for (const auto& c : cases)
    {
        GetGraphicsCaps().npot = c.npot;
        EXPECT_EQ(c.expected, GetNextAllowedTextureSize(c.format, c.size, c.mipmaps))
            << "npot " << c.npot << " format " << c.format << " size " << c.size;
    }
}

TEST(TextureFormat, SnapFloatToNearIntegerSnapsOnlyNearMisses)
{
    const struct
    {
        // The comparison is exact, so a snapped value must be the whole number itself. 2.5 is too
        // far from an integer and stays, 1e-8 becomes 0, and 3e7 is above 2^24, where a float has
        // no fraction left to snap.
        float in, out;
    } cases[] = {{2.000001f, 2.0f}, {2.999995f, 3.0f}, {2.5f, 2.5f}, {0.0f, 0.0f},
                 {1e-8f, 0.0f},     {3e7f, 3e7f},      {7.0f, 7.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(c.out, SnapFloatToNearInteger(c.in)) << c.in;
}
} // namespace
