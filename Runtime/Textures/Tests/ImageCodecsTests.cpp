/*
 * Exercises the PNG and JPEG codecs by round trips, with files written straight through libpng and
 * libjpeg, and with files damaged at chosen bytes. Images keep their bottom row first while both
 * file formats start at the top, so most checks also prove the flip. LoadCodecBytes sends a file
 * through LoadImageIntoTarget and flattens the result to RGBA, which is then compared exactly or
 * through MaxChannelDifference. A file that cannot be decoded is still expected to load, but as
 * the error picture.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/Textures/Codecs/ImageCodecAdapters.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using Bytes = std::vector<uint8_t>;
using Pixels = std::vector<ColorRGBA32>;

// Every pixel of a view as RGBA, bottom row first.
Pixels CodecPixelsOf(const ImageReference& image)
{
    // The view below writes straight into this vector, so it must have its full size first and a
    // stride of exactly four bytes per pixel. BlitImage then converts from whatever format the
    // source has.
    Pixels pixels(static_cast<size_t>(image.GetWidth()) * image.GetHeight());
    ImageReference view(image.GetWidth(), image.GetHeight(), image.GetWidth() * 4, kTexFormatRGBA32, pixels.data());
    view.BlitImage(image);
    return pixels;
}

// Distinct, smooth enough colours whose position can be read back: x in red, y in green.
void FillCodecPattern(Image& image)
{
    // The pattern is made in RGBA and converted at the end, so one set of formulas serves every
    // target format.
    Image rgba(image.GetWidth(), image.GetHeight(), kTexFormatRGBA32);
    for (int y = 0; y < rgba.GetHeight(); ++y)
        for (int x = 0; x < rgba.GetWidth(); ++x)
        {
            uint8_t* p = rgba.GetRowPtr(y) + x * 4;
            // A single column or row would divide by zero, hence the lower bound of 1; the value
            // is then 0. With a width of 5 the reds are 0, 63, 127, 191 and 255.
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, rgba.GetWidth() - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, rgba.GetHeight() - 1));
            p[2] = static_cast<uint8_t>(128 + (x + y) % 7);
            // The remainder is at most 199, so alpha stays between 56 and 255 and no pixel becomes
            // fully transparent.
            p[3] = static_cast<uint8_t>(255 - (x * 3 + y * 5) % 200);
        }
    image.BlitImage(rgba);
}

// The quality matters for JPEG only. A failed encode is recorded as a test failure, but whatever
// bytes there are still go back to the caller.
Bytes EncodeCodecPattern(int width, int height, int format, bool png, int quality = 95)
{
    Image image(width, height, format);
    FillCodecPattern(image);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_TRUE(png ? EncodeImageToPNG(image, bytes) : EncodeImageToJPEG(image, bytes, quality));
    return Bytes(bytes.begin(), bytes.end());
}

// Gives the largest difference of any single channel, not a sum. Callers leave alpha out for JPEG,
// which does not store it.
int MaxChannelDifference(const Pixels& a, const Pixels& b, bool withAlpha)
{
    // Channels differ by 255 at most, so 256 for unequal sizes fails every tolerance in use, even
    // the 255 that accepts any colours.
    int worst = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    {
        worst = std::max({worst, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)});
        if (withAlpha)
            worst = std::max(worst, std::abs(a[i].a - b[i].a));
    }
    return worst;
}

// A PNG written straight through libpng, for the kinds our encoder never writes. Rows are packed
// at the file's bit depth, top row first.
struct TestPngLayout
{
    int width, height, colorType, bitDepth;
    Bytes rows;
    // The defaults from here on let a case stop after its rows and name only the extras it needs.
    std::vector<png_color> palette = {};
    Bytes transparency = {};  // palette alphas
    // Zero is a valid grey, so -1 stands for writing no such chunk.
    int transparentGrey = -1; // the grey value a tRNS chunk makes transparent
    bool interlaced = false;
    double gamma = 0.0; // a gAMA chunk when positive
};

// Write callback for libpng, which hands over the file in pieces; the io pointer is the Bytes
// object registered by WriteTestPng.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Palette, transparency and gamma must be set before png_write_info, because that call writes them
// out ahead of the pixel data. The rows are passed on unchanged, so they have to suit the colour
// type and bit depth already.
Bytes WriteTestPng(const TestPngLayout& layout)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPngBytes, nullptr);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.transparency.empty())
        png_set_tRNS(png, info, layout.transparency.data(), static_cast<int>(layout.transparency.size()), nullptr);
    if (layout.transparentGrey >= 0)
    {
        png_color_16 grey = {};
        grey.gray = static_cast<png_uint_16>(layout.transparentGrey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    if (layout.gamma > 0)
        png_set_gAMA(png, info, layout.gamma);
    png_write_info(png, info);
    // Dividing the total works at any bit depth, without counting bits per pixel: four 1-bit
    // pixels in one row are one byte, a 3 x 3 RGB image has 27 / 3 = 9. It needs rows of equal
    // length and a height above zero.
    const size_t rowBytes = layout.rows.size() / layout.height;
    std::vector<png_bytep> rows;
    for (int y = 0; y < layout.height; ++y)
        rows.push_back(const_cast<png_bytep>(layout.rows.data() + y * rowBytes));
    // Takes the whole image at once because an interlaced file is written in several passes over
    // the same rows.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The offset of a chunk's type in a PNG file.
size_t FindPngChunk(const Bytes& file, const char* type)
{
    // The walk starts behind the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the
    // data and a 4-byte checksum, so the next one lies 12 + length further on. The first type is
    // at offset 12, which leaves 0 free to mean not found.
    for (size_t at = 8; at + 8 <= file.size();)
    {
        if (std::memcmp(file.data() + at + 4, type, 4) == 0)
            return at + 4;
        const uint32_t length = (file[at] << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        at += 12 + length;
    }
    return 0;
}

// Writes a new width and height into the header chunk, with its checksum mended.
void PatchPngSize(Bytes& file, uint32_t width, uint32_t height)
{
    // Counted from the type, the width is at 4 and the height at 8, both with the high byte first:
    // 16384 is stored as 00 00 40 00.
    const size_t type = FindPngChunk(file, "IHDR");
    for (int i = 0; i < 4; ++i)
    {
        file[type + 4 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        file[type + 8 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    // The checksum covers the type and the 13 header bytes but not the length, and follows them at
    // type + 17. Mending it leaves the size as the only thing wrong with the file.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, file.data() + type, 4 + 13));
    for (int i = 0; i < 4; ++i)
        file[type + 17 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

// The offset of the first byte after a JPEG marker (0xFF, code).
size_t FindJpegMarker(const Bytes& file, uint8_t code)
{
    // Looks for the first matching byte pair without following segment lengths, and gives 0 when
    // there is none. Writing the bound as at + 1 < size keeps an empty file from wrapping around
    // below zero.
    for (size_t at = 0; at + 1 < file.size(); ++at)
        if (file[at] == 0xFF && file[at + 1] == code)
            return at + 2;
    return 0;
}

// Works on baseline files only, as it looks for the 0xC0 frame marker, which progressive files do
// not have. JPEG segments carry no checksum, so nothing needs mending afterwards. The height comes
// first: 16000 is stored as 3E 80.
void PatchJpegSize(Bytes& file, uint16_t width, uint16_t height)
{
    const size_t frame = FindJpegMarker(file, 0xC0); // length 2, precision 1, height 2, width 2
    file[frame + 3] = static_cast<uint8_t>(height >> 8);
    file[frame + 4] = static_cast<uint8_t>(height);
    file[frame + 5] = static_cast<uint8_t>(width >> 8);
    file[frame + 6] = static_cast<uint8_t>(width);
}

struct LoadedImage
{
    bool loaded;
    int format, width, height;
    Pixels pixels;
};

// The decode buffer ends with this function, so size, format and pixels are copied out of it.
LoadedImage LoadCodecBytes(const Bytes& file, int compressMode = kImageCompressNone)
{
    ImageDecodeBuffer buffer;
    LoadedImage result = {};
    result.loaded = LoadImageIntoTarget(buffer, file.data(), file.size(), compressMode);
    result.format = buffer.GetDataFormat();
    result.width = buffer.GetDataWidth();
    result.height = buffer.GetDataHeight();
    // An image without pixels leaves the vector empty, so comparing it with real pixels reports a
    // difference instead of passing.
    if (buffer.GetImage().HasPixels())
        result.pixels = CodecPixelsOf(buffer.GetImage());
    return result;
}

// loaded has to be true here: the fallback counts as a successful load, and format, size and
// pixels are what tell it apart from a decoded file.
bool IsErrorPicture(const LoadedImage& image)
{
    return image.loaded && image.format == kTexFormatRGB24 && image.width == 8 && image.height == 8 &&
           image.pixels == CodecPixelsOf(GetImageDecodeErrorPicture());
}

// The packed rows read from the high bits down. 0xA0 is 1010 in its upper half, giving white,
// black, white, black, and 0x1B is 00 01 10 11, the palette entries 0 to 3 in order.
TEST(ImageCodecs, PngDecodesEveryColourTypeIntoBottomFirstARGB)
{
    const ColorRGBA32 red(255, 0, 0, 255);
    // The palette case lists alphas for two of its four colours, and the others stay opaque. For
    // the gamma cases the exponent is 1 / (file gamma * 2.0): 0.5 gives 1 and keeps 64, while 1.0
    // gives 0.5 and turns 64 into 255 * sqrt(64 / 255), about 128.
    const struct
    {
        const char* name;
        TestPngLayout layout;
        Pixels expected; // bottom row first
    } cases[] = {
        {"grey 8-bit", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x10, 0xF0}}, {{16, 16, 16, 255}, {240, 240, 240, 255}}},
        {"grey 1-bit",
         {4, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}},
         {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}}},
        {"grey with a transparent value",
         {2, 1, PNG_COLOR_TYPE_GRAY, 8, {5, 9}, {}, {}, 9},
         {{5, 5, 5, 255}, {9, 9, 9, 0}}},
        {"grey and alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 100}}, {{200, 200, 200, 100}}},
        {"16-bit RGB keeps the high bytes",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}},
         {{0x12, 0xAB, 0xFF, 255}}},
        {"2-bit palette with alphas",
         {4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x1B}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}, {0, 128}},
         {{255, 0, 0, 0}, {0, 255, 0, 128}, {0, 0, 255, 255}, {255, 255, 255, 255}}},
        {"RGBA rows reversed", {1, 2, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4, 5, 6, 7, 8}}, {{5, 6, 7, 8}, {1, 2, 3, 4}}},
        {"interlaced RGB",
         {3,
          3,
          PNG_COLOR_TYPE_RGB,
          8,
          {255, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 9, 9, 9},
          {},
          {},
          -1,
          true},
         {red, red, {9, 9, 9, 255}, red, red, {0, 0, 0, 255}, red, red, {0, 0, 0, 255}}},
        // Screen gamma 2.0 against a file gamma of 0.5 cancels; against 1.0 it brightens.
        {"gamma 0.5", {1, 1, PNG_COLOR_TYPE_GRAY, 8, {64}, {}, {}, -1, false, 0.5}, {{64, 64, 64, 255}}},
        {"gamma 1.0", {1, 1, PNG_COLOR_TYPE_GRAY, 8, {64}, {}, {}, -1, false, 1.0}, {{128, 128, 128, 255}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LoadedImage image = LoadCodecBytes(WriteTestPng(c.layout));
        ASSERT_TRUE(image.loaded);
        EXPECT_EQ(kTexFormatARGB32, image.format);
        EXPECT_EQ(c.layout.width, image.width);
        EXPECT_EQ(c.layout.height, image.height);
        // The one step of tolerance leaves room for rounding, as in the gamma correction.
        EXPECT_LE(MaxChannelDifference(c.expected, image.pixels, true), 1);
    }
}

// Colour type 6 is RGB with alpha and 2 is RGB alone. Alpha8 therefore has to be written as 6,
// while RGB565 has no alpha to keep and becomes 2.
TEST(ImageCodecs, PngRoundTripsEveryPixelFormatWithTheColourTypeOfItsAlpha)
{
    const struct
    {
        int format;
        int colourType;
    } cases[] = {{kTexFormatRGBA32, 6}, {kTexFormatARGB32, 6}, {kTexFormatAlpha8, 6},
                 {kTexFormatRGB24, 2},  {kTexFormatRGB565, 2}, {kTexFormatRGBAHalf, 6}};
    for (const auto& c : cases)
        for (const auto& size : {std::pair{1, 1}, std::pair{5, 3}, std::pair{17, 9}})
        {
            SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << size.first << " x " << size.second);
            Image image(size.first, size.second, c.format);
            FillCodecPattern(image);
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            ASSERT_TRUE(EncodeImageToPNG(image, bytes));
            // Makes sure that the byte read next exists.
            ASSERT_GT(bytes.size(), 26u);
            // Index 25 follows from the layout: 8 bytes of signature, 4 of length, 4 of type, 4 of
            // width, 4 of height and 1 of bit depth come before it.
            EXPECT_EQ(c.colourType, bytes[25]); // the header's colour type byte

            // What the file holds is exactly the image in 8-bit RGBA or RGB.
            Image eightBit(size.first, size.second, c.colourType == 6 ? kTexFormatRGBA32 : kTexFormatRGB24);
            // The source cannot serve as the expected value directly, because RGBAHalf and RGB565
            // change when converted to eight bits. PNG itself loses nothing, so after this
            // conversion the pixels must match exactly.
            eightBit.BlitImage(image);
            const LoadedImage decoded = LoadCodecBytes(Bytes(bytes.begin(), bytes.end()));
            EXPECT_EQ(kTexFormatARGB32, decoded.format);
            EXPECT_EQ(CodecPixelsOf(eightBit), decoded.pixels);
        }
}

// A round trip would also pass if encoder and decoder both forgot to flip, so here libpng reads
// the file by itself.
TEST(ImageCodecs, PngFileStartsWithTheImagesTopRow)
{
    Image image(3, 2, kTexFormatRGBA32);
    FillCodecPattern(image);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(EncodeImageToPNG(image, bytes));

    // Read by the library alone, in file order.
    png_image read = {};
    // The version has to be set before the read begins, as libpng refuses the structure otherwise.
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&read, bytes.data(), bytes.size()));
    // The format is chosen between the two read calls and before PNG_IMAGE_SIZE, which works out
    // the byte count from it.
    read.format = PNG_FORMAT_RGBA;
    Bytes fileOrder(PNG_IMAGE_SIZE(read));
    ASSERT_TRUE(png_image_finish_read(&read, nullptr, fileOrder.data(), 0, nullptr));
    // A row is 3 pixels * 4 bytes = 12 bytes. The file's first row has to be the image's row 1,
    // the upper of the two.
    EXPECT_EQ(0, std::memcmp(fileOrder.data(), image.GetRowPtr(1), 12));
    EXPECT_EQ(0, std::memcmp(fileOrder.data() + 12, image.GetRowPtr(0), 12));
}

TEST(ImageCodecs, JpegRoundTripsWithinTolerance)
{
    // Quality 95 keeps every channel within 32 of the source even where the ramps are steepest
    // (the library halves the colour resolution); the red and green ramps run the whole range
    // across and up, so a flipped or mirrored image is far off.
    constexpr int kTolerance = 32;
    for (int format : {kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32})
        for (const auto& size : {std::pair{8, 8}, std::pair{13, 7}, std::pair{32, 24}})
        {
            SCOPED_TRACE(testing::Message() << "format " << format << ", " << size.first << " x " << size.second);
            Image image(size.first, size.second, format);
            FillCodecPattern(image);
            // The pattern depends only on size and format, so the image encoded in here equals the
            // one filled above. The 13 x 7 size is not a multiple of JPEG's 8-pixel blocks, so the
            // padding added to fill them must not show.
            const LoadedImage decoded = LoadCodecBytes(EncodeCodecPattern(size.first, size.second, format, false));
            ASSERT_EQ(kTexFormatRGB24, decoded.format);
            EXPECT_EQ(size.first, decoded.width);
            EXPECT_EQ(size.second, decoded.height);
            EXPECT_LE(MaxChannelDifference(CodecPixelsOf(image), decoded.pixels, false), kTolerance);
        }
}

TEST(ImageCodecs, JpegOutputLargerThanTheDestinationBufferComesWhole)
{
    // Grey noise at quality 100 makes more than the 64 KB destination buffer holds.
    Image image(256, 256, kTexFormatRGB24);
    // A fixed start value gives the same noise on every run. The unsigned arithmetic wraps by
    // definition, and the top byte of the state becomes the grey of all three channels.
    uint32_t state = 1;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            std::memset(image.GetRowPtr(y) + x * 3, static_cast<int>((state = state * 1664525u + 1013904223u) >> 24),
                        3);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(EncodeImageToJPEG(image, bytes, 100));
    // Guards the premise: a smaller file would never fill the destination buffer, and the test
    // would prove nothing.
    ASSERT_GT(bytes.size(), kJpegDestinationBufferSize);
    // A JPEG ends with FF D9, so this last byte shows that the partly filled final buffer was
    // written out too.
    EXPECT_EQ(0xD9, bytes[bytes.size() - 1]);
    const LoadedImage decoded = LoadCodecBytes(Bytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(256, decoded.width);
    // The tolerance can be much tighter than in the round trips, since grey loses nothing to the
    // reduced colour resolution and quality 100 quantises least.
    EXPECT_LE(MaxChannelDifference(CodecPixelsOf(image), decoded.pixels, false), 8);
}

// A JPEG written straight through libjpeg with progressive scans.
Bytes WriteProgressiveJpeg(const Image& image)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output itself and settles out and size only when compression finishes,
    // so they are read after that and the memory is released with free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = image.GetWidth();
    info.image_height = image.GetHeight();
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. Quality and progression
    // come afterwards, since the defaults would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // Counts down because the image's last row is the top one and the file begins with the top.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
    {
        JSAMPROW row = image.GetRowPtr(y);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes file(out, out + size);
    std::free(out);
    return file;
}

TEST(ImageCodecs, JpegVariantsLoadWholeOrAsFarAsTheyGo)
{
    Image image(24, 64, kTexFormatRGB24);
    FillCodecPattern(image);
    const Bytes baseline = EncodeCodecPattern(24, 64, kTexFormatRGB24, false);
    // An application segment the decoder skips over.
    Bytes withSegment = baseline;
    // The marker is followed by a length of 6, which counts its own two bytes and the four of
    // payload.
    const Bytes segment = {0xFF, 0xE5, 0x00, 0x06, 'k', 'a', 'v', 'r'};
    // Inserted at offset 2, right behind the two-byte start marker that has to stay first.
    withSegment.insert(withSegment.begin() + 2, segment.begin(), segment.end());
    // Truncated inside the scan: the missing part is filled in, the size kept.
    const size_t scan = FindJpegMarker(baseline, 0xDA);
    // Cuts halfway through what follows the scan marker, so the headers and tables remain whole
    // and only picture data is lost.
    const Bytes truncated(baseline.begin(), baseline.begin() + static_cast<long>(scan + (baseline.size() - scan) / 2));
    const struct
    {
        const char* name;
        Bytes file;
        // 255 accepts any colour for the filled-in part, yet a wrong pixel count still fails
        // because MaxChannelDifference then gives 256.
        int tolerance;
    } cases[] = {
        {"progressive", WriteProgressiveJpeg(image), 32},
        {"with a skipped segment", withSegment, 32},
        {"truncated", truncated, 255},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LoadedImage decoded = LoadCodecBytes(c.file);
        ASSERT_EQ(kTexFormatRGB24, decoded.format);
        EXPECT_EQ(24, decoded.width);
        EXPECT_EQ(64, decoded.height);
        EXPECT_LE(MaxChannelDifference(CodecPixelsOf(image), decoded.pixels, false), c.tolerance);
    }
    // The rows the truncated file still held (the top ones) are there.
    const LoadedImage partial = LoadCodecBytes(truncated);
    const Pixels expected = CodecPixelsOf(image);
    // Pixels are kept bottom row first, so the top row is the last 24, the width of the image.
    const Pixels topRow(expected.end() - 24, expected.end());
    EXPECT_LE(MaxChannelDifference(topRow, Pixels(partial.pixels.end() - 24, partial.pixels.end()), false), 32);
}

TEST(ImageCodecs, HostileFilesGiveTheErrorPictureAndAMessage)
{
    const Bytes png = EncodeCodecPattern(16, 16, kTexFormatRGBA32, true);
    const Bytes jpeg = EncodeCodecPattern(16, 16, kTexFormatRGB24, false);
    Bytes hugePng = png;
    // 16384 is still within the side limit, so this file has to be refused by a different check
    // from the one that stops the width of 20000 below. The JPEG pair with 16000 and 20000 works
    // the same way.
    PatchPngSize(hugePng, 16384, 16384);
    Bytes widePng = png;
    PatchPngSize(widePng, 20000, 16);
    Bytes badZlibPng = png;
    const size_t idat = FindPngChunk(png, "IDAT");
    // The type takes four bytes, so this is the first byte of the compressed data.
    badZlibPng[idat + 4] = 0xFF; // the deflate header
    Bytes hugeJpeg = jpeg;
    PatchJpegSize(hugeJpeg, 16000, 16000);
    Bytes wideJpeg = jpeg;
    PatchJpegSize(wideJpeg, 20000, 8);
    Bytes twelveBitJpeg = jpeg;
    // The frame segment starts with its two length bytes, and the sample precision follows at
    // offset 2.
    twelveBitJpeg[FindJpegMarker(jpeg, 0xC0) + 2] = 12;
    // The right first bytes get this file as far as the JPEG decoder. Its frame segment then
    // claims a length of 2, which covers just the length field and leaves no room for precision or
    // size.
    Bytes garbageJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02};
    garbageJpeg.resize(64, 0xA5);

    const struct
    {
        const char* name;
        Bytes file;
        const char* message; // part of the logged error; null for none
    } cases[] = {
        {"nothing", {}, nullptr},
        {"four PNG bytes", {0x89, 'P', 'N', 'G'}, nullptr},
        {"four JPEG bytes", {0xFF, 0xD8, 0xFF, 0xE0}, "Could not decode the JPEG image"},
        {"an unknown first byte", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, nullptr},
        {"a bad PNG signature", {0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0}, nullptr},
        {"a truncated PNG", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)), "Read past the end"},
        {"a PNG claiming 16384 x 16384", hugePng, "more than its"},
        {"a PNG wider than the limit", widePng, "outside 1 to 16384"},
        {"a PNG with a broken deflate stream", badZlibPng, "Could not decode the PNG image"},
        {"a JPEG claiming 16000 x 16000", hugeJpeg, "more than its"},
        {"a JPEG wider than the limit", wideJpeg, "outside 1 to 16384"},
        {"a 12-bit JPEG", twelveBitJpeg, "Could not decode the JPEG image"},
        {"garbage after a JPEG frame marker", garbageJpeg, "Could not decode the JPEG image"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps earlier messages from counting. Where the message is
        // null, the log is not looked at.
        KavriTestSupport::LogCapture log;
        EXPECT_TRUE(IsErrorPicture(LoadCodecBytes(c.file)));
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        // The compressing load falls back the same way.
        EXPECT_TRUE(IsErrorPicture(LoadCodecBytes(c.file, kImageCompress)));
    }
}

TEST(ImageCodecs, PngChecksumErrorsAreAccepted)
{
    const Bytes png = EncodeCodecPattern(8, 8, kTexFormatRGBA32, true);
    Bytes badChecksum = png;
    const size_t idat = FindPngChunk(png, "IDAT");
    // FindPngChunk gives the offset of the type, so the chunk's length is in the four bytes before
    // it, high byte first.
    const uint32_t length = (png[idat - 4] << 24) | (png[idat - 3] << 16) | (png[idat - 2] << 8) | png[idat - 1];
    // Four bytes of type and the data lie between the offset and the checksum. XOR with a nonzero
    // value is certain to change the byte, while the pixel data stays as it was.
    badChecksum[idat + 4 + length] ^= 0x55;
    const LoadedImage original = LoadCodecBytes(png);
    const LoadedImage loaded = LoadCodecBytes(badChecksum);
    EXPECT_EQ(8, loaded.width);
    // Equal pixels show that the image was really decoded, as the error picture is 8 x 8 as well.
    EXPECT_EQ(original.pixels, loaded.pixels);
}

TEST(ImageCodecs, CompressingLoadsMakeBlocksForEveryLevel)
{
    const TestPngLayout grey = {8, 8, PNG_COLOR_TYPE_GRAY, 8, Bytes(64, 0x60)};
    Image solid(8, 8, kTexFormatRGB24);
    // With a single colour all levels must look alike, so one expected value serves for each of
    // them.
    solid.ClearImage(ColorRGBA32(200, 100, 40, 255));
    dynamic_array<uint8_t> solidJpeg(kMemTempAlloc);
    ASSERT_TRUE(EncodeImageToJPEG(solid, solidJpeg, 95));
    const struct
    {
        const char* name;
        Bytes file;
        int mode;
        int format;
        ColorRGBA32 colour;
    } cases[] = {
        {"grey PNG", WriteTestPng(grey), kImageCompress, kTexFormatDXT5, {0x60, 0x60, 0x60, 255}},
        {"grey PNG dithered", WriteTestPng(grey), kImageCompressDithered, kTexFormatDXT5, {0x60, 0x60, 0x60, 255}},
        {"JPEG", Bytes(solidJpeg.begin(), solidJpeg.end()), kImageCompress, kTexFormatDXT1, {200, 100, 40, 255}},
    };
    for (const auto& c : cases)
        for (bool mipMaps : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (mipMaps ? " with mips" : ""));
            ImageDecodeBuffer buffer(mipMaps);
            ASSERT_TRUE(LoadImageIntoTarget(buffer, c.file.data(), c.file.size(), c.mode));
            ASSERT_EQ(c.format, buffer.GetDataFormat());
            // Without mipmaps only level 0 exists, and reading further levels would go past the
            // data.
            const int levels = mipMaps ? 4 : 1; // 8, 4, 2, 1
            for (int level = 0; level < levels; ++level)
            {
                ColorRGBA32 texels[16];
                // Only the first block of a level is decoded. The 2 x 2 and 1 x 1 levels still
                // occupy a full 4 x 4 block, so the same call fits them all.
                const uint8_t* blocks = buffer.GetData().data() + CalculateMipMapOffset(8, 8, c.format, level);
                ASSERT_TRUE(DecompressTextureBlocks(c.format, 4, 4, blocks, 4, 4, texels));
                for (const ColorRGBA32& texel : texels)
                    EXPECT_LE(MaxChannelDifference({c.colour}, {texel}, true), 8) << "level " << level;
            }
        }
}

TEST(ImageCodecs, EncodersRefuseImagesWithoutPixels)
{
    // Eight bytes are exactly one DXT1 block, which covers the 4 x 4 image.
    uint8_t blocks[8] = {};
    const ImageReference compressed(4, 4, 8, kTexFormatDXT1, blocks);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_FALSE(EncodeImageToPNG(compressed, bytes));
    EXPECT_FALSE(EncodeImageToJPEG(compressed, bytes, 75));
    EXPECT_FALSE(EncodeImageToPNG(ImageReference(), bytes));
    // All three refusals have to come before any output is appended.
    EXPECT_TRUE(bytes.empty());
}

// The new capacity is the larger of the needed size and one and a half times the old one. From 10,
// adding 1 gives max(11, 15) = 15 and adding 20 gives max(30, 15) = 30.
TEST(ImageCodecs, AppendToByteArrayGrowsByHalfItsCapacity)
{
    const struct
    {
        size_t size, capacity, count, expectedCapacity;
    } cases[] = {
        {0, 0, 10, 10},                      // the new size
        {10, 10, 1, 15},                     // one and a half times
        {10, 10, 20, 30}, {4, 100, 10, 100}, // room enough
        {4, 100, 0, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " of " << c.capacity << " + " << c.count);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // Reserving before the resize sets the starting capacity that the case asks for.
        bytes.reserve(c.capacity);
        bytes.resize_uninitialized(c.size);
        if (c.size != 0)
            std::memset(bytes.data(), 7, c.size);
        // The old bytes are 7 and the added ones 9, so counting the nines shows that all of the
        // new data arrived and no old byte was mistaken for it.
        const Bytes added(c.count, 9);
        AppendToByteArray(bytes, added.data(), added.size());
        EXPECT_EQ(c.expectedCapacity, bytes.capacity());
        ASSERT_EQ(c.size + c.count, bytes.size());
        EXPECT_EQ(c.count, static_cast<size_t>(std::count(bytes.begin(), bytes.end(), 9)));
    }
}

TEST(ImageCodecs, SavesPngFiles)
{
    TemporaryFolder folder;
    // The file system has to exist while the images are saved; the result is read back through the
    // folder helper after it is gone.
    CreateFileSystem();
    Image image(4, 3, kTexFormatRGB24);
    FillCodecPattern(image);
    EXPECT_TRUE(SaveImageToPNGFile(image, folder / "shot.png"));
    // The missing folder is not created on the way, so the save has to report failure.
    EXPECT_FALSE(SaveImageToPNGFile(image, folder / "missing/shot.png"));
    DestroyFileSystem();
    const std::string file = TemporaryFolder::ReadFile(folder / "shot.png");
    const LoadedImage loaded = LoadCodecBytes(Bytes(file.begin(), file.end()));
    // An exact match is possible because RGB24 fits PNG without loss, and both sides get an alpha
    // of 255 when expanded to RGBA.
    EXPECT_EQ(CodecPixelsOf(image), loaded.pixels);
}
} // namespace
