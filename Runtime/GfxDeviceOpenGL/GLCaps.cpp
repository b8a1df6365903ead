/*
 * Asks the current OpenGL context what it can do and fills GraphicsCaps with the answers.
 * InitGLCaps leads: the driver is identified first, its version and flags feed the steps for
 * limits, framebuffers, formats and device features, and the driver workarounds then overwrite
 * some of the results. The extension checks share cached strings that belong to one context, so a
 * change of context calls for ResetGLExtensionCache. The last part turns the driver's debug
 * messages into console lines.
 */
#include "Runtime/GfxDeviceOpenGL/GLCaps.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>
#include "External/WGL/WGL.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLCommon/GLDriverStrings.h"
#include "Runtime/GfxDeviceOpenGL/GLFunctions.h"

namespace
{
// Borrowed from the driver, not owned: the string lives as long as its context and must not be
// freed.
const char* s_GLExtensions = nullptr;
const char* s_WGLExtensions = nullptr;
bool s_WGLExtensionsRead = false;

const char* GetGLString(GLenum name) { return reinterpret_cast<const char*>(GetGLFunctions().GetString(name)); }

// GL leaves the variable untouched when it rejects a query, so valueBeforeQuery is the answer for
// a limit the driver does not know.
int GetGLInteger(GLenum name, int valueBeforeQuery)
{
    GLint value = valueBeforeQuery;
    GetGLFunctions().GetIntegerv(name, &value);
    return value;
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Only "yes", in upper or lower case, turns the workarounds off; "1" or "true" does not. The
// variable is read on each call, so one InitGLCaps run can print the message twice.
bool WorkaroundsDisabled()
{
    const char* value = getenv("KAVRI_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
    if (value != nullptr && strcasecmp(value, "yes") == 0)
    {
        printf_console("GL: disabling graphics workarounds\n");
        return true;
    }
    return false;
}

// Video memory as the driver reports it through its memory-information extensions; 0 with an
// empty source when none answers.
float QueryVideoMemoryMB(const char*& source)
{
    source = "";
    if (QueryGLExtension("GL_NVX_gpu_memory_info"))
    {
        source = "GL_NVX_gpu_memory_info";
        // Converts to megabytes: 2097152 KB become 2048.
        return float(GetGLInteger(0x9047, 0)) / 1024.0f; // dedicated video memory, in KB
    }
    if (QueryGLExtension("GL_ATI_meminfo"))
    {
        // This query writes four integers, so a single one would be overrun. Only the first is
        // used.
        GLint values[4] = {};
        GetGLFunctions().GetIntegerv(0x87FC, values); // free texture memory, in KB
        source = "GL_ATI_meminfo";
        return float(values[0]) / 1024.0f;
    }
    return 0.0f;
}
}

// Reads the extension string on first use and then searches the cached copy. A null answer is not
// remembered as such, so the next call asks GL again.
bool QueryGLExtension(const char* name)
{
    if (s_GLExtensions == nullptr)
        s_GLExtensions = GetGLString(GL_EXTENSIONS);
    return IsExtensionInString(s_GLExtensions, name);
}

bool QueryWGLExtension(const char* name)
{
    // A separate flag is needed because null is a legitimate answer here; testing the pointer
    // would repeat the query and the console line each time.
    if (!s_WGLExtensionsRead)
    {
        s_WGLExtensionsRead = true;
        s_WGLExtensions = wglGetExtensionsStringARB(wglGetCurrentDC());
        if (s_WGLExtensions != nullptr)
            printf_console("    WGL extensions: %s\n", s_WGLExtensions);
        else
            printf_console("    WGL extensions: none!\n");
    }
    // With no extensions, or an empty name, there is nothing to search for.
    if (s_WGLExtensions == nullptr || s_WGLExtensions[0] == '\0' || name == nullptr || name[0] == '\0')
        return false;
    return IsExtensionInString(s_WGLExtensions, name);
}

// Until this runs, queries keep answering from the strings of the context that filled the cache.
// The strings are read again on the next query.
void ResetGLExtensionCache()
{
    s_GLExtensions = nullptr;
    s_WGLExtensions = nullptr;
    s_WGLExtensionsRead = false;
}

// Lowers the reported version for certain SiS renderers. The vendor and renderer strings must
// already be in caps. The three numbers change together, so that the summary text and the later
// version tests agree.
void AdjustGLVersionForDriverBugs(const GraphicsCaps& caps, int& version, int& major, int& minor)
{
    if (WorkaroundsDisabled())
        return;
    const char* renderer = caps.rendererString.c_str();
    // A reported 2.0 (20) becomes 1.1 (11), while a reported 1.5 (15) is below the threshold and
    // stays.
    if (strncmp(caps.vendorString.c_str(), "SiS", 3) == 0 &&
        (strstr(renderer, "Compatible VGA") != nullptr || strstr(renderer, "630/730") != nullptr) && version >= 20)
    {
        version = 11;
        major = 1;
        minor = 1;
        printf_console("GL: Wrong GL version reported, treating as GL 1.1\n");
    }
}

// Overrides caps that the init steps have already filled in, so it has to come after them; run
// earlier, its changes would be overwritten.
void ApplyGLDriverWorkarounds(GraphicsCaps& caps, int version)
{
    if (WorkaroundsDisabled())
        return;
    caps.gl.forceColorBufferForDepthRT = false;
    caps.gl.use24BitDepthRT = false;
    caps.gl.avoidPackedDepthStencil = false;
    caps.gl.forceColorBufferForDepthRT = true;
    caps.driverWorkaroundsEnabled = true;

    const char* renderer = caps.rendererString.c_str();
    // Matches by renderer text and only up to GL 3.0. It switches off the render texture formats
    // as well as the general flags, because code may test either one.
    if (caps.gl.isIntel && version <= 30 &&
        (strstr(renderer, "965/963") != nullptr || strstr(renderer, "Broadwater") != nullptr) &&
        caps.hasRenderToTexture)
    {
        caps.hasRenderToTexture = false;
        caps.hasRenderToCubemap = false;
        caps.hasAutoMipMapGeneration = false;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = false;
        caps.maxMRTs = 1;
        printf_console("GL: Disabling render to texture on Intel card (buggy)\n");
    }
    // Wider than the block above: the renderer text no longer matters, so each Intel driver up to
    // 3.0 loses format 1, cubemap targets and automatic mipmaps. A driver reporting 3.1 (31)
    // escapes both.
    if (caps.gl.isIntel && version <= 30)
    {
        caps.supportsRenderTextureFormat[1] = false;
        caps.hasRenderToCubemap = false;
        caps.hasAutoMipMapGeneration = false;
        printf_console("GL: disabling shadows on Intel 9xx (buggy)\n");
    }
    printf_console("GL: Detected %d MB VRAM\n", int(caps.videoMemoryMB));
    // Also catches the 0 left when neither the driver nor the platform reported an amount. A
    // report of 16 MB is raised to 32 as well.
    if (caps.videoMemoryMB < 32.0f)
    {
        caps.videoMemoryMB = 32.0f;
        printf_console("GL: VRAM amount suspiciously low (less than 32MB for fragment program card)\n");
    }
}

// Answers true only when the driver lists every format given. The list must end with -1, as
// nothing else stops the loop over it.
bool HasCompressedTextureFormats(const int* formats)
{
    if (!QueryGLExtension("GL_EXT_texture_compression_s3tc"))
        return false;
    const int count = GetGLInteger(GL_NUM_COMPRESSED_TEXTURE_FORMATS, 0);
    // GL writes as many values as it counted, so the array must hold at least that many. The extra
    // element keeps it non-empty when the count is 0 or negative.
    std::vector<GLint> available(size_t(count > 0 ? count : 0) + 1, 0);
    if (count > 0)
        GetGLFunctions().GetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, available.data());
    for (const int* format = formats; *format != -1; ++format)
    {
        bool found = false;
        for (int i = 0; i < count && !found; ++i)
            found = available[size_t(i)] == *format;
        // One missing format settles the answer: with DXT1 and DXT3 listed but not DXT5, the
        // result is false.
        if (!found)
            return false;
    }
    return true;
}

namespace
{
// The version, renderer and vendor strings, the vendor flags and the "OpenGL:" summary with the
// video memory and the extension list; answers the version as major x 10 + minor.
int IdentifyGLDriver(GraphicsCaps& caps)
{
    const char* versionText = GetGLString(GL_VERSION);
    caps.driverString = versionText ? versionText : "";
    int major = 0, minor = 0;
    ParseGLVersion(versionText, major, minor);
    // Version 2.1 becomes 21 and 4.6 becomes 46, so versions compare as plain integers.
    int version = major * 10 + minor;

    const char* renderer = GetGLString(GL_RENDERER);
    const char* vendor = GetGLString(GL_VENDOR);
    // GL returns null for a string it cannot supply, and the searches below need a real string.
    caps.rendererString = renderer ? renderer : "";
    caps.vendorString = vendor ? vendor : "";
    const char* r = caps.rendererString.c_str();
    const char* v = caps.vendorString.c_str();
    caps.gl.isNVIDIA = strstr(v, "NVIDIA") || strstr(v, "Nvidia");
    caps.gl.isAMD = strstr(v, "ATI") || strstr(v, "Advanced Micro Devices") || strstr(v, "X.Org R300 Project");
    caps.gl.isIntel = strstr(v, "INTEL") || strstr(v, "Intel") || strstr(r, "Intel");

    // Comes after the strings and vendor flags are set and before the version is stored, so
    // glVersion and the summary carry the corrected numbers.
    AdjustGLVersionForDriverBugs(caps, version, major, minor);
    caps.gl.glVersion = version;

    char text[1024];
    snprintf(text, sizeof(text), "OpenGL %d.%d [%s]", major, minor, caps.driverString.c_str());
    caps.fixedVersionString = text;
    caps.vendorID = 0; // no display-device enumeration on this platform
    caps.rendererID = 0;
    caps.driverVersionString = "n/a";
    caps.driverLibraryString = "";
    printf_console("OpenGL:\n");
    printf_console("    Version:  %s\n", caps.fixedVersionString.c_str());
    printf_console("    Renderer: %s\n", caps.rendererString.c_str());
    printf_console("    Vendor:   %s\n", caps.vendorString.c_str());

    KavriStr driverName;
    uint32_t driverVersion[2] = {};
    if (GetPlatformServices().GetDisplayDriverVersion(&driverName, driverVersion))
    {
        // Each 32-bit half packs two 16-bit fields, high one first: 0x001F000F and 0x000E0C8A
        // print as 31.15.14.3210.
        snprintf(text, sizeof(text), "%s %i.%i.%i.%i", driverName.c_str(), int(driverVersion[0] >> 16),
                 int(driverVersion[0] & 0xFFFF), int(driverVersion[1] >> 16), int(driverVersion[1] & 0xFFFF));
        caps.driverVersionString = text;
        printf_console("    Driver:   %s\n", caps.driverVersionString.c_str());
    }

    // The context's own memory queries first, then the platform's answer for the adapter.
    const char* memorySource = "";
    caps.videoMemoryMB = QueryVideoMemoryMB(memorySource);
    // The platform is asked only when the context gave nothing, and a platform answer of 0 or less
    // leaves the amount at 0.
    if (caps.videoMemoryMB <= 0.0f)
    {
        const char* platformSource = "";
        const int platformMB = GetPlatformServices().GetVideoMemorySizeMB(&platformSource);
        if (platformMB > 0)
        {
            caps.videoMemoryMB = float(platformMB);
            memorySource = platformSource;
        }
    }
    printf_console("    VRAM:     %i MB (via %s)\n", int(caps.videoMemoryMB), memorySource);

    // Read directly rather than through the cache, so the extension checks after this point use
    // the current context's list even if an older one was cached.
    s_GLExtensions = GetGLString(GL_EXTENSIONS);
    printf_console("    Extensions: %s\n", s_GLExtensions ? s_GLExtensions : "");
    return version;
}

// Limits, filtering, blending, compression and the texture kinds.
void InitGLTextureAndBlendCaps(GraphicsCaps& caps, int version)
{
    // A 1.5 driver gets 20, a 2.1 driver 30.
    caps.shaderCaps = version < 20 ? 20 : 30;
    caps.defaultStreamChannels = 0;
    caps.maxLights = Clamp(GetGLInteger(GL_MAX_LIGHTS, 0), 0, 8);
    caps.maxTextureSize = GetGLInteger(GL_MAX_TEXTURE_SIZE, 0);
    caps.maxCubeMapSize = GetGLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, 0);
    caps.maxRenderTextureSize = caps.maxTextureSize;
    // Clamped at both ends: a reported 0 becomes 1 and 48 becomes 32.
    caps.maxTexUnits = Clamp(GetGLInteger(GL_MAX_TEXTURE_UNITS, 1), 1, 32);
    caps.maxTexImageUnits = std::min(GetGLInteger(GL_MAX_TEXTURE_IMAGE_UNITS, 1), 32);
    caps.maxTexCoords = std::min(GetGLInteger(GL_MAX_TEXTURE_COORDS, 1), 8);
    caps.hasAnisoFilter = QueryGLExtension("GL_EXT_texture_filter_anisotropic");
    // The limit is asked for only when the extension exists, since GL rejects the query without
    // it. A level of 1 means no anisotropy.
    caps.maxAnisoLevel = caps.hasAnisoFilter ? GetGLInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    caps.hasMipLevelBias = version >= 14 || QueryGLExtension("GL_EXT_texture_lod_bias");
    caps.hasBlendSquare = QueryGLExtension("GL_NV_blend_square");
    caps.hasSeparateAlphaBlend = QueryGLExtension("GL_EXT_blend_func_separate");
    const bool equationSeparate = QueryGLExtension("GL_EXT_blend_equation_separate");
    // Where alpha can blend with its own factors, its equation must be separable too. With
    // blend_subtract and blend_func_separate but no blend_equation_separate the result is false;
    // with blend_subtract alone it is true.
    caps.hasBlendSub = QueryGLExtension("GL_EXT_blend_subtract") && (!caps.hasSeparateAlphaBlend || equationSeparate);
    caps.hasBlendMinMax = QueryGLExtension("GL_EXT_blend_minmax") && (!caps.hasSeparateAlphaBlend || equationSeparate);
    static const int kDXTFormats[] = {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
                                      GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, -1};
    caps.hasDXTCompression = HasCompressedTextureFormats(kDXTFormats);
    caps.hasTimerQuery = false;
    caps.hasAutoMipMapGeneration = version >= 14 || QueryGLExtension("GL_SGIS_generate_mipmap");
    caps.hasNativeQuad = true;
    caps.useDynamicVBOForImmediate = true; // immediate mode draws from client arrays
    caps.has3DTexture = QueryGLExtension("GL_EXT_texture3D") || version >= 12;
    const bool npot = QueryGLExtension("GL_ARB_texture_non_power_of_two");
    caps.npot = npot ? 2 : 0;
    caps.npotRT = npot ? 2 : 0;
}

// Multisampling (multisampled pixel formats and multisampled framebuffers), sRGB, render targets
// and stencil.
void InitGLFramebufferCaps(GraphicsCaps& caps)
{
    // Multisampling has to pass three tests: the GL and WGL multisample extensions here, the WGL
    // pixel format calls next, and multisampled framebuffers last. A failure at one stage is not
    // undone by a later one.
    caps.hasMultiSample = QueryGLExtension("GL_ARB_multisample") && QueryWGLExtension("WGL_ARB_multisample");
    // The entry points are looked up as well, since a listed extension does not help if its
    // functions cannot be obtained.
    caps.gl.hasWGLPixelFormat = QueryWGLExtension("WGL_ARB_pixel_format") &&
                                wglGetProcAddress("wglGetPixelFormatAttribivARB") != nullptr &&
                                wglGetProcAddress("wglChoosePixelFormatARB") != nullptr;
    if (!caps.gl.hasWGLPixelFormat)
    {
        caps.hasMultiSample = false;
        printf_console("GL: disabling multisample because WGL_ARB_pixel_format not fully supported\n");
    }
    caps.hasMultiSample = caps.hasMultiSample && QueryGLExtension("GL_EXT_framebuffer_multisample");
    // One sample stands for no multisampling, and the driver is asked only after all the tests
    // above have passed.
    caps.gl.maxSamples = caps.hasMultiSample ? GetGLInteger(GL_MAX_SAMPLES, 1) : 1;
    // Window pixel formats take the anti-aliasing that fits the video memory; without
    // multisampling the clamp answers 0 and they take single-sampled formats.
    caps.hasVideoMemoryCheckForAA = caps.hasMultiSample;

    caps.gl.hasWGLSwapControl = QueryWGLExtension("WGL_EXT_swap_control");
    // Without the swap control extension the interval cannot be set, so the maximum is 0.
    caps.maxVSyncInterval = caps.gl.hasWGLSwapControl ? 4 : 0;
    caps.hasSRGBReadWrite = QueryGLExtension("GL_EXT_texture_sRGB") && QueryGLExtension("GL_EXT_framebuffer_sRGB");
    caps.hasRenderToTexture = QueryGLExtension("GL_EXT_framebuffer_object");
    caps.hasRenderToCubemap = caps.hasRenderToTexture;
    caps.hasRenderTargetStencil = QueryGLExtension("GL_EXT_packed_depth_stencil");
    // Without the extension there is a single colour target. A driver offering 16 draw buffers is
    // held to 8.
    caps.maxMRTs = QueryGLExtension("GL_ARB_draw_buffers") ? Clamp(GetGLInteger(GL_MAX_DRAW_BUFFERS, 1), 1, 8) : 1;
    caps.hasMixedBitDepthMRTs = true;
    caps.hasStencil = true;
    caps.hasNativeDepthTexture = true;
    caps.hasStencilInDepthTexture = true;
    caps.hasTwoSidedStencil = true;
    caps.supportsVertexChannelFormat1 = QueryGLExtension("GL_ARB_half_float_vertex");
    caps.needsToSwizzleVertexColors = false;
    caps.dynamicVBOFlag = true;
}

// Texture and render-texture formats, and the shadow kinds the depth textures allow.
void InitGLFormatCaps(GraphicsCaps& caps, int version)
{
    // Float textures are core from GL 3.0, so the version alone is enough. The two-channel test
    // below looks at its extension only.
    const bool floatTextures = version >= 30 || QueryGLExtension("GL_ARB_texture_float");
    const bool rgTextures = QueryGLExtension("GL_ARB_texture_rg");
    // Everything from 0 to 21 is switched on first, and the loops below then take back what
    // depends on extensions, so they must stay after this one.
    for (int format = 0; format <= 21; ++format)
        caps.supportsTextureFormat[format] = true;
    for (int format : {6, 17, 20})
        caps.supportsTextureFormat[format] = floatTextures;
    // These need both features: a 3.0 driver that does not list GL_ARB_texture_rg keeps 6, 17 and
    // 20 but loses 15, 16, 18 and 19.
    for (int format : {15, 16, 18, 19})
        caps.supportsTextureFormat[format] = floatTextures && rgTextures;

    // Set by InitGLFramebufferCaps, which therefore has to run before this function.
    const bool fbo = caps.hasRenderToTexture;
    const bool depthTextures = QueryGLExtension("GL_ARB_depth_texture");
    const bool halfTargets = floatTextures && QueryGLExtension("GL_ARB_half_float_pixel");
    // Rendering to a float format asks for more than sampling it. With float textures but neither
    // of these extensions, texture formats 6, 17 and 20 stay on while render formats 11, 12 and 14
    // are off.
    const bool floatTargets =
        floatTextures && (QueryGLExtension("GL_ARB_color_buffer_float") || QueryGLExtension("GL_APPLE_float_pixels"));
    bool* rt = caps.supportsRenderTextureFormat;
    rt[0] = fbo;
    // Formats 1 and 3 follow depth texture support alone, not framebuffer support. The shadow map
    // flags below rest on the same test.
    rt[1] = depthTextures;
    rt[2] = fbo && halfTargets;
    rt[3] = depthTextures;
    if (fbo)
        rt[4] = rt[5] = rt[6] = true;
    rt[7] = fbo;
    rt[8] = true;
    rt[10] = false;
    rt[11] = fbo && floatTargets;
    rt[12] = fbo && floatTargets && rgTextures;
    rt[13] = fbo && halfTargets && rgTextures;
    rt[14] = fbo && floatTargets && rgTextures;
    rt[15] = fbo && halfTargets && rgTextures;
    rt[16] = fbo && rgTextures;
    caps.hasShadowMaps = depthTextures;
    caps.hasNativeShadowMap = depthTextures;
    // Directional shadows are collected into a screen-sized texture from the camera's depth
    // texture: that takes framebuffers and depth textures. Maps are compared in the sampler
    // (format 3 samples with GL_COMPARE_R_TO_TEXTURE), so they are filtered as the light asks.
    caps.hasScreenSpaceShadows = fbo && depthTextures;
    caps.hasShadowCubes8Bit = false;
    caps.shadowMapsAlwaysFiltered = false;
    caps.shadowMapsNeverFiltered = false;
    caps.forbidsSoftShadows = false;
}

// The OpenGL device's own entries: attributes, combiner extensions, buffer mapping, blits, cube
// seams, the uniform cache and sparse textures.
void InitGLDeviceCaps(GraphicsCaps& caps)
{
    // The cap of 16 matches the attribute range that DisableUnusedVertexArrays goes through.
    caps.gl.maxVertexAttribs = std::min(GetGLInteger(GL_MAX_VERTEX_ATTRIBS, 0), 16);
    caps.gl.hasCombine3ATI = QueryGLExtension("GL_ATI_texture_env_combine3");
    caps.gl.hasCombine4NV = QueryGLExtension("GL_NV_texture_env_combine4");
    // Decides in BeginBufferWrite between mapping just the written range and mapping the whole
    // buffer. The next flag adds the invalidate calls for buffers that flush explicitly.
    caps.gl.hasMapBufferRange = QueryGLExtension("GL_ARB_map_buffer_range");
    caps.gl.hasInvalidateSubdata = QueryGLExtension("GL_ARB_invalidate_subdata");
    caps.gl.hasFramebufferBlit = QueryGLExtension("GL_EXT_framebuffer_blit");
    caps.gl.hasSeamlessCubeMap = QueryGLExtension("GL_ARB_seamless_cube_map");
    caps.gl.skipUniformValueCache = !caps.gl.isAMD;
    // Transform feedback, which skinning on the GPU writes through, is core from GL 3.0.
    caps.hasGPUSkinning = caps.gl.glVersion >= 30;
    // All three extensions must be present; lacking one gives 0.
    caps.sparseTextures = QueryGLExtension("GL_ARB_texture_storage") && QueryGLExtension("GL_ARB_sparse_texture") &&
                                  QueryGLExtension("GL_ARB_internalformat_query")
                              ? 1
                              : 0;
}
} // namespace

// Fills caps for the current context; the GL functions must be loaded. The order matters:
// identification supplies the corrected version and the vendor flags, the framebuffer step
// supplies what the format step reads, and the workarounds come after the steps whose results they
// change.
void InitGLCaps(GraphicsCaps& caps)
{
    const int version = IdentifyGLDriver(caps);
    InitGLTextureAndBlendCaps(caps, version);
    InitGLFramebufferCaps(caps);
    InitGLFormatCaps(caps, version);
    InitGLDeviceCaps(caps);

    ApplyGLDriverWorkarounds(caps, version);
    caps.shaderCaps = caps.gl.glVersion < 20 ? 20 : 30;
    // The light pre-pass and G-buffer paths mark lights and excluded layers in the stencil of
    // the camera's render texture (packed depth-stencil targets) and read the scene depth back
    // as a texture while that stencil stays in place.
    caps.hasDerivedFeatureA = caps.hasRenderTargetStencil;
    caps.hasDerivedFeatureB = caps.hasNativeDepthTexture && caps.hasStencilInDepthTexture;
}

namespace
{
// Null means the value is not in the table, and DebugWord then prints the number. The type and
// severity tables below work the same way.
const char* DebugSourceWord(unsigned source)
{
    switch (source)
    {
        case GL_DEBUG_SOURCE_API_ARB: return "OpenGL";
        case GL_DEBUG_SOURCE_WINDOW_SYSTEM_ARB: return "Windows";
        case GL_DEBUG_SOURCE_SHADER_COMPILER_ARB: return "Shader Compiler";
        case GL_DEBUG_SOURCE_THIRD_PARTY_ARB: return "Third Party";
        case GL_DEBUG_SOURCE_APPLICATION_ARB: return "Application";
        case GL_DEBUG_SOURCE_OTHER_ARB: return "Other";
        default: return nullptr;
    }
}

const char* DebugTypeWord(unsigned type)
{
    switch (type)
    {
        case GL_DEBUG_TYPE_ERROR_ARB: return "error";
        case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR_ARB: return "deprecated behavior";
        case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR_ARB: return "undefined behavior";
        case GL_DEBUG_TYPE_PORTABILITY_ARB: return "portability";
        case GL_DEBUG_TYPE_PERFORMANCE_ARB: return "performance";
        case GL_DEBUG_TYPE_OTHER_ARB: return "message";
        case 0x8268: return "marker";
        case 0x8269: return "push group";
        case 0x826A: return "pop group";
        default: return nullptr;
    }
}

const char* DebugSeverityWord(unsigned severity)
{
    switch (severity)
    {
        case GL_DEBUG_SEVERITY_HIGH_ARB: return "high";
        case GL_DEBUG_SEVERITY_MEDIUM_ARB: return "medium";
        case GL_DEBUG_SEVERITY_LOW_ARB: return "low";
        case 0x826B: return "notification";
        default: return nullptr;
    }
}

// A value outside the tables prints as its number in hexadecimal.
void DebugWord(char (&buffer)[32], const char* word, unsigned value)
{
    // The buffer is passed as a reference to an array, so sizeof gives its 32 bytes and not the
    // size of a pointer. An unknown value 4660 prints as 0x1234.
    if (word != nullptr)
        snprintf(buffer, sizeof(buffer), "%s", word);
    else
        snprintf(buffer, sizeof(buffer), "0x%X", value);
}

// Builds the one line format that the callback and FormatGLDebugMessage share. An API error of
// high severity with id 1281 reads "GLDebug: OpenGL: error(high) 1281: " followed by the message.
void WriteGLDebugLine(char* line, size_t size, unsigned source, unsigned type, unsigned id, unsigned severity,
                      const char* message)
{
    char sourceWord[32], typeWord[32], severityWord[32];
    DebugWord(sourceWord, DebugSourceWord(source), source);
    DebugWord(typeWord, DebugTypeWord(type), type);
    DebugWord(severityWord, DebugSeverityWord(severity), severity);
    // Cuts a message that is too long and still ends the line with a null, provided size is at
    // least 1. The id prints as signed, so 4294967295 appears as -1.
    snprintf(line, size, "GLDebug: %s: %s(%s) %d: %s", sourceWord, typeWord, severityWord, int(id),
             message ? message : "");
}

// Called by the driver inside the GL call that caused the message; allocates nothing.
void GLAPIENTRY GLDebugCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei, const GLchar* message,
                                const void*)
{
    // On the stack, because the driver may call at any point inside a GL call. With 1024 bytes, at
    // most 1023 characters of the line are printed.
    char line[1024];
    WriteGLDebugLine(line, sizeof(line), source, type, id, severity, message);
    // Passed as an argument and not as the format, since a driver message may contain percent
    // signs.
    printf_console("%s", line);
}
}

// Gives the callback's line as a string, without needing a context. It is cut at the same length.
std::string FormatGLDebugMessage(unsigned source, unsigned type, unsigned id, unsigned severity, const char* message)
{
    char line[1024];
    WriteGLDebugLine(line, sizeof(line), source, type, id, severity, message);
    return line;
}

// Routes the context's debug messages to the console. Without the extension nothing is changed,
// and the entry points below are not called.
void EnableGLDebugOutput()
{
    if (!QueryGLExtension("GL_ARB_debug_output"))
        return;
    const GLFunctions& gl = GetGLFunctions();
    // Makes the driver report on the calling thread before the GL call returns, so a breakpoint in
    // the callback shows the call at fault. Otherwise messages may arrive later or from another
    // thread.
    gl.Enable(GL_DEBUG_OUTPUT_SYNCHRONOUS_ARB);
    // The three GL_DONT_CARE values with an empty id list select every message, including the low
    // severity ones that are off by default.
    gl.DebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    // The user pointer is null because the callback keeps no state of its own.
    gl.DebugMessageCallback(&GLDebugCallback, nullptr);
}
