/*
 * Runs hand-written shader assembly through the device's program interface and judges it by the
 * pixels it draws. The main test creates a vertex and a pixel program, describes their parameters
 * by name and register, then binds both with a buffer of values and draws a textured quad under
 * different world matrices and colours. A property block is then laid over the last bound state,
 * and finally the programs are unbound before they are destroyed. The other test covers texts that
 * cannot be used, which still give a program object that the caller has to check and destroy.
 */
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9GTest.h"
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9DeviceTestSupport.h"
#include "Tests/Support/LogCapture.h"

using D3D9TestSupport::GetTestDevice;
using D3D9TestSupport::Pixel;
using D3D9TestSupport::ReadPixel;

namespace
{
// The model-view-projection matrix in c0-c3 (rows); the texture coordinate passed on.
const char* const kVertexProgram = "vs_2_0\n"
                                   "dcl_position v0\n"
                                   "dcl_texcoord v1\n"
                                   "dp4 oPos.x, v0, c0\n"
                                   "dp4 oPos.y, v0, c1\n"
                                   "dp4 oPos.z, v0, c2\n"
                                   "dp4 oPos.w, v0, c3\n"
                                   "mov oT0, v1\n";
// The texture of sampler 0 times the colour in c2.
const char* const kPixelProgram = "ps_2_0\n"
                                  "dcl t0.xy\n"
                                  "dcl_2d s0\n"
                                  "texld r0, t0, s0\n"
                                  "mul r0, r0, c2\n"
                                  "mov oC0, r0\n";

// 20 bytes per vertex, with the texture coordinate at byte 12; the channel layout in the test
// repeats these offsets and has to change with this struct.
struct ProgramVertex
{
    float x, y, z;
    float u, v;
};

// Keeps each program beside its creation output, because the parameters in that output are passed
// again at each bind. The pointers are not released here: the test destroys both programs through
// the device.
struct Programs
{
    GpuProgram* vertex = nullptr;
    GpuProgram* pixel = nullptr;
    GpuProgramCreation vertexOutput, pixelOutput;
};

// Whole values of a pixel program's parameters: the colour vector, then the texture.
std::vector<uint8_t> PixelValues(const float color[4], TextureID texture)
{
    // Four floats fill bytes 0 to 15 and the texture id bytes 16 to 19, in the order in which the
    // test declares the two parameters.
    std::vector<uint8_t> values(20);
    memcpy(values.data(), color, 16);
    memcpy(values.data() + 16, &texture, 4);
    return values;
}
}

// A pass's two programs with the parameters its text declares: the built-in matrix in the
// vertex program, a colour and a texture in the pixel program.
TEST(D3D9Programs, PassProgramsDrawWithTheirParametersAndBuiltinMatrices)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    Programs programs;
    // The register numbers have to agree with the assembly texts: the matrix starts at c0 and
    // fills c0 to c3, the colour below sits in c2 and the texture in sampler 0.
    programs.vertexOutput.parameters.AddMatrixParam("glstate_matrix_mvp", 0, 4, 4, -1, nullptr);
    programs.vertexOutput.debugName = "Test/Programs";
    programs.pixelOutput.parameters.AddValueParam("_Color", 2, 1, 1, 4, true, -1, nullptr);
    programs.pixelOutput.parameters.AddTextureParam("_MainTex", 0, nullptr);
    programs.vertex = device->CreateGpuProgram(kVertexProgram, programs.vertexOutput);
    programs.pixel = device->CreateGpuProgram(kPixelProgram, programs.pixelOutput);
    ASSERT_NE(nullptr, programs.vertex);
    ASSERT_NE(nullptr, programs.pixel);
    // A non-null program is not enough, since a text that fails to assemble also gives an object;
    // IsSupported tells the two apart.
    ASSERT_TRUE(programs.vertex->IsSupported());
    ASSERT_TRUE(programs.pixel->IsSupported());

    // Two texels: red on the left, white on the right.
    const uint8_t texels[8] = {255, 0, 0, 255, 255, 255, 255, 255};
    const TextureID texture = device->CreateTextureID();
    device->UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 2, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    // The exact 255s expected below need unblended texels. On a 320 pixel wide target, x = 200
    // lies at u = 0.63, between the texel centres 0.25 and 0.75, where linear filtering would mix
    // red into the white.
    device->SetTextureParams(texture, kTexDim2D, 0, 1, 1, false, 0);

    const ProgramVertex vertices[4] = {{-1.0f, -1.0f, 0.5f, 0.0f, 0.0f},
                                       {1.0f, -1.0f, 0.5f, 1.0f, 0.0f},
                                       {1.0f, 1.0f, 0.5f, 1.0f, 1.0f},
                                       {-1.0f, 1.0f, 0.5f, 0.0f, 1.0f}};
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelTexCoord0] = {0, 12, kChannelFormatFloat, 2};
    D3D9TestSupport::TestQuad quad(*device, vertices, sizeof(ProgramVertex), layout);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelTexCoord0, 4);

    // Without culling the quad is drawn whichever way its corners wind on screen.
    GfxRasterState noCulling;
    noCulling.cullMode = 0;
    device->SetRasterState(device->CreateRasterState(noCulling));
    // With view and projection at identity, the world scale of each case is the only thing that
    // resizes the quad.
    device->SetViewMatrix(Matrix4x4f::identity);
    device->SetProjectionMatrix(Matrix4x4f::identity);
    struct Case
    {
        const char* name;
        float scale; // of the world matrix
        float color[4];
        // Expected pixels at (20, 120), (200, 120) and (2, 2). Compared are red and green on the
        // left, red, green and blue on the right, and red in the corner.
        Pixel left, right, corner;
    };
    // At full size x = 20 falls on the red texel and x = 200 on the white one. At half size the
    // quad covers x from 80 to 240 and y from 60 to 180, so the left and corner pixels show the
    // black clear colour, while x = 200 has u = 0.75: white times green gives green.
    const Case cases[] = {
        {"whole screen, white",
         1.0f,
         {1.0f, 1.0f, 1.0f, 1.0f},
         {255, 0, 0, 255},
         {255, 255, 255, 255},
         {255, 0, 0, 255}},
        {"half size, green", 0.5f, {0.0f, 1.0f, 0.0f, 1.0f}, {0, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f world;
        world.SetScale(Vector3f(c.scale, c.scale, 1.0f));
        device->SetWorldMatrix(world);
        std::vector<uint8_t> pixelValues = PixelValues(c.color, texture);
        programs.pixelOutput.parameters.EnsureReady();
        programs.vertexOutput.parameters.EnsureReady();
        GpuProgram* const stagePrograms[kShaderStageCount] = {programs.vertex, programs.pixel};
        const GpuProgramParameters* const parameters[kShaderStageCount] = {&programs.vertexOutput.parameters,
                                                                           &programs.pixelOutput.parameters};
        // The arrays are indexed by shader stage, vertex first. The vertex stage needs no values
        // of its own, because its one parameter is the built-in matrix, which the device makes
        // from the world, view and projection matrices set above.
        const uint8_t* const buffers[kShaderStageCount] = {nullptr, pixelValues.data()};
        const uint32_t sizes[kShaderStageCount] = {0, uint32_t(pixelValues.size())};
        device->SetShadersThreadable(stagePrograms, parameters, buffers, sizes);
        EXPECT_TRUE(device->IsShaderActive(kShaderStageVertex));
        EXPECT_TRUE(device->IsShaderActive(kShaderStageFragment));
        device->BeginFrame();
        device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
        quad.Draw(channels);
        device->EndFrame();
        // Pixels are read after EndFrame and before PresentBackBuffer, while the back buffer still
        // holds this frame.
        const Pixel left = ReadPixel(*device, 20, 120), right = ReadPixel(*device, 200, 120),
                    corner = ReadPixel(*device, 2, 2);
        EXPECT_EQ(c.left.r, left.r) << c.name;
        EXPECT_EQ(c.left.g, left.g) << c.name;
        EXPECT_EQ(c.right.r, right.r) << c.name;
        EXPECT_EQ(c.right.g, right.g) << c.name;
        EXPECT_EQ(c.right.b, right.b) << c.name;
        EXPECT_EQ(c.corner.r, corner.r) << c.name;
        device->PresentBackBuffer();
    }
    // A renderer's property block over the pass's colour: blue.
    {
        // The programs, the half-size matrix and the green colour of the last case are still set.
        // The block names the same _Color parameter, so white times blue should give (0, 0, 255)
        // at x = 200; a green of 255 would mean the block was ignored.
        MaterialPropertyBlock block;
        block.AddPropertyVector(Tintral::FastPropertyName("_Color"), Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
        device->SetMaterialProperties(block);
        device->BeginFrame();
        device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
        quad.Draw(channels);
        device->EndFrame();
        const Pixel right = ReadPixel(*device, 200, 120);
        EXPECT_EQ(0, right.g) << "the block's colour";
        EXPECT_EQ(255, right.b) << "the block's colour";
        device->PresentBackBuffer();
    }
    // Null entries for all stages unbind both programs, so that neither is still active on the
    // device when it is destroyed.
    GpuProgram* const none[kShaderStageCount] = {};
    const GpuProgramParameters* const noParameters[kShaderStageCount] = {};
    const uint8_t* const noBuffers[kShaderStageCount] = {};
    const uint32_t noSizes[kShaderStageCount] = {};
    device->SetShadersThreadable(none, noParameters, noBuffers, noSizes);
    EXPECT_FALSE(device->IsShaderActive(kShaderStageVertex));
    device->DestroyGpuProgram(programs.vertex);
    device->DestroyGpuProgram(programs.pixel);
    device->DeleteTexture(texture);
}

TEST(D3D9Programs, ATextThatDoesNotAssembleMakesAnUnusableProgramNamingItsPass)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    GpuProgramCreation output;
    output.debugName = "Test/Broken";
    KavriTestSupport::LogCapture log;
    // The opcode does not exist, so assembly fails, and the log has to carry the debugName set
    // above as the pass name.
    GpuProgram* program = device->CreateGpuProgram("ps_2_0\nfrobnicate r0, c0\n", output);
    ASSERT_NE(nullptr, program);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_TRUE(log.Contains("D3D9 shader assembly failed in pass 'Test/Broken'")) << log.Text();
    device->DestroyGpuProgram(program);
    // This text fails for another reason, as it is not Direct3D assembly at all. The result is
    // again an object that reports itself unsupported and has to be destroyed like a working one.
    GpuProgram* other = device->CreateGpuProgram("!!GLSL\nvoid main() {}\n", output);
    ASSERT_NE(nullptr, other);
    EXPECT_FALSE(other->IsSupported()) << "another renderer's text is a placeholder";
    device->DestroyGpuProgram(other);
}
