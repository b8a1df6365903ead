// Texture names, binding and uploads of the OpenGL ES device. Formats the device cannot sample
// as they are are converted (channel order) or decompressed (DXT) on the CPU first.
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GLESTextureFormats.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLCommon/TextureUploadConversion.h"

namespace
{
// Converts w x h pixels of an uncompressed source layout into the upload layout (ARGB to RGBA,
// BGR to RGB, ARGB4444 to RGBA4444, float ARGB to bytes, BGRA to RGBA).
void ConvertPixels(int source, int upload, const uint8_t* in, uint8_t* out, int pixels)
{
    // The format pair is tested per pixel, and a pair without a branch writes nothing to the
    // output. The two buffers must not overlap: the first channel written would overwrite one that
    // is still to be read.
    for (int i = 0; i < pixels; ++i)
    {
        if (source == kTexFormatARGB32 && upload == kTexFormatRGBA32)
        {
            const uint8_t* p = in + i * 4;
            uint8_t* q = out + i * 4;
            // Moves alpha from first to last: bytes 255, 10, 20, 30 become 10, 20, 30, 255.
            q[0] = p[1], q[1] = p[2], q[2] = p[3], q[3] = p[0];
        }
        else if (source == kTexFormatBGR24 && upload == kTexFormatRGB24)
        {
            const uint8_t* p = in + i * 3;
            uint8_t* q = out + i * 3;
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
        else if (source == kTexFormatBGRA32 && upload == kTexFormatRGBA32)
        {
            const uint8_t* p = in + i * 4;
            uint8_t* q = out + i * 4;
            q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = p[3];
        }
        else if (source == kTexFormatARGB4444 && upload == kTexFormatRGBA4444)
        {
            uint16_t value;
            // Copying through memcpy avoids a misaligned 16-bit read, since the source is a plain
            // byte pointer.
            memcpy(&value, in + i * 2, 2);
            // Rotates the 16 bits left by four so the top alpha nibble ends up lowest: 0xF123
            // becomes 0x123F.
            value = uint16_t((value << 4) | (value >> 12));
            memcpy(out + i * 2, &value, 2);
        }
        else if (source == kTexFormatARGBFloat && upload == kTexFormatRGBA32)
        {
            float p[4];
            memcpy(p, in + i * 16, 16);
            const float rgba[4] = {p[1], p[2], p[3], p[0]};
            // Clamping comes first because converting an out-of-range float to uint8_t is
            // undefined. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
            for (int c = 0; c < 4; ++c)
                out[i * 4 + c] = uint8_t(std::clamp(rgba[c], 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
}
}

// The GL name is stored in the map directly as a pointer-sized value, not as a pointer to
// anything. A stored 0 would look like a missing entry, which works because glGenTextures does not
// hand out 0.
GLuint GfxDeviceGLES::GetOrCreateTextureName(TextureID texture)
{
    if (void* found = TextureIdMap::Find(texture))
        return GLuint(reinterpret_cast<uintptr_t>(found));
    GLuint name = 0;
    GetGLESFunctions().GenTextures(1, &name);
    TextureIdMap::Update(texture, reinterpret_cast<void*>(uintptr_t(name)));
    return name;
}

// Binds through a cache in m_State so that repeated binds cost no GL call. Binds that bypass this
// method leave the cache out of date, and a later bind could then be skipped wrongly.
void GfxDeviceGLES::BindTexture(int unit, GLenum target, GLuint name)
{
    if (unit < 0 || unit >= 32)
        return;
    KAVRI_GLES_CALLS;
    // The unit is made active even when the texture is already bound there, because callers go on
    // to issue glTexParameter and glTexImage calls, which act on the active unit.
    if (m_State.activeUnit != unit)
    {
        gles.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
        m_State.activeUnit = unit;
    }
    // The target is compared as well as the name, since a unit has a separate binding for each
    // target. Entries at or beyond unitsInUse are not trusted and lead to a real bind.
    if (unit < m_State.unitsInUse && m_State.unitTexture[unit] == name && m_State.unitTarget[unit] == target)
        return;
    if (unit >= m_State.unitsInUse)
        m_State.unitsInUse = unit + 1;
    gles.BindTexture(target, name);
    m_State.unitTexture[unit] = name;
    m_State.unitTarget[unit] = target;
}

namespace
{
GLenum TextureTargetOf(TextureDimension dim)
{
    switch (dim)
    {
        case kTexDim2D: return GL_TEXTURE_2D;
        case kTexDim3D: return kGLES_TEXTURE_3D;
        case kTexDimCube: return GL_TEXTURE_CUBE_MAP;
        default: return 0;
    }
}
}

void GfxDeviceGLES::SetTexture(int, int unit, int, TextureID texture, TextureDimension dim, float)
{
    // Looks the name up without creating one. An ID with no entry gives name 0, so the unit gets
    // GL's default texture instead of a newly made empty one.
    const GLuint name = GLuint(reinterpret_cast<uintptr_t>(TextureIdMap::Find(texture)));
    BindTexture(unit, TextureTargetOf(dim), name);
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                     bool hasMipMap, int)
{
    const GLenum target = TextureTargetOf(dim);
    // Parameters belong to the texture object bound to the target, so the texture is bound first.
    // This replaces whatever unit 0 held, but the cache records it, so a later SetTexture on unit
    // 0 binds again.
    BindTexture(0, target, GetOrCreateTextureName(texture));
    KAVRI_GLES_CALLS;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The anisotropy parameter is an extension enum that raises a GL error where it is unknown,
    // hence the cap check. The requested level is limited to the device maximum.
    if (caps.hasAnisoFilter)
        gles.TexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisoLevel, caps.maxAnisoLevel));
    const GLint wrapMode = wrap == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gles.TexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    gles.TexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    if (!hasMipMap && filter == 2)
        filter = 1;
    const GLint magFilter = filter == 0 ? GL_NEAREST : GL_LINEAR;
    gles.TexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    static const GLint kMipFilters[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    // A mipmap filter on a texture without its mip chain makes it incomplete, and it would sample
    // as black, so the plain filter is used then. With mipmaps, filter 1 picks the nearest level
    // and 2 blends between two; the clamp keeps the array index in range.
    gles.TexParameteri(target, GL_TEXTURE_MIN_FILTER, hasMipMap ? kMipFilters[std::clamp(filter, 0, 2)] : magFilter);
}

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    // Labels are a debugging aid, so a missing extension or a null name is silently ignored.
    if (!GetGraphicsCapsGLES().hasDebugLabel || !name)
        return;
    const GLuint api = GLuint(reinterpret_cast<uintptr_t>(TextureIdMap::Find(texture)));
    // A length of 0 tells the extension that the label is null-terminated.
    GetGLESExtFunctions().LabelObject(GL_TEXTURE, api, 0, name);
}

namespace
{
// The formats the device's own decoder (DXT) does not know go to the texture layer's decoders.
bool DecompressWithTextureLayerGLES(int format, int width, int height, const uint8_t* pixels,
                                    std::vector<uint8_t>& buffer)
{
    // The decoder is an optional hook; without one the caller gets false and fills the level
    // itself.
    const auto decompress = GetGfxDeviceHooks().decompressTextureLevel;
    if (decompress == nullptr)
        return false;
    // Sized before the call because the decoder writes through a raw pointer and cannot grow the
    // vector. The output is four bytes per pixel, and the zeros also clear what an earlier level
    // left behind.
    buffer.assign(size_t(width) * size_t(height) * 4, 0);
    return decompress(format, width, height, pixels, buffer.data());
}
}

// Uploads the whole mip chain of one image: a 2D texture, one cube face or a volume. The caller
// must have bound the texture and set the unpack alignment. Returns the number of source bytes the
// levels span, counted in the source format even when data is null.
int GfxDeviceGLES::UploadTextureFace(GLenum target, TextureDimension dim, int format, const uint8_t* data, int width,
                                     int height, int depth, int mipCount, bool srgb)
{
    KAVRI_GLES_CALLS;
    const int upload = GetGLESUploadFormat(format);
    // Asked once before the loop rather than per level, because each true answer prints a warning.
    const bool decompress = TextureFormatNeedsDecompressionGLES(format);
    // Derived from the upload format, not the source format, so that the GL enums describe the
    // pixels after conversion.
    const GLenum internal = GetGLESInternalFormat(upload, srgb);
    const GLenum external = GetGLESExternalFormat(internal);
    const GLenum pixelFormat = GetGLESFormat(internal);
    const GLenum pixelType = GetGLESFormatType(internal);
    std::vector<uint8_t> buffer;
    int offset = 0;
    for (int level = 0; level < std::max(mipCount, 1); ++level)
    {
        // Each dimension halves per level but stops at 1: a 16 x 4 image has levels 16 x 4, 8 x 2,
        // 4 x 1, 2 x 1 and 1 x 1.
        const int w = std::max(1, width >> level), h = std::max(1, height >> level), d = std::max(1, depth >> level);
        const int sourceSize = GLESTextureLevelSize(format, w, h) * d;
        // Null data stays null on every level, so the plain glTexImage calls allocate storage
        // without filling it.
        const uint8_t* pixels = data ? data + offset : nullptr;
        if (pixels && decompress)
        {
            int rowBytes = 0;
            // The shared converter is tried first, and only if it refuses is the hook asked. The
            // short circuit matters, since both write into the same buffer.
            if (!PrepareTextureConversionBuffer(w, h, format, pixels, buffer, rowBytes, 0) &&
                !DecompressWithTextureLayerGLES(format, w, h, pixels, buffer))
            {
                printf_console("OpenGL ES: texture format %d cannot be decompressed on this device; level %d left "
                               "empty\n",
                               format, level);
                // A level that cannot be decoded is still uploaded, as transparent black, so the
                // chain has no missing level that would make the texture incomplete.
                buffer.assign(size_t(w) * size_t(h) * 4, 0);
            }
            pixels = buffer.data();
        }
        else if (pixels && upload != format)
        {
            // The buffer is shared by all levels. That works because GL copies client memory
            // before the upload call returns, so the next level can overwrite it.
            buffer.resize(size_t(GLESTextureLevelSize(upload, w, h)) * size_t(d));
            ConvertPixels(format, upload, pixels, buffer.data(), w * h * d);
            pixels = buffer.data();
        }
        // The byte count is computed from the internal format, and GL rejects the call if it does
        // not match the block layout exactly.
        if (IsCompressedGLESFormat(internal))
            gles.CompressedTexImage2D(target, level, internal, w, h, 0,
                                      GLESTextureLevelSize(GLESFormatToTextureFormat(internal), w, h), pixels);
        else if (dim == kTexDim3D && gles.TexImage3D)
            gles.TexImage3D(target, level, GLint(external), w, h, d, 0, pixelFormat, pixelType, pixels);
        else
            gles.TexImage2D(target, level, GLint(external), w, h, 0, pixelFormat, pixelType, pixels);
        // Advances by the source size, not by the converted size, since the levels lie back to
        // back in the caller's format. An 8 x 8 ETC image with four levels steps 32, 8, 8 and 8
        // bytes, 56 in all.
        offset += sourceSize;
    }
    return offset;
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int, int width,
                                    int height, int format, int mipCount, uint32_t, int, int colorSpace)
{
    const GLenum target = dim == kTexDim3D ? kGLES_TEXTURE_3D : GL_TEXTURE_2D;
    BindTexture(0, target, GetOrCreateTextureName(texture));
    // Rows are tightly packed. With GL's default alignment of 4, an RGB24 row of 3 pixels would be
    // read as 12 bytes instead of 9 and the image would skew.
    GetGLESFunctions().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadTextureFace(target, dim == kTexDim3D ? kTexDim3D : kTexDim2D, format, data, width, height, 1, mipCount,
                      colorSpace == 1 || colorSpace == 2);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, int, int faceDataSize, int size,
                                      int format, int mipCount, uint32_t, int colorSpace)
{
    BindTexture(0, GL_TEXTURE_CUBE_MAP, GetOrCreateTextureName(texture));
    GetGLESFunctions().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The six face targets are consecutive enums starting at positive X, so the data must hold the
    // faces in that order. Each face carries its own mip chain, and faceDataSize is the distance
    // from one chain to the next.
    for (int face = 0; face < 6; ++face)
        UploadTextureFace(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), kTexDimCube, format,
                          data ? data + face * faceDataSize : nullptr, size, size, 1, mipCount,
                          colorSpace == 1 || colorSpace == 2);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, int, int width, int height, int depth,
                                    int format, int mipCount, uint32_t)
{
    // Both the cap and the entry point are checked, and this happens before a name is created, so
    // an unsupported texture leaves no entry in the map.
    if (!GetGraphicsCaps().has3DTexture || !GetGLESFunctions().TexImage3D)
    {
        printf_console("OpenGL ES: 3D textures are not supported by this device\n");
        return;
    }
    BindTexture(0, kGLES_TEXTURE_3D, GetOrCreateTextureName(texture));
    GetGLESFunctions().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadTextureFace(kGLES_TEXTURE_3D, kTexDim3D, format, data, width, height, depth, mipCount, false);
}

// Replaces a rectangle of one existing mip level. The format must lead to the same internal format
// as the first upload, because glTexSubImage does not reallocate storage.
void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int, int mipLevel, int x, int y,
                                           int width, int height, int format, int colorSpace)
{
    KAVRI_GLES_CALLS;
    const int upload = GetGLESUploadFormat(format);
    const GLenum internal = GetGLESInternalFormat(upload, colorSpace == 1 || colorSpace == 2);
    BindTexture(0, GL_TEXTURE_2D, GetOrCreateTextureName(texture));
    gles.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> buffer;
    const uint8_t* pixels = data;
    if (upload != format)
    {
        // Tests the source format, since the upload format is already the uncompressed RGBA32
        // here. Channel-order changes such as ARGB32 pass on to the conversion below.
        if (IsCompressedGLESFormat(GetGLESInternalFormat(format, false)))
        {
            // Updating part of a block-compressed texture the device had to decompress is not possible.
            printf_console("OpenGL ES: a compressed texture this device decompresses cannot be updated in part\n");
            return;
        }
        // Source and converted data cover just the rectangle, packed without row gaps, so the size
        // follows from its width and height and not from the texture's.
        buffer.resize(size_t(GLESTextureLevelSize(upload, width, height)));
        ConvertPixels(format, upload, data, buffer.data(), width * height);
        pixels = buffer.data();
    }
    if (IsCompressedGLESFormat(internal))
        gles.CompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, internal,
                                     GLESTextureLevelSize(GLESFormatToTextureFormat(internal), width, height), pixels);
    else
        gles.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GetGLESFormat(internal),
                           GetGLESFormatType(internal), pixels);
}

// Deletes the GL name and clears each trace of it: first the binding cache, then the map entry. An
// ID without an entry is ignored, so a second delete does nothing.
void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    void* found = TextureIdMap::Find(texture);
    if (!found)
        return;
    KAVRI_GLES_CALLS;
    const GLuint name = GLuint(reinterpret_cast<uintptr_t>(found));
    gles.DeleteTextures(1, &name);
    // Some drivers hand a deleted name out again at once while it is still in use by the GPU:
    // taking one more name keeps the next texture off it.
    if (GetGraphicsCapsGLES().recreateDeletedTextureNames)
    {
        GLuint unused = 0;
        gles.GenTextures(1, &unused);
    }
    const int units = std::min(GetGraphicsCaps().maxTexUnits, 32);
    // GL may give the same name to a later texture. If the cache still held it, BindTexture would
    // take the new texture for already bound and skip the call. The value -1 stands for a name
    // that is not expected to occur, so the next bind on that unit goes through.
    for (int unit = 0; unit < units; ++unit)
        if (m_State.unitTexture[unit] == name)
        {
            m_State.unitTexture[unit] = GLuint(-1);
            m_State.unitTarget[unit] = 0;
        }
    // From here on the ID counts as unknown, and a later upload to it generates a new name.
    TextureIdMap::Remove(texture);
}
