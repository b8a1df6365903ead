// The driver's strings: whole-word extension search and the desktop and ES version texts.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/GfxDeviceGLCommon/GLDriverStrings.h"

TEST(GLExtensionTests, NamesAreFoundOnlyAsWholeWords)
{
    const char* list = "GL_EXT_texture3D GL_EXT_texture_lod_bias";
    const char* withWord = "GL_EXT_texture3D GL_EXT_texture_lod_bias GL_EXT_texture";
    struct Case
    {
        const char* extensions;
        const char* name;
        bool found;
    };
    // In list, "GL_EXT_texture" occurs twice but runs on into "3D" and "_lod_bias", so it counts
    // only once withWord adds it as a word of its own. In the last row the first hit for "GL_A" is
    // the start of "GL_AB", so the search has to go on past a partial match to find the word at
    // the end.
    const Case cases[] = {
        {list, "GL_EXT_texture", false},
        {withWord, "GL_EXT_texture", true},
        {list, "GL_EXT_texture3D", true},
        {list, "GL_EXT_texture_lod_bias", true},
        {list, "GL_EXT_texture3D GL_EXT", false},
        {list, "", false},
        {list, nullptr, false},
        {nullptr, "GL_EXT_texture3D", false},
        {"GL_A GL_AB", "GL_AB", true},
        {"GL_AB GL_A", "GL_A", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsExtensionInString(c.extensions, c.name), c.found)
            << (c.name ? c.name : "(null)") << " in " << (c.extensions ? c.extensions : "(null)");
}

TEST(GLVersionTests, TheDesktopVersionIsTheNumberBeforeThePointAndTheDigitAfterIt)
{
    struct Case
    {
        const char* text;
        int major, minor;
    };
    // Only one digit after the point counts, so "2.10" gives minor 1, while the major number may
    // have several, as in "10.2". A missing point gives minor 0, and text that doesn't start with
    // a number gives 0 for both.
    const Case cases[] = {
        {"4.5.0 NVIDIA 390.77", 4, 5}, {"2.10", 2, 1}, {"10.2 Mesa", 10, 2}, {"3", 3, 0}, {"", 0, 0}, {nullptr, 0, 0},
        {"OpenGL ES 3.0", 0, 0},
    };
    for (const Case& c : cases)
    {
        // Starting from -1 shows that the parser writes both outputs even for empty or null text,
        // where zeros are expected.
        int major = -1, minor = -1;
        ParseGLVersion(c.text, major, minor);
        EXPECT_EQ(major, c.major) << (c.text ? c.text : "(null)");
        EXPECT_EQ(minor, c.minor) << (c.text ? c.text : "(null)");
    }
}

TEST(GLVersionTests, AnESVersionGivesItsMajorVersionAndTheDriverTextAfterIt)
{
    struct Case
    {
        const char* text;
        bool es;
        int major;
        const char* driver;
    };
    // Extra spaces before the number and ahead of the driver text are skipped, but a trailing one
    // stays, as in "Driver ". The minor digit is dropped: "3.2" yields 3 and an empty driver text.
    const Case cases[] = {
        {"OpenGL ES 3.0 Mesa 22.3.6 (git)", true, 3, "Mesa 22.3.6 (git)"},
        {"OpenGL ES 2.0   Driver ", true, 2, "Driver "},
        {"  OpenGL  ES 3.2", true, 3, ""},
        {"OpenGL ES-CM 1.1 Driver", false, 0, ""},
        {"OpenGL ES", false, 0, ""},
        {"WebGL 1.0", false, 0, ""},
        {"4.5.0 NVIDIA", false, 0, ""},
        {nullptr, false, 0, ""},
    };
    for (const Case& c : cases)
    {
        // These start at the values the rejected rows expect, so those rows pass whether the
        // parser clears its outputs or leaves them alone.
        int major = 0;
        std::string driver;
        EXPECT_EQ(ParseGLESVersion(c.text, major, driver), c.es) << (c.text ? c.text : "(null)");
        EXPECT_EQ(major, c.major) << (c.text ? c.text : "(null)");
        EXPECT_EQ(driver, c.driver) << (c.text ? c.text : "(null)");
    }
}
