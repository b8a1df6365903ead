// 2D textures made and read by scripts through the texture bindings.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

TEST(TextureBindings, ScriptsMakeTexturesAndReadAndWriteTheirPixelsAndSettings)
{
    struct Case
    {
        const char* method;
        const char* expected;
        const char* logged; // a fragment of what the engine reports, or null
    };
    const Case cases[] = {
        {"ANewTextureHasItsSizeFormatAndGreyPixels", "4x2 RGBA32 3 0.804 205,205,205,205", nullptr},
        {"PixelsWrittenReadBackByPixelAndAsBytes", "4 0,255,0,0 1 1 null",
         "GetPixels32 failed: invalid miplevel, must be between 0 and 1"},
        {"SettingsReadBackAsSet", "Point Clamp 4 -0.5", nullptr},
        // A whole-level write of the wrong size changes nothing silently; a level the texture
        // has not, and a block the array cannot hold, are logged and change nothing.
        {"Pixels32Writes", "205,205,205,205 255,0,0,255 0,0,255,255 255,0,0,255",
         "SetPixels32 failed: invalid miplevel, must be between 0 and 1"},
        {"BlocksOfColours", "2 1 1 4 0 null", nullptr},
        // A 16 x 16 DXT1 texture's level 3 is 2 x 2 but reads as one 4 x 4 block.
        {"CompressedLevelsReadAsWholeBlocks", "DXT1 5 16 256", nullptr},
        {"RawData", "10,20,30,40", nullptr},
        {"Encodings", "80NG True 4x2 1 True True True", nullptr},
        {"Packing", "3 True 0 0", "Texture atlas needs textures to have Readable flag set!"},
        {"GlobalsAndBuiltins", "1 ForceEnable 0.25 0.5", nullptr},
        {"ResizeUnreadable", "False", "Texture is not readable."},
    };
    for (const Case& c : cases)
    {
        KavriTestSupport::LogCapture log;
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.TextureBindingTests::") + c.method).c_str()))
            << c.method;
        if (c.logged != nullptr)
            EXPECT_TRUE(log.Contains(c.logged)) << c.method << ": " << log.Text();
    }
}

TEST(TextureBindings, MisuseIsRaisedWithTheEngineTexts)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const std::string notReadable = "KavriEngine.KavriException: Texture 'Brick' is not readable, the texture memory "
                                    "can not be accessed from scripts. You can make the texture readable in the "
                                    "Texture Import Settings.";
    const Case cases[] = {
        {"ASizeTheTextureCannotTakeIsRefused",
         "KavriEngine.KavriException: Failed to create texture because of invalid parameters."},
        {"GetPixelOfUnreadable", notReadable.c_str()},
        {"SetPixelsOfUnreadable", notReadable.c_str()},
        {"EncodeUnreadable", notReadable.c_str()},
        {"RawDataTooShort",
         "KavriEngine.KavriException: LoadRawTextureData: not enough data provided (will result in overread)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.TextureBindingTests::") + c.method).c_str()))
            << c.method;
}
