/*
 * Draws small scenes on the shared device and checks them by reading pixels back, covering
 * programs, render states, constant buffers, matrices, textures and render textures. The fixture
 * compiles a pass-through shader pair, describes the vertex layout and clears the target; a test
 * then changes the pass or the states, draws a quad over the left half and compares pixels on both
 * sides of the middle. Call counters show where the device is expected to skip redundant work.
 * Programs and surfaces made inside a test are destroyed by it, after the device has let go of
 * them, while the fixture's tear-down handles those kept in its fields.
 */
#include "Runtime/GfxDeviceD3D11/Wine/Tests/D3D11GTest.h"
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxBuffers.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDeviceD3D11/D3D11Bytecode.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Programs.h"
#include "Runtime/GfxDeviceD3D11/Wine/GfxDeviceD3D11.h"
#include "Runtime/GfxDeviceD3D11/Wine/Tests/D3D11DeviceTestSupport.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/GpuProgramParameters.h"

using D3D11TestSupport::CompileHLSL;
using D3D11TestSupport::ExpectPixel;
using D3D11TestSupport::GetTestDevice;
using D3D11TestSupport::Pixel;
using D3D11TestSupport::ProgramText;

namespace
{
// Positions pass through with w = 1, so vertex coordinates are clip space and no matrix is needed:
// x from -1 to 0 lands on pixels 0 to 159 of a 320 pixel wide target.
const char kVertexColorVS[] = "struct In { float3 pos : POSITION; float4 color : COLOR; };\n"
                              "struct Out { float4 pos : SV_Position; float4 color : COLOR; };\n"
                              "Out main(In v) { Out o; o.pos = float4(v.pos, 1); o.color = v.color; return o; }\n";
const char kVertexColorPS[] = "float4 main(float4 pos : SV_Position, float4 color : COLOR) : SV_Target\n"
                              "{ return color; }\n";
// The colour from a constant buffer, in place of the vertex colour.
const char kConstantColorPS[] = "cbuffer KavriTestColors { float4 _Tint; float4 _Unused; };\n"
                                "float4 main(float4 pos : SV_Position, float4 color : COLOR) : SV_Target\n"
                                "{ return _Tint; }\n";

// Three floats take 12 bytes and the four colour bytes follow, 16 in total. The channel offsets in
// SetUp and the stride in DrawLeftHalf depend on this layout, so a new field means changing them
// too.
struct TestVertex
{
    float x, y, z;
    uint8_t r, g, b, a;
};

// A device with the programs of one pass and a quad over the left half of the target (x < 0 in
// clip space) at depth z; the winding of its triangles is clockwise (front-facing) unless reversed.
class D3D11Draw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = GetTestDevice();
        ASSERT_NE(nullptr, device);
        // The device is shared, so the pass and states of an earlier test could still be current.
        // This comes before the fixture binds its own.
        device->InvalidateState();
        vertexShader = MakeProgram("vs_5_0", kVertexColorVS);
        pixelShader = MakeProgram("ps_5_0", kVertexColorPS);
        ASSERT_TRUE(vertexShader != nullptr && vertexShader->IsSupported());
        ASSERT_TRUE(pixelShader != nullptr && pixelShader->IsSupported());
        VertexChannelsLayout layout; // every channel absent
        // Stream 0, then the byte offset in TestVertex, the format and the number of components:
        // the position is three floats at 0, the colour four bytes at 12.
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
        declaration = device->GetVertexDeclaration(layout);
        vertices = device->CreateVertexBuffer();
        BindPass(pixelShader, nullptr, nullptr, 0);
        // Draws at one depth, one over the other, all pass.
        GfxDepthState always;
        always.depthWrite = false;
        always.depthFunc = kFuncAlways;
        SetStates(GfxBlendState(), always, GfxRasterState());
        device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.5f, 1.0f}, 1.0f, 0);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when an assertion in SetUp failed, so the device, the
        // buffer and each program may still be null here.
        if (device == nullptr)
            return;
        // Comes before the deletions, so that the device does not go on holding a buffer or
        // program that is about to disappear.
        device->InvalidateState();
        if (vertices != nullptr)
            device->DeleteVertexBuffer(vertices);
        for (GpuProgram* program : {vertexShader, pixelShader, constantShader})
            if (program != nullptr)
                device->DestroyGpuProgram(program);
    }

    // A compile error yields empty bytecode and so a text with only the profile line. The failure
    // is already recorded then, and callers test IsSupported before drawing with the result.
    GpuProgram* MakeProgram(const char* profile, const char* hlsl)
    {
        const std::string text = ProgramText(profile, CompileHLSL(hlsl, profile));
        GpuProgramCreation creation;
        return device->CreateGpuProgram(text.c_str(), creation);
    }
    // Only the pixel stage can be given constant values here; a vertex program gets its parameters
    // without a value buffer, as the built-in matrices come from the device's transforms. Without
    // a vertex program the fixture's own is used.
    void BindPass(GpuProgram* pixel, const GpuProgramParameters* pixelParameters, const uint8_t* values, uint32_t size,
                  GpuProgram* vertex = nullptr, const GpuProgramParameters* vertexParameters = nullptr)
    {
        // Vertex program first, pixel program second, in the order of the stage index. The stages
        // left out of the braces become null, as do their parameters, buffers and sizes.
        GpuProgram* programs[kShaderStageCount] = {vertex != nullptr ? vertex : vertexShader, pixel};
        const GpuProgramParameters* parameters[kShaderStageCount] = {vertexParameters, pixelParameters};
        const uint8_t* buffers[kShaderStageCount] = {nullptr, values};
        const uint32_t sizes[kShaderStageCount] = {0, size};
        device->SetShadersThreadable(programs, parameters, buffers, sizes);
    }
    // Sets all four state objects, so a case cannot inherit one from the case before it. Creating
    // them on each call is fine because equal descriptions give the same object. The stencil state
    // is the default with reference 0.
    void SetStates(const GfxBlendState& blend, const GfxDepthState& depth, const GfxRasterState& raster)
    {
        device->SetBlendState(device->CreateBlendState(blend), 0.0f);
        device->SetDepthState(device->CreateDepthState(depth));
        device->SetStencilState(device->CreateStencilState(GfxStencilState()), 0);
        device->SetRasterState(device->CreateRasterState(raster));
    }
    void DrawLeftHalf(float z, Pixel color, bool reversed = false)
    {
        // Two triangles without indices, so the shared corners appear twice. The first goes from
        // lower left to upper left to upper middle, which is clockwise on screen.
        TestVertex quad[6] = {{-1, -1, z, 0, 0, 0, 0}, {-1, 1, z, 0, 0, 0, 0}, {0, 1, z, 0, 0, 0, 0},
                              {-1, -1, z, 0, 0, 0, 0}, {0, 1, z, 0, 0, 0, 0},  {0, -1, z, 0, 0, 0, 0}};
        // Swapping the last two corners of each triangle turns the winding around while covering
        // the same pixels, so only culling can tell the two forms apart.
        if (reversed)
        {
            std::swap(quad[1], quad[2]);
            std::swap(quad[4], quad[5]);
        }
        for (TestVertex& v : quad)
        {
            v.r = color.r;
            v.g = color.g;
            v.b = color.b;
            v.a = color.a;
        }
        // The same buffer is refilled for each draw with 6 vertices of 16 bytes, 96 in total. A
        // test that draws twice therefore relies on the first draw keeping its own data.
        device->UpdateVertexBuffer(*vertices, kGfxBufferModeDynamic, sizeof(quad), quad);
        VertexStreamSource stream;
        stream.buffer = vertices;
        stream.stride = sizeof(TestVertex);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.vertexCount = 6;
        device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, ChannelAssigns());
    }

    // Null until SetUp fills them, which is what TearDown tests for. The device belongs to the
    // test support and the declaration comes from the device, so neither is deleted here.
    GfxDeviceD3D11* device = nullptr;
    GpuProgram* vertexShader = nullptr;
    GpuProgram* pixelShader = nullptr;
    GpuProgram* constantShader = nullptr;
    VertexDeclaration* declaration = nullptr;
    VertexBuffer* vertices = nullptr;
};

// The byte form of the clear colour used by SetUp and the tests: blue 0.5 is stored as 128.
// Finding it at a pixel means that nothing was drawn there.
const Pixel kClearColor{0, 0, 128, 255};
}

// The quad ends at x = 160, so the pixels at 10 and 150 must be red and those at 170 and 310 must
// keep the clear colour.
TEST_F(D3D11Draw, VertexColorsReachTheTargetThroughBuffersLayoutAndPrograms)
{
    DrawLeftHalf(0.5f, Pixel{255, 0, 0, 255});
    ExpectPixel(*device, 10, 120, Pixel{255, 0, 0, 255});
    ExpectPixel(*device, 150, 230, Pixel{255, 0, 0, 255});
    ExpectPixel(*device, 170, 120, kClearColor);
    ExpectPixel(*device, 310, 10, kClearColor);
}

TEST_F(D3D11Draw, RenderStatesDecideWhatIsDrawn)
{
    GfxBlendState additive;
    // Source and target are added: (255, 64, 0) over (0, 0, 128) gives (255, 64, 128), and alpha
    // stops at 255.
    additive.srcBlend = additive.dstBlend = kBlendOne;
    GfxBlendState noRed;
    // Binary 0111 leaves out the bit of value 8, which is red. Green, blue and alpha are still
    // written, so the blue of the clear becomes 0 while red keeps its cleared 0.
    noRed.renderTargetWriteMask = 7;
    GfxDepthState lessEqual;
    // Used against a depth cleared to 0.5: the quad at 0.2 passes and the one at 0.8 is rejected.
    lessEqual.depthFunc = kFuncLEqual;
    GfxRasterState cullBack, cullOff;
    cullOff.cullMode = kCullOff;
    struct Case
    {
        const char* name;
        GfxBlendState blend;
        GfxDepthState depth;
        GfxRasterState raster;
        float z;
        bool reversed, mirrored;
        Pixel expected;
    };
    // Culling is tried with both windings, with and without mirroring. Mirroring swaps the side
    // that counts as the back, so the reversed quad appears and the normal one vanishes although
    // the raster state is the same.
    const Case cases[] = {
        {"additive blending", additive, GfxDepthState(), cullBack, 0.5f, false, false, {255, 64, 128, 255}},
        {"red not written", noRed, GfxDepthState(), cullBack, 0.5f, false, false, {0, 64, 0, 255}},
        {"in front of the cleared depth", GfxBlendState(), lessEqual, cullBack, 0.2f, false, false, {255, 64, 0, 255}},
        {"behind the cleared depth", GfxBlendState(), lessEqual, cullBack, 0.8f, false, false, kClearColor},
        {"back faces culled", GfxBlendState(), GfxDepthState(), cullBack, 0.5f, true, false, kClearColor},
        {"no culling", GfxBlendState(), GfxDepthState(), cullOff, 0.5f, true, false, {255, 64, 0, 255}},
        {"mirrored: back faces drawn", GfxBlendState(), GfxDepthState(), cullBack, 0.5f, true, true, {255, 64, 0, 255}},
        {"mirrored: front faces culled", GfxBlendState(), GfxDepthState(), cullBack, 0.5f, false, true, kClearColor},
    };
    for (const Case& c : cases)
    {
        // Depth is cleared to the middle: the default test (less) passes at 0.5 only without it.
        device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.5f, 1.0f}, c.z == 0.5f ? 1.0f : 0.5f, 0);
        SetStates(c.blend, c.depth, c.raster);
        device->SetBackfaceMode(c.mirrored);
        DrawLeftHalf(c.z, Pixel{255, 64, 0, 255}, c.reversed);
        // Put back straight after the draw, so the mirrored mode reaches neither the next case nor
        // a later test on the same device.
        device->SetBackfaceMode(false);
        SCOPED_TRACE(c.name);
        ExpectPixel(*device, 40, 100, c.expected, 1);
    }
}

// Expected counts are differences from a snapshot, because SetUp and earlier tests have already
// raised the counters. The steps build on each other: each one changes a single input of the draw
// before it.
TEST_F(D3D11Draw, StateObjectsAreMadeOncePerDescriptionAndBoundWhenTheyChange)
{
    GfxBlendState blend;
    blend.srcBlend = kBlendSrcAlpha;
    EXPECT_EQ(device->CreateBlendState(blend), device->CreateBlendState(blend));
    const int bindsBefore = device->GetCallCounters().blendStateBinds;
    device->SetBlendState(device->CreateBlendState(blend), 0.25f);
    // Only the second argument differs from the call before. The state object is the same, so the
    // pair counts as one bind, the one caused by leaving the fixture's default blend state.
    device->SetBlendState(device->CreateBlendState(blend), 0.5f);
    EXPECT_EQ(bindsBefore + 1, device->GetCallCounters().blendStateBinds);

    // Two draws with the same inputs make and bind the rasterizer object once; scissoring is
    // an input of its own.
    DrawLeftHalf(0.5f, Pixel{255, 0, 0, 255});
    // A copy and not a reference, taken after the first draw has brought the fixture's states to
    // the API. What the second draw adds is then visible as a difference.
    const D3D11CallCounters before = device->GetCallCounters();
    DrawLeftHalf(0.5f, Pixel{255, 0, 0, 255});
    EXPECT_EQ(before.rasterStateSets, device->GetCallCounters().rasterStateSets);
    EXPECT_EQ(before.depthStencilStateSets, device->GetCallCounters().depthStencilStateSets);
    device->SetScissorRect(RectInt(0, 0, 20, 20));
    // Two different rectangles but one more rasterizer set: the rasterizer object depends on
    // whether scissoring is on, while the rectangle itself is passed separately.
    device->SetScissorRect(RectInt(0, 0, 30, 30));
    DrawLeftHalf(0.5f, Pixel{0, 255, 0, 255});
    EXPECT_EQ(before.rasterStateSets + 1, device->GetCallCounters().rasterStateSets);
    // The scissor rectangle (top left 0,0 to 30,30) limits the draw.
    ExpectPixel(*device, 10, 239 - 10, Pixel{0, 255, 0, 255});
    // Scissor rows count from the top and read-back rows from the bottom, hence 239 - y. Row 40
    // from the top lies outside the 30 x 30 rectangle and keeps the red of the earlier draw.
    ExpectPixel(*device, 40, 239 - 40, Pixel{255, 0, 0, 255});
    device->DisableScissor();

    // A new stencil reference alone reaches the API at the next draw.
    const int depthSets = device->GetCallCounters().depthStencilStateSets;
    // The state object equals the one SetStates bound with reference 0. Direct3D 11 takes the
    // object and the reference in one call, so the changed reference alone has to cause another
    // set.
    device->SetStencilState(device->CreateStencilState(GfxStencilState()), 7);
    DrawLeftHalf(0.5f, Pixel{255, 0, 0, 255});
    EXPECT_EQ(depthSets + 1, device->GetCallCounters().depthStencilStateSets);
}

TEST_F(D3D11Draw, ConstantBuffersCarryPassValuesAndSkipRedundantUploads)
{
    // Kept in the fixture's field, so TearDown destroys it even if the assertion below ends the
    // test.
    constantShader = MakeProgram("ps_5_0", kConstantColorPS);
    ASSERT_TRUE(constantShader->IsSupported());
    GpuProgramParameters parameters;
    // The size and offsets follow the HLSL declaration: two float4 values of 16 bytes each, _Tint
    // at 0 and _Unused at 16, 32 bytes together.
    parameters.SetConstantBuffer(0, "KavriTestColors", 32);
    parameters.AddValueParam("_Tint", 0, 0, 1, 4, true, 0, nullptr);
    parameters.AddValueParam("_Unused", 16, 0, 1, 4, true, 0, nullptr);
    // The 9.0 values belong to _Unused. Read by mistake as the tint, they would clamp to 255 in
    // every channel and give white in place of cyan.
    const float values[8] = {0.0f, 1.0f, 1.0f, 1.0f, 9.0f, 9.0f, 9.0f, 9.0f};
    const int uploadsBefore = device->GetCallCounters().constantBufferUploads;
    BindPass(constantShader, &parameters, reinterpret_cast<const uint8_t*>(values), sizeof(values));
    EXPECT_EQ(uploadsBefore, device->GetCallCounters().constantBufferUploads) << "uploads wait for the draw";
    DrawLeftHalf(0.5f, Pixel{255, 0, 0, 255});
    ExpectPixel(*device, 10, 120, Pixel{0, 255, 255, 255});
    EXPECT_EQ(uploadsBefore + 1, device->GetCallCounters().constantBufferUploads);

    // The same values again: no upload and no bind.
    const D3D11CallCounters before = device->GetCallCounters();
    // Binding alone must leave the counters as they are; whether the draw then uploads is checked
    // separately below.
    BindPass(constantShader, &parameters, reinterpret_cast<const uint8_t*>(values), sizeof(values));
    EXPECT_EQ(before.constantBufferUploads, device->GetCallCounters().constantBufferUploads);
    EXPECT_EQ(before.constantBufferBinds, device->GetCallCounters().constantBufferBinds);
    EXPECT_EQ(before.shaderSets, device->GetCallCounters().shaderSets);

    // New values: one upload, and the draw shows them.
    DrawLeftHalf(0.5f, Pixel{255, 0, 0, 255});
    // Checked after a draw as well, since uploads are put off until then. Equal values must not be
    // sent again at that point either.
    EXPECT_EQ(before.constantBufferUploads, device->GetCallCounters().constantBufferUploads);
    const float yellow[8] = {1.0f, 1.0f, 0.0f, 1.0f, 9.0f, 9.0f, 9.0f, 9.0f};
    BindPass(constantShader, &parameters, reinterpret_cast<const uint8_t*>(yellow), sizeof(yellow));
    DrawLeftHalf(0.5f, Pixel{255, 0, 0, 255});
    // The snapshot dates from before the repeated bind, so the one upload counted here covers both
    // that bind and the new yellow values.
    EXPECT_EQ(before.constantBufferUploads + 1, device->GetCallCounters().constantBufferUploads);
    ExpectPixel(*device, 10, 120, Pixel{255, 255, 0, 255});
}

TEST_F(D3D11Draw, ProgramTextsAndSignatures)
{
    // The compiler's own container checksum is the one the device computes.
    const std::vector<uint8_t> bytecode = CompileHLSL(kVertexColorVS, "vs_5_0");
    // A compiled container starts with a 4-byte tag and a 16-byte checksum, and the checksum
    // covers what follows from byte 20. The size check keeps the subtraction below from wrapping
    // around.
    ASSERT_GT(bytecode.size(), 20u);
    uint8_t checksum[16];
    ComputeDXBCChecksum(bytecode.data() + 20, bytecode.size() - 20, checksum);
    EXPECT_EQ(0, memcmp(checksum, bytecode.data() + 4, 16));

    // Two vertex programs with the same inputs share one stored signature.
    GpuProgram* other = MakeProgram("vs_4_0", "struct In { float3 pos : POSITION; float4 color : COLOR; };\n"
                                              "float4 main(In v) : SV_Position { return float4(v.pos * 2, 1); }\n");
    ASSERT_TRUE(other->IsSupported());
    // The two programs differ in profile, code and outputs. Only their inputs agree, and that is
    // what the stored signature depends on.
    EXPECT_EQ(static_cast<ShaderProgramD3D11*>(vertexShader)->inputSignature,
              static_cast<ShaderProgramD3D11*>(other)->inputSignature);
    device->DestroyGpuProgram(other);

    // Bytecode the API refuses: an unsupported program and the console line.
    GpuProgramCreation creation;
    // Eight letters make four bytes, too few for even the header of a container. The device still
    // returns an object, which reports itself as unsupported and has to be destroyed like a
    // working one.
    GpuProgram* broken = device->CreateGpuProgram("ps_5_0\nabcdabcd", creation);
    ASSERT_NE(nullptr, broken);
    EXPECT_FALSE(broken->IsSupported());
    device->DestroyGpuProgram(broken);
}

TEST_F(D3D11Draw, BuiltinMatricesFollowTheTransforms)
{
    // The model-view-projection matrix of a constant buffer places the quad.
    GpuProgram* transformed =
        MakeProgram("vs_5_0", "cbuffer KavriPerDraw { float4x4 glstate_matrix_mvp; float4x4 _Object2World; };\n"
                              "struct In { float3 pos : POSITION; float4 color : COLOR; };\n"
                              "struct Out { float4 pos : SV_Position; float4 color : COLOR; };\n"
                              "Out main(In v) { Out o; o.pos = mul(glstate_matrix_mvp, float4(v.pos, 1));\n"
                              "  o.color = v.color; return o; }\n");
    ASSERT_TRUE(transformed->IsSupported());
    GpuProgramParameters parameters;
    // Two 4 x 4 float matrices of 64 bytes each: the first at offset 0, the second at 64, 128
    // bytes in all.
    parameters.SetConstantBuffer(0, "KavriPerDraw", 128);
    parameters.AddMatrixParam("glstate_matrix_mvp", 0, 4, 4, 0, nullptr);
    parameters.AddMatrixParam("_Object2World", 64, 4, 4, 0, nullptr);
    BindPass(pixelShader, nullptr, nullptr, 0, transformed, &parameters);
    struct Case
    {
        // World x + 1 moves the quad from x -1..0 to 0..1, so pixel 250 is covered and 40 is
        // empty. View y + 1 moves it from y -1..1 to 0..2; the part above 1 is clipped, which
        // leaves rows 120 to 239. The last case moves nothing and shows that the earlier offsets
        // are gone.
        float worldX, viewY;
        int x, y; // a pixel inside the moved quad
        int emptyX, emptyY;
    };
    // World moves right by one (the right half), the view up by one (the upper left quarter).
    const Case cases[] = {
        {1.0f, 0.0f, 250, 120, 40, 120}, {0.0f, 1.0f, 40, 200, 40, 40}, {0.0f, 0.0f, 40, 40, 250, 40}};
    for (const Case& c : cases)
    {
        device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.5f, 1.0f}, 1.0f, 0);
        Matrix4x4f view, world;
        view.SetTranslate(Vector3f(0.0f, c.viewY, 0.0f));
        world.SetTranslate(Vector3f(c.worldX, 0.0f, 0.0f));
        // A default-constructed matrix serves as the identity here, so positions stay in clip
        // space apart from the two translations.
        device->SetProjectionMatrix(Matrix4x4f());
        device->SetViewMatrix(view);
        device->SetWorldMatrix(world);
        DrawLeftHalf(0.5f, Pixel{255, 0, 0, 255});
        SCOPED_TRACE(testing::Message() << "world x " << c.worldX << " view y " << c.viewY);
        ExpectPixel(*device, c.x, c.y, Pixel{255, 0, 0, 255});
        ExpectPixel(*device, c.emptyX, c.emptyY, kClearColor);
    }
    // The transforms belong to the shared device and would otherwise move what later tests draw
    // with built-in matrices.
    device->SetWorldMatrix(Matrix4x4f());
    device->SetViewMatrix(Matrix4x4f());
    device->InvalidateState();
    device->DestroyGpuProgram(transformed);
}

TEST_F(D3D11Draw, TexturesAreUploadedConvertedAndSampled)
{
    // The left half samples a 2 x 2 texture, point filtered: u across, v down.
    GpuProgram* uvVertex = MakeProgram("vs_5_0", "struct In { float3 pos : POSITION; };\n"
                                                 "struct Out { float4 pos : SV_Position; float2 uv : TEXCOORD0; };\n"
                                                 "Out main(In v) { Out o; o.pos = float4(v.pos, 1);\n"
                                                 "  o.uv = float2(v.pos.x + 1, (1 - v.pos.y) * 0.5); return o; }\n");
    GpuProgram* sampling = MakeProgram("ps_5_0", "Texture2D _MainTex; SamplerState sampler_MainTex;\n"
                                                 "float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0)\n"
                                                 "  : SV_Target { return _MainTex.Sample(sampler_MainTex, uv); }\n");
    ASSERT_TRUE(uvVertex->IsSupported() && sampling->IsSupported());
    // The vertex program reads the position only and derives the coordinates from it: x -1..0
    // gives u 0..1, and y 1..-1 gives v 0..1, so v = 0 is the top edge.
    BindPass(sampling, nullptr, nullptr, 0, uvVertex, nullptr);
    // Row by row from the top: red and green, then blue with half alpha and white with alpha 0.
    // The differing alphas reveal a format whose alpha byte is taken from the wrong place.
    const Pixel texels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {255, 255, 255, 0}};
    struct Case
    {
        const char* name;
        int format;
        std::vector<uint8_t> data;
        Pixel expected[4];
    };
    // Copies 16-bit values into bytes in the machine's own order, as the half-float upload expects
    // them. In that format 0x3C00 is 1.0 and 0x3800 is 0.5, which reads back as 128.
    const auto halves = [](std::initializer_list<uint16_t> values) {
        std::vector<uint8_t> bytes(values.size() * 2);
        memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    // The same picture in different byte orders: opaque red is 255, 0, 0, 255 in RGBA32 but 255,
    // 255, 0, 0 in ARGB32 and 0, 0, 255, 255 in BGRA32. RGB24 has no alpha and must read as
    // opaque; Alpha8 has no colour and must read as black.
    const Case cases[] = {
        {"RGBA32",
         kTexFormatRGBA32,
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 255, 255, 255, 0},
         {texels[0], texels[1], texels[2], texels[3]}},
        {"ARGB32",
         kTexFormatARGB32,
         {255, 255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255},
         {texels[0], texels[1], texels[2], texels[3]}},
        {"BGRA32",
         kTexFormatBGRA32,
         {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 128, 255, 255, 255, 0},
         {texels[0], texels[1], texels[2], texels[3]}},
        {"RGB24",
         kTexFormatRGB24,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255},
         {texels[0], texels[1], {0, 0, 255, 255}, {255, 255, 255, 255}}},
        {"Alpha8", kTexFormatAlpha8, {255, 0, 128, 64}, {{0, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 128}, {0, 0, 0, 64}}},
        {"RGBAHalf",
         kTexFormatRGBAHalf,
         halves({0x3C00, 0, 0, 0x3C00, 0, 0x3C00, 0, 0x3C00, 0, 0, 0x3C00, 0x3800, 0x3C00, 0x3C00, 0x3C00, 0}),
         {texels[0], texels[1], {0, 0, 255, 128}, texels[3]}},
    };
    // One texture identifier serves all cases, so each upload also has to replace contents of
    // another format.
    const TextureID id = device->CreateTextureID();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.5f, 1.0f}, 1.0f, 0);
        device->UploadTexture2D(id, kTexDim2D, c.data.data(), int(c.data.size()), 2, 2, c.format, 1, 0, 0, 0);
        device->SetTextureParams(id, kTexDim2D, 0, 1, 0, false, 0);
        device->SetTexture(kShaderStageFragment, 0, 0, id, kTexDim2D, 0.0f);
        // The vertex colour is zero and the sampling program ignores it, so whatever appears comes
        // from the texture.
        DrawLeftHalf(0.5f, Pixel{0, 0, 0, 0});
        // Quarters of the left half (160 x 240): texel (0,0) top left ... (1,1) bottom right.
        ExpectPixel(*device, 40, 180, c.expected[0], 1);
        // Pixel centre (120.5, 180.5) gives u = 120.5 / 160 = 0.75 and v = 59.5 / 240 = 0.25, well
        // inside the right texel of the top row and far from a texel edge.
        ExpectPixel(*device, 120, 180, c.expected[1], 1);
        ExpectPixel(*device, 40, 60, c.expected[2], 1);
        ExpectPixel(*device, 120, 60, c.expected[3], 1);
    }
    // A second bind of the same texture makes no API call; a format the device does not take
    // leaves the texture as it was and says so.
    const int binds = device->GetTextures().GetViewBinds();
    device->SetTexture(kShaderStageFragment, 0, 0, id, kTexDim2D, 0.0f);
    // The loop's last pass already bound this texture to the same slot, so the counter must stand
    // still.
    EXPECT_EQ(binds, device->GetTextures().GetViewBinds());
    const uint8_t packed[8] = {};
    // The size is right for the format, 2 x 2 texels of two bytes, so the format is the only
    // reason for the refusal.
    device->UploadTexture2D(id, kTexDim2D, packed, sizeof(packed), 2, 2, kTexFormatARGB4444, 1, 0, 0, 0);
    EXPECT_NE(nullptr, device->GetTextures().Find(id));
    const uint8_t tooShort[3] = {};
    // An RGBA32 picture of 2 x 2 needs 16 bytes and only 3 are offered. The byte count passed
    // along is what lets the device notice before reading past the array.
    device->UploadTexture2D(id, kTexDim2D, tooShort, sizeof(tooShort), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    device->DeleteTexture(id);
    EXPECT_EQ(nullptr, device->GetTextures().Find(id));
    // The two programs are still bound from BindPass, so the device drops its state before they
    // are destroyed.
    device->InvalidateState();
    device->DestroyGpuProgram(uvVertex);
    device->DestroyGpuProgram(sampling);
}

TEST_F(D3D11Draw, RenderTexturesAreDrawnIntoReadBackAndSampled)
{
    // Draw into a 64 x 64 render texture, read it back, then sample it on the back buffer.
    const TextureID id = device->CreateTextureID();
    // The colour surface gets a texture identifier because it is sampled later; the depth surface
    // is only drawn with and gets 0.
    RenderSurfaceHandle color = device->CreateRenderColorSurface(id, 64, 64, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 64, 64, 1, kTexDim2D, 2, 0);
    ASSERT_TRUE(color.IsValid() && depth.IsValid());
    GfxRenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = color;
    setup.depth = depth;
    device->SetRenderTargets(setup);
    EXPECT_EQ(64, device->GetCurrentTargetWidth());
    // With the back buffer's 320 x 240 viewport the quad would reach x = 160 and cover the whole
    // 64 pixel target. With this one it ends at x = 32, between the two pixels read below.
    device->SetViewport(RectInt(0, 0, 64, 64));
    device->Clear(kGfxClearAll, ColorRGBAf{1.0f, 1.0f, 0.0f, 1.0f}, 1.0f, 0);
    DrawLeftHalf(0.5f, Pixel{255, 0, 255, 255});
    ExpectPixel(*device, 10, 10, Pixel{255, 0, 255, 255});
    ExpectPixel(*device, 50, 10, Pixel{255, 255, 0, 255});

    // Direct3D 11 does not let a texture be a render target and a shader input at the same time,
    // so the target changes before the texture is bound for sampling.
    device->SetBackBufferAsRenderTarget();
    device->SetViewport(RectInt(0, 0, 320, 240));
    device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.5f, 1.0f}, 1.0f, 0);
    GpuProgram* uvVertex = MakeProgram("vs_5_0", "struct In { float3 pos : POSITION; };\n"
                                                 "struct Out { float4 pos : SV_Position; float2 uv : TEXCOORD0; };\n"
                                                 "Out main(In v) { Out o; o.pos = float4(v.pos, 1);\n"
                                                 "  o.uv = float2(v.pos.x + 1, (1 - v.pos.y) * 0.5); return o; }\n");
    GpuProgram* sampling = MakeProgram("ps_5_0", "Texture2D _MainTex; SamplerState sampler_MainTex;\n"
                                                 "float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0)\n"
                                                 "  : SV_Target { return _MainTex.Sample(sampler_MainTex, uv); }\n");
    BindPass(sampling, nullptr, nullptr, 0, uvVertex, nullptr);
    device->SetTextureParams(id, kTexDim2D, 0, 1, 0, false, 0);
    device->SetTexture(kShaderStageFragment, 0, 0, id, kTexDim2D, 0.0f);
    DrawLeftHalf(0.5f, Pixel{0, 0, 0, 0});
    // The render texture's left half (magenta) fills the left quarter of the screen.
    ExpectPixel(*device, 40, 120, Pixel{255, 0, 255, 255});
    // Pixel 120 samples at u = 0.75, in the half of the render texture that the quad left yellow.
    ExpectPixel(*device, 120, 120, Pixel{255, 255, 0, 255});

    // Destroying bound or sampled surfaces leaves neither bound.
    device->SetRenderTargets(setup);
    // At this point the surface is both the current target and the texture in the sampling slot.
    // The call also resets the handle passed to it, and the texture identifier disappears with the
    // surface, so no separate texture deletion follows.
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    EXPECT_FALSE(color.IsValid());
    EXPECT_EQ(320, device->GetCurrentTargetWidth()) << "back on the back buffer";
    EXPECT_EQ(nullptr, device->GetTextures().Find(id));
    // The target changed through the destruction and not through a call of this test, so the
    // viewport is set to the back buffer's size explicitly.
    device->SetViewport(RectInt(0, 0, 320, 240));

    // Formats without an equivalent are refused with a message.
    RenderSurfaceHandle packed = device->CreateRenderColorSurface(0, 8, 8, 1, 1, kTexDim2D, 4, 0);
    EXPECT_FALSE(packed.IsValid());
    device->InvalidateState();
    device->DestroyGpuProgram(uvVertex);
    device->DestroyGpuProgram(sampling);
}

namespace
{
// What the texture layer's read-back hook does for a float image: asks for RGBA floats.
std::vector<float> s_ReadFloats;
bool ReadFloatsIntoImage(ImageReference&, int, int, int width, int height, void* context,
                         bool (*read)(void* context, int format, void* pixels))
{
    // Four floats per pixel, filled with -1, a value no case expects, so floats that the read
    // leaves unwritten are noticed.
    s_ReadFloats.assign(size_t(width) * size_t(height) * 4, -1.0f);
    // The context is handed back untouched; the callback uses it to fill the buffer in the format
    // named here, and its result decides whether the read-back succeeds.
    return read(context, kTexFormatRGBAFloat, s_ReadFloats.data());
}
}

TEST_F(D3D11Draw, FloatRenderTexturesReadBackAsFloats)
{
    struct Case
    {
        int format; // RenderTextureFormat
        float value[4];
    };
    // Values such as 2.0, -3.5 and 100.0 would not survive clamping to 0..1. All of them can be
    // held exactly in 16-bit floats, so the comparison needs no tolerance.
    const Case cases[] = {{2, {0.25f, 0.5f, 1.0f, 2.0f}}, {11, {-3.5f, 0.125f, 100.0f, 1.0f}}};
    // Kept so that the hook in place before this test can be put back after the loop.
    const auto previous = GetGfxDeviceHooks().readPixelsIntoImage;
    GetGfxDeviceHooks().readPixelsIntoImage = &ReadFloatsIntoImage;
    for (const Case& c : cases)
    {
        RenderSurfaceHandle color = device->CreateRenderColorSurface(0, 16, 8, 1, 1, kTexDim2D, c.format, 0);
        ASSERT_TRUE(color.IsValid()) << c.format;
        GfxRenderTargetSetup setup;
        setup.colorCount = 1;
        setup.color[0] = color;
        device->SetRenderTargets(setup);
        device->Clear(kGfxClearColor, ColorRGBAf{c.value[0], c.value[1], c.value[2], c.value[3]}, 1.0f, 0);
        // The image itself is the texture layer's (never touched by the stand-in hook).
        alignas(16) unsigned char imageStandIn[64] = {};
        ASSERT_TRUE(device->ReadbackImage(*reinterpret_cast<ImageReference*>(imageStandIn), 3, 2, 2, 2, 0, 0))
            << c.format;
        // A rectangle of 2 x 2 pixels with four floats each makes 16. The clear gave every pixel
        // the same colour, so i % 4 selects the expected channel.
        ASSERT_EQ(16u, s_ReadFloats.size());
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(c.value[i % 4], s_ReadFloats[size_t(i)]) << "format " << c.format << " float " << i;
        // A byte screenshot of a float target is refused.
        uint8_t rgba[4];
        EXPECT_FALSE(device->CaptureScreenshot(0, 0, 1, 1, rgba));
        // The surface is unbound first, so the one being destroyed is no longer the current
        // target.
        device->SetBackBufferAsRenderTarget();
        device->DestroyRenderSurface(color);
    }
    GetGfxDeviceHooks().readPixelsIntoImage = previous;
}
