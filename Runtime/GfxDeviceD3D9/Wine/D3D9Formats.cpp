/*
 * Answers small questions about Direct3D 9 formats: bits per pixel, stencil bits, the multisample
 * type for a sample count, and the D3DFORMAT behind a texture or render-texture format number. The
 * functions keep no state and ask no device, so a format named here may still be unsupported by
 * the adapter. Unknown input gets a fallback value: the size and sample lookups also log it, while
 * the two table lookups quietly return D3DFMT_UNKNOWN.
 */
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Formats.h"
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

int GetD3DFormatBits(D3DFORMAT format)
{
    // A NULL render target has no memory behind it, so it adds nothing to a size.
    if (format == kD3D9FormatNULL)
        return 0;
    if (format == kD3D9FormatINTZ)
        return 32;
    if (format == kD3D9FormatDF16)
        return 16;
    // Block formats are given as an average: DXT1 stores 4 by 4 pixels in 8 bytes, so 64 / 16 = 4
    // bits; DXT3 and DXT5 use 16 bytes, so 8 bits.
    if (format == D3DFMT_DXT1)
        return 4;
    if (format == D3DFMT_DXT3 || format == D3DFMT_DXT5)
        return 8;
    switch (format)
    {
        case D3DFMT_UNKNOWN: return 0;
        case D3DFMT_R8G8B8: // stored as 32 bits by every driver
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A2B10G10R10:
        case D3DFMT_A8B8G8R8:
        case D3DFMT_A2R10G10B10:
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
        case D3DFMT_D24X4S4:
        case D3DFMT_G16R16F:
        case D3DFMT_R32F: return 32;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8L8:
        case D3DFMT_D16_LOCKABLE:
        case D3DFMT_D15S1:
        case D3DFMT_D16:
        case D3DFMT_L16:
        case D3DFMT_R16F: return 16;
        case D3DFMT_A8:
        case D3DFMT_L8: return 8;
        case D3DFMT_A16B16G16R16F:
        case D3DFMT_G32R32F: return 64;
        case D3DFMT_A32B32G32R32F: return 128;
        default: break;
    }
    char message[64];
    snprintf(message, sizeof(message), "Unknown D3D format %x", unsigned(format));
    DebugStringToFile(message, 0, __FILE__, __LINE__, 1);
    // Still a nonzero size, so a calculation based on it can go on after the log message.
    return 32;
}

int GetD3DDepthFormatStencilBits(D3DFORMAT format)
{
    if (format == D3DFMT_D24S8 || format == kD3D9FormatINTZ)
        return 8;
    if (format == D3DFMT_D24X4S4)
        return 4;
    if (format == D3DFMT_D15S1)
        return 1;
    return 0;
}

D3DMULTISAMPLE_TYPE GetD3DMultiSampleType(int samples)
{
    // 1 must not reach the cast below, because the enumerator of value 1 is the non-maskable type
    // and not "one sample".
    if (samples == 0 || samples == 1)
        return D3DMULTISAMPLE_NONE;
    // From 2 to 16 the enumerators equal their sample counts, so 4 becomes
    // D3DMULTISAMPLE_4_SAMPLES.
    if (samples >= 2 && samples <= 16)
        return D3DMULTISAMPLE_TYPE(samples);
    DebugStringToFile("Unknown sample count", 0, __FILE__, __LINE__, 1);
    return D3DMULTISAMPLE_NONE;
}

D3DFORMAT GetD3DRenderTextureFormat(int renderTextureFormat)
{
    // The position is the format number, so a new entry belongs at the end: inserting one would
    // shift the numbers after it.
    static const D3DFORMAT kFormats[] = {
        D3DFMT_A8R8G8B8,    D3DFMT_R32F,     D3DFMT_A16B16G16R16F, D3DFMT_D16,
        D3DFMT_R5G6B5,      D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5,      D3DFMT_UNKNOWN,
        D3DFMT_A2R10G10B10, D3DFMT_UNKNOWN,  D3DFMT_A16B16G16R16,  D3DFMT_A32B32G32R32F,
        D3DFMT_G32R32F,     D3DFMT_G16R16F,  D3DFMT_R32F,          D3DFMT_R16F,
        D3DFMT_L8,
    };
    // With 17 entries, 16 gives L8 and 17 gives D3DFMT_UNKNOWN.
    if (renderTextureFormat < 0 || renderTextureFormat >= int(sizeof(kFormats) / sizeof(kFormats[0])))
        return D3DFMT_UNKNOWN;
    return kFormats[renderTextureFormat];
}

D3DFORMAT GetD3D9TextureFormat(int textureFormat)
{
    // Several numbers share a D3DFORMAT (4 and 5 are both A8R8G8B8, 3 and 8 both X8R8G8B8), so the
    // table cannot be read backwards.
    static const D3DFORMAT kFormats[] = {
        D3DFMT_UNKNOWN,       D3DFMT_A8,
        D3DFMT_A4R4G4B4,      D3DFMT_X8R8G8B8,
        D3DFMT_A8R8G8B8,      D3DFMT_A8R8G8B8,
        D3DFMT_A32B32G32R32F, D3DFMT_R5G6B5,
        D3DFMT_X8R8G8B8,      D3DFMT_L16,
        D3DFMT_DXT1,          D3DFMT_DXT3,
        D3DFMT_DXT5,          D3DFMT_A4R4G4B4,
        D3DFMT_UNKNOWN,       D3DFMT_R16F,
        D3DFMT_G16R16F,       D3DFMT_A16B16G16R16F,
        D3DFMT_R32F,          D3DFMT_G32R32F,
        D3DFMT_A32B32G32R32F, D3DFORMAT(MAKEFOURCC('G', 'R', 'G', 'B')),
    };
    // The 22 entries, 0 to 21, match the first 22 bytes of D3D9CapsBlock::formatSupport.
    if (textureFormat < 0 || textureFormat >= int(sizeof(kFormats) / sizeof(kFormats[0])))
        return D3DFMT_UNKNOWN;
    return kFormats[textureFormat];
}
