/*
 * Creates a tiled texture on the graphics device and sends it single tiles, without keeping a copy
 * of the pixels. InitTexture has to succeed first: it validates the request, records the
 * description, and takes the tile size from the device. Both upload paths rely on that state, and
 * TileUploadErrorCheck turns them away while m_Initialized is false. Colour uploads are converted
 * to the texture's format if needed and then go through the raw byte upload. Every teardown path
 * ends in DestroyDeviceObject, which clears the flag again.
 */
#include "Runtime/Textures/SparseTexture.h"
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
const int kMaxSparseTextureSize = 16384;
}

SparseTexture::SparseTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

SparseTexture::~SparseTexture() { DestroyDeviceObject(); }

// Reached from the destructor, device unload and main thread cleanup, possibly one after another.
// The flag makes every call after the first do nothing, so the texture ID is not deleted twice.
void SparseTexture::DestroyDeviceObject()
{
    if (m_Initialized)
        DeleteDeviceTexture(m_TexID);
    m_Initialized = false;
}

void SparseTexture::UnloadFromGfxDevice(bool /*forceUnloadAll*/) { DestroyDeviceObject(); }

void SparseTexture::MainThreadCleanup()
{
    DestroyDeviceObject();
    Super::MainThreadCleanup();
}

// All checks run before the first member is written, so a refused request leaves the previous
// description and flag as they were.
bool SparseTexture::InitTexture(int width, int height, int format, int mipCount, bool linear)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Must stay ahead of the platform check below, which uses format as an array index.
    if (!IsValidTextureFormat(format))
    {
        ErrorString("Invalid texture format for SparseTexture");
        return false;
    }
    if (caps.sparseTextures == 0 || !IsGfxDevice())
    {
        ErrorString("Sparse textures are not supported");
        return false;
    }
    if (width < 1 || width > kMaxSparseTextureSize || height < 1 || height > kMaxSparseTextureSize)
    {
        ErrorString("SparseTexture has out of range width / height");
        return false;
    }
    if (!caps.supportsTextureFormat[format])
    {
        ErrorString("SparseTexture format is not supported on this platform");
        return false;
    }
    // A 1024 x 512 texture has 11 levels down to 1 x 1. Passing -1 takes all 11, 0 is raised to 1
    // and 50 is cut to 11.
    const int fullCount = CalculateMipMapCount3D(width, height, 1);
    const int levels = mipCount == -1 ? fullCount : std::clamp(mipCount, 1, fullCount);
    m_Width = width;
    m_Height = height;
    m_MipCount = levels;
    m_Format = format;
    m_Initialized = true;
    m_ColorSpace = linear ? 0 : 1;
    const SparseTextureTileSize tile =
        GetGfxDevice().CreateSparseTexture(m_TexID, width, height, format, levels, GetActiveTextureColorSpace());
    // These replace the defaults of 1 and become the divisors for tile counts and the upper limits
    // for upload sizes.
    m_TileWidth = tile.width;
    m_TileHeight = tile.height;
    RegisterTextureID(m_TexID);
    ApplySettings();
    return true;
}

bool SparseTexture::TileUploadErrorCheck(int tileX, int tileY, int mip) const
{
    // Without device support this fails silently, while the failures below each log an error
    // against this object.
    if (GetGraphicsCaps().sparseTextures == 0 || !IsGfxDevice())
        return false;
    if (!m_Initialized)
    {
        ErrorStringObject("Uploading sparse texture tile before the texture is initialized!", GetInstanceID());
        return false;
    }
    if (mip < 0 || mip >= m_MipCount)
    {
        ErrorStringObject("Invalid mip level for sparse texture tile upload", GetInstanceID());
        return false;
    }
    // Rounds up so that a partly covered tile at the edge counts: 1000 texels with 256-wide tiles
    // give 1255 / 256 = 4, making 0 to 3 the valid indices.
    const int tilesX = (m_Width + m_TileWidth - 1) / m_TileWidth;
    const int tilesY = (m_Height + m_TileHeight - 1) / m_TileHeight;
    if (tileX < 0 || tileX >= tilesX)
    {
        ErrorStringObject("Invalid tile X index for sparse texture tile upload", GetInstanceID());
        return false;
    }
    if (tileY < 0 || tileY >= tilesY)
    {
        ErrorStringObject("Invalid tile Y index for sparse texture tile upload", GetInstanceID());
        return false;
    }
    return true;
}

// Gives the texel size of the data expected for one tile. With a 1024-wide texture and 256-wide
// tiles, mip 1 (512) gives 256, while mip 3 (128) gives 128. The inner max keeps a side that
// shifts down to 0 at 1. The mip must already have passed TileUploadErrorCheck, since shifting by
// a negative count is undefined.
void SparseTexture::GetUploadTileSize(int mip, int& width, int& height) const
{
    width = std::min(std::max(m_Width >> mip, 1), m_TileWidth);
    height = std::min(std::max(m_Height >> mip, 1), m_TileHeight);
}

void SparseTexture::UploadTile(int tileX, int tileY, int mip, const uint8_t* data, int dataSize)
{
    if (!TileUploadErrorCheck(tileX, tileY, mip))
        return;
    int width = 0;
    int height = 0;
    GetUploadTileSize(mip, width, height);
    const int needed = CalculateImageSize(width, height, m_Format);
    // Null data means clearing the tile, so the size test applies only when there are bytes to
    // read.
    if (data != nullptr && dataSize < needed)
    {
        ErrorStringObject("Not enough data passed for sparse texture tile upload", GetInstanceID());
        return;
    }
    GetGfxDevice().UploadSparseTextureTile(m_TexID, tileX, tileY, mip, data, dataSize, needed / height);
}

void SparseTexture::UploadTileColor32(int tileX, int tileY, int mip, const ColorRGBA32* colours, int count)
{
    // Checked here although UploadTile checks again, because the tile size computed below already
    // depends on a valid mip and an initialised texture.
    if (!TileUploadErrorCheck(tileX, tileY, mip))
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Can't upload color data into a compressed sparse texture", GetInstanceID());
        return;
    }
    // Comes after the compressed format test, so a compressed texture's tile can be cleared only
    // through UploadTile.
    if (colours == nullptr)
    {
        UploadTile(tileX, tileY, mip, nullptr, 0);
        return;
    }
    int width = 0;
    int height = 0;
    GetUploadTileSize(mip, width, height);
    // count is in colours, not bytes: a 256 x 256 tile needs at least 65536.
    if (count < width * height)
    {
        ErrorStringObject("Not enough data passed for sparse texture tile upload", GetInstanceID());
        return;
    }
    // The colours already have the texture's layout, so they are passed on without a copy, at 4
    // bytes each.
    if (m_Format == kTexFormatRGBA32)
    {
        UploadTile(tileX, tileY, mip, reinterpret_cast<const uint8_t*>(colours), count * 4);
        return;
    }
    const int rowBytes = RowBytesForFormat(width, m_Format);
    const int size = rowBytes * height;
    // The converted copy lives only until UploadTile returns, so nothing may hold on to this
    // pointer afterwards.
    uint8_t* converted = static_cast<uint8_t*>(KAVRI_MALLOC(kMemTempAlloc, size_t(size)));
    ImageReference destination(width, height, rowBytes, m_Format, converted);
    destination.BlitImage(ImageReference(width, height, width * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(colours)),
                          kImageBlitCopy);
    UploadTile(tileX, tileY, mip, converted, size);
    KAVRI_FREE(kMemTempAlloc, converted);
}

template<class TransferFunction> void SparseTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The fields below are plain values with no object references to remap.
    if (transfer.IsRemapPPtrTransfer())
        return;
    // Neither the tile size nor m_Initialized is stored, so a loaded object knows its description
    // but refuses uploads until InitTexture runs. The strings are the stored field names, and
    // changing one breaks the match with saved data.
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MipCount, "m_MipCount");
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

IMPLEMENT_REGISTER_CLASS(SparseTexture)
IMPLEMENT_OBJECT_SERIALIZE(SparseTexture)
