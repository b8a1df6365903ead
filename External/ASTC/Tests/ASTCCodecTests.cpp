#include <gtest/gtest.h>
#include <astcenc.h>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "External/ASTC/ASTCCodec.h"

namespace
{
enum class Picture
{
    Solid,
    Gradient
};

// width x height RGBA texels: one colour, or red rising left to right, green top to bottom, blue
// fixed and alpha (when kept) falling left to right.
std::vector<uint8_t> MakePicture(Picture picture, int width, int height, bool alpha)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            if (picture == Picture::Solid)
            {
                p[0] = 200, p[1] = 40, p[2] = 90, p[3] = alpha ? 128 : 255;
                continue;
            }
            p[0] = uint8_t(x * 255 / std::max(width - 1, 1));
            p[1] = uint8_t(y * 255 / std::max(height - 1, 1));
            p[2] = 64;
            p[3] = alpha ? uint8_t(255 - x * 255 / std::max(width - 1, 1)) : 255;
        }
    return pixels;
}

// Blocks made by the library's own encoder, without this layer.
std::vector<uint8_t> EncodeWithLibrary(const std::vector<uint8_t>& pixels, int width, int height, int block)
{
    astcenc_config config{};
    EXPECT_EQ(astcenc_config_init(ASTCENC_PRF_LDR, block, block, 1, ASTCENC_PRE_MEDIUM, 0, &config), ASTCENC_SUCCESS);
    astcenc_context* context = nullptr;
    EXPECT_EQ(astcenc_context_alloc(&config, 1, &context), ASTCENC_SUCCESS);
    std::vector<uint8_t> source = pixels;
    void* slices[1] = {source.data()};
    astcenc_image image{unsigned(width), unsigned(height), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const size_t blocks = size_t((width + block - 1) / block) * ((height + block - 1) / block);
    std::vector<uint8_t> out(blocks * 16);
    EXPECT_EQ(astcenc_compress_image(context, &image, &identity, out.data(), out.size(), 0), ASTCENC_SUCCESS);
    astcenc_context_free(context);
    return out;
}

struct RoundTripCase
{
    const char* what;
    int block;
    int width, height;
    Picture picture;
    bool alpha;
    int tolerance; // largest difference allowed in any channel of any texel (of 255)
};

// 7x5 and 6x6-block pictures of 7x5 leave partial blocks at the right and bottom edges.
const RoundTripCase kRoundTrips[] = {
    {"4x4 solid RGB", 4, 8, 8, Picture::Solid, false, 1},
    {"4x4 gradient RGBA", 4, 16, 12, Picture::Gradient, true, 8},
    {"4x4 steep gradient, partial blocks", 4, 7, 5, Picture::Gradient, false, 12},
    {"6x6 solid RGBA, partial blocks", 6, 7, 5, Picture::Solid, true, 1},
    {"6x6 steep gradient RGB, partial blocks", 6, 7, 5, Picture::Gradient, false, 12},
    {"8x8 solid RGB", 8, 16, 16, Picture::Solid, false, 1},
    {"8x8 gradient RGBA", 8, 16, 16, Picture::Gradient, true, 12},
    {"12x12 solid RGBA, partial blocks", 12, 13, 20, Picture::Solid, true, 1},
    // Under one bit a texel: coarse, yet a swapped channel or a misplaced row is far off.
    {"12x12 gradient RGB", 12, 24, 12, Picture::Gradient, false, 24},
};

TEST(ASTCCodec, DecodesWhatTheLibraryEncodedWithinTolerance)
{
    for (const RoundTripCase& c : kRoundTrips)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> pixels = MakePicture(c.picture, c.width, c.height, c.alpha);
        const std::vector<uint8_t> blocks = EncodeWithLibrary(pixels, c.width, c.height, c.block);
        ASSERT_EQ(blocks.size(), ASTC::CompressedSize(c.width, c.height, c.block, c.block));
        // Rows 12 bytes wider than the picture: the gap keeps its fill.
        const size_t rowBytes = size_t(c.width) * 4 + 12;
        std::vector<uint8_t> decoded(rowBytes * c.height, 0xA5);
        std::string error;
        ASSERT_TRUE(ASTC::Decode(blocks.data(), blocks.size(), c.width, c.height, c.block, c.block, decoded.data(),
                                 rowBytes, error))
            << error;
        int worst = 0;
        for (int y = 0; y < c.height; ++y)
        {
            for (int i = 0; i < c.width * 4; ++i)
                worst = std::max(worst, std::abs(decoded[y * rowBytes + i] - pixels[size_t(y) * c.width * 4 + i]));
            for (size_t i = size_t(c.width) * 4; i < rowBytes; ++i)
                ASSERT_EQ(decoded[y * rowBytes + i], 0xA5) << "row " << y << " written past its end";
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

// A constant-colour ("void-extent") block built by hand: the 9-bit marker 0x1FC, the LDR bit
// clear, two reserved bits set, all four 13-bit extent coordinates set (the whole image), then
// red, green, blue and alpha as 16-bit values. A value of c x 257 is exactly c / 255.
std::vector<uint8_t> VoidExtentBlock(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint8_t c : {r, g, b, a})
    {
        const unsigned value = c * 257u;
        block.push_back(uint8_t(value & 0xFF));
        block.push_back(uint8_t(value >> 8));
    }
    return block;
}

TEST(ASTCCodec, VoidExtentBlockDecodesToItsColourExactly)
{
    struct Case
    {
        int block;
        uint8_t r, g, b, a;
    };
    for (const Case& c : {Case{4, 255, 0, 128, 255}, Case{6, 12, 200, 77, 30}, Case{12, 0, 0, 0, 0}})
    {
        SCOPED_TRACE(c.block);
        const std::vector<uint8_t> block = VoidExtentBlock(c.r, c.g, c.b, c.a);
        const int side = c.block - 1; // one block, partly covered
        std::vector<uint8_t> decoded(size_t(side) * side * 4);
        std::string error;
        ASSERT_TRUE(
            ASTC::Decode(block.data(), block.size(), side, side, c.block, c.block, decoded.data(), side * 4, error))
            << error;
        for (int i = 0; i < side * side; ++i)
        {
            ASSERT_EQ(decoded[i * 4 + 0], c.r) << "texel " << i;
            ASSERT_EQ(decoded[i * 4 + 1], c.g) << "texel " << i;
            ASSERT_EQ(decoded[i * 4 + 2], c.b) << "texel " << i;
            ASSERT_EQ(decoded[i * 4 + 3], c.a) << "texel " << i;
        }
    }
}

TEST(ASTCCodec, RefusesShortDataAndBadRequestsWithAMessage)
{
    // Two 4x4 blocks across and two down for 7x5: 64 bytes.
    const std::vector<uint8_t> whole = EncodeWithLibrary(MakePicture(Picture::Solid, 7, 5, false), 7, 5, 4);
    ASSERT_EQ(whole.size(), 64u);
    struct Case
    {
        const char* what;
        size_t given; // bytes of data handed over (a copy of exactly this many)
        int width, height, blockWidth, blockHeight;
        const char* message;
    };
    const Case cases[] = {
        {"one byte short", 63, 7, 5, 4, 4, "ASTC data too short: 4x4 blocks of a 7x5 image need 64 bytes, 63 given"},
        {"one block of four", 16, 7, 5, 4, 4, "need 64 bytes, 16 given"},
        {"nothing", 0, 7, 5, 4, 4, "need 64 bytes, 0 given"},
        {"a footprint ASTC has no 2D form of", 64, 7, 5, 7, 7, "ASTC block footprint 7x7 is not a valid one"},
        {"no footprint", 64, 7, 5, 0, 4, "ASTC block footprint 0x4 is not a valid one"},
        {"an empty image", 64, 0, 5, 4, 4, "positive image size"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An allocation of exactly the bytes given, so that any read past them is caught.
        std::vector<uint8_t> data(whole.begin(), whole.begin() + c.given);
        std::vector<uint8_t> decoded(7 * 5 * 4, 0x3C);
        std::string error;
        EXPECT_FALSE(ASTC::Decode(c.given ? data.data() : nullptr, c.given, c.width, c.height, c.blockWidth,
                                  c.blockHeight, decoded.data(), 7 * 4, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(decoded, std::vector<uint8_t>(7 * 5 * 4, 0x3C)) << "pixels written on failure";
    }
}

TEST(ASTCCodec, EncoderOutputDecodesBack)
{
    const std::vector<uint8_t> pixels = MakePicture(Picture::Gradient, 10, 10, true);
    std::vector<uint8_t> blocks;
    std::string error;
    ASSERT_TRUE(ASTC::Encode(pixels.data(), 10, 10, 5, 5, blocks, error)) << error;
    ASSERT_EQ(blocks.size(), 4u * 16u);
    std::vector<uint8_t> decoded(pixels.size());
    ASSERT_TRUE(ASTC::Decode(blocks.data(), blocks.size(), 10, 10, 5, 5, decoded.data(), 40, error)) << error;
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_NEAR(decoded[i], pixels[i], 12) << "byte " << i;
    EXPECT_FALSE(ASTC::Encode(pixels.data(), 10, 10, 9, 9, blocks, error));
    EXPECT_NE(error.find("9x9 is not a valid one"), std::string::npos) << error;
}
} // namespace
