/*
 * Creates, fills, binds and deletes OpenGL textures for the device. TextureIdMap links an engine
 * texture id to a GL name; uploads obtain the name, bind it to unit 0 through SetTexture, and then
 * send the mip levels one after another, with 2D and cube uploads converting pixels to RGBA32
 * where needed. m_State.units mirrors what the units have bound and enabled so that repeated calls
 * are skipped, which means that code binding textures in another way must reset the mirror. Sparse
 * textures also need a record in m_State.sparseTextures, which CreateSparseTexture must make
 * before tiles can be uploaded.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/DeviceHelpers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceOpenGL/GLTextureFormats.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceGL.h"
#include "Runtime/GfxDeviceGLCommon/TextureUploadConversion.h"

namespace
{
// With this bit set a level is defined anew, which allocates its storage; without it the pixels
// are written into the storage the level already has.
const uint32_t kUploadFlagFullDefinition = 2;

GLenum TextureTarget(TextureDimension dim)
{
    switch (dim)
    {
        case kTexDimDeprecated1D: return GL_TEXTURE_1D;
        case kTexDim3D: return GL_TEXTURE_3D;
        case kTexDimCube: return GL_TEXTURE_CUBE_MAP;
        default: return GL_TEXTURE_2D;
    }
}

// The map stores the GL name itself in the pointer value, not an address. A result of 0 means that
// the id has no GL texture yet.
GLuint FindGLName(TextureID texture) { return GLuint(reinterpret_cast<uintptr_t>(TextureIdMap::Find(texture))); }

// GL keeps unpack settings between calls, so uploads reset them: a row length of 0 means rows as
// wide as the image, and an alignment of 1 means no padding. With GL's default alignment of 4, a
// row of three RGB pixels (9 bytes) would be read as 12.
void SetUnpackDefaults(const GLFunctions& gl)
{
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
}
}

// Reserves a name on first use and registers it, so later calls for the same id return the same
// name. The name has no storage until levels are defined for it.
GLuint GfxDeviceGL::GetGLTextureName(TextureID texture)
{
    GLuint name = FindGLName(texture);
    if (name == 0)
    {
        GetGLFunctions().GenTextures(1, &name);
        TextureIdMap::Update(texture, reinterpret_cast<void*>(uintptr_t(name)));
    }
    return name;
}

// Binding and enabling textures act on the selected unit, so this must run before them. After
// InvalidateState the mirror holds -1, which matches no unit and forces the call.
void GfxDeviceGL::ActivateTextureUnit(int unit)
{
    if (m_State.activeTextureUnit != unit)
    {
        GetGLFunctions().ActiveTexture(GLenum(GL_TEXTURE0 + unit));
        m_State.activeTextureUnit = unit;
    }
}

// Brings one unit in line with the request in three separately mirrored steps: the enabled target,
// the bound name and the mip bias. The unit stays selected afterwards, and the upload methods rely
// on that for the TexParameter and TexImage calls that follow.
void GfxDeviceGL::SetTexture(int, int unit, int, TextureID texture, TextureDimension dim, float bias)
{
    if (unit < 0 || unit >= kGLMaxTextureUnits)
        return;
    // A texture the device does not hold (none, or one never uploaded) binds no texture: the
    // unit must not keep sampling whatever the last draw bound there (a sprite's texture
    // showed on every later unlit or lit surface whose texture was missing).
    const GLuint name = FindGLName(texture);
    const GLFunctions& gl = GetGLFunctions();
    ActivateTextureUnit(unit);
    DeviceStateGL::TextureUnit& mirror = m_State.units[unit];
    const GLenum target = TextureTarget(dim);
    // Enabled targets matter only to fixed-function texturing. While a fragment program is active
    // nothing is switched, and the mirror goes to -1 (unknown) so that the next fixed-function use
    // sorts the unit out from scratch.
    if (IsShaderActive(kShaderStageFragment))
        mirror.enabledDim = -1;
    else if (mirror.enabledDim != int(dim))
    {
        // In fixed-function GL the enabled target of highest priority wins (cube map, then 3D, 2D
        // and 1D). From an unknown state the others must therefore go off before the wanted one
        // goes on; from a known state one Disable is enough.
        if (mirror.enabledDim == -1)
        {
            for (GLenum other : {GLenum(GL_TEXTURE_1D), GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_CUBE_MAP)})
                if (other != target)
                    gl.Disable(other);
            // The 3D target is handled apart because naming it is a GL error where 3D textures are
            // not supported.
            if (GetGraphicsCaps().has3DTexture && target != GL_TEXTURE_3D)
                gl.Disable(GL_TEXTURE_3D);
        }
        else if (mirror.enabledDim != kTexDimNone)
            gl.Disable(TextureTarget(TextureDimension(mirror.enabledDim)));
        gl.Enable(target);
        mirror.enabledDim = int(dim);
    }
    if (mirror.texture != int(name))
    {
        gl.BindTexture(target, name);
        mirror.texture = int(name);
    }
    // The infinite bias that BindTextureForUpload passes fails the isfinite test, so uploads leave
    // the unit's mip bias alone. Bits are compared rather than values, so 0.0 and -0.0 count as
    // different.
    if (std::isfinite(bias) && memcmp(&bias, &mirror.bias, sizeof(float)) != 0 && GetGraphicsCaps().hasMipLevelBias)
    {
        gl.TexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, bias);
        mirror.bias = bias;
    }
    // Two bias values switch depth comparison of shadow maps.
    if (bias == -1337.0f)
        gl.TexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    else if (bias == 1337.0f)
        gl.TexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
}

// Gives the texture a name if it has none, then binds it to unit 0. The name must come first:
// SetTexture only looks names up and would bind 0 for a new texture, sending the calls that follow
// to GL's default texture.
void GfxDeviceGL::BindTextureForUpload(TextureID texture, TextureDimension dim)
{
    GetGLTextureName(texture);
    SetTexture(kShaderStageFragment, 0, 0, texture, dim, INFINITY);
}

// These settings are stored in the GL texture object, so they stay with the texture whatever unit
// it is later bound to.
void GfxDeviceGL::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                   bool hasMipMap, int)
{
    BindTextureForUpload(texture, dim);
    const GLFunctions& gl = GetGLFunctions();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GLenum target = TextureTarget(dim);
    // The request is capped by the caps: a level of 16 where the maximum is 8 sets 8.
    if (caps.hasAnisoFilter && target != GL_TEXTURE_3D)
        gl.TexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(std::min(anisoLevel, caps.maxAnisoLevel)));
    const GLint wrapMode = wrap == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    gl.TexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    gl.TexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    // Only these two targets are sampled with a third coordinate that needs a wrap mode.
    if (target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP)
        gl.TexParameteri(target, GL_TEXTURE_WRAP_R, wrapMode);
    if (filter == 2 && !hasMipMap)
        filter = 1;
    const GLint magnification = filter != 0 ? GL_LINEAR : GL_NEAREST;
    static const GLint kMipFilters[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    // A minification filter that names mipmaps can leave a texture without them incomplete, so
    // those filters are used only when hasMipMap is set. Filter 1 gives GL_LINEAR_MIPMAP_NEAREST
    // with mips and GL_LINEAR without; values outside 0 to 2 are clamped to stay inside the table.
    const GLint minification = hasMipMap ? kMipFilters[std::clamp(filter, 0, 2)] : magnification;
    gl.TexParameteri(target, GL_TEXTURE_MAG_FILTER, magnification);
    gl.TexParameteri(target, GL_TEXTURE_MIN_FILTER, minification);
}

// Makes one decision for the whole texture (sent as it is, decoded from blocks or converted to
// RGBA32), then applies it level by level. The data is the mip chain packed largest level first;
// if it is too short, the levels sent so far stay.
void GfxDeviceGL::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                                  int height, int format, int mipCount, uint32_t uploadFlags, int usageMode,
                                  int colorSpace)
{
    if (dim != kTexDim2D)
    {
        ErrorString("Incorrect texture dimension!");
        return;
    }
    const GLTextureFormat* source = FindGLTextureFormat(format);
    if (source == nullptr || data == nullptr || width <= 0 || height <= 0)
    {
        printf_console("GL: texture format %d of %dx%d is not uploaded by this device\n", format, width, height);
        return;
    }
    // The decision keeps usage mode 2 (RGBM) only where the caps ask for it; 1, 4 and 7 go up as
    // RGBA32 whatever it says. A block-compressed level that must go up as RGBA32 is decoded
    // first (a level conversion reads uncompressed pixels only).
    int decodeUsage = usageMode;
    bool compressed = false, decompress = false;
    CheckTextureFormatNeedsDecompression(GetGraphicsCaps(), format, decodeUsage, colorSpace, compressed, decompress);
    const bool rgbaUsage = IsRGBA32UploadUsage(usageMode) && (compressed || CanConvertTextureFormatForUpload(format));
    if (compressed && rgbaUsage)
    {
        decompress = true;
        compressed = false;
    }
    // Both routes end in RGBA32; otherwise the data keeps its own format. A DXT5 texture whose
    // usage needs RGBA32 is thus decoded and sent with the RGBA32 row of the table.
    const int uploadFormat = decompress || rgbaUsage ? int(kTexFormatRGBA32) : format;
    // RGBM takes precedence if the caps decision kept it. Otherwise the caller's usage counts only
    // for RGBA32 uploads, and 0 means that no level conversion is tried.
    const int conversionUsage = decodeUsage == kTextureUsageRGBM ? decodeUsage : rgbaUsage ? usageMode : 0;
    if (!decompress)
        compressed = IsGLCompressedTextureFormat(uploadFormat);
    const GLTextureFormat& target = *FindGLTextureFormat(uploadFormat);
    // Colour spaces 1 and 2 pick the sRGB column of the table. For formats without an sRGB
    // variant, such as GL_R16F, both columns hold the same name, so the choice changes nothing.
    const bool srgb = colorSpace == 1 || colorSpace == 2;
    const GLenum internalFormat = srgb ? target.srgbInternalFormat : target.internalFormat;

    const GLFunctions& gl = GetGLFunctions();
    const GLuint name = GetGLTextureName(texture);
    // GL counts a generated name as a texture only after its first bind, so this test must come
    // before BindTextureForUpload. A name never bound has no levels to write into and needs full
    // definitions.
    if (!gl.IsTexture(name))
        uploadFlags |= kUploadFlagFullDefinition;
    BindTextureForUpload(texture, kTexDim2D);
    mipCount = std::max(mipCount, 1);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // By default GL expects mips all the way down to 1x1; this limit makes a shorter chain
    // complete. A mipCount of 1 gives a maximum level of 0.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    SetUnpackDefaults(gl);

    // Shared by the levels so that its memory can be reused. The pixels pointer may refer to it,
    // so a level must be sent before the next one is converted.
    std::vector<uint8_t> conversion;
    const uint8_t* level = data;
    const uint8_t* end = data + dataSize;
    int levelWidth = width, levelHeight = height;
    for (int mip = 0; mip < mipCount; ++mip)
    {
        const int w = levelWidth, h = levelHeight;
        const int sourceSize = GLTextureLevelSize(format, w, h);
        // Checked before the level is read, and against its size in the source format, since data
        // holds the unconverted pixels.
        if (level + sourceSize > end)
        {
            printf_console("GL: texture data ends before mip level %d of %dx%d\n", mip, width, height);
            break;
        }
        const uint8_t* pixels = level;
        int size = sourceSize;
        int rowBytes = 0;
        if (decompress)
        {
            PrepareTextureConversionBuffer(w, h, format, level, conversion, rowBytes, decodeUsage);
            pixels = conversion.data();
            size = rowBytes * h;
        }
        else if (conversionUsage != 0 &&
                 ConvertTextureImageForDevice(level, format, w, h, uploadFormat, conversionUsage, colorSpace,
                                              conversion, rowBytes))
        {
            pixels = conversion.data();
            size = rowBytes * h;
        }
        // Levels smaller than one 4x4 block are defined anew instead of updated. The flag stays
        // set for the rest of the loop, which fits because later levels are no larger: in a 16x16
        // chain the levels 16, 8 and 4 can be updated, while 2 and 1 are defined.
        if (compressed && (w < 4 || h < 4))
            uploadFlags |= kUploadFlagFullDefinition;
        if (uploadFlags & kUploadFlagFullDefinition)
        {
            if (compressed)
                gl.CompressedTexImage2D(GL_TEXTURE_2D, mip, internalFormat, w, h, 0, size, pixels);
            else
                gl.TexImage2D(GL_TEXTURE_2D, mip, GLint(internalFormat), w, h, 0, target.format, target.type, pixels);
        }
        else
        {
            if (compressed)
                gl.CompressedTexSubImage2D(GL_TEXTURE_2D, mip, 0, 0, w, h, internalFormat, size, pixels);
            else
                gl.TexSubImage2D(GL_TEXTURE_2D, mip, 0, 0, w, h, target.format, target.type, pixels);
        }
        // Steps by the size in the source format even if the level was converted, and moves the
        // dimensions on to the next level.
        level += AdvanceMipLevelSize(format, levelWidth, levelHeight);
    }
}

void GfxDeviceGL::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int, int mipLevel, int x, int y,
                                         int width, int height, int format, int)
{
    const GLTextureFormat* table = FindGLTextureFormat(format);
    // Without a name there is no storage to update, and BindTextureForUpload would create an empty
    // texture for the id, so the test comes before it.
    if (FindGLName(texture) == 0 || table == nullptr)
        return;
    BindTextureForUpload(texture, kTexDim2D);
    const GLFunctions& gl = GetGLFunctions();
    SetUnpackDefaults(gl);
    gl.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, table->format, table->type, data);
}

// Defines each level anew, so unlike the 2D upload it has no update path. One format decision,
// made with usage mode 0, serves all six faces.
void GfxDeviceGL::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                    int format, int mipCount, uint32_t, int colorSpace)
{
    const GLTextureFormat* source = FindGLTextureFormat(format);
    if (source == nullptr || data == nullptr || size <= 0)
    {
        printf_console("GL: cubemap format %d of size %d is not uploaded by this device\n", format, size);
        return;
    }
    BindTextureForUpload(texture, kTexDimCube);
    const GLFunctions& gl = GetGLFunctions();
    mipCount = std::max(mipCount, 1);
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    SetUnpackDefaults(gl);
    int usageMode = 0;
    bool compressed = false, decompress = false;
    CheckTextureFormatNeedsDecompression(GetGraphicsCaps(), format, usageMode, 0, compressed, decompress);
    const int uploadFormat = decompress ? int(kTexFormatRGBA32) : format;
    compressed = IsGLCompressedTextureFormat(uploadFormat);
    const GLTextureFormat& target = *FindGLTextureFormat(uploadFormat);
    const GLenum internalFormat =
        colorSpace == 1 || colorSpace == 2 ? target.srgbInternalFormat : target.internalFormat;
    std::vector<uint8_t> conversion;
    for (int face = 0; face < 6; ++face)
    {
        // Faces lie faceDataSize bytes apart, each with its own mip chain: at 16384 bytes a face,
        // face 2 starts at byte 32768.
        const uint8_t* level = data + size_t(face) * size_t(faceDataSize);
        // Takes the nearer of the face's end and the buffer's end, so a level can run neither into
        // the next face nor past the data.
        const uint8_t* faceEnd = std::min(level + faceDataSize, data + dataSize);
        int levelWidth = size, levelHeight = size;
        for (int mip = 0; mip < mipCount; ++mip)
        {
            const int w = levelWidth, h = levelHeight;
            const int sourceSize = GLTextureLevelSize(format, w, h);
            if (level + sourceSize > faceEnd)
            {
                printf_console("GL: cubemap data ends before face %d, mip level %d\n", face, mip);
                return;
            }
            const uint8_t* pixels = level;
            int bytes = sourceSize;
            if (decompress)
            {
                int rowBytes = 0;
                PrepareTextureConversionBuffer(w, h, format, level, conversion, rowBytes, 0);
                pixels = conversion.data();
                bytes = rowBytes * h;
            }
            // The face targets have consecutive values in the order +X, -X, +Y, -Y, +Z, -Z, so the
            // data must hold its faces in that order.
            const GLenum faceTarget = GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
            if (compressed)
                gl.CompressedTexImage2D(faceTarget, mip, internalFormat, w, h, 0, bytes, pixels);
            else
                gl.TexImage2D(faceTarget, mip, GLint(internalFormat), w, h, 0, target.format, target.type, pixels);
            level += AdvanceMipLevelSize(format, levelWidth, levelHeight);
        }
    }
}

// Sends levels as they are, with no conversion; compressed formats, or caps without 3D textures,
// end the call with nothing uploaded.
void GfxDeviceGL::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                  int depth, int format, int mipCount, uint32_t)
{
    const GLTextureFormat* table = FindGLTextureFormat(format);
    if (!GetGraphicsCaps().has3DTexture || table == nullptr || IsGLCompressedTextureFormat(format) || data == nullptr)
        return;
    BindTextureForUpload(texture, kTexDim3D);
    const GLFunctions& gl = GetGLFunctions();
    mipCount = std::max(mipCount, 1);
    gl.TexParameteri(GL_TEXTURE_3D, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    SetUnpackDefaults(gl);
    const uint8_t* level = data;
    for (int mip = 0; mip < mipCount; ++mip)
    {
        // A level is a stack of depth slices, each the size of a 2D level. Depth halves along with
        // the other sides, so 16x16x4 is followed by 8x8x2 and 4x4x1.
        const size_t bytes = size_t(depth) * size_t(GLTextureLevelSize(format, width, height));
        if (level + bytes > data + dataSize)
            return;
        gl.TexImage3D(GL_TEXTURE_3D, mip, GLint(table->internalFormat), width, height, depth, 0, table->format,
                      table->type, level);
        level += bytes;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        depth = std::max(depth / 2, 1);
    }
}

// GL may hand out a deleted name again. If the mirror still showed the old binding, SetTexture
// would take a new texture with that name as already bound and skip the bind.
void GfxDeviceGL::ResetTextureUnitsBoundTo(GLuint name)
{
    for (DeviceStateGL::TextureUnit& unit : m_State.units)
        if (unit.texture == int(name))
            unit = DeviceStateGL::TextureUnit();
}

// Looks the name up first and drops the map entry last, as the steps between need the name. An id
// without a name returns early, so a second delete does nothing.
void GfxDeviceGL::DeleteTexture(TextureID texture)
{
    const GLuint name = FindGLName(texture);
    if (name == 0)
        return;
    m_State.sparseTextures.erase(texture);
    GetGLFunctions().DeleteTextures(1, &name);
    ResetTextureUnitsBoundTo(name);
    TextureIdMap::Remove(texture);
}

// Returns a default tile size on failure. The old record is erased before the checks, so after a
// failed call tiles for this texture are ignored rather than placed by outdated sizes.
SparseTextureTileSize GfxDeviceGL::CreateSparseTexture(TextureID texture, int width, int height, int format,
                                                       int mipCount, int colorSpace)
{
    SparseTextureTileSize failed;
    m_State.sparseTextures.erase(texture);
    BindTextureForUpload(texture, kTexDim2D);
    if (format == kTexFormatAlpha8)
    {
        ErrorString("Sparse textures on OpenGL can't use Alpha8 format");
        return failed;
    }
    const GLTextureFormat* table = FindGLTextureFormat(format);
    if (table == nullptr || IsGLCompressedTextureFormat(format) || width <= 0 || height <= 0)
    {
        ErrorString("Sparse textures on OpenGL need an uncompressed texture format");
        return failed;
    }
    const GLFunctions& gl = GetGLFunctions();
    const GLenum internalFormat =
        colorSpace == 1 || colorSpace == 2 ? table->srgbInternalFormat : table->internalFormat;
    // These stay 1 if GL writes no answer, and the clamps below turn 0 into 1, so the remainder
    // test cannot divide by zero. With 128-pixel tiles a width of 1024 passes, while 1000 leaves
    // 104 and is refused.
    GLint tileWidth = 1, tileHeight = 1;
    gl.GetInternalformativ(GL_TEXTURE_2D, internalFormat, GL_VIRTUAL_PAGE_SIZE_X_ARB, 1, &tileWidth);
    gl.GetInternalformativ(GL_TEXTURE_2D, internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_ARB, 1, &tileHeight);
    tileWidth = std::max(tileWidth, 1);
    tileHeight = std::max(tileHeight, 1);
    if (width % tileWidth != 0 || height % tileHeight != 0)
    {
        char message[256];
        snprintf(message, sizeof(message),
                 "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; "
                 "trying to create texture of size %ix%i",
                 tileWidth, tileHeight, width, height);
        ErrorString(message);
        return failed;
    }
    mipCount = std::max(mipCount, 1);
    SetUnpackDefaults(gl);
    // Must be set before TexStorage2D, which fixes the storage for good. Storage made this way has
    // no memory behind its pages until they are committed.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SPARSE_ARB, GL_TRUE);
    gl.TexStorage2D(GL_TEXTURE_2D, mipCount, internalFormat, width, height);
    GLint sparseLevels = 1;
    gl.GetTexParameteriv(GL_TEXTURE_2D, GL_NUM_SPARSE_LEVELS_ARB, &sparseLevels);
    // The levels below the tile size are not sparse: the first of them is committed whole.
    if (sparseLevels < mipCount)
        gl.TexPageCommitment(GL_TEXTURE_2D, sparseLevels, 0, 0, 0, std::max(width >> sparseLevels, 1),
                             std::max(height >> sparseLevels, 1), 1, GL_TRUE);
    // UploadSparseTextureTile works from this record alone, so it is written only after the
    // storage has been set up.
    m_State.sparseTextures[texture] =
        SparseTextureGL{width, height, tileWidth, tileHeight, sparseLevels, table->format, table->type};
    SparseTextureTileSize tile;
    tile.width = tileWidth;
    tile.height = tileHeight;
    return tile;
}

// Commits a tile's page and fills it, or releases the page when data is null. Tile coordinates
// count tiles within the given mip level: tileX 3 with 128-pixel tiles starts at pixel 384.
void GfxDeviceGL::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel, const uint8_t* data,
                                          int, int)
{
    auto found = m_State.sparseTextures.find(texture);
    if (found == m_State.sparseTextures.end())
        return;
    const SparseTextureGL& sparse = found->second;
    BindTextureForUpload(texture, kTexDim2D);
    const GLFunctions& gl = GetGLFunctions();
    const int x = tileX * sparse.tileWidth, y = tileY * sparse.tileHeight;
    // Levels from sparseLevels on belong to the part that CreateSparseTexture committed whole, so
    // they are written but not committed or released tile by tile.
    const bool sparseLevel = mipLevel < sparse.sparseLevels;
    if (data == nullptr)
    {
        if (sparseLevel)
            gl.TexPageCommitment(GL_TEXTURE_2D, mipLevel, x, y, 0, sparse.tileWidth, sparse.tileHeight, 1, GL_FALSE);
        return;
    }
    // The page needs memory before the pixels are sent, because GL discards writes to uncommitted
    // pages.
    if (sparseLevel)
        gl.TexPageCommitment(GL_TEXTURE_2D, mipLevel, x, y, 0, sparse.tileWidth, sparse.tileHeight, 1, GL_TRUE);
    // Small levels can be narrower than a tile: a width of 1024 at level 4 is 64 pixels, so a
    // 128-pixel tile uploads only 64.
    const int width = std::min(sparse.tileWidth, std::max(sparse.width >> mipLevel, 1));
    const int height = std::min(sparse.tileHeight, std::max(sparse.height >> mipLevel, 1));
    gl.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, sparse.format, sparse.type, data);
}
