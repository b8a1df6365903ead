// The shader language's grammar and its actions: the parsed form of small texts, inherited
// states, combiners, programs, properties, and errors with their lines.
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <string>
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include "Runtime/Shaders/Language/ShaderTags.h"

namespace
{
// Parses small shader texts and compares the parsed form with what the text says. A test wraps a
// fragment in a full shader, parses it here for a chosen renderer, and then checks the tree of
// sub-shaders, passes and states together with the recorded errors. The describe helpers turn
// bound values into short strings, so that literals and property references can stand in the same
// tables. Errors that end the parse give a null result, while warnings and milder errors are
// recorded beside a usable shader.
std::unique_ptr<ParsedShader> ParseShaderFixture(const std::string& text, ShaderErrorList& errors,
                                                 int renderer = kGfxRendererNull)
{
    ShaderBuildTarget target;
    target.renderer = renderer;
    return ParseShaderText(text.data(), text.size(), target, errors);
}

// Goes back from a parsed index to its text. Tests compare names because the indices depend on
// which names were interned earlier in the process.
std::string PropertyNameText(int32_t id)
{
    Tintral::FastPropertyName name;
    name.index = id;
    return name.GetName();
}

// "1.5" for a literal, "[_Name]" for a property reference.
std::string DescribeBound(const BoundFloat& value)
{
    // An index of -1 marks a literal; with any other index the name is shown and the number is
    // left out.
    if (value.name != -1)
        return std::string("[") + PropertyNameText(value.name) + "]";
    char text[32];
    // The %g format drops trailing zeros, so 1.0 prints as 1 and 0.5 as 0.5, which is how the
    // expected texts are written.
    std::snprintf(text, sizeof(text), "%g", double(value.value));
    return text;
}

// A vector can be bound as a whole, giving [_Color], or component by component, giving a mix such
// as 1 [_D] 0 0. The whole reference is tested first because the components don't count then.
std::string DescribeBound(const BoundVector& value)
{
    if (value.vectorName != -1)
        return std::string("[") + PropertyNameText(value.vectorName) + "]";
    return DescribeBound(value.x) + " " + DescribeBound(value.y) + " " + DescribeBound(value.z) + " " +
           DescribeBound(value.w);
}

// The result points into the shader, which must outlive it. A missing sub-shader or pass, or a
// first pass of another kind, throws and so fails the test.
const ParsedNormalPass& FirstNormalPass(const ParsedShader& shader)
{
    return std::get<ParsedNormalPass>(shader.subShaders.at(0).passes.at(0));
}

// One row of the pass table: the text goes inside a Pass block, and describe picks the fields to
// compare, so a row checks only the states it is about.
struct PassStateCase
{
    const char* passText;
    // Takes a plain function such as DescribeBlend as well as a lambda.
    std::function<std::string(const ParsedState&)> describe;
    const char* expected;
};

class ShaderParserPassStates : public testing::TestWithParam<PassStateCase>
{
};

TEST_P(ShaderParserPassStates, HoldTheWrittenValues)
{
    ShaderErrorList errors;
    auto shader =
        ParseShaderFixture(std::string("Shader \"T\" { SubShader { Pass { ") + GetParam().passText + " } } }", errors);
    // Stops here on a failed parse, since the lines below dereference the result.
    ASSERT_TRUE(shader) << GetParam().passText;
    EXPECT_FALSE(errors.HasErrors());
    EXPECT_EQ(GetParam().describe(FirstNormalPass(*shader).state), GetParam().expected) << GetParam().passText;
}

// Colour factors come first, then alpha. A single pair serves both, so Blend One One gives 1 1 1
// 1, while a pair after the comma sets alpha alone, as in 5 10 1 0. Blend Off brings back 1 0 1 0,
// the same as a pass that never mentions blending.
std::string DescribeBlend(const ParsedState& s)
{
    return DescribeBound(s.srcBlend) + " " + DescribeBound(s.dstBlend) + " " + DescribeBound(s.srcBlendAlpha) + " " +
           DescribeBound(s.dstBlendAlpha);
}

// The order is pass, fail, depth fail, compare. It isn't the order in which the stencil block
// writes them, so read the expected texts by this one.
std::string DescribeStencilGroup(const ParsedStencilGroup& g)
{
    return DescribeBound(g.pass) + " " + DescribeBound(g.fail) + " " + DescribeBound(g.zfail) + " " +
           DescribeBound(g.compare);
}

// Rows with an empty text fix the defaults that a pass starts from: culling 2, depth test 4, and
// fog values bound to built-in property names rather than to numbers. Other rows show how short
// forms are filled up: a colour of three values gets an alpha of 1, and ColorMask RGB is 14, all
// four bits (15) less the lowest.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderParserPassStates,
    testing::Values(
        PassStateCase{"", DescribeBlend, "1 0 1 0"},
        PassStateCase{"", [](const ParsedState& s) { return DescribeBound(s.cull) + " " + DescribeBound(s.depthTest); },
                      "2 4"},
        PassStateCase{"",
                      [](const ParsedState& s) { return DescribeBound(s.fogStart) + " " + DescribeBound(s.fogColor); },
                      "[kavri_FogStart] [kavri_FogColor]"},
        PassStateCase{"Cull Off", [](const ParsedState& s) { return DescribeBound(s.cull); }, "0"},
        PassStateCase{"Cull Back", [](const ParsedState& s) { return DescribeBound(s.cull); }, "2"},
        PassStateCase{"Cull [_Cull]", [](const ParsedState& s) { return DescribeBound(s.cull); }, "[_Cull]"},
        PassStateCase{"ZTest On", [](const ParsedState& s) { return DescribeBound(s.depthTest); }, "4"},
        PassStateCase{"ZTest Off", [](const ParsedState& s) { return DescribeBound(s.depthTest); }, "0"},
        PassStateCase{
            "ZTest Greater ZWrite Off",
            [](const ParsedState& s) { return DescribeBound(s.depthTest) + " " + DescribeBound(s.depthWrite); }, "5 0"},
        PassStateCase{"AlphaTest Greater 0.5",
                      [](const ParsedState& s) { return DescribeBound(s.alphaTest) + " " + DescribeBound(s.alphaRef); },
                      "5 0.5"},
        PassStateCase{"AlphaTest On [_Cutoff]",
                      [](const ParsedState& s) { return DescribeBound(s.alphaTest) + " " + DescribeBound(s.alphaRef); },
                      "4 [_Cutoff]"},
        PassStateCase{"Blend One One", DescribeBlend, "1 1 1 1"},
        PassStateCase{"Blend SrcAlpha OneMinusSrcAlpha, One Zero", DescribeBlend, "5 10 1 0"},
        PassStateCase{"Blend One One Blend Off", DescribeBlend, "1 0 1 0"},
        PassStateCase{"Blend [_Src] DstColor", DescribeBlend, "[_Src] 2 [_Src] 2"},
        PassStateCase{
            "BlendOp Max, Min",
            [](const ParsedState& s) { return DescribeBound(s.blendOp) + " " + DescribeBound(s.blendOpAlpha); }, "4 3"},
        PassStateCase{"ColorMask RGB", [](const ParsedState& s) { return DescribeBound(s.colorMask); }, "14"},
        PassStateCase{"ColorMask Off", [](const ParsedState& s) { return DescribeBound(s.colorMask); }, "0"},
        PassStateCase{
            "Offset [_Factor], -1",
            [](const ParsedState& s) { return DescribeBound(s.offsetFactor) + " " + DescribeBound(s.offsetUnits); },
            "[_Factor] -1"},
        PassStateCase{"Color (1, 0.5, 0)", [](const ParsedState& s) { return DescribeBound(s.color); }, "1 0.5 0 1"},
        PassStateCase{"Color [_Color]", [](const ParsedState& s) { return DescribeBound(s.color); }, "[_Color]"},
        PassStateCase{"Material { Diffuse (1, [_D], 0, 0) Shininess [_Shininess] } Lighting On SeparateSpecular On",
                      [](const ParsedState& s) {
                          // The two switches are printed without a space between them, so the
                          // closing 11 means that both are on, not the number eleven.
                          return DescribeBound(s.diffuse) + " " + DescribeBound(s.shininess) + " " +
                                 std::to_string(s.lighting) + std::to_string(s.separateSpecular);
                      },
                      "1 [_D] 0 0 [_Shininess] 11"},
        PassStateCase{"Fog { Mode Linear Range 1, 10 Color (1, 1, 1, 1) }",
                      [](const ParsedState& s) {
                          // Range replaces the default references to the built-in fog properties
                          // with the literals 1 and 10. In the expected text the first 1 is the
                          // mode, followed by start, end and the four colour components.
                          return std::to_string(s.fogMode) + " " + DescribeBound(s.fogStart) + " " +
                                 DescribeBound(s.fogEnd) + " " + DescribeBound(s.fogColor);
                      },
                      "1 1 10 1 1 1 1"},
        PassStateCase{"Fog { Mode Off }", [](const ParsedState& s) { return std::to_string(s.fogMode); }, "0"},
        PassStateCase{"Stencil { Ref 1 ReadMask 3 Comp Equal Pass Replace FailBack Invert CompFront Less }",
                      [](const ParsedState& s) {
                          // Group 0 takes the plain keywords, group 1 those ending in Front and
                          // group 2 those ending in Back. Comp Equal therefore puts 3 in the first
                          // group only, CompFront Less puts 2 in the second, and FailBack Invert
                          // puts 5 in the third. The third group's compare stays at its default of
                          // 8, and the unwritten write mask at 255.
                          return DescribeBound(s.stencilRef) + " " + DescribeBound(s.stencilReadMask) + " " +
                                 DescribeBound(s.stencilWriteMask) + " | " + DescribeStencilGroup(s.stencil[0]) +
                                 " | " + DescribeStencilGroup(s.stencil[1]) + " | " +
                                 DescribeStencilGroup(s.stencil[2]);
                      },
                      "1 3 255 | 2 0 0 3 | 0 0 0 2 | 0 5 0 8"},
        PassStateCase{"ColorMaterial AmbientAndDiffuse AlphaToMask On",
                      [](const ParsedState& s) {
                          return std::to_string(s.colorMaterialMode) + " " + DescribeBound(s.alphaToMask);
                      },
                      "2 1"},
        PassStateCase{"Name \"base\" LOD 150.7 GpuProgramID 33",
                      [](const ParsedState& s) {
                          // Pass names are stored in upper case, and the LOD loses its fraction:
                          // 150.7 becomes 150.
                          return s.name + " " + std::to_string(s.lod) + " " + std::to_string(s.gpuProgramID);
                      },
                      "BASE 150 33"},
        PassStateCase{"BindChannels { Bind \"vertex\", vertex Bind \"Texcoord1\", texcoord0 Bind \"normal\", ATTR3 }",
                      [](const ParsedState& s) {
                          // The map has one bit for each bound target: vertex is 0, texcoord0 is 4
                          // and ATTR3 is 15, so 1 + 16 + 32768 = 32785. The sources read back are
                          // 4 for Texcoord1 and 1 for normal.
                          return std::to_string(s.channels.GetTargetMap()) + " " +
                                 std::to_string(s.channels.GetSourceForTarget(4)) + " " +
                                 std::to_string(s.channels.GetSourceForTarget(15));
                      },
                      "32785 4 1"}));

TEST(ShaderParser, EmptyShaderHasNoPropertiesAndNoSubShaders)
{
    ShaderErrorList errors;
    auto shader = ParseShaderFixture("Shader \"Empty\" { }", errors);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->name, "Empty");
    EXPECT_FALSE(shader->hasProperties);
    EXPECT_TRUE(shader->subShaders.empty());
    EXPECT_EQ(errors.Size(), 0u);
}

// A pass takes the state as it stands at its place in the text, so the order of statements
// matters. Blend One One is written between the two passes and reaches only the second, while the
// category's Cull Front and the sub-shader's ZWrite Off come before both.
TEST(ShaderParser, StatesAreInheritedFromCategoriesAndSubShadersButBlocksStayInside)
{
    ShaderErrorList errors;
    auto shader = ParseShaderFixture(R"(Shader "Inherit" {
        Category {
            Cull Front
            SubShader {
                Tags { "Queue" = "Transparent" "queue" = "Geometry" }
                LOD 200
                ZWrite Off
                Pass { Tags { LightMode = ForwardBase } }
                Blend One One
                Pass { Material { Diffuse (1, 1, 1, 1) } ZWrite On }
            }
        }
        SubShader { Pass { } }
    })",
                                     errors);
    ASSERT_TRUE(shader);
    ASSERT_EQ(shader->subShaders.size(), 2u);
    const ParsedSubShader& inner = shader->subShaders[0];
    EXPECT_EQ(inner.lod, 200);
    ASSERT_EQ(inner.tags.size(), 1u); // one tag: names ignore case, the first value stays
    // Looked up in capitals although the text says Transparent, so tag values ignore case too.
    EXPECT_EQ(inner.tags.begin()->second, GetShaderTagID("TRANSPARENT"));
    const ParsedState& first = std::get<ParsedNormalPass>(inner.passes[0]).state;
    const ParsedState& second = std::get<ParsedNormalPass>(inner.passes[1]).state;
    EXPECT_EQ(DescribeBound(first.cull), "1");
    EXPECT_EQ(DescribeBound(first.depthWrite), "0");
    EXPECT_EQ(first.tags.size(), 2u); // the sub-shader's tag and its own
    EXPECT_EQ(DescribeBlend(first), "1 0 1 0");
    EXPECT_EQ(DescribeBlend(second), "1 1 1 1");
    EXPECT_EQ(DescribeBound(second.diffuse), "1 1 1 1");
    // The pass's own ZWrite On overrides the Off it inherited.
    EXPECT_EQ(DescribeBound(second.depthWrite), "1");
    // Outside the category the root state holds again.
    const ParsedState& outside = std::get<ParsedNormalPass>(shader->subShaders[1].passes.at(0)).state;
    // Neither the category's culling nor the first sub-shader's tag may leak into a sibling.
    EXPECT_EQ(DescribeBound(outside.cull), "2");
    EXPECT_TRUE(outside.tags.empty());
}

// One row of the combiner table: the body of a SetTexture block, the packed colour and alpha words
// it must give, and how many warnings it raises.
struct CombinerCase
{
    const char* stageBody;
    uint32_t color;
    uint32_t alpha;
    int warnings;
};

class ShaderParserCombiners : public testing::TestWithParam<CombinerCase>
{
};

TEST_P(ShaderParserCombiners, PackScaleSourcesAndOperation)
{
    ShaderErrorList errors;
    auto shader = ParseShaderFixture(std::string("Shader \"C\" { SubShader { Pass { SetTexture [_MainTex] { ") +
                                         GetParam().stageBody + " } } } }",
                                     errors);
    ASSERT_TRUE(shader) << GetParam().stageBody;
    const ParsedTextureStage& stage = FirstNormalPass(*shader).stages.at(0);
    // Printed in hex on failure, because the words are packed by byte and compare easily with the
    // table only in that form.
    EXPECT_EQ(stage.colorCombiner, GetParam().color) << std::hex << stage.colorCombiner;
    EXPECT_EQ(stage.alphaCombiner, GetParam().alpha) << std::hex << stage.alphaCombiner;
    // Size counts warnings as well, whereas HasErrors doesn't, so a row may expect a record and
    // still be free of errors.
    EXPECT_EQ(int(errors.Size()), GetParam().warnings);
    EXPECT_FALSE(errors.HasErrors());
}

// The top byte is the scale: 01 by default, 02 for DOUBLE, 04 for Quad. The next holds the first
// source, then come the operation and the last source. So texture * primary DOUBLE packs as 02 01
// 01 03, and previous - primary as 01 00 04 03. Without a comma, both words are equal. The forms
// that warn fall back to a simpler operation: * and - packs like * and +, while +- and dot3 both
// pack with the operation byte 02 of a plain add.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderParserCombiners,
    testing::Values(CombinerCase{"", 0x01010000u, 0x01050004u, 0},
                    CombinerCase{"Combine texture * primary DOUBLE", 0x02010103u, 0x02010103u, 0},
                    CombinerCase{"Combine texture, previous", 0x01010000u, 0x01040004u, 0},
                    CombinerCase{"Combine texture lerp(primary) previous", 0x01018300u, 0x01018300u, 0},
                    CombinerCase{"Combine one - texture + constant Quad", 0x04090202u, 0x04090202u, 0},
                    CombinerCase{"Combine previous - primary", 0x01000403u, 0x01000403u, 0},
                    CombinerCase{"Combine texture * primary + previous", 0x0101A300u, 0x0101A300u, 0},
                    CombinerCase{"Combine texture * primary - previous", 0x0101A300u, 0x0101A300u, 1},
                    CombinerCase{"Combine texture +- primary", 0x01010203u, 0x01010203u, 1},
                    CombinerCase{"Combine texture dot3 primary", 0x01010203u, 0x01010203u, 1},
                    CombinerCase{"Matrix [_Rotation]", 0x01010000u, 0x01050004u, 1}));

// A stage may come without a block, and then has no constant colour. The lightmap matrix is the
// one accepted here without a warning; the combiner table shows that Matrix [_Rotation] raises
// one.
TEST(ShaderParser, TextureStagesKeepConstantColourAndLightmapMatrix)
{
    ShaderErrorList errors;
    auto shader = ParseShaderFixture(R"(Shader "S" { SubShader { Pass {
        SetTexture [_A]
        SetTexture [_B] { ConstantColor [_Tint] Matrix [kavri_LightmapMatrix] }
    } } })",
                                     errors);
    ASSERT_TRUE(shader);
    const auto& stages = FirstNormalPass(*shader).stages;
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(PropertyNameText(stages[0].texture), "_A");
    EXPECT_FALSE(stages[0].hasConstantColor);
    EXPECT_TRUE(stages[1].hasConstantColor);
    EXPECT_EQ(DescribeBound(stages[1].constantColor), "[_Tint]");
    EXPECT_TRUE(stages[1].usesLightmapMatrix);
    EXPECT_EQ(errors.Size(), 0u);
}

// The default value can change the type: _Wide is declared Float but has four components, so it
// becomes a vector. Known attributes turn into flags, whatever their case, as [hdr] shows, and an
// unknown one such as MyDrawer is kept as text.
TEST(ShaderParser, PropertiesKeepTypesDefaultsAndFlags)
{
    ShaderErrorList errors;
    auto shader = ParseShaderFixture(R"(Shader "P" {
        Properties {
            _Color ("Tint", Color) = (1, 0.5, 0.25)
            [HideInInspector] [MyDrawer] [hdr] _Offset ("Offset", Vector) = (1, 2, 3, 4)
            _Scale ("Scale", Float) = 2.5
            _Wide ("Wide", Float) = (1, 2, 3, 4)
            _Cutoff ("Cutoff", Range(0.1, 0.9)) = 0.5
            [NoScaleOffset] _MainTex ("Base", 2D) = "white" { TexGen EyeLinear Cube }
            _Env ("Environment", Cube) = "" {}
        }
    })",
                                     errors);
    ASSERT_TRUE(shader);
    EXPECT_TRUE(shader->hasProperties);
    ASSERT_EQ(shader->properties.size(), 7u);
    const auto& p = shader->properties;
    EXPECT_EQ(p[0].type, kParsedPropertyColor);
    // The text gives only three components; the missing alpha becomes 1.
    EXPECT_EQ(p[0].defaultValue[3], 1.0f);
    EXPECT_EQ(p[1].flags, uint32_t(kPropertyHideInInspector | kPropertyHDR));
    ASSERT_EQ(p[1].attributes.size(), 1u);
    EXPECT_EQ(p[1].attributes[0], "MyDrawer");
    EXPECT_EQ(p[2].type, kParsedPropertyFloat);
    EXPECT_EQ(p[2].defaultValue[0], 2.5f);
    EXPECT_EQ(p[3].type, kParsedPropertyVector);
    EXPECT_EQ(p[4].type, kParsedPropertyRange);
    EXPECT_EQ(p[4].defaultValue[0], 0.5f);
    // A range keeps its default in slot 0 and its limits in slots 1 and 2, so (0.1, 0.9) = 0.5 is
    // stored as 0.5, 0.1, 0.9.
    EXPECT_EQ(p[4].defaultValue[1], 0.1f);
    EXPECT_EQ(p[4].defaultValue[2], 0.9f);
    EXPECT_EQ(p[5].type, kParsedPropertyTexture);
    EXPECT_EQ(p[5].textureDimension, kParsedTexDim2D); // the dimension before the block wins
    EXPECT_EQ(p[5].defaultTexture, "white");
    EXPECT_EQ(p[5].flags, uint32_t(kPropertyNoScaleOffset));
    EXPECT_EQ(p[6].textureDimension, kParsedTexDimCube);
    // Only the TexGen inside the texture block is reported; the Cube beside it is dropped
    // silently.
    ASSERT_EQ(errors.Size(), 1u);
    EXPECT_EQ(errors.Records()[0].message, "Fixed function TexGen used; it doesn't do anything now");
    EXPECT_TRUE(errors.Records()[0].warning);
}

TEST(ShaderParser, ShaderOptionsFillFallbackDependenciesAndEditor)
{
    ShaderErrorList errors;
    auto shader = ParseShaderFixture(R"(Shader "O" {
        Fallback "Other", 2
        Dependency "BaseMapShader" = "Base"
        CustomEditor "MyEditor"
    })",
                                     errors);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->fallback, "Other");
    EXPECT_FALSE(shader->fallbackOff);
    ASSERT_EQ(shader->dependencies.size(), 1u);
    EXPECT_EQ(shader->dependencies[0].second, "Base");
    EXPECT_EQ(shader->customEditor, "MyEditor");

    auto off = ParseShaderFixture("Shader \"O\" { Fallback Off }", errors);
    ASSERT_TRUE(off);
    // Fallback Off is kept as a flag with an empty name, so code that reads the name has to look
    // at the flag as well.
    EXPECT_TRUE(off->fallbackOff);
    EXPECT_TRUE(off->fallback.empty());
}

// A pass's own name is put in upper case, but the grab texture's name keeps its case. A UsePass
// stays a single unresolved text here, with shader and pass name joined by the slash.
TEST(ShaderParser, GrabAndUsePassesKeepTheirNames)
{
    ShaderErrorList errors;
    auto shader = ParseShaderFixture(R"(Shader "G" { SubShader {
        GrabPass { Name "grab" "_Behind" Tags { "LightMode" = "Always" } }
        UsePass "Other/BASE"
    } })",
                                     errors);
    ASSERT_TRUE(shader);
    const auto& passes = shader->subShaders.at(0).passes;
    ASSERT_EQ(passes.size(), 2u);
    const ParsedGrabPass& grab = std::get<ParsedGrabPass>(passes[0]);
    EXPECT_EQ(grab.name, "GRAB");
    EXPECT_EQ(grab.textureName, "_Behind");
    EXPECT_EQ(grab.tags.size(), 1u);
    EXPECT_EQ(std::get<ParsedUsePass>(passes[1]).reference, "Other/BASE");
}

// Parses the same text for two renderers. A sub-program for another renderer is parsed but not
// stored, and one without a platform name is kept.
TEST(ShaderParser, SubProgramsForOtherRenderersLeaveNoTrace)
{
    const std::string text = R"(Shader "Programs" { SubShader { Pass {
        Program "vp" {
            SubProgram "d3d9 " { Keywords { "A" } Bind "vertex" Vertex Vector 0 [_Color] Matrix 4 [_World] 3
                                 SetTexture 0 [_MainTex] 2D 1 "vs_2_0 body" }
            SubProgram "opengl " { Keywords { "SHADOWS_NATIVE" "B" } Vector 2 [_Tint] 3 ScalarInt 4 [_Count]
                                   SetTexture [_Other] Cube ConstBuffer "Globals" 20 BindCB "Globals" 1
                                   SetBuffer 3 [_Data] "!!GLSL body" }
            SubProgram { "common" }
        }
    } } })";
    ShaderErrorList errors;
    auto shader = ParseShaderFixture(text, errors, kGfxRendererOpenGL);
    ASSERT_TRUE(shader);
    EXPECT_EQ(errors.Size(), 0u);
    const ParsedNormalPass& pass = FirstNormalPass(*shader);
    EXPECT_TRUE(pass.hasProgram[kProgramStageVertex]);
    const auto& programs = pass.programs[kProgramStageVertex];
    // The opengl block and the common one, in text order; the d3d9 block is gone, which moves
    // opengl to index 0.
    ASSERT_EQ(programs.size(), 2u);
    const ParsedSubProgram& gl = programs[0];
    EXPECT_EQ(gl.source, "!!GLSL body");
    EXPECT_TRUE(gl.keywords.IsEnabled(11)); // SHADOWS_NATIVE
    // Both values are the block's own. Leftovers of the skipped block's Vector and Matrix would
    // make it four.
    ASSERT_EQ(gl.values.size(), 2u);
    EXPECT_EQ(gl.values[0].count, 3);
    EXPECT_EQ(gl.values[1].kind, 1);
    ASSERT_EQ(gl.textures.size(), 1u);
    EXPECT_EQ(gl.textures[0].dimension, kParsedTexDimCube);
    // The text gives no index before [_Other], so it falls back to 0.
    EXPECT_EQ(gl.textures[0].index, 0);
    ASSERT_EQ(gl.constantBuffers.size(), 1u);
    EXPECT_EQ(gl.constantBuffers[0].size, 20);
    EXPECT_EQ(gl.constantBufferBindings[0].index, 1);
    EXPECT_EQ(gl.buffers[0].index, 3);
    EXPECT_EQ(programs[1].source, "common");
    EXPECT_TRUE(programs[1].platform.empty());

    auto onD3D9 = ParseShaderFixture(text, errors, kGfxRendererD3D9);
    ASSERT_TRUE(onD3D9);
    const ParsedSubProgram& d3d9 = FirstNormalPass(*onD3D9).programs[kProgramStageVertex].at(0);
    EXPECT_EQ(d3d9.source, "vs_2_0 body");
    EXPECT_EQ(d3d9.channels.GetTargetMap(), 1u);
    // Vectors and matrices share one list, told apart by the matrix flag.
    ASSERT_EQ(d3d9.values.size(), 2u);
    EXPECT_TRUE(d3d9.values[1].matrix);
    EXPECT_EQ(d3d9.values[1].count, 3);
    EXPECT_EQ(d3d9.textures.at(0).sampler, 1);
}

TEST(ShaderParser, ProgramKindsAreCheckedAndARepeatedKindWins)
{
    ShaderErrorList errors;
    auto shader = ParseShaderFixture(R"(Shader "K" { SubShader { Pass {
        Program "vp" { SubProgram { "first" } }
        Program "vp" { SubProgram { "second" } }
        Program "xp" { SubProgram { "lost" } }
    } } })",
                                     errors);
    ASSERT_TRUE(shader);
    const ParsedNormalPass& pass = FirstNormalPass(*shader);
    EXPECT_EQ(pass.programs[kProgramStageVertex].at(0).source, "second");
    ASSERT_EQ(errors.Size(), 2u);
    EXPECT_EQ(errors.Records()[0].message, "Shader program of type 'vp' already exists");
    EXPECT_EQ(errors.Records()[0].line, 3);
    EXPECT_EQ(errors.Records()[1].message, "Shader program had errors");
    EXPECT_EQ(errors.Records()[1].line, 4);
}

struct ParseErrorCase
{
    const char* text;
    const char* message;
    int line;
};

class ShaderParserErrors : public testing::TestWithParam<ParseErrorCase>
{
};

// Only the first record is compared, as it names the real cause and its line; what follows may be
// a consequence of it.
TEST_P(ShaderParserErrors, EndTheParseWithTheirLine)
{
    ShaderErrorList errors;
    auto shader = ParseShaderFixture(GetParam().text, errors);
    EXPECT_FALSE(shader) << GetParam().text;
    // An error of the scanner ends the input, which the parser then reports too.
    ASSERT_GE(errors.Size(), 1u) << GetParam().text;
    EXPECT_EQ(errors.Records()[0].message, GetParam().message);
    EXPECT_EQ(errors.Records()[0].line, GetParam().line);
    EXPECT_FALSE(errors.Records()[0].warning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderParserErrors,
    testing::Values(
        ParseErrorCase{"", "Parse error: syntax error", 1},
        ParseErrorCase{"\xEF\xBB\xBF", "Parse error: syntax error", 1},
        ParseErrorCase{"Shader \"A\" {\n SubShader {\n Pass { Cull Sideways }\n}\n}", "Parse error: syntax error", 3},
        ParseErrorCase{"Shader \"A\" {\n#LINE 100\n Blend }", "Parse error: syntax error", 100},
        ParseErrorCase{"Shader \"A\" { } Shader \"B\" { }", "Parse error: syntax error", 1},
        ParseErrorCase{"Shader \"A\" {\n\n SubShader { Pass { } \xE9 } }", "Parse error: syntax error", 3},
        ParseErrorCase{"Shader \"A\" { SubShader { Pass { /* } } }",
                       "Parse error: Block comment not closed (EOF in comment)", 1},
        ParseErrorCase{"Shader \"A\" { Properties { _T (\"T\", 2D) = \"white\"\n _C (\"C\", Color) = (1,1,1,1) } }",
                       "Parse error: syntax error", 2}));

TEST(ShaderParser, Utf8SignatureIsSkipped)
{
    ShaderErrorList errors;
    // The \xBF escape ends at the S only because S isn't a hex digit. A letter from A to F there
    // would be read as part of the escape.
    auto shader = ParseShaderFixture("\xEF\xBB\xBFShader \"Signed\" { }", errors);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->name, "Signed");
}

TEST(ShaderParser, InvalidChannelBindingIsDroppedWithAnError)
{
    ShaderErrorList errors;
    auto shader = ParseShaderFixture(
        "Shader \"B\" { SubShader { Pass { BindChannels { Bind \"normal\", vertex Bind \"color\", color } } } }",
        errors);
    ASSERT_TRUE(shader);
    ASSERT_EQ(errors.Size(), 1u);
    EXPECT_EQ(errors.Records()[0].message, "Invalid channel binding (1 to 0)");
    // This error carries no line, unlike those of the grammar, so 0 is expected.
    EXPECT_EQ(errors.Records()[0].line, 0);
    // Vertex would be bit 0 and colour is bit 1, so 2 means that just the valid binding was kept.
    EXPECT_EQ(FirstNormalPass(*shader).state.channels.GetTargetMap(), 2u); // colour only
}

// None of the blocks is closed, so the parser has to hold all of them on its stack. The limit must
// be hit before the text ends, or the unclosed blocks would give a syntax error instead, and the
// parse must stop there with a single record.
TEST(ShaderParser, DeepNestingExhaustsTheStackWithAMessage)
{
    std::string text = "Shader \"Deep\" { ";
    for (int i = 0; i < 6000; ++i)
        text += "Category { ";
    ShaderErrorList errors;
    EXPECT_FALSE(ParseShaderFixture(text, errors));
    ASSERT_EQ(errors.Size(), 1u);
    EXPECT_EQ(errors.Records()[0].message, "Parse error: memory exhausted");
}
}
