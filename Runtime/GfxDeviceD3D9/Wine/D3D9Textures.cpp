/*
 * Creates, fills, binds and deletes Direct3D 9 textures, each found by its engine texture ID
 * through a D3D9TextureRecord. An upload first chooses a Direct3D format and an engine layout that
 * describes it in memory, then checks the data size, reuses or recreates the API texture, and
 * locks each level so that WriteLevel can copy or convert the source rows. Sampler settings live
 * in the same record: SetD3D9TextureParams stores them and BindD3D9Texture sends them to the
 * device. A record therefore has to exist, from an upload or a registration, before parameters or
 * binding take effect.
 */
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Textures.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/DeviceHelpers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceD3D9/D3D9ErrorStrings.h"
#include "Runtime/GfxDeviceGLCommon/TextureUploadConversion.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Caps.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Formats.h"

namespace
{
// The layout of an entry whose levels are R16 values written as L8 or A8R8G8B8.
const int kLayoutR16Conversion = -2;
// The source rows already have the texture's format and are copied unconverted. Both special
// layouts are negative, which keeps them apart from the texture formats, numbered from 0.
const int kLayoutCopy = -1;

const char* ErrorText(HRESULT hr) { return GetD3D9ErrorString(uint32_t(hr)); }

bool Supports(int index) { return GetD3D9CapsBlock().formatSupport[index] != 0; }
// The range test comes first because Supports indexes the caps table without one.
bool SupportsTextureFormat(int format) { return format >= 0 && format <= 21 && Supports(format); }

// The engine layout that matches a Direct3D format in memory.
int LayoutOf(D3DFORMAT format)
{
    switch (format)
    {
        case D3DFMT_A8: return kTexFormatAlpha8;
        case D3DFMT_A4R4G4B4: return kTexFormatARGB4444;
        case D3DFMT_R5G6B5: return kTexFormatRGB565;
        // A8R8G8B8 names the channels from the highest bits down, so in little-endian memory the
        // bytes run B, G, R, A. X8R8G8B8 has the same order with the fourth byte ignored, so one
        // layout serves both.
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: return kTexFormatBGRA32;
        default: return kLayoutCopy;
    }
}

D3D9TextureFormatEntry EntryOf(D3DFORMAT format) { return {format, LayoutOf(format)}; }

bool IsCopiedFormat(int format) { return format == kTexFormatARGBFloat || (format >= 15 && format <= 20); }

// Bytes of one level of the source format; 0 for a format without a size here.
int LevelBytes(int format, int width, int height) { return GLTextureLevelSize(format, width, height); }

// Adds up the source bytes of a whole mip chain, halving each dimension down to no less than 1. At
// 4 bytes per pixel, a 4 x 4 image with three levels needs 64 + 16 + 4 = 84 bytes.
int TotalLevelBytes(int format, int width, int height, int depth, int mipCount)
{
    int64_t total = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        total += int64_t(LevelBytes(format, width, height)) * depth;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        depth = std::max(depth / 2, 1);
    }
    // The sum is kept in 64 bits and capped, because a wrapped total could come out small or
    // negative and pass HasEnoughData.
    return total > INT32_MAX ? INT32_MAX : int(total);
}

// Source rows are tightly packed while locked memory has its own pitch, so a single memcpy would
// shear the image. With 12-byte rows and a pitch of 16, row 2 is read at offset 24 and written at
// 32; the padding stays untouched.
void CopyRows(const uint8_t* source, int rowBytes, int rows, uint8_t* destination, int pitch)
{
    for (int row = 0; row < rows; ++row)
        memcpy(destination + size_t(row) * size_t(pitch), source + size_t(row) * size_t(rowBytes), size_t(rowBytes));
}

// R16 values as the entry's format: L16 rows as they are, L8 the high byte, A8R8G8B8 grey.
void WriteR16Level(const uint8_t* source, int width, int height, D3DFORMAT format, uint8_t* destination, int pitch)
{
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = source + size_t(y) * size_t(width) * 2;
        uint8_t* out = destination + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; ++x)
        {
            // The values are little-endian, so the second byte is the high one: 0x12FF lies in
            // memory as FF 12 and becomes 0x12. The low byte is dropped without rounding.
            const uint8_t high = in[x * 2 + 1];
            if (format == D3DFMT_L16)
                memcpy(out + x * 2, in + x * 2, 2);
            else if (format == D3DFMT_L8)
                out[x] = high;
            else
            {
                const uint8_t bgra[4] = {high, high, high, 0xFF};
                memcpy(out + x * 4, bgra, 4);
            }
        }
    }
}

// Writes one level (or 3D slice) of `format` into locked memory of the entry's format.
void WriteLevel(const uint8_t* source, int format, int width, int height, const D3D9TextureFormatEntry& entry,
                bool keepCompressed, int usageMode, uint8_t* destination, int pitch)
{
    // R16 is settled before the general cases, because neither the block copy nor the packed
    // conversion below knows the conversion layout. An L16 texture carries kLayoutCopy, hence the
    // second test.
    if (entry.layout == kLayoutR16Conversion || (format == kTexFormatR16 && entry.format == D3DFMT_L16))
        return WriteR16Level(source, width, height, entry.format, destination, pitch);
    if (keepCompressed)
    {
        // Compressed data is copied by rows of 4 x 4 blocks, 8 bytes a block for DXT1 and 16
        // otherwise. An 8 x 8 DXT1 level is two rows of 16 bytes; a 2 x 2 level still rounds up to
        // one whole block.
        const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
        CopyRows(source, ((width + 3) / 4) * blockBytes, (height + 3) / 4, destination, pitch);
        return;
    }
    if (IsCopiedFormat(format) || entry.layout == kLayoutCopy)
    {
        CopyRows(source, LevelBytes(format, width, 1), height, destination, pitch);
        return;
    }
    std::vector<uint8_t> rgba;
    int rowBytes = 0;
    const uint8_t* packed = source;
    int packedFormat = format;
    // Formats the packed converter cannot read directly are first expanded to RGBA32 in a
    // temporary buffer. The usage mode was handed to that step, so it is cleared to keep it from
    // being applied a second time.
    if (PrepareTextureConversionBuffer(width, height, format, source, rgba, rowBytes, usageMode))
    {
        packed = rgba.data();
        packedFormat = kTexFormatRGBA32;
        usageMode = 0;
    }
    std::vector<uint8_t> converted;
    // Matching layouts need no conversion, but a pending usage mode still forces one, since it
    // changes the pixel values. If the conversion reports failure, the destination is left as it
    // was.
    if (packedFormat == entry.layout && usageMode == 0)
        CopyRows(packed, LevelBytes(packedFormat, width, 1), height, destination, pitch);
    else if (ConvertPackedTextureImage(packed, packedFormat, width, height, entry.layout, usageMode, converted,
                                       rowBytes))
        CopyRows(converted.data(), rowBytes, height, destination, pitch);
}

// The entry of a 2D or cube upload after the shared decision: the uncompressed format of
// decompressed data, 32 bits when the usage mode asks for conversion.
struct UploadPlan
{
    D3D9TextureFormatEntry entry;
    // True when the source blocks go into the texture unchanged; WriteLevel then works in blocks
    // instead of pixels.
    bool keepCompressed;
    int usageMode;
};
UploadPlan PlanUpload(int format, int usageMode, int width, int height)
{
    bool compressed = false, decompress = false;
    CheckTextureFormatNeedsDecompression(GetGraphicsCaps(), format, usageMode, 0, compressed, decompress);
    // Direct3D 9 makes block-compressed textures only in whole blocks: others are decompressed.
    if (compressed && (width % 4 != 0 || height % 4 != 0))
    {
        // Only the top level's size counts: 6 x 8 is decompressed because 6 leaves a remainder of
        // 2, while 8 x 8 stays compressed although its smaller levels do not fill a block.
        compressed = false;
        decompress = true;
    }
    UploadPlan plan;
    // The entry has to agree with the decision above: decompressed data is planned as RGBA32, not
    // under its block format, and a usage mode other than 0 always leads to A8R8G8B8.
    plan.entry = GetD3D9TextureFormatEntry(decompress ? kTexFormatRGBA32 : format, usageMode != 0);
    plan.keepCompressed = compressed;
    plan.usageMode = usageMode;
    return plan;
}

// The texture the ID's record holds when `matches` accepts it (a re-upload of the same shape);
// one it does not accept is released, so that no data is written past it.
template<class Texture, class Matches> Texture* ReusableTexture(TextureID id, Matches&& matches)
{
    D3D9TextureRecord* record = FindD3D9Texture(id);
    if (record == nullptr || record->texture == nullptr)
        return nullptr;
    // The cast is unchecked, so the caller must ask for the kind of texture this ID was created
    // with.
    Texture* texture = static_cast<Texture*>(record->texture);
    if (matches(*texture))
        return texture;
    // Only the API texture goes; the record stays with its sampler settings, and the cleared
    // pointer lets StoreTexture put the replacement into it.
    record->texture->Release();
    record->texture = nullptr;
    return nullptr;
}

// Comparing the top level is enough for the sizes, since the smaller ones follow by halving. The
// level count must match too, because the upload loops lock every level up to their own mip count.
template<class Texture> bool LevelZeroIs(Texture& texture, D3DFORMAT format, UINT width, UINT height, UINT levels)
{
    D3DSURFACE_DESC desc = {};
    return texture.GetLevelDesc(0, &desc) == D3D_OK && desc.Format == format && desc.Width == width &&
           desc.Height == height && texture.GetLevelCount() == levels;
}

// Keeps a newly made texture (null when creation failed) in the ID's record.
void StoreTexture(TextureID id, IDirect3DBaseTexture9* texture)
{
    // An existing record is updated in place so that filter, wrap and anisotropy survive a texture
    // change; registering anew would replace it with a fresh one.
    if (D3D9TextureRecord* record = FindD3D9Texture(id))
        record->texture = texture;
    else
        RegisterD3D9Texture(id, texture);
}

bool HasEnoughData(TextureID texture, int dataSize, int needed)
{
    // Checked before any texture is made or locked, so data that is too short leaves the current
    // texture as it is.
    if (dataSize >= needed)
        return true;
    ErrorString(Format("d3d: texture %i has %i bytes of data, its levels need %i; not uploaded", int(texture), dataSize,
                       needed));
    return false;
}

// Filters 1 and 2 are both linear within a level; they differ only in the mip filter that
// SetD3D9TextureParams chooses.
D3DTEXTUREFILTERTYPE FilterOf(int filter) { return filter == 0 ? D3DTEXF_POINT : D3DTEXF_LINEAR; }
}

// Pairs the Direct3D format to create with the layout WriteLevel must produce for it. A8R8G8B8 is
// the answer whenever conversion is asked for or the device lacks the wanted format, so there is
// always a usable entry.
D3D9TextureFormatEntry GetD3D9TextureFormatEntry(int textureFormat, bool convertTo32Bit)
{
    const D3D9TextureFormatEntry argb32 = EntryOf(D3DFMT_A8R8G8B8);
    if (convertTo32Bit)
        return argb32;
    switch (textureFormat)
    {
        case kTexFormatAlpha8:
            // Without A8 (and without A8L8, which no engine layout describes) alpha goes in ARGB32.
            return Supports(kD3D9FormatSupportA8) ? EntryOf(D3DFMT_A8) : argb32;
        case kTexFormatDXT1:
        case kTexFormatDXT3:
        case kTexFormatDXT5:
            // Without DXT support the 32-bit entry is returned, which fits the decompressed pixels
            // PlanUpload then arranges.
            return GetGraphicsCaps().hasDXTCompression ? EntryOf(GetD3D9TextureFormat(textureFormat)) : argb32;
        // ETC and ATC data is stored as 32-bit pixels: formats without alpha take X8R8G8B8, so
        // that sampling gives opaque alpha, and the one with alpha takes A8R8G8B8.
        case kTexFormatETC_RGB4: return EntryOf(D3DFMT_X8R8G8B8);
        case kTexFormatATC_RGB4: return EntryOf(D3DFMT_X8R8G8B8);
        case kTexFormatATC_RGBA8: return argb32;
        case kTexFormatR16:
            // Falls from full 16-bit precision, to the high byte alone in L8, to that byte
            // repeated as grey in A8R8G8B8. The last two need the conversion layout, because their
            // pixels differ in size from the source.
            if (Supports(kD3D9FormatSupportL16))
                return {D3DFMT_L16, kLayoutCopy};
            if (Supports(kD3D9FormatSupportL8))
                return {D3DFMT_L8, kLayoutR16Conversion};
            return {D3DFMT_A8R8G8B8, kLayoutR16Conversion};
        default: break;
    }
    const D3DFORMAT format = GetD3D9TextureFormat(textureFormat);
    // Both tests are needed: a format may have a Direct3D counterpart that this device does not
    // support.
    if (format != D3DFMT_UNKNOWN && SupportsTextureFormat(textureFormat))
        return EntryOf(format);
    return argb32;
}

D3D9TextureRecord* FindD3D9Texture(TextureID texture)
{
    return static_cast<D3D9TextureRecord*>(TextureIdMap::Find(texture));
}

// Always starts a fresh record, so sampler settings stored earlier for the ID are lost. Uploads
// that should keep them go through StoreTexture.
D3D9TextureRecord* RegisterD3D9Texture(TextureID texture, IDirect3DBaseTexture9* apiTexture)
{
    if (D3D9TextureRecord* old = FindD3D9Texture(texture))
        KAVRI_DELETE(old, kMemGfxDevice);
    D3D9TextureRecord* record = KAVRI_NEW(D3D9TextureRecord, kMemGfxDevice)();
    record->texture = apiTexture;
    TextureIdMap::Update(texture, record);
    return record;
}

void UnregisterD3D9Texture(TextureID texture)
{
    D3D9TextureRecord* record = FindD3D9Texture(texture);
    if (record == nullptr)
        return;
    // The map entry is removed before the record is deleted, so a lookup cannot return a dangling
    // pointer. The API texture is not released here; DeleteD3D9Texture does that first.
    TextureIdMap::Remove(texture);
    KAVRI_DELETE(record, kMemGfxDevice);
}

// Replaces the whole mip chain of a 2D texture, keeping the API texture when format, size and
// level count are unchanged. The colour space plays no part in the stored pixels; it takes effect
// through the sampler's sRGB state in BindD3D9Texture.
void UploadD3D9Texture2D(IDirect3DDevice9& device, TextureID id, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, int usageMode, int colorSpace)
{
    (void)colorSpace;
    if (width <= 0 || height <= 0)
        return;
    const UploadPlan plan = PlanUpload(format, usageMode, width, height);
    // The count is reduced before the size check, so a device without mipmaps asks only for the
    // top level's bytes and ignores the rest of the data.
    if ((GetD3D9CapsBlock().caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) == 0)
        mipCount = 1;
    mipCount = std::max(mipCount, 1);
    if (!HasEnoughData(id, dataSize, TotalLevelBytes(format, width, height, 1, mipCount)))
        return;
    IDirect3DTexture9* texture = ReusableTexture<IDirect3DTexture9>(id, [&](IDirect3DTexture9& existing) {
        return LevelZeroIs(existing, plan.entry.format, UINT(width), UINT(height), UINT(mipCount));
    });
    if (texture == nullptr)
    {
        // Managed textures can be locked directly and survive a device reset, because the runtime
        // keeps a copy in system memory.
        const HRESULT hr = device.CreateTexture(UINT(width), UINT(height), UINT(mipCount), 0, plan.entry.format,
                                                D3DPOOL_MANAGED, &texture, nullptr);
        if (FAILED(hr))
        {
            printf_console("d3d: failed to create 2D texture id=%i w=%i h=%i mips=%i d3dfmt=%i [%s]\n", int(id), width,
                           height, mipCount, int(plan.entry.format), ErrorText(hr));
            texture = nullptr;
        }
        // Stored even when creation failed: the ID then has a record without a texture, which can
        // still take sampler settings and a later upload.
        StoreTexture(id, texture);
    }
    if (texture == nullptr)
        return;
    for (int level = 0; level < mipCount; ++level)
    {
        D3DLOCKED_RECT locked;
        const HRESULT hr = texture->LockRect(UINT(level), &locked, nullptr, 0);
        if (FAILED(hr))
        {
            printf_console("d3d: failed to lock level %i of texture %i [%s]\n", level, int(id), ErrorText(hr));
            return;
        }
        WriteLevel(data, format, width, height, plan.entry, plan.keepCompressed, plan.usageMode,
                   static_cast<uint8_t*>(locked.pBits), locked.Pitch);
        texture->UnlockRect(UINT(level));
        // Moves past this level in the source and shrinks width and height for the next one, so it
        // has to come after WriteLevel has used the current size.
        data += AdvanceMipLevelSize(format, width, height);
    }
}

void UploadD3D9TextureSubData2D(IDirect3DDevice9&, TextureID id, const uint8_t* data, int dataSize, int mipLevel, int x,
                                int y, int width, int height, int format)
{
    // Without mipmap support the upload created only level 0, so updates of other levels are
    // quietly ignored.
    if (mipLevel != 0 && (GetD3D9CapsBlock().caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) == 0)
        return;
    D3D9TextureRecord* record = FindD3D9Texture(id);
    if (record == nullptr || record->texture == nullptr || width <= 0 || height <= 0)
        return;
    IDirect3DTexture9* texture = static_cast<IDirect3DTexture9*>(record->texture);
    D3DSURFACE_DESC desc = {};
    // The signs are tested before the unsigned comparisons. On a level 64 wide, x = 60 with width
    // 8 ends at 68 and is rejected, while width 4 ends exactly at 64 and passes.
    if (FAILED(texture->GetLevelDesc(UINT(mipLevel), &desc)) || x < 0 || y < 0 || UINT(x + width) > desc.Width ||
        UINT(y + height) > desc.Height)
    {
        ErrorString(Format("d3d: sub-rectangle (%i, %i, %i, %i) lies outside level %i of texture %i", x, y, width,
                           height, mipLevel, int(id)));
        return;
    }
    if (!HasEnoughData(id, dataSize, LevelBytes(format, width, height)))
        return;
    // Built from the format the texture really has, which may differ from the source format when
    // the upload had to fall back to another one.
    const D3D9TextureFormatEntry entry = EntryOf(desc.Format);
    // Right and bottom are exclusive. Locking with the rectangle makes pBits point at its first
    // pixel, so WriteLevel needs no offset, but the pitch is still that of the whole level.
    const RECT rect = {x, y, x + width, y + height};
    D3DLOCKED_RECT locked;
    const HRESULT hr = texture->LockRect(UINT(mipLevel), &locked, &rect, 0);
    if (FAILED(hr))
    {
        printf_console("d3d: failed to lock sub level %i of texture %i [%s]\n", mipLevel, int(id), ErrorText(hr));
        return;
    }
    WriteLevel(data, format, width, height, entry, false, 0, static_cast<uint8_t*>(locked.pBits), locked.Pitch);
    texture->UnlockRect(UINT(mipLevel));
}

// Fills the six faces, each with its own mip chain, from blocks that start faceDataSize bytes
// apart. Face numbers follow Direct3D's order: +X, -X, +Y, -Y, +Z, -Z.
void UploadD3D9TextureCube(IDirect3DDevice9& device, TextureID id, const uint8_t* data, int dataSize, int faceDataSize,
                           int size, int format, int mipCount)
{
    if (size <= 0)
        return;
    const UploadPlan plan = PlanUpload(format, 0, size, size);
    if ((GetD3D9CapsBlock().caps.TextureCaps & D3DPTEXTURECAPS_MIPCUBEMAP) == 0)
        mipCount = 1;
    mipCount = std::max(mipCount, 1);
    const int faceBytes = TotalLevelBytes(format, size, size, 1, mipCount);
    // The last face needs only its levels, not the padding behind them: with 84 bytes of levels
    // and a stride of 100, 5 * 100 + 84 = 584 bytes are enough.
    if (faceDataSize < faceBytes || !HasEnoughData(id, dataSize, faceDataSize * 5 + faceBytes))
        return;
    IDirect3DCubeTexture9* texture = ReusableTexture<IDirect3DCubeTexture9>(id, [&](IDirect3DCubeTexture9& existing) {
        return LevelZeroIs(existing, plan.entry.format, UINT(size), UINT(size), UINT(mipCount));
    });
    if (texture == nullptr)
    {
        const HRESULT hr = device.CreateCubeTexture(UINT(size), UINT(mipCount), 0, plan.entry.format, D3DPOOL_MANAGED,
                                                    &texture, nullptr);
        if (FAILED(hr))
        {
            printf_console("d3d: failed to create cubemap id=%i size=%i mips=%i d3dfmt=%i [%s]\n", int(id), size,
                           mipCount, int(plan.entry.format), ErrorText(hr));
            texture = nullptr;
        }
        StoreTexture(id, texture);
    }
    if (texture == nullptr)
        return;
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t* source = data + size_t(face) * size_t(faceDataSize);
        // Reset for each face, because advancing through the levels shrinks both values.
        int levelSize = size, levelHeight = size;
        for (int level = 0; level < mipCount; ++level)
        {
            D3DLOCKED_RECT locked;
            const HRESULT hr = texture->LockRect(D3DCUBEMAP_FACES(face), UINT(level), &locked, nullptr, 0);
            if (FAILED(hr))
            {
                printf_console("d3d: failed to lock level %i of face %i of cubemap %i [%s]\n", level, face, int(id),
                               ErrorText(hr));
                return;
            }
            WriteLevel(source, format, levelSize, levelHeight, plan.entry, plan.keepCompressed, 0,
                       static_cast<uint8_t*>(locked.pBits), locked.Pitch);
            texture->UnlockRect(D3DCUBEMAP_FACES(face), UINT(level));
            source += AdvanceMipLevelSize(format, levelSize, levelHeight);
        }
    }
}

void UploadD3D9Texture3D(IDirect3DDevice9& device, TextureID id, const uint8_t* data, int dataSize, int width,
                         int height, int depth, int format, int mipCount)
{
    if (!GetGraphicsCaps().has3DTexture || width <= 0 || height <= 0 || depth <= 0)
        return;
    mipCount = std::max(mipCount, 1);
    if (!HasEnoughData(id, dataSize, TotalLevelBytes(format, width, height, depth, mipCount)))
        return;
    D3D9TextureFormatEntry entry = GetD3D9TextureFormatEntry(format, false);
    // R16 volumes do not use L16: they become L8 or grey A8R8G8B8, both written through the
    // conversion layout.
    if (format == kTexFormatR16)
        entry = {Supports(kD3D9FormatSupportL16) || !Supports(kD3D9FormatSupportL8) ? D3DFMT_A8R8G8B8 : D3DFMT_L8,
                 kLayoutR16Conversion};
    IDirect3DVolumeTexture9* texture =
        ReusableTexture<IDirect3DVolumeTexture9>(id, [&](IDirect3DVolumeTexture9& existing) {
            // Volumes have their own descriptor with a depth, so the comparison is written out
            // here instead of using LevelZeroIs.
            D3DVOLUME_DESC desc = {};
            return existing.GetLevelDesc(0, &desc) == D3D_OK && desc.Format == entry.format &&
                   desc.Width == UINT(width) && desc.Height == UINT(height) && desc.Depth == UINT(depth) &&
                   existing.GetLevelCount() == UINT(mipCount);
        });
    if (texture == nullptr)
    {
        const HRESULT hr = device.CreateVolumeTexture(UINT(width), UINT(height), UINT(depth), UINT(mipCount), 0,
                                                      entry.format, D3DPOOL_MANAGED, &texture, nullptr);
        if (FAILED(hr))
        {
            printf_console("d3d: failed to create 3D texture id=%i w=%i h=%i d=%i mips=%i d3dfmt=%i [%s]\n", int(id),
                           width, height, depth, mipCount, int(entry.format), ErrorText(hr));
            texture = nullptr;
        }
        StoreTexture(id, texture);
    }
    if (texture == nullptr)
        return;
    for (int level = 0; level < mipCount; ++level)
    {
        D3DLOCKED_BOX locked;
        const HRESULT hr = texture->LockBox(UINT(level), &locked, nullptr, 0);
        if (FAILED(hr))
        {
            printf_console("d3d: failed to lock level %i of 3D texture %i [%s]\n", level, int(id), ErrorText(hr));
            return;
        }
        // Source slices follow each other without gaps, while locked slices lie SlicePitch bytes
        // apart. Depth halves with each level, so a volume 4 deep supplies 4, then 2, then 1
        // slices.
        for (int slice = 0; slice < depth; ++slice)
        {
            WriteLevel(data, format, width, height, entry, false, 0,
                       static_cast<uint8_t*>(locked.pBits) + size_t(slice) * size_t(locked.SlicePitch),
                       locked.RowPitch);
            data += LevelBytes(format, width, height);
        }
        texture->UnlockBox(UINT(level));
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        depth = std::max(depth / 2, 1);
    }
}

// Returns false only for an ID without a record; a record whose texture is null still binds, and
// clears the sampler's texture. All sampler states are sent each time, because in Direct3D 9 they
// belong to the sampler and would otherwise remain from the texture bound before.
bool BindD3D9Texture(IDirect3DDevice9& device, DWORD sampler, TextureID id)
{
    const D3D9TextureRecord* record = FindD3D9Texture(id);
    if (record == nullptr)
        return false;
    device.SetTexture(sampler, record->texture);
    device.SetSamplerState(sampler, D3DSAMP_ADDRESSU, record->address);
    device.SetSamplerState(sampler, D3DSAMP_ADDRESSV, record->address);
    device.SetSamplerState(sampler, D3DSAMP_ADDRESSW, record->address);
    device.SetSamplerState(sampler, D3DSAMP_MINFILTER, record->minFilter);
    device.SetSamplerState(sampler, D3DSAMP_MAGFILTER, record->magFilter);
    device.SetSamplerState(sampler, D3DSAMP_MIPFILTER, record->mipFilter);
    device.SetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, record->anisotropy);
    device.SetSamplerState(sampler, D3DSAMP_SRGBTEXTURE, DWORD(record->srgb));
    return true;
}

// Only records the settings; the device sees them at the next BindD3D9Texture. An ID without a
// record is ignored.
void SetD3D9TextureParams(TextureID id, TextureDimension dimension, int filter, int wrap, int anisoLevel,
                          bool hasMipMap, int colorSpace)
{
    D3D9TextureRecord* record = FindD3D9Texture(id);
    if (record == nullptr)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Held between 1 and the device's limit: with a limit of 16, a request for 32 gives 16 and a
    // request for 0 gives 1. Volume textures always get 1.
    const int anisotropy =
        caps.hasAnisoFilter && dimension != kTexDim3D ? std::max(1, std::min(caps.maxAnisoLevel, anisoLevel)) : 1;
    // Blending between levels needs more than one level, so filter 2 drops to 1, which makes the
    // mip filter point.
    if (filter == 2 && !hasMipMap)
        filter = 1;
    record->address = wrap == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    record->minFilter = record->magFilter = FilterOf(filter);
    if (anisotropy > 1)
    {
        // Anisotropy above 1 replaces the minification filter even when point filtering was asked
        // for; magnification follows only where the device can do it.
        record->minFilter = D3DTEXF_ANISOTROPIC;
        if (GetD3D9CapsBlock().caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC)
            record->magFilter = D3DTEXF_ANISOTROPIC;
    }
    record->mipFilter = filter == 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    record->anisotropy = DWORD(anisotropy);
    record->srgb = colorSpace == 1 || colorSpace == 2;
}

void DeleteD3D9Texture(TextureID id)
{
    D3D9TextureRecord* record = FindD3D9Texture(id);
    if (record == nullptr)
        return;
    // The record holds the pointer to the API texture, so the release has to come before the
    // record is deleted.
    if (record->texture != nullptr)
        record->texture->Release();
    UnregisterD3D9Texture(id);
}
