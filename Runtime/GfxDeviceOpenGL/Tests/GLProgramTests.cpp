// GLSL programs through a scripted driver: what creation registers, how failures are told,
// and which uniforms applying sends.
#include <cstring>
#include <memory>
#include <vector>
#include "Runtime/GfxDevice/GfxShaderServices.h"
#include "Runtime/GfxDeviceOpenGL/GpuProgramGLSL.h"
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/LogCapture.h"

using GLTestTables::Call;
using GLTestTables::RecordingGL;

namespace
{
// The recorder is declared before the device, so it exists before the device is built and is
// destroyed after it. The device is made in the constructor body because the global caps have to
// be set first.
struct ProgramRecording
{
    RecordingGL gl;
    std::unique_ptr<GfxDeviceGL> device;
    ProgramRecording()
    {
        // The caps are global, so a value left by another test would still be in force here. Each
        // recording sets the two it depends on before the device is built.
        GetGraphicsCaps().maxTexImageUnits = 8;
        GetGraphicsCaps().maxLights = 0;
        device = std::make_unique<GfxDeviceGL>();
        // Drops whatever the device's construction sent, so a test counts only the calls it causes
        // itself.
        gl.ClearCalls();
    }
};

// Gives the location registered for a name, or -100 when the name is not registered. No location
// scripted in these tests is negative, so -100 cannot be mistaken for one.
int LocationOf(GpuProgramParameters& parameters, const char* name)
{
    // The parameters have to be made ready before FindParam is asked.
    parameters.EnsureReady();
    const GpuProgramParameters::ValueParameter* found = parameters.FindParam(Tintral::FastPropertyName(name), nullptr);
    return found ? found->registerIndex : -100;
}
}

TEST(GLProgramTests, UniformArraysSamplersAndAttributesAreRegisteredByTheirEngineNames)
{
    ProgramRecording r;
    GLTestTables::ScriptedDriver& driver = r.gl.Driver();
    // Each entry is a name, an element count and a type. The two arrays are reported differently:
    // "lights[0]" carries an index and "x" does not, yet both must come out as numbered elements.
    // The built-in matrix and the mat2 are there to be passed over.
    driver.uniforms = {{"lights[0]", 4, GL_FLOAT_VEC4},          {"x", 120, GL_FLOAT},
                       {"_MainTex", 1, GL_SAMPLER_2D},           {"_Cube", 1, GL_SAMPLER_CUBE},
                       {"gl_ModelViewMatrix", 1, GL_FLOAT_MAT4}, {"_Ignored", 1, GL_FLOAT_MAT2}};
    // Every element has a location of its own, so a mix-up between elements shows: lights[2] is at
    // 12.
    for (int i = 0; i < 4; ++i)
        driver.locations["lights[" + std::to_string(i) + "]"] = 10 + i;
    // All 120 elements get a location, so x[99] would be found at 199 if the limit of 99 elements
    // did not cut it off.
    for (int i = 0; i < 120; ++i)
        driver.locations["x[" + std::to_string(i) + "]"] = 100 + i;
    driver.locations["_MainTex"] = 3;
    driver.locations["_Cube"] = 4;
    driver.attributes = {{"gl_MultiTexCoord3", 1, GL_FLOAT_VEC4},
                         {"gl_Vertex", 1, GL_FLOAT_VEC4},
                         {"gl_Unknown", 1, GL_FLOAT_VEC4},
                         {"TANGENT", 1, GL_FLOAT_VEC4}};
    // The scripted driver keeps attribute locations in the same map as uniform locations. The
    // built-in gl_ attributes need no entry, since they are recognised by name.
    driver.locations["TANGENT"] = 2;

    GpuProgramCreation output;
    GLTestTables::ProgramPointer program;
    {
        // The capture lives only in this block, so it holds the messages of this one creation.
        KavriTestSupport::LogCapture log;
        program.reset(CreateGpuProgramGLSL("!!GLSL\nvoid main() {}\n", output));
        EXPECT_TRUE(log.Contains("GLSL: array sizes larger than 99 not supported"));
        EXPECT_TRUE(log.Contains("Unrecognized vertex attribute: gl_Unknown"));
    }
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    GpuProgramParameters& parameters = output.parameters;
    // The registered name drops the brackets: lights[2] is looked up as "lights2" and must give
    // 12.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LocationOf(parameters, ("lights" + std::to_string(i)).c_str()), 10 + i) << i;
    EXPECT_EQ(LocationOf(parameters, "x0"), 100);
    // With 99 elements the indices run from 0 to 98, so x98 is the last one kept, at 100 + 98 =
    // 198.
    EXPECT_EQ(LocationOf(parameters, "x98"), 198);
    EXPECT_EQ(LocationOf(parameters, "x99"), -100) << "arrays keep 99 elements";
    EXPECT_EQ(LocationOf(parameters, "_Ignored"), -100);

    // The factory returns the base type, and the sampler list belongs to the GLSL class, hence the
    // cast.
    const auto& samplers = static_cast<GpuProgramGLSL&>(*program).GetSamplers();
    ASSERT_EQ(samplers.size(), 2u);
    // Units are numbered from 0 in the order of the samplers and have nothing to do with
    // locations: _MainTex has unit 0 at location 3, and _Cube has unit 1.
    EXPECT_EQ(samplers[0].unit, 0);
    EXPECT_EQ(samplers[0].location, 3);
    EXPECT_EQ(samplers[1].unit, 1);
    EXPECT_EQ(samplers[1].dimension, kTexDimCube);

    EXPECT_EQ(output.channels.GetSourceForTarget(7), kShaderChannelTexCoord3) << "gl_MultiTexCoord3";
    EXPECT_EQ(output.channels.GetSourceForTarget(0), kShaderChannelVertex);
    EXPECT_EQ(output.channels.GetSourceForTarget(14), kShaderChannelTangent) << "generic attribute 2";

    // Both stages got their define in front of the text.
    EXPECT_EQ(r.gl.CallsOf("CreateShader"),
              (std::vector<Call>{{"CreateShader", {GL_VERTEX_SHADER}}, {"CreateShader", {GL_FRAGMENT_SHADER}}}));
    // Unlike the device in the next test, the factory function makes no placeholder: a text it
    // cannot read gives null.
    EXPECT_EQ(CreateGpuProgramGLSL("vs_3_0 something", output), nullptr) << "not a GLSL text";
}

// The device reads its own texts and leaves the others to the shader layer: a placeholder for
// another renderer's program, nothing (with the reason) for a text no renderer reads.
TEST(GLProgramTests, TheDeviceCreatesGLSLProgramsAndPlaceholdersForOtherRenderersTexts)
{
    // "created" and "usable" differ for a placeholder: the device returns an object, but its
    // IsSupported is false.
    struct Case
    {
        const char* text;
        bool created;
        bool usable;
        // Counts the CreateShader calls: two for a GLSL text, one per stage, and none for a text
        // the device does not compile.
        int shadersCompiled;
    };
    const Case cases[] = {
        {"!!GLSL\nvoid main() {}\n", true, true, 2},
        {"vs_3_0 something", true, false, 0},
        {"!!GLES3 void main() {}", true, false, 0},
        {"!!error: broken", false, false, 0},
        {"", false, false, 0},
    };
    for (const Case& c : cases)
    {
        // A new recording for each case starts the call counts at zero.
        ProgramRecording r;
        ConsoleCapture console;
        GpuProgramCreation output;
        GLTestTables::ProgramPointer program(r.device->CreateGpuProgram(c.text, output));
        EXPECT_EQ(program != nullptr, c.created) << c.text;
        // The null test comes first, so IsSupported is never called on a program that was not
        // created; such a case counts as not usable.
        EXPECT_EQ(program != nullptr && program->IsSupported(), c.usable) << c.text;
        EXPECT_EQ(r.gl.CountOf("CreateShader"), c.shadersCompiled) << c.text;
    }
}

TEST(GLProgramTests, CompileAndLinkFailuresAreToldWithTheLogAndMakeTheProgramUnsupported)
{
    struct Case
    {
        const char* what;
        GLenum failingQuery; // GL_COMPILE_STATUS of the fragment shader (name 2) or GL_LINK_STATUS
        const char* message;
        // Whether the program still holds its vertex shader after the failure. It does in both
        // cases, as a failing fragment stage does not take the vertex shader with it.
        bool vertexKept;
    };
    const Case cases[] = {
        {"fragment stage", GL_COMPILE_STATUS, "GLSL shader load error (stage 2 shader 2):\nbad token\n", true},
        {"link", GL_LINK_STATUS, "GLSL program load error (program 3):\nbad token\n", true},
    };
    for (const Case& c : cases)
    {
        ProgramRecording r;
        // The scripted log has no line end, while the expected messages finish with one after "bad
        // token".
        r.gl.Driver().infoLog = "bad token";
        // Shader names are 1 (vertex) and 2 (fragment), the program 3.
        if (c.failingQuery == GL_COMPILE_STATUS)
            r.gl.Driver().shaderValues[GL_COMPILE_STATUS] = 1;
        else
            r.gl.Driver().programValues[GL_LINK_STATUS] = 0;
        // Only the fragment shader (name 2) fails to compile when the case says so.
        GLFunctions table = GLTestTables::MakeRecordingTable();
        // The scripted answer is written first and then replaced by 0 for shader 2 alone. The
        // presence of the GL_COMPILE_STATUS key marks the compile case, since only that case sets
        // it; in the link case both shaders compile. The lambda captures nothing and reaches the
        // driver through the global recorder.
        table.GetShaderiv = [](GLuint shader, GLenum name, GLint* out) {
            GLTestTables::ScriptedGetShaderiv(shader, name, out);
            if (name == GL_COMPILE_STATUS && shader == 2 && GLTestTables::GetRecorder().driver.shaderValues.count(name))
                *out = 0;
        };
        // Has to come before the program is constructed, because the constructor already compiles
        // and links.
        SetGLFunctions(&table);
        GpuProgramCreation output;
        KavriTestSupport::LogCapture log;
        // Built directly, without the factory, so the text carries no "!!GLSL" line. It is on the
        // heap so that the test can destroy it below and look at the deletions.
        auto program = std::make_unique<GpuProgramGLSL>("void main() {}", output);
        EXPECT_TRUE(log.Contains(c.message)) << c.what << ": " << log.Text();
        EXPECT_FALSE(program->IsSupported()) << c.what;
        EXPECT_EQ(program->GetVertexShader() != 0, c.vertexKept) << c.what;
        program.reset();
        // The first deletion tells when the clean-up happened. After a compile failure the broken
        // fragment shader 2 goes first; after a link failure the vertex shader 1 does.
        EXPECT_EQ(r.gl.CallsOf("DeleteShader").front(),
                  (Call{"DeleteShader", {c.failingQuery == GL_COMPILE_STATUS ? 2.0 : 1.0}}))
            << c.what;
    }

    // An empty text: usable, without GL objects.
    ProgramRecording r;
    GpuProgramCreation output;
    // An empty text counts as success: IsSupported is true even though no program was ever
    // requested from the driver.
    GpuProgramGLSL empty("", output);
    EXPECT_TRUE(empty.IsSupported());
    EXPECT_EQ(r.gl.CountOf("CreateProgram"), 0);
}

TEST(GLProgramTests, CachedUniformsAreSentOnceWhileTexturesAreBoundEveryTime)
{
    ProgramRecording r;
    // Set explicitly because the caps are global and other code in these tests turns the cache
    // off.
    GetGraphicsCaps().gl.skipUniformValueCache = false;
    GLTestTables::ScriptedDriver& driver = r.gl.Driver();
    driver.uniforms = {
        {"_Color", 1, GL_FLOAT_VEC4}, {"_Count", 1, GL_INT}, {"_M", 1, GL_FLOAT_MAT4}, {"_MainTex", 1, GL_SAMPLER_2D}};
    // Distinct locations let the checks tell calls to the same entry point apart: Uniform1iv at 1
    // is _Count, at 6 the sampler.
    driver.locations = {{"_Color", 0}, {"_Count", 1}, {"_M", 2}, {"_MainTex", 6}};
    GpuProgramCreation output;
    GpuProgramGLSL program("void main() {}", output);
    ASSERT_TRUE(program.IsSupported());
    // Needed before GetValueParams is walked below, since the buffer must follow the final order
    // of the parameters.
    output.parameters.EnsureReady();

    // The packed values in the parameters' order (sorted by name), then the texture handle.
    std::vector<uint8_t> buffer;
    // Appends raw bytes with no padding, so each value starts where the last one ended.
    auto put = [&buffer](const void* data, size_t bytes) {
        buffer.insert(buffer.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    };
    for (const GpuProgramParameters::ValueParameter& value : output.parameters.GetValueParams())
    {
        if (value.isMatrix)
        {
            // A matrix is preceded by its element count as a 32-bit number: 4 + 64 = 68 bytes.
            const uint32_t count = 16;
            put(&count, 4);
            const Matrix4x4f identity;
            put(identity.GetPtr(), 64);
        }
        else
        {
            // Everything that is not a matrix takes 16 bytes, even the single int _Count. The
            // buffer is therefore 16 + 16 + 68 bytes of values and 4 for the texture, 104 in all.
            const float v[4] = {2.5f, 0.5f, 0.25f, 1.0f};
            put(v, 16);
        }
    }
    const TextureID texture = 7;
    put(&texture, 4);

    // One program serves as both vertex and fragment stage. The parameters and buffers below are
    // given for the first stage only and are null for the rest, so each value is expected once,
    // not twice.
    GpuProgram* programs[kShaderStageCount] = {&program, &program};
    const GpuProgramParameters* parameters[kShaderStageCount] = {&output.parameters};
    const uint8_t* buffers[kShaderStageCount] = {buffer.data()};
    r.gl.ClearCalls();
    r.device->SetShadersThreadable(programs, parameters, buffers);
    // The name is 3 because the two shaders took 1 and 2.
    EXPECT_EQ(r.gl.CallsOf("UseProgram"), (std::vector<Call>{{"UseProgram", {3}}}));
    EXPECT_EQ(r.gl.CallsOf("Uniform4fv"), (std::vector<Call>{{"Uniform4fv", {0, 1, 1}}}));
    EXPECT_EQ(r.gl.CallsOf("Uniform1iv"), (std::vector<Call>{{"Uniform1iv", {1, 1, 1}}, {"Uniform1iv", {6, 1, 1}}}))
        << "the int uniform, then the sampler's unit";
    EXPECT_EQ(r.gl.CountOf("UniformMatrix4fv"), 1);
    EXPECT_TRUE(r.device->IsShaderActive(kShaderStageVertex));

    r.gl.ClearCalls();
    // Nothing has changed since the last call, so neither the program, the values nor the
    // sampler's unit may be sent again.
    r.device->SetShadersThreadable(programs, parameters, buffers);
    for (const char* entry : {"UseProgram", "Uniform4fv", "Uniform1iv", "UniformMatrix4fv"})
        EXPECT_EQ(r.gl.CountOf(entry), 0) << entry << " again with the same values";

    // Without the cache every value goes out again.
    GetGraphicsCaps().gl.skipUniformValueCache = true;
    r.gl.ClearCalls();
    r.device->SetShadersThreadable(programs, parameters, buffers);
    EXPECT_EQ(r.gl.CountOf("Uniform4fv"), 1);
    // Two again: the int uniform and the sampler's unit, so the switch covers both.
    EXPECT_EQ(r.gl.CountOf("Uniform1iv"), 2);

    // Another back-end's program is no program here.
    struct OtherBackEndProgram : GpuProgram
    {
    } other;
    // These derive from GpuProgram but not from GpuProgramGLSL. The parameters and buffers stay
    // valid, so the program's type is the only thing that can make the device refuse.
    GpuProgram* others[kShaderStageCount] = {&other, &other};
    r.gl.ClearCalls();
    r.device->SetShadersThreadable(others, parameters, buffers);
    // In OpenGL, UseProgram with 0 means that no program is current.
    EXPECT_EQ(r.gl.CallsOf("UseProgram"), (std::vector<Call>{{"UseProgram", {0}}}));
    EXPECT_FALSE(r.device->IsShaderActive(kShaderStageVertex));
    // Makes the real program current again, so that the UseProgram(0) expected below is a real
    // change and not a repeat of the one above.
    r.device->SetShadersThreadable(programs, parameters, buffers);

    // No program: back to fixed function.
    GpuProgram* none[kShaderStageCount] = {};
    const GpuProgramParameters* noParameters[kShaderStageCount] = {};
    const uint8_t* noBuffers[kShaderStageCount] = {};
    r.gl.ClearCalls();
    r.device->SetShadersThreadable(none, noParameters, noBuffers);
    EXPECT_EQ(r.gl.CallsOf("UseProgram"), (std::vector<Call>{{"UseProgram", {0}}}));
    EXPECT_FALSE(r.device->IsShaderActive(kShaderStageVertex));
}

TEST(GLProgramTests, UnderAProgramBeforeDrawCallSendsNoFixedFunctionStateButTheWorldMatrices)
{
    // A program whose only uniforms are built-in matrices has no values: the pass set-up hands
    // it no buffer at all.
    const uint8_t empty[4] = {};
    for (const uint8_t* buffer : {static_cast<const uint8_t*>(empty), static_cast<const uint8_t*>(nullptr)})
    {
        ProgramRecording r;
        // Raised after the recording set it to 0. With no lights allowed, the check for zero
        // Lightfv calls would pass whether or not a program is active.
        GetGraphicsCaps().maxLights = 2;
        // With the cache on, the second stage's matrices could be held back as repeats; the test
        // expects all four uploads.
        GetGraphicsCaps().gl.skipUniformValueCache = true;
        r.gl.Driver().uniforms = {{"_Object2World", 1, GL_FLOAT_MAT4}, {"_World2Object", 1, GL_FLOAT_MAT4}};
        r.gl.Driver().locations = {{"_Object2World", 4}, {"_World2Object", 8}};
        GpuProgramCreation output;
        GpuProgramGLSL program("void main() {}", output);
        GpuProgram* programs[kShaderStageCount] = {&program, &program};
        // Both stages get the parameters here, so each matrix is expected twice.
        const GpuProgramParameters* parameters[kShaderStageCount] = {&output.parameters, &output.parameters};
        const uint8_t* buffers[kShaderStageCount] = {buffer, buffer};
        r.device->SetShadersThreadable(programs, parameters, buffers);
        // Writes the device's state directly to mark a texture matrix as in use. That gives fixed
        // function something to send, so the absence of MatrixMode calls means something.
        const_cast<DeviceStateGL&>(r.device->GetState()).textureMatrixMask = 1;
        Matrix4x4f world;
        world.SetScale(Vector3f(2.0f, 4.0f, 8.0f));
        r.device->SetWorldMatrix(world);
        // Cleared after the world matrix is set, so the uploads below come from BeforeDrawCall
        // itself.
        r.gl.ClearCalls();
        r.device->BeforeDrawCall();
        const char* kind = buffer != nullptr ? "with a value buffer" : "without a value buffer";
        EXPECT_EQ(r.gl.CountOf("Lightfv"), 0) << kind;
        EXPECT_EQ(r.gl.CountOf("MatrixMode"), 0) << kind;
        // The uploads are grouped by matrix, not by stage: locations 4, 4, 8, 8.
        EXPECT_EQ(r.gl.CallsOf("UniformMatrix4fv"), (std::vector<Call>{{"UniformMatrix4fv", {4, 1, 0, 1}},
                                                                       {"UniformMatrix4fv", {4, 1, 0, 1}},
                                                                       {"UniformMatrix4fv", {8, 1, 0, 1}},
                                                                       {"UniformMatrix4fv", {8, 1, 0, 1}}}))
            << kind << ": both stages: the world matrix, then its inverse";
    }
}

namespace
{
// Stands for the shader layer: writes down the variants devices let go of.
class DeletedVariantRecorder final : public GfxShaderServices
{
public:
    // Only stores the pointer and never reads through it, so a made-up address will do as a
    // variant.
    void DestroySubProgram(GfxDevice&, Tintral::SubProgram* subProgram) override { deleted.push_back(subProgram); }
    std::vector<Tintral::SubProgram*> deleted;
};
} // namespace

// A program variant the device lets go of goes back to the shader layer, which frees it: an
// empty override here leaked every variant a shader made on this device.
TEST(GLProgramTests, DestroyedVariantsGoBackToTheShaderLayer)
{
    ProgramRecording r;
    // Kept so that the real services can be put back below.
    GfxShaderServices& previous = GetGfxShaderServices();
    DeletedVariantRecorder shaderLayer;
    RegisterGfxShaderServices(&shaderLayer);
    // Any non-null address serves, as the test only compares it.
    Tintral::SubProgram* variant = reinterpret_cast<Tintral::SubProgram*>(&r);
    r.device->DestroySubProgram(variant);
    // A null variant must not reach the shader layer; the count of one below covers this.
    r.device->DestroySubProgram(nullptr);
    // Put back before the checks, so a failing ASSERT cannot leave a pointer to the local recorder
    // registered. The device, declared earlier, is also destroyed with the former services in
    // place.
    RegisterGfxShaderServices(&previous);
    ASSERT_EQ(shaderLayer.deleted.size(), 1u);
    EXPECT_EQ(shaderLayer.deleted[0], variant);
}
