/*
 * Maps texture, render-texture and depth format numbers to OpenGL ES enums, and picks the layout
 * in which pixel data reaches the driver. An upload starts with GetGLESUploadFormat, whose result
 * goes to GetGLESInternalFormat; that internal format is then the key for the pixel format, pixel
 * type and external format lookups. Two constant tables hold the fixed pairings, one for
 * compressed and one for plain formats, while the ETC1, sRGB and half-float enums are read from
 * the caps at call time. The caps therefore have to be filled in before these functions are
 * called. Nothing here issues a GL call or keeps state of its own.
 */
#include "Runtime/GfxDeviceGLES/GLESTextureFormats.h"
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLCommon/TextureUploadConversion.h"

namespace
{
// Pairs one texture format with its linear and sRGB internal formats. The table is searched in
// both directions: by texture format when uploading, by either GL enum when sizing compressed
// data.
struct CompressedFormatEntry
{
    int textureFormat;
    GLenum linear;
    GLenum srgb; // 0: no sRGB form
};
// The compressed formats with a fixed internal format (ETC1 depends on the API level).
const CompressedFormatEntry kCompressedGLESFormats[] = {
    {kTexFormatDXT1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_NV},
    {kTexFormatDXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_NV},
    {kTexFormatDXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_NV},
    {kTexFormatPVRTC_RGB2, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT},
    {kTexFormatPVRTC_RGBA2, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT},
    {kTexFormatPVRTC_RGB4, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT},
    {kTexFormatPVRTC_RGBA4, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT},
    {kTexFormatATC_RGB4, GL_ATC_RGB_AMD, 0},
    {kTexFormatATC_RGBA8, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0},
    {kTexFormatEAC_R, kGLES_COMPRESSED_R11_EAC, 0},
    {kTexFormatEAC_R_SIGNED, kGLES_COMPRESSED_SIGNED_R11_EAC, 0},
    {kTexFormatEAC_RG, kGLES_COMPRESSED_RG11_EAC, 0},
    {kTexFormatEAC_RG_SIGNED, kGLES_COMPRESSED_SIGNED_RG11_EAC, 0},
    {kTexFormatETC2_RGB, kGLES_COMPRESSED_RGB8_ETC2, 0},
    {kTexFormatETC2_RGBA1, kGLES_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0},
    {kTexFormatETC2_RGBA8, kGLES_COMPRESSED_RGBA8_ETC2_EAC, 0},
    {48, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 0},
    {49, GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 0},
    {50, GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 0},
    {51, GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 0},
    {52, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 0},
    {53, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0},
};

// What glTexImage needs besides the internal format. Sized and unsized internal formats are
// separate rows, so the same lookup serves ES 2.0 and ES 3.0 enums.
struct PixelEntry
{
    GLenum internalFormat;
    // 0 marks a half-float row: the enum for that type differs between ES 2.0 with its extension
    // and ES 3.0, so GetGLESFormatType fills it in from the caps.
    GLenum type;
    GLenum format;
};
// Holds uncompressed formats only. A compressed internal format finds no row here, so its pixel
// format and type come back as 0; the compressed upload calls take neither.
const PixelEntry kGLESPixelFormats[] = {
    {GL_ALPHA, GL_UNSIGNED_BYTE, GL_ALPHA},
    {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, GL_LUMINANCE_ALPHA},
    {kGLES_RGB8, GL_UNSIGNED_BYTE, GL_RGB},
    {kGLES_RGBA8, GL_UNSIGNED_BYTE, GL_RGBA},
    {GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, GL_RGBA},
    {kGLES_SRGB8_ALPHA8, GL_UNSIGNED_BYTE, GL_RGBA},
    {GL_SRGB_EXT, GL_UNSIGNED_BYTE, GL_RGB},
    {kGLES_SRGB8, GL_UNSIGNED_BYTE, GL_RGB},
    {GL_BGRA8_EXT, GL_UNSIGNED_BYTE, GL_BGRA_EXT},
    {kGLES_R8, GL_UNSIGNED_BYTE, kGLES_RED},
    {GL_RGBA4, GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA},
    {GL_RGB5_A1, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGBA},
    {kGLES_RGB10_A2, kGLES_UNSIGNED_INT_2_10_10_10_REV, GL_RGBA},
    {GL_RGB565, GL_UNSIGNED_SHORT_5_6_5, GL_RGB},
    {kGLES_R11F_G11F_B10F, kGLES_UNSIGNED_INT_10F_11F_11F_REV, GL_RGB},
    {kGLES_R16F, 0, kGLES_RED}, // the half type of the API level
    {kGLES_RG16F, 0, kGLES_RG},
    {kGLES_RGBA16F, 0, GL_RGBA},
    {kGLES_R32F, GL_FLOAT, kGLES_RED},
    {kGLES_RG32F, GL_FLOAT, kGLES_RG},
    {kGLES_RGBA32F, GL_FLOAT, GL_RGBA},
    {kGLES_R32I, GL_INT, kGLES_RED_INTEGER},
    {kGLES_RG32I, GL_INT, kGLES_RG_INTEGER},
    {kGLES_RGBA32I, GL_INT, kGLES_RGBA_INTEGER},
    {GL_DEPTH_COMPONENT16, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT},
    {GL_DEPTH_COMPONENT16_NONLINEAR_NV, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT},
    {kGLES_DEPTH_COMPONENT24, GL_UNSIGNED_BYTE, GL_DEPTH_COMPONENT},
    {kGLES_DEPTH_STENCIL, kGLES_UNSIGNED_INT_24_8, kGLES_DEPTH_STENCIL},
    {kGLES_DEPTH24_STENCIL8, kGLES_UNSIGNED_INT_24_8, kGLES_DEPTH_STENCIL},
};

// Linear search that returns the first matching row, or null for an internal format the table does
// not have. Both callers turn null into 0.
const PixelEntry* FindPixelEntry(GLenum internalFormat)
{
    for (const PixelEntry& entry : kGLESPixelFormats)
        if (entry.internalFormat == internalFormat)
            return &entry;
    return nullptr;
}

// Tests by number range, so it depends on the order of the format enumerators: a new format placed
// inside one of these ranges counts as compressed. The last range includes the ASTC numbers 48 to
// 59.
bool IsCompressedTextureFormat(int format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
           (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatATC_RGBA8) || (format >= 41 && format <= 59);
}

// Bytes of a w x h level stored in blocks of bw x bh pixels of blockBytes each.
int BlockLevelSize(int width, int height, int blockWidth, int blockHeight, int blockBytes)
{
    // Adding the block size minus one rounds up to whole blocks. A 10 x 10 level in 4 x 4 blocks
    // of 8 bytes is 3 * 3 * 8 = 72 bytes, and a 1 x 1 level still takes one full block.
    return ((width + blockWidth - 1) / blockWidth) * ((height + blockHeight - 1) / blockHeight) * blockBytes;
}
}

// Plain formats are answered by the switch and the remaining compressed ones by the table. Pass
// the result of GetGLESUploadFormat rather than the source format: layouts such as ARGB32 or BGR24
// have no case here and give 0.
GLenum GetGLESInternalFormat(int textureFormat, bool srgb)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    switch (textureFormat)
    {
        case kTexFormatAlpha8: return GL_ALPHA;
        case kTexFormatARGB4444:
        case kTexFormatRGBA4444: return GL_RGBA4;
        // Without sRGB support the request falls back to the linear format instead of failing. The
        // sRGB enum comes from the caps, since it is not the same on every API level.
        case kTexFormatRGB24: return srgb && gles.hasSRGB ? gles.srgbFormat : kGLES_RGB8;
        case kTexFormatRGBA32: return srgb && gles.hasSRGB ? gles.srgbAlphaFormat : kGLES_RGBA8;
        case kTexFormatARGBFloat:
        case kTexFormatRGBAFloat: return kGLES_RGBA32F;
        case kTexFormatRGB565: return GL_RGB565;
        case kTexFormatR16: return GL_LUMINANCE_ALPHA;
        case kTexFormatBGRA32: return GL_BGRA8_EXT;
        case kTexFormatRHalf: return kGLES_R16F;
        case kTexFormatRGHalf: return kGLES_RG16F;
        case kTexFormatRGBAHalf: return kGLES_RGBA16F;
        case kTexFormatRFloat: return kGLES_R32F;
        case kTexFormatRGFloat: return kGLES_RG32F;
        // ETC1 has no table row because its enum comes from the caps, which is also why the
        // reverse lookups test GL_ETC1_RGB8_OES separately.
        case kTexFormatETC_RGB4: return gles.etc1Format;
        default: break;
    }
    // The two ASTC forms of each block size share one internal format.
    const int format = textureFormat >= 54 && textureFormat <= 59 ? textureFormat - 6 : textureFormat;
    for (const CompressedFormatEntry& entry : kCompressedGLESFormats)
    {
        if (entry.textureFormat != format)
            continue;
        // sRGB support for PVRTC comes from a different extension than for the other families, so
        // each is checked against its own cap. When the cap or the sRGB enum is absent, the linear
        // enum is returned.
        const bool pvrtc = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
        const bool srgbOffered = pvrtc ? gles.hasPVRTCsRGB : gles.hasNVsRGBFormats;
        return srgb && entry.srgb != 0 && srgbOffered ? entry.srgb : entry.linear;
    }
    return 0;
}

GLenum GetGLESFormatType(GLenum internalFormat)
{
    const PixelEntry* entry = FindPixelEntry(internalFormat);
    if (!entry)
        return 0;
    // A type of 0 in a found row means half float, not an error; 0 is returned as an error only
    // when there is no row at all.
    return entry->type != 0 ? entry->type : GetGraphicsCapsGLES().halfFloatType;
}

GLenum GetGLESFormat(GLenum internalFormat)
{
    const PixelEntry* entry = FindPixelEntry(internalFormat);
    return entry ? entry->format : 0;
}

GLenum GetGLESExternalFormat(GLenum internalFormat)
{
    // For kGLES_RGBA8 this gives kGLES_RGBA8 when sized formats are in use and GL_RGBA otherwise.
    return GetGraphicsCapsGLES().useSizedFormatAsExternal ? internalFormat : GetGLESFormat(internalFormat);
}

// Decides between the compressed and the plain upload calls. The srgb != 0 test keeps an internal
// format of 0, meaning no format, from matching the rows that lack an sRGB form.
bool IsCompressedGLESFormat(GLenum internalFormat)
{
    if (internalFormat == GL_ETC1_RGB8_OES)
        return true;
    for (const CompressedFormatEntry& entry : kCompressedGLESFormats)
        if (entry.linear == internalFormat || (entry.srgb != 0 && entry.srgb == internalFormat))
            return true;
    return false;
}

// Reverse of GetGLESInternalFormat, but not an exact one: several texture formats share an
// internal format, and an ASTC enum comes back as 48 to 53 even if the source was 54 to 59. Block
// sizes are the same for both, so the byte count stays right.
int GLESFormatToTextureFormat(GLenum internalFormat)
{
    if (internalFormat == GL_ETC1_RGB8_OES)
        return kTexFormatETC_RGB4;
    for (const CompressedFormatEntry& entry : kCompressedGLESFormats)
        if (entry.linear == internalFormat || (entry.srgb != 0 && entry.srgb == internalFormat))
            return entry.textureFormat;
    switch (internalFormat)
    {
        case GL_ALPHA: return kTexFormatAlpha8;
        case GL_LUMINANCE_ALPHA: return kTexFormatR16;
        case kGLES_RGB8: return kTexFormatRGB24;
        case GL_RGBA4: return kTexFormatARGB4444;
        case GL_RGB565: return kTexFormatRGB565;
        case GL_BGRA8_EXT: return kTexFormatBGRA32;
        case kGLES_R16F: return kTexFormatRHalf;
        case kGLES_RG16F: return kTexFormatRGHalf;
        case kGLES_RGBA16F: return kTexFormatRGBAHalf;
        case kGLES_R32F: return kTexFormatRFloat;
        case kGLES_RG32F: return kTexFormatRGFloat;
        case kGLES_RGBA32F: return kTexFormatRGBAFloat;
        default: return kTexFormatRGBA32;
    }
}

bool TextureFormatNeedsDecompressionGLES(int textureFormat)
{
    // The count is compared before the caps array is indexed, so a format number past the end of
    // supportsTextureFormat is not read.
    if (!IsCompressedTextureFormat(textureFormat) || textureFormat >= GraphicsCaps::kTextureFormatCount ||
        GetGraphicsCaps().supportsTextureFormat[textureFormat])
        return false;
    if (textureFormat >= kTexFormatPVRTC_RGB2 && textureFormat <= kTexFormatPVRTC_RGBA4)
        printf_console("WARNING: PVRTC texture format is not supported, decompressing texture\n");
    else if (textureFormat >= kTexFormatDXT1 && textureFormat <= kTexFormatDXT5)
        printf_console("WARNING: DXT texture format is not supported, decompressing texture\n");
    else if (textureFormat == kTexFormatETC_RGB4)
        printf_console("WARNING: ETC texture format is not supported, decompressing texture\n");
    else if (textureFormat == kTexFormatATC_RGB4 || textureFormat == kTexFormatATC_RGBA8)
        printf_console("WARNING: ATC texture format is not supported, decompressing texture\n");
    return true;
}

// Picks the layout that the CPU has to produce before the upload. When the result differs from the
// input, the caller must convert or decompress the pixels first.
int GetGLESUploadFormat(int textureFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // An unsupported compressed format is uploaded as RGBA32, which matches the four bytes per
    // pixel that the decompression buffers hold.
    if (IsCompressedTextureFormat(textureFormat) &&
        (textureFormat >= GraphicsCaps::kTextureFormatCount || !caps.supportsTextureFormat[textureFormat]))
        return kTexFormatRGBA32;
    switch (textureFormat)
    {
        case kTexFormatARGB4444: return kTexFormatRGBA4444;
        case kTexFormatARGB32: return kTexFormatRGBA32;
        case kTexFormatBGR24: return kTexFormatRGB24;
        // Without float support the data goes to 8 bits per channel, so values outside 0 to 1 are
        // clamped by ConvertPixels.
        case kTexFormatARGBFloat:
            return caps.supportsTextureFormat[kTexFormatARGBFloat] ? kTexFormatARGBFloat : kTexFormatRGBA32;
        case kTexFormatBGRA32:
            return caps.supportsTextureFormat[kTexFormatBGRA32] ? kTexFormatBGRA32 : kTexFormatRGBA32;
        default: return textureFormat;
    }
}

int GLESTextureLevelSize(int textureFormat, int width, int height)
{
    // A size of 0, as from shifting a small dimension down a mip chain, counts as 1, because the
    // smallest mip level still has one pixel.
    width = std::max(width, 1);
    height = std::max(height, 1);
    switch (textureFormat)
    {
        case kTexFormatPVRTC_RGB2:
        // PVRTC levels have a minimum stored size. At 2 bits per pixel that is 16 x 8, so a 4 x 4
        // level takes 16 * 8 / 4 = 32 bytes; at 4 bits it is 8 x 8, which gives 8 * 8 / 2 = 32
        // bytes.
        case kTexFormatPVRTC_RGBA2: return std::max(width, 16) * std::max(height, 8) / 4;
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4: return std::max(width, 8) * std::max(height, 8) / 2;
        case kTexFormatETC_RGB4:
        case kTexFormatATC_RGB4:
        case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1: return BlockLevelSize(width, height, 4, 4, 8);
        case kTexFormatATC_RGBA8:
        case kTexFormatEAC_RG:
        case kTexFormatEAC_RG_SIGNED:
        case kTexFormatETC2_RGBA8: return BlockLevelSize(width, height, 4, 4, 16);
        default: break;
    }
    // Both ASTC runs, 48 to 53 and 54 to 59, list the block sizes in the same order, so the
    // remainder by 6 picks the block. Format 55 gives index 1, a 5 x 5 block; a 16 x 16 level then
    // needs 4 * 4 blocks of 16 bytes, 256 in all.
    if (textureFormat >= 48 && textureFormat <= 59)
    {
        static const int kASTCBlock[] = {4, 5, 6, 8, 10, 12};
        const int block = kASTCBlock[(textureFormat - 48) % 6];
        return BlockLevelSize(width, height, block, block, 16);
    }
    return GLTextureLevelSize(textureFormat, width, height);
}

// Chooses the storage triple by render-texture format number. The pixel format and type are the
// same on both API levels; for most formats only the internal format changes.
GLESRenderTextureFormat GetGLESRenderTextureFormat(int renderTextureFormat)
{
    // The sized-format cap doubles as the ES 3.0 test. ES 2.0 wants the internal format equal to
    // the pixel format, so 16-bit 565 storage is asked for as GL_RGB and only the type tells the
    // packing.
    const bool es3 = GetGraphicsCapsGLES().useSizedFormatAsExternal;
    const GLenum half = GetGraphicsCapsGLES().halfFloatType;
    switch (renderTextureFormat)
    {
        case 0:
        case 7: return {es3 ? kGLES_RGBA8 : GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
        case 2:
        case 9: return {es3 ? kGLES_RGBA16F : GL_RGBA, GL_RGBA, half};
        case 4: return {GLenum(es3 ? GL_RGB565 : GL_RGB), GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        case 5: return {GLenum(es3 ? GL_RGBA4 : GL_RGBA), GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
        case 6: return {GLenum(es3 ? GL_RGB5_A1 : GL_RGBA), GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
        case 8: return {es3 ? kGLES_RGB10_A2 : GL_RGBA, GL_RGBA, kGLES_UNSIGNED_INT_2_10_10_10_REV};
        case 11: return {es3 ? kGLES_RGBA32F : GL_RGBA, GL_RGBA, GL_FLOAT};
        case 12: return {es3 ? kGLES_RG32F : kGLES_RG, kGLES_RG, GL_FLOAT};
        case 13: return {es3 ? kGLES_RG16F : kGLES_RG, kGLES_RG, half};
        case 14: return {es3 ? kGLES_R32F : kGLES_RED, kGLES_RED, GL_FLOAT};
        case 15: return {es3 ? kGLES_R16F : kGLES_RED, kGLES_RED, half};
        case 16: return {es3 ? kGLES_R8 : kGLES_RED, kGLES_RED, GL_UNSIGNED_BYTE};
        // The integer formats have no unsized form to fall back on, so these three rows use the
        // sized enum whatever the API level.
        case 17: return {kGLES_RGBA32I, kGLES_RGBA_INTEGER, GL_INT};
        case 18: return {kGLES_RG32I, kGLES_RG_INTEGER, GL_INT};
        case 19: return {kGLES_R32I, kGLES_RED_INTEGER, GL_INT};
        default: return {0, 0, 0};
    }
}

// 0 or less means no depth, 1 asks for 16 bits, and 2 or more asks for 24 bits with stencil.
GLESRenderTextureFormat GetGLESDepthFormat(int depthFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Both stencil caps are needed. If either is missing, a request of 2 or more drops to the
    // 16-bit row below and the target has no stencil.
    if (depthFormat >= 2 && caps.hasStencil && caps.hasRenderTargetStencil)
        return {kGLES_DEPTH24_STENCIL8, kGLES_DEPTH_STENCIL, kGLES_UNSIGNED_INT_24_8};
    if (depthFormat >= 1)
        return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
    return {0, 0, 0};
}
