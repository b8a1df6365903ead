#include <gtest/gtest.h>
#include <cstring>
#include <squish.h>
#include <stb_dxt.h>
#include <vector>
#include "Runtime/Textures/BlockCompression.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
using BlockBytes = std::vector<uint8_t>;

// An RGBA32 image whose pixel (x, y) (y counted in memory order) tells where it came from.
std::vector<uint8_t> PositionImage(int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = pixels.data() + (y * width + x) * 4;
            p[0] = static_cast<uint8_t>(x * 36);
            p[1] = static_cast<uint8_t>(y * 36);
            p[2] = static_cast<uint8_t>(255 - x * 20 - y * 10);
            p[3] = static_cast<uint8_t>(100 + x * 15);
        }
    return pixels;
}

TEST(BlockCompression, EdgeTilesRepeatTheirFirstColumnsAndRows)
{
    // Each block must equal the encoder's output for the tile that takes these source columns and
    // rows; the edge ones repeat what exists.
    const struct
    {
        int width, height, blockX, blockY;
        int columns[4], rows[4];
    } cases[] = {
        {4, 4, 0, 0, {0, 1, 2, 3}, {0, 1, 2, 3}}, {1, 1, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {6, 6, 1, 0, {4, 5, 4, 5}, {0, 1, 2, 3}}, {6, 6, 0, 1, {0, 1, 2, 3}, {4, 5, 4, 5}},
        {6, 6, 1, 1, {4, 5, 4, 5}, {4, 5, 4, 5}}, {7, 7, 1, 1, {4, 5, 6, 5}, {4, 5, 6, 4}},
        {5, 5, 0, 1, {0, 1, 2, 3}, {4, 4, 4, 4}}, {9, 2, 2, 0, {8, 8, 8, 8}, {0, 1, 0, 1}},
    };
    for (const auto& c : cases)
        for (bool alpha : {false, true})
            for (bool dither : {false, true})
            {
                SCOPED_TRACE(testing::Message()
                             << c.width << " x " << c.height << " block " << c.blockX << ", " << c.blockY
                             << (alpha ? " DXT5" : " DXT1") << (dither ? " dithered" : ""));
                const std::vector<uint8_t> image = PositionImage(c.width, c.height);
                const int blockBytes = alpha ? 16 : 8;
                const int blocksAcross = (c.width + 3) / 4;
                BlockBytes blocks(static_cast<size_t>(blocksAcross) * ((c.height + 3) / 4) * blockBytes + 1, 0xCD);
                CompressImageDXT(c.width, c.height, image.data(), blocks.data(), alpha, dither);
                EXPECT_EQ(0xCD, blocks.back()) << "wrote past the last block";

                uint8_t tile[64];
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        std::memcpy(tile + (y * 4 + x) * 4, image.data() + (c.rows[y] * c.width + c.columns[x]) * 4, 4);
                uint8_t expected[16];
                stb_compress_dxt_block(expected, tile, alpha ? 1 : 0, dither ? STB_DXT_DITHER : STB_DXT_NORMAL);
                const uint8_t* actual = blocks.data() + (c.blockY * blocksAcross + c.blockX) * blockBytes;
                EXPECT_EQ(0, std::memcmp(expected, actual, blockBytes));
            }
}

TEST(BlockCompression, OpaqueImagesGetConstantAlphaBlocks)
{
    std::vector<uint8_t> image = PositionImage(8, 4);
    for (size_t i = 3; i < image.size(); i += 4)
        image[i] = 255;
    BlockBytes blocks(32);
    CompressImageDXT(8, 4, image.data(), blocks.data(), true, false);
    ColorRGBA32 texels[32];
    ASSERT_TRUE(DecompressTextureBlocks(kTexFormatDXT5, 8, 4, blocks.data(), 8, 4, texels));
    for (const ColorRGBA32& texel : texels)
        EXPECT_EQ(255, texel.a);
    CompressImageDXT(8, 0, image.data(), nullptr, true, false); // nothing to do
}

// Random blocks with a fixed seed.
BlockBytes RandomBlocks(size_t count, size_t blockBytes, uint32_t seed)
{
    BlockBytes bytes(count * blockBytes);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    return bytes;
}

TEST(BlockCompression, S3TCDecodingMatchesAnotherDecoder)
{
    // The other decoder always uses four colours in DXT3 and DXT5 colour halves, so there the
    // blocks keep c0 > c1; the three-colour case is checked by hand in the decoder's own tests.
    // Its DXT5 alpha palette truncates where ours rounds, so alphas may differ by one.
    const struct
    {
        int format;
        int squishFlags;
        int alphaTolerance;
    } cases[] = {
        {kTexFormatDXT1, squish::kDxt1, 0}, {kTexFormatDXT3, squish::kDxt3, 0}, {kTexFormatDXT5, squish::kDxt5, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        const size_t blockBytes = c.format == kTexFormatDXT1 ? 8 : 16;
        constexpr size_t kBlocks = 512;
        BlockBytes blocks = RandomBlocks(kBlocks, blockBytes, 17u + c.format);
        for (size_t i = 0; c.format != kTexFormatDXT1 && i < kBlocks; ++i)
        {
            uint8_t* colour = blocks.data() + i * blockBytes + 8;
            if (colour[1] < colour[3] || (colour[1] == colour[3] && colour[0] <= colour[2]))
            {
                std::swap(colour[0], colour[2]);
                std::swap(colour[1], colour[3]);
            }
            if (colour[0] == colour[2] && colour[1] == colour[3])
                colour[1] ^= 0x80;
        }
        // 512 blocks as a 64 x 128 image.
        std::vector<ColorRGBA32> ours(64 * 128);
        ASSERT_TRUE(DecompressTextureBlocks(c.format, 64, 128, blocks.data(), 64, 128, ours.data()));
        int mismatches = 0;
        for (size_t i = 0; i < kBlocks; ++i)
        {
            uint8_t theirs[64];
            squish::Decompress(theirs, blocks.data() + i * blockBytes, c.squishFlags);
            for (int texel = 0; texel < 16; ++texel)
            {
                const ColorRGBA32& our = ours[(i / 16 * 4 + texel / 4) * 64 + i % 16 * 4 + texel % 4];
                const uint8_t* their = theirs + texel * 4;
                if (our.r != their[0] || our.g != their[1] || our.b != their[2] ||
                    std::abs(our.a - their[3]) > c.alphaTolerance)
                    ++mismatches;
            }
        }
        EXPECT_EQ(0, mismatches);
    }
}

// ------------------------------------------------------------------------------------------------
// ETC2 and EAC blocks with hand-computed texels (row by row).

uint64_t Big64(const uint8_t bytes[8])
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

struct EtcTexel
{
    uint8_t r, g, b, a;
};

TEST(BlockCompression, ETC2ColourBlocksDecodeInEveryMode)
{
    const EtcTexel tP0{187, 34, 68, 255}, tP1{168, 168, 168, 255}, tP2{136, 136, 136, 255}, tP3{104, 104, 104, 255};
    const EtcTexel hP0{74, 74, 193, 255}, hP1{28, 28, 147, 255}, hP2{176, 57, 91, 255}, hP3{130, 11, 45, 255};
    const EtcTexel diffTop{73, 156, 246, 255}, diffBottom{72, 130, 237, 255};
    const EtcTexel left{172, 53, 2, 255}, right{132, 251, 255, 255}, darkRight{0, 21, 72, 255};
    const EtcTexel clear{0, 0, 0, 0}, base{82, 165, 255, 255};
    const struct
    {
        const char* name;
        uint8_t bytes[8];
        bool punchThrough;
        EtcTexel texels[16];
    } cases[] = {
        // Base colours 0xA/0x3/0x0 and 0x5/0xC/0xF, tables 0 and 7; texel (3, 0) takes index 3.
        {"individual",
         {0xA5, 0x3C, 0x0F, 0x1C, 0x10, 0x00, 0x10, 0x00},
         false,
         {left, left, right, darkRight, left, left, right, right, left, left, right, right, left, left, right, right}},
        // Bases 10/20/31 with deltas +1/-2/0, tables 2 and 4, flipped, every index 2.
        {"differential",
         {0x51, 0xA6, 0xF8, 0x53, 0xFF, 0xFF, 0x00, 0x00},
         false,
         {diffTop, diffTop, diffTop, diffTop, diffTop, diffTop, diffTop, diffTop, diffBottom, diffBottom, diffBottom,
          diffBottom, diffBottom, diffBottom, diffBottom, diffBottom}},
        // Red overflows: colours 0xB/0x2/0x4 and 0x8/0x8/0x8, distance 32; row 0 takes indices 0-3.
        {"T",
         {0xF3, 0x24, 0x88, 0x8B, 0x11, 0x00, 0x10, 0x10},
         false,
         {tP0, tP1, tP2, tP3, tP0, tP0, tP0, tP0, tP0, tP0, tP0, tP0, tP0, tP0, tP0, tP0}},
        // Green overflows: colours 0x3/0x3/0xA and 0x9/0x2/0x4, distance 23; row 0 takes 0-3.
        {"H",
         {0x19, 0xF9, 0x49, 0x26, 0x11, 0x00, 0x10, 0x10},
         false,
         {hP0, hP1, hP2, hP3, hP0, hP0, hP0, hP0, hP0, hP0, hP0, hP0, hP0, hP0, hP0, hP0}},
        // Blue overflows: origin (0, 0, 105), horizontal red 130, vertical all 0.
        {"planar",
         {0x00, 0x00, 0xF9, 0x42, 0x00, 0x00, 0x00, 0x00},
         false,
         {{0, 0, 105, 255},
          {33, 0, 79, 255},
          {65, 0, 53, 255},
          {98, 0, 26, 255},
          {0, 0, 79, 255},
          {33, 0, 53, 255},
          {65, 0, 26, 255},
          {98, 0, 0, 255},
          {0, 0, 53, 255},
          {33, 0, 26, 255},
          {65, 0, 0, 255},
          {98, 0, 0, 255},
          {0, 0, 26, 255},
          {33, 0, 0, 255},
          {65, 0, 0, 255},
          {98, 0, 0, 255}}},
        {"punch-through opaque",
         {0x51, 0xA6, 0xF8, 0x53, 0xFF, 0xFF, 0x00, 0x00},
         true,
         {diffTop, diffTop, diffTop, diffTop, diffTop, diffTop, diffTop, diffTop, diffBottom, diffBottom, diffBottom,
          diffBottom, diffBottom, diffBottom, diffBottom, diffBottom}},
        // The same colours without the opaque bit: index 2 is transparent, index 0 (texel (0, 0))
        // the plain base colour.
        {"punch-through transparent",
         {0x51, 0xA6, 0xF8, 0x51, 0xFF, 0xFE, 0x00, 0x00},
         true,
         {base, clear, clear, clear, clear, clear, clear, clear, clear, clear, clear, clear, clear, clear, clear,
          clear}},
        {"punch-through T",
         {0xF3, 0x24, 0x88, 0x89, 0x11, 0x00, 0x10, 0x10},
         true,
         {tP0, tP1, clear, tP3, tP0, tP0, tP0, tP0, tP0, tP0, tP0, tP0, tP0, tP0, tP0, tP0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint8_t rgb[48];
        uint8_t alpha[16];
        DecodeETC2ColorBlock(Big64(c.bytes), rgb, alpha, c.punchThrough);
        for (int texel = 0; texel < 16; ++texel)
        {
            const EtcTexel& e = c.texels[texel];
            EXPECT_EQ((std::vector<int>{e.r, e.g, e.b, e.a}),
                      (std::vector<int>{rgb[texel * 3], rgb[texel * 3 + 1], rgb[texel * 3 + 2], alpha[texel]}))
                << "texel " << texel;
        }
    }
}

TEST(BlockCompression, EACAlphaBlocksDecode)
{
    std::vector<int> varied(16, 100);
    varied[0] = 127; // index 7 of table 13: +9 x 3
    varied[4] = 70;  // texel 1 runs down the column: (0, 1), index 3: -10 x 3
    const struct
    {
        const char* name;
        uint8_t bytes[8];
        std::vector<int> alphas;
    } cases[] = {
        {"multiplier 0 keeps the base", {0x64, 0x0D, 0xEE, 0x49, 0x24, 0x92, 0x49, 0x24}, std::vector<int>(16, 100)},
        {"modifiers down the columns", {0x64, 0x3D, 0xEE, 0x49, 0x24, 0x92, 0x49, 0x24}, varied},
        // Base 250 + 15 x 14 and 250 - 15 x 15 clamp.
        {"clamped", {0xFA, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, std::vector<int>(16, 255)},
        {"clamped low", {0x0A, 0xF0, 0x6D, 0xB6, 0xDB, 0x6D, 0xB6, 0xDB}, std::vector<int>(16, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint8_t alpha[16];
        DecodeEACAlphaBlock(alpha, Big64(c.bytes));
        EXPECT_EQ(c.alphas, std::vector<int>(alpha, alpha + 16));
    }
}

TEST(BlockCompression, ETC2ImagesDecodeThroughTheDispatcherAndClipToTheDestination)
{
    // The differential block of the colour block test: rows 0-1 of each block one colour, rows
    // 2-3 another; its differential bit makes it opaque as a punch-through block too.
    const uint8_t differential[8] = {0x51, 0xA6, 0xF8, 0x53, 0xFF, 0xFF, 0x00, 0x00};
    const uint8_t eac[8] = {0x64, 0x0D, 0xEE, 0x49, 0x24, 0x92, 0x49, 0x24}; // alpha 100 throughout
    const ColorRGBA32 sentinel(1, 2, 3, 4);
    const struct
    {
        int format;
        int blockBytes;
        uint8_t alpha;
    } cases[] = {{kTexFormatETC2_RGB, 8, 255}, {kTexFormatETC2_RGBA1, 8, 255}, {kTexFormatETC2_RGBA8, 16, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        BlockBytes blocks;
        for (int i = 0; i < 4; ++i)
        {
            if (c.blockBytes == 16)
                blocks.insert(blocks.end(), eac, eac + 8);
            blocks.insert(blocks.end(), differential, differential + 8);
        }
        // A 6 x 6 image into a 6-wide, 6-row destination: only its 36 pixels are written.
        std::vector<ColorRGBA32> destination(37, sentinel);
        ASSERT_TRUE(DecompressTextureBlocks(c.format, 6, 6, blocks.data(), 6, 6, destination.data()));
        EXPECT_EQ(sentinel, destination[36]);
        const ColorRGBA32 top(73, 156, 246, c.alpha), bottom(72, 130, 237, c.alpha);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(y % 4 < 2 ? top : bottom, destination[y * 6 + x]) << x << ", " << y;
    }
}
} // namespace

// Worked by hand: a block red (200, 40, 40) on its left half and blue (40, 40, 200) on its right
// takes the side-by-side split and bases 12 and 2 (204 and 34). One modifier moves all three
// channels: table 0's +2 gives (206, 36, 36), squared error 68, against 132 for -2 and more for
// every other choice; so red comes back (206, 36, 36) and blue (36, 36, 206). The second block,
// split above and below, the same. A smooth ramp stays within the modifiers' reach. Every block decodes through the
// player's ETC2 decoder.
TEST(BlockCompression, ETCBlocksOfTheCompressorDecodeBackToTheirColours)
{
    const int width = 8, height = 4;
    std::vector<uint8_t> image(size_t(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* texel = &image[size_t((y * width + x) * 4)];
            const bool first = x < 4;
            const bool red = first ? x < 2 : y < 2;
            texel[0] = red ? 200 : 40;
            texel[1] = 40;
            texel[2] = red ? 40 : 200;
            texel[3] = 255;
        }
    std::vector<uint8_t> blocks(16);
    CompressImageETC2RGB(width, height, image.data(), blocks.data());
    EXPECT_EQ(0, blocks[3] & 1) << "the first block is split side by side";
    EXPECT_EQ(1, blocks[11] & 1) << "the second block is split one half above the other";
    EXPECT_EQ(0xC2, blocks[0]) << "red bases 12 and 2";
    std::vector<ColorRGBA32> decoded(size_t(width * height));
    ASSERT_TRUE(
        DecompressTextureBlocks(kTexFormatETC2_RGB, width, height, blocks.data(), width, height, decoded.data()));
    for (int i = 0; i < width * height; ++i)
    {
        SCOPED_TRACE(i);
        const bool red = image[size_t(i * 4)] == 200;
        EXPECT_EQ(red ? 206 : 36, decoded[size_t(i)].r);
        EXPECT_EQ(36, decoded[size_t(i)].g);
        EXPECT_EQ(red ? 36 : 206, decoded[size_t(i)].b);
    }

    // A horizontal ramp of 8 greys a step of 6 apart in one 4 x 4 block and its neighbour: the
    // modifiers of some table reach every texel within 6.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memset(&image[size_t((y * width + x) * 4)], 100 + 6 * x, 3);
    CompressImageETC2RGB(width, height, image.data(), blocks.data());
    ASSERT_TRUE(
        DecompressTextureBlocks(kTexFormatETC2_RGB, width, height, blocks.data(), width, height, decoded.data()));
    for (int i = 0; i < width * height; ++i)
        EXPECT_NEAR(image[size_t(i * 4)], decoded[size_t(i)].g, 6) << i;
}
