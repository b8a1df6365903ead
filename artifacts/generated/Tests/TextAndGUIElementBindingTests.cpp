// GUI texts, text meshes, fonts and the legacy GUI elements through their bindings on the real
// runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
std::string RunTextTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.TextAndGUIElementTests::") + method).c_str());
}
} // namespace

TEST(TextBindings, ComponentsKeepWhatScriptsSetAndFontsRenderOnRequest)
{
    // (1.2, 0.5, -1, 1) is stored as the bytes 255, 128, 0, 255; no font reads as the default.
    EXPECT_EQ("255 128 0 255|Score: 12|LowerRight Center 1.5 2 18 Italic False 10 -5|Arial.ttf True|True True",
              RunTextTest("GUITextFields"));
    EXPECT_EQ("Hi 0.5 2 MiddleCenter Right 0 255 128 255 Arial.ttf", RunTextTest("TextMeshFields"));
    // A script's dynamic font comes with its material, named after it.
    EXPECT_EQ("True 20 DejaVu Sans DejaVu Sans False True 87 20 True True True True True", RunTextTest("DynamicFont"));
    EXPECT_EQ("65 0.25 0.25 -2 -10 9 Bold True 1", RunTextTest("CharacterInfoRoundTrip"));
    EXPECT_EQ("True True", RunTextTest("TextureRebuilt"));
    EXPECT_EQ("DejaVu Sans True|Arial.ttf True|True", RunTextTest("FontObjects"));
    EXPECT_EQ("System.NullReferenceException: ", RunTextTest("DestroyedText"));
}

TEST(TextBindings, AGeneratorFillsListsInPlaceAndIsInvalidWithoutAFont)
{
    // "Hi": three quads (two characters and the end), three characters, one line; the list keeps
    // its larger array. Without a font: not valid, no vertices counted, yet the lists receive the
    // native arrays as they stand.
    EXPECT_EQ("True 12 12 64 3 1 12 1 True | False 0 0 1 | The results list cannot be null GetRef",
              RunTextTest("Generator"));
}

// Converted unchecked, these sizes were undefined (the sanitizer build ends the process).
TEST(TextBindings, SizesBeyondWhatCanBeDrawnAreLaidOutAtTheLargestDrawableSize)
{
    EXPECT_EQ("True 1 True 1 True True 52", RunTextTest("HostileTextSizes"));
}

TEST(GUIElementBindings, TexturesAndLayersAnswerForTheWindow)
{
    // Inset (10, 20, 30, 40) at the origin with no scale: left edge in, right edge out.
    EXPECT_EQ("0.75 1234 10 20 30 40 True False True", RunTextTest("GUITextureFields"));
    EXPECT_EQ("System.NullReferenceException: GetRef", RunTextTest("NullBorder"));
    EXPECT_EQ("Front Back", RunTextTest("LayerHitTest"));
}
