#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/TextureDecompression.h"

namespace
{
void Put16(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

std::vector<ColorRGBA32> Decode(int format, int width, int height, const std::vector<uint8_t>& data, bool ok = true)
{
    const int across = (width + 3) / 4 * 4, down = (height + 3) / 4 * 4;
    std::vector<ColorRGBA32> texels(size_t(across) * size_t(down));
    EXPECT_EQ(DecompressTextureBlocks(format, width, height, data.data(), across, down, texels.data()), ok);
    std::vector<ColorRGBA32> cropped;
    for (int y = 0; y < height; ++y)
        cropped.insert(cropped.end(), texels.begin() + y * across, texels.begin() + y * across + width);
    return cropped;
}

// A PVRTC image of `count` identical blocks: modulation word, then colour word.
std::vector<uint8_t> UniformPVRTC(int count, uint32_t modulation, uint32_t colours)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < count; ++i)
    {
        Put32(data, modulation);
        Put32(data, colours);
    }
    return data;
}

// Opaque colours: the first red (5:5:4), the second blue (5:5:5).
constexpr uint32_t kRedThenBlue = 0x801Fu << 16 | 0xFC00u;

TEST(MobileBlockDecoders, ATCBlocksPickTheirPaletteByTheFirstEndpointsTopBit)
{
    struct Case
    {
        const char* what;
        int format;
        uint16_t c0, c1;
        ColorRGBA32 palette[4];
    };
    const Case cases[] = {
        // Top bit clear: the endpoints and two mixes at 3/8 and 5/8.
        {"mixed",
         kTexFormatATC_RGB4,
         0x7C00,
         0x001F,
         {{255, 0, 0, 255}, {159, 0, 95, 255}, {95, 0, 159, 255}, {0, 0, 255, 255}}},
        // Top bit set: black, the first less a quarter of the second, the first, the second.
        {"black and a difference",
         kTexFormatATC_RGB4,
         0xFFFF,
         0x8410,
         {{0, 0, 0, 255}, {222, 223, 222, 255}, {255, 255, 255, 255}, {132, 130, 132, 255}}},
        // The difference stops at black.
        {"difference clamped",
         kTexFormatATC_RGB4,
         0x8000 | (4 << 10),
         0xF800,
         {{0, 0, 0, 255}, {0, 0, 0, 255}, {33, 0, 0, 255}, {255, 0, 0, 255}}},
        // The RGBA form: an interpolated alpha block (both ends 128) before the colour block.
        {"with alpha",
         kTexFormatATC_RGBA8,
         0x7C00,
         0x001F,
         {{255, 0, 0, 128}, {159, 0, 95, 128}, {95, 0, 159, 128}, {0, 0, 255, 128}}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> block;
        if (c.format == kTexFormatATC_RGBA8)
            block = {128, 128, 0, 0, 0, 0, 0, 0};
        Put16(block, c.c0);
        Put16(block, c.c1);
        Put32(block, 0xE4); // the first row takes the indices 0, 1, 2, 3; the rest index 0
        const std::vector<ColorRGBA32> texels = Decode(c.format, 4, 4, block);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.palette[i], texels[size_t(i)]) << c.what << ", index " << i;
        EXPECT_EQ(c.palette[0], texels[15]) << c.what;
    }
    // A 2 x 2 level is cut from its block.
    std::vector<uint8_t> block;
    Put16(block, 0x7C00);
    Put16(block, 0x001F);
    Put32(block, 0xFFFFFFFF);
    EXPECT_EQ(Decode(kTexFormatATC_RGB4, 2, 2, block), std::vector<ColorRGBA32>(4, ColorRGBA32(0, 0, 255, 255)));
}

TEST(MobileBlockDecoders, PVRTCModulationMixesTheBlockColours)
{
    struct Case
    {
        const char* what;
        uint32_t colours;
        ColorRGBA32 row[4]; // the first row's texels, taking the modulation values 0, 1, 2, 3
    };
    const Case cases[] = {
        {"opaque, mixed at 3/8 and 5/8",
         kRedThenBlue,
         {{255, 0, 0, 255}, {159, 0, 96, 255}, {96, 0, 159, 255}, {0, 0, 255, 255}}},
        // The mode bit: value 2 is the half mix with its alpha punched out.
        {"punch-through", kRedThenBlue | 1, {{255, 0, 0, 255}, {128, 0, 128, 255}, {128, 0, 128, 0}, {0, 0, 255, 255}}},
        // Translucent: alpha 3 -> 102 with red 15 -> 255; alpha 7 -> 238 with blue 15 -> 255.
        {"translucent",
         0x700Fu << 16 | 0x3F00u,
         {{255, 0, 0, 102}, {159, 0, 96, 153}, {96, 0, 159, 187}, {0, 0, 255, 238}}},
    };
    for (const Case& c : cases)
    {
        const std::vector<ColorRGBA32> texels = Decode(kTexFormatPVRTC_RGBA4, 8, 8, UniformPVRTC(4, 0xE4, c.colours));
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(c.row[i], texels[size_t(i)]) << c.what << ", value " << i;
            EXPECT_EQ(c.row[i], texels[size_t(4 + i)]) << c.what << ", the next block's value " << i;
        }
        EXPECT_EQ(c.row[0], texels[8]) << c.what << ", the second row";
    }
}

TEST(MobileBlockDecoders, PVRTCColoursStretchBetweenBlockCentresInStoredOrder)
{
    // 16 x 8 at 4 bits: 4 x 2 blocks. Only one block's first colour is white; it is stored fifth
    // (the row's and the column's low bits interleaved, then the column's next bit).
    std::vector<uint8_t> data;
    for (int stored = 0; stored < 8; ++stored)
    {
        Put32(data, 0);
        Put32(data, stored == 4 ? 0x8000FFFEu : 0x80008000u);
    }
    const std::vector<ColorRGBA32> texels = Decode(kTexFormatPVRTC_RGB4, 16, 8, data);
    auto red = [&](int x, int y) { return int(texels[size_t(y) * 16 + size_t(x)].r); };
    EXPECT_EQ(red(10, 2), 255); // the white block's centre (column 2, row 0)
    EXPECT_EQ(red(12, 2), 128); // halfway to the next centre across
    EXPECT_EQ(red(10, 4), 128); // halfway down
    EXPECT_EQ(red(12, 4), 64);  // between four centres
    EXPECT_EQ(red(2, 2), 0);
    EXPECT_EQ(red(10, 6), 0);  // the centre of the row of blocks below ...
    EXPECT_EQ(red(10, 7), 64); // ... and a quarter of the way on to the white block's row, wrapping
}

TEST(MobileBlockDecoders, PVRTCTwoBitBlocksStoreOrInterpolateTheirModulation)
{
    // 16 x 8 at 2 bits: 2 x 2 blocks of 8 x 4, the first colour red and the second blue.
    // Interpolated blocks store the texels whose coordinates add up to an even number; here the
    // first and third rows' stored values are 3 (blue) and the others' 0 (red).
    const ColorRGBA32 red(255, 0, 0, 255), blue(0, 0, 255, 255), half(128, 0, 128, 255);
    struct Case
    {
        const char* what;
        uint32_t modulation, colours;
        ColorRGBA32 texels[4]; // (0, 0), (1, 0), (0, 1), (1, 1)
    };
    const Case cases[] = {
        {"one bit a texel", 0x00000202, kRedThenBlue, {red, blue, red, blue}},
        // The first texel's low bit set and the eleventh's too: the others average up and down.
        {"interpolated up and down", 0x00FF00FF, kRedThenBlue | 1, {blue, red, blue, red}},
        // The eleventh's low bit clear: across.
        {"interpolated across", 0x00EF00FF, kRedThenBlue | 1, {blue, blue, red, red}},
        // The first's low bit clear: all four neighbours.
        {"interpolated from all four", 0x00FF00FE, kRedThenBlue | 1, {blue, half, half, red}},
    };
    for (const Case& c : cases)
    {
        const std::vector<ColorRGBA32> texels =
            Decode(kTexFormatPVRTC_RGB2, 16, 8, UniformPVRTC(4, c.modulation, c.colours));
        EXPECT_EQ(c.texels[0], texels[0]) << c.what;
        EXPECT_EQ(c.texels[1], texels[1]) << c.what;
        EXPECT_EQ(c.texels[2], texels[16]) << c.what;
        EXPECT_EQ(c.texels[3], texels[17]) << c.what;
    }
}

TEST(MobileBlockDecoders, PVRTCLevelSizes)
{
    // A level below the smallest stored size reads that size's blocks and keeps its corner.
    EXPECT_EQ(Decode(kTexFormatPVRTC_RGB4, 2, 2, UniformPVRTC(4, 0xFFFFFFFF, kRedThenBlue)),
              std::vector<ColorRGBA32>(4, ColorRGBA32(0, 0, 255, 255)));
    EXPECT_EQ(Decode(kTexFormatPVRTC_RGB2, 4, 1, UniformPVRTC(4, 0, kRedThenBlue)),
              std::vector<ColorRGBA32>(4, ColorRGBA32(255, 0, 0, 255)));
    // Sizes other than powers of two cannot be stored.
    Decode(kTexFormatPVRTC_RGB4, 12, 8, UniformPVRTC(6, 0, kRedThenBlue), false);
}
} // namespace
