// Drawing on Mesa's software renderer: meshes, immediate mode, a modulating texture combiner, a
// GLSL program, fixed-function lighting and fog, each read back and compared with the colour
// the test computes.
#include <cmath>
#include <cstring>
#include <string>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDeviceGLCommon/Tests/GLPixelTestSupport.h"
#include "Runtime/GfxDeviceOpenGL/GpuProgramGLSL.h"
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/LogCapture.h"

using GLPixelTesting::AssignChannels;
using GLPixelTesting::ExpectPixelNear;
using GLPixelTesting::Pixel;
using GLPixelTesting::ReadPixel;
using GLTestTables::RealGLDevice;

namespace
{
const int kDrawTargetSize = 8;

// A render texture with the viewport over it, identity matrices and no depth test.
struct DrawTarget
{
    GfxDeviceGL& device;
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;

    explicit DrawTarget(GfxDeviceGL& d) : device(d)
    {
        color =
            d.CreateRenderColorSurface(d.CreateTextureID(), kDrawTargetSize, kDrawTargetSize, 1, 0, kTexDim2D, 0, 0);
        depth = d.CreateRenderDepthSurface(0, kDrawTargetSize, kDrawTargetSize, 1, kTexDim2D, 2, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        d.SetRenderTargets(setup);
        d.SetViewport(RectInt(0, 0, kDrawTargetSize, kDrawTargetSize));
        d.SetProjectionMatrix(Matrix4x4f());
        d.SetViewMatrix(Matrix4x4f());
        d.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    }
    ~DrawTarget()
    {
        device.DestroyRenderSurface(color);
        device.DestroyRenderSurface(depth);
    }
    Pixel At(int x, int y) { return ReadPixel(device, kDrawTargetSize, x, y); }
};

// The quads of these tests lie at depth -0.5.
struct QuadMesh : GLPixelTesting::QuadMesh
{
    QuadMesh(GfxDevice& d, const uint8_t color[4]) : GLPixelTesting::QuadMesh(d, color, -0.5f) {}
};

}

TEST(GLDrawPixelTests, MeshesAndImmediateGeometryDrawTheirVertexColours)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    DrawTarget target(device);
    const uint8_t color[4] = {51, 102, 153, 255};
    QuadMesh quad(device, color);
    quad.Draw(AssignChannels({{kShaderChannelVertex, kGLTargetVertex}, {kShaderChannelColor, kGLTargetColor}}));
    ExpectPixelNear(target.At(1, 1), 0.2f, 0.4f, 0.6f, "mesh from buffer objects");

    // Immediate mode: a triangle pair over the right half, through the client-memory buffer.
    ChannelAssigns channels =
        AssignChannels({{kShaderChannelVertex, kGLTargetVertex}, {kShaderChannelColor, kGLTargetColor}});
    device.ImmediateBegin(kPrimitiveTriangles, &channels);
    const float corners[6][2] = {{0, -1}, {1, -1}, {1, 1}, {0, -1}, {1, 1}, {0, 1}};
    for (const auto& corner : corners)
    {
        device.ImmediateColor(1.0f, 0.8f, 0.0f, 1.0f);
        device.ImmediateVertex(corner[0], corner[1], -0.5f);
    }
    device.ImmediateEnd();
    ExpectPixelNear(target.At(6, 4), 1.0f, 0.8f, 0.0f, "immediate geometry");
    ExpectPixelNear(target.At(1, 4), 0.2f, 0.4f, 0.6f, "the mesh beside it");

    // The same mesh again after the immediate draw re-pointed the arrays.
    quad.Draw(AssignChannels({{kShaderChannelVertex, kGLTargetVertex}, {kShaderChannelColor, kGLTargetColor}}));
    ExpectPixelNear(target.At(6, 4), 0.2f, 0.4f, 0.6f, "mesh drawn again");
}

TEST(GLDrawPixelTests, AModulateCombinerMultipliesTheTextureByThePrimaryColour)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    DrawTarget target(device);
    const uint8_t texel[4] = {200, 100, 50, 255};
    GLPixelTesting::ModulateCombinerScene scene(device, texel);
    ASSERT_NE(scene.combiners, nullptr);
    const float primary[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    device.SetColor(primary);
    const uint8_t white[4] = {255, 255, 255, 255};
    QuadMesh quad(device, white);
    quad.Draw(AssignChannels({{kShaderChannelVertex, kGLTargetVertex}, {kShaderChannelTexCoord0, kGLTargetTexCoord0}}));
    ExpectPixelNear(target.At(3, 3), 200 / 255.0f * 0.5f, 100 / 255.0f, 50 / 255.0f * 0.25f, "texture x primary");

    // A texture the device does not hold leaves the unit without one, so the stage passes the
    // primary colour on instead of sampling the texture the last draw bound.
    device.SetTexture(kShaderStageFragment, 0, 0, device.CreateTextureID(), kTexDim2D, 0.0f);
    quad.Draw(AssignChannels({{kShaderChannelVertex, kGLTargetVertex}, {kShaderChannelTexCoord0, kGLTargetTexCoord0}}));
    ExpectPixelNear(target.At(3, 3), 0.5f, 1.0f, 0.25f, "no texture x primary");
}

TEST(GLDrawPixelTests, LitAndFoggedColoursFollowTheFixedFunctionEquations)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    DrawTarget target(device);
    const uint8_t white[4] = {255, 255, 255, 255};
    QuadMesh quad(device, white);
    const ChannelAssigns channels =
        AssignChannels({{kShaderChannelVertex, kGLTargetVertex}, {kShaderChannelNormal, kGLTargetNormal}});

    // One directional light straight at the quad: colour = light diffuse x material diffuse,
    // where the per-draw light colour is half the built-in one.
    GfxMaterialParams material;
    const float diffuse[4] = {1.0f, 0.5f, 1.0f, 1.0f};
    memcpy(material.diffuse, diffuse, sizeof(diffuse));
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device.SetFFLighting(true, false, 0);
    device.SetMaterial(material);
    device.SetAmbient(black);
    device.DisableLights(0);
    GfxVertexLight light;
    light.type = 1;
    light.position[2] = -1.0f;
    const float lightColor[4] = {0.8f, 0.6f, 0.4f, 1.0f};
    memcpy(light.color, lightColor, sizeof(lightColor));
    device.SetLight(0, light);
    quad.Draw(channels);
    ExpectPixelNear(target.At(4, 4), 0.8f * 0.5f * 1.0f, 0.6f * 0.5f * 0.5f, 0.4f * 0.5f * 1.0f, "lit");

    // Lights are in world space: one set while the last object's world matrix (here turned half
    // round) is in effect lights the next object as if set under the view alone.
    Matrix4x4f turned;
    turned.SetScale(Vector3f(-1.0f, 1.0f, -1.0f));
    device.SetWorldMatrix(turned);
    device.SetLight(0, light);
    device.SetWorldMatrix(Matrix4x4f());
    quad.Draw(channels);
    ExpectPixelNear(target.At(4, 4), 0.8f * 0.5f * 1.0f, 0.6f * 0.5f * 0.5f, 0.4f * 0.5f * 1.0f,
                    "lit by a light set under another object's matrix");

    // Linear fog from 0 to 1 at eye depth 0.5: half the colour, half the fog colour.
    device.SetFFLighting(false, false, 0);
    const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    device.SetColor(color);
    GfxFogParams fog;
    fog.mode = 1;
    fog.start = 0.0f;
    fog.end = 1.0f;
    const float fogColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    memcpy(fog.color, fogColor, sizeof(fogColor));
    device.EnableFog(fog);
    quad.Draw(AssignChannels({{kShaderChannelVertex, kGLTargetVertex}}));
    ExpectPixelNear(target.At(4, 4), 0.5f, 0.0f, 0.5f, "fogged");
    device.DisableFog();
}

namespace
{
// Fills the quad with _Tint times _Scale.
const char* const kTintTimesScaleProgram = "!!GLSL\n"
                                           "#ifdef VERTEX\n"
                                           "void main() { gl_Position = gl_Vertex; }\n"
                                           "#endif\n"
                                           "#ifdef FRAGMENT\n"
                                           "uniform vec4 _Tint;\n"
                                           "uniform float _Scale;\n"
                                           "void main() { gl_FragColor = _Tint * _Scale; }\n"
                                           "#endif\n";
}

TEST(GLDrawPixelTests, AGLSLProgramDrawsIntoAFramebufferAndABrokenOneIsRefusedWithItsLog)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    DrawTarget target(device);
    GpuProgramCreation output;
    GLTestTables::ProgramPointer program(CreateGpuProgramGLSL(kTintTimesScaleProgram, output));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    EXPECT_EQ(output.channels.GetSourceForTarget(kGLTargetVertex), kShaderChannelVertex);

    // Values in the parameters' order: _Scale is a float, _Tint a vector.
    std::vector<float> buffer;
    GLPixelTesting::BindTintTimesScaleProgram(device, program.get(), output, buffer);
    ASSERT_EQ(buffer.size(), 8u);
    const uint8_t white[4] = {255, 255, 255, 255};
    QuadMesh quad(device, white);
    quad.Draw(output.channels);
    ExpectPixelNear(target.At(2, 5), 0.2f, 0.5f, 0.4f, "tint x scale");
    device.DestroyGpuProgram(program.release());
    EXPECT_FALSE(device.IsShaderActive(kShaderStageVertex));

    KavriTestSupport::LogCapture log;
    GpuProgramCreation brokenOutput;
    GLTestTables::ProgramPointer broken(
        CreateGpuProgramGLSL("!!GLSL\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = nonsense; }\n#endif\n"
                             "#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n",
                             brokenOutput));
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_TRUE(log.Contains("GLSL shader load error (stage 2 shader ")) << log.Text();
}

// A renderer's property block reaches the bound program: the values it names replace the pass's,
// the others stay.
TEST(GLDrawPixelTests, ARenderersPropertyBlockOverridesTheValuesOfTheBoundProgram)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    DrawTarget target(device);
    GpuProgramCreation output;
    GLTestTables::ProgramPointer program(CreateGpuProgramGLSL(kTintTimesScaleProgram, output));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    std::vector<float> buffer;
    GLPixelTesting::BindTintTimesScaleProgram(device, program.get(), output, buffer);
    // The render loops write a per-object value again when it changes before the block is
    // applied (the ambient after the constructor's zeros): the last record of a name holds.
    MaterialPropertyBlock block(kMemTempAlloc);
    block.AddPropertyVector(Tintral::FastPropertyName("_Tint"), Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
    block.AddPropertyVector(Tintral::FastPropertyName("_Tint"), Vector4f(1.0f, 0.2f, 0.0f, 1.0f));
    block.ComputeHash();
    device.SetMaterialProperties(block);
    const uint8_t white[4] = {255, 255, 255, 255};
    QuadMesh quad(device, white);
    quad.Draw(output.channels);
    ExpectPixelNear(target.At(2, 5), 0.5f, 0.1f, 0.0f, "the block's tint x the pass's scale");
    device.DestroyGpuProgram(program.release());
}

namespace
{
// The driver's entry points, except buffer mapping and shader creation.
GLProc LoadWithoutMappingOrShaders(const char* name)
{
    if (strncmp(name, "glMapBuffer", 11) == 0 || strncmp(name, "glCreateShader", 14) == 0)
        return nullptr;
    return reinterpret_cast<GLProc>(wglGetProcAddress(name));
}
}

TEST(GLDrawPixelTests, MissingEntryPointsFailWritesAndProgramsWithAMessageInsteadOfCrashing)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    const GLFunctions& driver = GetGLFunctions();
    static GLFunctions partial; // outlives the device, which is deleted through the current table
    EXPECT_GT(LoadGLFunctions(partial, &LoadWithoutMappingOrShaders), 0);
    SetGLFunctions(&partial);

    VertexBuffer* buffer = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(*buffer, kGfxBufferModeDynamic, 64, nullptr);
    {
        ConsoleCapture console;
        EXPECT_EQ(device.BeginWriteVertices(*buffer, 0, 64), nullptr);
        EXPECT_TRUE(console.Contains("GL: a buffer could not be mapped for writing\n")) << console.Text();
    }
    device.EndWriteVertices(*buffer, 0);
    device.DeleteVertexBuffer(buffer);

    GpuProgramCreation output;
    GLTestTables::ProgramPointer program(CreateGpuProgramGLSL("!!GLSL\nvoid main() {}\n", output));
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    SetGLFunctions(&driver);
}
