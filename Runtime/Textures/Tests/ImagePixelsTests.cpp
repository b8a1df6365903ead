/*
 * Checks single-pixel access, bilinear sampling and rectangle transfers against literal colours
 * and bytes. Where a call can be refused, the captured log is cleared first, so a message found
 * belongs to that call. Accepted formats differ by entry point: RGBA4444 works for single pixels
 * but is refused by the rectangle calls, and BGRA32 can be read but not written. Coordinates
 * outside the image wrap or clamp for single pixels and samples, while a rectangle reaching
 * outside is rejected with false.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImagePixels.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// These go straight into the int wrapMode argument, so they must stay equal to the values the
// pixel functions take as repeat and clamp.
constexpr int kRepeat = 0;
constexpr int kClamp = 1;

void ExpectColourNear(const ColorRGBAf& expected, const ColorRGBAf& actual)
{
    // The tolerance absorbs float rounding in n / 255 yet is far below 1 / 255, so a channel off
    // by one step still fails.
    EXPECT_NEAR(expected.r, actual.r, 1e-6f);
    EXPECT_NEAR(expected.g, actual.g, 1e-6f);
    EXPECT_NEAR(expected.b, actual.b, 1e-6f);
    EXPECT_NEAR(expected.a, actual.a, 1e-6f);
}

TEST(ImagePixels, ReadsOnePixelOfEachReadableFormat)
{
    const uint16_t opaque4444 = 0xFFFF;
    const uint16_t magenta565 = 0xF81F;
    const uint16_t halfOne = FloatToHalf(1.0f);
    const uint16_t halfQuarter = FloatToHalf(0.25f);
    const float floats[4] = {0.5f, 2.0f, -1.0f, 0.25f};
    const struct
    {
        int format;
        std::vector<uint8_t> bytes;
        // Channels a format lacks read as 1, so Alpha8 gives white with alpha 51 / 255 = 0.2. The
        // RGBA4444 bytes form 0x3C5A: red 3 sits in a high nibble and reads 0x30 = 48, green 12 in
        // a low nibble reads 0xCC = 204.
        ColorRGBAf expected;
    } cases[] = {
        {kTexFormatAlpha8, {51}, ColorRGBAf(1, 1, 1, 0.2f)},
        {kTexFormatRGB24, {255, 0, 51}, ColorRGBAf(1, 0, 0.2f, 1)},
        {kTexFormatRGBA32, {255, 0, 51, 102}, ColorRGBAf(1, 0, 0.2f, 0.4f)},
        {kTexFormatARGB32, {102, 255, 0, 51}, ColorRGBAf(1, 0, 0.2f, 0.4f)},
        {kTexFormatBGRA32, {51, 0, 255, 102}, ColorRGBAf(1, 0, 0.2f, 0.4f)},
        {kTexFormatRGB565, {uint8_t(magenta565), uint8_t(magenta565 >> 8)}, ColorRGBAf(1, 0, 1, 1)},
        // A high nibble of 15 reads 240 / 255, a low nibble 255 / 255.
        {kTexFormatARGB4444,
         {uint8_t(opaque4444), uint8_t(opaque4444 >> 8)},
         ColorRGBAf(1, 240 / 255.0f, 1, 240 / 255.0f)},
        {kTexFormatRGBA4444, {0x5A, 0x3C}, ColorRGBAf(48 / 255.0f, 204 / 255.0f, 80 / 255.0f, 170 / 255.0f)},
        {kTexFormatRGBAHalf,
         {uint8_t(halfOne), uint8_t(halfOne >> 8), 0, 0, uint8_t(halfQuarter), uint8_t(halfQuarter >> 8),
          uint8_t(halfOne), uint8_t(halfOne >> 8)},
         ColorRGBAf(1, 0, 0.25f, 1)},
        {kTexFormatRGBAFloat,
         std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(floats), reinterpret_cast<const uint8_t*>(floats) + 16),
         ColorRGBAf(0.5f, 2.0f, -1.0f, 0.25f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        ExpectColourNear(c.expected, GetImagePixel(c.bytes.data(), 1, 1, c.format, kClamp, 0, 0));
    }
}

TEST(ImagePixels, CoordinatesOutsideRepeatOrClamp)
{
    uint8_t row[8] = {0, 1, 2, 3, 4, 5, 6, 7}; // Alpha8, 8 x 1
    const struct
    {
        // Negative coordinates wrap upwards: -17 + 3 x 8 = 7. INT_MIN is a multiple of 8 and lands
        // on column 0; it has no positive counterpart in int, so code that negated the coordinate
        // would overflow here.
        int wrapMode, x, column;
    } cases[] = {{kRepeat, -1, 7},      {kClamp, -1, 0},     {kRepeat, 8, 0},   {kClamp, 8, 7},
                 {kRepeat, -17, 7},     {kRepeat, 21, 5},    {kClamp, 1000, 7}, {kRepeat, INT_MIN, 0},
                 {kRepeat, INT_MAX, 7}, {kClamp, INT_MIN, 0}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.column / 255.0f, GetImagePixel(row, 8, 1, kTexFormatAlpha8, c.wrapMode, c.x, 0).a)
            << "wrap " << c.wrapMode << " x " << c.x;
}

TEST(ImagePixels, UnreadableFormatsLogAndReadWhite)
{
    KavriTestSupport::LogCapture log;
    uint8_t bytes[16] = {};
    for (int format : {kTexFormatATC_RGB4, kTexFormatETC_RGB4, kTexFormatEAC_R, kTexFormatR16, kTexFormatYUY2})
    {
        log.Clear();
        ExpectColourNear(ColorRGBAf(1, 1, 1, 1), GetImagePixel(bytes, 4, 4, format, kClamp, 0, 0));
        EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32")) << format;
    }
}

TEST(ImagePixels, WritesOnePixelPerFormatAndRefusesTheRest)
{
    KavriTestSupport::LogCapture log;
    // The 0.5 tests rounding: 0.5 x 255 = 127.5 is stored as 128. In four bits the values are 0.5
    // x 15 + 0.5 = 8 and 0.2 x 15 + 0.5 = 3.5, cut to 3.
    const ColorRGBAf colour(1.0f, 0.5f, 0.0f, 0.2f);
    const struct
    {
        int format;
        std::vector<uint8_t> expected; // empty: refused
    } cases[] = {
        {kTexFormatAlpha8, {51}},
        {kTexFormatRGB24, {255, 128, 0}},
        {kTexFormatRGBA32, {255, 128, 0, 51}},
        {kTexFormatARGB32, {51, 255, 128, 0}},
        // red 31, green round(31.5) = 32, blue 0: 0xFC00.
        {kTexFormatRGB565, {0x00, 0xFC}},
        // nibbles: red 15, green (int)(8.0) = 8, blue 0, alpha (int)(3.5) = 3.
        {kTexFormatARGB4444, {0x80, 0x3F}},
        {kTexFormatRGBA4444, {0x03, 0xF8}},
        {kTexFormatBGRA32, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        log.Clear();
        uint8_t bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        ImageReference image(1, 1, 4, c.format, bytes);
        SetImagePixel(image, 0, 0, kClamp, colour);
        if (c.expected.empty())
        {
            EXPECT_TRUE(log.Contains("needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"));
            EXPECT_EQ(0xEE, bytes[0]);
        }
        else
            EXPECT_EQ(c.expected, std::vector<uint8_t>(bytes, bytes + c.expected.size()));
    }

    // Float formats keep values outside 0..1; half formats write only their channels.
    float floats[3] = {0, 0, 9};
    // The pixel is two floats, so blue 7 and alpha 1 have nowhere to go, and the 9 behind it shows
    // that nothing is stored past the pixel.
    ImageReference rgFloat(1, 1, 8, kTexFormatRGFloat, floats);
    SetImagePixel(rgFloat, 0, 0, kClamp, ColorRGBAf(2.5f, -1.0f, 7.0f, 1.0f));
    EXPECT_EQ(2.5f, floats[0]);
    EXPECT_EQ(-1.0f, floats[1]);
    EXPECT_EQ(9.0f, floats[2]);
    uint16_t halves[2] = {0, 0x1234};
    ImageReference rHalf(1, 1, 2, kTexFormatRHalf, halves);
    SetImagePixel(rHalf, 3, 3, kRepeat, ColorRGBAf(0.5f, 1, 1, 1));
    EXPECT_EQ(FloatToHalf(0.5f), halves[0]);
    EXPECT_EQ(0x1234, halves[1]);
}

TEST(ImagePixels, BilinearSamplingBlendsFourTexelsWithWrapping)
{
    // Sampling has no half-texel shift: u = 0.25 scales to 0.5, midway between 0 and 100, giving
    // 50. At 0.25, 0.25 the four texels weigh the same: (0 + 100 + 200 + 40) / 4 = 85.
    uint8_t square[4] = {0, 100, 200, 40}; // Alpha8, 2 x 2
    const struct
    {
        int wrapMode;
        // At u = 0.75 the right neighbour is column 2, which clamp turns into column 1 (100) and
        // repeat into column 0 (blend 50). Casting 1e30 or NaN to int is undefined in C++, so
        // these rows fix the outcome: the last column under clamp, column 0 for 1e30 under repeat.
        float u, v, alpha;
    } cases[] = {
        {kClamp, 0.0f, 0.0f, 0},    {kClamp, 0.25f, 0.0f, 50},   {kClamp, 0.25f, 0.25f, 85}, {kClamp, 0.75f, 0.0f, 100},
        {kRepeat, 0.75f, 0.0f, 50}, {kRepeat, -0.25f, 0.0f, 50}, {kClamp, -0.25f, 0.0f, 0},  {kClamp, 1e30f, 0.0f, 100},
        {kClamp, -1e30f, 0.0f, 0},  {kRepeat, 1e30f, 0.0f, 0},   {kClamp, NAN, 0.0f, 100},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.alpha / 255.0f, GetImagePixelBilinear(square, 2, 2, kTexFormatAlpha8, c.wrapMode, c.u, c.v).a,
                    1e-5f)
            << "wrap " << c.wrapMode << " at " << c.u << ", " << c.v;
}

TEST(ImagePixels, RectangleReadsCheckTheirArgumentsInOrder)
{
    KavriTestSupport::LogCapture log;
    uint8_t pixels[4 * 4 * 4] = {};
    ColorRGBAf colours[64];
    ColorRGBA32 colours32[64];
    const struct
    {
        int format, x, y, width, height;
        const char* message;
    } cases[] = {
        {kTexFormatRGBA32, 0, 0, 0, 1, "Width and height must be positive"},
        {kTexFormatRGBA32, 2, 0, 4, 1, "Texture rectangle is out of bounds (2 + 4 > 4)"},
        {kTexFormatRGBA32, -1, 0, 1, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        // Every failing side is formatted; the last one is logged.
        {kTexFormatRGBA32, -1, 3, 1, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {kTexFormatRGBA4444, 0, 0, 1, 1, "Unsupported texture format"},
        {kTexFormatETC_RGB4, 0, 0, 1, 1, "Unsupported texture format"},
        {kTexFormatATC_RGB4, 0, 0, 1, 1, "Unsupported texture format"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        log.Clear();
        // The float and 32-bit readers must refuse the same rows; clearing between them keeps the
        // first message from satisfying the second check.
        EXPECT_FALSE(GetImagePixels(pixels, 4, 4, c.format, c.x, c.y, c.width, c.height, colours));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        log.Clear();
        EXPECT_FALSE(GetImagePixels32(pixels, 4, 4, c.format, c.x, c.y, c.width, c.height, colours32));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }
    EXPECT_EQ(0, log.Count("(-1 < 0)"));
}

TEST(ImagePixels, RectangleReadsReturnRowsInMemoryOrder)
{
    // RGB565, 3 x 2: each pixel's word is its index times 0x0841 (one step in every channel).
    uint16_t words[6];
    for (int i = 0; i < 6; ++i)
        words[i] = static_cast<uint16_t>(i * 0x0841);
    ColorRGBA32 out[4];
    // Columns 1 and 2 of both rows hold indexes 1, 2, 4 and 5. Index 3 must be skipped, so rows
    // advance by the image width and not the rectangle width.
    ASSERT_TRUE(GetImagePixels32(reinterpret_cast<uint8_t*>(words), 3, 2, kTexFormatRGB565, 1, 0, 2, 2, out));
    // Index 1: red 1 -> 8, green 2 -> 8, blue 1 -> 8; index 5: red 5 -> 41, green 10 -> 40, blue 5 -> 41.
    EXPECT_EQ(ColorRGBA32(8, 8, 8, 255), out[0]);
    EXPECT_EQ(ColorRGBA32(16, 16, 16, 255), out[1]);
    // A channel's top bits are repeated below it to fill eight bits: red 4 gives 32 + 1 = 33,
    // while green 8 gives 32 + 0 = 32.
    EXPECT_EQ(ColorRGBA32(33, 32, 33, 255), out[2]);
    EXPECT_EQ(ColorRGBA32(41, 40, 41, 255), out[3]);

    // The same eight bytes are read below as three formats; their distinct values show which byte
    // each channel came from.
    const uint8_t argb[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ColorRGBA32 reordered[2];
    ASSERT_TRUE(GetImagePixels32(argb, 2, 1, kTexFormatARGB32, 0, 0, 2, 1, reordered));
    EXPECT_EQ(ColorRGBA32(2, 3, 4, 1), reordered[0]);
    ASSERT_TRUE(GetImagePixels32(argb, 2, 1, kTexFormatBGRA32, 0, 0, 2, 1, reordered));
    EXPECT_EQ(ColorRGBA32(7, 6, 5, 8), reordered[1]);
    ColorRGBAf asFloats[2];
    ASSERT_TRUE(GetImagePixels(argb, 2, 1, kTexFormatAlpha8, 0, 0, 2, 1, asFloats));
    ExpectColourNear(ColorRGBAf(1, 1, 1, 2 / 255.0f), asFloats[1]);
}

TEST(ImagePixels, RectangleWritesCheckFormatSizeArrayAndBounds)
{
    KavriTestSupport::LogCapture log;
    uint8_t pixels[4 * 4 * 4] = {};
    const ColorRGBAf colours[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                   ColorRGBAf(1, 1, 1, 0)};
    const struct
    {
        // Rows that break two rules fix the order of the checks: DXT1 with width 0 reports the
        // format, and 65536 x 65536 reports the array size although it also leaves the image. That
        // product wraps to 0 in 32 bits and would then pass against an array of 4.
        int format, x, y, width, height, arraySize;
        const char* message;
    } cases[] = {
        {kTexFormatDXT1, 0, 0, 0, 1, 4, "Unsupported texture format"},
        {kTexFormatRGBA32, 0, 0, 0, 1, 4, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 2, 3, 4, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 0, 0, 65536, 65536, 4, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 3, 0, 2, 1, 4, "Texture rectangle is out of bounds"},
        {kTexFormatRGBA32, 0, -1, 1, 1, 4, "Texture rectangle is out of bounds"},
        {kTexFormatRGBA4444, 0, 0, 1, 1, 4, "needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"},
        {kTexFormatBGRA32, 0, 0, 1, 1, 4, "needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        log.Clear();
        EXPECT_FALSE(SetImagePixels(pixels, 4, 4, c.format, c.x, c.y, c.width, c.height, c.arraySize, colours));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }

    ASSERT_TRUE(SetImagePixels(pixels, 4, 4, kTexFormatRGBA32, 2, 1, 2, 2, 4, colours));
    // An image row takes 4 x 4 = 16 bytes and column 2 starts 8 bytes in, so the rectangle
    // occupies bytes 8 to 15 of rows 1 and 2.
    const uint8_t* row1 = pixels + 16;
    const uint8_t* row2 = pixels + 32;
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}), std::vector<uint8_t>(row1 + 8, row1 + 16));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 255, 0}), std::vector<uint8_t>(row2 + 8, row2 + 16));
    // Byte 7 ends the pixel just left of the rectangle, which must keep its zero.
    EXPECT_EQ(0, row1[7]);
}
} // namespace
