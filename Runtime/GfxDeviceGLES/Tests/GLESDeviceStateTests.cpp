// The device's render state objects, clears and render-target switching, through the recording
// table: which calls reach the driver.
#include <gtest/gtest.h>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceOpenGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESTestTables.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Tests/Support/ConsoleCapture.h"

using GLESTestTables::Call;
using GLESTestTables::RecordingGLES;

namespace
{
// An ES 3.0 device over the recording table; the log starts empty after construction.
class GLESRecordedDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device comes from the same function the real creators end in, with the scripted
        // lookup in place of the driver's. The cast gives the tests access to members that
        // GfxDeviceGLES adds, such as its cached state and framebuffer count.
        m_Device = static_cast<GfxDeviceGLES*>(
            CreateGfxDeviceGLESWithTables(kGfxRendererOpenGLES30, &GLESTestTables::ScriptedLookup));
        ASSERT_NE(m_Device, nullptr);
        m_Recording.ClearCalls();
    }
    // The recording is a member of the fixture and outlives this call, so driver calls made while
    // the device is deleted still find their table.
    void TearDown() override { KAVRI_DELETE(m_Device, kMemGfxDevice); }

    // Colour and alpha get the same factors, and the other fields keep their defaults. Two calls
    // with equal arguments therefore describe equal states.
    const DeviceBlendState* Blend(uint8_t src, uint8_t dst, uint8_t alphaTest = kFuncDisabled)
    {
        GfxBlendState state;
        state.srcBlend = state.srcBlendAlpha = src;
        state.dstBlend = state.dstBlendAlpha = dst;
        state.alphaTest = alphaTest;
        return m_Device->CreateBlendState(state);
    }
    const DeviceDepthState* Depth(bool write, uint8_t func)
    {
        GfxDepthState state;
        state.depthWrite = write;
        state.depthFunc = func;
        return m_Device->CreateDepthState(state);
    }
    const DeviceRasterState* Raster(int cull, int bias = 0)
    {
        GfxRasterState state;
        state.cullMode = cull;
        state.depthBias = bias;
        return m_Device->CreateRasterState(state);
    }

    RecordingGLES m_Recording;
    GfxDeviceGLES* m_Device = nullptr;
};
}

// The helpers return pointers, so these checks compare identity: an equal description must give
// back the object made earlier. Making a state object sends nothing to the driver; that waits for
// the matching Set call.
TEST_F(GLESRecordedDevice, EqualDescriptionsShareOneStateObject)
{
    EXPECT_EQ(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha), Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha));
    EXPECT_NE(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha), Blend(kBlendOne, kBlendOne));
    EXPECT_EQ(Depth(true, kFuncLess), Depth(true, kFuncLess));
    EXPECT_EQ(Raster(kCullOff), Raster(kCullOff));
    EXPECT_TRUE(m_Recording.Calls().empty());
}

TEST_F(GLESRecordedDevice, BlendStatesSendOnlyWhatChanged)
{
    const DeviceBlendState* alpha = Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    m_Device->SetBlendState(alpha, 0.5f);
    EXPECT_EQ(m_Recording.Names(), (std::vector<std::string>{"Enable", "BlendFuncSeparate", "BlendEquationSeparate"}));
    m_Recording.ClearCalls();
    // Neither repeat may reach the driver. The first matches in both object and reference value,
    // and the second differs in the reference value alone.
    m_Device->SetBlendState(alpha, 0.5f);
    m_Device->SetBlendState(alpha, 0.25f); // no alpha-test extension: nothing to send
    EXPECT_TRUE(m_Recording.Calls().empty());

    // One, Zero, One, Zero is no blending: GL_BLEND goes off and no factors are sent.
    m_Device->SetBlendState(Blend(kBlendOne, kBlendZero), 0.25f);
    EXPECT_EQ(m_Recording.Calls(), (std::vector<Call>{{"Disable", {double(GL_BLEND)}}}));
    m_Recording.ClearCalls();
    // Coming from blending switched off, One/One sends all three calls. The step to DstColor/One
    // then changes a factor but neither the switch nor the equation, so it adds a single
    // BlendFuncSeparate, which makes four names in total.
    m_Device->SetBlendState(Blend(kBlendOne, kBlendOne), 0.25f);
    m_Device->SetBlendState(Blend(kBlendDstColor, kBlendOne), 0.25f);
    EXPECT_EQ(m_Recording.Names(),
              (std::vector<std::string>{"Enable", "BlendFuncSeparate", "BlendEquationSeparate", "BlendFuncSeparate"}));
}

TEST_F(GLESRecordedDevice, DepthStatesSwitchTheTestAndTheFunction)
{
    // This puts the device in a known state, so that the calls recorded next come from the change
    // alone.
    m_Device->SetDepthState(Depth(true, kFuncLess));
    m_Recording.ClearCalls();
    m_Device->SetDepthState(Depth(true, kFuncDisabled));
    EXPECT_EQ(m_Recording.Calls(), (std::vector<Call>{{"Disable", {double(GL_DEPTH_TEST)}}}));
    m_Recording.ClearCalls();
    // The function is sent again on leaving the disabled state, although the state before it used
    // Less as well. The mask goes out because writes turn from on to off.
    m_Device->SetDepthState(Depth(false, kFuncLess));
    EXPECT_EQ(m_Recording.Calls(),
              (std::vector<Call>{
                  {"Enable", {double(GL_DEPTH_TEST)}}, {"DepthFunc", {double(GL_LESS)}}, {"DepthMask", {0.0}}}));
}

TEST_F(GLESRecordedDevice, RasterStatesCullingBiasAndForcedCulling)
{
    // The bias is 0 as before, so the cull switch is the one call expected here.
    m_Device->SetRasterState(Raster(kCullOff));
    EXPECT_EQ(m_Recording.Calls(), (std::vector<Call>{{"Disable", {double(GL_CULL_FACE)}}}));
    m_Recording.ClearCalls();
    // An unknown cull mode leaves culling as it was; a bias turns the offset on.
    m_Device->SetRasterState(Raster(3, 2));
    // The state's bias of 2 arrives as the second argument of PolygonOffset, the constant units,
    // while the slope factor stays 0. The exact comparison also proves that no culling call was
    // made for mode 3.
    EXPECT_EQ(m_Recording.Calls(),
              (std::vector<Call>{{"PolygonOffset", {0.0, 2.0}}, {"Enable", {double(GL_POLYGON_OFFSET_FILL)}}}));
    m_Recording.ClearCalls();
    // The forced mode overrides what a raster state asks for: the state below wants back faces
    // culled, yet the single CullFace call names the front.
    m_Device->SetForceCullMode(kCullFront);
    m_Device->SetRasterState(Raster(kCullBack));
    EXPECT_EQ(m_Recording.CallsOf("CullFace"), (std::vector<Call>{{"CullFace", {double(GL_FRONT)}}}));
    EXPECT_EQ(m_Recording.CountOf("PolygonOffset"), 1); // the bias went back to 0
}

// The reference value is an argument of the setter and not part of the state object, so comparing
// objects alone cannot decide whether to send. With n calls for the first set, the repeat leaves
// the total at n and the new reference brings it to 2n.
TEST_F(GLESRecordedDevice, StencilStatesResendEverythingForANewReference)
{
    GfxStencilState state;
    state.stencilEnable = true;
    const DeviceStencilState* stencil = m_Device->CreateStencilState(state);
    m_Device->SetStencilState(stencil, 1);
    const int firstCount = int(m_Recording.Calls().size());
    m_Device->SetStencilState(stencil, 1);
    EXPECT_EQ(int(m_Recording.Calls().size()), firstCount);
    m_Device->SetStencilState(stencil, 2);
    EXPECT_EQ(int(m_Recording.Calls().size()), 2 * firstCount);
    EXPECT_EQ(m_Recording.CountOf("StencilFuncSeparate"), 4); // two faces, twice
}

TEST_F(GLESRecordedDevice, ClearingDepthLeavesDepthWritesOn)
{
    const DeviceDepthState* readOnly = Depth(false, kFuncLEqual);
    m_Device->SetDepthState(readOnly);
    m_Recording.ClearCalls();
    // GL obeys the depth mask when clearing, so with a read-only depth state the mask must be
    // turned on first or the depth buffer would keep its old contents.
    m_Device->Clear(kGfxClearDepth | kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // A count of one means the mask is not turned off again afterwards. A caller that wants
    // read-only depth has to set its depth state again after such a clear.
    EXPECT_EQ(m_Recording.CountOf("DepthMask"), 1);
    EXPECT_EQ(m_Recording.CallsOf("Clear"),
              (std::vector<Call>{{"Clear", {double(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)}}}));
    // The device's cached state has to agree with the driver, so it now holds a state with writes
    // on and the old comparison kept. If it still named the read-only one, setting that state
    // again could be skipped as unchanged.
    EXPECT_TRUE(m_Device->GetState().depth->sourceState.depthWrite);
    EXPECT_EQ(m_Device->GetState().depth->sourceState.depthFunc, kFuncLEqual);
}

namespace
{
// An invalid colour handle gives a colour count of 0, which describes a depth-only target.
GfxRenderTargetSetup ColorTarget(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = color.IsValid() ? 1 : 0;
    setup.depth = depth;
    return setup;
}
}

TEST_F(GLESRecordedDevice, RenderTargetsGetOneFramebufferEachAndBindOnlyAtTheCommit)
{
    RenderSurfaceHandle a = m_Device->CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle b = m_Device->CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 2, 0);
    ASSERT_TRUE(a.IsValid() && b.IsValid() && depth.IsValid());
    // The device may already hold framebuffers of its own, so the checks below count from this
    // baseline.
    const size_t framebuffersBefore = m_Device->GetFramebufferCount();
    m_Recording.ClearCalls();

    // Six switches alternate between two surface pairs. Each pair gets its framebuffer on first
    // use and finds it again later, so two are added and two completeness checks are made.
    for (int i = 0; i < 3; ++i)
    {
        m_Device->SetRenderTargets(ColorTarget(a, depth));
        m_Device->SetRenderTargets(ColorTarget(b, depth));
    }
    EXPECT_EQ(m_Device->GetFramebufferCount(), framebuffersBefore + 2);
    EXPECT_EQ(m_Recording.CountOf("CheckFramebufferStatus"), 2);
    // Switching without drawing binds nothing but the framebuffers being made.
    EXPECT_EQ(m_Recording.CountOf("Viewport"), 0);
    const int changes = m_Device->GetFrameStats().backEnd[kGLESStatRenderTargetChanges];
    // Setting the targets that are already pending is not counted as a change, so the statistic
    // must stay where it was.
    m_Device->SetRenderTargets(ColorTarget(b, depth));
    EXPECT_EQ(m_Device->GetFrameStats().backEnd[kGLESStatRenderTargetChanges], changes);
    // Clearing needs the target to be really bound, so it commits the pending one, and the
    // viewport call is the sign of that commit.
    m_Device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(m_Recording.CountOf("Viewport"), 1);

    // A depth-only target attaches depth and stencil, and no colour.
    m_Recording.ClearCalls();
    m_Device->SetRenderTargets(ColorTarget(RenderSurfaceHandle(), depth));
    EXPECT_EQ(m_Recording.CountOf("FramebufferTexture2D"), 0);
    EXPECT_EQ(m_Recording.CountOf("FramebufferRenderbuffer"), 2);

    // The back buffer takes over first, because destroying a surface that is still the target
    // warns and falls back by itself.
    m_Device->SetRenderTargets(
        ColorTarget(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()));
    m_Device->DestroyRenderSurface(a);
    m_Device->DestroyRenderSurface(b);
    m_Device->DestroyRenderSurface(depth);
    // Destroying takes the handle by reference and invalidates it. Framebuffers that used the
    // surface go as well: the two pairs and the depth-only one make three, and the count returns
    // to the baseline.
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(m_Device->GetFramebufferCount(), framebuffersBefore);
}

namespace
{
// The draw buffers each commit names, in place of the recording entry (which keeps no arrays).
std::vector<std::vector<GLenum>> s_DrawBuffersCalls;
// The table holds plain function pointers, which can carry no test object, so the calls are kept
// at namespace scope. The names are copied because the caller's array need not outlive the call.
void GL_APIENTRY RecordDrawBuffers(GLsizei count, const GLenum* buffers)
{
    s_DrawBuffersCalls.emplace_back(buffers, buffers + count);
}
} // namespace

// A framebuffer object draws into its first attachment alone until its draw buffers name the
// others: a G-buffer pass into four targets wrote only the first, and the light accumulation
// stayed black.
TEST_F(GLESRecordedDevice, ACommittedTargetNamesEachColourSurfaceADrawBuffer)
{
    // The recording entry is saved here and put back at the end, so the table is left as it was
    // found.
    auto* const recorded = GetGLESFunctions().DrawBuffers;
    GetGLESFunctions().DrawBuffers = &RecordDrawBuffers;
    RenderSurfaceHandle colors[3];
    for (RenderSurfaceHandle& color : colors)
        color = m_Device->CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 2, 0);
    GfxRenderTargetSetup gbuffer = ColorTarget(colors[0], depth);
    gbuffer.color[1] = colors[1];
    gbuffer.color[2] = colors[2];
    gbuffer.colorCount = 3;

    struct Step
    {
        GfxRenderTargetSetup setup;
        std::vector<GLenum> expected; // empty: no draw buffers call (the window keeps its own)
    };
    // The order of the steps matters. Three colour surfaces come first, then a single one, which
    // must name one buffer again, and last the back buffer, for which no call may be made.
    const Step steps[] = {
        {gbuffer, {GL_COLOR_ATTACHMENT0, GLenum(GL_COLOR_ATTACHMENT0 + 1), GLenum(GL_COLOR_ATTACHMENT0 + 2)}},
        {ColorTarget(colors[1], depth), {GL_COLOR_ATTACHMENT0}},
        {ColorTarget(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()), {}},
    };
    for (const Step& step : steps)
    {
        s_DrawBuffersCalls.clear();
        m_Device->SetRenderTargets(step.setup);
        // Setting targets leaves them pending, so the clear is what commits them and brings out
        // the draw buffers call. The comparison below also requires exactly one such call for a
        // framebuffer object.
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        if (step.expected.empty())
            EXPECT_TRUE(s_DrawBuffersCalls.empty()) << step.setup.colorCount;
        else
            EXPECT_EQ(s_DrawBuffersCalls, (std::vector<std::vector<GLenum>>{step.expected})) << step.setup.colorCount;
    }
    // The last step left the back buffer as the target, so none of these surfaces is in use when
    // it is destroyed.
    for (RenderSurfaceHandle& color : colors)
        m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
    GetGLESFunctions().DrawBuffers = recorded;
}

TEST_F(GLESRecordedDevice, DestroyingThePendingTargetWarnsAndFallsBackToTheBackBuffer)
{
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 0, 0);
    // The target is set but nothing is drawn or cleared, so it stays pending. Its framebuffer has
    // already been made, which is why one is deleted with the surface further down.
    m_Device->SetRenderTargets(ColorTarget(color, RenderSurfaceHandle()));
    m_Recording.ClearCalls();
    ConsoleCapture console;
    m_Device->DestroyRenderSurface(color);
    EXPECT_TRUE(console.Contains("Destroying active render texture"));
    // The device must not keep a pointer to the destroyed surface, so its active colour surface
    // has to be the back buffer's as soon as the call returns.
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0).object, m_Device->GetBackBufferColorSurface().object);
    // Pending but never committed: the back buffer becomes pending without a commit.
    EXPECT_EQ(m_Recording.CountOf("Viewport"), 0);
    EXPECT_EQ(m_Recording.CountOf("DeleteFramebuffers"), 1);
}

// A refused format gives back an invalid handle and makes no surface, so callers have to test
// IsValid. Two refusals give two messages.
TEST_F(GLESRecordedDevice, UnsupportedRenderTextureFormatsAreRefusedWithAMessage)
{
    ConsoleCapture console;
    EXPECT_FALSE(m_Device->CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 99, 0).IsValid());
    EXPECT_FALSE(m_Device->CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 10, 0).IsValid());
    EXPECT_EQ(console.Count("is not supported by this device"), 2);
}

TEST_F(GLESRecordedDevice, TexturesBindOncePerUnitAndDeletionForgetsTheirUnits)
{
    const TextureID texture = GfxDevice::AllocateTextureID();
    m_Device->SetTextureParams(texture, kTexDim2D, 1, 0, 1, false, 0); // makes the API name
    m_Recording.ClearCalls();
    m_Device->SetTexture(kShaderStageFragment, 3, 3, texture, kTexDim2D, 0.0f);
    m_Device->SetTexture(kShaderStageFragment, 3, 3, texture, kTexDim2D, 0.0f);
    EXPECT_EQ(m_Recording.CountOf("BindTexture"), 1);
    // The value is one more than the highest unit set, not a count of bound textures: unit 3 gives
    // 4, and unit 5 then gives 6 although unit 4 was left alone.
    EXPECT_EQ(m_Device->GetState().unitsInUse, 4);
    m_Device->SetTexture(kShaderStageFragment, 5, 5, texture, kTexDim2D, 0.0f);
    EXPECT_EQ(m_Device->GetState().unitsInUse, 6);

    m_Device->DeleteTexture(texture);
    EXPECT_EQ(m_Recording.CountOf("DeleteTextures"), 1);
    m_Recording.ClearCalls();
    m_Device->SetTexture(kShaderStageFragment, 3, 3, texture, kTexDim2D, 0.0f);
    // The ID has lost its API name, so setting it binds name 0. That a call is made at all shows
    // that unit 3 is no longer remembered as holding the deleted texture.
    EXPECT_EQ(m_Recording.CallsOf("BindTexture"), (std::vector<Call>{{"BindTexture", {double(GL_TEXTURE_2D), 0.0}}}));
}

// A fixed-function stage sampling a built-in texture (a negative name index: a renderer's
// reflection cube, a lightmap) binds the built-in value of the device in front, not nothing.
TEST_F(GLESRecordedDevice, AStageSamplingABuiltinTextureBindsTheBuiltinValue)
{
    const TextureID texture = GfxDevice::AllocateTextureID();
    m_Device->SetTextureParams(texture, kTexDim2D, 1, 0, 1, false, 0); // makes the API name
    // The texture ID is the engine's own number, while the cached units hold API names. The name
    // is therefore taken from the recorded bind, whose arguments are the target and then the name.
    const std::vector<Call> made = m_Recording.CallsOf("BindTexture");
    ASSERT_FALSE(made.empty());
    const GLuint name = GLuint(made.back().args[1]);
    // Name 0 means no texture, and the final check would then also pass with nothing bound.
    ASSERT_NE(name, 0u);

    const Tintral::FastPropertyName cube("kavri_SpecCube0");
    ASSERT_TRUE(cube.IsBuiltinTexture());
    BuiltinTexEnv& builtin = m_Device->GetBuiltinParamValues().texEnvs[cube.BuiltinIndex()];
    builtin.texture = texture;
    builtin.dimension = kTexDim2D;
    GetGraphicsCapsGLES().maxVertexAttribs = 8; // room for a stage's texture coordinates
    std::vector<RuntimeTextureStage> stages(1);
    stages[0].texture = cube.index;
    // Built-in values are read from the current device, so the test's device is made current while
    // the combiners are created and set. The previous one is fetched only if it exists, and null
    // is put back otherwise.
    GfxDevice* const previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(m_Device);
    const Tintral::PropertySheet values;
    TextureCombinersHandle combiners = m_Device->CreateTextureCombiners(1, stages.data(), &values, false, false);
    ASSERT_NE(combiners, nullptr);
    m_Device->SetTextureCombiners(combiners, values);
    SetGfxDevice(previous);
    m_Device->DeleteTextureCombiners(combiners);
    // The only stage uses unit 0, so that unit must hold the name found through the built-in
    // value.
    EXPECT_EQ(m_Device->GetState().unitTexture[0], name);
}

TEST_F(GLESRecordedDevice, TextureParamsChooseFiltersByMipMaps)
{
    struct Case
    {
        int filter, wrap;
        bool mipMaps;
        GLenum minFilter, magFilter, wrapMode;
    };
    // Filter 0 is nearest throughout, 1 is linear within a level but picks the nearest level, and
    // 2 is linear across levels as well. Without mip maps the minifying filter must not name a
    // mipmap mode, because GL treats a texture lacking those levels as incomplete. Wrap 0 repeats
    // and 1 clamps to the edge.
    const Case cases[] = {
        {2, 0, false, GL_LINEAR, GL_LINEAR, GL_REPEAT},
        {2, 1, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
        {0, 0, true, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT},
        {1, 1, true, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE},
    };
    for (const Case& c : cases)
    {
        const TextureID texture = GfxDevice::AllocateTextureID();
        m_Recording.ClearCalls();
        m_Device->SetTextureParams(texture, kTexDim2D, c.filter, c.wrap, 1, c.mipMaps, 0);
        // The calls are folded into a map by parameter name, so the last value sent is the one
        // checked, whatever the order. A parameter that was not sent reads as 0 and fails its
        // comparison.
        std::map<double, double> parameters;
        for (const Call& call : m_Recording.CallsOf("TexParameteri"))
            parameters[call.args[1]] = call.args[2];
        EXPECT_EQ(parameters[GL_TEXTURE_MIN_FILTER], c.minFilter) << c.filter << c.mipMaps;
        EXPECT_EQ(parameters[GL_TEXTURE_MAG_FILTER], c.magFilter) << c.filter << c.mipMaps;
        EXPECT_EQ(parameters[GL_TEXTURE_WRAP_S], c.wrapMode);
        EXPECT_EQ(parameters[GL_TEXTURE_WRAP_T], c.wrapMode);
        m_Device->DeleteTexture(texture);
    }
}

TEST_F(GLESRecordedDevice, MaterialShininessIsClampedAndScaled)
{
    // Shininess is given in the range 0 to 1 and stored in GL's range of 0 to 128: 2.0 is clamped
    // to 1 and becomes 128, -1.0 becomes 0 and 0.5 becomes 64. The ambient alpha is stored as 1
    // whatever was given, here 0.25.
    for (auto [given, stored] : {std::pair{2.0f, 128.0f}, std::pair{-1.0f, 0.0f}, std::pair{0.5f, 64.0f}})
    {
        GfxMaterialParams material;
        material.shininess = given;
        material.ambient[3] = 0.25f;
        m_Device->SetMaterial(material);
        EXPECT_FLOAT_EQ(m_Device->GetState().material.shininess, stored);
        EXPECT_FLOAT_EQ(m_Device->GetState().material.ambient[3], 1.0f);
    }
}

// A colour resolve takes a multisampled renderbuffer into a texture; anything else is refused
// with its warning and reaches no driver call.
TEST_F(GLESRecordedDevice, ResolvesOfWrongOrEmptySurfacesWarnAndDoNothing)
{
    const TextureID textureA = GfxDevice::AllocateTextureID();
    const TextureID textureB = GfxDevice::AllocateTextureID();
    // A surface made with a texture ID renders into that texture, while ID 0 with four samples
    // makes a multisampled renderbuffer. This gives colour surfaces with one half or the other,
    // and the depth surface is of the wrong kind altogether.
    RenderSurfaceHandle texturedA = m_Device->CreateRenderColorSurface(textureA, 4, 4, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle texturedB = m_Device->CreateRenderColorSurface(textureB, 4, 4, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle bufferA = m_Device->CreateRenderColorSurface(0, 4, 4, 4, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle bufferB = m_Device->CreateRenderColorSurface(0, 4, 4, 4, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 4, 4, 4, kTexDim2D, 1, 0);
    struct ResolveCase
    {
        const char* what;
        RenderSurfaceHandle source, destination;
        const char* warning;
    };
    // An invalid handle and a depth surface share the first warning, and colour surfaces lacking
    // the half they need share the second. The last case has no warning because it is the
    // permitted direction.
    const ResolveCase cases[] = {
        {"no source", RenderSurfaceHandle(), texturedA, "RenderTexture: Resolving non-color surfaces."},
        {"a depth source", depth, texturedA, "RenderTexture: Resolving non-color surfaces."},
        {"a source without a renderbuffer", texturedB, texturedA, "RenderTexture: Resolving NULL buffers."},
        {"a destination without a texture", bufferA, bufferB, "RenderTexture: Resolving NULL buffers."},
        {"a renderbuffer into a texture", bufferA, texturedA, nullptr},
    };
    for (const ResolveCase& c : cases)
    {
        m_Recording.ClearCalls();
        ConsoleCapture console;
        m_Device->ResolveColorSurface(c.source, c.destination);
        if (c.warning != nullptr)
        {
            EXPECT_TRUE(console.Contains(c.warning)) << c.what;
            // The empty log proves that a refusal comes before any binding, so the driver state is
            // untouched.
            EXPECT_TRUE(m_Recording.Calls().empty()) << c.what;
        }
        else
            EXPECT_FALSE(console.Contains("RenderTexture: Resolving")) << c.what;
    }
    // The loop goes through pointers because destroying a surface invalidates the handle itself,
    // and copies would leave these variables holding dead surfaces.
    for (RenderSurfaceHandle* surface : {&texturedA, &texturedB, &bufferA, &bufferB, &depth})
        m_Device->DestroyRenderSurface(*surface);
    // The texture IDs were allocated by this test, so it deletes them itself, after the surfaces
    // that render into them.
    m_Device->DeleteTexture(textureA);
    m_Device->DeleteTexture(textureB);
}
