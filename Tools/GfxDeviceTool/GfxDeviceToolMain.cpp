// kavri-gfx-device: creates the graphics device the way the player would for the options given
// (for example -batchmode, -force-opengl, -force-gfx-direct) and prints what the player would
// log while doing so, then the device it got and its capabilities. Back-ends that are not
// built in fail to start, so this shows the fall-backs as the player takes them.
#include <cstdio>
#include <string_view>
#include <unistd.h>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/Player/RuntimeInitialization.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"

namespace
{
// Values without a case give "unknown"; Run prints the number beside the name, so such a device
// can still be told apart.
const char* RendererName(GfxDeviceRenderer renderer)
{
    switch (renderer)
    {
        case kGfxRendererOpenGL: return "OpenGL";
        case kGfxRendererD3D9: return "Direct3D 9";
        case kGfxRendererD3D11: return "Direct3D 11";
        case kGfxRendererNull: return "null device";
        case kGfxRendererOpenGLES20: return "OpenGL ES 2.0";
        case kGfxRendererOpenGLES30: return "OpenGL ES 3.0";
        default: return "unknown";
    }
}

// Modes other than direct and threaded share the default text, so a newly added mode would be
// reported as a client without worker thread until it gets a case here.
const char* ThreadingName(int mode)
{
    switch (mode)
    {
        case kGfxThreadingModeDirect: return "direct";
        case kGfxThreadingModeThreaded: return "threaded client";
        default: return "client without worker thread";
    }
}

// What device selection asks of the machine, answered as the player's platform would, and the
// start-up errors on standard error.
class ToolPlatform final : public PlatformServices
{
public:
    int GetProcessorCount() const override { return GetLogicalProcessorCount(); }
    // The leading :: picks the free function. Without it the name would resolve to this member,
    // which would call itself without end.
    bool IsInteractiveSession() const override { return ::IsInteractiveSession(); }
    int GetPhysicalMemoryMB() const override
    {
        // sysconf gives -1 for a value it cannot supply, which the test below turns into a result
        // of 0.
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        // Dividing the page count first keeps the product small. With 4194304 pages of 4096 bytes:
        // 4194304 / 1024 = 4096, times 4096 is 16777216, and / 1024 gives 16384 MB. The first
        // division drops a remainder of at most 1023 pages, under 4 MB at that page size.
        return pages > 0 && pageSize > 0 ? int(pages / 1024 * pageSize / 1024) : 0;
    }
    // Standard error keeps these messages out of the report, which goes to standard output.
    void AddErrorMessage(const char* text) override { fprintf(stderr, "Error: %s\n", text); }
};
// Run installs this object by its address. Static storage keeps it alive after Run returns, while
// main still has CleanupRuntime to call.
ToolPlatform s_ToolPlatform;

// Printed for whichever renderer was created, the null device included, so the values here are the
// ones not tied to one back-end. Run calls it while the device still exists.
void PrintCaps(const GraphicsCaps& caps)
{
    printf("Caps:\n");
    printf("    Renderer:            %s\n", caps.rendererString.c_str());
    printf("    Vendor:              %s\n", caps.vendorString.c_str());
    printf("    Version:             %s\n", caps.fixedVersionString.c_str());
    printf("    Driver:              %s (%s)\n", caps.driverVersionString.c_str(), caps.driverLibraryString.c_str());
    printf("    Shader level:        %d\n", caps.shaderCaps);
    printf("    Video memory:        %.1f MB\n", double(caps.videoMemoryMB));
    printf("    Max texture size:    %d\n", caps.maxTextureSize);
    printf("    Max cube-map size:   %d\n", caps.maxCubeMapSize);
    printf("    Max render texture:  %d\n", caps.maxRenderTextureSize);
    printf("    Max anisotropy:      %d\n", caps.maxAnisoLevel);
    printf("    Colour targets:      %d\n", caps.maxMRTs);
    printf("    Render textures:     %s\n", caps.hasRenderToTexture ? "yes" : "no");
    printf("    Native quads:        %s\n", caps.hasNativeQuad ? "yes" : "no");
    printf("    Instancing:          %s\n", caps.hasInstancing ? "yes" : "no");
    printf("    Indirect draws:      %s\n", caps.hasIndirectDraw ? "yes" : "no");
    printf("    Compute shaders:     %s\n", caps.hasComputeShader ? "yes" : "no");
    printf("    3D textures:         %s\n", caps.has3DTexture ? "yes" : "no");
    printf("    Fixed function:      %s\n", caps.hasFixedFunction ? "yes" : "no");
    printf("    Advanced rendering:  %s (with 4 targets: %s)\n", caps.hasAdvancedRendering ? "yes" : "no",
           caps.hasAdvancedRenderingMRT ? "yes" : "no");
}

// What only the OpenGL device fills.
void PrintOpenGLCaps(const GraphicsCaps& caps)
{
    const GraphicsCaps::GLCaps& gl = caps.gl;
    printf("OpenGL caps:\n");
    // glVersion holds the major version times ten plus the minor one: 45 prints as 4.5, from 45 /
    // 10 and 45 % 10.
    printf("    GL version:          %d.%d (%s)\n", gl.glVersion / 10, gl.glVersion % 10, caps.driverString.c_str());
    printf("    Texture units:       %d fixed-function, %d image, %d coordinate sets\n", caps.maxTexUnits,
           caps.maxTexImageUnits, caps.maxTexCoords);
    printf("    Lights:              %d\n", caps.maxLights);
    printf("    Vertex attributes:   %d\n", gl.maxVertexAttribs);
    printf("    Multisampling:       %s (at most %d samples)\n", caps.hasMultiSample ? "yes" : "no", gl.maxSamples);
    printf("    DXT textures:        %s\n", caps.hasDXTCompression ? "yes" : "no");
    printf("    sRGB read and write: %s\n", caps.hasSRGBReadWrite ? "yes" : "no");
    printf("    Separate blending:   %s (subtract %s, min/max %s)\n", caps.hasSeparateAlphaBlend ? "yes" : "no",
           caps.hasBlendSub ? "yes" : "no", caps.hasBlendMinMax ? "yes" : "no");
    printf("    Framebuffer blit:    %s\n", gl.hasFramebufferBlit ? "yes" : "no");
    // This label fills the whole 21-character column, so the space before the answer is part of
    // the value instead of the label.
    printf("    Packed depth-stencil:%s\n", caps.hasRenderTargetStencil ? " yes" : " no");
    printf("    Seamless cube maps:  %s\n", gl.hasSeamlessCubeMap ? "yes" : "no");
    printf("    Sparse textures:     %s\n", caps.sparseTextures ? "yes" : "no");
    // The flags are tested in order and the first one set decides the name.
    printf("    Vendor family:       %s\n", gl.isNVIDIA ? "NVIDIA" : gl.isAMD ? "AMD" : gl.isIntel ? "Intel" : "other");
    printf("    Driver workarounds:  %s\n", caps.driverWorkaroundsEnabled ? "on" : "off");
}

// What only the OpenGL ES device fills.
void PrintOpenGLESCaps(const GraphicsCaps& caps)
{
    // The report draws on two sources: the ES-specific values come from this separate structure,
    // the ones shared with other renderers from `caps`.
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    printf("OpenGL ES caps:\n");
    printf("    ES version:          %d (%s), shading language %d\n", gles.majorVersion, caps.driverString.c_str(),
           gles.glslVersion);
    printf("    Texture units:       %d image, %d vertex\n", caps.maxTexImageUnits, gles.maxVertexTextureUnits);
    printf("    Vertex attributes:   %d\n", gles.maxVertexAttribs);
    printf("    Multisampling:       %s (at most %d samples)\n", caps.hasMultiSample ? "yes" : "no", gles.maxSamples);
    printf("    DXT textures:        %s\n", caps.hasDXTCompression ? "yes" : "no");
    // Support is looked up per texture format, with the format's enumerator as the index.
    printf("    ETC textures:        %s\n", caps.supportsTextureFormat[kTexFormatETC_RGB4] ? "yes" : "no");
    printf("    sRGB textures:       %s\n", gles.hasSRGB ? "yes" : "no");
    printf("    Uniform buffers:     %s\n", gles.hasUniformBuffers ? "yes" : "no");
    printf("    Framebuffer blit:    %s (discard %s)\n", gles.hasBlitFramebuffer ? "yes" : "no",
           gles.hasDiscardFramebuffer ? "yes" : "no");
    printf("    Packed depth-stencil:%s\n", caps.hasRenderTargetStencil ? " yes" : " no");
    printf("    Depth textures:      %s (shadow maps %s)\n", caps.hasNativeDepthTexture ? "yes" : "no",
           caps.hasNativeShadowMap ? "yes" : "no");
    // The value 2 stands for full support; other values are reported as restricted.
    printf("    Non-power-of-two:    %s\n", caps.npot == 2 ? "full" : "restricted");
    printf("    Vendor family:       %s\n", gles.isPowerVR  ? "PowerVR"
                                            : gles.isMali   ? "Mali"
                                            : gles.isAdreno ? "Adreno"
                                            : gles.isTegra  ? "Tegra"
                                            : gles.isIntel  ? "Intel"
                                                            : "other");
}

// Creates the device, reports on it and destroys it, returning the process's exit code. The order
// matters: switches are parsed before batch mode overrides them, and the platform services are in
// place before device selection asks them about the machine.
int Run()
{
    // Takes no arguments of its own, so main has to hand the command line to SetupArgv before
    // calling Run.
    ParseGfxDeviceCommandLine();
    // The player's start-up: batch mode overrides every renderer switch.
    if (IsBatchModeFlag())
        SetForcedGfxRenderer(kGfxRendererNull);

    InstallPlatformServices(&s_ToolPlatform);
    InitializeShaderLayer();

    // On failure there is no device to query or destroy, so the function leaves before
    // GetGfxDevice; main still flushes the output and cleans up the runtime.
    if (!SelectAndCreateGfxDevice())
    {
        fprintf(stderr, "No graphics device could be created.\n");
        return 1;
    }
    GfxDevice& device = GetGfxDevice();
    // The renderer is asked of the device itself, not taken from the switches, because a fall-back
    // may have produced a different one from the one requested.
    printf("Device: %s (renderer %d), %s\n", RendererName(device.GetRenderer()), int(device.GetRenderer()),
           ThreadingName(GetGfxThreadingMode()));
    PrintCaps(GetGraphicsCaps());
    if (device.GetRenderer() == kGfxRendererOpenGL)
        PrintOpenGLCaps(GetGraphicsCaps());
    if (device.GetRenderer() == kGfxRendererOpenGLES20 || device.GetRenderer() == kGfxRendererOpenGLES30)
        PrintOpenGLESCaps(GetGraphicsCaps());
    // Comes after the last use of `device`, which refers to the object being destroyed here.
    DestroyGfxDevice();
    return 0;
}
}

// Sets up the runtime around Run and passes its result on as the exit code: 0 when a device was
// created or help was asked for, 1 when none could be created.
int main(int argc, char** argv)
{
    // Help is recognised as the first argument alone and answered before the runtime starts, so
    // there is nothing to clean up on this path. In a later position it goes to the player's
    // options like the rest.
    if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h"))
    {
        printf("usage: kavri-gfx-device [player options...]\n"
               "  e.g. -batchmode, -force-opengl, -force-d3d11, -force-gles20, -force-gles30, -force-d3d9,\n"
               "       -force-d3d9-ref, -force-gfx-direct, -force-gfx-st, -force-gfx-mt, -automated\n");
        return 0;
    }
    InitializeRuntime();
    SetupArgv(argc, argv);
    const int result = Run();
    // Standard output is usually buffered when redirected to a file or pipe; flushing here gets
    // the report out before the runtime is torn down.
    fflush(stdout);
    CleanupRuntime();
    return result;
}
