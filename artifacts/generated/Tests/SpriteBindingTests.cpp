// Sprites made by scripts from textures, their placement and mesh, and the sprite renderer,
// through the sprite bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunSpriteTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.SpriteTests::") + method).c_str());
}
} // namespace

TEST(SpriteBindings, ScriptsMakeSpritesAndDrawThem)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // The pivot in pixels (offset plus half the rectangle); the bounds are 0.1 deep; an
        // unpacked sprite's texture rectangle is its rectangle; the texture coordinates of a
        // rectangle and of its borders.
        {"Placement",
         "(32000 32000) (0 0) (0 0 64 64) 32 True (1000 1000 100) (2000 3000 4000 5000) False (0 0 64 64) (0 0)|"
         "(250 0 750 500) (0 0 0 0) (6000 8000) (31 47 938 922)"},
        {"Mesh", "4 6 4 -1000 1000"},
        {"NullTexture", "True"},
        {"PackingModeOfAnUnpackedSprite", "KavriEngine.KavriException: Sprite is not packed."},
        {"RectOfADestroyedSprite", "System.NullReferenceException: "},
        {"Renderers", "True (1000 1000 1000 1000) True (1000 0 0 500) (500 500 100) True"},
        {"ColourOfADestroyedRenderer", "System.NullReferenceException: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunSpriteTest(c.method)) << c.method;
}

TEST(SpriteBindings, OnlyTightSpritesTakeMeshesFromScripts)
{
    KavriTestSupport::LogCapture log;
    // A small tight sprite is a quad until a triangle replaces it; a mesh of five indices and any
    // mesh for a full-rectangle sprite are logged and change nothing.
    EXPECT_EQ("4 3 3 3 4", RunSpriteTest("OverrideGeometry"));
    EXPECT_EQ(
        1, log.Count("Invalid triangle index count. The number of supplied triangle indices must be a multiple of 3."))
        << log.Text();
    EXPECT_EQ(1, log.Count("Not allowed to override geometry on sprite 'Full'")) << log.Text();
}
