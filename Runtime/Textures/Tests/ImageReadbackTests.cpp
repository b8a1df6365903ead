// The texture layer's side of device read-back: what a device reads arrives as RGBA rows and is
// converted into the image's own format at the destination, clipped to it.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageReadback.h"

namespace
{
// A device's read: a 2 x 2 rectangle of known pixels in whichever format is asked for, unless
// that format is refused. Keeps the formats asked for.
struct FakeTargetRead
{
    bool refuseFloats = false;
    bool refuseAll = false;
    std::vector<int> asked;

    static bool Read(void* context, int format, void* pixels)
    {
        FakeTargetRead& self = *static_cast<FakeTargetRead*>(context);
        self.asked.push_back(format);
        if (self.refuseAll || (format == kTexFormatRGBAFloat && self.refuseFloats))
            return false;
        // Bottom row red, green; top row blue, white.
        const float colors[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 4; ++c)
                if (format == kTexFormatRGBAFloat)
                    static_cast<float*>(pixels)[i * 4 + c] = colors[i][c] * 0.5f;
                else
                    static_cast<uint8_t*>(pixels)[i * 4 + c] = uint8_t(colors[i][c] * 255.0f);
        return true;
    }
};
}

TEST(ImageReadbackTests, ReadPixelsLandInTheImagesFormatAtTheDestination)
{
    struct Case
    {
        const char* what;
        int format;
        bool refuseFloats;
        std::vector<int> expectedAsks;
        float scale; // of the read colours as they land
    };
    const Case cases[] = {
        {"ARGB32 asks bytes", kTexFormatARGB32, false, {kTexFormatRGBA32}, 1.0f},
        {"RGB24 asks bytes", kTexFormatRGB24, false, {kTexFormatRGBA32}, 1.0f},
        {"RGBAFloat asks floats", kTexFormatRGBAFloat, false, {kTexFormatRGBAFloat}, 0.5f},
        {"RGBAHalf asks floats", kTexFormatRGBAHalf, false, {kTexFormatRGBAFloat}, 0.5f},
        {"RGBAFloat falls back to bytes", kTexFormatRGBAFloat, true, {kTexFormatRGBAFloat, kTexFormatRGBA32}, 1.0f},
    };
    for (const Case& c : cases)
    {
        Image image(4, 4, c.format);
        image.ClearImage(ColorRGBA32(0, 0, 0, 0));
        FakeTargetRead read;
        read.refuseFloats = c.refuseFloats;
        ASSERT_TRUE(ReadPixelsIntoImage(image, 1, 2, 2, 2, &read, &FakeTargetRead::Read)) << c.what;
        EXPECT_EQ(read.asked, c.expectedAsks) << c.what;
        // Row i of the read lands on row 2 + i, pixel j on column 1 + j; nothing else is written.
        Image check(4, 4, kTexFormatRGBAFloat);
        check.BlitImage(image);
        auto at = [&](int x, int y) { return reinterpret_cast<const float*>(check.GetRowPtr(y)) + x * 4; };
        EXPECT_NEAR(at(1, 2)[0], c.scale, 0.01f) << c.what << ": red at (1, 2)";
        EXPECT_NEAR(at(2, 2)[1], c.scale, 0.01f) << c.what << ": green at (2, 2)";
        EXPECT_NEAR(at(1, 3)[2], c.scale, 0.01f) << c.what << ": blue at (1, 3)";
        EXPECT_NEAR(at(0, 2)[0] + at(0, 2)[1] + at(0, 2)[2], 0.0f, 0.01f) << c.what << ": (0, 2) untouched";
        EXPECT_NEAR(at(1, 1)[0] + at(1, 1)[1] + at(1, 1)[2], 0.0f, 0.01f) << c.what << ": (1, 1) untouched";
    }
}

TEST(ImageReadbackTests, NothingIsReadIntoAnImageWithoutPixelsAndARefusedReadFails)
{
    FakeTargetRead read;
    ImageReference empty;
    EXPECT_FALSE(ReadPixelsIntoImage(empty, 0, 0, 2, 2, &read, &FakeTargetRead::Read));
    EXPECT_TRUE(read.asked.empty());

    Image image(4, 4, kTexFormatARGB32);
    EXPECT_FALSE(ReadPixelsIntoImage(image, 0, 0, 0, 2, &read, &FakeTargetRead::Read)) << "an empty rectangle";
    read.refuseAll = true;
    EXPECT_FALSE(ReadPixelsIntoImage(image, 0, 0, 2, 2, &read, &FakeTargetRead::Read));

    // A destination partly outside the image is clipped, never written beyond it.
    read.refuseAll = false;
    EXPECT_TRUE(ReadPixelsIntoImage(image, 3, 3, 2, 2, &read, &FakeTargetRead::Read));
}

TEST(ImageReadbackTests, CompressedLevelsDecodeForDevicesWhoseDriversLackThem)
{
    // One ETC1 block in differential mode: base (31, 16, 8) in five bits, table 0, every texel
    // index 0 (modifier +2): (255, 132, 66) + 2, clamped.
    const uint8_t etc1[8] = {0xF8, 0x80, 0x40, 0x02, 0, 0, 0, 0};
    // The same colour as an ASTC constant-colour block: its marker, the whole-image extent, then
    // each channel as 16 bits (c x 257 is exactly c / 255).
    const uint8_t astc[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                              0xFF, 0xFF, 0x86, 0x86, 0x44, 0x44, 0xFF, 0xFF};
    struct Case
    {
        const char* what;
        int format;
        int width, height;
        const uint8_t* blocks;
        bool decoded;
    };
    const Case cases[] = {
        {"ETC1, a whole block", kTexFormatETC_RGB4, 4, 4, etc1, true},
        {"ETC1, a 2 x 2 level cut from its block", kTexFormatETC_RGB4, 2, 2, etc1, true},
        {"the same bits as ETC2 colour", kTexFormatETC2_RGB, 4, 4, etc1, true},
        {"ASTC 4x4, a whole block", kTexFormatASTC_RGB_4x4, 4, 4, astc, true},
        {"ASTC 6x6, a 5 x 3 level cut from its block", kTexFormatASTC_RGBA_6x6, 5, 3, astc, true},
        {"EAC has no decoder here", kTexFormatEAC_R, 4, 4, etc1, false},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> rgba(size_t(c.width) * size_t(c.height) * 4, 0xCD);
        ASSERT_EQ(DecompressTextureLevelToRGBA32(c.format, c.width, c.height, c.blocks, rgba.data()), c.decoded)
            << c.what;
        if (!c.decoded)
            continue;
        for (int i = 0; i < c.width * c.height; ++i)
        {
            EXPECT_EQ(rgba[size_t(i) * 4 + 0], 255) << c.what << ", texel " << i;
            EXPECT_EQ(rgba[size_t(i) * 4 + 1], 134) << c.what << ", texel " << i;
            EXPECT_EQ(rgba[size_t(i) * 4 + 2], 68) << c.what << ", texel " << i;
            EXPECT_EQ(rgba[size_t(i) * 4 + 3], 255) << c.what << ", texel " << i;
        }
    }
}
