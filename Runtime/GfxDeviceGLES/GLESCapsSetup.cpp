/*
 * Finds out what the ES driver can do and records it in the general GraphicsCaps and the ES-only
 * GraphicsCapsGLES. InitGLESCaps stores the extension list, then runs the common queries, those of
 * the chosen ES level and finally the format tables, each step reading results of the ones before.
 * ApplyGLESExtraCaps comes after it, since it builds on the renderer family and depth-texture
 * results. A context has to be current throughout, with the basic function table filled, because
 * limits and strings are read from the driver and render formats are tried out on real
 * framebuffers.
 */
#include "Runtime/GfxDeviceGLES/GLESCapsSetup.h"
#include <algorithm>
#include <cstring>
#include <string>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLCommon/GLDriverStrings.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESPrograms.h"
#include "Runtime/GfxDeviceGLES/GLESTextureFormats.h"

namespace
{
// Own copy of the driver's list, set by InitGLESCaps and searched by each QueryGLESExtension call.
std::string s_GLESExtensions;

// Gives 0 when the entry is missing, and also when the driver rejects the name, since a failing
// GetIntegerv leaves the value alone. Callers that need at least 1 clamp the result.
int GetGLESInteger(GLenum name)
{
    GLint value = 0;
    if (GetGLESFunctions().GetIntegerv)
        GetGLESFunctions().GetIntegerv(name, &value);
    return value;
}

// The text belongs to the driver and may be null, so callers test it before they copy or print it.
const char* GetGLESString(GLenum name)
{
    const GLubyte* text = GetGLESFunctions().GetString ? GetGLESFunctions().GetString(name) : nullptr;
    return reinterpret_cast<const char*>(text);
}

// Writes the entry even when the lookup fails, leaving it null. Callers that must not lose a
// working entry look up into a local first.
template<typename Pointer> bool LookUpByName(Pointer& entry, GLESProcLookup lookup, const char* name)
{
    entry = reinterpret_cast<Pointer>(lookup(name));
    return entry != nullptr;
}

// The extension list in pieces the console takes whole.
void PrintLongText(const std::string& text)
{
    constexpr size_t kPiece = 900;
    // A list of 2000 characters is printed as 900, 900 and 200. Passing each piece through %s
    // keeps a percent sign in the text from being read as a format.
    for (size_t start = 0; start < text.size(); start += kPiece)
        printf_console("%s", text.substr(start, kPiece).c_str());
    printf_console("\n");
}

// GL_VERSION "OpenGL ES <major>.<minor> <driver text>": the major version and the driver text
// (the driver string stays as it was without one).
void ReadGLESVersion(const char* version, GraphicsCaps& caps, GraphicsCapsGLES& gles)
{
    std::string driverText;
    if (ParseGLESVersion(version, gles.majorVersion, driverText) && !driverText.empty())
        caps.driverString = driverText.c_str();
}

// Covers what both ES levels share. It runs before the level setup, which reads the renderer
// family flags and narrows limits set here.
void InitCommonGLESCaps(GraphicsCaps& caps, GraphicsCapsGLES& gles)
{
    caps.vendorID = 0;
    caps.rendererID = 0;
    const char* renderer = GetGLESString(GL_RENDERER);
    const char* vendor = GetGLESString(GL_VENDOR);
    const char* version = GetGLESString(GL_VERSION);
    // The placeholders give the substring searches and console lines below real text to work on
    // when the driver returns null.
    caps.rendererString = renderer ? renderer : "<unknown>";
    caps.vendorString = vendor ? vendor : "<unknown>";
    caps.driverVersionString = version ? version : "<unknown>";
    // Set before ReadGLESVersion, which replaces it only when the version string carries driver
    // text.
    caps.driverString = "n/a";
    ReadGLESVersion(caps.driverVersionString.c_str(), caps, gles);
    caps.fixedVersionString = caps.driverVersionString;

    gles.maxVertexAttribs = GetGLESInteger(GL_MAX_VERTEX_ATTRIBS);
    gles.maxVaryingVectors = GetGLESInteger(GL_MAX_VARYING_VECTORS);
    gles.maxVertexTextureUnits = GetGLESInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    caps.maxTextureSize = GetGLESInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = GetGLESInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderTextureSize = GetGLESInteger(GL_MAX_RENDERBUFFER_SIZE);
    // A failed query, read as 0, becomes 1, and a driver reporting 96 units is held to 32. The two
    // counts below take the clamped value.
    caps.maxTexImageUnits = std::clamp(GetGLESInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 1, 32);
    caps.maxTexCoords = caps.maxTexImageUnits;
    caps.maxTexUnits = caps.maxTexImageUnits;

    caps.maxAnisoLevel = 1;
    caps.hasAnisoFilter = QueryGLESExtension("GL_EXT_texture_filter_anisotropic") ||
                          QueryGLESExtension("WEBKIT_EXT_texture_filter_anisotropic");
    // The limit may be asked for only where the extension exists, as the enum is an error
    // elsewhere; without it the level stays 1, which means no anisotropy.
    if (caps.hasAnisoFilter)
        caps.maxAnisoLevel = GetGLESInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);

    caps.defaultStreamChannels = 4;
    caps.shaderCaps = 30;
    caps.maxLights = 8;
    caps.videoMemoryMB = 256.0f;

    const char* rendererText = caps.rendererString.c_str();
    // The family is found by a case-sensitive search in the renderer string. A renderer called
    // "Mali-T628" sets isMali, isPowerVRorMali and hasTiledGPU, but not dropTinyAlphaTest.
    gles.isPowerVR = strstr(rendererText, "PowerVR") != nullptr;
    gles.isMali = strstr(rendererText, "Mali") != nullptr;
    gles.isAdreno = strstr(rendererText, "Adreno") != nullptr;
    gles.isTegra = strstr(rendererText, "Tegra") != nullptr;
    gles.isIntel = strstr(rendererText, "Intel") != nullptr;
    gles.dropTinyAlphaTest = gles.isPowerVR || gles.isAdreno;
    gles.isAdrenoFamily = gles.isAdreno;
    gles.isPowerVRorMali = gles.isPowerVR || gles.isMali;
    // Depends on the version the context reports, not on the renderer asked for: an ES 3.0 context
    // driven as ES 2.0 has major version 3 and leaves this false.
    gles.needsRebindOnPowerVRMaliES2 = gles.majorVersion == 2 && gles.isPowerVRorMali;
    gles.hasTiledGPU = gles.isPowerVR || gles.isAdreno || gles.isMali;

    const GLESExtFunctions& ext = GetGLESExtFunctions();
    // A listed extension counts only when its functions were found too, so code that tests these
    // flags can call the entries without checking them for null. The extension function table must
    // be filled before this point.
    gles.hasDebugMarker = QueryGLESExtension("GL_EXT_debug_marker") && ext.PushGroupMarker && ext.PopGroupMarker;
    gles.hasDebugLabel = QueryGLESExtension("GL_EXT_debug_label") && ext.LabelObject && ext.GetObjectLabel;
    gles.hasAlphaTestQCOM = QueryGLESExtension("GL_QCOM_alpha_test") && ext.AlphaFuncQCOM;
    gles.hasKHRDebug = QueryGLESExtension("GL_KHR_debug") && ext.DebugMessageControl && ext.DebugMessageCallback;
    gles.hasDepthNonlinear = QueryGLESExtension("GL_NV_depth_nonlinear");
    gles.hasCoverageSample = QueryGLESExtension("GL_NV_coverage_sample");
    gles.recreateDeletedTextureNames = true;
    gles.hasRenderToMipLevels = true;

    printf_console("Renderer: %s\n", caps.rendererString.c_str());
    printf_console("Vendor:   %s\n", caps.vendorString.c_str());
    printf_console("Version:  %s\n", caps.driverVersionString.c_str());
    printf_console("GLES:     %d\n", gles.majorVersion);
    // Asks the driver again because the stored copy is empty both for a missing list and for an
    // empty one.
    if (GetGLESString(GL_EXTENSIONS))
        PrintLongText(s_GLESExtensions);
    else
        printf_console("glGetString(GL_EXTENSIONS) - failure\n");
}

// ES 2.0 has few of these features in its core, so nearly everything here hangs on an extension
// name and, for multisampling, on the functions behind it.
void InitGLES20Caps(GraphicsCaps& caps, GraphicsCapsGLES& gles, GLESProcLookup lookup)
{
    GLESFunctions& table = GetGLESFunctions();
    // Filled first, so that the multisample entry found below is the last one written to the
    // table.
    FillGLESLevelFunctions(table, 2, lookup);
    GLESExtFunctions& ext = GetGLESExtFunctions();

    // Multisampling: each family found replaces the renderbuffer function of the one before.
    if (QueryGLESExtension("GL_APPLE_framebuffer_multisample"))
    {
        // Looked up into a local, so a family with only one of its two functions leaves the
        // table's entry as it was.
        decltype(table.RenderbufferStorageMultisample) storage = nullptr;
        const bool foundStorage = LookUpByName(storage, lookup, "glRenderbufferStorageMultisampleAPPLE");
        const bool foundResolve =
            LookUpByName(ext.ResolveMultisampleFramebuffer, lookup, "glResolveMultisampleFramebufferAPPLE");
        const bool found = foundStorage && foundResolve;
        if (found)
        {
            table.RenderbufferStorageMultisample = storage;
            gles.hasMSAAApple = true;
            gles.maxSamplesQuery = kGLES_MAX_SAMPLES;
        }
        else
            ext.ResolveMultisampleFramebuffer = nullptr;
    }
    // The blit extension is required as well because this family resolves its samples by a
    // framebuffer blit.
    if (QueryGLESExtension("GL_NV_framebuffer_multisample") && QueryGLESExtension("GL_NV_framebuffer_blit"))
    {
        decltype(table.RenderbufferStorageMultisample) storage = nullptr;
        if (LookUpByName(storage, lookup, "glRenderbufferStorageMultisampleNV"))
        {
            table.RenderbufferStorageMultisample = storage;
            gles.hasMSAANV = true;
            gles.maxSamplesQuery = kGLES_MAX_SAMPLES;
        }
    }
    // The IMG variant wins when both are listed. The flag then picks the matching function names
    // and the sample-count query, because IMG has an enum of its own for it.
    const bool img = QueryGLESExtension("GL_IMG_multisampled_render_to_texture");
    if (img || QueryGLESExtension("GL_EXT_multisampled_render_to_texture"))
    {
        decltype(table.RenderbufferStorageMultisample) storage = nullptr;
        const bool foundStorage = LookUpByName(
            storage, lookup, img ? "glRenderbufferStorageMultisampleIMG" : "glRenderbufferStorageMultisampleEXT");
        const bool foundAttach =
            LookUpByName(ext.FramebufferTexture2DMultisample, lookup,
                         img ? "glFramebufferTexture2DMultisampleIMG" : "glFramebufferTexture2DMultisampleEXT");
        const bool found = foundStorage && foundAttach;
        if (found)
        {
            table.RenderbufferStorageMultisample = storage;
            gles.hasMSAARenderToTexture = true;
            gles.maxSamplesQuery = img ? GLenum(GL_MAX_SAMPLES_IMG) : kGLES_MAX_SAMPLES;
        }
        else
            ext.FramebufferTexture2DMultisample = nullptr;
    }
    // Rendering multisampled straight into a texture resolves implicitly, so no separate resolve
    // call is needed.
    gles.hasMultiSampleAutoResolve = gles.hasMSAARenderToTexture;
    caps.hasMultiSample = gles.hasMSAAApple || gles.hasMSAANV || gles.hasMSAARenderToTexture;
    caps.has3DTexture = QueryGLESExtension("GL_OES_texture_3D");
    // The query belongs to the last family found and is 0 without one, which is no valid name to
    // ask for. With both the APPLE and the EXT family present, both flags are true but storage
    // function and query are those of EXT.
    if (caps.hasMultiSample)
        gles.maxSamples = GetGLESInteger(gles.maxSamplesQuery);

    // The extension's half-float enum has a different value from the ES 3.0 core one, so uploads
    // have to take the type from this field instead of a constant.
    gles.halfFloatType = GL_HALF_FLOAT_OES;
    gles.etc1Format = GL_ETC1_RGB8_OES;
    gles.srgbAlphaFormat = GL_SRGB_ALPHA_EXT;
    gles.srgbFormat = GL_SRGB_EXT;
    gles.hasSRGB = QueryGLESExtension("GL_EXT_sRGB");

    // The program binary cache is not built: binaries are never used.
    gles.hasProgramBinary = false;
    gles.hasUniformBuffers = false;
    gles.useUniformBuffersForBuiltins = false;

    gles.hasDiscardFramebuffer = QueryGLESExtension("GL_EXT_discard_framebuffer");
    gles.hasBlitFramebuffer = QueryGLESExtension("GL_NV_framebuffer_blit");
    gles.hasDrawBuffersES3 = false;
    gles.hasDrawBuffers = QueryGLESExtension("GL_NV_draw_buffers") || QueryGLESExtension("WEBGL_draw_buffers");
    gles.hasReadBuffer = QueryGLESExtension("GL_NV_read_buffer");
    gles.hasDepth24 = QueryGLESExtension("GL_OES_depth24");
    gles.hasTextureStorage = false;
    gles.useSizedAlphaLuminance = false;
    gles.useSizedFormatAsExternal = false;
    gles.hasMapBuffer = QueryGLESExtension("GL_OES_mapbuffer");
    gles.hasMapBufferRange = QueryGLESExtension("GL_EXT_map_buffer_range");

    caps.maxMRTs = 1;
    // The NV route needs two extensions, one for several draw buffers and one for several
    // attachments, while the WebGL extension brings both. The count is clamped, so a failed query
    // gives 1 and a driver reporting 16 gives 8.
    if ((gles.hasDrawBuffers && QueryGLESExtension("GL_NV_fbo_color_attachments")) ||
        QueryGLESExtension("WEBGL_draw_buffers"))
        caps.maxMRTs = std::clamp(GetGLESInteger(kGLES_MAX_COLOR_ATTACHMENTS), 1, 8);
    // High precision in fragment shaders is optional at ES 2.0 and is decided here by renderer
    // family, not by a query.
    gles.fragmentHighpFloat = gles.isTegra || gles.isAdreno;
}

// Most features are core at ES 3.0 and are switched on without looking at the extension list; only
// limits are still read from the driver.
void InitGLES30Caps(GraphicsCaps& caps, GraphicsCapsGLES& gles, GLESProcLookup lookup)
{
    FillGLESLevelFunctions(GetGLESFunctions(), 3, lookup);
    caps.hasMultiSample = true;
    caps.has3DTexture = true;
    gles.maxSamplesQuery = kGLES_MAX_SAMPLES;
    gles.maxSamples = GetGLESInteger(kGLES_MAX_SAMPLES);
    // Lowers the count from the common setup: 16 becomes 11, while a driver with fewer than 11
    // keeps its own number.
    gles.maxVertexAttribs = std::min(gles.maxVertexAttribs, 11);

    gles.halfFloatType = kGLES_HALF_FLOAT;
    // ETC2 decoders read ETC1 data unchanged, so ETC1 textures are uploaded under the ETC2 format.
    gles.etc1Format = kGLES_COMPRESSED_RGB8_ETC2;
    gles.hasSRGB = true;
    gles.srgbAlphaFormat = kGLES_SRGB8_ALPHA8;
    gles.srgbFormat = kGLES_SRGB8;

    // Provisional: InitGLESCaps overwrites this with the result of starting the shader binary
    // cache.
    gles.hasProgramBinary = false;
    gles.hasUniformBuffers = true;
    gles.useUniformBuffersForBuiltins = true;
    gles.hasBlitFramebuffer = gles.hasDiscardFramebuffer = gles.hasDrawBuffers = gles.hasDrawBuffersES3 = true;
    gles.hasReadBuffer = gles.hasDepth24 = true;
    gles.hasTextureStorage = false;
    gles.useSizedAlphaLuminance = false;
    gles.useSizedFormatAsExternal = true;
    gles.hasMapBuffer = false;
    gles.hasMapBufferRange = true;
    gles.fragmentHighpFloat = true;

    caps.maxMRTs = std::clamp(GetGLESInteger(kGLES_MAX_COLOR_ATTACHMENTS), 1, 8);
    caps.hasMixedBitDepthMRTs = true;
}

// Fills the texture format table from the ES level and extension names, and the render texture
// table mostly by trying each format. Any renderer other than ES 2.0 counts as ES 3.0 here.
void InitGLESFormatCaps(GfxDeviceRenderer renderer, GraphicsCaps& caps, GraphicsCapsGLES& gles)
{
    const bool es3 = renderer != kGfxRendererOpenGLES20;
    const bool rg = es3 || QueryGLESExtension("GL_EXT_texture_rg");
    const bool floatTextures = es3 || QueryGLESExtension("GL_OES_texture_float");
    const bool halfTextures = es3 || QueryGLESExtension("GL_OES_texture_half_float");

    // The same compression appears under several names; the WEBGL and WEBKIT spellings are those
    // of browsers.
    const bool s3tc = QueryGLESExtension("GL_EXT_texture_compression_s3tc") ||
                      QueryGLESExtension("WEBGL_compressed_texture_s3tc") ||
                      QueryGLESExtension("WEBKIT_WEBGL_compressed_texture_s3tc");
    const bool pvrtc =
        QueryGLESExtension("GL_IMG_texture_compression_pvrtc") || QueryGLESExtension("WEBGL_compressed_texture_pvrtc");
    const bool atc = QueryGLESExtension("GL_AMD_compressed_ATC_texture") ||
                     QueryGLESExtension("GL_ATI_texture_compression_atitc") ||
                     QueryGLESExtension("WEBGL_compressed_texture_atc");
    const bool astc = QueryGLESExtension("GL_KHR_texture_compression_astc_ldr");
    const bool etc1 = es3 || QueryGLESExtension("GL_OES_compressed_ETC1_RGB8_texture") ||
                      QueryGLESExtension("WEBGL_compressed_texture_etc1");

    bool* formats = caps.supportsTextureFormat;
    // Single-format extensions enable just their own entry. A driver listing only the EXT dxt1
    // extension gets DXT1, while DXT3, DXT5 and hasDXTCompression stay false, since the last asks
    // for the full s3tc set.
    formats[kTexFormatDXT1] = s3tc || QueryGLESExtension("GL_EXT_texture_compression_dxt1") ||
                              QueryGLESExtension("GL_ANGLE_texture_compression_dxt1");
    formats[kTexFormatDXT3] = s3tc || QueryGLESExtension("GL_CHROMIUM_texture_compression_dxt3") ||
                              QueryGLESExtension("GL_ANGLE_texture_compression_dxt3");
    formats[kTexFormatDXT5] = s3tc || QueryGLESExtension("GL_CHROMIUM_texture_compression_dxt5") ||
                              QueryGLESExtension("GL_ANGLE_texture_compression_dxt5");
    caps.hasDXTCompression = s3tc;
    // Relies on the PVRTC formats having consecutive enum values; one inserted between them would
    // be switched on with the rest.
    for (int format = kTexFormatPVRTC_RGB2; format <= kTexFormatPVRTC_RGBA4; ++format)
        formats[format] = pvrtc;
    formats[kTexFormatETC_RGB4] = etc1;
    formats[kTexFormatATC_RGB4] = formats[kTexFormatATC_RGBA8] = atc;
    // These seven format numbers follow the ES level alone, and the twelve after them follow the
    // ASTC extension. Both ranges are written as numbers, so they must be kept in step with the
    // texture format enum.
    for (int format = 41; format <= 47; ++format)
        formats[format] = es3;
    for (int format = 48; format <= 59; ++format)
        formats[format] = astc;
    formats[kTexFormatBGRA32] = QueryGLESExtension("GL_APPLE_texture_format_BGRA8888") ||
                                QueryGLESExtension("GL_EXT_texture_format_BGRA8888") ||
                                QueryGLESExtension("GL_IMG_texture_format_BGRA8888");
    // One- and two-channel formats need the rg extension besides the component type. Intel
    // renderers lose the half-float formats but keep the full float ones.
    formats[kTexFormatRHalf] = formats[kTexFormatRGHalf] = rg && halfTextures && !gles.isIntel;
    formats[kTexFormatRGBAHalf] = halfTextures && !gles.isIntel;
    formats[kTexFormatRFloat] = formats[kTexFormatRGFloat] = rg && floatTextures;
    formats[kTexFormatRGBAFloat] = floatTextures;
    // Written explicitly because InitGLESCaps resets only the ES block, so an older value in caps
    // would otherwise survive.
    for (int format : {kTexFormatARGB4444, kTexFormatARGB32, kTexFormatARGBFloat, kTexFormatBGR24, kTexFormatR16})
        formats[format] = false;

    gles.hasNVsRGBFormats = QueryGLESExtension("GL_NV_sRGB_formats");
    gles.hasPVRTCsRGB = QueryGLESExtension("GL_EXT_pvrtc_sRGB");

    caps.hasNativeDepthTexture =
        es3 || QueryGLESExtension("GL_OES_depth_texture") || QueryGLESExtension("GL_GOOGLE_depth_texture") ||
        QueryGLESExtension("WEBGL_depth_texture") || QueryGLESExtension("GL_WEBGL_depth_texture");
    caps.hasNativeShadowMap = es3 || QueryGLESExtension("GL_EXT_shadow_samplers");
    // Either way of reading a shadow map is enough: sampling depth as a plain texture or through a
    // shadow sampler.
    caps.hasShadowMaps = caps.hasNativeDepthTexture || caps.hasNativeShadowMap;
    // No screen-space collection and no soft shadows here: receivers sample the map itself.
    caps.hasScreenSpaceShadows = false;
    // The emulated fixed-function passes have no RGBM decoding.
    caps.hasRGBMLightmaps = false;
    caps.forbidsSoftShadows = true;
    // Shadow samplers filter their comparisons over the map's four nearest texels, as the desktop
    // device's collection pass reads them: without this, a hard light's map (no screen-space
    // collection here) would be point-filtered and its shadow's edges would step with its texels.
    caps.shadowMapsAlwaysFiltered = caps.hasNativeShadowMap;

    bool* rtFormats = caps.supportsRenderTextureFormat;
    // The float blocks below write their entries only when their extension exists, so the table
    // has to start out all false.
    std::fill(rtFormats, rtFormats + GraphicsCaps::kRenderTextureFormatCount, false);
    rtFormats[0] = true;
    rtFormats[1] = caps.hasNativeDepthTexture;
    rtFormats[3] = caps.hasNativeShadowMap;
    for (int format : {4, 5, 6})
        rtFormats[format] = IsRenderTextureFormatRenderableGLES(format);
    // Sampling a float texture and rendering to one are separate abilities. At ES 3.0
    // floatTextures is true, yet formats 11, 12 and 14 stay false unless this extension is listed
    // and the trial framebuffer is complete.
    const bool colorBufferFloat = floatTextures && QueryGLESExtension("GL_EXT_color_buffer_float");
    if (colorBufferFloat)
    {
        rtFormats[14] = rg && IsRenderTextureFormatRenderableGLES(14);
        rtFormats[12] = rg && IsRenderTextureFormatRenderableGLES(12);
        rtFormats[11] = IsRenderTextureFormatRenderableGLES(11);
    }
    const bool colorBufferHalf = halfTextures && QueryGLESExtension("GL_EXT_color_buffer_half_float");
    if (colorBufferHalf)
    {
        rtFormats[15] = rg && IsRenderTextureFormatRenderableGLES(15);
        rtFormats[13] = rg && IsRenderTextureFormatRenderableGLES(13);
        rtFormats[2] = IsRenderTextureFormatRenderableGLES(2);
    }
    rtFormats[8] =
        (es3 || QueryGLESExtension("GL_EXT_texture_type_2_10_10_10_REV")) && IsRenderTextureFormatRenderableGLES(8);
    for (int format : {17, 18, 19})
        rtFormats[format] = es3 && IsRenderTextureFormatRenderableGLES(format);
    // Taken from rg alone, without a trial framebuffer.
    rtFormats[16] = rg;
    rtFormats[10] = false;
    // The default formats stand for format 0 and, for HDR, format 2 when it renders.
    rtFormats[7] = true;
    // Has to follow the half-float block, which settles format 2.
    rtFormats[9] = rtFormats[2];
}
}

// Gives meaningful answers only after InitGLESCaps has stored the list.
bool QueryGLESExtension(const char* name) { return IsExtensionInString(s_GLESExtensions.c_str(), name); }

void InitGLESCaps(GfxDeviceRenderer renderer, GraphicsCaps& caps, GLESProcLookup lookup)
{
    GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    // Starts from defaults so no flag of an earlier device survives. This also clears the fields
    // ApplyGLESExtraCaps sets, so that function must run again after each call of this one.
    gles = GraphicsCapsGLES();
    const char* extensions = GetGLESString(GL_EXTENSIONS);
    // Must come before the common setup, which already queries extensions.
    s_GLESExtensions = extensions ? extensions : "";
    InitCommonGLESCaps(caps, gles);
    if (renderer == kGfxRendererOpenGLES20)
        InitGLES20Caps(caps, gles, lookup);
    else
        InitGLES30Caps(caps, gles, lookup);
    // Linked programs are kept on disk at ES 3.0, and at ES 2.0 where the driver can hand them out.
    if (renderer != kGfxRendererOpenGLES20 || QueryGLESExtension("GL_OES_get_program_binary"))
        gles.hasProgramBinary = InitShaderBinaryCacheGLES(std::string());
    // Runs last because it reads the renderer family and its trial framebuffers need the functions
    // filled in by the level setup.
    InitGLESFormatCaps(renderer, caps, gles);
}

// The light pre-pass and G-buffer paths mark lights and excluded layers in the stencil of the
// camera's render texture (packed depth-stencil targets) and read the scene depth back as a
// texture while that stencil stays in place: the two back-end features the derived
// advanced-rendering caps ask for. Without them every camera on those paths renders forward.
namespace
{
// Called at the end of both branches of ApplyGLESExtraCaps, since the stencil caps it reads are
// settled there. An ES 2.0 driver without packed depth-stencil gets neither feature.
void SetDeferredPathFeaturesGLES(GraphicsCaps& caps)
{
    caps.hasDerivedFeatureA = caps.hasRenderTargetStencil;
    caps.hasDerivedFeatureB = caps.hasNativeDepthTexture && caps.hasStencilInDepthTexture;
}
} // namespace

void ApplyGLESExtraCaps(GfxDeviceRenderer renderer, GraphicsCaps& caps)
{
    GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.needsToSwizzleVertexColors = false;
    caps.hasTimerQuery = false;
    if (renderer == kGfxRendererOpenGLES20)
    {
        gles.glslVersion = 200;
        gles.maxUniformBlockSize = 0;
        // ES 2.0 counts uniforms in four-component vectors and ES 3.0 in single components.
        // Multiplying makes the field mean the same at both levels: 256 vectors give 1024
        // components.
        gles.maxVertexUniformComponents = GetGLESInteger(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4;
        caps.hasMipLevelBias = QueryGLESExtension("GL_EXT_texture_lod_bias");
        gles.hasMipMaxLevel = QueryGLESExtension("GL_APPLE_texture_max_level");
        caps.hasBlendSquare = caps.hasSeparateAlphaBlend = caps.hasBlendSub = true;
        caps.hasBlendMinMax = QueryGLESExtension("GL_EXT_blend_minmax");
        caps.hasAutoMipMapGeneration = true;
        const bool npot =
            QueryGLESExtension("GL_OES_texture_npot") || QueryGLESExtension("GL_ARB_texture_non_power_of_two");
        // Value 2 is for drivers that lift the ES 2.0 limits on textures whose sides are not
        // powers of two (clamped wrapping, no mipmaps), and 1 for those that keep them.
        caps.npot = caps.npotRT = npot ? 2 : 1;
        caps.hasRenderTargetStencil = caps.hasTwoSidedStencil = caps.hasStencil =
            QueryGLESExtension("GL_OES_packed_depth_stencil");
        // Withdraws only the render texture stencil; hasStencil and hasTwoSidedStencil keep their
        // values. It must precede the next assignment, which derives the stencil in depth textures
        // from it.
        if (gles.isAdreno && !QueryGLESExtension("GL_OES_depth_texture_cube_map"))
            caps.hasRenderTargetStencil = false;
        caps.hasStencilInDepthTexture = caps.hasRenderTargetStencil && caps.hasNativeDepthTexture;
        caps.supportsVertexChannelFormat1 = QueryGLESExtension("GL_OES_vertex_half_float");
        caps.hasSRGBReadWrite = QueryGLESExtension("GL_EXT_sRGB") && QueryGLESExtension("GL_NV_sRGB_formats");
        gles.hasHalfFloatLinear = QueryGLESExtension("GL_OES_texture_half_float_linear");
        SetDeferredPathFeaturesGLES(caps);
        return;
    }
    gles.hasHalfFloatLinear = true;
    caps.hasAutoMipMapGeneration = caps.hasRenderTargetStencil = caps.hasTwoSidedStencil = true;
    caps.hasStencilInDepthTexture = caps.hasStencil = caps.supportsVertexChannelFormat1 = true;
    gles.glslVersion = 300;
    caps.hasMipLevelBias = true;
    gles.hasMipMaxLevel = true;
    caps.hasBlendSquare = caps.hasSeparateAlphaBlend = caps.hasBlendSub = caps.hasBlendMinMax = true;
    caps.npot = caps.npotRT = 2;
    caps.hasGPUSkinning = true;
    caps.hasSRGBReadWrite = false;
    gles.maxUniformBlockSize = GetGLESInteger(kGLES_MAX_UNIFORM_BLOCK_SIZE);
    gles.maxVertexUniformComponents = GetGLESInteger(kGLES_MAX_VERTEX_UNIFORM_COMPONENTS);
    // Overrides the true set by InitGLES30Caps. hasUniformBuffers stays true, so only the built-in
    // values change their path.
    if (gles.isAdreno)
        gles.useUniformBuffersForBuiltins = false;
    SetDeferredPathFeaturesGLES(caps);
}

// Attaches a 16 by 16 texture of the format to a temporary framebuffer and reports whether the
// driver calls it complete. Afterwards framebuffer 0 and texture 0 are bound, whatever was bound
// before, so callers must not count on their own bindings.
bool IsRenderTextureFormatRenderableGLES(int renderTextureFormat)
{
    KAVRI_GLES_CALLS;
    if (!gles.GenFramebuffers || !gles.GenTextures || !gles.CheckFramebufferStatus)
        return false;
    const GLESRenderTextureFormat storage = GetGLESRenderTextureFormat(renderTextureFormat);
    // An internal format of 0 marks a format without ES storage, so there is nothing to try.
    if (storage.internalFormat == 0)
        return false;
    GLuint framebuffer = 0, texture = 0;
    gles.GenFramebuffers(1, &framebuffer);
    gles.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gles.GenTextures(1, &texture);
    gles.BindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps, which this texture does not have, and linear
    // filtering is not a given for float formats; nearest depends on neither.
    gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gles.TexImage2D(GL_TEXTURE_2D, 0, GLint(storage.internalFormat), 16, 16, 0, storage.format, storage.type, nullptr);
    gles.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Read while the temporary framebuffer is still bound, as the check applies to the current
    // binding and would otherwise describe framebuffer 0.
    const GLenum status = gles.CheckFramebufferStatus(GL_FRAMEBUFFER);
    gles.BindTexture(GL_TEXTURE_2D, 0);
    gles.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gles.DeleteTextures(1, &texture);
    gles.DeleteFramebuffers(1, &framebuffer);
    return status == GL_FRAMEBUFFER_COMPLETE;
}
