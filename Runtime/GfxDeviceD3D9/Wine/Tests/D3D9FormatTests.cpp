/*
 * Checks the decisions taken from format, mode and capability data: bits per format, the
 * presentation parameters chosen from a mode list, and the capability changes made for particular
 * vendors and drivers. The tests build their input by hand and ask for no device, so the results
 * do not depend on the graphics card of the machine. Most checks are tables of cases whose label
 * or format is printed on failure. Fallbacks for unknown input are checked through the returned
 * value and, where a message is expected, through a log capture that must exist before the call.
 */
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9GTest.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Caps.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Formats.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9ModeList.h"
#include "Tests/Support/LogCapture.h"

TEST(D3D9Formats, BitsStencilBitsAndSampleTypes)
{
    struct BitsCase
    {
        D3DFORMAT format;
        int bits;
        int stencilBits;
    };
    // Bits are per pixel of storage as the helper counts them: R8G8B8 counts as 32 although its
    // channels fill 24, and a DXT1 block of 8 bytes for 4 x 4 pixels gives 64 / 16 = 4. Formats
    // without stencil, colour formats included, report 0 stencil bits.
    const BitsCase cases[] = {
        {D3DFMT_R8G8B8, 32, 0},
        {D3DFMT_A8R8G8B8, 32, 0},
        {D3DFMT_D24S8, 32, 8},
        {D3DFMT_D24X4S4, 32, 4},
        {D3DFMT_D15S1, 16, 1},
        {D3DFMT_D16, 16, 0},
        {kD3D9FormatINTZ, 32, 8},
        {kD3D9FormatDF16, 16, 0},
        {kD3D9FormatNULL, 0, 0},
        {D3DFMT_DXT1, 4, 0},
        {D3DFMT_DXT5, 8, 0},
        {D3DFMT_A16B16G16R16F, 64, 0},
        {D3DFMT_A32B32G32R32F, 128, 0},
        {D3DFMT_A8, 8, 0},
    };
    for (const BitsCase& c : cases)
    {
        EXPECT_EQ(c.bits, GetD3DFormatBits(c.format)) << c.format;
        EXPECT_EQ(c.stencilBits, GetD3DDepthFormatStencilBits(c.format)) << c.format;
    }
    {
        KavriTestSupport::LogCapture log;
        // D3DFMT_D32 has the value 71, which the message prints in hexadecimal as 47. An unknown
        // format still yields a usable size of 32 bits.
        EXPECT_EQ(32, GetD3DFormatBits(D3DFMT_D32));
        EXPECT_TRUE(log.Contains("Unknown D3D format 47")) << log.Text();
    }
    // Counts 0 and 1 both mean no multisampling. The highest type Direct3D 9 has is 16 samples, so
    // 17 below is logged and falls back to none.
    EXPECT_EQ(D3DMULTISAMPLE_NONE, GetD3DMultiSampleType(0));
    EXPECT_EQ(D3DMULTISAMPLE_NONE, GetD3DMultiSampleType(1));
    EXPECT_EQ(D3DMULTISAMPLE_4_SAMPLES, GetD3DMultiSampleType(4));
    EXPECT_EQ(D3DMULTISAMPLE_16_SAMPLES, GetD3DMultiSampleType(16));
    KavriTestSupport::LogCapture log;
    EXPECT_EQ(D3DMULTISAMPLE_NONE, GetD3DMultiSampleType(17));
    EXPECT_TRUE(log.Contains("Unknown sample count"));
}

namespace
{
// Depth formats and sample counts are the same for each combination, so the cases differ only by
// colour format, window mode and intervals. The counts 0, 2 and 4 are what makes a request for 8
// end at 4 and one for 3 end at 2.
D3D9ModeCombination Combination(D3DFORMAT adapter, D3DFORMAT backBuffer, bool windowed, DWORD intervals)
{
    D3D9ModeCombination combination;
    combination.adapterFormat = adapter;
    combination.backBufferFormat = backBuffer;
    combination.windowed = windowed;
    combination.presentationIntervals = intervals;
    combination.depthFormats = {D3DFMT_D24S8, D3DFMT_D16};
    combination.sampleCounts = {0, 2, 4};
    return combination;
}

// Stand in for the video memory limit: the first passes the requested sample count through, the
// second cuts any request to 1, which ends as no multisampling.
int NoClamp(int, int, int, int, int, int samples) { return samples; }
int ClampToOne(int, int, int, int, int, int) { return 1; }
}

TEST(D3D9ModeList, ChoosesPresentationParametersByScore)
{
    const DWORD allIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_TWO;
    D3D9ModeList list;
    list.combinations.push_back(Combination(D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, true, allIntervals));
    list.combinations.push_back(Combination(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, true, allIntervals));
    // The full-screen entry offers one interval only, so vsync 0 has to fall back to the default
    // interval and vsync 2 to a single one.
    list.combinations.push_back(Combination(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, false, D3DPRESENT_INTERVAL_ONE));

    struct Case
    {
        const char* label;
        bool windowed;
        int vsync;
        int samples;
        D3D9AntiAliasingClamp clamp;
        D3DFORMAT backBuffer;
        UINT interval;
        D3DMULTISAMPLE_TYPE multiSample;
    };
    const Case cases[] = {
        {"windowed prefers the alpha form", true, 0, 0, NoClamp, D3DFMT_A8R8G8B8, D3DPRESENT_INTERVAL_IMMEDIATE,
         D3DMULTISAMPLE_NONE},
        {"windowed vsync 2 waits one interval", true, 2, 0, NoClamp, D3DFMT_A8R8G8B8, D3DPRESENT_INTERVAL_ONE,
         D3DMULTISAMPLE_NONE},
        {"full screen vsync 0 without immediate", false, 0, 0, NoClamp, D3DFMT_A8R8G8B8, D3DPRESENT_INTERVAL_DEFAULT,
         D3DMULTISAMPLE_NONE},
        {"full screen vsync 2 without two", false, 2, 0, NoClamp, D3DFMT_A8R8G8B8, D3DPRESENT_INTERVAL_ONE,
         D3DMULTISAMPLE_NONE},
        {"8 samples asked, 4 the most supported", true, 0, 8, NoClamp, D3DFMT_A8R8G8B8, D3DPRESENT_INTERVAL_IMMEDIATE,
         D3DMULTISAMPLE_4_SAMPLES},
        {"3 samples asked gives 2", true, 0, 3, NoClamp, D3DFMT_A8R8G8B8, D3DPRESENT_INTERVAL_IMMEDIATE,
         D3DMULTISAMPLE_2_SAMPLES},
        {"video memory allows none", true, 0, 8, ClampToOne, D3DFMT_A8R8G8B8, D3DPRESENT_INTERVAL_IMMEDIATE,
         D3DMULTISAMPLE_NONE},
    };
    for (const Case& c : cases)
    {
        // Zeroed for each case, so no value from the case before can satisfy a check.
        D3DPRESENT_PARAMETERS params = {};
        ChoosePresentParams(list, 640, 480, D3DFMT_X8R8G8B8, c.windowed, c.vsync, c.samples, c.clamp, params);
        EXPECT_EQ(c.backBuffer, params.BackBufferFormat) << c.label;
        EXPECT_EQ(D3DFMT_D24S8, params.AutoDepthStencilFormat) << c.label;
        EXPECT_EQ(c.interval, params.PresentationInterval) << c.label;
        EXPECT_EQ(c.multiSample, params.MultiSampleType) << c.label;
    }

    // A windowed set-up on a desktop format no combination has takes the display format itself.
    D3DPRESENT_PARAMETERS params = {};
    // Vsync 1 and 4 samples are asked for here, yet the fallback drops both: default interval, no
    // multisampling, and a D16 depth buffer instead of D24S8.
    ChoosePresentParams(list, 640, 480, D3DFMT_R5G6B5, true, 1, 4, NoClamp, params);
    EXPECT_EQ(D3DFMT_R5G6B5, params.BackBufferFormat);
    EXPECT_EQ(D3DFMT_D16, params.AutoDepthStencilFormat);
    EXPECT_EQ(UINT(D3DPRESENT_INTERVAL_DEFAULT), params.PresentationInterval);
    EXPECT_EQ(D3DMULTISAMPLE_NONE, params.MultiSampleType);
}

TEST(D3D9Caps, VendorWorkaroundsByVendorShaderModelAndDriver)
{
    struct Case
    {
        const char* label;
        uint32_t vendor;
        DWORD pixelShader;
        uint32_t driverLow; // 10.x of driver 6.14.10.x
        bool renderToCubemap;
        bool shadows;
        bool buggyFullscreenAA;
    };
    // The first two rows differ only in the driver build and pin the limit: 9147 still has the
    // full-screen anti-aliasing problem, 9148 does not. The third and fourth change the shader
    // model or the vendor alone, and either change is enough to keep cubemaps and shadows.
    const Case cases[] = {
        {"GeForce FX, driver 9147", 0x10DE, D3DPS_VERSION(2, 0), (10u << 16) | 9147u, false, false, true},
        {"GeForce FX, driver 9148", 0x10DE, D3DPS_VERSION(2, 0), (10u << 16) | 9148u, false, false, false},
        {"GeForce 6, driver 9147", 0x10DE, D3DPS_VERSION(3, 0), (10u << 16) | 9147u, true, true, false},
        {"another vendor on pixel shader 2", 0x8086, D3DPS_VERSION(2, 0), (10u << 16) | 9147u, true, true, false},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps caps;
        // Everything starts as supported, so a false afterwards can only come from the
        // workarounds.
        caps.hasRenderToCubemap = caps.hasShadowMaps = caps.hasNativeShadowMap = caps.hasNativeDepthTexture = true;
        caps.supportsRenderTextureFormat[1] = true;
        caps.videoMemoryMB = 256.0f;
        D3D9CapsBlock block;
        block.caps.PixelShaderVersion = c.pixelShader;
        // The driver version comes in two halves of two 16-bit parts: 6.14 here, and 10.9147 in
        // driverLow for the first row.
        ApplyD3D9VendorWorkarounds(caps, block, c.vendor, (6u << 16) | 14u, c.driverLow);
        EXPECT_EQ(c.renderToCubemap, caps.hasRenderToCubemap) << c.label;
        EXPECT_EQ(c.shadows, caps.hasShadowMaps) << c.label;
        EXPECT_EQ(c.shadows, caps.supportsRenderTextureFormat[1]) << c.label;
        EXPECT_EQ(c.buggyFullscreenAA, caps.buggyFullscreenAA) << c.label;
    }
    GraphicsCaps caps;
    caps.videoMemoryMB = 16.0f;
    D3D9CapsBlock block;
    block.caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    // The block is input and output at once: RESZ support is read from it, and the slow INTZ mark
    // is written back into it.
    block.formatSupport[kD3D9FormatSupportRESZ] = 1;
    ApplyD3D9VendorWorkarounds(caps, block, 0x1002, 0, 0);
    EXPECT_EQ(32.0f, caps.videoMemoryMB) << "too little video memory is raised to 32 MB";
    EXPECT_EQ(1, block.formatSupport[kD3D9FormatSupportSlowINTZ]) << "ATI with RESZ resolves INTZ slowly";
    EXPECT_STREQ("NVIDIA", GetD3D9VendorName(0x10DE));
    // An unknown vendor gives null, not an empty text, so callers have to check before printing
    // it.
    EXPECT_EQ(nullptr, GetD3D9VendorName(0x1234));
}
