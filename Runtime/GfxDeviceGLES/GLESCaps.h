#pragma once
// The ES-only capability flags of the OpenGL ES device (GraphicsCapsGLES), beside the
// process-wide GraphicsCaps record. One block serves the process; the capability setup
// (GLESCapsSetup.h) fills it from the ES context, and every other part of the device only reads it.
#include <cstdint>
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"

struct GraphicsCapsGLES
{
    int32_t maxVertexAttribs = 0;
    int32_t maxVaryingVectors = 0;
    int32_t maxSamples = 0;
    int32_t maxVertexTextureUnits = 0;
    int32_t maxUniformBlockSize = 0;
    int32_t maxVertexUniformComponents = 0;
    int32_t glslVersion = 0;  // 200 or 300: what the program generators write for
    int32_t majorVersion = 0; // from GL_VERSION "OpenGL ES <major>.<minor> ..."; 0 otherwise
    GLenum maxSamplesQuery = 0;
    GLenum halfFloatType = 0;
    GLenum srgbAlphaFormat = 0;
    GLenum srgbFormat = 0;
    GLenum etc1Format = 0;
    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool dropTinyAlphaTest = false; // an alpha test Greater with a reference of at most 0.01 is dropped
    bool isAdrenoFamily = false;
    bool isPowerVRorMali = false; // full clears reset the load action
    bool needsRebindOnPowerVRMaliES2 = false;
    bool hasSRGB = false;
    bool hasNVsRGBFormats = false;
    bool hasPVRTCsRGB = false;
    bool hasProgramBinary = false;
    bool hasUniformBuffers = false;
    bool useUniformBuffersForBuiltins = false;
    bool hasDebugMarker = false;
    bool hasDebugLabel = false;
    bool hasBlitFramebuffer = false;
    bool hasDiscardFramebuffer = false;
    bool hasDrawBuffers = false;
    bool hasDrawBuffersES3 = false;
    bool hasReadBuffer = false;
    bool hasDepth24 = false;
    bool hasTextureStorage = false;
    bool useSizedAlphaLuminance = false;
    bool useSizedFormatAsExternal = false; // ES 3.0: the sized internal format goes to glTexImage
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool fragmentHighpFloat = false;
    bool hasHalfFloatLinear = false;
    bool hasAlphaTestQCOM = false;
    bool hasKHRDebug = false;
    bool hasDepthNonlinear = false;
    bool hasMSAAApple = false;
    bool hasMSAANV = false;
    bool hasMSAARenderToTexture = false;
    bool hasCoverageSample = false;
    bool hasMultiSampleAutoResolve = false;
    bool recreateDeletedTextureNames = false;
    bool hasRenderToMipLevels = false;
    bool hasTiledGPU = false;
    bool hasMipMaxLevel = false;
    // Workarounds the setup never switches on (kept so the paths that read them are explicit).
    bool needsRebindWorkaround = false;
    bool unbindBuffersAfterUse = false;
    bool finishBeforeTextureUpdate = false;
    bool noColorOutputByBlending = false;
    bool immediateRenderTargetCommit = false;
};

// The ES block of the current device (filled by InitGLESCaps, GLESCapsSetup.h).
GraphicsCapsGLES& GetGraphicsCapsGLES();
