/*
 * Checks how pixels are converted, scaled, clipped and stored, by comparing the bytes written with
 * values worked out by hand. Most tests wrap a small byte array in an ImageReference, blit it into
 * an Image that owns its buffer, and read that buffer back. A view works directly on the caller's
 * bytes, so each array has to outlive the views made on it. The last test goes beneath these
 * classes and holds the row copier to the results of the single-pixel reader and writer.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageBlitter.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// A one-pixel image holding the given bytes.
ImageReference PixelView(int format, std::vector<uint8_t>& bytes)
{
    // The row stride is the vector's own size, so the single row ends exactly where the data does.
    // The view points into the vector, which must not be resized or destroyed while the view is in
    // use.
    return ImageReference(1, 1, static_cast<int>(bytes.size()), format, bytes.data());
}

std::vector<uint8_t> FloatBytes(std::initializer_list<float> values)
{
    // Four bytes a float, copied in the host's byte order, which is how a float image holds them
    // in memory.
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

std::vector<uint8_t> HalfBytes(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes;
    for (float value : values)
    {
        // The low byte goes first, as a little-endian machine stores a 16-bit word: 1.0 is 0x3C00
        // as a half and gives the bytes 0x00, 0x3C.
        const uint16_t half = FloatToHalf(value);
        bytes.push_back(static_cast<uint8_t>(half));
        bytes.push_back(static_cast<uint8_t>(half >> 8));
    }
    return bytes;
}

struct ConversionCase
{
    int sourceFormat;
    std::vector<uint8_t> source;
    int targetFormat;
    std::vector<uint8_t> expected; // hand-computed bytes of the converted pixel
};

TEST(ImageBlit, ConvertsOnePixelBetweenFormats)
{
    const std::vector<uint8_t> rgba = {10, 20, 30, 40};
    // Floats become bytes by clamping to 0..1, scaling by 255 and rounding: 0.5 gives 127.5 and so
    // 128, 0.25 gives 63.75 and so 64, while 2 and -1 end at 255 and 0. Channels the source lacks
    // are filled in: Alpha8 reads as white, RGB24 as opaque, and RGFloat has blue 0 and alpha 255.
    // Packed 16-bit results are listed low byte first, so RGBA4444 word 0x4218 appears as 0x18,
    // 0x42.
    const ConversionCase cases[] = {
        {kTexFormatRGBA32, rgba, kTexFormatARGB32, {40, 10, 20, 30}},
        {kTexFormatRGBA32, rgba, kTexFormatBGRA32, {30, 20, 10, 40}},
        {kTexFormatRGBA32, rgba, kTexFormatRGB24, {10, 20, 30}},
        {kTexFormatRGBA32, rgba, kTexFormatBGR24, {30, 20, 10}},
        {kTexFormatRGBA32, rgba, kTexFormatAlpha8, {40}},
        {kTexFormatAlpha8, {77}, kTexFormatRGBA32, {255, 255, 255, 77}},
        {kTexFormatRGB24, {1, 2, 3}, kTexFormatRGBA32, {1, 2, 3, 255}},
        // 0xF81F: red and blue full, green empty.
        {kTexFormatRGBA32, {255, 0, 255, 255}, kTexFormatRGB565, {0x1F, 0xF8}},
        {kTexFormatRGB565, {0xE0, 0x07}, kTexFormatRGBA32, {0, 255, 0, 255}},
        // 0x11 reads 1/15 = 17/255 per nibble: ARGB4444 word 0x8421 is alpha 8, red 4, green 2, blue 1.
        {kTexFormatARGB4444, {0x21, 0x84}, kTexFormatRGBA32, {68, 34, 17, 136}},
        {kTexFormatRGBA32, {68, 34, 17, 136}, kTexFormatRGBA4444, {0x18, 0x42}},
        {kTexFormatRGBA32, {255, 0, 51, 255}, kTexFormatRGBAFloat, FloatBytes({1.0f, 0.0f, 0.2f, 1.0f})},
        {kTexFormatRGBA32, {255, 0, 51, 102}, kTexFormatARGBFloat, FloatBytes({0.4f, 1.0f, 0.0f, 0.2f})},
        {kTexFormatRGBAFloat, FloatBytes({2.0f, -1.0f, 0.5f, 1.0f}), kTexFormatRGBA32, {255, 0, 128, 255}},
        {kTexFormatRGBA32, {255, 0, 51, 255}, kTexFormatRGBAHalf, HalfBytes({1.0f, 0.0f, 0.2f, 1.0f})},
        {kTexFormatRGBAHalf, HalfBytes({0.5f, 0.25f, 1.0f, 0.0f}), kTexFormatRGBA32, {128, 64, 255, 0}},
        {kTexFormatRGFloat, FloatBytes({0.5f, 0.25f}), kTexFormatRGBA32, {128, 64, 0, 255}},
        {kTexFormatRFloat, FloatBytes({3.5f}), kTexFormatRHalf, HalfBytes({3.5f})},
        // Float to float keeps values outside 0..1.
        {kTexFormatRGBAFloat, FloatBytes({2.0f, -1.0f, 0.5f, 1.0f}), kTexFormatRGBAHalf,
         HalfBytes({2.0f, -1.0f, 0.5f, 1.0f})},
    };
    for (const ConversionCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.sourceFormat << " to " << c.targetFormat);
        // The view takes a mutable vector and the case is const, so each conversion reads from its
        // own copy.
        std::vector<uint8_t> source = c.source;
        Image target(1, 1, c.targetFormat);
        target.BlitImage(PixelView(c.sourceFormat, source));
        // Stops here if the target has no buffer, since the next line reads through its pointer.
        ASSERT_TRUE(target.HasPixels());
        const std::vector<uint8_t> got(target.GetImageData(), target.GetImageData() + c.expected.size());
        EXPECT_EQ(c.expected, got);
    }
}

TEST(ImageBlit, ByteFormatsRoundTripExactly)
{
    // Each of these formats holds all four channels with at least eight bits of precision, so the
    // way back has to give the same byte. A format such as RGB565 would lose low bits and cannot
    // be listed here.
    const int formats[] = {kTexFormatARGB32, kTexFormatBGRA32, kTexFormatRGBAFloat, kTexFormatARGBFloat,
                           kTexFormatRGBAHalf};
    std::vector<uint8_t> original;
    for (int i = 0; i < 256; ++i)
        original.push_back(static_cast<uint8_t>(i));
    // 8 x 8 pixels of 4 bytes are 256 bytes, so each byte value occurs exactly once, and value i
    // sits in channel i % 4.
    const ImageReference source(8, 8, 32, kTexFormatRGBA32, original.data());
    for (int format : formats)
    {
        Image middle(8, 8, format);
        middle.BlitImage(source);
        Image back(8, 8, kTexFormatRGBA32);
        back.BlitImage(middle);
        EXPECT_EQ(0, std::memcmp(original.data(), back.GetImageData(), original.size())) << "through format " << format;
    }
}

TEST(ImageView, KeepsPixelsOnlyForPixelCarryingFormatsAndPositiveSizes)
{
    uint8_t bytes[64] = {};
    // The buffer is valid in every case, so a view without pixels comes from the format or the
    // size alone. Compressed DXT1, R16, format 22 and format 0 are turned down, and so are a zero
    // width and a negative height.
    const struct
    {
        int format, width, height;
        bool hasPixels;
    } cases[] = {{kTexFormatRGBA32, 2, 2, true},   {kTexFormatYUY2, 2, 2, true},
                 {kTexFormatDXT1, 4, 4, false},    {kTexFormatR16, 2, 2, false},
                 {kTexFormat22, 2, 2, false},      {kTexFormatRGBA32, 0, 2, false},
                 {kTexFormatRGBA32, 2, -1, false}, {0, 2, 2, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.hasPixels, ImageReference(c.width, c.height, 8, c.format, bytes).HasPixels()) << c.format;
}

TEST(ImageView, SubImageIsClippedToTheView)
{
    uint8_t bytes[4 * 3] = {};
    // One byte a pixel and a stride of 4, so pixel (x, y) lies at byte y * 4 + x.
    const ImageReference view(4, 3, 4, kTexFormatAlpha8, bytes);
    const struct
    {
        // The offset is that of the first byte of the sub-view, and -1 stands for a null pointer.
        // A negative origin moves to 0 without shortening the size: (-2, -1) with 3 x 2 stays 3 x
        // 2 at offset 0. At (3, 2) a 5 x 5 request keeps one pixel, at 2 * 4 + 3 = 11. A negative
        // width becomes 0.
        int x, y, width, height, outWidth, outHeight, offset;
    } cases[] = {{1, 1, 2, 2, 2, 2, 5},
                 {-2, -1, 3, 2, 3, 2, 0},
                 {3, 2, 5, 5, 1, 1, 11},
                 {5, 5, 1, 1, 0, 0, -1},
                 {1, 1, -3, 1, 0, 1, -1}};
    for (const auto& c : cases)
    {
        const ImageReference sub = view.GetSubImage(c.x, c.y, c.width, c.height);
        EXPECT_EQ(c.outWidth, sub.GetWidth());
        EXPECT_EQ(c.outHeight, sub.GetHeight());
        // A sub-view keeps the stride of the view it was cut from, because its rows still lie that
        // far apart.
        EXPECT_EQ(4, sub.GetRowBytes());
        EXPECT_EQ(c.offset >= 0 ? bytes + c.offset : nullptr, sub.GetImageData());
    }
}

TEST(ImageBlit, ScalesFlipsClearsAndPlacesWithClipping)
{
    uint8_t row[4] = {0, 100, 200, 50};
    const ImageReference source(4, 1, 4, kTexFormatAlpha8, row);

    Image halved(2, 1, kTexFormatAlpha8);
    // Each target pixel averages the two source pixels it covers: (0 + 100) / 2 = 50 and (200 +
    // 50) / 2 = 125.
    halved.BlitImage(source, kImageBlitBilinear);
    EXPECT_EQ(50, halved.GetImageData()[0]);
    EXPECT_EQ(125, halved.GetImageData()[1]);

    Image nearest(2, 1, kTexFormatAlpha8);
    // Nearest sampling at half size takes source columns 0 and 2 and mixes nothing.
    nearest.BlitImage(source, kImageBlitNearest);
    EXPECT_EQ(0, nearest.GetImageData()[0]);
    EXPECT_EQ(200, nearest.GetImageData()[1]);

    Image doubled(4, 2, kTexFormatAlpha8);
    doubled.BlitImage(nearest, kImageBlitNearest);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 200, 200, 0, 0, 200, 200}),
              std::vector<uint8_t>(doubled.GetImageData(), doubled.GetImageData() + 8));

    // Equal sizes copy plainly, converting.
    Image same(4, 1, kTexFormatRGBA32);
    // The bilinear mode has no effect when the sizes match. The fourth pixel, bytes 12 to 15, is
    // the alpha value 50 with white filled in.
    same.BlitImage(source, kImageBlitBilinear);
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 255, 50}),
              std::vector<uint8_t>(same.GetRowPtr(0) + 12, same.GetRowPtr(0) + 16));

    // Copy mode takes the overlapping top-left area only.
    Image copied(2, 1, kTexFormatAlpha8);
    // The second pixel is 100, the source's own second pixel; either scaling mode would have given
    // 125 or 200.
    copied.BlitImage(source, kImageBlitCopy);
    EXPECT_EQ(100, copied.GetImageData()[1]);

    uint8_t column[3] = {1, 2, 3};
    ImageReference tall(1, 3, 1, kTexFormatAlpha8, column);
    // The flip works in place, so the caller's array itself is reversed.
    tall.FlipImageY();
    EXPECT_EQ((std::vector<uint8_t>{3, 2, 1}), std::vector<uint8_t>(column, column + 3));

    Image canvas(3, 2, kTexFormatRGB24);
    // RGB24 has no alpha, so the clear drops it. The last pixel of the last row is checked, at
    // bytes 6 to 8.
    canvas.ClearImage(ColorRGBA32(9, 8, 7, 0));
    EXPECT_EQ((std::vector<uint8_t>{9, 8, 7}), std::vector<uint8_t>(canvas.GetRowPtr(1) + 6, canvas.GetRowPtr(1) + 9));

    uint8_t square[4] = {1, 2, 3, 4}; // 2 x 2
    Image target(3, 3, kTexFormatAlpha8);
    target.ClearImage(ColorRGBA32(0, 0, 0, 0));
    // Only the source pixel (1, 0), value 2, falls inside: it lands on (0, 2), index 2 * 3 + 0 =
    // 6. Source column 0 would lie at x = -1 and source row 1 at y = 3.
    target.BlitImageAt(-1, 2, ImageReference(2, 2, 2, kTexFormatAlpha8, square));
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 2, 0, 0};
    EXPECT_EQ(expected, std::vector<uint8_t>(target.GetImageData(), target.GetImageData() + 9));

    // Offsets far outside leave nothing to copy.
    target.BlitImageAt(INT_MIN, INT_MIN, ImageReference(2, 2, 2, kTexFormatAlpha8, square));
    // INT_MAX plus the width of 2 does not fit an int, so the clipping must not rely on that sum.
    target.BlitImageAt(INT_MAX, 0, ImageReference(2, 2, 2, kTexFormatAlpha8, square));
    EXPECT_EQ(expected, std::vector<uint8_t>(target.GetImageData(), target.GetImageData() + 9));

    // A view without pixels is neither a source nor a target.
    uint8_t block[8] = {};
    target.BlitImage(ImageReference(4, 4, 8, kTexFormatDXT1, block));
    EXPECT_EQ(2, target.GetImageData()[6]);
}

TEST(Image, TooLargeImagesReportAnErrorAndHoldNoPixels)
{
    KavriTestSupport::LogCapture log;
    const struct
    {
        // These sizes are picked for their products: 65536 x 65536 and 2^30 x 4 are both 2^32,
        // which wraps to 0 in 32 bits, and 46341 squared is 2147488281, just above the largest
        // int. A size check done in 32-bit arithmetic could let them through.
        int width, height, format;
    } cases[] = {{65536, 65536, kTexFormatRGBA32}, {1 << 30, 4, kTexFormatAlpha8}, {46341, 46341, kTexFormatRGBAFloat}};
    for (const auto& c : cases)
    {
        // Cleared for each case, so that an earlier image's message cannot satisfy this one.
        log.Clear();
        Image image(c.width, c.height, c.format);
        EXPECT_FALSE(image.HasPixels());
        EXPECT_EQ(0, image.GetWidth());
        EXPECT_TRUE(log.Contains("too large")) << log.Text();
    }
    Image empty(0, 5, kTexFormatRGBA32);
    EXPECT_FALSE(empty.HasPixels());
}

TEST(Image, ReformatKeepsAFittingBufferAndReformatImageConverts)
{
    Image image(4, 4, kTexFormatRGBA32);
    // Kept to tell reuse from reallocation: the smaller, inexact Reformat below has to leave the
    // pixels at this address.
    uint8_t* const buffer = image.GetImageData();
    image.Reformat(2, 2, kTexFormatRGBA32, false);
    EXPECT_EQ(buffer, image.GetImageData());
    EXPECT_EQ(8, image.GetRowBytes());
    image.Reformat(4, 4, kTexFormatRGBA32, false); // larger than the kept capacity of 2 x 2
    EXPECT_EQ(16, image.GetRowBytes());
    image.Reformat(2, 2, kTexFormatRGBA32, true); // exact: 4 + 2 x 8 differs from 4 + 4 x 16
    EXPECT_EQ(2, image.GetWidth());

    // One colour throughout, so the bilinear reduction to 1 x 1 cannot change it and only the
    // channel order differs afterwards.
    image.ClearImage(ColorRGBA32(10, 20, 30, 40));
    image.ReformatImage(1, 1, kTexFormatARGB32, kImageBlitBilinear);
    EXPECT_EQ((std::vector<uint8_t>{40, 10, 20, 30}),
              std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 4));

    Image copy;
    copy.SetImage(image);
    EXPECT_EQ(kTexFormatARGB32, copy.GetFormat());
    EXPECT_EQ(0, std::memcmp(copy.GetImageData(), image.GetImageData(), 4));
    // Setting an image from itself must not drop the pixels it is about to copy.
    copy.SetImage(copy);
    EXPECT_TRUE(copy.HasPixels());
}
TEST(ImageBlit, WholeRowConversionsMatchThePixelByPixelOne)
{
    // Every pair of integer formats (and a luminance record each way), on pixels of every byte
    // value, must store exactly what converting one pixel at a time through floats stores.
    std::vector<PixelFormat> formats;
    for (int format : {kTexFormatAlpha8, kTexFormatARGB4444, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32,
                       kTexFormatRGB565, kTexFormatBGR24, kTexFormatRGBA4444, kTexFormatBGRA32})
        formats.push_back(GetPixelFormatForTextureFormat(format));
    PixelFormat luminanceAlpha;
    InitLuminancePixelFormat(luminanceAlpha, 16, 0x00FF, 0xFF00, kPixelFormatInteger);
    formats.push_back(luminanceAlpha);

    constexpr int kWidth = 67; // odd, and more than one pass of any vector loop
    constexpr int kHeight = 4;
    std::vector<uint8_t> source(kWidth * kHeight * 4);
    // As 97 is odd, i * 97 modulo 256 takes 256 different values before it repeats. Adding i / 251
    // shifts the pattern by one every 251 bytes, so later rows are not plain repeats.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 97 + i / 251);
    for (const PixelFormat& from : formats)
        for (const PixelFormat& to : formats)
        {
            SCOPED_TRACE(testing::Message()
                         << "from " << from.bits << " bits, masks " << from.masks[0] << " " << from.masks[3] << "; to "
                         << to.bits << " bits, masks " << to.masks[0] << " " << to.masks[3]);
            const int toBytes = to.BytesPerPixel();
            // Both buffers start with the same filler, so a byte that only one of the two ways
            // writes, such as one past a row's end, shows up as a difference.
            std::vector<uint8_t> converted(kWidth * kHeight * toBytes, 0xEE);
            std::vector<uint8_t> expected(converted.size(), 0xEE);
            // The source stride is 4 bytes a pixel for every format, so narrower ones leave unused
            // bytes after each row: Alpha8 uses 67 of 268. The output rows are packed tightly,
            // which puts RGB24 rows at the odd stride of 201 bytes.
            const BlitSurface in = {kWidth, kHeight, kWidth * 4, from, source.data()};
            const BlitSurface out = {kWidth, kHeight, kWidth * toBytes, to, converted.data()};
            BlitCopy(in, out);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    WriteBlitPixel(to, expected.data() + (y * kWidth + x) * toBytes,
                                   ReadBlitPixel(from, source.data() + y * kWidth * 4 + x * from.BytesPerPixel()));
            EXPECT_EQ(expected, converted);
        }
}
} // namespace
