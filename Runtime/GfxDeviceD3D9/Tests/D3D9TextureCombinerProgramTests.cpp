/*
 * Compares the complete combiner program with expected text for typical stage setups. Helpers pack
 * the words from separate fields, so a case shows its sources, modifiers and operation instead of
 * a raw number. Because the whole text is compared, instruction order, spacing and line ends count
 * as well.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/GfxDeviceD3D9/D3D9TextureCombinerProgram.h"

namespace
{
// A two-argument word: argument 1 source and modifier, operation, argument 2 source and
// modifier, scale.
uint32_t Word(uint32_t source1, uint32_t modifier1, uint32_t operation, uint32_t source2, uint32_t modifier2,
              uint32_t scale = 1)
{
    // Bit 15 stays clear for operation numbers below 128, which keeps this the two-argument form.
    // Word(1, 0, 1, 3, 0) packs to 0x01010103, texture times primary colour.
    return (scale << 24) | (modifier1 << 18) | (source1 << 16) | (operation << 8) | (modifier2 << 2) | source2;
}
// A lerp of argument 1 and 2 by the factor's alpha.
uint32_t LerpWord(uint32_t source1, uint32_t source2, uint32_t factorSource)
{
    // Bits 11 to 14 stay zero, which selects the lerp kind and the factor's plain alpha.
    return (1u << 24) | (source1 << 16) | 0x8000u | (factorSource << 8) | source2;
}
const uint32_t kPrevious = 0, kTexture = 1, kConstant = 2, kPrimary = 3;
}

TEST(D3D9TextureCombinerProgram, TextsOfTypicalStages)
{
    // Shared by several cases, so their expected texts differ only by the feature under test.
    const uint32_t modulate = Word(kTexture, 0, 1, kPrimary, 0);
    struct Case
    {
        const char* label;
        int count;
        uint32_t color[2];
        uint32_t alpha[2];
        bool vertexColor;
        bool specular;
        const char* text;
    };
    // Colour and alpha words are independent: the scale case doubles the colour alone. In the
    // two-stage case the clamp appears on the first stage's colour line, because only the second
    // colour word is a lerp. The specular line ends the text without a line break.
    const Case cases[] = {
        {"texture times vertex colour",
         1,
         {modulate},
         {modulate},
         true,
         false,
         "ps_1_1\ntex t0\nmul r0.rgb, t0, v0\n+mul r0.a, t0, v0\n"},
        {"without vertex colours the primary colour is c4",
         1,
         {modulate},
         {modulate},
         false,
         false,
         "ps_1_1\ntex t0\nmul r0.rgb, t0, c4\n+mul r0.a, t0, c4\n"},
        {"no stages: the primary colour", 0, {}, {}, true, false, "ps_1_1\ntex t0\nmov r0.rgb, v0\n+mov r0.a, v0\n"},
        {"scale 2 on a replace",
         1,
         {Word(kTexture, 0, 0, 0, 0, 2)},
         {Word(kTexture, 0, 0, 0, 0)},
         true,
         false,
         "ps_1_1\ntex t0\nmov_x2 r0.rgb, t0\n+mov r0.a, t0\n"},
        {"alpha and one-minus modifiers",
         1,
         {Word(kTexture, 1, 2, kPrimary, 2)},
         {Word(kTexture, 3, 4, kPrimary, 0)},
         true,
         false,
         "ps_1_1\ntex t0\nadd r0.rgb, t0.a, 1-v0\n+sub r0.a, 1-t0, v0\n"},
        {"one minus a constant goes through r1",
         1,
         {Word(kConstant, 2, 1, kTexture, 0)},
         {Word(kTexture, 0, 0, 0, 0)},
         true,
         false,
         "ps_1_1\ntex t0\nmov_sat r1.rgb, c0\nmul r0.rgb, 1-r1, t0\n+mov r0.a, t0\n"},
        {"a lerp by the previous alpha clamps the stage before",
         2,
         {modulate, LerpWord(kTexture, kPrevious, kPrevious)},
         {modulate, modulate},
         true,
         false,
         "ps_1_1\ntex t0\ntex t1\nmul_sat r0.rgb, t0, v0\n+mul r0.a, t0, v0\nlrp r0.rgb, r0.a, t1, r0\n+mul r0.a, t1, "
         "v0\n"},
        {"added specular",
         1,
         {modulate},
         {modulate},
         true,
         true,
         "ps_1_1\ntex t0\nmul r0.rgb, t0, v0\n+mul r0.a, t0, v0\nadd r0.rgb, r0, v1"},
        {"a dot product reads a constant through r1",
         1,
         {Word(kTexture, 0, 6, kConstant, 0)},
         {Word(kTexture, 0, 0, 0, 0)},
         true,
         false,
         "ps_1_1\ntex t0\nmov_sat r1.rgb, c0\ndp3 r0.rgb, t0, r1\n+mov r0.a, t0\n"},
    };
    // The count of 0 reaches the builder unchanged, so that case also covers its default stage.
    for (const Case& c : cases)
        EXPECT_EQ(c.text, BuildTextureCombinerProgram(c.count, c.color, c.alpha, c.vertexColor, c.specular)) << c.label;
}
