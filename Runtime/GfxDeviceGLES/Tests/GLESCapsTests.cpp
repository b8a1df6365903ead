// The capability setup through a scripted driver.
#include <gtest/gtest.h>
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESCapsSetup.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESTestTables.h"
#include "Tests/Support/ConsoleCapture.h"

using GLESTestTables::RecordingGLES;

namespace
{
// Takes the same reset, base and extra steps as device creation, but constructs no device. The
// result refers to the process-wide caps, so a later run changes what an earlier reference reads.
// A RecordingGLES has to be in place first, because its scripted driver answers the queries.
GraphicsCaps& RunGLESCapsSetup(GfxDeviceRenderer renderer)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.ResetToDefaults();
    InitGLESCaps(renderer, caps, &GLESTestTables::ScriptedLookup);
    ApplyGLESExtraCaps(renderer, caps);
    return caps;
}
}

TEST(GLESCaps, TheVersionStringGivesTheMajorVersionAndTheDriverText)
{
    struct Case
    {
        const char* version;
        int major;
        const char* driver;
    };
    // The renderer stays at ES 3.0 for each string, so the major version comes from the text:
    // "OpenGL ES 2.0 Driver" gives 2. A string without the plain "OpenGL ES " prefix gives 0 and
    // "n/a", even when text follows its number, as in the ES-CM case. "OpenGL ES 3.2" parses but
    // has nothing after the number, so its driver text is "n/a" too.
    const Case cases[] = {
        {"OpenGL ES 3.0 Mesa 22.3.6 (git)", 3, "Mesa 22.3.6 (git)"},
        {"OpenGL ES 2.0 Driver", 2, "Driver"},
        {"OpenGL ES-CM 1.1 Driver", 0, "n/a"},
        {"OpenGL ES 3.2", 3, "n/a"},
        {"WebGL 1.0", 0, "n/a"},
    };
    for (const Case& c : cases)
    {
        RecordingGLES recording;
        recording.Driver().version = c.version;
        ConsoleCapture log;
        const GraphicsCaps& caps = RunGLESCapsSetup(kGfxRendererOpenGLES30);
        EXPECT_EQ(GetGraphicsCapsGLES().majorVersion, c.major) << c.version;
        EXPECT_STREQ(caps.driverString.c_str(), c.driver) << c.version;
        EXPECT_TRUE(log.Contains("GLES:     " + std::to_string(c.major) + "\n"));
    }
}

TEST(GLESCaps, TextureUnitsAreClampedAndAttributesLimitedAtES3)
{
    struct Case
    {
        GLint units;
        int expected;
    };
    // The unit count is held between 1 and 32: 64 comes down to 32, 0 is raised to 1 and 8 passes
    // through. Both unit fields of the caps must get the same clamped number.
    for (const Case& c : {Case{64, 32}, Case{0, 1}, Case{8, 8}})
    {
        RecordingGLES recording;
        recording.Driver().integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = c.units;
        recording.Driver().integers[GL_MAX_VERTEX_ATTRIBS] = 16;
        const GraphicsCaps& caps = RunGLESCapsSetup(kGfxRendererOpenGLES30);
        EXPECT_EQ(caps.maxTexImageUnits, c.expected);
        EXPECT_EQ(caps.maxTexUnits, c.expected);
        // The driver reports 16 attributes, yet 11 are kept at this level, whatever the number of
        // texture units.
        EXPECT_EQ(GetGraphicsCapsGLES().maxVertexAttribs, 11);
    }
}

TEST(GLESCaps, TheLastMultisampleFamilyFoundFillsTheRenderbufferEntry)
{
    RecordingGLES recording;
    // Both families are listed with both of their functions, so both flags end up set. They share
    // one renderbuffer entry and one sample-count query, and the value left in maxSamplesQuery
    // shows that the IMG family was handled last.
    recording.Driver().extensions = "GL_APPLE_framebuffer_multisample GL_IMG_multisampled_render_to_texture";
    recording.Driver().entryPoints = {"glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE",
                                      "glRenderbufferStorageMultisampleIMG", "glFramebufferTexture2DMultisampleIMG"};
    const GraphicsCaps& caps = RunGLESCapsSetup(kGfxRendererOpenGLES20);
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    EXPECT_TRUE(gles.hasMSAAApple);
    EXPECT_TRUE(gles.hasMSAARenderToTexture);
    EXPECT_EQ(gles.maxSamplesQuery, GLenum(GL_MAX_SAMPLES_IMG));
    EXPECT_TRUE(caps.hasMultiSample);
    EXPECT_NE(GetGLESFunctions().RenderbufferStorageMultisample, nullptr);

    // A family with one of its two functions missing is not taken.
    RecordingGLES missing;
    missing.Driver().extensions = "GL_EXT_multisampled_render_to_texture";
    missing.Driver().entryPoints = {"glRenderbufferStorageMultisampleEXT"};
    RunGLESCapsSetup(kGfxRendererOpenGLES20);
    EXPECT_FALSE(GetGraphicsCapsGLES().hasMSAARenderToTexture);
    EXPECT_FALSE(GetGraphicsCaps().hasMultiSample);
    // The missing half stays null, and because neither flag is set, callers that go by the flags
    // do not reach for the half that was found.
    EXPECT_EQ(GetGLESExtFunctions().FramebufferTexture2DMultisample, nullptr);
}

TEST(GLESCaps, TextureFormatsFollowTheExtensionsAndTheGPU)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        const char* renderer_;
        const char* extensions;
        bool halfFloat, dxt1, etc, bgra;
    };
    // The first two cases list the same half-float and RG extensions and differ in the GPU name:
    // "Intel HD" is refused half floats and "Other" gets them. The third case shows that ES 3.0
    // needs no extension for half floats or ETC, while BGRA and DXT1 still depend on theirs.
    const Case cases[] = {
        {kGfxRendererOpenGLES20, "Intel HD", "GL_OES_texture_half_float GL_EXT_texture_rg", false, false, false, false},
        {kGfxRendererOpenGLES20, "Other", "GL_OES_texture_half_float GL_EXT_texture_rg GL_EXT_texture_compression_dxt1",
         true, true, false, false},
        {kGfxRendererOpenGLES30, "Other", "GL_EXT_texture_format_BGRA8888", true, false, true, true},
    };
    for (const Case& c : cases)
    {
        RecordingGLES recording;
        recording.Driver().renderer = c.renderer_;
        recording.Driver().extensions = c.extensions;
        const GraphicsCaps& caps = RunGLESCapsSetup(c.renderer);
        for (int format : {kTexFormatRHalf, kTexFormatRGHalf, kTexFormatRGBAHalf})
            EXPECT_EQ(caps.supportsTextureFormat[format], c.halfFloat) << c.extensions << " " << format;
        EXPECT_EQ(caps.supportsTextureFormat[kTexFormatDXT1], c.dxt1) << c.extensions;
        EXPECT_FALSE(caps.supportsTextureFormat[kTexFormatDXT5]) << c.extensions;
        EXPECT_EQ(caps.supportsTextureFormat[kTexFormatETC_RGB4], c.etc) << c.extensions;
        EXPECT_EQ(caps.supportsTextureFormat[kTexFormatBGRA32], c.bgra) << c.extensions;
        // These three stay unsupported in each case, including the one where BGRA32 is native, so
        // textures in them need another format before upload.
        for (int converted : {kTexFormatARGB4444, kTexFormatARGB32, kTexFormatBGR24})
            EXPECT_FALSE(caps.supportsTextureFormat[converted]);
    }
}

TEST(GLESCaps, AFormatWhoseTestFramebufferIsIncompleteIsNotRenderable)
{
    for (GLenum status : {GLenum(GL_FRAMEBUFFER_COMPLETE), GLenum(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT)})
    {
        RecordingGLES recording;
        recording.Driver().extensions = "GL_EXT_color_buffer_float GL_EXT_color_buffer_half_float";
        recording.Driver().framebufferStatus = status;
        const GraphicsCaps& caps = RunGLESCapsSetup(kGfxRendererOpenGLES30);
        const bool complete = status == GL_FRAMEBUFFER_COMPLETE;
        // These eleven formats follow the framebuffer status alone, as the extensions are the same
        // in both rounds. Formats 0 and 16 below stay renderable even when the status is
        // incomplete, so their support does not rest on that test.
        for (int format : {2, 4, 5, 6, 8, 11, 12, 13, 14, 15, 17})
            EXPECT_EQ(caps.supportsRenderTextureFormat[format], complete) << format;
        EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[16]);
        // Each test framebuffer is deleted again, with its texture.
        EXPECT_EQ(recording.CountOf("DeleteFramebuffers"), recording.CountOf("DeleteTextures"));
        // Without this check the equality above would also hold at 0 == 0, when no test
        // framebuffer had been made at all.
        EXPECT_GT(recording.CountOf("DeleteFramebuffers"), 0);
    }
}

TEST(GLESCaps, LevelDifferences)
{
    RecordingGLES recording;
    recording.Driver().integers[GL_MAX_VERTEX_UNIFORM_VECTORS] = 128;
    recording.Driver().extensions = "GL_OES_packed_depth_stencil GL_EXT_discard_framebuffer";
    const GraphicsCaps& es2 = RunGLESCapsSetup(kGfxRendererOpenGLES20);
    // Both references point at process-wide objects, so the ES 2.0 values have to be checked
    // before the second setup overwrites them. The same gles reference then reads the ES 3.0
    // results.
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    EXPECT_EQ(gles.glslVersion, 200);
    // The driver counts vectors of four components, so 128 vectors make 4 * 128 = 512 components.
    EXPECT_EQ(gles.maxVertexUniformComponents, 512);
    EXPECT_TRUE(es2.hasStencil);
    EXPECT_TRUE(gles.hasDiscardFramebuffer);
    EXPECT_FALSE(gles.useSizedFormatAsExternal);
    EXPECT_EQ(gles.halfFloatType, GLenum(GL_HALF_FLOAT_OES));
    EXPECT_EQ(es2.npot, 1);

    // The same scripted driver answers again, so whatever differs from the first run comes from
    // the renderer argument.
    RunGLESCapsSetup(kGfxRendererOpenGLES30);
    EXPECT_EQ(gles.glslVersion, 300);
    EXPECT_TRUE(gles.useSizedFormatAsExternal);
    EXPECT_TRUE(gles.hasUniformBuffers);
    EXPECT_EQ(GetGraphicsCaps().npot, 2);
}

TEST(GLESCaps, ShadowMapsFollowTheDepthExtensionsAndReceiversNeverCollectInScreenSpace)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        const char* extensions;
        bool depthTexture, nativeShadowMap;
    };
    // At ES 2.0 each feature waits for its own extension, so a depth texture alone brings no
    // native shadow map. ES 3.0 has both with an empty extension string.
    const Case cases[] = {
        {kGfxRendererOpenGLES20, "", false, false},
        {kGfxRendererOpenGLES20, "GL_OES_depth_texture", true, false},
        {kGfxRendererOpenGLES20, "GL_OES_depth_texture GL_EXT_shadow_samplers", true, true},
        {kGfxRendererOpenGLES30, "", true, true},
    };
    for (const Case& c : cases)
    {
        RecordingGLES recording;
        recording.Driver().extensions = c.extensions;
        // A desktop device before this one left screen-space collection on.
        GetGraphicsCaps().hasScreenSpaceShadows = true;
        const GraphicsCaps& caps = RunGLESCapsSetup(c.renderer);
        EXPECT_EQ(caps.hasNativeDepthTexture, c.depthTexture) << c.extensions;
        EXPECT_EQ(caps.supportsRenderTextureFormat[1], c.depthTexture) << c.extensions;
        EXPECT_EQ(caps.hasNativeShadowMap, c.nativeShadowMap) << c.extensions;
        EXPECT_EQ(caps.supportsRenderTextureFormat[3], c.nativeShadowMap) << c.extensions;
        // Either feature is enough for shadow maps. With GL_OES_depth_texture alone they are still
        // on, and the comparison is then left to the shader.
        EXPECT_EQ(caps.hasShadowMaps, c.depthTexture || c.nativeShadowMap) << c.extensions;
        EXPECT_FALSE(caps.hasScreenSpaceShadows) << c.extensions;
        EXPECT_TRUE(caps.forbidsSoftShadows) << c.extensions;
        // Shadow samplers filter a hard light's map too; a map compared in the shader stays
        // point-filtered, one texel a comparison.
        EXPECT_EQ(caps.shadowMapsAlwaysFiltered, c.nativeShadowMap) << c.extensions;
    }
}

// The light pre-pass needs packed depth-stencil targets and depth textures; the G-buffer path
// needs four colour targets besides. Without the device's two features every camera on those
// paths rendered forward.
TEST(GLESCaps, TheDeferredPathsFollowTheStencilDepthTextureAndTargetSupport)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        const char* extensions;
        int colorAttachments;
        bool prePass, gBuffer;
    };
    // At ES 2.0 a depth texture or packed stencil alone gives neither path, and the two together
    // give the pre-pass. Four reported attachments do not bring the G-buffer there until the two
    // NV extensions are listed. At ES 3.0 the attachment count decides: 4 allows both paths, 2
    // leaves the pre-pass.
    const Case cases[] = {
        {kGfxRendererOpenGLES20, "", 4, false, false},
        {kGfxRendererOpenGLES20, "GL_OES_depth_texture", 4, false, false},
        {kGfxRendererOpenGLES20, "GL_OES_packed_depth_stencil", 4, false, false},
        {kGfxRendererOpenGLES20, "GL_OES_depth_texture GL_OES_packed_depth_stencil", 4, true, false},
        {kGfxRendererOpenGLES20,
         "GL_OES_depth_texture GL_OES_packed_depth_stencil GL_NV_draw_buffers GL_NV_fbo_color_attachments", 4, true,
         true},
        {kGfxRendererOpenGLES30, "", 4, true, true},
        {kGfxRendererOpenGLES30, "", 2, true, false},
    };
    for (const Case& c : cases)
    {
        RecordingGLES recording;
        recording.Driver().extensions = c.extensions;
        recording.Driver().integers[kGLES_MAX_COLOR_ATTACHMENTS] = c.colorAttachments;
        GraphicsCaps& caps = RunGLESCapsSetup(c.renderer);
        // The two features under test are derived from the caps filled above, so this has to run
        // after the setup and before the checks.
        caps.ComputeDerivedCaps(0);
        EXPECT_EQ(caps.hasAdvancedRendering, c.prePass) << c.renderer << " " << c.extensions;
        EXPECT_EQ(caps.hasAdvancedRenderingMRT, c.gBuffer) << c.renderer << " " << c.extensions;
    }
}
