// Pixel access on 2D textures: reads and writes by pixel and rectangle, the checks of image and mip
// indices with their messages, 32-bit reads of compressed levels, resizing, compression and
// encoding.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

using namespace TextureTests;

namespace
{
using Texture2DPixels = TextureTest;

// An exact comparison tells a refused read from a real one. Fresh storage holds 0xCD in every
// byte, which reads as 205/255, so 1.0 in all four channels can only be the fallback colour of a
// failed read.
bool IsWhite(const ColorRGBAf& c) { return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f && c.a == 1.0f; }
} // namespace

// The calls are gathered in a table so that one loop can check each refusal on its own. The
// contents of the 2D texture are compared only once, after all the calls have run, so a single
// stray write by any of them fails the test.
TEST_F(Texture2DPixels, ImageAndMipIndicesOutsideTheTextureAreReportedAndNothingIsTouched)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, kTextureInitMipMap));
    ScopedTexture<Cubemap> cubemap;
    ASSERT_TRUE(cubemap->InitTexture(4, 4, kTexFormatRGBA32, 0));
    // Half grey differs from the 0xCD fill of a new texture, so a write that got through in spite
    // of its bad index would show in the byte scan at the end.
    std::vector<ColorRGBAf> colours(16, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    Texture2D& t = *texture;
    // The cubemap is used through a Texture2D reference, so it runs the same pixel methods. Only
    // its image count differs, which is why its message names 0 - 5 where the 2D texture's names 0
    // - 0.
    Texture2D& c = *cubemap;
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    // Each index is just outside its range or a little past it. Image 1 is the first one a 2D
    // texture lacks and face 6 the first a cubemap lacks. A 4 x 4 chain has the levels 4, 2 and 1,
    // numbered 0 to 2, so mip 3 is the first missing one.
    const Case cases[] = {
        {"GetPixel", [&] { EXPECT_TRUE(IsWhite(t.GetPixel(1, 0, 0))); },
         "GetPixel called on an undefined image (valid values are 0 - 0"},
        {"GetPixelBilinear", [&] { EXPECT_TRUE(IsWhite(t.GetPixelBilinear(-1, 0.5f, 0.5f))); },
         "GetPixelBilinear called on an undefined image (valid values are 0 - 0"},
        {"SetPixel", [&] { t.SetPixel(1, 0, 0, ColorRGBAf()); },
         "SetPixel called on an undefined image (valid values are 0 - 0"},
        {"GetPixels", [&] { EXPECT_FALSE(t.GetPixels(0, 0, 2, 2, 0, colours.data(), 2)); },
         "GetPixels called on an undefined image (valid values are 0 - 0"},
        {"SetPixels", [&] { t.SetPixels(0, 0, 2, 2, 16, colours.data(), 0, 1); },
         "SetPixels called on an undefined image (valid values are 0 - 0"},
        {"cubemap face", [&] { EXPECT_TRUE(IsWhite(c.GetPixel(6, 0, 0))); },
         "GetPixel called on an undefined image (valid values are 0 - 5"},
        {"mip", [&] { EXPECT_FALSE(t.GetPixels(0, 0, 1, 1, 3, colours.data())); }, "Invalid mip level"},
        {"negative mip", [&] { t.SetPixels(0, 0, 1, 1, 16, colours.data(), -1); }, "Invalid mip level"},
    };
    for (const Case& testCase : cases)
    {
        // Several cases share a message, so without clearing the log an earlier case could satisfy
        // the check of a later one.
        log.Clear();
        testCase.call();
        EXPECT_TRUE(log.Contains(testCase.message)) << testCase.what << ": " << log.Text();
        EXPECT_FALSE(log.Contains("valid values are 0 - 0)")) << "the texts end without a parenthesis";
    }
    // The scan covers the whole chain and not just level 0: 16 + 4 + 1 = 21 texels of 4 bytes, or
    // 84 bytes.
    const SharedTextureData& data = *texture->GetSharedTextureData();
    for (size_t i = 0; i < data.GetDataSize(); ++i)
        ASSERT_EQ(0xCD, data.GetData()[i]) << i;
}

// Neither texture gets an InitTexture call, so both lack pixels for the same reason and the
// readable flag alone decides which message appears.
TEST_F(Texture2DPixels, TexturesWithoutPixelsSayWhetherTheyAreUnreadable)
{
    struct Case
    {
        bool readable;
        const char* message;
    };
    const Case cases[] = {
        {true, "Texture 'sky' has no data"},
        {false, "Texture 'sky' is not readable, the texture memory can not be accessed from scripts. You can make the "
                "texture readable in the Texture Import Settings."},
    };
    for (const Case& c : cases)
    {
        ScopedTexture<Texture2D> texture;
        // Both expected messages quote the name, so it has to be set before the first read.
        texture->SetName("sky");
        texture->SetIsReadable(c.readable);
        ColorRGBAf colour;
        log.Clear();
        // A width of 0 has to succeed even though there is no pixel data, so the empty rectangle
        // is accepted before the data is looked for. The single colour is enough as a target
        // because nothing is written to it.
        EXPECT_TRUE(texture->GetPixels(0, 0, 0, 4, 0, &colour)) << "an empty rectangle reads nothing";
        EXPECT_EQ("", log.Text());
        EXPECT_TRUE(IsWhite(texture->GetPixel(0, 0, 0)));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_FALSE(texture->GetPixels32(0, nullptr, 0)) << "no message for the 32-bit reader";
    }
}

// Goes through the write paths in turn on one texture. Later checks build on the pixels left by
// earlier steps, so the order of the blocks matters.
TEST_F(Texture2DPixels, WritesReachTheLevelTheyNameAndReadBack)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, kTextureInitMipMap));
    // This second reference stands for an upload still in flight. While it is held, a write has to
    // move the texture to its own copy instead of changing the shared bytes.
    SharedTextureData* held = texture->AcquireSharedTextureData();
    texture->SetPixel(0, 1, 2, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Byte 36 is the red channel of pixel (1, 2): row 2 of 4 pixels plus column 1 gives pixel 9,
    // at 4 bytes each.
    EXPECT_EQ(0xCD, held->GetData()[(2 * 4 + 1) * 4]) << "a pending upload keeps its copy";
    device.ReleaseSharedTextureData(held);
    EXPECT_EQ(1.0f, texture->GetPixel(0, 1, 2).r);
    // Coordinates past the edge wrap by the size: 5 mod 4 = 1 and 6 mod 4 = 2, which is the red
    // pixel again.
    EXPECT_EQ(1.0f, texture->GetPixel(0, 5, 6).r) << "the default wrap mode repeats";

    // Level 1 of a 4 x 4 texture is 2 x 2, so four colours fill it exactly and the last one read
    // back proves the whole level was written.
    const std::vector<ColorRGBAf> level1(4, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    texture->SetPixels(0, 0, 2, 2, 4, level1.data(), 1);
    std::vector<ColorRGBA32> read(4);
    ASSERT_TRUE(texture->GetPixels(0, 0, 2, 2, 1, read.data()));
    EXPECT_EQ(255, read[3].g);
    // Green is 205/255 because this pixel still has its 0xCD fill. A write that ignored the level
    // argument would have made it 1.
    EXPECT_NEAR(205.0f / 255.0f, texture->GetPixel(0, 0, 0).g, 1e-6f) << "level 0 untouched";

    const ColorRGBA32 block[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // Fills (2, 3) and (3, 3), the last two pixels of the last row, with red values 1 and 5.
    texture->SetPixels32(2, 3, 2, 1, block, 0);
    // Starting at column 3 with width 2 ends at 5, past the width of 4. The whole block is
    // refused, not clipped: a clipped write would put 1 into pixel (3, 3), where the check below
    // expects 5.
    texture->SetPixels32(3, 3, 2, 1, block, 0); // would pass the right edge: nothing
    std::vector<ColorRGBA32> whole(16);
    ASSERT_TRUE(texture->GetPixels32(0, whole.data(), 16));
    EXPECT_EQ(1, whole[3 * 4 + 2].r);
    EXPECT_EQ(5, whole[3 * 4 + 3].r);

    // The whole-level form needs 4 x 4 = 16 entries. With 15 the writer gives up silently, while
    // the reader given the same count returns false and logs the size it needs.
    const std::vector<ColorRGBA32> oneShort(15, ColorRGBA32(9, 9, 9, 9));
    log.Clear();
    texture->SetPixels32(0, oneShort.data(), 15);
    EXPECT_EQ("", log.Text());
    ASSERT_TRUE(texture->GetPixels32(0, whole.data(), 16));
    EXPECT_EQ(1, whole[3 * 4 + 2].r) << "an array one entry short writes nothing";
    EXPECT_FALSE(texture->GetPixels32(0, whole.data(), 15));
    EXPECT_TRUE(log.Contains("GetPixels32 failed: insufficent pixel buffer size (15), must be at least 4 x 4"));
}

// Decoding a DXT level yields full 4 x 4 blocks, so the buffer must hold the level size rounded up
// to blocks, even where the level itself is smaller.
TEST_F(Texture2DPixels, CompressedLevelsReadAsWholeBlocks)
{
    struct Case
    {
        int mip;
        int arraySize;
        bool ok;
        const char* message;
    };
    // The 16 x 16 chain goes 16, 8, 4, 2, 1. Mip 2 is exactly one block. Mip 3 is 2 x 2 texels but
    // still needs 16 entries, so 15 is refused, and mip 0 needs 256, so 255 is refused.
    const Case cases[] = {
        {2, 16, true, nullptr},
        {3, 16, true, nullptr},
        {3, 15, false, "GetPixels32 failed: insufficent pixel buffer size (15), must be at least 4 x 4"},
        {0, 255, false, "GetPixels32 failed: insufficent pixel buffer size (255), must be at least 16 x 16"},
    };
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatDXT1, kTextureInitMipMap));
    for (const Case& c : cases)
    {
        // The extra entry is a guard. For an array size of 16 it is entry 16, which must keep its
        // 1 after the call.
        std::vector<ColorRGBA32> colours(size_t(c.arraySize) + 1, ColorRGBA32(1, 1, 1, 1));
        log.Clear();
        EXPECT_EQ(c.ok, texture->GetPixels32(c.mip, colours.data(), c.arraySize)) << c.mip;
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        else
            EXPECT_EQ(1, colours[16].r) << "mip " << c.mip << " writes 16 entries only";
    }
    log.Clear();
    // Reading blocks works through decoding, but single pixels cannot be written into them, so the
    // call is refused with the list of writable formats.
    texture->SetPixel(0, 0, 0, ColorRGBAf());
    EXPECT_TRUE(
        log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"));
}

// ASTC levels read exactly their texels, in blocks of the format's footprint: a 10 x 6 level of
// two 6x6 constant-colour blocks (marker 0xFC 0xFD, the whole-image extent, 16-bit channels, so
// (200, 100, 50, 255) as 200 x 257 ...), the right one partly covered.
TEST_F(Texture2DPixels, ASTCLevelsReadTheirTexelsExactly)
{
    const uint8_t block[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xC8, 0xC8, 0x64, 0x64, 0x32, 0x32, 0xFF, 0xFF};
    ScopedTexture<Texture2D> texture;
    // Ten texels at a footprint of 6 take two blocks and six rows take one, so the storage is 2 x
    // 16 = 32 bytes, filled by the two copies below.
    ASSERT_TRUE(texture->InitTexture(10, 6, kTexFormatASTC_RGBA_6x6, 0));
    uint8_t* blocks = texture->GetWriteTextureData();
    ASSERT_NE(nullptr, blocks);
    memcpy(blocks, block, 16);
    memcpy(blocks + 16, block, 16);
    // The level has 10 x 6 = 60 texels, and the entry after them is a guard. A decoder that wrote
    // whole blocks, as for DXT, would produce 12 x 6 = 72 and overwrite it.
    std::vector<ColorRGBA32> colours(61, ColorRGBA32(1, 1, 1, 1));
    ASSERT_TRUE(texture->GetPixels32(0, colours.data(), 60));
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(ColorRGBA32(200, 100, 50, 255), colours[size_t(i)]) << "texel " << i;
    EXPECT_EQ(ColorRGBA32(1, 1, 1, 1), colours[60]) << "written past the level";
    // Texel (9, 5) has index 5 x 10 + 9 = 59 and lies in column 3 of the partly covered second
    // block, so the single-pixel reader has to find the right block as well.
    EXPECT_EQ(ColorRGBA32(200, 100, 50, 255).ToColorRGBAf(), texture->GetPixel(0, 9, 5)) << "the last texel";
    EXPECT_FALSE(texture->GetPixels32(0, colours.data(), 59));
    EXPECT_TRUE(log.Contains("GetPixels32 failed: insufficent pixel buffer size (59), must be at least 10 x 6"));
}

// Refusals and the successful resize run on one texture: the refused DXT5 request must leave it
// usable for the RGB24 resize after it.
TEST_F(Texture2DPixels, ResizingStartsOverWithAnUncompressedFormat)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    EXPECT_FALSE(texture->ResizeWithFormat(8, 8, kTexFormatDXT5, 0));
    EXPECT_TRUE(log.Contains("Can't resize to a compressed texture format"));
    EXPECT_TRUE(texture->ResizeWithFormat(8, 2, kTexFormatRGB24, kTextureInitMipMap));
    EXPECT_EQ(8, texture->GetDataWidth());
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    // An 8 x 2 chain is 8 x 2, 4 x 1, 2 x 1 and 1 x 1. The short side stays at 1 while the long
    // one keeps halving, so there are four levels.
    EXPECT_EQ(4, texture->CountDataMipmaps());
    texture->SetIsReadable(false);
    EXPECT_FALSE(texture->ResizeWithFormat(2, 2, kTexFormatRGB24, 0));
    EXPECT_TRUE(log.Contains("Texture is not readable."));
}

// The choice depends on whether the source format has an alpha channel, not on the alpha values:
// RGB24 gives DXT1 and ARGB32 gives DXT5.
TEST_F(Texture2DPixels, CompressingPicksDXT5ForAlphaDXT1OtherwiseAndUploadsOnce)
{
    struct Case
    {
        int format;
        int compressed;
    };
    const Case cases[] = {{kTexFormatRGB24, kTexFormatDXT1}, {kTexFormatARGB32, kTexFormatDXT5}};
    for (const Case& c : cases)
    {
        // Dropping the records of the previous case lets the count below stand for this texture's
        // uploads alone.
        device.uploads.clear();
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(8, 8, c.format, kTextureInitMipMap));
        texture->SetPixel(0, 1, 1, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        texture->Compress(false);
        EXPECT_EQ(c.compressed, texture->GetTextureFormat()) << c.format;
        EXPECT_EQ(4, texture->CountDataMipmaps());
        // SetPixel only changes memory, so the one upload recorded comes from Compress, and it
        // already carries the compressed format.
        ASSERT_EQ(1u, device.uploads.size());
        EXPECT_EQ(c.compressed, device.uploads[0].format);
        std::vector<ColorRGBA32> pixels(64);
        ASSERT_TRUE(texture->GetPixels32(0, pixels.data(), 64));
        // Entry 9 is pixel (1, 1) of the 8 wide level. Block compression is lossy, so red may be
        // off by up to 8.
        EXPECT_NEAR(255, pixels[1 * 8 + 1].r, 8) << "the decoded blocks keep the red pixel";
        texture->Compress(false);
        EXPECT_EQ(1u, device.uploads.size()) << "a compressed texture is left alone";
    }
    ScopedTexture<Texture2D> unreadable;
    unreadable->SetName("locked");
    ASSERT_TRUE(unreadable->InitTexture(4, 4, kTexFormatRGB24, 0));
    unreadable->SetIsReadable(false);
    unreadable->Compress(true);
    EXPECT_TRUE(log.Contains("Texture 'locked' is not readable, Compress will not work."));
}

// A file is written, decoded and compared with the source pixel, and then the two kinds of texture
// that cannot be encoded are tried.
TEST_F(Texture2DPixels, EncodingWritesAFileTheDecoderReadsBackAndRefusesCompressedTextures)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 2, kTexFormatRGBA32, 0));
    // Pixel (3, 1) is the last of the 4 x 2 image, index 7. If only one of the encoder and decoder
    // turned the rows over, it would come back at index 3.
    texture->SetPixel(0, 3, 1, ColorRGBAf(0.0f, 1.0f, 0.0f, 0.5f));
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(texture->EncodeToPNG(png));
    ImageDecodeBuffer decoded;
    dynamic_array<uint8_t> temporary(kMemTempAlloc);
    ASSERT_TRUE(DecodePNGIntoTarget(decoded, png.data(), png.size(), false, temporary));
    const ImageReference image = decoded.GetImage();
    ASSERT_EQ(4, image.GetWidth());
    std::vector<ColorRGBA32> pixels(8);
    // The blit converts whatever format the decoder chose into RGBA32, so the checks do not depend
    // on it. The row length is 4 pixels x 4 bytes = 16.
    ImageReference(4, 2, 16, kTexFormatRGBA32, pixels.data()).BlitImage(image);
    EXPECT_EQ(255, pixels[7].g);
    // An alpha of 0.5 is 127.5 on the 8-bit scale and is stored as 128.
    EXPECT_EQ(128, pixels[7].a);
    dynamic_array<uint8_t> jpg(kMemTempAlloc);
    EXPECT_TRUE(texture->EncodeToJPG(jpg, 90));
    // A JPEG stream starts with a marker, whose first byte is 0xFF.
    EXPECT_EQ(0xFF, jpg[0]);

    ScopedTexture<Texture2D> compressed;
    ASSERT_TRUE(compressed->InitTexture(4, 4, kTexFormatDXT1, 0));
    EXPECT_FALSE(compressed->EncodeToPNG(png));
    EXPECT_TRUE(
        log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"));
    // InitTexture is not called here, so there is no image to encode, which gives a different
    // message from the unsupported format above.
    ScopedTexture<Texture2D> empty;
    EXPECT_FALSE(empty->EncodeToJPG(jpg, 75));
    EXPECT_TRUE(log.Contains("Unable to retrieve image reference"));
}

// Width, format and level count have to come from the file and the compress mode, while the
// presence of a mip chain carries over from the texture loaded into.
TEST_F(Texture2DPixels, LoadingAnImageFileReshapesTheTextureAndUploadsIt)
{
    ScopedTexture<Texture2D> source;
    ASSERT_TRUE(source->InitTexture(4, 2, kTexFormatRGBA32, 0));
    source->SetPixel(0, 3, 1, ColorRGBAf(0.0f, 1.0f, 0.0f, 0.5f));
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(source->EncodeToPNG(png));
    dynamic_array<uint8_t> jpg(kMemTempAlloc);
    ASSERT_TRUE(source->EncodeToJPG(jpg, 90));
    const uint8_t junk[4] = {1, 2, 3, 4};
    struct Case
    {
        const char* what;
        const uint8_t* data;
        size_t length;
        int compressMode;
        int flags; // of the texture loaded into
        int width, format, mipCount;
    };
    // The PNG keeps its alpha and becomes ARGB32, or DXT5 when compressed, and the JPEG has none
    // and becomes RGB24. With mips, 4 x 2 gives 4 x 2, 2 x 1 and 1 x 1. Bytes that are no image
    // still load, as an 8 wide RGB24 picture.
    const Case cases[] = {
        {"PNG", png.data(), png.size(), 0, 0, 4, kTexFormatARGB32, 1},
        {"PNG compressed with mips", png.data(), png.size(), 1, kTextureInitMipMap, 4, kTexFormatDXT5, 3},
        {"JPEG", jpg.data(), jpg.size(), 0, 0, 4, kTexFormatRGB24, 1},
        {"not an image", junk, sizeof(junk), 0, 0, 8, kTexFormatRGB24, 1},
    };
    for (const Case& c : cases)
    {
        device.uploads.clear();
        ScopedTexture<Texture2D> texture;
        // The starting size of 16 and the Alpha8 format match none of the expected results, so a
        // texture left as it was cannot pass.
        ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatAlpha8, c.flags));
        // The result is true even for the junk bytes, so callers cannot use it to tell whether the
        // data was an image.
        EXPECT_TRUE(LoadImageIntoTexture(*texture, c.data, c.length, c.compressMode, false)) << c.what;
        EXPECT_EQ(c.width, texture->GetDataWidth()) << c.what;
        EXPECT_EQ(c.format, texture->GetTextureFormat()) << c.what;
        EXPECT_EQ(c.mipCount, texture->CountDataMipmaps()) << c.what;
        // A DXT5 texture of 4 x 2 texels also uploads an RGBA32 copy scaled to whole blocks.
        ASSERT_FALSE(device.uploads.empty()) << c.what;
        // Only the last upload has to carry the final format, as a scaled copy may be recorded
        // before it.
        EXPECT_EQ(c.format, device.uploads.back().format) << c.what;
    }
    // A texture that has no storage yet can be loaded into directly, and the same one is then
    // loaded again with the flag that gives up its pixels.
    ScopedTexture<Texture2D> loaded;
    ASSERT_TRUE(LoadImageIntoTexture(*loaded, png.data(), png.size(), 0, false));
    EXPECT_EQ(1.0f, loaded->GetPixel(0, 3, 1).g);
    // The stored alpha is 128/255, about 0.502, so one 8-bit step of tolerance is needed.
    EXPECT_NEAR(0.5f, loaded->GetPixel(0, 3, 1).a, 1.0f / 255.0f);
    ASSERT_TRUE(LoadImageIntoTexture(*loaded, png.data(), png.size(), 0, true));
    EXPECT_EQ(nullptr, loaded->GetSharedTextureData()) << "unreadable: dropped after the upload";
}
