/*
 * Draws a quad over the left half of the test target with no GPU programs set, reads single pixels
 * back and compares them with colours worked out by hand. The fixture first puts the shared state
 * into a plain form: identity matrices, no fog, lights, alpha test or texture stages, and a blue
 * clear. A test then changes the state it is about, draws through DrawLeftHalf and checks the
 * result. The last test reads the device's counters instead of pixels, to see that shader pairs
 * are reused between draws.
 */
#include "Runtime/GfxDeviceD3D11/Wine/Tests/D3D11GTest.h"
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxBuffers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDeviceD3D11/Wine/GfxDeviceD3D11.h"
#include "Runtime/GfxDeviceD3D11/Wine/Tests/D3D11DeviceTestSupport.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"

using D3D11TestSupport::ExpectPixel;
using D3D11TestSupport::GetTestDevice;
using D3D11TestSupport::Pixel;

namespace
{
// One vertex of the quad, 36 bytes without padding. The byte offsets in SetUp's layout (0, 12, 24,
// 28) follow this order, so a field that moves or changes size has to change there too.
struct FFVertex
{
    float x, y, z;
    float nx, ny, nz;
    uint8_t r, g, b, a;
    float u, v;
};

// Combiner words: sources 0 previous, 1 texture, 2 constant, 3 primary; operation in bits 8-15.
constexpr uint32_t CombinerWord(int operation, int source0, int source1)
{
    // Source 0 goes to bits 16 and up and source 1 to the lowest bits. CombinerWord(1, 1, 3) gives
    // 0x01010103, and CombinerWord(0, 1, 0) gives 0x01010000.
    return uint32_t(source0) << 16 | uint32_t(source1) | uint32_t(operation) << 8 | 1u << 24;
}
constexpr uint32_t kTextureTimesPrimary = CombinerWord(1, 1, 3);
// Operation 0 passes source 0 through, so the 0 given as source 1 has no effect on the expected
// colours.
constexpr uint32_t kTextureOnly = CombinerWord(0, 1, 0);

// Passes without programs over the left half of the target, with identity transforms: the
// device draws them with its generated fixed-function pairs.
class D3D11FixedFunctionDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = GetTestDevice();
        ASSERT_NE(nullptr, device);
        device->InvalidateState();
        VertexChannelsLayout layout;
        // The braces hold stream, byte offset in FFVertex, format and component count. Everything
        // comes from stream 0, the single stream that DrawLeftHalf supplies.
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = {0, 24, kChannelFormatColor, 4};
        layout.channels[kShaderChannelTexCoord0] = {0, 28, kChannelFormatFloat, 2};
        declaration = device->GetVertexDeclaration(layout);
        vertices = device->CreateVertexBuffer();
        GpuProgram* none[kShaderStageCount] = {};
        const GpuProgramParameters* noParameters[kShaderStageCount] = {};
        const uint8_t* noBuffers[kShaderStageCount] = {};
        const uint32_t noSizes[kShaderStageCount] = {};
        device->SetShadersThreadable(none, noParameters, noBuffers, noSizes);
        SetAlphaTest(kFuncDisabled, 0.0f);
        // With the depth test at "always" and no depth writes, a second quad at the same depth
        // replaces the first. The tests that draw twice without a clear between rely on it.
        GfxDepthState always;
        always.depthWrite = false;
        always.depthFunc = kFuncAlways;
        device->SetDepthState(device->CreateDepthState(always));
        device->SetStencilState(device->CreateStencilState(GfxStencilState()), 0);
        device->SetRasterState(device->CreateRasterState(GfxRasterState()));
        device->SetWorldMatrix(Matrix4x4f());
        device->SetViewMatrix(Matrix4x4f());
        device->SetProjectionMatrix(Matrix4x4f());
        device->DisableFog();
        device->SetFFLighting(false, false, 0);
        device->DisableLights(0);
        device->SetTextureCombinersThreadable(nullptr, nullptr, nullptr, nullptr);
        // Blue 0.5 becomes 127.5 of 255 and is stored as 128, which is the value in kClearColor.
        device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.5f, 1.0f}, 1.0f, 0);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the device may be null
        // here.
        if (device == nullptr)
            return;
        device->InvalidateState();
        if (vertices != nullptr)
            device->DeleteVertexBuffer(vertices);
    }
    void SetAlphaTest(int function, float reference)
    {
        // The comparison function is part of the blend state, while the reference value is passed
        // beside it when the state is set. Both therefore change together through this helper.
        GfxBlendState blend;
        blend.alphaTest = uint8_t(function);
        device->SetBlendState(device->CreateBlendState(blend), reference);
    }
    // The quad faces the viewer (normal toward -z); u runs across it and v up.
    void DrawLeftHalf(Pixel color, bool withColor)
    {
        // With identity matrices these are clip coordinates: x from -1 to 0 is the left half. Both
        // triangles wind clockwise with y up, so culling treats them alike. The colour bytes are
        // zero here and filled in below.
        FFVertex quad[6] = {{-1, -1, 0.5f, 0, 0, -1, 0, 0, 0, 0, 0, 0}, {-1, 1, 0.5f, 0, 0, -1, 0, 0, 0, 0, 0, 1},
                            {0, 1, 0.5f, 0, 0, -1, 0, 0, 0, 0, 1, 1},   {-1, -1, 0.5f, 0, 0, -1, 0, 0, 0, 0, 0, 0},
                            {0, 1, 0.5f, 0, 0, -1, 0, 0, 0, 0, 1, 1},   {0, -1, 0.5f, 0, 0, -1, 0, 0, 0, 0, 1, 0}};
        for (FFVertex& v : quad)
            v.r = color.r, v.g = color.g, v.b = color.b, v.a = color.a;
        // The one buffer is refilled for each draw, so a test can draw several colours in a row.
        device->UpdateVertexBuffer(*vertices, kGfxBufferModeDynamic, sizeof(quad), quad);
        VertexStreamSource stream;
        stream.buffer = vertices;
        stream.stride = sizeof(FFVertex);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.vertexCount = 6;
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, 0);
        // Without this binding the colour bytes are still in the buffer, but the draw has no
        // vertex colour channel and must fall back to the colour given to SetColor.
        if (withColor)
            channels.Bind(kShaderChannelColor, 1);
        channels.Bind(kShaderChannelNormal, 2);
        channels.Bind(kShaderChannelTexCoord0, 4);
        device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
    }

    GfxDeviceD3D11* device = nullptr;
    VertexDeclaration* declaration = nullptr;
    VertexBuffer* vertices = nullptr;
};

const Pixel kClearColor{0, 0, 128, 255};
}

TEST_F(D3D11FixedFunctionDraw, VertexColorOrTheFixedColorWithoutStages)
{
    // Green as the fixed colour and red in the vertices: the pixel read back tells which of the
    // two was used.
    const float fixed[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device->SetColor(fixed);
    DrawLeftHalf(Pixel{255, 0, 0, 255}, true);
    ExpectPixel(*device, 40, 120, Pixel{255, 0, 0, 255}, 1);
    // x = 250 lies in the right half, which the quad does not cover, so the clear colour must
    // survive.
    ExpectPixel(*device, 250, 120, kClearColor);
    // A mesh without colours takes the fixed colour.
    DrawLeftHalf(Pixel{255, 0, 0, 255}, false);
    ExpectPixel(*device, 40, 120, Pixel{0, 255, 0, 255}, 1);
    // The key belongs to the latest draw, the one without a colour channel, so it must say that
    // the colour comes from a constant.
    EXPECT_EQ(1, device->GetFixedFunctionKey().uniformColor);
}

TEST_F(D3D11FixedFunctionDraw, TextureStagesCombineWithThePrimaryColor)
{
    // A 2 x 2 texture, point filtered: white, red / blue, grey from the bottom row up.
    const uint8_t texels[16] = {255, 255, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255, 128, 128, 128, 255};
    const TextureID id = device->CreateTextureID();
    device->UploadTexture2D(id, kTexDim2D, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    device->SetTextureParams(id, kTexDim2D, 0, 1, 0, false, 0);
    struct Case
    {
        const char* name;
        uint32_t colorWord, alphaWord;
        float scaleOffset[4];
        // Both sample points are in the lower half of the quad, so without an offset they fall on
        // the first texel row: white on the left, red on the right.
        Pixel atLowerLeft, atLowerRight;
    };
    // The primary colour is (255, 255, 0, 64) in each case. Times white it stays the same; times
    // red (255, 0, 0, 255) it gives (255, 0, 0, 64). An offset of 0.5 in v reaches the second row,
    // blue and grey.
    const Case cases[] = {
        {"texture times primary",
         kTextureTimesPrimary,
         kTextureTimesPrimary,
         {1, 1, 0, 0},
         {255, 255, 0, 64},
         {255, 0, 0, 64}},
        {"texture alone", kTextureOnly, kTextureOnly, {1, 1, 0, 0}, {255, 255, 255, 255}, {255, 0, 0, 255}},
        // The scale-offset moves the lookup onto the upper row.
        {"offset upward", kTextureOnly, kTextureOnly, {1, 1, 0, 0.5f}, {0, 0, 255, 255}, {128, 128, 128, 255}},
        // Colour and alpha from different combiners: alpha from the primary colour.
        {"alpha from primary", kTextureOnly, CombinerWord(0, 3, 0), {1, 1, 0, 0}, {255, 255, 255, 64}, {255, 0, 0, 64}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RuntimeTextureStage stage;
        stage.colorCombiner = c.colorWord;
        stage.alphaCombiner = c.alphaWord;
        TextureCombinersHandle combiners = device->CreateTextureCombiners(1, &stage, nullptr, true, false);
        ASSERT_NE(nullptr, combiners);
        GfxTextureBinding binding;
        binding.texture = id;
        binding.dimension = kTexDim2D;
        // No case names source 2, so the constant colour can stay zero.
        const float colors[1][4] = {{0, 0, 0, 0}};
        const float scaleOffsets[1][4] = {{c.scaleOffset[0], c.scaleOffset[1], c.scaleOffset[2], c.scaleOffset[3]}};
        device->SetTextureCombinersThreadable(combiners, &binding, scaleOffsets, colors);
        // Cleared for each case, so that a draw that does nothing cannot pass on the pixels of the
        // case before.
        device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.5f, 1.0f}, 1.0f, 0);
        DrawLeftHalf(Pixel{255, 255, 0, 64}, true);
        ExpectPixel(*device, 40, 60, c.atLowerLeft, 1);
        ExpectPixel(*device, 120, 60, c.atLowerRight, 1);
        device->DeleteTextureCombiners(combiners);
    }
    // More stages than the device has texture units: no combiners.
    std::vector<RuntimeTextureStage> tooMany(size_t(GetGraphicsCaps().maxTexUnits + 1));
    EXPECT_EQ(nullptr, device->CreateTextureCombiners(int(tooMany.size()), tooMany.data(), nullptr, true, false));
    device->DeleteTexture(id);
}

TEST_F(D3D11FixedFunctionDraw, LightingAlphaTestAndFog)
{
    const float white[4] = {1, 1, 1, 1};
    // The material is red while the vertices are yellow with alpha 128, so the lit case shows that
    // the material supplies both colour and alpha.
    GfxMaterialParams material;
    const float red[4] = {1, 0, 0, 1};
    memcpy(material.diffuse, red, sizeof(red));
    GfxVertexLight light; // directional, shining along +z onto the quad
    light.type = 1;
    light.position[2] = 1.0f;
    memcpy(light.color, white, sizeof(white));
    // Both fogs are green, and the quad's red would fade if fog were applied where none is
    // expected. Alpha stays at 128 even under full fog.
    GfxFogParams linearFog; // start equal to end: the whole draw takes the fog colour
    linearFog.mode = 1;
    linearFog.color[1] = 1.0f;
    linearFog.color[3] = 1.0f;
    GfxFogParams thinFog; // exponential with no density: no fog
    thinFog.mode = 2;
    thinFog.color[1] = 1.0f;
    struct Case
    {
        const char* name;
        bool lighting;
        int alphaTest;
        float reference;
        const GfxFogParams* fog;
        Pixel expected;
    };
    // Vertex alpha 128 is about 0.502: greater than 0.25, so the quad is drawn, but not greater
    // than 0.75, so the clear colour stays.
    const Case cases[] = {
        // Light colours are halved: the full diffuse of a white light gives half the material.
        {"one directional light", true, kFuncDisabled, 0, nullptr, {128, 0, 0, 255}},
        {"alpha test passes", false, kFuncGreater, 0.25f, nullptr, {255, 255, 0, 128}},
        {"alpha test fails", false, kFuncGreater, 0.75f, nullptr, kClearColor},
        {"alpha test never", false, kFuncNever, 0.0f, nullptr, kClearColor},
        {"linear fog over no range", false, kFuncDisabled, 0, &linearFog, {0, 255, 0, 128}},
        {"exponential fog without density", false, kFuncDisabled, 0, &thinFog, {255, 255, 0, 128}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.5f, 1.0f}, 1.0f, 0);
        // Lighting, alpha test and fog are set again for every case, including switching them off,
        // so the order of the cases does not matter.
        device->SetFFLighting(c.lighting, false, 0);
        device->SetMaterial(material);
        device->SetLight(0, light);
        // With 1, light 0 stays on for the lit case; with 0, no light is left.
        device->DisableLights(c.lighting ? 1 : 0);
        SetAlphaTest(c.alphaTest, c.reference);
        if (c.fog != nullptr)
            device->EnableFog(*c.fog);
        else
            device->DisableFog();
        DrawLeftHalf(Pixel{255, 255, 0, 128}, true);
        ExpectPixel(*device, 40, 120, c.expected, 2);
    }
}

TEST_F(D3D11FixedFunctionDraw, PairsAreBuiltOncePerKey)
{
    // Counters are compared as differences, because earlier draws on the device have already
    // raised them.
    const int before = device->GetCallCounters().fixedFunctionPairsBuilt;
    const size_t pairs = device->GetFixedFunctionPairCount();
    const int shaderSets = device->GetCallCounters().shaderSets;
    DrawLeftHalf(Pixel{1, 2, 3, 4}, true);
    DrawLeftHalf(Pixel{5, 6, 7, 8}, true);
    // At most one, not exactly one: an earlier test may already have built the pair for this key.
    // The two draws differ in vertex colour values alone, which are not part of the state.
    EXPECT_LE(device->GetCallCounters().fixedFunctionPairsBuilt - before, 1);
    EXPECT_LE(device->GetFixedFunctionPairCount() - pairs, 1u);
    // The second draw sets no shader.
    const int afterTwo = device->GetCallCounters().shaderSets;
    // The count was taken after two draws, so this third draw with unchanged state must add
    // nothing to it.
    DrawLeftHalf(Pixel{5, 6, 7, 8}, true);
    EXPECT_EQ(afterTwo, device->GetCallCounters().shaderSets);
    // A pair is two shaders, so the first two draws together may set one pair at most.
    EXPECT_LE(afterTwo - shaderSets, 2);
}
