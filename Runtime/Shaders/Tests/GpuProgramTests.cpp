// GPU programs: channel names and assignments, which program texts a renderer can use, the
// factory's messages, parameter lists and the packed value buffer with its patches.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/GpuProgramPatchInfo.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
using Tintral::FastPropertyName;

TEST(ShaderChannel, NamesParseIgnoringCase)
{
    EXPECT_EQ(ShaderChannelFromName("texcoord1"), kShaderChannelTexCoord1);
    EXPECT_EQ(ShaderChannelFromName("Tangent"), kShaderChannelTangent);
    EXPECT_EQ(ShaderChannelFromName("VERTEX"), kShaderChannelVertex);
    // A texcoord number outside the known channels gives kShaderChannelNone rather than the
    // nearest channel.
    EXPECT_EQ(ShaderChannelFromName("TEXCOORD4"), kShaderChannelNone);
}

TEST(ChannelAssigns, BindingWithoutSlotMarksOnlyTheSource)
{
    ChannelAssigns channels;
    // A target of -1 says that the program reads the channel but no slot is assigned: the source
    // bit is set and the target map stays 0.
    channels.Bind(kShaderChannelColor, -1);
    EXPECT_EQ(channels.GetSourceMap(), 1u << kShaderChannelColor);
    EXPECT_EQ(channels.GetTargetMap(), 0u);
    // Binding to slot 3 sets bit 3 of the target map, 1 << 3 = 8. Unbinding clears that bit and
    // also the slot's source, so a later query does not return the old channel.
    channels.Bind(kShaderChannelNormal, 3);
    EXPECT_EQ(channels.GetTargetMap(), 1u << 3);
    EXPECT_EQ(channels.GetSourceForTarget(3), kShaderChannelNormal);
    channels.Unbind(3);
    EXPECT_EQ(channels.GetTargetMap(), 0u);
    EXPECT_EQ(channels.GetSourceForTarget(3), kShaderChannelNone);
}

struct UsabilityCase
{
    const char* text;
    int renderer;
    // Matters for the renderer 2 cases: "vs_4_0_level_9_1" is usable at 93 and refused at 110,
    // while plain "vs_4_0" is refused at 93. Cases for other renderers pass 0.
    int featureLevel;
    GpuProgramUsability expect;
};

class GpuProgramUsabilityCases : public testing::TestWithParam<UsabilityCase>
{
};

TEST_P(GpuProgramUsabilityCases, DependOnRendererAndPrefix)
{
    const UsabilityCase& test = GetParam();
    EXPECT_EQ(CheckGpuProgramUsability(test.text, test.renderer, test.featureLevel), test.expect)
        << test.text << " on " << test.renderer;
}

// A refusal has two forms. kGpuProgramOtherRenderer means the text belongs to a different back
// end, while kGpuProgramObsoleteOpenGL marks "!!ARBfp1.0" on renderer 0. A text with no known
// prefix still counts as usable, so it is up to the factory to report it if it cannot be created.
INSTANTIATE_TEST_SUITE_P(Cases, GpuProgramUsabilityCases,
                         testing::Values(UsabilityCase{"vs_4_0_level_9_1 ...", 2, 110, kGpuProgramOtherRenderer},
                                         UsabilityCase{"vs_4_0_level_9_1 ...", 2, 93, kGpuProgramUsable},
                                         UsabilityCase{"vs_4_0 ...", 2, 93, kGpuProgramOtherRenderer},
                                         UsabilityCase{"ps_5_0 ...", 2, 110, kGpuProgramUsable},
                                         UsabilityCase{"ps_5_0 ...", 14, 0, kGpuProgramUsable},
                                         UsabilityCase{"!!GLES3 ...", 11, 0, kGpuProgramUsable},
                                         UsabilityCase{"!!GLES3 ...", 8, 0, kGpuProgramOtherRenderer},
                                         UsabilityCase{"!!GLES ...", 8, 0, kGpuProgramUsable},
                                         UsabilityCase{"!!GLSL ...", 0, 0, kGpuProgramUsable},
                                         UsabilityCase{"vs_3_0 ...", 0, 0, kGpuProgramOtherRenderer},
                                         UsabilityCase{"!!ARBfp1.0 ...", 0, 0, kGpuProgramObsoleteOpenGL},
                                         UsabilityCase{"3.0-!!ARBvp1.0 ...", 1, 0, kGpuProgramOtherRenderer},
                                         UsabilityCase{"metal_vs ...", 0, 0, kGpuProgramOtherRenderer},
                                         UsabilityCase{"metal_vs ...", 4, 0,
                                                       kGpuProgramUsable}, // the null device takes everything
                                         UsabilityCase{"something else", 1, 0, kGpuProgramUsable}));

TEST(GpuProgramFactory, ReportsTextsItCannotCreate)
{
    GpuProgramCreation output;
    ConsoleCapture console;
    // These three texts return null, unlike the placeholder programs in the next test. The capture
    // covers all three calls, and each is matched by a message of its own.
    EXPECT_EQ(CreateGpuProgramForRenderer("", 0, 0, output), nullptr);
    EXPECT_TRUE(console.Contains("GpuProgram creation error: empty shader string"));
    EXPECT_EQ(CreateGpuProgramForRenderer("!!error: bad", 0, 0, output), nullptr);
    EXPECT_TRUE(console.Contains("Shader had programs with errors, disabling subshader"));
    // The message quotes the start of the text, so a maintainer can see which variant failed.
    EXPECT_EQ(CreateGpuProgramForRenderer("xyz_9_9 program", 0, 0, output), nullptr);
    EXPECT_TRUE(console.Contains("Failed to create a shader variant (starts with 'xyz_9_9 program')."));
}

TEST(GpuProgramFactory, ProgramsWithoutTheirBackEndArePlaceholders)
{
    InitializeShaderLayer();
    NullGfxDevice device;
    GpuProgramCreation output;
    GpuProgram* program = device.CreateGpuProgram("vs_3_0 code", output);
    // A known text without a back end gives a real object that reports itself unsupported, not
    // null. Callers therefore have to check IsSupported() as well as the pointer.
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    // A program made through the device is released through the device; the next test calls the
    // factory directly and deletes its programs itself.
    device.DestroyGpuProgram(program);
}

TEST(GpuProgramFactory, ProgramsForTheRendererGoToItsBackEndsReader)
{
    struct Created : GpuProgram
    {
        // With a status of 0 the program reports itself as supported, which sets it apart from the
        // placeholders below.
        Created() { m_Status = 0; }
    };
    const GpuProgramReader reader = [](const char*, GpuProgramCreation& output) -> GpuProgram* {
        // Binding the vertex channel to slot 0 leaves a mark in the output: the target map becomes
        // 1 << 0 = 1, which shows that the reader received the caller's output object.
        output.channels.Bind(kShaderChannelVertex, 0);
        // Allocated under kMemShader, so the deletes below have to name the same label.
        return KAVRI_NEW(Created, kMemShader)();
    };
    GpuProgramCreation output;
    GpuProgram* program = CreateGpuProgramForRenderer("vs_3_0 code", kGfxRendererD3D9, 0, output, reader);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(output.channels.GetTargetMap(), 1u);
    KAVRI_DELETE(program, kMemShader);
    // The text and reader are unchanged and only the renderer differs, so a supported result would
    // mean that the reader had been used for a renderer the text does not belong to.
    GpuProgram* other = CreateGpuProgramForRenderer("vs_3_0 code", kGfxRendererOpenGL, 0, output, reader);
    EXPECT_FALSE(other->IsSupported());
    KAVRI_DELETE(other, kMemShader);
    // The reader argument is optional; leaving it out gives a placeholder even when the text and
    // the renderer match.
    GpuProgram* unread = CreateGpuProgramForRenderer("vs_3_0 code", kGfxRendererD3D9, 0, output);
    EXPECT_FALSE(unread->IsSupported()) << "without a reader";
    KAVRI_DELETE(unread, kMemShader);
}

TEST(ExtractIfdefSections, SplitsNamedBlocksFromTheRest)
{
    // The source holds three traps: two VERTEX blocks that must be joined in order, a nested #if
    // whose #endif must not close the outer block, and VERTEXLIGHT, which merely begins with the
    // wanted name.
    const KavriStr source = "common\n#ifdef VERTEX\nvs1\n#if X\nnested\n#endif\nvs2\n#endif\nmid\n"
                            "#ifdef VERTEXLIGHT\nother\n#endif\n#ifdef VERTEX\nvs3\n#endif\ntail\n";
    KavriStr rest;
    EXPECT_EQ(ExtractIfdefSections("VERTEX", source, &rest), "vs1\n#if X\nnested\n#endif\nvs2\nvs3\n");
    // Each lifted block leaves one empty line behind, hence the blank lines after "common" and
    // before "tail". The VERTEXLIGHT block stays whole.
    EXPECT_EQ(rest, "common\n\nmid\n#ifdef VERTEXLIGHT\nother\n#endif\n\ntail\n");
    // The rest may be null when the caller wants only the section, and a section that does not
    // occur gives an empty string.
    EXPECT_EQ(ExtractIfdefSections("FRAGMENT", source, nullptr), "");

    struct Case
    {
        const char* what;
        const char* source;
        const char* section;
        const char* rest;
    };
    // In the first case only "vs" is lifted. The else branch stays behind with its condition
    // turned round, as #ifndef VERTEX around "fs", so a stage that does not define VERTEX still
    // gets it. In the second case the #else sits one level deeper and moves with its own #if.
    const Case cases[] = {
        // An else branch lifted with the block put other stages' text into this one's.
        {"the else branch stays for the other stages", "a\n#ifdef VERTEX\nvs\n#else\nfs\n#endif\nb\n", "vs\n",
         "a\n#ifndef VERTEX\nfs\n#endif\nb\n"},
        {"a nested else belongs to its own block", "#ifdef VERTEX\n#if X\nx\n#else\ny\n#endif\n#endif\n",
         "#if X\nx\n#else\ny\n#endif\n", "\n"},
        // Directives named in a comment opened and closed no block.
        {"a directive in a comment is text", "// see #ifdef VERTEX and #endif\n#ifdef VERTEX\nvs // #if not\n#endif\n",
         "vs // #if not\n", "// see #ifdef VERTEX and #endif\n\n"},
        {"an indented directive counts", "#ifdef VERTEX\n  #if X\n  #endif\nvs\n#endif\n", "  #if X\n  #endif\nvs\n",
         "\n"},
    };
    for (const Case& c : cases)
    {
        KavriStr caseRest;
        EXPECT_EQ(ExtractIfdefSections("VERTEX", c.source, &caseRest), c.section) << c.what;
        EXPECT_EQ(caseRest, c.rest) << c.what;
    }
}

TEST(IsShaderParameterArray, NeedsSeveralElementsOrAZeroSubscript)
{
    bool endsWithZero = false;
    // The second argument is the name's length, 10 for "_Lights[0]", and the third the element
    // count. One element is enough if the name ends in a zero subscript; without one, "_Color"
    // needs a count above 1, as with the 4 below. The flag pointer may be null.
    EXPECT_TRUE(IsShaderParameterArray("_Lights[0]", 10, 1, &endsWithZero));
    EXPECT_TRUE(endsWithZero);
    EXPECT_FALSE(IsShaderParameterArray("_Color", 6, 1, &endsWithZero));
    EXPECT_TRUE(IsShaderParameterArray("_Color", 6, 4, nullptr));
}

// Values: "_FakeSheetFloat" in the sheet, "_Time" built in (on the fixture's device), the
// matrix and the texture in the global sheet, everything else found nowhere.
struct FakeProperties
{
    FakeProperties()
    {
        // Built-in values live on the device, so the fixture's device has to be the current one
        // for "_Time" to be found during PrepareValues.
        SetGfxDevice(&device);
        context.properties = &global;
        sheet.SetFloat(FastPropertyName("_FakeSheetFloat"), 0.5f);
        device.GetBuiltinParamValues().SetVector(FastPropertyName("_Time").BuiltinIndex(), Vector4f(1, 2, 3, 4));
        // A translation of 7 along x puts one recognisable number at a known place in the matrix,
        // which the packing test looks up.
        global.SetMatrix(FastPropertyName("_FakeMatrix"), Matrix4x4f().SetTranslate(Vector3f(7.0f, 0.0f, 0.0f)));
        global.SetTextureWithTexel(FastPropertyName("_FakeTexture"), 42, 2, 2, 0.5f, 0.5f, 1.0f, 1.0f);
    }
    // The destructor's body runs before the members are destroyed, so the global device pointer is
    // cleared while the device still exists. It is set to null, not back to an earlier device.
    ~FakeProperties() { SetGfxDevice(nullptr); }

    NullGfxDevice device;
    Tintral::PropertySheet sheet, global;
    Tintral::ShaderPassContext context;
};

TEST(GpuProgramParameters, PerObjectMatricesStayOutOfTheValueBuffer)
{
    GpuProgramParameters params;
    // A per-object matrix is stored as a register in the built-in slots, here register 4, and
    // takes no bytes in the value buffer.
    params.AddMatrixParam("glstate_matrix_mvp", 4, 4, 4, -1, nullptr);
    EXPECT_EQ(params.GetValuesSize(), 0u);
    EXPECT_EQ(params.GetBuiltinParams().slots[0].registerIndex, 4);
    EXPECT_TRUE(params.GetValueParams().empty());
}

TEST(GpuProgramParameters, PackValuesInListOrderAndRecordPatches)
{
    GpuProgramParameters params;
    ShaderPropertyNameSet names;
    params.AddValueParam("_FakeSheetFloat", 0, 1, 1, 1, true, -1, &names);
    params.AddValueParam("_Time", 1, 1, 1, 4, false, -1, &names);
    params.AddMatrixParam("_FakeMatrix", 2, 4, 4, 0, &names);
    params.AddBufferParam(0, 0, "_FakeTexture", 0, &names);
    params.AddTextureParam("_FakeTexture", 3, &names);
    // The parts are 16 bytes for each value, even the one-component float; 68 for the matrix, a
    // 4-byte word plus 64 bytes of floats; 12 for the buffer and 4 for the texture. That makes 116
    // bytes, with the parts starting at 0, 16, 32, 100 and 112.
    EXPECT_EQ(params.GetValuesSize(), 16u + 16u + 68u + 12u + 4u);
    EXPECT_EQ(names.names.size(), 3u) << "built-in _Time is not collected; the texture's name once";

    std::vector<uint8_t> buffer(params.GetValuesSize());
    GpuProgramPatchInfo patches;
    bool failed = false;
    FakeProperties properties;
    // The buffer is passed twice, as the place to write and as the base for patch offsets, so
    // offsets count from its first byte. The returned pointer is the end of the written data and
    // must match the size promised by GetValuesSize().
    uint8_t* end =
        params.PrepareValues(&properties.sheet, properties.context, buffer.data(), buffer.data(), &patches, &failed);
    EXPECT_EQ(size_t(end - buffer.data()), buffer.size());
    EXPECT_FALSE(failed);

    // The default list is sorted by name: ordinary "_FakeSheetFloat" before tagged "_Time".
    float floats[4];
    std::memcpy(floats, buffer.data(), 16);
    EXPECT_EQ(floats[0], 0.5f);
    // The unused components of a one-float value are written as zero.
    EXPECT_EQ(floats[1], 0.0f);
    std::memcpy(floats, buffer.data() + 16, 16);
    EXPECT_EQ(floats[3], 4.0f);
    uint32_t word;
    std::memcpy(&word, buffer.data() + 32, 4);
    EXPECT_EQ(word, 16u);
    // Past the word at 32, the matrix floats start at 36. The translation's x is float 12 of the
    // matrix, so it lies 12 * 4 = 48 bytes further on.
    std::memcpy(floats, buffer.data() + 36 + 48, 4);
    EXPECT_EQ(floats[0], 7.0f);
    uint32_t texture;
    // The buffer entry begins at 16 + 16 + 68 = 100 with the texture's id; the texture parameter
    // follows 12 bytes later, at 112.
    std::memcpy(&texture, buffer.data() + 100, 4);
    EXPECT_EQ(texture, 42u);
    std::memcpy(&texture, buffer.data() + 112, 4);
    EXPECT_EQ(texture, 42u);

    EXPECT_TRUE(patches.floats.empty()) << "a sheet value needs no patch";
    // "_Time" is patched because its value lives on the device and may differ at replay.
    ASSERT_EQ(patches.vectors.size(), 1u);
    EXPECT_EQ(patches.vectors[0].offset, 16u);
    ASSERT_EQ(patches.matrices.size(), 1u);
    EXPECT_EQ(patches.matrices[0].offset, 36u) << "past the matrix's word";
    // The texture's id stands at two places in the buffer, yet one texture patch is expected.
    EXPECT_EQ(patches.textures.size(), 1u);
}

TEST(GpuProgramParameters, RecordingFailsForABufferTextureFoundNowhere)
{
    GpuProgramParameters params;
    params.AddBufferParam(0, 0, "_MissingTexture", 0, nullptr);
    std::vector<uint8_t> buffer(params.GetValuesSize());
    GpuProgramPatchInfo patches;
    // Starts as false so that PrepareValues has to raise it itself; the packing test shows that it
    // stays false when everything resolves.
    bool failed = false;
    FakeProperties properties;
    params.PrepareValues(&properties.sheet, properties.context, buffer.data(), buffer.data(), &patches, &failed);
    EXPECT_TRUE(failed);
}

TEST(GpuProgramParameters, FindParamLooksThroughConstantBuffers)
{
    GpuProgramParameters params;
    // The last index passed to AddValueParam picks the list: 0 goes into this constant buffer, -1
    // into the default list.
    params.SetConstantBuffer(0, "$Globals", 64);
    params.AddValueParam("_InBuffer", 0, 1, 1, 4, false, 0, nullptr);
    params.AddValueParam("_InDefault", 0, 1, 1, 4, false, -1, nullptr);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusChanged);
    // Adding parameters leaves the status at changed, and the lists are made ready before they are
    // searched.
    params.MakeReady();
    // The start value 5 is neither expected answer, so a lookup that does not write the buffer
    // index is noticed. The second lookup must likewise overwrite the 0 left by the first with -1.
    int constantBuffer = 5;
    ASSERT_NE(params.FindParam(FastPropertyName("_InBuffer"), &constantBuffer), nullptr);
    EXPECT_EQ(constantBuffer, 0);
    ASSERT_NE(params.FindParam(FastPropertyName("_InDefault"), &constantBuffer), nullptr);
    EXPECT_EQ(constantBuffer, -1);
    EXPECT_EQ(params.FindParam(FastPropertyName("_NotAParameter"), nullptr), nullptr);
}
}
