/*
 * Checks the generated vs_2_0 text and the reported constant groups for chosen keys, then sweeps
 * the key space for register limits. Only the simplest program is compared in full; the other
 * tests look for fragments that must or must not appear, so unrelated parts of the text can change
 * without breaking them.
 */
#include <gtest/gtest.h>
#include <cctype>
#include <cstdlib>
#include <string>
#include "Runtime/GfxDeviceD3D9/D3D9FixedFunctionVertexProgram.h"

namespace
{
// Builds the count field of word 1: TexCoords(2) is 2 << 3 = 0x10.
uint32_t TexCoords(uint32_t count) { return count << kD3D9FFTexCoordCountShift; }

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
}

// With both key words zero only the position is declared. The white colour comes from c45.z, which
// is why the constants group is reported beside the matrix.
TEST(D3D9FixedFunctionVertexProgram, UnlitWithoutColoursIsTheTransformAndWhite)
{
    const D3D9FixedFunctionVertexProgram program = BuildFixedFunctionVertexProgram(0, 0);
    EXPECT_EQ("vs_2_0\n"
              "dcl_position v0\n"
              "\n"
              "dp4 oPos.x, v0, c12\n"
              "dp4 oPos.y, v0, c13\n"
              "dp4 oPos.z, v0, c14\n"
              "dp4 oPos.w, v0, c15\n"
              "\n"
              "mov oD0, c45.z\n",
              program.text);
    EXPECT_EQ(kD3D9FFUsesMVP | kD3D9FFUsesConstants, program.usedConstants);
}

TEST(D3D9FixedFunctionVertexProgram, TextureCoordinatesTakeTheirUVSets)
{
    struct Case
    {
        const char* label;
        uint32_t word0, word1;
        const char* expected[4];
        const char* absent;
    };
    // Word 0 is read in groups of four bits from the low end: 0x10 gives coordinate 0 set 0 and
    // coordinate 1 set 1, while 0x11 gives both set 1. Input registers are numbered in order of
    // declaration, so a vertex colour in v1 moves the first UV set to v2.
    const Case cases[] = {
        {"two coordinates from UV0 and UV1",
         0x10,
         TexCoords(2),
         {"dcl_texcoord0 v1\n", "dcl_texcoord1 v2\n", "mad oT0, r0.xyxy, c0.xyxy, c0.zwzw\n",
          "mad oT1, r1.xyxy, c1.xyxy, c1.zwzw\n"},
         "oT2"},
        {"both coordinates from UV1 share one input",
         0x11,
         TexCoords(2),
         {"dcl_texcoord1 v1\n", "mad oT0, r0.xyxy, c0.xyxy, c0.zwzw\n", "mad oT1, r0.xyxy, c1.xyxy, c1.zwzw\n",
          "mov r0, v1\n"},
         "dcl_texcoord0"},
        {"vertex colour read after the position",
         0,
         kD3D9FFHasVertexColor | TexCoords(1),
         {"dcl_color v1\n", "mov oD0, v1\n", "dcl_texcoord0 v2\n", "mad oT0, r0.xyxy, c0.xyxy, c0.zwzw\n"},
         "c45"},
        {"no more than four coordinates",
         0x76543210,
         TexCoords(8),
         {"mad oT3, ", "dcl_texcoord3", "c3.xyxy", "c3.zwzw"},
         "oT4"},
    };
    for (const Case& c : cases)
    {
        const std::string text = BuildFixedFunctionVertexProgram(c.word0, c.word1).text;
        for (const char* part : c.expected)
            EXPECT_TRUE(Has(text, part)) << c.label << ": " << part << "\n" << text;
        // The absent fragment catches surplus output, such as a fifth coordinate or a second
        // declaration of a shared UV set.
        EXPECT_FALSE(Has(text, c.absent)) << c.label << "\n" << text;
    }
}

TEST(D3D9FixedFunctionVertexProgram, LightingSelectsTheLoopsAndConstantsOfItsLights)
{
    struct Case
    {
        const char* label;
        uint32_t word1;
        uint32_t usedConstants;
        const char* expected[3];
        const char* absent;
    };
    const uint32_t lit = kD3D9FFLighting;
    // The groups expected of a lit program whose material comes from constants; the cases add to
    // this set or replace part of it.
    const uint32_t base = kD3D9FFUsesMVP | kD3D9FFUsesConstants | kD3D9FFUsesDiffuse | kD3D9FFUsesAmbient;
    // Each kind of light has its own loop counter: i0 for spot, i1 for directional and i2 for
    // point lights. Directional lights alone do not need the model-view matrix, but specular does.
    // Taking ambient and diffuse from the vertex colour drops c46 and adds c57, whereas the same
    // mode without vertex colours falls back to the base set.
    const Case cases[] = {
        {"lit without lights", lit, base, {"mov r0, c45.xxxz\n", "mul r0, r0, c46\n", "min oD0, r0, c45.z\n"}, "rep"},
        {"directional",
         lit | kD3D9FFDirectionalLights,
         base | kD3D9FFUsesLights | kD3D9FFUsesInverseMV,
         {"dcl_normal v1\n", "rep i1\n", "mova a0.x, "},
         "rep i2"},
        {"point and spot",
         lit | kD3D9FFPointLights | kD3D9FFSpotLights,
         base | kD3D9FFUsesLights | kD3D9FFUsesInverseMV | kD3D9FFUsesModelView,
         {"rep i2\n", "rep i0\n", "c60[a0.x]"},
         "rep i1"},
        {"directional with specular",
         lit | kD3D9FFSpecular | kD3D9FFDirectionalLights,
         base | kD3D9FFUsesLights | kD3D9FFUsesInverseMV | kD3D9FFUsesModelView | kD3D9FFUsesSpecular,
         {"pow ", "min oD1, ", "mul r1, r1, c47\n"},
         "rep i0"},
        {"emission from vertex colours",
         lit | kD3D9FFHasVertexColor | 1,
         base,
         {"dcl_color v1\n", "add r0.xyz, r0, v1\n", "min oD0, r0, c45.z\n"},
         "c57"},
        {"ambient and diffuse from vertex colours",
         lit | kD3D9FFHasVertexColor | 2,
         kD3D9FFUsesMVP | kD3D9FFUsesConstants | kD3D9FFUsesAmbient | kD3D9FFUsesSceneAmbient,
         {"mul r0, r0, v1\n", "mad r0.xyz, v1, c57, r0\n", "add r0.xyz, r0, c44\n"},
         "c46"},
        {"colour material without vertex colours", lit | 2, base, {"mul r0, r0, c46\n", "", ""}, "dcl_color"},
    };
    for (const Case& c : cases)
    {
        const D3D9FixedFunctionVertexProgram program = BuildFixedFunctionVertexProgram(0, c.word1);
        // The device uploads only the reported groups, so the mask is compared exactly: a missing
        // group would leave the program reading stale registers.
        EXPECT_EQ(c.usedConstants, program.usedConstants) << c.label;
        for (const char* part : c.expected)
            EXPECT_TRUE(Has(program.text, part)) << c.label << ": " << part << "\n" << program.text;
        EXPECT_FALSE(Has(program.text, c.absent)) << c.label << "\n" << program.text;
    }
}

TEST(D3D9FixedFunctionVertexProgram, EveryKeyUsesTwelveTemporariesAtMostAndNoPlaceholderIsLeft)
{
    // Thirteen bits cover every field of word 1. After the skip below, 3 colour material modes, 5
    // coordinate counts and 64 flag combinations remain, 960 programs in all.
    for (uint32_t word1 = 0; word1 < (1u << 13); ++word1)
    {
        if (((word1 & kD3D9FFColorMaterialMask) > 2) || ((word1 >> 3) & 15) > 4)
            continue;
        // 0x3210 gives each coordinate its own UV set, so the largest count declares the most
        // inputs.
        const std::string text = BuildFixedFunctionVertexProgram(0x3210, word1).text;
        ASSERT_EQ(std::string::npos, text.find('$')) << word1 << "\n" << text;
        // Every temporary register named: "r" after a separator, then its number.
        for (size_t at = text.find('r'); at != std::string::npos; at = text.find('r', at + 1))
        {
            const bool separated = at == 0 || text[at - 1] == ' ' || text[at - 1] == '-' || text[at - 1] == '\n';
            // The digit test passes over words such as rep, and atoi stops at the swizzle, so
            // "r11.xyz" reads as 11. vs_2_0 guarantees twelve temporaries, r0 to r11.
            if (separated && at + 1 < text.size() && isdigit(static_cast<unsigned char>(text[at + 1])))
                ASSERT_LT(atoi(text.c_str() + at + 1), 12) << word1 << "\n" << text;
        }
    }
}
