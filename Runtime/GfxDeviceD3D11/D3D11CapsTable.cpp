/*
 * Fills a capability record from the feature level alone and answers three small questions about
 * an adapter. The record takes the limits of the level's table row, flags derived from the level,
 * values equal for all levels, and then the two format lists. The screen-space shadow flag is only
 * ever lowered and two render-texture formats are left alone, so their values must be set
 * beforehand. The native depth and shadow flags are read back from the finished format list.
 */
#include "Runtime/GfxDeviceD3D11/D3D11CapsTable.h"
#include <cstdio>
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
struct VendorName
{
    uint32_t id;
    const char* name;
};
const VendorName kVendors[] = {
    {0x0, "REFERENCE"},     {0x3d3d, "3dLabs"},
    {0x102b, "Matrox"},     {0x5333, "S3"},
    {0x1039, "SIS"},        {0x18ca, "XGI"},
    {0x8086, "Intel"},      {0x1002, "ATI"},
    {0x10de, "NVIDIA"},     {0x104a, "Imagination Technologies"},
    {0x1106, "VIA/S3"},     {0x121a, "3dfx"},
    {0x1ab8, "Parallels"},  {0x1414, "Microsoft"},
    {0x15ad, "VMWare"},     {0x4d4f4351, "Qualcomm"},
    {0x4144564e, "NVIDIA"}, {0x1023, "Trident"},
};

// The values that change with the feature level, one column per level index.
struct LevelLimits
{
    int shaderLevel, maxTextureSize, maxCubeMapSize, maxMRTs, maxAniso, maxTexUnits, npot;
};
// Rows follow the level index. Rows 0 and 1 differ only in anisotropy, rows 3 and 4 only in shader
// level.
const LevelLimits kLevelLimits[6] = {
    {20, 2048, 512, 1, 2, 16, 1},   {20, 2048, 512, 1, 16, 16, 1},  {20, 4096, 4096, 4, 16, 16, 1},
    {40, 8192, 8192, 8, 16, 32, 2}, {41, 8192, 8192, 8, 16, 32, 2}, {50, 16384, 16384, 8, 16, 32, 2},
};

// The lowest level index that renders into each render-texture format; -1 never, and formats 7
// and 9 (the defaults) keep what they have.
const int kRenderTextureMinimumLevel[GraphicsCaps::kRenderTextureFormatCount] = {0, 3, 2, 3, -1, -1, -1, -2, 3, -2, 4,
                                                                                 3, 3, 3, 3, 3,  3,  3,  3,  3, 0,  0};
// The table holds this value as a plain -2, so the two must change together. It needs its own test
// in the loop, because taken as a minimum it would clear the flag.
const int kKeepFormat = -2;
}

void ApplyD3D11FeatureLevelCaps(GraphicsCaps& caps, int index)
{
    // An index outside the table falls back to the most limited level.
    if (index < 0 || index > 5)
        index = 0;
    const LevelLimits& limits = kLevelLimits[index];
    const bool level10 = index >= 3;
    caps.shaderCaps = limits.shaderLevel;
    caps.maxTextureSize = caps.maxRenderTextureSize = limits.maxTextureSize;
    caps.maxCubeMapSize = limits.maxCubeMapSize;
    caps.maxMRTs = limits.maxMRTs;
    caps.maxAnisoLevel = limits.maxAniso;
    caps.maxTexImageUnits = caps.maxTexUnits = limits.maxTexUnits;
    caps.npot = caps.npotRT = limits.npot;
    caps.hasSeparateAlphaBlend = index >= 1;
    caps.hasInstancing = index >= 2;
    caps.hasMixedBitDepthMRTs = caps.hasSRGBReadWrite = caps.hasGPUSkinning = level10;
    caps.hasComputeShader = caps.hasRenderTo3D = index >= 5;
    caps.buggyMipmapped3DRenderTextures = !level10;
    if (!level10)
        caps.hasScreenSpaceShadows = false;

    caps.defaultStreamChannels = 4;
    caps.maxVSyncInterval = 4;
    caps.maxLights = 8;
    caps.maxTexCoords = 8;
    caps.hasFixedFunction = caps.hasAnisoFilter = caps.hasMipLevelBias = caps.hasMultiSample = true;
    caps.hasBlendSquare = caps.hasBlendSub = caps.hasBlendMinMax = caps.hasDXTCompression = true;
    caps.hasAutoMipMapGeneration = caps.has3DTexture = caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    caps.hasStencil = caps.hasRenderTargetStencil = caps.hasTwoSidedStencil = true;
    caps.needsToSwizzleVertexColors = false;
    caps.usesBlitToPresent = true;

    for (int format = 0; format < GraphicsCaps::kTextureFormatCount; ++format)
    {
        // Indices 0 and 1 lose formats 6, 7 and 15 to 20; from index 2 up, formats 1 to 21 are all
        // supported.
        const bool floatOrYuv = format == 6 || format == 7 || (format >= 15 && format <= 20);
        caps.supportsTextureFormat[format] = format >= 1 && format <= 21 && !(index <= 1 && floatOrYuv);
    }
    for (int format = 0; format < GraphicsCaps::kRenderTextureFormatCount; ++format)
    {
        const int minimum = kRenderTextureMinimumLevel[format];
        if (minimum != kKeepFormat)
            caps.supportsRenderTextureFormat[format] = minimum >= 0 && index >= minimum;
    }
    // Must follow the loop that fills the list. Entries 1 and 3 both have a minimum of 3, so these
    // four flags turn on together at index 3.
    caps.hasNativeDepthTexture = caps.hasStencilInDepthTexture = caps.supportsRenderTextureFormat[1];
    caps.hasNativeShadowMap = caps.hasShadowMaps = caps.supportsRenderTextureFormat[3];
}

KavriStr GetD3D11VendorName(uint32_t vendorId)
{
    for (const VendorName& vendor : kVendors)
        if (vendor.id == vendorId)
            return vendor.name;
    // The longest result is 12 characters, 8 hex digits and a bracket, 21 in all, so it fits with
    // its terminator.
    char text[32];
    snprintf(text, sizeof(text), "Unknown (ID=%x)", unsigned(vendorId));
    return text;
}

float GetD3D11VideoMemoryMB(uint64_t dedicatedVideoMemory, uint64_t sharedSystemMemory)
{
    // Only a dedicated size of exactly 0 turns to the shared memory: 8192 MB shared then gives
    // 4096, while 64 MB dedicated is used and raised to 128.
    const uint64_t bytes = dedicatedVideoMemory != 0 ? dedicatedVideoMemory : sharedSystemMemory / 2;
    const float megabytes = float(bytes / 1048576u);
    return megabytes < 128.0f ? 128.0f : megabytes;
}

int ClampD3D11SampleCount(int requested, uint32_t sampleMask)
{
    int samples = requested;
    // Counts of 32 and more are lowered before the shift is tried, since shifting a 32-bit value
    // that far is undefined. Asked for 8 with mask 0x12 (bits 1 and 4), the loop passes 7, 6 and 5
    // and stops at 4.
    while (samples > 1 && (samples >= 32 || (sampleMask & (1u << samples)) == 0))
        --samples;
    return samples < 1 ? 1 : samples;
}
