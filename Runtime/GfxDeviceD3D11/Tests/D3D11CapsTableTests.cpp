/*
 * Checks the tables and small helpers that describe a Direct3D 11 adapter: the limits, flags and
 * formats each feature level gets, the vendor name, the video memory estimate and the sample
 * count. The capability tests start from a fresh GraphicsCaps and let ApplyD3D11FeatureLevelCaps
 * fill it from a level index, then read the fields back. The helpers in the last test are called
 * directly with plain numbers, so no test creates a device.
 */
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D11/D3D11CapsTable.h"
#include "Runtime/GfxDeviceD3D11/D3D11Options.h"

TEST(D3D11CapsTable, LimitsAndFlagsFollowTheFeatureLevel)
{
    struct Case
    {
        // The feature level constant itself, not the index that ApplyD3D11FeatureLevelCaps takes.
        uint32_t level;
        int shaderCaps, maxTexture, maxCube, maxMRTs, aniso, units;
        bool separateAlpha, instancing, srgb, compute;
    };
    const Case cases[] = {
        {kD3D11FeatureLevel9_1, 20, 2048, 512, 1, 2, 16, false, false, false, false},
        {kD3D11FeatureLevel9_3, 20, 4096, 4096, 4, 16, 16, true, true, false, false},
        {kD3D11FeatureLevel10_0, 40, 8192, 8192, 8, 16, 32, true, true, true, false},
        {kD3D11FeatureLevel10_1, 41, 8192, 8192, 8, 16, 32, true, true, true, false},
        {kD3D11FeatureLevel11_0, 50, 16384, 16384, 8, 16, 32, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps caps;
        // The caps are filled by index, so the level is converted first; the other tests pass the
        // indices directly, 0 for 9.1 and 5 for 11.0.
        ApplyD3D11FeatureLevelCaps(caps, GetD3D11FeatureLevelIndex(c.level));
        // Names the level in each failure message, since the expectations below are the same lines
        // for every row.
        SCOPED_TRACE(GetD3D11VersionString(c.level).c_str());
        EXPECT_EQ(c.shaderCaps, caps.shaderCaps);
        EXPECT_EQ(c.maxTexture, caps.maxTextureSize);
        // One column serves both limits: render textures may be as large as sampled ones at every
        // level listed.
        EXPECT_EQ(c.maxTexture, caps.maxRenderTextureSize);
        EXPECT_EQ(c.maxCube, caps.maxCubeMapSize);
        EXPECT_EQ(c.maxMRTs, caps.maxMRTs);
        EXPECT_EQ(c.aniso, caps.maxAnisoLevel);
        EXPECT_EQ(c.units, caps.maxTexUnits);
        EXPECT_EQ(c.separateAlpha, caps.hasSeparateAlphaBlend);
        EXPECT_EQ(c.instancing, caps.hasInstancing);
        EXPECT_EQ(c.srgb, caps.hasSRGBReadWrite);
        EXPECT_EQ(c.compute, caps.hasComputeShader);
        // Rendering to 3D textures comes with compute shaders, at 11.0 but not at 10.1, so both
        // share a column.
        EXPECT_EQ(c.compute, caps.hasRenderTo3D);
        EXPECT_EQ(4, caps.defaultStreamChannels);
        EXPECT_TRUE(caps.usesBlitToPresent);
    }
}

TEST(D3D11CapsTable, FormatsByFeatureLevel)
{
    GraphicsCaps level91;
    ApplyD3D11FeatureLevelCaps(level91, 0);
    // 9.1 renders only into formats 0, 20 and 21 besides the defaults 7 and 9, and samples no
    // float textures.
    for (int format = 0; format < GraphicsCaps::kRenderTextureFormatCount; ++format)
    {
        const bool expected = format == 0 || format == 7 || format == 9 || format == 20 || format == 21;
        // Checking every index, not just the supported ones, also catches a format that gets
        // switched on by mistake.
        EXPECT_EQ(expected, level91.supportsRenderTextureFormat[format]) << "render format " << format;
    }
    EXPECT_FALSE(level91.supportsTextureFormat[kTexFormatARGBFloat]);
    EXPECT_FALSE(level91.supportsTextureFormat[kTexFormatRGBAHalf]);
    EXPECT_TRUE(level91.supportsTextureFormat[kTexFormatARGB32]);
    EXPECT_FALSE(level91.hasNativeDepthTexture);
    EXPECT_FALSE(level91.hasShadowMaps);

    GraphicsCaps level11;
    ApplyD3D11FeatureLevelCaps(level11, 5);
    EXPECT_TRUE(level11.supportsRenderTextureFormat[1]);
    EXPECT_TRUE(level11.supportsRenderTextureFormat[10]);
    EXPECT_FALSE(level11.supportsRenderTextureFormat[4]) << "never supported";
    EXPECT_TRUE(level11.supportsTextureFormat[kTexFormatRGBAFloat]);
    EXPECT_FALSE(level11.supportsTextureFormat[kTexFormat22]) << "decompressed on upload";
    EXPECT_FALSE(level11.supportsTextureFormat[0]);
    EXPECT_TRUE(level11.hasNativeDepthTexture && level11.hasStencilInDepthTexture);
    EXPECT_TRUE(level11.hasNativeShadowMap && level11.hasShadowMaps);
}

TEST(D3D11CapsTable, VendorsVideoMemoryAndSampleCounts)
{
    EXPECT_EQ("NVIDIA", GetD3D11VendorName(0x10de));
    // Two different IDs lead to the same vendor name.
    EXPECT_EQ("NVIDIA", GetD3D11VendorName(0x4144564e));
    EXPECT_EQ("REFERENCE", GetD3D11VendorName(0));
    // An unknown ID is printed in lowercase hexadecimal without a prefix, so a log still
    // identifies the adapter.
    EXPECT_EQ("Unknown (ID=abcd)", GetD3D11VendorName(0xabcd));

    // Sizes go in as bytes and come out as megabytes. Dedicated memory wins when there is some:
    // the result is 512, although half of the 8 GB shared would be 4096.
    EXPECT_FLOAT_EQ(512.0f, GetD3D11VideoMemoryMB(512ull << 20, 8ull << 30));
    EXPECT_FLOAT_EQ(4096.0f, GetD3D11VideoMemoryMB(0, 8ull << 30)) << "half the shared memory";
    // Half of 64 MB is 32, which the lower limit raises to 128.
    EXPECT_FLOAT_EQ(128.0f, GetD3D11VideoMemoryMB(0, 64ull << 20)) << "at least 128";

    // Bit n set means n samples per pixel are supported, so this mask offers 2 and 4.
    const uint32_t twoAndFour = (1u << 2) | (1u << 4);
    struct Case
    {
        int requested;
        uint32_t mask;
        int expected;
    };
    // The result is the largest supported count not above the request: 8 falls to 4, and 3 to 2.
    // One sample is the fallback and needs no bit in the mask, which covers 0, -1 and an empty
    // mask. A request of 1000 has no bit in a 32-bit mask and must still come down to 4.
    const Case cases[] = {{8, twoAndFour, 4}, {3, twoAndFour, 2}, {4, twoAndFour, 4}, {1, twoAndFour, 1},
                          {0, twoAndFour, 1}, {8, 0, 1},          {-1, 0, 1},         {1000, twoAndFour, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ClampD3D11SampleCount(c.requested, c.mask)) << c.requested;
}
