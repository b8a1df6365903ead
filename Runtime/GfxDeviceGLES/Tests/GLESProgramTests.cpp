// Programs, uniforms, constant buffers, the fixed-function key and its caches, vertex attributes
// and the draw call through the recording table with a scripted shader compiler: what reaches
// the driver and what the device reports.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDeviceGLES/GLESFixedFunction.h"
#include "Runtime/GfxDeviceGLES/GLESPrograms.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceOpenGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESTestTables.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Tests/Support/ConsoleCapture.h"

using GLESTestTables::Call;
using GLESTestTables::GetRecorder;
using GLESTestTables::RecordingGLES;

namespace
{
// The scripted compiler: every shader compiles and every program links unless told otherwise;
// the active uniforms are the listed ones, each at the location the script gives its name.
struct ScriptedUniformGLES
{
    // An array is listed the way GL reports it, under the name of its first element such as
    // "c[0]", with size as the number of elements.
    std::string name;
    GLint size;
    GLenum type;
};
struct ScriptedCompilerGLES
{
    bool compiles = true;
    bool links = true;
    std::vector<ScriptedUniformGLES> uniforms;
    // Kept apart from uniforms: a name missing here gets -1 even if the uniform is listed as
    // active. Array elements need one entry each.
    std::map<std::string, GLint> locations;
    // One entry for each string handed to glShaderSource, not for each shader, in the order they
    // arrive.
    std::vector<std::string> sources;
    std::vector<GLint> integers; // the values of the last glUniform2iv
};
// The GL entry points are plain functions without a user pointer, so they share their script
// through this one object. SetUp resets it for each test.
ScriptedCompilerGLES& ScriptedCompiler()
{
    static ScriptedCompilerGLES s_Compiler;
    return s_Compiler;
}

void GL_APIENTRY ScriptedShaderSourceGLES(GLuint, GLsizei count, const GLchar* const* strings, const GLint*)
{
    // The lengths argument is ignored, so each string has to end in a null character.
    for (GLsizei i = 0; i < count; ++i)
        ScriptedCompiler().sources.push_back(strings[i]);
    GetRecorder().calls.push_back({"ShaderSource", {}});
}
// Any query gets the compile flag as its answer, not only the compile status.
void GL_APIENTRY ScriptedGetShaderivGLES(GLuint, GLenum, GLint* value) { *value = ScriptedCompiler().compiles; }
// Link status and uniform count come from the script; any other query gets 0, for example the
// number of active attributes.
void GL_APIENTRY ScriptedGetProgramivGLES(GLuint, GLenum name, GLint* value)
{
    *value = name == GL_LINK_STATUS       ? ScriptedCompiler().links
             : name == GL_ACTIVE_UNIFORMS ? GLint(ScriptedCompiler().uniforms.size())
                                          : 0;
}
void GL_APIENTRY ScriptedGetActiveUniformGLES(GLuint, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size,
                                              GLenum* type, GLchar* name)
{
    // The index is not checked, so it must be below the count that ScriptedGetProgramivGLES
    // reported.
    const ScriptedUniformGLES& u = ScriptedCompiler().uniforms[index];
    snprintf(name, size_t(bufSize), "%s", u.name.c_str());
    *length = GLsizei(u.name.size());
    *size = u.size;
    *type = u.type;
}
GLint GL_APIENTRY ScriptedGetUniformLocationGLES(GLuint, const GLchar* name)
{
    // Recorded before the lookup, so a query for an unknown name leaves a trace too. Such a name
    // gets -1, as in GL.
    GetRecorder().calls.push_back({"GetUniformLocation", {}});
    auto it = ScriptedCompiler().locations.find(name);
    return it != ScriptedCompiler().locations.end() ? it->second : -1;
}
void GL_APIENTRY ScriptedInfoLogGLES(GLuint, GLsizei bufSize, GLsizei* length, GLchar* log)
{
    // Serves shaders and programs alike. The text is there when either flag is false and is empty
    // otherwise.
    const char* text = ScriptedCompiler().compiles && ScriptedCompiler().links ? "" : "scripted failure";
    snprintf(log, size_t(bufSize), "%s", text);
    *length = GLsizei(strlen(text));
}
void GL_APIENTRY ScriptedUniform2ivGLES(GLint, GLsizei, const GLint* values)
{
    GetRecorder().calls.push_back({"Uniform2iv", {}});
    // Reads two integers whatever the count argument says, enough for a single ivec2.
    ScriptedCompiler().integers.assign(values, values + 2);
}
// Shaders and programs draw from the recorder's one counter, so within a test no two of them share
// a name.
GLuint GL_APIENTRY ScriptedCreateObjectGLES() { return GetRecorder().driver.nextName++; }
GLuint GL_APIENTRY ScriptedCreateShaderGLES(GLenum) { return GetRecorder().driver.nextName++; }

// An ES 3.0 device over the recording table and the scripted compiler, with 16 attributes and 8
// texture units; the log starts empty.
class GLESScriptedPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script is static and still holds what the test before left in it.
        ScriptedCompiler() = ScriptedCompilerGLES();
        GLESFunctions& t = m_Recording.Table();
        t.ShaderSource = &ScriptedShaderSourceGLES;
        t.GetShaderiv = &ScriptedGetShaderivGLES;
        t.GetProgramiv = &ScriptedGetProgramivGLES;
        t.GetActiveUniform = &ScriptedGetActiveUniformGLES;
        t.GetUniformLocation = &ScriptedGetUniformLocationGLES;
        t.GetShaderInfoLog = &ScriptedInfoLogGLES;
        t.GetProgramInfoLog = &ScriptedInfoLogGLES;
        t.CreateProgram = &ScriptedCreateObjectGLES;
        t.CreateShader = &ScriptedCreateShaderGLES;
        t.Uniform2iv = &ScriptedUniform2ivGLES;
        // These limits have to be in place before the device is created below, since its
        // capabilities come from the driver's answers. Tests that want other limits afterwards
        // write to GetGraphicsCapsGLES() directly.
        m_Recording.Driver().integers[GL_MAX_VERTEX_ATTRIBS] = 16;
        m_Recording.Driver().integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 8;
        m_Recording.Driver().integers[GL_MAX_TEXTURE_IMAGE_UNITS] = 8;
        m_Recording.Driver().integers[GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS] = 4;
        m_Device = static_cast<GfxDeviceGLES*>(
            CreateGfxDeviceGLESWithTables(kGfxRendererOpenGLES30, &GLESTestTables::ScriptedLookup));
        ASSERT_NE(m_Device, nullptr);
        // The level entries the script's lookup left null, recorded again.
        const GLESFunctions recorded = GLESTestTables::MakeRecordingGLESTable();
        t.BindBufferBase = recorded.BindBufferBase;
        t.VertexAttribIPointer = recorded.VertexAttribIPointer;
        t.ProgramBinary = recorded.ProgramBinary;
        t.GetProgramBinary = recorded.GetProgramBinary;
        // Drops the calls made while the device was created, so that a test sees only its own.
        m_Recording.ClearCalls();
    }
    void TearDown() override
    {
        KAVRI_DELETE(m_Device, kMemGfxDevice);
        // The fixed-function caches are global and not owned by the device. Left filled, they
        // would upset the exact counts in the cache test and hand out programs built under another
        // test's script.
        ClearFixedFunctionCachesGLES();
    }

    // A member, so the recording table exists before SetUp and is still there when TearDown
    // deletes the device.
    RecordingGLES m_Recording;
    GfxDeviceGLES* m_Device = nullptr;
};

struct GLESProgramTestDeleter
{
    // Must name the memory label the programs are allocated under. unique_ptr does not call this
    // for a null pointer, so a refused program needs no care.
    void operator()(GpuProgram* program) const { KAVRI_DELETE(program, kMemShader); }
};
typedef std::unique_ptr<GpuProgram, GLESProgramTestDeleter> GLESTestProgram;

// The smallest text that goes through compiling and linking: the ES 3.0 prefix and one section for
// each stage. The uniforms a test sees come from the script, not from this source.
const char* const kGLESMinimalProgram = "!!GLES3#ifdef VERTEX\nin vec4 _glesVertex;\nvoid main() {}\n#endif\n"
                                        "#ifdef FRAGMENT\nvoid main() {}\n#endif\n";
}

TEST_F(GLESScriptedPrograms, AnEmptyTextIsAUsableProgramWithoutAPIObjects)
{
    GpuProgramCreation output;
    // Only the prefix, with nothing after it. The result counts as supported although its GL name
    // is 0 and no GL call was recorded.
    GLESTestProgram program(CreateGpuProgramGLES("!!GLES3", output));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(static_cast<GlslGpuProgramGLES*>(program.get())->GetProgram(), 0u);
    EXPECT_TRUE(m_Recording.Names().empty());
    EXPECT_EQ(CreateGpuProgramGLES("!!GLSL void main() {}", output), nullptr) << "other texts are not ES programs";
}

// The ES 3.0 device reads its level's texts and leaves the others to the shader layer: a
// placeholder for another renderer's program (ES 2.0 texts included), nothing for a text no
// renderer reads.
TEST_F(GLESScriptedPrograms, TheDeviceCreatesItsLevelsProgramsAndPlaceholdersForOtherTexts)
{
    // created asks for a non-null result, usable for IsSupported, and compiled for at least one
    // CompileShader call. A placeholder is created but is neither usable nor compiled.
    struct Case
    {
        const char* text;
        bool created;
        bool usable;
        bool compiled;
    };
    const Case cases[] = {
        {kGLESMinimalProgram, true, true, true},       {"!!GLES #ifdef VERTEX\n#endif\n", true, false, false},
        {"!!GLSL void main() {}", true, false, false}, {"ps_5_0 something", true, false, false},
        {"!!error: broken", false, false, false},      {"", false, false, false},
    };
    for (const Case& c : cases)
    {
        m_Recording.ClearCalls();
        // Takes up the messages that refused texts may log, afresh for each case.
        ConsoleCapture console;
        GpuProgramCreation output;
        GLESTestProgram program(m_Device->CreateGpuProgram(c.text, output));
        EXPECT_EQ(program != nullptr, c.created) << c.text;
        // The null check comes first because the last two cases return no object at all.
        EXPECT_EQ(program != nullptr && program->IsSupported(), c.usable) << c.text;
        EXPECT_EQ(m_Recording.CountOf("CompileShader") > 0, c.compiled) << c.text;
    }
}

TEST_F(GLESScriptedPrograms, UniformArraysRegisterOneParameterPerElementUpTo99)
{
    ScriptedCompiler().uniforms = {{"c[0]", 3, GL_FLOAT_VEC4}, {"big[0]", 120, GL_FLOAT}, {"gl_Secret", 1, GL_FLOAT}};
    ScriptedCompiler().locations = {{"c[0]", 10}, {"c[1]", 11}, {"c[2]", 12}};
    // All 120 elements get a location, so the cut at 99 is the limit at work and not a failed
    // lookup.
    for (int i = 0; i < 120; ++i)
        ScriptedCompiler().locations["big[" + std::to_string(i) + "]"] = 20 + i;
    ConsoleCapture console;
    GpuProgramCreation output;
    GLESTestProgram program(CreateGpuProgramGLES(kGLESMinimalProgram, output));
    ASSERT_TRUE(program->IsSupported());
    std::map<std::string, int> registered;
    // Collects the registered names with their locations. The brackets are dropped on the way:
    // "c[1]" at location 11 arrives as "c1".
    for (const GpuProgramParameters::ValueParameter& value : output.parameters.GetValueParams())
        registered[value.name.GetName()] = value.registerIndex;
    EXPECT_EQ(registered["c0"], 10);
    EXPECT_EQ(registered["c1"], 11);
    EXPECT_EQ(registered["c2"], 12);
    // Elements count from 0, so big98 is the ninety-ninth and last one. count() is used because
    // operator[] would add a missing name and spoil the size check below.
    EXPECT_EQ(registered.count("big98"), 1u);
    EXPECT_EQ(registered.count("big99"), 0u);
    EXPECT_EQ(registered.size(), 3u + 99u) << "names beginning with gl_ are skipped";
    EXPECT_EQ(console.Count("GLSL: array sizes larger than 99 not supported"), 1);
}

TEST_F(GLESScriptedPrograms, TheUniformCacheDropsRepeatedValuesAndTruncatesIntegers)
{
    ScriptedCompiler().uniforms = {{"_Value", 1, GL_FLOAT_VEC4}, {"_Count", 1, GL_INT_VEC2}};
    ScriptedCompiler().locations = {{"_Value", 0}, {"_Count", 1}};
    GpuProgramCreation output;
    GLESTestProgram program(CreateGpuProgramGLES(kGLESMinimalProgram, output));
    GlslGpuProgramGLES& glsl = *static_cast<GlslGpuProgramGLES*>(program.get());
    // Building the program made calls of its own, which must not be counted with the uploads.
    m_Recording.ClearCalls();
    const float value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    glsl.GetUniformCache().SetVector(kUniformFloatGLES, 0, value, 4);
    // The same four floats at the same location: the cache must recognise them and make no second
    // GL call, so the count stays at 1.
    glsl.GetUniformCache().SetVector(kUniformFloatGLES, 0, value, 4);
    EXPECT_EQ(m_Recording.CountOf("Uniform4fv"), 1);
    // Integer uniforms are handed over as floats. 2.9 becomes 2 and -2.9 becomes -2; rounding
    // would give 3 and -3, and flooring would give -3 for the second.
    const float counts[4] = {2.9f, -2.9f, 0.0f, 0.0f};
    glsl.GetUniformCache().SetVector(kUniformIntGLES, 1, counts, 2);
    EXPECT_EQ(m_Recording.CountOf("Uniform2iv"), 1);
    EXPECT_EQ(ScriptedCompiler().integers, (std::vector<GLint>{2, -2})) << "truncated toward zero";
}

TEST_F(GLESScriptedPrograms, AttributeBindingFollowsTheSourceText)
{
    struct Case
    {
        const char* what;
        std::string source;
        ChannelAssigns before;
        int tangentSlot; // -1 none
    };
    ChannelAssigns texcoords;
    // The two texture coordinates already hold slots 4 and 5, so the tangent has to take the next
    // one, slot 6.
    texcoords.Bind(kShaderChannelTexCoord0, 4);
    texcoords.Bind(kShaderChannelTexCoord1, 5);
    // One mention of TANGENT is not enough to bind it; the second case has two. The texts are only
    // searched for names and need not be valid shaders.
    const Case cases[] = {
        {"TANGENT once", "attribute vec4 _glesVertex; // TANGENT\n", ChannelAssigns(), -1},
        {"TANGENT twice, texcoords 0 and 1 bound", "TANGENT TANGENT _glesMultiTexCoord0 _glesMultiTexCoord1", texcoords,
         6},
    };
    for (const Case& c : cases)
    {
        ChannelAssigns channels = c.before;
        m_Recording.ClearCalls();
        EXPECT_TRUE(BindGlesVertexAttributes(c.source, &channels, 7)) << c.what;
        int tangent = -1;
        // Looks for the input slot fed by the tangent channel and leaves -1 when there is none.
        for (int slot = 0; slot < ChannelAssigns::kInputSlotCount; ++slot)
            if (channels.GetSourceForTarget(slot) == kShaderChannelTangent)
                tangent = slot;
        EXPECT_EQ(tangent, c.tangentSlot) << c.what;
        if (c.tangentSlot >= 0)
        {
            // The tangent is bound last, to program 7. Slot 6 becomes location 5: slot 3 has no
            // attribute, so the slots above it sit one location lower.
            EXPECT_EQ(m_Recording.CallsOf("BindAttribLocation").back(),
                      (Call{"BindAttribLocation", {7.0, double(c.tangentSlot - 1), 1.0}}))
                << c.what;
        }
    }
    // A location the driver lacks (ES 3.0 keeps at most 11) stops the binding with an error.
    GetGraphicsCapsGLES().maxVertexAttribs = 3;
    ConsoleCapture console;
    ChannelAssigns channels;
    EXPECT_FALSE(BindGlesVertexAttributes("_glesVertex _glesMultiTexCoord0", &channels, 7));
    EXPECT_TRUE(console.Contains("Shader uses too many vertex attributes for this platform"));
}

TEST_F(GLESScriptedPrograms, BuildFailuresLeaveTheProgramUnsupportedWithAMessage)
{
    struct Case
    {
        const char* what;
        bool compiles;
        bool links;
        int vertexTextureUnits;
        int samplers;
        const char* message;
    };
    // Each row breaks one thing and leaves the others working, so the message shows which check
    // fired. The last row has 9 samplers against the 8 units set in SetUp.
    const Case cases[] = {
        {"compile failure", false, true, 4, 0, "-------- failed compiling vertex program:"},
        {"link failure", true, false, 4, 0, "-------- GLSL error: scripted failure"},
        {"vertex texturing without vertex units", true, true, 0, 0,
         "GLES20: vprog textures are used, but not supported."},
        {"more samplers than units", true, true, 4, 9,
         "exceeds the number of texture image units, marking as unsupported"},
    };
    for (const Case& c : cases)
    {
        // Starts each case from a working compiler without uniforms, so the flags and samplers of
        // one case do not reach the next.
        ScriptedCompiler() = ScriptedCompilerGLES();
        ScriptedCompiler().compiles = c.compiles;
        ScriptedCompiler().links = c.links;
        for (int i = 0; i < c.samplers; ++i)
        {
            ScriptedCompiler().uniforms.push_back({"_Tex" + std::to_string(i), 1, GL_SAMPLER_2D});
            ScriptedCompiler().locations["_Tex" + std::to_string(i)] = i;
        }
        // Written straight into the capabilities, since the device already exists and is not
        // created again for each case.
        GetGraphicsCapsGLES().maxVertexTextureUnits = c.vertexTextureUnits;
        ConsoleCapture console;
        GpuProgramCreation output;
        output.debugName = "Tested";
        // "tex2D" inside a comment of the vertex stage counts as vertex texturing.
        GLESTestProgram program(CreateGpuProgramGLES(
            "!!GLES3#ifdef VERTEX\n// tex2D\nvoid main() {}\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n",
            output));
        // A failed build still returns an object. The failure is told by IsSupported and the log,
        // so callers must not take a non-null pointer for a working program.
        ASSERT_NE(program, nullptr) << c.what;
        EXPECT_FALSE(program->IsSupported()) << c.what;
        EXPECT_TRUE(console.Contains(c.message)) << c.what << ": " << console.Text();
    }
}

TEST_F(GLESScriptedPrograms, TheDefaultPrecisionGoesAfterTheLeadingPreprocessorLines)
{
    struct Case
    {
        const char* source;
        bool highp;
        const char* expected;
    };
    // The second row has an indented #define, which still counts as a leading preprocessor line,
    // so the precision goes below it. The first has no such lines and gets the precision at the
    // very top.
    const Case cases[] = {
        {"void main() {}\n", false, "precision mediump float;\nvoid main() {}\n"},
        {"#version 300 es\n  #define X 1\nvoid main() {}\n", true,
         "#version 300 es\n  #define X 1\nprecision highp float;\nvoid main() {}\n"},
        {"#version 300 es\n#define ONLY\n", false, "precision mediump float;\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InsertDefaultPrecisionGLES(c.source, c.highp), c.expected) << c.source;
}

TEST_F(GLESScriptedPrograms, EachStageIsNamedAfterItsVersionLine)
{
    struct Case
    {
        const char* source;
        const char* expected;
    };
    // GLSL wants #version before anything but blanks and comments, so the define may not go above
    // it. The leading line break is kept, and a version line without an ending gets one before the
    // define is added.
    const Case cases[] = {
        {"uniform vec4 a;\n", "#define VERTEX\nuniform vec4 a;\n"},
        {"", "#define VERTEX\n"},
        {"\n#version 300 es\n#define SPOT\n", "\n#version 300 es\n#define VERTEX\n#define SPOT\n"},
        {"#version 100", "#version 100\n#define VERTEX\n"},
        // No shared text: the section's own version line stays first.
        {"\n#version 300 es\nin vec4 v;\n", "\n#version 300 es\n#define VERTEX\nin vec4 v;\n"},
        // Only a leading version line moves the define: one further down is the compiler's error.
        {"#define A\n#version 300 es\n", "#define VERTEX\n#define A\n#version 300 es\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefineStageGLES(c.source, "VERTEX"), c.expected) << c.source;

    // Both stages compile the shared text under their own name, the sections after it.
    GpuProgramCreation output;
    GLESTestProgram program(CreateGpuProgramGLES("!!GLES3\n#version 300 es\nshared\n#ifdef VERTEX\nv\n#endif\n"
                                                 "#ifdef FRAGMENT\nf\n#endif\n",
                                                 output));
    ASSERT_NE(program, nullptr);
    const std::vector<std::string>& sources = ScriptedCompiler().sources;
    // Two entries mean one string for each stage, since the script stores every string it is
    // given. The vertex stage comes first.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0], "\n#version 300 es\n#define VERTEX\nshared\n\n\nv\n");
    // Only the fragment stage gets a default precision, as GLSL ES already has one for floats in
    // vertex shaders. It follows the version line and the stage's define, and so precedes the
    // shared text.
    EXPECT_EQ(sources[1], "\n#version 300 es\n#define FRAGMENT\nprecision highp float;\nshared\n\n\nf\n");
}

TEST_F(GLESScriptedPrograms, TheBinaryCacheIsRefusedWhereItCannotWork)
{
    struct Case
    {
        const char* what;
        const char* renderer;
        int formats;
        bool entries;
        bool enabled;
    };
    // The first row is the working setup and each other row changes one thing. The two renderer
    // names are matched as parts of a longer string, as the surrounding text in them shows.
    const Case cases[] = {
        {"usable", "Scripted Renderer", 1, true, true},
        {"GC1000", "Vivante GC1000 core", 1, true, false},
        {"Immersion", "Immersion.16", 1, true, false},
        {"no formats", "Scripted Renderer", 0, true, false},
        {"no entry points", "Scripted Renderer", 1, false, false},
    };
    for (const Case& c : cases)
    {
        m_Recording.Driver().renderer = c.renderer;
        m_Recording.Driver().integers[kGLES_NUM_PROGRAM_BINARY_FORMATS] = c.formats;
        // Kept so that the entry point removed for the last row can be put back. The table is
        // shared with the device, which is still to be deleted.
        auto binary = m_Recording.Table().ProgramBinary;
        if (!c.entries)
            m_Recording.Table().ProgramBinary = nullptr;
        // The base folder does not exist, yet the usable case must succeed: enabling the cache
        // does not depend on the folder being there.
        EXPECT_EQ(InitShaderBinaryCacheGLES("/nonexistent-base"), c.enabled) << c.what;
        m_Recording.Table().ProgramBinary = binary;
    }
    EXPECT_EQ(GetShaderBinaryCacheFolderGLES(), "/nonexistent-base/KavriShaderCache/");
    // Different sources never share a file.
    EXPECT_NE(GetShaderBinaryCachePathGLES("a", "bc"), GetShaderBinaryCachePathGLES("ab", "c"));
    EXPECT_NE(GetShaderBinaryCachePathGLES("a", "b"), GetShaderBinaryCachePathGLES("b", "a"));
}

TEST_F(GLESScriptedPrograms, ConstantBuffersUploadOnlyChangedCopies)
{
    ConstantBuffersGLES buffers;
    // The id and the size together identify a buffer. Repeating the pair adds nothing, while a new
    // size under the same id makes a new entry.
    buffers.SetInfo(5, 64);
    buffers.SetInfo(5, 64);
    EXPECT_EQ(buffers.Entries().size(), 1u) << "same id and size: one buffer";
    buffers.SetInfo(5, 128);
    EXPECT_EQ(buffers.Entries().size(), 2u) << "another size: a second buffer";
    // Looks up id 5 with 64 bytes and ties it to binding point 3. The result is an index into
    // Entries() for use with Write, or -1 for an unknown pair, as the next check shows.
    const int index = buffers.FindAndBind(5, 3, 64);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(buffers.FindAndBind(6, 0, 64), -1);
    // Sends the first contents of the new buffers, so that the uploads counted from here on come
    // from Write alone.
    buffers.Flush();
    m_Recording.ClearCalls();
    const float zeros[4] = {};
    // Bytes 16 to 31 already hold zeros, because a new copy starts zeroed. Writing equal bytes
    // must not mark the buffer as changed.
    buffers.Write(index, 16, zeros, sizeof(zeros)); // equal to the stored bytes
    buffers.Flush();
    EXPECT_EQ(m_Recording.CountOf("BufferData"), 0);
    const double name = double(buffers.Entries()[0].buffer);
    // The buffer is bound to its point 3 even though no data was sent: skipping the upload must
    // not skip the binding.
    EXPECT_EQ(m_Recording.CallsOf("BindBufferBase"),
              (std::vector<Call>{{"BindBufferBase", {double(kGLES_UNIFORM_BUFFER), 3.0, name}}}));
    const float ones[4] = {1, 1, 1, 1};
    buffers.Write(index, 16, ones, sizeof(ones));
    m_Recording.ClearCalls();
    buffers.Flush();
    EXPECT_EQ(m_Recording.CountOf("BufferData"), 1);
    buffers.Release();
    EXPECT_TRUE(buffers.Entries().empty());
}

TEST_F(GLESScriptedPrograms, FixedFunctionKeysShareShadersAcrossTheirOtherStage)
{
    GetGraphicsCapsGLES().glslVersion = 300;
    FixedFunctionStateGLES key;
    // All bits set stands for no lights, the same value the device gives the field when lighting
    // is off.
    key.lightTypes = 0xFFFFFFFFu;
    key.stageCount = 0;
    key.lightCount = 0;
    key.cubeStages = 0;
    key.fogMode = 0;
    key.alphaTest = 0;
    key.flags = 0;
    ASSERT_NE(GetFixedFunctionProgramGLES(key), nullptr);
    FixedFunctionStateGLES alphaTested = key;
    // The alpha test exists only in the fragment text, so this key needs a new fragment shader and
    // a new program but can reuse the vertex shader.
    alphaTested.alphaTest = 5;
    ASSERT_NE(GetFixedFunctionProgramGLES(alphaTested), nullptr);
    EXPECT_EQ(GetFixedFunctionProgramGLES(key), GetFixedFunctionProgramGLES(key)) << "built once";
    size_t programs, vertexShaders, fragmentShaders;
    GetFixedFunctionCacheSizesGLES(programs, vertexShaders, fragmentShaders);
    // Two keys, so two programs. The exact numbers hold because TearDown empties the caches after
    // each test.
    EXPECT_EQ(programs, 2u);
    EXPECT_EQ(vertexShaders, 1u) << "only the alpha test differs: the vertex shader is shared";
    EXPECT_EQ(fragmentShaders, 2u);

    // A key whose shaders fail keeps its failure.
    ScriptedCompiler().compiles = false;
    FixedFunctionStateGLES fogged = key;
    // A key not asked for before, so its program has to be built now, while the script makes
    // compiling fail.
    fogged.fogMode = 1;
    ConsoleCapture console;
    EXPECT_EQ(GetFixedFunctionProgramGLES(fogged), nullptr);
    ScriptedCompiler().compiles = true;
    // The compiler works again, yet the answer stays null: the failure is stored under the key, so
    // a broken state is not compiled anew at every draw.
    EXPECT_EQ(GetFixedFunctionProgramGLES(fogged), nullptr);
}

TEST_F(GLESScriptedPrograms, TheFixedFunctionKeyFollowsTheDeviceState)
{
    ConsoleCapture console;
    // Mode 255 is reported as unsupported and adds no flag of its own, which leaves just lighting
    // and specular in the key.
    m_Device->SetFFLighting(true, true, 255); // 255: the mode after InvalidateState
    GfxVertexLight light;
    light.type = 2;
    m_Device->SetLight(0, light);
    light.type = 1;
    m_Device->SetLight(1, light);
    // Switches off the lights from index 2 on, so lights 0 and 1 remain and the count is 2.
    m_Device->DisableLights(2);
    FixedFunctionStateGLES key;
    m_Device->BuildFixedFunctionState(key);
    EXPECT_TRUE(console.Contains("Unsupported color material mode"));
    EXPECT_EQ(key.lightCount, 2);
    // Four bits for each light, light 0 lowest: type 2 in the lowest digit, type 1 in the next,
    // and F for each of the six lights not in use.
    EXPECT_EQ(key.lightTypes, 0xFFFFFF12u);
    EXPECT_EQ(key.flags, FixedFunctionStateGLES::kLighting | FixedFunctionStateGLES::kSpecular);
    EXPECT_EQ(key.fogMode, 0);

    // The two lights are still set in the device and specular is still asked for. With lighting
    // off none of this may enter the key, or equal shaders would be built under different keys.
    m_Device->SetFFLighting(false, true, 2);
    m_Device->BuildFixedFunctionState(key);
    EXPECT_EQ(key.lightCount, 0);
    EXPECT_EQ(key.lightTypes, 0xFFFFFFFFu) << "light fields stay unset without lighting";
    EXPECT_EQ(key.flags, 0);
}

TEST_F(GLESScriptedPrograms, GeneratedFragmentTextTestsAlphaAndCombinesStages)
{
    FixedFunctionStateGLES key;
    key.lightTypes = 0xFFFFFFFFu;
    key.stageCount = 0;
    key.lightCount = 0;
    key.cubeStages = 0;
    key.fogMode = 0;
    key.flags = 0;
    struct AlphaCase
    {
        uint8_t function;
        const char* text; // "" for no test
    };
    // The text holds the condition for discarding, so it is the opposite of the comparison that
    // passes: function 2 discards at >= and thus keeps alpha below the reference. Functions 0 and
    // 8 let everything pass, and 1 discards without a condition.
    const AlphaCase alphaCases[] = {
        {0, ""},
        {8, ""},
        {1, "        discard;\n"},
        {2, "if (color.a >=_glesAlphaTestReference)"},
        {3, "if (color.a !=_glesAlphaTestReference)"},
        {4, "if (color.a >_glesAlphaTestReference)"},
        {5, "if (color.a <=_glesAlphaTestReference)"},
        {6, "if (color.a ==_glesAlphaTestReference)"},
        {7, "if (color.a <_glesAlphaTestReference)"},
    };
    for (const AlphaCase& c : alphaCases)
    {
        key.alphaTest = c.function;
        const std::string text = GenerateFixedFunctionFragmentShaderGLES(key, 100);
        // The empty text needs its own branch: find("") succeeds in any string, so the search is
        // for the word discard instead.
        if (*c.text == '\0')
            EXPECT_EQ(text.find("discard"), std::string::npos) << int(c.function);
        else
            EXPECT_NE(text.find(c.text), std::string::npos) << int(c.function) << "\n" << text;
    }
    key.alphaTest = 0;
    // One stage makes the generator read the first combiner pair, which is set on the next line.
    // With a count of 0 above, the combiners could stay unset.
    key.stageCount = 1;
    key.colorCombiners[0] = key.alphaCombiners[0] = 0x01010103u; // texture x primary colour
    const std::string modulate = GenerateFixedFunctionFragmentShaderGLES(key, 300);
    EXPECT_NE(modulate.find("lowp vec4 texture = texture(u_sampler0, v_texCoord0);"), std::string::npos) << modulate;
    EXPECT_NE(modulate.find("color = (texture).rgba * (v_color).rgba;"), std::string::npos) << modulate;
    // Position 0, because an ES 3.00 shader must have its version line first.
    EXPECT_EQ(modulate.find("#version 300 es\n"), 0u);
}

TEST_F(GLESScriptedPrograms, VertexSlotsMapToAttributeLocations)
{
    struct Case
    {
        int slot;
        GLenum type;
        const char* entry; // "" nothing bound
        double location;
        double normalized;
    };
    // Slots 0 to 2 keep their number and 4 to 11 move down by one, as slot 3 has no attribute.
    // From 12 on the location is the slot minus 12 and floats are normalized: 22 gives 10.
    // Unsigned bytes in slot 1 are normalized too, and unsigned integers go through the integer
    // entry point.
    const Case cases[] = {
        {0, GL_FLOAT, "VertexAttribPointer", 0, 0},           {1, GL_UNSIGNED_BYTE, "VertexAttribPointer", 1, 1},
        {2, GL_FLOAT, "VertexAttribPointer", 2, 0},           {3, GL_FLOAT, "", 0, 0},
        {4, GL_FLOAT, "VertexAttribPointer", 3, 0},           {11, GL_FLOAT, "VertexAttribPointer", 10, 0},
        {12, GL_FLOAT, "VertexAttribPointer", 0, 1},          {22, GL_FLOAT, "VertexAttribPointer", 10, 1},
        {13, GL_UNSIGNED_INT, "VertexAttribIPointer", 1, -1}, {28, GL_FLOAT, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        m_Recording.ClearCalls();
        ConsoleCapture console;
        SetVertexAttributeGLES(c.slot, 4, c.type, 32, 8);
        if (*c.entry == '\0')
        {
            EXPECT_TRUE(m_Recording.Names().empty()) << c.slot;
            continue;
        }
        ASSERT_EQ(m_Recording.CountOf(c.entry), 1) << c.slot;
        // The arguments are in the order of glVertexAttribPointer: the location is at 0 and the
        // normalized flag at 3. The integer call has no such flag, so its row holds -1 and skips
        // that check.
        const Call call = m_Recording.CallsOf(c.entry)[0];
        EXPECT_EQ(call.args[0], c.location) << c.slot;
        if (c.normalized >= 0)
        {
            EXPECT_EQ(call.args[3], c.normalized) << c.slot;
        }
    }
    ConsoleCapture console;
    SetVertexAttributeGLES(3, 2, GL_FLOAT, 8, 0);
    EXPECT_TRUE(console.Contains("Warning: unspecified texcoord bound"));
    // With 8 attributes the last location is 7. Slot 20 minus 12 gives 8, the first one beyond it.
    GetGraphicsCapsGLES().maxVertexAttribs = 8;
    SetVertexAttributeGLES(20, 2, GL_FLOAT, 8, 0);
    EXPECT_TRUE(console.Contains("Warning: Exceeds maximum vertex attributes."));
}

TEST_F(GLESScriptedPrograms, DrawRangesCountTheirPrimitivesByTopology)
{
    VertexBuffer* vertices = m_Device->CreateVertexBuffer();
    // Twelve positions of three floats, 12 bytes each, which is the stride given to the stream
    // below. The values do not matter, since the draws are only recorded.
    const float data[12 * 3] = {};
    m_Device->UpdateVertexBuffer(*vertices, kGfxBufferModeStatic, sizeof(data), data);
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* decl = m_Device->GetVertexDeclaration(layout);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    VertexStreamSource stream{vertices, 12};
    struct Case
    {
        GfxPrimitiveType topology;
        GLenum mode;
        int primitives; // for 12 vertices
    };
    // With 12 vertices: 12 / 3 = 4 triangles, 12 - 2 = 10 in a strip, 12 / 2 = 6 lines, 12 - 1 =
    // 11 in a line strip. Three quads count as 6 because each is two triangles, and they are drawn
    // as GL_TRIANGLES.
    const Case cases[] = {
        {kPrimitiveTriangles, GL_TRIANGLES, 4},   {kPrimitiveTriangleStrip, GL_TRIANGLE_STRIP, 10},
        {kPrimitiveQuads, GL_TRIANGLES, 6},       {kPrimitiveLines, GL_LINES, 6},
        {kPrimitiveLineStrip, GL_LINE_STRIP, 11}, {kPrimitivePoints, GL_POINTS, 12},
    };
    // The counters checked below are wanted only while this is set, so it is switched on before
    // the draws and off again at the end.
    m_Device->GetFrameStats().collecting = true;
    for (const Case& c : cases)
    {
        m_Device->GetFrameStats().ResetCounters();
        DrawBuffersRange ranges[3];
        for (DrawBuffersRange& range : ranges)
        {
            range.topology = c.topology;
            range.vertexCount = 12;
        }
        m_Recording.ClearCalls();
        // No index buffer, so each of the three ranges must become one glDrawArrays call.
        m_Device->DrawBuffers(nullptr, &stream, 1, ranges, 3, decl, channels);
        const std::vector<Call> draws = m_Recording.CallsOf("DrawArrays");
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_EQ(draws[0].args[0], double(c.mode)) << int(c.topology);
        const GfxDeviceStats& stats = m_Device->GetFrameStats();
        EXPECT_EQ(stats.draw.calls, 3) << int(c.topology);
        // The three ranges of one DrawBuffers call are three draw calls but a single batch.
        // Triangles and vertices add up over the ranges, so 12 vertices give 36.
        EXPECT_EQ(stats.draw.batches, 1) << int(c.topology);
        EXPECT_EQ(stats.draw.tris, 3 * c.primitives) << int(c.topology);
        EXPECT_EQ(stats.draw.verts, 36) << int(c.topology);
    }
    m_Device->GetFrameStats().collecting = false;
    m_Device->DeleteVertexBuffer(vertices);
}

TEST_F(GLESScriptedPrograms, AfterAProjectionChangeTheMVPMatrixIsUploadedAtEveryDraw)
{
    // A fixed-function program whose only uniform is the model-view-projection matrix.
    GetGraphicsCapsGLES().hasUniformBuffers = GetGraphicsCapsGLES().useUniformBuffersForBuiltins = false;
    ScriptedCompiler().uniforms = {{"glstate_matrix_mvp", 1, GL_FLOAT_MAT4}};
    ScriptedCompiler().locations = {{"glstate_matrix_mvp", 3}};
    Tintral::PropertySheet properties;
    // Zero texture stages still select the fixed-function path. The handle may be deleted straight
    // after it was set; the draws below do not need it.
    TextureCombinersHandle none = m_Device->CreateTextureCombiners(0, nullptr, &properties, false, false);
    m_Device->SetTextureCombiners(none, properties);
    m_Device->DeleteTextureCombiners(none);
    VertexBuffer* vertices = m_Device->CreateVertexBuffer();
    const float data[9] = {};
    m_Device->UpdateVertexBuffer(*vertices, kGfxBufferModeStatic, sizeof(data), data);
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* decl = m_Device->GetVertexDeclaration(layout);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    VertexStreamSource stream{vertices, 12};
    DrawBuffersRange range;
    range.vertexCount = 3;
    m_Device->SetProjectionMatrix(Matrix4x4f());
    for (int draw = 0; draw < 3; ++draw)
    {
        // Inside the loop, so each draw is counted alone. The projection is set just once before
        // it, and the second and third draws must upload the matrix as well.
        m_Recording.ClearCalls();
        m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, decl, channels);
        EXPECT_EQ(m_Recording.CountOf("UniformMatrix4fv"), 1) << "draw " << draw;
    }
    m_Device->DeleteVertexBuffer(vertices);
}

TEST_F(GLESScriptedPrograms, CombinersNeedRoomForTheirTextureCoordinates)
{
    // Changed after the device was created, so the limit has to be looked up when the combiners
    // are created.
    GetGraphicsCapsGLES().maxVertexAttribs = 5;
    Tintral::PropertySheet properties;
    RuntimeTextureStage stages[2];
    TextureCombinersHandle one = m_Device->CreateTextureCombiners(1, stages, &properties, false, false);
    EXPECT_NE(one, nullptr);
    EXPECT_EQ(m_Device->CreateTextureCombiners(2, stages, &properties, false, false), nullptr)
        << "position, normal and colour take three of the five attributes";
    // The handle is passed by reference and reset to null, which the next line checks.
    m_Device->DeleteTextureCombiners(one);
    EXPECT_EQ(one, nullptr);
}
