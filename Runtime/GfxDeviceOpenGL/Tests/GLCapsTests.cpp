// Extension lookups, capability setup, driver workarounds, the GPU check and debug output,
// through scripted drivers.
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"

using GLTestTables::RecordingGL;

// Each case scripts one version string and expects InitGLCaps to turn it into a number, a display
// string and a console line. The number is the major version times ten plus a single minor digit,
// so "4.5.0 NVIDIA 390.77" gives 45 and "2.10" gives 21, its last digit dropped. An empty string
// gives 0 and still yields a display string with empty brackets.
TEST(GLCapsTests, TheVersionIsMajorAndTheFirstDigitAfterThePoint)
{
    struct Case
    {
        const char* version;
        int glVersion;
        const char* versionString;
    };
    const Case cases[] = {
        {"4.5.0 NVIDIA 390.77", 45, "OpenGL 4.5 [4.5.0 NVIDIA 390.77]"},
        {"1.4.0", 14, "OpenGL 1.4 [1.4.0]"},
        {"2.10", 21, "OpenGL 2.1 [2.10]"},
        {"", 0, "OpenGL 0.0 []"},
    };
    for (const Case& c : cases)
    {
        RecordingGL gl;
        gl.Driver().version = c.version;
        ConsoleCapture console;
        // InitGLCaps receives only the caps to fill, so the scripted driver must be alive and its
        // strings set before this call.
        InitGLCaps(GetGraphicsCaps());
        EXPECT_EQ(GetGraphicsCaps().gl.glVersion, c.glVersion) << c.version;
        EXPECT_STREQ(GetGraphicsCaps().fixedVersionString.c_str(), c.versionString);
        // The trailing newline is part of the match, so text added after the closing bracket would
        // fail the test.
        EXPECT_TRUE(console.Contains(std::string("    Version:  ") + c.versionString + "\n"));
    }
}

// Runs the whole capability setup against drivers that differ only in their vendor, renderer and
// version strings. What a case loses therefore comes from a workaround chosen by those strings.
TEST(GLCapsTests, DriverStringsSelectTheVendorAndTheWorkarounds)
{
    // Keeps a value set on the machine that runs the tests from switching the workarounds off,
    // since the loop expects them enabled for each driver.
    ScopedEnvironmentVariable workarounds("KAVRI_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS", nullptr);
    const char* intelRender = "Disabling render to texture on Intel card";
    const char* intelShadows = "disabling shadows on Intel 9xx";
    struct Case
    {
        const char* vendor;
        const char* renderer;
        const char* version;
        bool intel;
        bool renderToTexture;
        bool depthTargets;
        int glVersion;
    };
    const Case cases[] = {
        // A renderer naming Intel is enough.
        {"Some Vendor", "Intel(R) HD Graphics", "4.5", true, true, true, 45},
        // Intel GL 3.0 on the 965 family: no render textures and no depth targets.
        {"Intel", "Intel 965/963 Graphics", "3.0", true, false, false, 30},
        // Intel GL 3.0 elsewhere: no depth targets only.
        {"Intel", "Intel GMA", "3.0", true, true, false, 30},
        // SiS parts that claim 2.0 are treated as 1.1.
        {"SiS", "SiS 630/730", "2.0", false, true, true, 11},
        {"Mesa/X.org", "llvmpipe", "4.5", false, true, true, 45},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderer);
        RecordingGL gl;
        gl.Driver().vendor = c.vendor;
        gl.Driver().renderer = c.renderer;
        gl.Driver().version = c.version;
        // Framebuffers, depth textures and draw buffers are offered in each case, so a capability
        // that ends up false was taken away by a workaround and not by a lacking extension.
        gl.Driver().extensions = "GL_EXT_framebuffer_object GL_ARB_depth_texture GL_ARB_draw_buffers";
        gl.Driver().integers[GL_MAX_DRAW_BUFFERS] = {4};
        ConsoleCapture console;
        GraphicsCaps& caps = GetGraphicsCaps();
        InitGLCaps(caps);
        EXPECT_EQ(caps.gl.isIntel, c.intel);
        EXPECT_EQ(caps.gl.glVersion, c.glVersion);
        EXPECT_EQ(caps.hasRenderToTexture, c.renderToTexture);
        EXPECT_EQ(caps.supportsRenderTextureFormat[1], c.depthTargets);
        // The driver reports four draw buffers. Losing render textures must also bring the count
        // down to 1, not leave it at 4.
        EXPECT_EQ(caps.maxMRTs, c.renderToTexture ? 4 : 1);
        // Tells the two Intel 3.0 cases apart: both lose entry 1, but "Intel GMA" must keep some
        // other format while the 965 must have none left.
        bool anyTarget = false;
        for (bool supported : caps.supportsRenderTextureFormat)
            anyTarget = anyTarget || supported;
        EXPECT_EQ(anyTarget, c.renderToTexture);
        const std::string text = console.Text();
        EXPECT_EQ(text.find(intelRender) != std::string::npos, !c.renderToTexture);
        if (!c.renderToTexture)
        {
            EXPECT_LT(text.find(intelRender), text.find(intelShadows)) << "the two Intel messages come in order";
        }
        EXPECT_TRUE(caps.driverWorkaroundsEnabled);
        EXPECT_GE(caps.videoMemoryMB, 32.0f);
    }
}

// Uses the 965 strings that normally lose render textures, so hasRenderToTexture shows directly
// whether the workaround ran. "YES" and "yes" both count as set, while "1" does not.
TEST(GLCapsTests, TheEnvironmentSwitchTurnsEveryWorkaroundOff)
{
    struct Case
    {
        const char* value;
        bool disabled;
    };
    for (const Case& c : {Case{"YES", true}, Case{"yes", true}, Case{"no", false}, Case{"1", false}})
    {
        ScopedEnvironmentVariable workarounds("KAVRI_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS", c.value);
        RecordingGL gl;
        gl.Driver().vendor = "Intel";
        gl.Driver().renderer = "Intel 965/963 Graphics";
        gl.Driver().version = "3.0";
        // Without the framebuffer extension hasRenderToTexture could not become true, and the
        // disabled cases would prove nothing.
        gl.Driver().extensions = "GL_EXT_framebuffer_object";
        ConsoleCapture console;
        InitGLCaps(GetGraphicsCaps());
        // The count is exact: a single InitGLCaps run prints this message twice when the switch is
        // on, so adding or removing a place that logs it changes the expected number.
        EXPECT_EQ(console.Count("GL: disabling graphics workarounds\n"), c.disabled ? 2 : 0) << c.value;
        EXPECT_EQ(GetGraphicsCaps().hasRenderToTexture, c.disabled) << c.value;
        EXPECT_EQ(console.Contains("GL: Detected"), !c.disabled) << c.value;
    }
}

// Two conditions must hold together: the extension is named, and the driver's list has all three
// formats. The second case leaves out DXT3 and the third leaves out the extension, and either gap
// turns compression off.
TEST(GLCapsTests, CompressionNeedsEveryDXTFormatAmongTheDriversFormats)
{
    struct Case
    {
        const char* extensions;
        std::vector<GLint> formats;
        bool dxt;
    };
    const std::vector<GLint> all = {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
                                    GL_COMPRESSED_RGBA_S3TC_DXT5_EXT};
    const Case cases[] = {
        {"GL_EXT_texture_compression_s3tc", all, true},
        {"GL_EXT_texture_compression_s3tc", {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT}, false},
        {"", all, false},
    };
    for (const Case& c : cases)
    {
        RecordingGL gl;
        gl.Driver().extensions = c.extensions;
        // The number of formats and the formats themselves are separate driver queries, so both
        // are scripted from the same vector to agree: 3 for the full list, 2 for the short one.
        gl.Driver().integers[GL_NUM_COMPRESSED_TEXTURE_FORMATS] = {GLint(c.formats.size())};
        gl.Driver().integers[GL_COMPRESSED_TEXTURE_FORMATS] = c.formats;
        ConsoleCapture console;
        InitGLCaps(GetGraphicsCaps());
        EXPECT_EQ(GetGraphicsCaps().hasDXTCompression, c.dxt) << c.formats.size() << " formats";
    }
}

// An empty reason means the GPU is accepted. "GDI Generic" is refused even at version 45, so the
// renderer name matters apart from the version. Version 15 is written as "1.5" in the message, and
// the same card passes when the null renderer is asked for.
TEST(GLCapsTests, TheGPUCheckNamesWhatIsMissing)
{
    struct Case
    {
        const char* renderer;
        int glVersion;
        GfxDeviceRenderer device;
        const char* reason;
    };
    const Case cases[] = {
        {"GDI Generic", 45, kGfxRendererOpenGL, "OpenGL drivers are required to run Kavri with the OpenGL renderer"},
        {"Old Card", 15, kGfxRendererOpenGL, "OpenGL 2.0 is required. Your GPU (Old Card) only supports OpenGL 1.5"},
        {"Card", 21, kGfxRendererOpenGL, ""},
        {"Old Card", 15, kGfxRendererNull, ""},
    };
    for (const Case& c : cases)
    {
        // A local caps object is enough here: the check works from the fields set below and needs
        // no scripted driver.
        GraphicsCaps caps;
        caps.rendererString = c.renderer;
        caps.gl.glVersion = c.glVersion;
        EXPECT_STREQ(caps.CheckGPUSupported(c.device).c_str(), c.reason);
    }
}

// The printed form is source, type, severity in parentheses, decimal id, then the message. Values
// without a known word are printed in hexadecimal, so an unexpected message stays readable in the
// log.
TEST(GLDebugOutputTests, MessagesArePrintedWithTheirWordsAndOnlyDriversWithTheExtensionAreAsked)
{
    EXPECT_EQ(FormatGLDebugMessage(GL_DEBUG_SOURCE_API_ARB, GL_DEBUG_TYPE_ERROR_ARB, 1282, GL_DEBUG_SEVERITY_HIGH_ARB,
                                   "invalid operation"),
              "GLDebug: OpenGL: error(high) 1282: invalid operation");
    EXPECT_EQ(FormatGLDebugMessage(GL_DEBUG_SOURCE_OTHER_ARB, 0x8269, 7, 0x826B, "group"),
              "GLDebug: Other: push group(notification) 7: group");
    EXPECT_EQ(FormatGLDebugMessage(0x1234, 0x5678, 1, 0x9ABC, "odd"), "GLDebug: 0x1234: 0x5678(0x9ABC) 1: odd");

    struct Case
    {
        const char* extensions;
        int calls;
    };
    for (const Case& c : {Case{"GL_ARB_debug_output", 3}, Case{"GL_KHR_debug", 0}})
    {
        RecordingGL gl;
        gl.Driver().extensions = c.extensions;
        EnableGLDebugOutput();
        // Adds up the calls under three names: a driver with the ARB extension must get 3 in
        // total, and one naming only the KHR extension must get none.
        EXPECT_EQ(gl.CountOf("Enable") + gl.CountOf("DebugMessageControl") + gl.CountOf("DebugMessageCallback"),
                  c.calls)
            << c.extensions;
    }
}

// Covers the four combinations of framebuffer and depth texture support. Shadow maps follow depth
// textures alone, while screen space shadows need both extensions.
TEST(GLCapsTests, ShadowCapabilitiesFollowFramebuffersAndDepthTextures)
{
    struct Case
    {
        const char* extensions;
        bool renderToTexture, depthTextures, screenSpace;
    };
    const Case cases[] = {
        {"GL_EXT_framebuffer_object GL_ARB_depth_texture", true, true, true},
        {"GL_ARB_depth_texture", false, true, false},
        {"GL_EXT_framebuffer_object", true, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases)
    {
        RecordingGL gl;
        gl.Driver().extensions = c.extensions;
        GetGraphicsCaps().forbidsSoftShadows = true; // as an OpenGL ES device before this one left it
        ConsoleCapture console;
        InitGLCaps(GetGraphicsCaps());
        const GraphicsCaps& caps = GetGraphicsCaps();
        EXPECT_EQ(caps.hasRenderToTexture, c.renderToTexture) << c.extensions;
        EXPECT_EQ(caps.hasRenderToCubemap, c.renderToTexture) << c.extensions;
        // Entries 1 and 3 depend on depth textures only, so the second case expects them supported
        // even though render to texture is off.
        EXPECT_EQ(caps.supportsRenderTextureFormat[1], c.depthTextures) << c.extensions;
        EXPECT_EQ(caps.supportsRenderTextureFormat[3], c.depthTextures) << c.extensions;
        EXPECT_EQ(caps.hasShadowMaps, c.depthTextures) << c.extensions;
        EXPECT_EQ(caps.hasNativeShadowMap, c.depthTextures) << c.extensions;
        EXPECT_EQ(caps.hasScreenSpaceShadows, c.screenSpace) << c.extensions;
        // The flag was set to true before the call, so this proves that InitGLCaps clears what an
        // earlier device left in the shared caps.
        EXPECT_FALSE(caps.forbidsSoftShadows) << c.extensions;
        EXPECT_GT(caps.maxMRTs, 0) << c.extensions;
    }
}

// The first case has all four extensions and each later one drops a single extension. Dropping
// draw buffers costs only hasAdvancedRenderingMRT; dropping any of the others costs both paths.
TEST(GLCapsTests, DeferredPathsNeedFramebuffersDepthTexturesPackedStencilAndFourDrawBuffers)
{
    struct Case
    {
        const char* extensions;
        bool prePass, gbuffer;
    };
    const Case cases[] = {
        {"GL_EXT_framebuffer_object GL_ARB_depth_texture GL_EXT_packed_depth_stencil GL_ARB_draw_buffers", true, true},
        {"GL_EXT_framebuffer_object GL_ARB_depth_texture GL_EXT_packed_depth_stencil", true, false},
        {"GL_EXT_framebuffer_object GL_ARB_depth_texture GL_ARB_draw_buffers", false, false},
        {"GL_EXT_framebuffer_object GL_EXT_packed_depth_stencil GL_ARB_draw_buffers", false, false},
        {"GL_ARB_depth_texture GL_EXT_packed_depth_stencil GL_ARB_draw_buffers", false, false},
    };
    for (const Case& c : cases)
    {
        RecordingGL gl;
        gl.Driver().extensions = c.extensions;
        // Eight is reported in each case, so the second one shows that a high limit does not count
        // without the draw buffers extension.
        gl.Driver().integers[GL_MAX_DRAW_BUFFERS] = {8};
        ConsoleCapture console;
        InitGLCaps(GetGraphicsCaps());
        // Must follow InitGLCaps, because the two flags checked below are derived from the
        // capabilities it fills in.
        GetGraphicsCaps().ComputeDerivedCaps(0);
        EXPECT_EQ(GetGraphicsCaps().hasAdvancedRendering, c.prePass) << c.extensions;
        EXPECT_EQ(GetGraphicsCaps().hasAdvancedRenderingMRT, c.gbuffer) << c.extensions;
    }
}

// Without the context's memory queries the platform answers for the adapter; its driver version
// is printed as the driver line.
TEST(GLCapsTests, VideoMemoryAndTheDriverComeFromThePlatformWhenTheContextTellsNone)
{
    class TestAdapterPlatform final : public PlatformServices
    {
    public:
        int GetVideoMemorySizeMB(const char** sourceName) const override
        {
            *sourceName = "test adapter";
            return 512;
        }
        bool GetDisplayDriverVersion(KavriStr* driverName, uint32_t version[2]) const override
        {
            *driverName = "Test";
            version[0] = 1u << 16 | 2u;
            version[1] = 3u << 16 | 4u;
            return true;
        }
    };
    TestAdapterPlatform platform;
    // The test platform lives on the stack, so the former one is kept and put back right after
    // InitGLCaps; otherwise the installed pointer would outlive its object.
    PlatformServices* previous = &GetPlatformServices();
    InstallPlatformServices(&platform);
    RecordingGL gl;
    gl.Driver().version = "4.5 Mesa 22.3.6";
    ConsoleCapture console;
    InitGLCaps(GetGraphicsCaps());
    InstallPlatformServices(previous);
    EXPECT_TRUE(console.Contains("    Driver:   Test 1.2.3.4\n")) << console.Text();
    EXPECT_TRUE(console.Contains("    VRAM:     512 MB (via test adapter)\n")) << console.Text();
    EXPECT_STREQ("Test 1.2.3.4", GetGraphicsCaps().driverVersionString.c_str());
    EXPECT_EQ(512.0f, GetGraphicsCaps().videoMemoryMB);
}
