// The device's GL traffic through the recording table: state sent once, targets switched with the
// attachments and buffers they need, uploads split into full definitions and updates.
#include <functional>
#include <memory>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/LogCapture.h"

using GLTestTables::Call;
using GLTestTables::RecordingGL;

namespace
{
// A device on the recording table with the caps of a driver that has what the tests use.
struct RecordedDevice
{
    // Members are built in this order and destroyed in reverse, so the recording table is in place
    // before the device is constructed and stays in place until the device is gone. Swapping the
    // two fields would build and tear down the device on whatever table was installed before.
    RecordingGL gl;
    std::unique_ptr<GfxDeviceGL> device;

    RecordedDevice()
    {
        // These are the shared caps, not a copy. RecordingGL saved them in its constructor and
        // puts them back in its destructor, so neither the values below nor a test's later edits
        // leak into the next test.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxTexUnits = 4;
        caps.hasSeparateAlphaBlend = true;
        caps.hasBlendSub = true;
        caps.hasBlendMinMax = true;
        caps.hasMipLevelBias = true;
        caps.hasRenderToTexture = true;
        caps.hasDXTCompression = true;
        caps.maxMRTs = 8;
        caps.gl.maxSamples = 8;
        caps.gl.hasFramebufferBlit = true;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        device = std::make_unique<GfxDeviceGL>();
        // Whatever the device sent while it was being built is dropped, so a test that counts
        // calls starts from an empty log.
        gl.ClearCalls();
    }
};

// Copies the end of the log, from index start on. The index is a log size taken earlier, so the
// log must not be cleared between taking it and calling this; when nothing was sent since, the
// result is empty.
std::vector<Call> CallsSince(RecordingGL& gl, size_t start)
{
    return std::vector<Call>(gl.Calls().begin() + long(start), gl.Calls().end());
}
}

// Binds each kind of state three times: the first bind must send something, the second nothing,
// and the third, after InvalidateState, exactly the calls of the first with the same arguments in
// the same order.
TEST(GLRenderStateTests, RedundantStateIsSentOnceUntilTheStateIsInvalidated)
{
    RecordedDevice r;
    GfxDeviceGL& device = *r.device;
    GfxBlendState blendDesc;
    blendDesc.srcBlend = kBlendSrcAlpha;
    blendDesc.dstBlend = kBlendOneMinusSrcAlpha;
    blendDesc.alphaTest = kFuncGreater;
    GfxDepthState depthDesc;
    depthDesc.depthFunc = kFuncLEqual;
    GfxStencilState stencilDesc;
    stencilDesc.stencilEnable = true;
    GfxRasterState rasterDesc;
    rasterDesc.cullMode = kCullFront;
    rasterDesc.depthBias = 2;

    struct Case
    {
        const char* what;
        std::function<void()> bind;
    };
    // Each bind calls Create again with an equal description, so the second bind must stay silent
    // even though the caller did not keep the state object from the first.
    const Case cases[] = {
        {"blend", [&] { device.SetBlendState(device.CreateBlendState(blendDesc), 0.5f); }},
        {"depth", [&] { device.SetDepthState(device.CreateDepthState(depthDesc)); }},
        {"stencil", [&] { device.SetStencilState(device.CreateStencilState(stencilDesc), 3); }},
        {"raster", [&] { device.SetRasterState(device.CreateRasterState(rasterDesc)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        size_t start = r.gl.Calls().size();
        c.bind();
        const std::vector<Call> first = CallsSince(r.gl, start);
        // Without this check a bind that never sends anything would pass both comparisons below,
        // empty against empty.
        EXPECT_FALSE(first.empty());

        start = r.gl.Calls().size();
        c.bind();
        EXPECT_TRUE(CallsSince(r.gl, start).empty()) << "the same state was sent again";

        device.InvalidateState();
        start = r.gl.Calls().size();
        c.bind();
        // Equality also tests the first bind: had it skipped a value because a fresh device
        // already held it, the bind after the invalidation would send more calls than are in
        // first.
        EXPECT_EQ(CallsSince(r.gl, start), first) << "after InvalidateState the state reaches GL again";
    }
}

TEST(GLRenderStateTests, BlendStatesSendOnlyWhatChanged)
{
    RecordedDevice r;
    GfxDeviceGL& device = *r.device;
    // One/Zero for colour and alpha: blending off, no factors.
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    EXPECT_EQ(r.gl.CallsOf("Disable"), (std::vector<Call>{{"Disable", {GL_BLEND}}, {"Disable", {GL_ALPHA_TEST}}}));
    // The two entry points are added up so that the check holds whichever of them the device uses
    // to send factors.
    EXPECT_EQ(r.gl.CountOf("BlendFuncSeparate") + r.gl.CountOf("BlendFunc"), 0);

    // The same factors with another alpha-test reference re-apply only the alpha test.
    GfxBlendState alphaTested;
    alphaTested.srcBlend = kBlendSrcAlpha;
    alphaTested.dstBlend = kBlendOneMinusSrcAlpha;
    alphaTested.alphaTest = kFuncGreater;
    // This bind brings factors, compare function and reference 0.25 into the device's mirror. With
    // the log then cleared, the move to 0.75 is the only difference left to send.
    device.SetBlendState(device.CreateBlendState(alphaTested), 0.25f);
    r.gl.ClearCalls();
    device.SetBlendState(device.CreateBlendState(alphaTested), 0.75f);
    // The whole log is compared, not just the alpha calls, so a blend factor or equation sent
    // again would fail here. 0.75 has an exact binary form, so it survives the way from float to
    // double unchanged.
    EXPECT_EQ(r.gl.Calls(), (std::vector<Call>{{"AlphaFunc", {GL_GREATER, 0.75}}, {"Enable", {GL_ALPHA_TEST}}}));

    // An operation the caps lack is not sent, and the mirror keeps the old one.
    GetGraphicsCaps().hasBlendMinMax = false;
    GfxBlendState minBlend = alphaTested;
    minBlend.blendOp = kBlendOpMin;
    r.gl.ClearCalls();
    device.SetBlendState(device.CreateBlendState(minBlend), 0.75f);
    EXPECT_EQ(r.gl.CountOf("BlendEquationSeparate"), 0);
    // GL_FUNC_ADD is what the earlier binds left behind. If the mirror took the min operation
    // without sending it, a later state could be skipped as redundant against a value GL never
    // received.
    EXPECT_EQ(device.GetState().blendOp, GL_FUNC_ADD);
}

TEST(GLRenderStateTests, ClearsDropWhatTheTargetCannotTakeAndForgetTheStateTheyChange)
{
    RecordedDevice r;
    GfxDeviceGL& device = *r.device;
    const ColorRGBAf black{0, 0, 0, 1};

    // A depth clear sets the depth mask itself: the next depth state is sent again.
    const DeviceDepthState* depth = device.CreateDepthState(GfxDepthState());
    device.SetDepthState(depth);
    device.Clear(kGfxClearDepth, black, 1.0f, 0);
    r.gl.ClearCalls();
    device.SetDepthState(depth);
    EXPECT_EQ(r.gl.CountOf("DepthFunc"), 0) << "the compare function did not change";
    // Bound once before the depth target is set, so that the equal bind after the switch can only
    // send a colour mask because the target changed, not because the blend state is new.
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);

    // With a depth render texture as colour target 0 nothing writes colour.
    const TextureID depthTexture = device.CreateTextureID();
    RenderSurfaceHandle depthColor =
        device.CreateRenderColorSurface(depthTexture, 4, 4, 1, 0, kTexDim2D, /*depth format*/ 1, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = depthColor;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    r.gl.ClearCalls();
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    // The blend state itself asks for nothing unusual; the zeros come from the target. A cache
    // keyed on the blend state alone would see no change and send no mask.
    EXPECT_EQ(r.gl.CallsOf("ColorMask"), (std::vector<Call>{{"ColorMask", {0, 0, 0, 0}}}));
    device.Clear(kGfxClearColor, black, 1.0f, 0);
    // The colour bit is taken out of the mask but the call is still made: asked for colour only,
    // the device sends Clear with 0, which GL accepts and which clears nothing.
    EXPECT_EQ(r.gl.CallsOf("Clear"), (std::vector<Call>{{"Clear", {0}}}));
    device.DestroyRenderSurface(depthColor);
}

TEST(GLRenderStateTests, FrontFaceCullingAndOffsetFollowTheFlags)
{
    RecordedDevice r;
    GfxDeviceGL& device = *r.device;
    struct FaceCase
    {
        bool oddNegativeScale, userBackface;
        GLenum frontFace;
    };
    // The front face is counter-clockwise when exactly one flag is set, since two flips cancel
    // out. The expected values alternate from row to row, so a row that sent nothing would leave
    // the opposite value of the row before as the last call and fail.
    const FaceCase faces[] = {{true, false, GL_CCW}, {true, true, GL_CW}, {false, true, GL_CCW}, {false, false, GL_CW}};
    for (const FaceCase& c : faces)
    {
        device.SetBackfaceMode(c.oddNegativeScale);
        device.SetUserBackfaceMode(c.userBackface);
        // An ASSERT rather than an EXPECT, because back() on an empty vector is undefined; the
        // test has to stop here instead of going on.
        ASSERT_FALSE(r.gl.CallsOf("FrontFace").empty());
        // Only the last call counts, as each of the two setters may send one and the first can
        // pass through a mix of old and new flags. The cast is needed because arguments are stored
        // as doubles and braces refuse a GLenum variable as a narrowing conversion.
        EXPECT_EQ(r.gl.CallsOf("FrontFace").back(), (Call{"FrontFace", {double(c.frontFace)}}))
            << "odd " << c.oddNegativeScale << ", user " << c.userBackface;
    }

    GfxRasterState backCulled;
    backCulled.cullMode = kCullBack;
    device.SetRasterState(device.CreateRasterState(backCulled));
    EXPECT_EQ(r.gl.CallsOf("Disable").back(), (Call{"Disable", {GL_POLYGON_OFFSET_FILL}}))
        << "no bias disables the fill offset";
    struct CullCase
    {
        int forced;
        GLenum culled;
    };
    // The forced mode wins over the bound state, which culls back faces. The value -1 lifts the
    // force, and the state's own mode must then reach GL again without another SetRasterState.
    for (const CullCase& c : {CullCase{kCullFront, GL_FRONT}, CullCase{-1, GL_BACK}})
    {
        device.SetForceCullMode(c.forced);
        EXPECT_EQ(r.gl.CallsOf("CullFace").back(), (Call{"CullFace", {double(c.culled)}}));
    }
}

TEST(GLRenderTargetTests, TargetsSwitchOnceWithTheAttachmentsTheyNeed)
{
    RecordedDevice r;
    GfxDeviceGL& device = *r.device;
    device.GetFrameStats().collecting = true;
    RenderSurfaceHandle colors[3];
    for (RenderSurfaceHandle& color : colors)
        color = device.CreateRenderColorSurface(device.CreateTextureID(), 8, 8, 1, 0, kTexDim2D, 0, 0);

    GfxRenderTargetSetup three;
    for (int i = 0; i < 3; ++i)
        three.color[i] = colors[i];
    three.colorCount = 3;
    // The counter is read first and compared as a difference, so changes made before this point do
    // not matter. Setting the same three targets twice must add 1, not 2.
    const int changesBefore = device.GetFrameStats().backEnd[kGLStatRenderTargetChanges];
    device.SetRenderTargets(three);
    EXPECT_EQ(r.gl.CountOf("DrawBuffers"), 1);
    r.gl.ClearCalls();
    device.SetRenderTargets(three);
    // Neither a framebuffer bind nor an attachment may be repeated for an equal setup; the sum is
    // zero only when both counts are.
    EXPECT_EQ(r.gl.CountOf("BindFramebuffer") + r.gl.CountOf("FramebufferTexture2D"), 0);
    EXPECT_EQ(device.GetFrameStats().backEnd[kGLStatRenderTargetChanges], changesBefore + 1);

    // From three targets to one: attachments 0 to 2 are detached first, one draw buffer.
    GfxRenderTargetSetup one;
    one.color[0] = colors[0];
    one.colorCount = 1;
    r.gl.ClearCalls();
    device.SetRenderTargets(one);
    std::vector<Call> detached;
    // Argument 3 is the texture name, and attaching name 0 is how GL detaches. The filter leaves
    // out the call that attaches the one remaining target, which carries a real name.
    for (const Call& call : r.gl.CallsOf("FramebufferTexture2D"))
        if (call.args[3] == 0)
            detached.push_back(call);
    const std::vector<Call> expected = {
        {"FramebufferTexture2D", {GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0}},
        {"FramebufferTexture2D", {GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0}},
        {"FramebufferTexture2D", {GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, GL_TEXTURE_2D, 0, 0}}};
    EXPECT_EQ(detached, expected);
    // A single target goes through DrawBuffer and several go through DrawBuffers, so both counts
    // are checked: the plural form was needed once for three targets and must not appear for one.
    EXPECT_EQ(r.gl.CallsOf("DrawBuffer"), (std::vector<Call>{{"DrawBuffer", {GL_COLOR_ATTACHMENT0}}}));
    EXPECT_EQ(r.gl.CountOf("DrawBuffers"), 0);

    // Destroying the active target falls back to the back buffer, with a warning.
    KavriTestSupport::LogCapture log;
    device.DestroyRenderSurface(colors[0]);
    EXPECT_TRUE(log.Contains("Destroying active render texture"));
    EXPECT_TRUE(device.GetActiveRenderColorSurface(0).object->backBuffer);
    // These two were detached by the switch to a single target, so unlike the first surface they
    // are not active when they are destroyed.
    device.DestroyRenderSurface(colors[1]);
    device.DestroyRenderSurface(colors[2]);
}

TEST(GLRenderTargetTests, MultisampledStorageFallsBackWhileTheDriverRefuses)
{
    RecordedDevice r;
    GfxDeviceGL& device = *r.device;
    // Set after the device exists, so that its construction cannot use up the errors. Four samples
    // meet the first error, three the second, and two find the list empty and get GL_NO_ERROR,
    // which ends the search.
    r.gl.Driver().errors = {GL_INVALID_OPERATION, GL_INVALID_OPERATION};
    RenderSurfaceHandle surface = device.CreateRenderColorSurface(0, 16, 16, 4, 0, kTexDim2D, 0, 0);
    std::vector<double> tried;
    for (const Call& call : r.gl.CallsOf("RenderbufferStorageMultisample"))
        tried.push_back(call.args[1]);
    EXPECT_EQ(tried, (std::vector<double>{4, 3, 2}));
    // Two samples were accepted, so the search must stop there and not go on to storage without
    // multisampling.
    EXPECT_EQ(r.gl.CountOf("RenderbufferStorage"), 0);
    device.DestroyRenderSurface(surface);
}

TEST(GLTextureTests, CompressedLevelsBelowOneBlockAreAlwaysFullyDefined)
{
    RecordedDevice r;
    GfxDeviceGL& device = *r.device;
    r.gl.Driver().isTexture = true; // the texture exists: levels are updated in place
    const TextureID texture = device.CreateTextureID();
    // DXT1 stores a block of 4x4 pixels in 8 bytes. The 8x8 level has four blocks, hence 32 bytes;
    // 4x4 is one block, and 2x2 and 1x1 still take a whole block each, 56 bytes in all.
    std::vector<uint8_t> data(size_t(32 + 8 + 8 + 8)); // 8x8, 4x4, 2x2 and 1x1 DXT1 levels
    device.UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 8, 8, kTexFormatDXT1, 4, 0, 0, 0);
    std::vector<double> updated, defined;
    for (const Call& call : r.gl.CallsOf("CompressedTexSubImage2D"))
        updated.push_back(call.args[1]);
    for (const Call& call : r.gl.CallsOf("CompressedTexImage2D"))
        defined.push_back(call.args[1]);
    // Argument 1 is the level in both calls. Levels 0 and 1 fill whole blocks and are updated in
    // place, while levels 2 and 3, smaller than a block, are defined anew although the texture
    // exists.
    EXPECT_EQ(updated, (std::vector<double>{0, 1}));
    EXPECT_EQ(defined, (std::vector<double>{2, 3}));

    // Without DXT support the levels are decoded and sent as RGBA bytes.
    GetGraphicsCaps().hasDXTCompression = false;
    // The next texture counts as new, so its level is expected as a full TexImage2D definition
    // rather than an update.
    r.gl.Driver().isTexture = false;
    r.gl.ClearCalls();
    // One 4x4 DXT5 block takes 16 bytes, the smallest input that goes through the decoder. The
    // last argument of the expected call, 1, stands in the place of the pixel pointer.
    std::vector<uint8_t> dxt5(16);
    device.UploadTexture2D(device.CreateTextureID(), kTexDim2D, dxt5.data(), 16, 4, 4, kTexFormatDXT5, 1, 0, 0, 0);
    EXPECT_EQ(r.gl.CallsOf("TexImage2D"),
              (std::vector<Call>{{"TexImage2D", {GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, 1}}}));
    EXPECT_EQ(r.gl.CountOf("CompressedTexImage2D"), 0);
}

TEST(GLTextureTests, ParametersBiasesAndDeletionReachTheUnits)
{
    RecordedDevice r;
    GfxDeviceGL& device = *r.device;
    const TextureID texture = device.CreateTextureID();
    device.SetTextureParams(texture, kTexDim2D, /*trilinear*/ 2, 0, 1, /*mips*/ false, 0);
    std::vector<Call> filters;
    for (const Call& call : r.gl.CallsOf("TexParameteri"))
        if (call.args[1] == GL_TEXTURE_MAG_FILTER || call.args[1] == GL_TEXTURE_MIN_FILTER)
            filters.push_back(call);
    // Trilinear filtering is asked for, yet the texture has no mips, so the minifying filter must
    // be plain GL_LINEAR. A mipmapped filter would make a texture without its levels incomplete,
    // and it would not sample properly.
    EXPECT_EQ(filters, (std::vector<Call>{{"TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}},
                                          {"TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}}}));

    struct BiasCase
    {
        float bias;
        GLenum compareMode;
    };
    // These two values travel in the ordinary bias argument but are expected to end in a compare
    // mode: the positive one turns depth comparison on, the negative one turns it off again.
    for (const BiasCase& c : {BiasCase{1337.0f, GL_COMPARE_R_TO_TEXTURE}, BiasCase{-1337.0f, GL_NONE}})
    {
        device.SetTexture(kShaderStageFragment, 0, 0, texture, kTexDim2D, c.bias);
        EXPECT_EQ(r.gl.CallsOf("TexParameteri").back(),
                  (Call{"TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, double(c.compareMode)}}));
    }

    // Deleting a texture bound on units 0 and 3 forgets both, so the same name binds again.
    device.SetTexture(kShaderStageFragment, 3, 0, texture, kTexDim2D, 0.0f);
    // The map keeps the GL name in a pointer-sized value. It is read before the deletion because
    // the same name is needed afterwards.
    const GLuint name = GLuint(reinterpret_cast<uintptr_t>(TextureIdMap::Find(texture)));
    device.DeleteTexture(texture);
    EXPECT_EQ(device.GetState().units[0].texture, -1);
    EXPECT_EQ(device.GetState().units[3].texture, -1);
    // Plays a driver that hands out a freed name again, as GL may. If unit 3 still remembered the
    // old name, the bind below would look redundant and be skipped, leaving the unit without its
    // texture.
    TextureIdMap::Update(texture, reinterpret_cast<void*>(uintptr_t(name)));
    r.gl.ClearCalls();
    device.SetTexture(kShaderStageFragment, 3, 0, texture, kTexDim2D, 0.0f);
    EXPECT_EQ(r.gl.CallsOf("BindTexture"), (std::vector<Call>{{"BindTexture", {GL_TEXTURE_2D, double(name)}}}));
    // The entry was put back by hand after the device had deleted the texture, so it is also taken
    // out by hand.
    TextureIdMap::Remove(texture);
}

TEST(GLTextureTests, SparseTexturesNeedWholeTilesAndCommitWhatTheyUpload)
{
    RecordedDevice r;
    GfxDeviceGL& device = *r.device;
    // The scripted driver has pages of 128x128 pixels and three sparse levels; the expected tile
    // sizes, offsets and committed levels below follow from these numbers.
    r.gl.Driver().integers[GL_VIRTUAL_PAGE_SIZE_X_ARB] = {128};
    r.gl.Driver().integers[GL_VIRTUAL_PAGE_SIZE_Y_ARB] = {128};
    r.gl.Driver().integers[GL_NUM_SPARSE_LEVELS_ARB] = {3};
    struct Case
    {
        int width, height, format;
        // The tile size expected in both directions; 1 is the answer for a refused texture. A null
        // error marks the case that must succeed.
        int tile;
        const char* error;
    };
    // 1000 is not a multiple of 128 (7 tiles give 896, 8 give 1024), so the first case fails on
    // its width alone. The second has a fitting size and fails on its format, and the third passes
    // both checks.
    const Case cases[] = {
        {1000, 512, kTexFormatRGBA32, 1,
         "Tile size for this format is 128x128; trying to create texture of size 1000x512"},
        {1024, 512, kTexFormatAlpha8, 1, "Sparse textures on OpenGL can't use Alpha8 format"},
        {1024, 512, kTexFormatRGBA32, 128, nullptr},
    };
    for (const Case& c : cases)
    {
        KavriTestSupport::LogCapture log;
        r.gl.ClearCalls();
        const TextureID texture = device.CreateTextureID();
        // Five levels run from 1024x512 down to 64x32. Level 4 gets no commitment call of its own,
        // because the levels past the sparse ones form a tail that is committed together.
        const SparseTextureTileSize tile = device.CreateSparseTexture(texture, c.width, c.height, c.format, 5, 0);
        EXPECT_EQ(tile.width, c.tile) << c.width << "x" << c.height;
        EXPECT_EQ(tile.height, c.tile) << c.width << "x" << c.height;
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.error)) << log.GetText();
            // A refusal must come before any storage is allocated, or the texture would exist
            // although the caller was told it failed.
            EXPECT_EQ(r.gl.CountOf("TexStorage2D"), 0);
            continue;
        }
        // Five levels, three sparse: level 3 (128 x 64) is committed whole.
        EXPECT_EQ(r.gl.CallsOf("TexPageCommitment"),
                  (std::vector<Call>{{"TexPageCommitment", {GL_TEXTURE_2D, 3, 0, 0, 0, 128, 64, 1, GL_TRUE}}}));
        r.gl.ClearCalls();
        std::vector<uint8_t> tileData(size_t(128 * 128 * 4));
        // Tile coordinates are multiplied by the tile size, so tile (1, 2) starts at pixel (128,
        // 256). Its pages are committed before the pixels go up, since data written to uncommitted
        // pages is lost. The pitch of 512 is 128 pixels of 4 bytes.
        device.UploadSparseTextureTile(texture, 1, 2, 0, tileData.data(), int(tileData.size()), 512);
        // Null data gives the tile back: its pages are released and no pixels are sent.
        device.UploadSparseTextureTile(texture, 1, 2, 0, nullptr, 0, 0);
        device.UploadSparseTextureTile(texture, 0, 0, 4, tileData.data(), 4 * 64 * 32, 256); // not sparse: 64 x 32
        const std::vector<Call> expected = {
            {"TexPageCommitment", {GL_TEXTURE_2D, 0, 128, 256, 0, 128, 128, 1, GL_TRUE}},
            {"TexSubImage2D", {GL_TEXTURE_2D, 0, 128, 256, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, 1}},
            {"TexPageCommitment", {GL_TEXTURE_2D, 0, 128, 256, 0, 128, 128, 1, GL_FALSE}},
            {"TexSubImage2D", {GL_TEXTURE_2D, 4, 0, 0, 64, 32, GL_RGBA, GL_UNSIGNED_BYTE, 1}},
        };
        std::vector<Call> sent;
        // Both kinds of call are gathered into one list, which keeps their order relative to each
        // other; counting them separately would not show an upload sent before its commitment.
        for (const Call& call : r.gl.Calls())
            if (call.name == "TexPageCommitment" || call.name == "TexSubImage2D")
                sent.push_back(call);
        EXPECT_EQ(sent, expected);
        device.DeleteTexture(texture);
        r.gl.ClearCalls();
        // The empty log means that not even a bind is sent: the upload stops when it finds no
        // record for the texture, before the data or its size matter.
        device.UploadSparseTextureTile(texture, 0, 0, 0, tileData.data(), 4, 4);
        EXPECT_TRUE(r.gl.Calls().empty()) << "a deleted texture has no sparse record";
    }
}

TEST(GLFunctionTableTests, MissingEntryPointsAreListedAndSayOnceThatTheyDoNothing)
{
    GLFunctions table;
    // The resolver plays the driver's lookup function, and the returned count covers the entries
    // it could not supply. The stub it hands out serves only as a non-null address and is not
    // called in this test.
    const int missing = LoadGLFunctions(table, [](const char* name) -> GLProc {
        // A driver that knows only glClear (and glGetError by its EXT name).
        if (strcmp(name, "glClear") == 0 || strcmp(name, "glGetErrorEXT") == 0)
            return reinterpret_cast<GLProc>(+[] {});
        return nullptr;
    });
    char names[4096];
    ListMissingGLFunctions(table, names, sizeof(names));
    const std::string list = names;
    // The trailing space makes this a search for the whole name. Without it glClear would also be
    // found inside longer names such as glClearColor, which this driver does lack.
    EXPECT_EQ(list.find("glClear "), std::string::npos);
    // Only the EXT name was resolved, so its absence from the list shows that the loader tries the
    // suffixed name when the plain one is missing.
    EXPECT_EQ(list.find("glGetError "), std::string::npos);
    EXPECT_NE(list.find("glGetString"), std::string::npos);
    // A loose lower bound, so that adding functions to the table does not break the test.
    EXPECT_GT(missing, 10);

    ConsoleCapture console;
    // A missing entry can still be called and answers zero. The two calls pass different names to
    // show that the message is held back per entry point, not per argument.
    EXPECT_EQ(table.IsTexture(7), GL_FALSE);
    EXPECT_EQ(table.IsTexture(8), GL_FALSE);
    EXPECT_EQ(console.Count("GL: the driver lacks glIsTexture; the call does nothing"), 1);
}
