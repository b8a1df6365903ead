/*
 * Maps the engine's numeric texture, colour-target and depth formats to the internal format, sRGB
 * internal format, pixel format and type that OpenGL calls take. Sampled textures are looked up by
 * position in a constant table, colour targets by a search over keyed entries, and depth surfaces
 * are chosen from the graphics caps. The tables are read-only: texture lookups hand out pointers
 * into them, while the other two lookups return copies.
 */
#include "Runtime/GfxDeviceOpenGL/GLTextureFormats.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Indexed by TextureFormat 1 to 20.
const GLTextureFormat kTextureFormats[] = {
    {GL_ALPHA, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
    {GL_RGBA4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA8, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8},
    {GL_RGBA32F, GL_SRGB_ALPHA, GL_RGBA, GL_FLOAT},
    {GL_RGB5, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {GL_RGB8, GL_SRGB8, GL_BGR, GL_UNSIGNED_BYTE},
    {GL_ALPHA16, GL_ALPHA16, GL_ALPHA, GL_UNSIGNED_SHORT},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0},
    {GL_RGBA4, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {GL_RGBA8, GL_SRGB8, GL_BGRA, GL_UNSIGNED_BYTE},
    {GL_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT},
    {GL_RG16F, GL_RG16F, GL_RG, GL_HALF_FLOAT},
    {GL_RGBA16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
    {GL_R32F, GL_R32F, GL_RED, GL_FLOAT},
    {GL_RG32F, GL_RG32F, GL_RG, GL_FLOAT},
    {GL_RGBA32F, GL_RGBA32F, GL_RGBA, GL_FLOAT},
};

struct RenderTextureFormatEntry
{
    // The keys have gaps (1, 3, 7, 9 and 10 have no entry), so this table is searched rather than
    // indexed.
    int format;
    GLTextureFormat storage;
};
const RenderTextureFormatEntry kRenderTextureFormats[] = {
    {0, {GL_RGBA, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE}},
    {2, {GL_RGBA16F, GL_RGBA16F, GL_BGRA, GL_HALF_FLOAT}},
    {4, {GL_RGB5, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}},
    {5, {GL_RGBA4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4}},
    {6, {GL_RGB5_A1, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1}},
    {8, {GL_RGB10_A2, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_10_10_10_2}},
    {11, {GL_RGBA32F, GL_RGBA32F, GL_BGRA, GL_FLOAT}},
    {12, {GL_RG32F, GL_RG32F, GL_RG, GL_FLOAT}},
    {13, {GL_RG16F, GL_RG16F, GL_RG, GL_HALF_FLOAT}},
    {14, {GL_R32F, GL_R32F, GL_RED, GL_FLOAT}},
    {15, {GL_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT}},
    {16, {GL_R8, GL_R8, GL_RED, GL_UNSIGNED_BYTE}},
};
}

const GLTextureFormat* FindGLTextureFormat(int textureFormat)
{
    // Zero, negative and too large values all stop here. The upper bound follows the table, so a
    // new row extends the range by itself.
    if (textureFormat < 1 || textureFormat > int(sizeof(kTextureFormats) / sizeof(kTextureFormats[0])))
        return nullptr;
    // The table starts at format 1: format 4 reads index 3, the GL_RGBA8 row with GL_RGBA bytes.
    return &kTextureFormats[textureFormat - 1];
}

GLTextureFormat GetGLRenderTextureFormat(int renderTextureFormat, bool srgb)
{
    for (const RenderTextureFormatEntry& entry : kRenderTextureFormats)
        if (entry.format == renderTextureFormat)
        {
            // Works on a copy, because the sRGB choice overwrites internalFormat and the table
            // must stay unchanged.
            GLTextureFormat storage = entry.storage;
            if (srgb)
                storage.internalFormat = storage.srgbInternalFormat;
            return storage;
        }
    return GLTextureFormat{0, 0, 0, 0};
}

GLTextureFormat GetGLDepthFormat(int depthFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (depthFormat == 1)
    {
        const GLenum internal = caps.gl.use24BitDepthRT ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16;
        return GLTextureFormat{internal, internal, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE};
    }
    // Without stencil support format 2 falls through to the plain 24-bit depth below, as does any
    // value other than 1.
    if (depthFormat == 2 && caps.hasRenderTargetStencil)
        return GLTextureFormat{GL_DEPTH24_STENCIL8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    return GLTextureFormat{GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE};
}
