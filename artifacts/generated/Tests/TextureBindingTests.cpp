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
        {"PixelsWrittenReadBackByPixelAndAsBytes", "4 0,255,0,0 1 1 null", "Invalid mip level"},
        {"SettingsReadBackAsSet", "Point Clamp 4 -0.5", nullptr},
        {"ASizeTheTextureCannotTakeLeavesItWithoutPixels", "0 1 null", "Texture has out of range width / height"},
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
