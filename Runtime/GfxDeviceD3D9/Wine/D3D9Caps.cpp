/*
 * Builds the capability record of one adapter from queries on the IDirect3D9 object, without
 * needing a device. InitD3D9Caps fixes the order: adapter identifier and D3DCAPS9, limits and
 * flags read from them, format probes, fields derived from the probes, and then the vendor
 * workarounds, which overrule earlier answers. Results go to GraphicsCaps and to one process-wide
 * block that keeps the raw D3DCAPS9 and a byte per probed format.
 */
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Caps.h"
#include <algorithm>
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Formats.h"

namespace
{
struct D3D9Vendor
{
    uint32_t id;
    const char* name;
};

const D3D9Vendor kD3D9Vendors[] = {
    {0x0, "REFERENCE"},
    {0x3D3D, "3dLabs"},
    {0x102B, "Matrox"},
    {0x5333, "S3"},
    {0x1039, "SIS"},
    {0x18CA, "XGI"},
    {0x8086, "Intel"},
    {0x1002, "ATI"},
    {0x10DE, "NVIDIA"},
    {0x1023, "Trident"},
    {0x104A, "Imagination Technologies"},
    {0x1106, "VIA/S3"},
    {0x121A, "3dfx"},
    {0x1AB8, "Parallels"},
    {0x1414, "Microsoft"},
    {0x15AD, "VMWare"},
};

const uint32_t kVendorNVIDIA = 0x10DE;
const uint32_t kVendorATI = 0x1002;

// Render-texture formats of GraphicsCaps::supportsRenderTextureFormat that stand for others.
const int kRenderTextureDepth = 1;
// This entry and the default one are derived in InitD3D9Caps from other answers, so the probe loop
// passes over them.
const int kRenderTextureShadowmap = 3;
const int kRenderTextureDefault = 7;

// Asks whether the format works for this usage and resource type while the display runs in the
// given format; any failure code counts as unsupported.
bool CheckFormat(IDirect3D9& d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT display, DWORD usage,
                 D3DRESOURCETYPE resource, D3DFORMAT format)
{
    return SUCCEEDED(d3d.CheckDeviceFormat(adapter, type, display, usage, resource, format));
}

void ProbeFormats(IDirect3D9& d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT display, GraphicsCaps& caps,
                  D3D9CapsBlock& block)
{
    // 22 is the number of bytes in front of kD3D9FormatSupportA8; the second bound keeps the index
    // inside the caps array should that be shorter.
    for (int format = 0; format < 22 && format < GraphicsCaps::kTextureFormatCount; ++format)
    {
        const D3DFORMAT d3dFormat = GetD3D9TextureFormat(format);
        const bool supported =
            d3dFormat != D3DFMT_UNKNOWN && CheckFormat(d3d, adapter, type, display, 0, D3DRTYPE_TEXTURE, d3dFormat);
        caps.supportsTextureFormat[format] = supported;
        block.formatSupport[format] = supported ? 1 : 0;
    }
    // The order has to match the consecutive indices that start at kD3D9FormatSupportA8: i = 2
    // writes byte 24, the one for A8L8.
    const D3DFORMAT kPlain[] = {D3DFMT_A8, D3DFMT_L8, D3DFMT_A8L8, D3DFMT_L16};
    for (int i = 0; i < 4; ++i)
        block.formatSupport[kD3D9FormatSupportA8 + i] =
            CheckFormat(d3d, adapter, type, display, 0, D3DRTYPE_TEXTURE, kPlain[i]) ? 1 : 0;

    for (int format = 0; format < 22 && format < GraphicsCaps::kRenderTextureFormatCount; ++format)
    {
        // Entry 3 maps to D16, a depth format, which a render-target probe would not answer
        // usefully; 7 and 9 have no D3D format in the table.
        if (format == kRenderTextureShadowmap || format == kRenderTextureDefault || format == 9)
            continue;
        const D3DFORMAT d3dFormat = GetD3DRenderTextureFormat(format);
        if (d3dFormat == D3DFMT_UNKNOWN)
            continue;
        caps.supportsRenderTextureFormat[format] =
            CheckFormat(d3d, adapter, type, display, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, d3dFormat);
    }
    // Same order as bytes 26 and 27. One supported format is enough for the depth entry, and a
    // failure here does not clear it, since the loop above may already have set it through R32F.
    const D3DFORMAT kDepthTextures[] = {kD3D9FormatDF16, kD3D9FormatINTZ};
    for (int i = 0; i < 2; ++i)
    {
        const bool supported =
            CheckFormat(d3d, adapter, type, display, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, kDepthTextures[i]);
        block.formatSupport[kD3D9FormatSupportDF16 + i] = supported ? 1 : 0;
        if (supported)
            caps.supportsRenderTextureFormat[kRenderTextureDepth] = true;
    }
    // NULL and RESZ are driver-defined codes that are exposed as render-target surfaces, so they
    // are probed as surfaces and not as textures.
    block.formatSupport[kD3D9FormatSupportNULL] =
        CheckFormat(d3d, adapter, type, display, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, kD3D9FormatNULL) ? 1 : 0;
    block.formatSupport[kD3D9FormatSupportRESZ] =
        CheckFormat(d3d, adapter, type, display, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, kD3D9FormatRESZ) ? 1 : 0;
}

void FillFromDeviceCaps(IDirect3D9& d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT display, const D3DCAPS9& d3dCaps,
                        GraphicsCaps& caps)
{
    // An interval of two counts only on top of one: a device that reports both gets 2, and one
    // that reports just two gets 0.
    caps.maxVSyncInterval = 0;
    if (d3dCaps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE)
    {
        caps.maxVSyncInterval = 1;
        if (d3dCaps.PresentationIntervals & D3DPRESENT_INTERVAL_TWO)
            caps.maxVSyncInterval = 2;
    }
    // One flag covers the two- and four-component half floats, so both declaration types have to
    // be present.
    caps.supportsVertexChannelFormat1 =
        (d3dCaps.DeclTypes & D3DDTCAPS_FLOAT16_2) && (d3dCaps.DeclTypes & D3DDTCAPS_FLOAT16_4);
    caps.needsToSwizzleVertexColors = true;
    caps.defaultStreamChannels = 4;
    caps.dynamicVBOFlag = true;
    // Eight is the ceiling in both cases. With MaxActiveLights at 4, a device with hardware
    // transform and lighting gets 4 and one without it gets 8.
    caps.maxLights = (d3dCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? std::min<int>(d3dCaps.MaxActiveLights, 8) : 8;
    // A single number has to hold for both sides, so the smaller wins: 8192 by 4096 gives 4096.
    const int maxSize = int(std::min(d3dCaps.MaxTextureWidth, d3dCaps.MaxTextureHeight));
    caps.maxTextureSize = caps.maxRenderTextureSize = caps.maxCubeMapSize = maxSize;
    caps.has3DTexture = (d3dCaps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP) != 0;
    caps.maxTexUnits = int(d3dCaps.MaxSimultaneousTextures);
    caps.maxTexImageUnits = 16;
    caps.maxTexCoords = std::min<int>(d3dCaps.MaxSimultaneousTextures, 8);
    // The low 16 bits of a shader version hold major and minor, so 0xFFFE0300 masks to 0x300,
    // shader model 3.0. The version alone is not enough: the R16F probe has to succeed as well.
    caps.hasVertexTexture =
        (d3dCaps.VertexShaderVersion & 0xFFFF) >= 0x300 &&
        CheckFormat(d3d, adapter, type, display, D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE, D3DFMT_R16F);
    caps.hasAnisoFilter = (d3dCaps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY) != 0;
    caps.maxAnisoLevel = caps.hasAnisoFilter ? int(d3dCaps.MaxAnisotropy) : 1;
    caps.hasMipLevelBias = (d3dCaps.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS) != 0;
    caps.hasDXTCompression = CheckFormat(d3d, adapter, type, display, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1) &&
                             CheckFormat(d3d, adapter, type, display, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT3) &&
                             CheckFormat(d3d, adapter, type, display, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5);
    // The POW2 bit is a restriction, hence the inverted test. The result is 2 without the
    // restriction, 1 when other sizes are allowed under conditions, and 0 when they are not
    // allowed.
    if (!(d3dCaps.TextureCaps & D3DPTEXTURECAPS_POW2))
        caps.npot = caps.npotRT = 2;
    else
        caps.npot = caps.npotRT = (d3dCaps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) ? 1 : 0;

    // One flag speaks for the whole list (X8R8G8B8, A8R8G8B8 and the three DXT formats), so a
    // single format that cannot be read as sRGB turns it off. After the first miss the short
    // circuit skips the remaining probes.
    bool srgb = true;
    for (int format : {3, 4, 5, 8, 10, 11, 12})
    {
        const D3DFORMAT d3dFormat = GetD3D9TextureFormat(format);
        srgb = srgb && d3dFormat != D3DFMT_UNKNOWN &&
               CheckFormat(d3d, adapter, type, display, D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, d3dFormat);
    }
    caps.hasSRGBReadWrite =
        srgb && CheckFormat(d3d, adapter, type, display, D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8);
    caps.hasInstancing = false;
    // Source colour as the source factor and destination colour as the destination factor are the
    // two cases that multiply a colour by itself.
    caps.hasBlendSquare =
        (d3dCaps.SrcBlendCaps & D3DPBLENDCAPS_SRCCOLOR) && (d3dCaps.DestBlendCaps & D3DPBLENDCAPS_DESTCOLOR);
    caps.hasSeparateAlphaBlend = (d3dCaps.PrimitiveMiscCaps & D3DPMISCCAPS_SEPARATEALPHABLEND) != 0;
    caps.hasBlendSub = caps.hasBlendMinMax = (d3dCaps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP) != 0;
    caps.hasAutoMipMapGeneration = (d3dCaps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) != 0;
    caps.hasStencil = caps.hasRenderTargetStencil = true;
    caps.hasTwoSidedStencil = (d3dCaps.StencilCaps & D3DSTENCILCAPS_TWOSIDED) != 0;
    caps.maxMRTs = std::clamp<int>(int(d3dCaps.NumSimultaneousRTs), 1, 8);
    // Without this bit, blending and the other steps after the pixel shader do not work with
    // several targets, so a device that reports 4 targets still counts as 1.
    if (!(d3dCaps.PrimitiveMiscCaps & D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING))
        caps.maxMRTs = 1;
    caps.hasMixedBitDepthMRTs = (d3dCaps.PrimitiveMiscCaps & D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS) != 0;
    caps.hasMultiSample = true;
}
}

// Hands out the one shared block by reference, so holders of the reference see the values change
// when InitD3D9Caps runs again.
D3D9CapsBlock& GetD3D9CapsBlock()
{
    static D3D9CapsBlock s_Block;
    return s_Block;
}

const char* GetD3D9VendorName(uint32_t vendorId)
{
    for (const D3D9Vendor& vendor : kD3D9Vendors)
        if (vendor.id == vendorId)
            return vendor.name;
    return nullptr;
}

// Needs nothing but the IDirect3D9 object, so it can run before device creation. The local d3dCaps
// is a reference into the shared block, not a copy.
void InitD3D9Caps(IDirect3D9& d3d, UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT displayFormat, GraphicsCaps& caps)
{
    D3D9CapsBlock& block = GetD3D9CapsBlock();
    // Cleared first, so that no answer about an earlier adapter stays in the block.
    block = D3D9CapsBlock();
    d3d.GetDeviceCaps(adapter, deviceType, &block.caps);
    D3DADAPTER_IDENTIFIER9 identifier = {};
    d3d.GetAdapterIdentifier(adapter, 0, &identifier);
    // These are fixed-size arrays; a zero in the last byte bounds them before they are read as C
    // strings below.
    identifier.Driver[sizeof(identifier.Driver) - 1] = 0;
    identifier.Description[sizeof(identifier.Description) - 1] = 0;
    identifier.DeviceName[sizeof(identifier.DeviceName) - 1] = 0;
    const D3DCAPS9& d3dCaps = block.caps;

    caps.rendererString =
        deviceType == D3DDEVTYPE_REF ? KavriStr("REF on ") + identifier.Description : KavriStr(identifier.Description);
    char text[640];
    if (const char* vendor = GetD3D9VendorName(identifier.VendorId))
        caps.vendorString = vendor;
    else
    {
        // The id is printed in hexadecimal: an unlisted 0x1234 gives "Unknown (ID=1234)".
        snprintf(text, sizeof(text), "Unknown (ID=%x)", unsigned(identifier.VendorId));
        caps.vendorString = text;
    }
    // The version is four 16-bit parts in two words: 0x0006000E and 0x000A23BB print as
    // 6.14.10.9147.
    const uint32_t driverHigh = uint32_t(identifier.DriverVersion.HighPart);
    const uint32_t driverLow = uint32_t(identifier.DriverVersion.LowPart);
    snprintf(text, sizeof(text), "%s %i.%i.%i.%i", identifier.Driver, int(driverHigh >> 16), int(driverHigh & 0xFFFF),
             int(driverLow >> 16), int(driverLow & 0xFFFF));
    caps.driverVersionString = text;
    caps.driverString = text;
    caps.fixedVersionString = KavriStr("Direct3D 9.0c [") + text + "]";
    caps.vendorID = identifier.VendorId;
    caps.rendererID = identifier.DeviceId;
    // The reference device reports 128 MB; a hardware adapter's memory is read from the device
    // once it exists (GetAvailableTextureMem), until then the caps' default stands.
    if (deviceType == D3DDEVTYPE_REF)
        caps.videoMemoryMB = 128.0f;

    printf_console("Direct3D:\n");
    printf_console("    Version:  %s\n", caps.fixedVersionString.c_str());
    printf_console("    Renderer: %s\n", caps.rendererString.c_str());
    printf_console("    Vendor:   %s\n", caps.vendorString.c_str());
    printf_console("    VRAM:     %i MB (via %s)\n", int(caps.videoMemoryMB),
                   deviceType == D3DDEVTYPE_REF ? "reference device" : "defaults until the device exists");

    FillFromDeviceCaps(d3d, adapter, deviceType, displayFormat, d3dCaps, caps);
    ProbeFormats(d3d, adapter, deviceType, displayFormat, caps, block);
    // These fields read what ProbeFormats has just written, so they cannot be set earlier. Entry 0
    // is A8R8G8B8, and its answer also serves as that of the default format.
    caps.hasRenderToTexture = caps.hasRenderToCubemap = caps.supportsRenderTextureFormat[0];
    caps.supportsRenderTextureFormat[kRenderTextureDefault] = caps.supportsRenderTextureFormat[0];
    caps.hasNativeDepthTexture =
        block.formatSupport[kD3D9FormatSupportDF16] || block.formatSupport[kD3D9FormatSupportINTZ];
    caps.hasStencilInDepthTexture = block.formatSupport[kD3D9FormatSupportINTZ] != 0;
    caps.hasNativeShadowMap = caps.hasShadowMaps =
        CheckFormat(d3d, adapter, deviceType, displayFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D16);
    // A shadow map needs a D16 depth texture and a colour target to go with it, so both answers
    // have to be true.
    caps.supportsRenderTextureFormat[kRenderTextureShadowmap] = caps.hasRenderToTexture && caps.hasNativeShadowMap;

    // Placed after the derived fields so that it can overrule them, and before the log line so
    // that the log shows the final values.
    ApplyD3D9VendorWorkarounds(caps, block, identifier.VendorId, driverHigh, driverLow);
    caps.maxRenderTextureSize = std::min(caps.maxRenderTextureSize, caps.maxTextureSize);
    caps.maxCubeMapSize = std::min(caps.maxCubeMapSize, caps.maxTextureSize);
    // Same mask as for the vertex version: 0xFFFF0300 gives 30, and anything below 3.0 gives 20.
    caps.shaderCaps = (d3dCaps.PixelShaderVersion & 0xFFFF) >= 0x300 ? 30 : 20;
    printf_console("    Caps:     Shader=%i DepthRT=%i NativeDepth=%i NativeShadow=%i DF16=%i INTZ=%i NULL=%i "
                   "RESZ=%i SlowINTZ=%i\n",
                   caps.shaderCaps, int(caps.supportsRenderTextureFormat[kRenderTextureDepth]),
                   int(caps.hasNativeDepthTexture), int(caps.hasNativeShadowMap),
                   block.formatSupport[kD3D9FormatSupportDF16], block.formatSupport[kD3D9FormatSupportINTZ],
                   block.formatSupport[kD3D9FormatSupportNULL], block.formatSupport[kD3D9FormatSupportRESZ],
                   block.formatSupport[kD3D9FormatSupportSlowINTZ]);
}

// Reads the D3DCAPS9 and format bytes of the block, so both have to be filled first. The
// render-target and shadow flags are only ever switched off here.
void ApplyD3D9VendorWorkarounds(GraphicsCaps& caps, D3D9CapsBlock& block, uint32_t vendorId, uint32_t driverHigh,
                                uint32_t driverLow)
{
    block.formatSupport[kD3D9FormatSupportSlowINTZ] = 0;
    if (vendorId == kVendorNVIDIA && (block.caps.PixelShaderVersion & 0xFFFF) < 0x300)
    {
        printf_console("D3D: disabling render to cubemap on pre-GeForce6\n");
        caps.hasRenderToCubemap = false;
        printf_console("D3D: disabling shadows on pre-GeForce6\n");
        caps.hasNativeShadowMap = caps.hasNativeDepthTexture = caps.hasShadowMaps = false;
        caps.supportsRenderTextureFormat[kRenderTextureDepth] = false;
        // 6.14.10.9147: the high word holds 6 and 14, the low word 10 and 9147.
        const uint64_t version = (uint64_t(driverHigh) << 32) | driverLow;
        const uint64_t lastBuggy = (uint64_t((6u << 16) | 14u) << 32) | ((10u << 16) | 9147u);
        if (version <= lastBuggy)
        {
            printf_console("D3D: disabling fullscreen AA (buggy pre-GeForce6 driver)\n");
            caps.buggyFullscreenAA = true;
        }
    }
    // The RESZ byte serves as the sign here, and only together with the ATI id; another vendor's
    // adapter with RESZ keeps the 0 set above.
    if (vendorId == kVendorATI && block.formatSupport[kD3D9FormatSupportRESZ])
        block.formatSupport[kD3D9FormatSupportSlowINTZ] = 1;
    // A floor for every vendor: a figure of 16 becomes 32.
    if (caps.videoMemoryMB < 32.0f)
    {
        printf_console("D3D: VRAM amount suspiciously low (less than 32MB)\n");
        caps.videoMemoryMB = 32.0f;
    }
}
