#pragma once
// The one global record of what the current back-end can do. The back-end fills it while it
// is created; everything else only reads it. The constructor sets the defaults.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GraphicsCaps
{
    enum
    {
        kRenderTextureFormatCount = 22,
        kTextureFormatCount = 60
    };

    GraphicsCaps();

    KavriStr rendererString;
    KavriStr vendorString;
    KavriStr driverVersionString;
    KavriStr fixedVersionString; // full version text, e.g. "NULL 1.0 [1.0]"
    KavriStr driverLibraryString;
    uint32_t vendorID = 0;
    uint32_t rendererID = 0; // the adapter's device ID

    int32_t shaderCaps = 20; // 30 and more: the shader-model-3 class
    float videoMemoryMB = 16.0f;
    int32_t maxAnisoLevel = 1;
    int32_t maxVSyncInterval = 0; // the most vertical-sync intervals the device's presentation waits for
    int32_t maxTextureSize = 256; // pixels
    int32_t maxCubeMapSize = 64;
    int32_t maxRenderTextureSize = 128;
    int32_t maxMRTs = 1; // simultaneous colour targets

    bool supportsRenderTextureFormat[kRenderTextureFormatCount] = {}; // formats 7 and 9 by default
    bool hasNativeQuad = false; // without it quads are drawn as indexed triangle pairs
    bool hasIndirectDraw = false;
    bool hasInstancing = false;
    // Presents by drawing its back buffer into the window: the frame hands PresentFrame the
    // screen's copy pass (its channel assignments).
    bool usesBlitToPresent = false;
    bool hasRenderToTexture = false;
    int32_t npotRT = 0;                      // 0: render textures need power-of-two sizes
    bool useDynamicVBOForImmediate = false;  // immediate mode goes through the dynamic buffer
    bool hasVideoMemoryCheckForAA = false;   // anti-aliasing is clamped to video memory
    bool needsToSwizzleVertexColors = false; // vertex colours with red and blue exchanged
    bool hasFixedFunction = true;
    bool supportsTextureFormat[kTextureFormatCount] = {};
    bool has3DTexture = false;
    bool hasComputeShader = false;
    int32_t sparseTextures = 0; // non-zero: supported
    bool hasStencil = false;
    bool hasRenderToCubemap = false;
    int32_t imageEffectsLevel = 0;
    int32_t npot = 0; // non-power-of-two texture support level
    bool hasSRGBReadWrite = false;
    bool hasDXTCompression = false;
    int32_t maxTexUnits = 1;             // fixed-function texture units
    bool hasDynamicTextureMode2 = false; // the caps flag that keeps usage mode 2 for uploads
    // Textures keep their CPU-side images as the copy to upload: writers change the image and
    // re-apply it rather than upload rectangles to the device directly.
    bool keepsTextureImagesForUpload = false;
    int32_t d3d11FeatureLevel = 0; // major x 10 + minor (93 = 9.3, 110 = 11.0); 0 elsewhere

    // Filled by the OpenGL device (others keep the defaults).
    KavriStr driverString; // the driver's own version text (GL_VERSION)
    int32_t maxLights = 8;
    int32_t maxTexImageUnits = 1;
    int32_t maxTexCoords = 1;
    bool hasMultiSample = false;
    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasBlendSquare = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSub = false;
    bool hasBlendMinMax = false;
    bool hasAutoMipMapGeneration = false;
    bool hasTimerQuery = false;
    bool hasMixedBitDepthMRTs = false;
    bool hasShadowMaps = false;
    bool hasNativeShadowMap = false;
    // Shadows: directional shadows are collected into a screen-sized texture; point-light cubes
    // in 8-bit colour; native shadow maps always filtered, or never; soft shadows not allowed.
    bool hasScreenSpaceShadows = false;
    // Lightmaps stored as RGBM may be decoded by the fixed-function passes (the vertex-lit path's
    // "VERTEXLMRGBM" passes, given three texture units); on unless the device clears it.
    bool hasRGBMLightmaps = true;
    bool hasShadowCubes8Bit = false;
    bool shadowMapsAlwaysFiltered = false;
    bool shadowMapsNeverFiltered = false;
    bool forbidsSoftShadows = false;
    bool hasRenderTargetStencil = false; // packed depth-stencil render targets
    bool hasNativeDepthTexture = false;
    bool hasMultiSampleAutoResolve = false; // anti-aliased surfaces resolve without a second surface
    bool hasRenderTo3D = false;
    // Workarounds: depth buffers must not be sampled through a texture; mip-mapped cube or volume
    // render textures do not work.
    bool buggyDepthAsTexture = false;
    bool buggyFullscreenAA = false; // full-screen antialiasing is turned off (Direct3D 9 drivers)
    bool hasVertexTexture = false;  // vertex programs sample textures
    bool buggyMipmappedCubemapRenderTextures = false;
    bool buggyMipmapped3DRenderTextures = false;
    // Anti-aliasing sample counts the device takes (bit n set: n samples), for linear and sRGB
    // colour surfaces and for depth surfaces; only Direct3D 11 reads them.
    uint32_t colorSampleMaskLinear = 2;
    uint32_t colorSampleMaskSRGB = 2;
    uint32_t depthSampleMask = 2;
    bool hasStencilInDepthTexture = false;
    bool hasTwoSidedStencil = false;
    bool needsColorClearUnderSkybox = false;   // a sky still gets a colour clear (tiled devices load less)
    bool hasGPUSkinning = false;               // the device skins meshes itself (a pose buffer and SkinOnGpu)
    bool supportsVertexChannelFormat1 = false; // half-float vertex channels
    bool dynamicVBOFlag = false;
    bool driverWorkaroundsEnabled = false;
    int32_t defaultStreamChannels = 0;

    // What only the OpenGL device reads.
    struct GLCaps
    {
        int32_t glVersion = 0; // major x 10 + minor
        int32_t maxVertexAttribs = 0;
        int32_t maxSamples = 1;
        bool hasCombine3ATI = false;
        bool hasCombine4NV = false;
        bool hasWGLPixelFormat = false;
        bool hasWGLSwapControl = false;
        bool hasMapBufferRange = false;
        bool hasInvalidateSubdata = false;
        bool hasFramebufferBlit = false;
        bool hasSeamlessCubeMap = false;
        bool isNVIDIA = false;
        bool isAMD = false;
        bool isIntel = false;
        bool skipUniformValueCache = false;
        bool forceColorBufferForDepthRT = false;
        bool use24BitDepthRT = false;
        bool avoidPackedDepthStencil = false;
    } gl;

    // Back-end feature flags the derived flags require (set by the back-ends).
    bool hasDerivedFeatureA = false;
    bool hasDerivedFeatureB = false;
    // Derived once after creation (ComputeDerivedCaps).
    bool hasAdvancedRendering = false;
    bool hasAdvancedRenderingMRT = false;

    // physicalMemoryMB: the machine's memory, 0 when unknown.
    void ComputeDerivedCaps(int physicalMemoryMB);
    // Restores every default (a new back-end starts from them).
    void ResetToDefaults();
    // Empty when the GPU can run the renderer, else the reason the user is shown.
    KavriStr CheckGPUSupported(GfxDeviceRenderer renderer) const;
};

GraphicsCaps& GetGraphicsCaps();
