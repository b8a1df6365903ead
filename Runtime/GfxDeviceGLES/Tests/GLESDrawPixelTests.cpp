// Draws through the OpenGL ES device on Mesa's software renderer, at both API levels: meshes
// through the generated fixed-function programs (vertex colours, a modulating combiner, lit and
// fogged colours against values computed here), GLSL programs of shader passes and their program
// binary cache (a warm cache skips compilation; a truncated, damaged or foreign cache file falls
// back to compiling with a message). Skips, saying why, only where EGL or the libraries are absent.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxShaderServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLCommon/Tests/GLPixelTestSupport.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GLESLibraries.h"
#include "Runtime/GfxDeviceGLES/GLESPrograms.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Tests/Support/ConsoleCapture.h"

// Channels are assigned to component slots of the attribute table: 0 position, 1 colour, 2 normal,
// 4 texture coordinate 0.
using GLPixelTesting::AssignChannels;
using GLPixelTesting::ExpectPixelNear;
using GLPixelTesting::ProgramPointer;

namespace
{
const int kGLESDrawTargetSize = 8;

// A real device of the level with an 8 x 8 colour target bound, identity matrices and a black
// clear; the program binary cache lives in a folder of the test's own.
class GLESDrawPixelDevice : public ::testing::TestWithParam<GfxDeviceRenderer>
{
protected:
    void SetUp() override
    {
        m_PreviousCaps = GetGraphicsCaps();
        SetGLESLibraryOpener(nullptr);
        m_Device = static_cast<GfxDeviceGLES*>(GetParam() == kGfxRendererOpenGLES20 ? CreateGfxDeviceGLES20()
                                                                                    : CreateGfxDeviceGLES30());
        if (!m_Device)
            GTEST_SKIP() << "no OpenGL ES context (libEGL/libGLESv2 or EGL missing)";
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        m_CacheBase =
            (std::filesystem::temp_directory_path() / ("kavri-gles-cache-" + std::to_string(getpid()) + "-" + name))
                .string();
        std::filesystem::remove_all(m_CacheBase);
        if (GetGraphicsCapsGLES().hasProgramBinary)
            GetGraphicsCapsGLES().hasProgramBinary = InitShaderBinaryCacheGLES(m_CacheBase);
        GfxDevice& d = *m_Device;
        m_Color = d.CreateRenderColorSurface(d.CreateTextureID(), kGLESDrawTargetSize, kGLESDrawTargetSize, 1, 0,
                                             kTexDim2D, 0, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = m_Color;
        setup.colorCount = 1;
        setup.depth = d.GetBackBufferDepthSurface();
        d.SetRenderTargets(setup);
        d.SetViewport(RectInt(0, 0, kGLESDrawTargetSize, kGLESDrawTargetSize));
        d.SetProjectionMatrix(Matrix4x4f());
        d.SetViewMatrix(Matrix4x4f());
        GfxRasterState noCulling;
        noCulling.cullMode = kCullOff;
        d.SetRasterState(d.CreateRasterState(noCulling));
        d.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    }
    void TearDown() override
    {
        if (m_Device)
        {
            m_Device->DestroyRenderSurface(m_Color);
            KAVRI_DELETE(m_Device, kMemGfxDevice);
        }
        GetGraphicsCaps() = m_PreviousCaps;
        if (!m_CacheBase.empty())
            std::filesystem::remove_all(m_CacheBase);
    }

    // A pass without texture stages, as the shader layer sets one before its draws.
    void UseNoTextureStages()
    {
        Tintral::PropertySheet properties;
        TextureCombinersHandle none = m_Device->CreateTextureCombiners(0, nullptr, &properties, false, false);
        ASSERT_NE(none, nullptr);
        m_Device->SetTextureCombiners(none, properties);
        m_Device->DeleteTextureCombiners(none);
    }

    GLPixelTesting::Pixel At(int x, int y) { return GLPixelTesting::ReadPixel(*m_Device, kGLESDrawTargetSize, x, y); }

    GfxDeviceGLES* m_Device = nullptr;
    RenderSurfaceHandle m_Color;
    GraphicsCaps m_PreviousCaps;
    std::string m_CacheBase;
};

// The quads of these tests lie at depth 0.5 unless given another.
struct GLESQuadMesh : GLPixelTesting::QuadMesh
{
    GLESQuadMesh(GfxDevice& d, const uint8_t color[4], float z = 0.5f) : GLPixelTesting::QuadMesh(d, color, z) {}
};

// A pass program that paints _Tint x _Scale; the level's marker in front.
std::string TintProgramText(GfxDeviceRenderer renderer)
{
    const std::string body = renderer == kGfxRendererOpenGLES30
                                 ? "#ifdef VERTEX\n#version 300 es\nin highp vec4 _glesVertex;\n"
                                   "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                   "#ifdef FRAGMENT\n#version 300 es\nuniform lowp vec4 _Tint;\nuniform float _Scale;\n"
                                   "out lowp vec4 fragColor;\nvoid main() { fragColor = _Tint * _Scale; }\n#endif\n"
                                 : "#ifdef VERTEX\nattribute highp vec4 _glesVertex;\n"
                                   "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                   "#ifdef FRAGMENT\nuniform lowp vec4 _Tint;\nuniform float _Scale;\n"
                                   "void main() { gl_FragColor = _Tint * _Scale; }\n#endif\n";
    return (renderer == kGfxRendererOpenGLES30 ? "!!GLES3" : "!!GLES") + body;
}

// Draws the quad with the tint program: _Scale 0.5, _Tint (0.4, 1.0, 0.8, 1.0).
void DrawWithTintProgram(GfxDeviceGLES& device, GpuProgram* program, GpuProgramCreation& output)
{
    std::vector<float> buffer;
    GLPixelTesting::BindTintTimesScaleProgram(device, program, output, buffer);
    ASSERT_EQ(buffer.size(), 8u);
    const uint8_t white[4] = {255, 255, 255, 255};
    GLESQuadMesh quad(device, white);
    quad.Draw(output.channels);
}
}

TEST_P(GLESDrawPixelDevice, MeshesWithoutProgramsDrawTheirVertexColoursOrTheFixedColour)
{
    UseNoTextureStages();
    const uint8_t orange[4] = {255, 128, 0, 255};
    GLESQuadMesh quad(*m_Device, orange);
    quad.Draw(AssignChannels({{kShaderChannelVertex, 0}, {kShaderChannelColor, 1}}));
    ExpectPixelNear(At(3, 3), 1.0f, 128 / 255.0f, 0.0f, "vertex colour");

    // Without the colour channel the fixed colour is drawn.
    const float fixed[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    m_Device->SetColor(fixed);
    quad.Draw(AssignChannels({{kShaderChannelVertex, 0}}));
    ExpectPixelNear(At(3, 3), 0.0f, 0.5f, 1.0f, "fixed colour");
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderStageVertex));
}

TEST_P(GLESDrawPixelDevice, DynamicBufferChunksAndImmediateModeDrawThroughTheDeviceBuffers)
{
    // Sprite batches, dynamic batches and immediate mode all draw chunks of the dynamic buffer: a
    // chunk must reach the draw as a buffer object of this device.
    UseNoTextureStages();
    struct ChunkVertex
    {
        float position[3];
        uint8_t color[4];
    };
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    VertexDeclaration* decl = m_Device->GetVertexDeclaration(layout);
    const ChannelAssigns channels = AssignChannels({{kShaderChannelVertex, 0}, {kShaderChannelColor, 1}});
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    struct ChunkCase
    {
        const char* what;
        GfxPrimitiveType topology;
        int indexCount;
        uint8_t color[4];
    };
    const ChunkCase cases[] = {
        {"indexed triangles", kPrimitiveTriangles, 6, {255, 0, 0, 255}},
        {"quads without indices, made triangles", kPrimitiveQuads, 0, {0, 255, 0, 255}},
        {"indexed triangles again, over the chunks drawn before", kPrimitiveTriangles, 6, {0, 0, 255, 255}},
    };
    DynamicVBO& vbo = m_Device->GetDynamicVBO();
    for (const ChunkCase& c : cases)
    {
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        ASSERT_TRUE(vbo.GetChunk(sizeof(ChunkVertex), 4, uint32_t(c.indexCount), c.topology, &vertices,
                                 c.indexCount ? &indices : nullptr))
            << c.what;
        ChunkVertex* out = static_cast<ChunkVertex*>(vertices);
        for (int i = 0; i < 4; ++i)
            out[i] =
                ChunkVertex{{corners[i][0], corners[i][1], 0.5f}, {c.color[0], c.color[1], c.color[2], c.color[3]}};
        if (c.indexCount)
        {
            const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
            memcpy(indices, triangles, sizeof(triangles));
        }
        vbo.ReleaseChunk(4, uint32_t(c.indexCount));
        vbo.DrawChunk(channels, decl);
        ExpectPixelNear(At(2, 5), c.color[0] / 255.0f, c.color[1] / 255.0f, c.color[2] / 255.0f, c.what);
    }

    // Immediate mode: a quad of one colour over the whole target.
    m_Device->ImmediateBegin(kPrimitiveQuads, &channels);
    m_Device->ImmediateColor(1.0f, 1.0f, 0.0f, 1.0f);
    for (const auto& corner : corners)
        m_Device->ImmediateVertex(corner[0], corner[1], 0.5f);
    m_Device->ImmediateEnd();
    ExpectPixelNear(At(6, 1), 1.0f, 1.0f, 0.0f, "immediate quad");
}

TEST_P(GLESDrawPixelDevice, AModulateCombinerMultipliesTheTextureByThePrimaryColour)
{
    const uint8_t texel[4] = {200, 100, 50, 255};
    GLPixelTesting::ModulateCombinerScene scene(*m_Device, texel);
    ASSERT_NE(scene.combiners, nullptr);
    const float primary[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    m_Device->SetColor(primary);
    const uint8_t white[4] = {255, 255, 255, 255};
    GLESQuadMesh quad(*m_Device, white);
    quad.Draw(AssignChannels({{kShaderChannelVertex, 0}, {kShaderChannelTexCoord0, 4}}));
    ExpectPixelNear(At(3, 3), 200 / 255.0f * 0.5f, 100 / 255.0f, 50 / 255.0f * 0.25f, "texture x primary");
}

TEST_P(GLESDrawPixelDevice, APassWithoutStagesAfterATexturedOneDrawsThePlainFixedColour)
{
    // The shader layer marks a pass without texture stages by null combiners. The texture the
    // pass before left bound must not become a stage of the next program: an unlit amber quad drawn
    // after a textured pass came out with the unit's reset combiner words (yellow, not amber).
    const uint8_t texel[4] = {200, 100, 50, 255};
    GLPixelTesting::ModulateCombinerScene scene(*m_Device, texel);
    ASSERT_NE(scene.combiners, nullptr);
    const uint8_t white[4] = {255, 255, 255, 255};
    GLESQuadMesh quad(*m_Device, white);
    quad.Draw(AssignChannels({{kShaderChannelVertex, 0}, {kShaderChannelTexCoord0, 4}}));

    static const Tintral::PropertySheet noStageValues;
    m_Device->SetTextureCombiners(nullptr, noStageValues);
    const float amber[4] = {1.0f, 0.75f, 0.0f, 1.0f};
    m_Device->SetColor(amber);
    quad.Draw(AssignChannels({{kShaderChannelVertex, 0}}));
    ExpectPixelNear(At(3, 3), 1.0f, 0.75f, 0.0f, "the fixed colour alone");
}

// A fixed-function stage reads the level its texture's mip bias moves it to (the probes' cube
// filters read the level above the one drawn with a bias of -1; ES has no bias in the sampler, so
// the generated program passes it to the lookup), and a mipmapped render texture has its levels:
// allocated when made (a filtering sampler otherwise reads an incomplete texture, black) and
// made again from level 0 once it stops being the target.
TEST_P(GLESDrawPixelDevice, FixedFunctionStagesSampleTheLevelTheirMipBiasPicks)
{
    // An 8 x 8 texture, the target's size: level 0 red, level 1 green, level 2 blue, level 3 white.
    const uint8_t levelColors[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> texels;
    for (int level = 0, size = kGLESDrawTargetSize; level < 4; ++level, size /= 2)
        for (int i = 0; i < size * size; ++i)
            texels.insert(texels.end(), levelColors[level], levelColors[level] + 4);
    GfxDevice& d = *m_Device;
    const TextureID chain = d.CreateTextureID();
    d.UploadTexture2D(chain, kTexDim2D, texels.data(), int(texels.size()), kGLESDrawTargetSize, kGLESDrawTargetSize,
                      kTexFormatRGBA32, 4, 0, 0, 0);
    d.SetTextureParams(chain, kTexDim2D, 0, 1, 1, true, 0);

    // Two mipmapped render textures cleared green: one of the target's size whose levels below 0
    // are never drawn, one twice the size whose levels are made from level 0.
    const uint32_t kMipMaps = 2, kMipsMadeAfterDrawing = 128;
    const TextureID renderedLevel0 = d.CreateTextureID(), rendered = d.CreateTextureID();
    RenderSurfaceHandle surfaces[2] = {d.CreateRenderColorSurface(renderedLevel0, kGLESDrawTargetSize,
                                                                  kGLESDrawTargetSize, 1, 0, kTexDim2D, 0, kMipMaps),
                                       d.CreateRenderColorSurface(rendered, 2 * kGLESDrawTargetSize,
                                                                  2 * kGLESDrawTargetSize, 1, 0, kTexDim2D, 0,
                                                                  kMipMaps | kMipsMadeAfterDrawing)};
    GfxRenderTargetSetup setup;
    setup.colorCount = 1;
    setup.depth = d.GetBackBufferDepthSurface();
    for (const RenderSurfaceHandle& surface : surfaces)
    {
        setup.color[0] = surface;
        d.SetRenderTargets(setup);
        d.Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    }
    setup.color[0] = m_Color;
    d.SetRenderTargets(setup);
    d.SetViewport(RectInt(0, 0, kGLESDrawTargetSize, kGLESDrawTargetSize));
    d.SetTextureParams(renderedLevel0, kTexDim2D, 0, 1, 1, true, 0);
    d.SetTextureParams(rendered, kTexDim2D, 0, 1, 1, true, 0);

    RuntimeTextureStage stage;
    stage.texture = 0;
    stage.colorCombiner = stage.alphaCombiner = 0x01010103u; // texture x primary colour
    Tintral::PropertySheet properties;
    TextureCombinersHandle combiners = d.CreateTextureCombiners(1, &stage, &properties, false, false);
    ASSERT_NE(combiners, nullptr);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    d.SetColor(white);
    const uint8_t whiteBytes[4] = {255, 255, 255, 255};
    GLESQuadMesh quad(d, whiteBytes);
    struct Case
    {
        const char* what;
        TextureID texture;
        float bias;
        float r, g, b;
    };
    const Case cases[] = {
        {"no bias: level 0", chain, 0.0f, 1, 0, 0},
        {"bias 1: level 1", chain, 1.0f, 0, 1, 0},
        {"bias 2: level 2", chain, 2.0f, 0, 0, 1},
        {"back to no bias", chain, 0.0f, 1, 0, 0},
        {"a shadow map's compare switch is no bias", chain, 1337.0f, 1, 0, 0},
        {"a mipmapped render texture is complete: its level 0", renderedLevel0, 0.0f, 0, 1, 0},
        {"bias -1 on the render texture: its level 0", rendered, -1.0f, 0, 1, 0},
        {"bias 2 on the render texture: its made level 3", rendered, 2.0f, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        GLCombinerStageBinding binding;
        binding.texture = c.texture;
        binding.mipBias = c.bias;
        binding.dimension = kTexDim2D;
        const float scaleOffset[1][4] = {{1.0f, 1.0f, 0.0f, 0.0f}};
        const float color[1][4] = {{1.0f, 1.0f, 1.0f, 1.0f}};
        d.SetTextureCombinersThreadable(combiners, &binding, scaleOffset, color);
        quad.Draw(AssignChannels({{kShaderChannelVertex, 0}, {kShaderChannelTexCoord0, 4}}));
        ExpectPixelNear(At(3, 3), c.r, c.g, c.b, c.what);
    }
    d.DeleteTextureCombiners(combiners);
    for (RenderSurfaceHandle& surface : surfaces)
        d.DestroyRenderSurface(surface);
    d.DeleteTexture(renderedLevel0);
    d.DeleteTexture(rendered);
    d.DeleteTexture(chain);
}

TEST_P(GLESDrawPixelDevice, LitAndFoggedPixelsFollowTheFixedFunctionEquations)
{
    const uint8_t white[4] = {255, 255, 255, 255};
    GLESQuadMesh quad(*m_Device, white);
    UseNoTextureStages();
    const ChannelAssigns lit = AssignChannels({{kShaderChannelVertex, 0}, {kShaderChannelNormal, 2}});
    const float ambient[4] = {0.2f, 0.1f, 0.0f, 1.0f};
    m_Device->SetAmbient(ambient);
    m_Device->DisableLights(0);

    // Each light is computed here as the emulation must: the per-draw light colour is half the
    // built-in one; directional lights shine along -position; a point light at distance d
    // attenuates by 1 / (1 + quadAtten d^2); the ambient term is material ambient x scene ambient.
    struct LightCase
    {
        const char* what;
        int type;
        float position[3];
        float quadAtten;
        float diffuse[3];
        float materialAmbient[3];
        float expected[3];
    };
    const LightCase cases[] = {
        {"directional, straight on", 1, {0, 0, -1}, 0.0f, {1.0f, 0.5f, 1.0f}, {0, 0, 0}, {0.4f, 0.15f, 0.2f}},
        {"directional, at 60 degrees",
         1,
         {0.0f, -0.8660254f, -0.5f},
         0.0f,
         {1.0f, 1.0f, 1.0f},
         {0, 0, 0},
         {0.4f * 0.5f, 0.3f * 0.5f, 0.2f * 0.5f}},
        {"directional with ambient", 1, {0, 0, -1}, 0.0f, {1.0f, 0.5f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.4f, 0.15f, 0.2f}},
        // A point light 1.5 in front of the quad's centre with quadAtten 1 (computed below).
        {"point, straight on", 2, {0, 0, 2.0f}, 1.0f, {1.0f, 1.0f, 1.0f}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const LightCase& c : cases)
    {
        GfxMaterialParams material;
        std::copy(c.diffuse, c.diffuse + 3, material.diffuse);
        material.diffuse[3] = 1.0f;
        std::copy(c.materialAmbient, c.materialAmbient + 3, material.ambient);
        m_Device->SetFFLighting(true, false, 0);
        m_Device->SetMaterial(material);
        GfxVertexLight light;
        light.type = c.type;
        std::copy(c.position, c.position + 3, light.position);
        light.quadAtten = c.quadAtten;
        const float lightColor[4] = {0.8f, 0.6f, 0.4f, 1.0f};
        std::copy(lightColor, lightColor + 4, light.color);
        m_Device->SetLight(0, light);
        m_Device->DisableLights(1);
        quad.Draw(lit);
        float expected[3];
        std::copy(c.expected, c.expected + 3, expected);
        if (c.type == 2)
        {
            // Lighting is per vertex: every corner (+-1, +-1, 0.5) sees the same light, so the
            // whole quad has the corners' colour.
            const float dx = 1.0f, dy = 1.0f, dz = 2.0f - 0.5f;
            const float distSqr = dx * dx + dy * dy + dz * dz;
            const float att = 1.0f / (1.0f + distSqr);
            const float nDotL = dz / std::sqrt(distSqr);
            for (int i = 0; i < 3; ++i)
                expected[i] = std::min(att * nDotL * lightColor[i] * 0.5f * c.diffuse[i], 1.0f);
        }
        for (int i = 0; i < 3; ++i)
            expected[i] += c.materialAmbient[i] * ambient[i];
        ExpectPixelNear(At(3, 3), expected[0], expected[1], expected[2], c.what);
    }

    // Fog at clip depth z = 0.5 of a red quad towards blue: f = the fog factor, the pixel is
    // colour x f + fog colour x (1 - f).
    m_Device->SetFFLighting(false, false, 0);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    m_Device->SetColor(red);
    struct FogCase
    {
        int mode;
        float start, end, density;
        float factor;
    };
    const float z = 0.5f;
    const FogCase fogCases[] = {
        {1, 0.0f, 1.0f, 0.0f, (1.0f - z) / (1.0f - 0.0f)},
        {1, 0.25f, 2.25f, 0.0f, (2.25f - z) / (2.25f - 0.25f)},
        {2, 0.0f, 0.0f, 1.5f, std::exp(-1.5f * z)},
        {3, 0.0f, 0.0f, 1.5f, std::exp(-(1.5f * z) * (1.5f * z))},
    };
    for (const FogCase& c : fogCases)
    {
        GfxFogParams fog;
        fog.mode = c.mode;
        fog.start = c.start;
        fog.end = c.end;
        fog.density = c.density;
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        std::copy(blue, blue + 4, fog.color);
        m_Device->EnableFog(fog);
        quad.Draw(AssignChannels({{kShaderChannelVertex, 0}}));
        ExpectPixelNear(At(3, 3), c.factor, 0.0f, 1.0f - c.factor, "fog mode " + std::to_string(c.mode));
    }
    m_Device->DisableFog();
}

TEST_P(GLESDrawPixelDevice, AGLSLProgramDrawsAndABrokenOneIsRefusedWithItsLog)
{
    GpuProgramCreation output;
    ProgramPointer program(CreateGpuProgramGLES(TintProgramText(GetParam()).c_str(), output));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    EXPECT_EQ(output.channels.GetSourceForTarget(0), kShaderChannelVertex);
    DrawWithTintProgram(*m_Device, program.get(), output);
    ExpectPixelNear(At(2, 5), 0.2f, 0.5f, 0.4f, "tint x scale");
    EXPECT_TRUE(m_Device->IsShaderActive(kShaderStageVertex));
    m_Device->DestroyGpuProgram(program.release());
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderStageVertex));

    ConsoleCapture console;
    GpuProgramCreation brokenOutput;
    brokenOutput.debugName = "Broken/Shader";
    ProgramPointer broken(CreateGpuProgramGLES("!!GLES\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = nonsense; }\n"
                                               "#endif\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                               "void main() { gl_Position = _glesVertex; }\n#endif\n",
                                               brokenOutput));
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_TRUE(console.Contains("-------- failed compiling fragment shader:")) << console.Text();
    EXPECT_TRUE(console.Contains("Note: Creation of internal variant of shader 'Broken/Shader' failed."))
        << console.Text();
}

TEST_P(GLESDrawPixelDevice, APropertyBlockSetsMatricesAndUniformBlockValuesOfTheBoundProgram)
{
    // Each program paints what the block gives it: a plain matrix uniform's first column, or (at
    // ES 3.0) a vector plus a matrix's second column, both members of a uniform block.
    struct BlockCase
    {
        const char* what;
        bool needsUniformBuffers;
        const char* fragmentUniforms;
        const char* fragmentColour;
    };
    const BlockCase cases[] = {
        {"a plain matrix uniform", false, "uniform highp mat4 _Mix;\n", "_Mix * vec4(1.0, 0.0, 0.0, 0.0)"},
        {"a uniform block's vector and matrix", true,
         "layout(std140) uniform BlockProps { highp vec4 _BlockTint; highp mat4 _BlockMix; };\n",
         "_BlockTint + _BlockMix * vec4(0.0, 1.0, 0.0, 0.0)"},
    };
    const bool es3 = GetParam() == kGfxRendererOpenGLES30;
    Matrix4x4f mix;
    for (int i = 0; i < 16; ++i)
        mix.GetPtr()[i] = 0.0f;
    const float firstColumn[4] = {0.25f, 0.5f, 0.75f, 1.0f}, secondColumn[4] = {0.0f, 0.4f, 0.6f, 1.0f};
    std::copy(firstColumn, firstColumn + 4, mix.GetPtr());
    std::copy(secondColumn, secondColumn + 4, mix.GetPtr() + 4);
    for (const BlockCase& c : cases)
    {
        if (c.needsUniformBuffers && (!es3 || !GetGraphicsCapsGLES().hasUniformBuffers))
            continue;
        const std::string vertex = es3 ? "#ifdef VERTEX\n#version 300 es\nin highp vec4 _glesVertex;\n"
                                         "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                       : "#ifdef VERTEX\nattribute highp vec4 _glesVertex;\n"
                                         "void main() { gl_Position = _glesVertex; }\n#endif\n";
        const std::string fragment =
            es3 ? std::string("#ifdef FRAGMENT\n#version 300 es\n") + c.fragmentUniforms +
                      "out lowp vec4 fragColor;\nvoid main() { fragColor = " + c.fragmentColour + "; }\n#endif\n"
                : std::string("#ifdef FRAGMENT\n") + c.fragmentUniforms +
                      "void main() { gl_FragColor = " + c.fragmentColour + "; }\n#endif\n";
        GpuProgramCreation output;
        ProgramPointer program(
            CreateGpuProgramGLES(((es3 ? "!!GLES3" : "!!GLES") + vertex + fragment).c_str(), output));
        ASSERT_NE(program, nullptr) << c.what;
        ASSERT_TRUE(program->IsSupported()) << c.what;
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        GpuProgram* programs[kShaderStageCount] = {program.get(), program.get()};
        const GpuProgramParameters* parameters[kShaderStageCount] = {&output.parameters, &output.parameters};
        const uint8_t* buffers[kShaderStageCount] = {};
        const uint32_t sizes[kShaderStageCount] = {};
        m_Device->SetShadersThreadable(programs, parameters, buffers, sizes);

        MaterialPropertyBlock block;
        block.AddPropertyMatrix(Tintral::FastPropertyName("_Mix"), mix);
        block.AddPropertyMatrix(Tintral::FastPropertyName("_BlockMix"), mix);
        block.AddPropertyVector(Tintral::FastPropertyName("_BlockTint"), Vector4f(0.2f, 0.0f, 0.0f, 0.0f));
        m_Device->SetMaterialProperties(block);
        const uint8_t white[4] = {255, 255, 255, 255};
        GLESQuadMesh quad(*m_Device, white);
        quad.Draw(output.channels);
        if (c.needsUniformBuffers)
            ExpectPixelNear(At(3, 3), 0.2f, 0.4f, 0.6f, c.what);
        else
            ExpectPixelNear(At(3, 3), 0.25f, 0.5f, 0.75f, c.what);
        m_Device->DestroyGpuProgram(program.release());
    }
}

TEST_P(GLESDrawPixelDevice, AWarmBinaryCacheSkipsCompilingAndABadCacheFileFallsBackToIt)
{
    if (!GetGraphicsCapsGLES().hasProgramBinary)
        GTEST_SKIP() << "the driver offers no program binary format";
    const std::string text = TintProgramText(GetParam());
    // Builds the program and draws with it; answers whether it came from the cache.
    auto buildAndDraw = [&](const std::string& what) {
        GpuProgramCreation output;
        ProgramPointer program(CreateGpuProgramGLES(text.c_str(), output));
        EXPECT_TRUE(program != nullptr && program->IsSupported()) << what;
        if (program == nullptr || !program->IsSupported())
            return false;
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        DrawWithTintProgram(*m_Device, program.get(), output);
        ExpectPixelNear(At(2, 5), 0.2f, 0.5f, 0.4f, what);
        const bool cached = static_cast<GlslGpuProgramGLES*>(program.get())->CameFromBinaryCache();
        m_Device->DestroyGpuProgram(program.release());
        return cached;
    };
    EXPECT_FALSE(buildAndDraw("cold cache"));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(GetShaderBinaryCacheFolderGLES()))
        files.push_back(entry.path().string());
    ASSERT_EQ(files.size(), 1u) << "one file per program, no temporary left";
    const std::string path = files[0];
    EXPECT_TRUE(buildAndDraw("warm cache"));

    struct Damage
    {
        const char* what;
        void (*apply)(std::vector<char>& bytes);
    };
    const Damage damages[] = {
        {"empty file", [](std::vector<char>& bytes) { bytes.clear(); }},
        {"format word only", [](std::vector<char>& bytes) { bytes.resize(4); }},
        {"truncated to half", [](std::vector<char>& bytes) { bytes.resize(bytes.size() / 2); }},
        {"bytes flipped in the middle",
         [](std::vector<char>& bytes) {
             for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64 && i < bytes.size(); ++i)
                 bytes[i] = char(~bytes[i]);
         }},
        {"another driver's format", [](std::vector<char>& bytes) { bytes[0] = char(bytes[0] ^ 0x5A); }},
        {"not a binary at all",
         [](std::vector<char>& bytes) {
             const std::string junk = "this is not a program binary";
             bytes.assign(junk.begin(), junk.end());
         }},
    };
    for (const Damage& damage : damages)
    {
        std::vector<char> bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        damage.apply(bytes);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
        ConsoleCapture console;
        EXPECT_FALSE(buildAndDraw(damage.what)) << damage.what;
        EXPECT_TRUE(console.Contains("compiling the program from source")) << damage.what << ": " << console.Text();
        // The rebuilt program's binary replaced the bad file.
        EXPECT_TRUE(buildAndDraw(std::string(damage.what) + ", rewritten")) << damage.what;
    }
}

namespace
{
// What a device asks of the layers above after its context was made anew, counted.
struct ResetRequests
{
    static inline int textures = 0, shaders = 0, renderTextures = 0;
    static void Textures() { ++textures; }
    static void RenderTextures() { ++renderTextures; }
};
class ShaderReloadCounter final : public GfxShaderServices
{
public:
    void ReloadAllShaders() override { ++ResetRequests::shaders; }
};
}

TEST_P(GLESDrawPixelDevice, ARecreatedContextRebuildsTheDeviceObjectsAndAsksTheLayersAboveOnce)
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    const GfxDeviceHooks previous = hooks;
    hooks.reloadAllTextures = &ResetRequests::Textures;
    hooks.releaseAllRenderTextures = &ResetRequests::RenderTextures;
    GfxShaderServices& previousShaderLayer = GetGfxShaderServices();
    ShaderReloadCounter shaderLayer;
    RegisterGfxShaderServices(&shaderLayer);
    ResetRequests::textures = ResetRequests::shaders = ResetRequests::renderTextures = 0;

    // Draws the whole target in one colour through a chunk of the dynamic buffer.
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    const ChannelAssigns channels = AssignChannels({{kShaderChannelVertex, 0}, {kShaderChannelColor, 1}});
    auto drawChunk = [&](const uint8_t color[4]) {
        UseNoTextureStages();
        struct ChunkVertex
        {
            float position[3];
            uint8_t color[4];
        };
        DynamicVBO& vbo = m_Device->GetDynamicVBO();
        void* vertices = nullptr;
        ASSERT_TRUE(vbo.GetChunk(sizeof(ChunkVertex), 4, 0, kPrimitiveQuads, &vertices, nullptr));
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i)
            static_cast<ChunkVertex*>(vertices)[i] =
                ChunkVertex{{corners[i][0], corners[i][1], 0.5f}, {color[0], color[1], color[2], color[3]}};
        vbo.ReleaseChunk(4, 0);
        vbo.DrawChunk(channels, m_Device->GetVertexDeclaration(layout));
    };
    const uint8_t green[4] = {0, 255, 0, 255}, red[4] = {255, 0, 0, 255};
    drawChunk(green);
    ExpectPixelNear(At(4, 4), 0.0f, 1.0f, 0.0f, "before the loss");

    // A context that was never lost asks nothing.
    ASSERT_TRUE(m_Device->HandleInvalidState());
    EXPECT_EQ(ResetRequests::textures + ResetRequests::shaders + ResetRequests::renderTextures, 0);

    // The new context works, but the device's objects died with the old one: the state reads
    // invalid until it has been handled, so that the frame loop asks for the rebuild.
    ASSERT_TRUE(RecreateEGLContext());
    EXPECT_FALSE(m_Device->IsValidState());
    ASSERT_TRUE(m_Device->HandleInvalidState());
    EXPECT_TRUE(m_Device->IsValidState());
    EXPECT_EQ(ResetRequests::textures, 1);
    EXPECT_EQ(ResetRequests::shaders, 1);
    EXPECT_EQ(ResetRequests::renderTextures, 1);
    EXPECT_EQ(m_Device->GetFramebufferCount(), 1u) << "only the window's framebuffer is known";
    // Reported once.
    ASSERT_TRUE(m_Device->HandleInvalidState());
    EXPECT_EQ(ResetRequests::textures, 1);

    // The render texture's owner makes it again (it was released above); the device's own
    // buffers and programs work in the new context.
    m_Device->DestroyRenderSurface(m_Color);
    m_Color = m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), kGLESDrawTargetSize, kGLESDrawTargetSize,
                                                 1, 0, kTexDim2D, 0, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = m_Color;
    setup.colorCount = 1;
    setup.depth = m_Device->GetBackBufferDepthSurface();
    m_Device->SetRenderTargets(setup);
    m_Device->SetViewport(RectInt(0, 0, kGLESDrawTargetSize, kGLESDrawTargetSize));
    GfxRasterState noCulling;
    noCulling.cullMode = kCullOff;
    m_Device->SetRasterState(m_Device->CreateRasterState(noCulling));
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    drawChunk(red);
    ExpectPixelNear(At(4, 4), 1.0f, 0.0f, 0.0f, "after the loss");
    // Immediate mode, through which image filters draw their quads, is there again.
    m_Device->ImmediateBegin(kPrimitiveQuads, &channels);
    m_Device->ImmediateColor(0.0f, 0.0f, 1.0f, 1.0f);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners)
        m_Device->ImmediateVertex(corner[0], corner[1], 0.5f);
    m_Device->ImmediateEnd();
    ExpectPixelNear(At(4, 4), 0.0f, 0.0f, 1.0f, "an immediate quad after the loss");
    RegisterGfxShaderServices(&previousShaderLayer);
    hooks = previous;
}

// A red triangle over the lower-left half of a black 8 x 8 target, drawn with 4 samples: the
// pixels whose centres its edge passes through (x + y = 7) hold two of their four samples (the
// standard pattern), so they read back as half red; the pixels below are red, those above black.
// A multisampled render texture or window reads back only through a resolve, which must leave
// every pixel in its place, for any rectangle, on every read-back path.
TEST_P(GLESDrawPixelDevice, ATriangleEdgeOfAMultisampledTargetOrWindowReadsBackResolvedInPlace)
{
    const GraphicsCapsGLES& capsGLES = GetGraphicsCapsGLES();
    const bool resolvesRenderTextures = GetGraphicsCaps().hasMultiSample && capsGLES.maxSamples >= 4 &&
                                        (capsGLES.hasBlitFramebuffer || capsGLES.hasMSAAApple);
    const int size = kGLESDrawTargetSize;
    const auto targetOf = [](RenderSurfaceHandle color, RenderSurfaceHandle depth) {
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        return setup;
    };
    const auto expectedRed = [](int x, int y) { return x + y < 7 ? 255.0 : x + y == 7 ? 127.5 : 0.0; };
    const auto drawTriangle = [&](const GfxRenderTargetSetup& setup) {
        m_Device->SetRenderTargets(setup);
        m_Device->SetViewport(RectInt(0, 0, size, size));
        m_Device->SetProjectionMatrix(Matrix4x4f());
        m_Device->SetViewMatrix(Matrix4x4f());
        GfxRasterState noCulling;
        noCulling.cullMode = kCullOff;
        m_Device->SetRasterState(m_Device->CreateRasterState(noCulling));
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        UseNoTextureStages();
        const ChannelAssigns channels = AssignChannels({{kShaderChannelVertex, 0}, {kShaderChannelColor, 1}});
        m_Device->ImmediateBegin(kPrimitiveTriangles, &channels);
        m_Device->ImmediateColor(1.0f, 0.0f, 0.0f, 1.0f);
        for (const auto& corner : {std::pair(-1.0f, -1.0f), std::pair(1.0f, -1.0f), std::pair(-1.0f, 1.0f)})
            m_Device->ImmediateVertex(corner.first, corner.second, 0.5f);
        m_Device->ImmediateEnd();
    };
    // Each path reads the rectangle (x, y, w, h) as RGBA bytes, rows from the bottom.
    enum class Via
    {
        kScreenshot,
        kImage,
        kGrab
    };
    struct ReadPath
    {
        const char* what;
        Via via;
        int x, y, width, height;
    };
    const ReadPath paths[] = {{"screenshot of the whole target", Via::kScreenshot, 0, 0, size, size},
                              {"screenshot of an inner rectangle", Via::kScreenshot, 2, 3, 4, 4},
                              {"image read-back of an inner rectangle", Via::kImage, 1, 2, 6, 5},
                              {"grab of an inner rectangle into a texture", Via::kGrab, 3, 1, 4, 4}};
    const auto read = [&](const ReadPath& path) {
        std::vector<uint8_t> pixels(size_t(path.width) * size_t(path.height) * 4, 0xCD);
        if (path.via == Via::kScreenshot)
            EXPECT_TRUE(m_Device->CaptureScreenshot(path.x, path.y, path.width, path.height, pixels.data()));
        else if (path.via == Via::kImage)
        {
            GLPixelTesting::ReadbackHookScope hook(false);
            EXPECT_TRUE(m_Device->ReadbackImage(GLPixelTesting::UntouchedImage(), path.x, path.y, path.width,
                                                path.height, 0, 0));
            if (GLPixelTesting::ReadbackRecorder::bytes.size() == pixels.size())
                pixels = GLPixelTesting::ReadbackRecorder::bytes;
        }
        else
        {
            const TextureID texture = m_Device->CreateTextureID();
            RenderSurfaceHandle grabbed =
                m_Device->CreateRenderColorSurface(texture, path.width, path.height, 1, 0, kTexDim2D, 0, 0);
            const GfxRenderTargetSetup source =
                targetOf(m_Device->GetActiveRenderColorSurface(0), m_Device->GetActiveRenderDepthSurface());
            m_Device->GrabIntoRenderTexture(grabbed, RenderSurfaceHandle(), path.x, path.y, path.width, path.height);
            m_Device->SetRenderTargets(targetOf(grabbed, RenderSurfaceHandle()));
            m_Device->CommitRenderTarget();
            EXPECT_TRUE(m_Device->CaptureScreenshot(0, 0, path.width, path.height, pixels.data()));
            m_Device->SetRenderTargets(source);
            m_Device->CommitRenderTarget();
            m_Device->DestroyRenderSurface(grabbed);
            m_Device->DeleteTexture(texture);
        }
        return pixels;
    };
    const auto checkAllPaths = [&](const std::string& target) {
        m_Device->CommitRenderTarget();
        for (const ReadPath& path : paths)
        {
            const std::vector<uint8_t> pixels = read(path);
            for (int row = 0; row < path.height; ++row)
                for (int column = 0; column < path.width; ++column)
                {
                    const uint8_t* p = &pixels[(size_t(row) * size_t(path.width) + size_t(column)) * 4];
                    const int x = path.x + column, y = path.y + row;
                    EXPECT_NEAR(p[0], expectedRed(x, y), 2.0)
                        << target << ", " << path.what << ": red of (" << x << ", " << y << ")";
                    EXPECT_EQ(p[1], 0) << target << ", " << path.what << ": green of (" << x << ", " << y << ")";
                }
        }
    };

    // A 4-sample colour renderbuffer (where the level can resolve one).
    if (resolvesRenderTextures)
    {
        RenderSurfaceHandle msaa = m_Device->CreateRenderColorSurface(0, size, size, 4, 0, kTexDim2D, 0, 0);
        ASSERT_TRUE(msaa.IsValid());
        drawTriangle(targetOf(msaa, m_Device->GetBackBufferDepthSurface()));
        checkAllPaths("4-sample render texture");
        m_Device->SetRenderTargets(
            targetOf(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()));
        m_Device->DestroyRenderSurface(msaa);
    }

    // The window with 4 samples: a device made while the quality level asks for them.
    m_Device->DestroyRenderSurface(m_Color);
    KAVRI_DELETE(m_Device, kMemGfxDevice);
    const int previousAntiAliasing = GetPresentAntiAliasing();
    SetPresentAntiAliasing(4);
    m_Device = static_cast<GfxDeviceGLES*>(GetParam() == kGfxRendererOpenGLES20 ? CreateGfxDeviceGLES20()
                                                                                : CreateGfxDeviceGLES30());
    SetPresentAntiAliasing(previousAntiAliasing);
    ASSERT_NE(m_Device, nullptr);
    GLint windowSamples = 0;
    GetGLESFunctions().GetIntegerv(GL_SAMPLES, &windowSamples);
    if (windowSamples != 4)
        GTEST_SKIP() << "EGL offers no 4-sample surface here (" << windowSamples << " samples)";
    drawTriangle(targetOf(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()));
    checkAllPaths("4-sample window");
}

// The depth of the bound target copied into a depth texture: a quad at window depth 0.75 then
// fails the depth test against the copied 0.25, where it passed against the texture's own 1.0.
TEST_P(GLESDrawPixelDevice, ResolveDepthIntoTextureCopiesTheBoundTargetsDepth)
{
    if (!GetGraphicsCapsGLES().hasBlitFramebuffer || !GetGraphicsCaps().hasNativeDepthTexture)
        GTEST_SKIP() << "the level has no framebuffer blit or no depth textures";
    const int size = kGLESDrawTargetSize;
    RenderSurfaceHandle depthBuffer = m_Device->CreateRenderDepthSurface(0, size, size, 1, kTexDim2D, 1, 0);
    const TextureID depthTexture = m_Device->CreateTextureID();
    RenderSurfaceHandle depthTextured =
        m_Device->CreateRenderDepthSurface(depthTexture, size, size, 1, kTexDim2D, 1, 0);
    const auto targetOf = [](RenderSurfaceHandle color, RenderSurfaceHandle depth) {
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        return setup;
    };
    GfxDepthState lessEqual;
    lessEqual.depthWrite = false;
    lessEqual.depthFunc = kFuncLEqual;
    m_Device->SetDepthState(m_Device->CreateDepthState(lessEqual));
    UseNoTextureStages();
    const uint8_t white[4] = {255, 255, 255, 255};
    const ChannelAssigns channels = AssignChannels({{kShaderChannelVertex, 0}, {kShaderChannelColor, 1}});
    for (const bool resolved : {false, true})
    {
        m_Device->SetRenderTargets(targetOf(m_Color, depthTextured));
        m_Device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        if (resolved)
        {
            m_Device->SetRenderTargets(targetOf(m_Color, depthBuffer));
            m_Device->Clear(kGfxClearDepth, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 0.25f, 0);
            m_Device->ResolveDepthIntoTexture(m_Color, depthTextured);
            m_Device->SetRenderTargets(targetOf(m_Color, depthTextured));
        }
        GLESQuadMesh quad(*m_Device, white, 0.5f);
        quad.Draw(channels);
        const float expected = resolved ? 0.0f : 1.0f;
        ExpectPixelNear(At(4, 4), expected, expected, expected,
                        resolved ? "against the copied depth" : "against the cleared depth texture");
    }
    m_Device->SetRenderTargets(targetOf(m_Color, m_Device->GetBackBufferDepthSurface()));
    m_Device->DestroyRenderSurface(depthBuffer);
    m_Device->DestroyRenderSurface(depthTextured);
    m_Device->DeleteTexture(depthTexture);
}

INSTANTIATE_TEST_SUITE_P(Levels, GLESDrawPixelDevice, ::testing::Values(kGfxRendererOpenGLES20, kGfxRendererOpenGLES30),
                         [](const ::testing::TestParamInfo<GfxDeviceRenderer>& info) {
                             return info.param == kGfxRendererOpenGLES20 ? std::string("ES20") : std::string("ES30");
                         });
