/*
 * Keeps a volume's pixels in main memory and mirrors them to the graphics device. InitTexture or a
 * reading Transfer allocates the buffer, SetPixels changes it, and Apply optionally rebuilds the
 * lower levels before uploading. The buffer stays after an upload, so the device copy can be
 * dropped and made again from it. m_Uploaded records whether a device texture exists and guards
 * each deletion; replacing the buffer deletes that texture, so the next upload starts afresh.
 * Pixel access needs a buffer, and edits stay invisible to the device until an upload.
 */
#include "Runtime/Textures/Texture3D.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/ImagePixels.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
const int kMaxTexture3DSize = 1024;
const TransferMetaFlags kVolumeSizeFlags = TransferMetaFlags(16);

// The first factor is widened so that the whole product is 64-bit: 1024 x 1024 x 1024 pixels of 4
// bytes are 4294967296 bytes, too many for an int. Each side stops at 1 on its own.
int64_t VolumeLevelBytes(int width, int height, int depth, int format, int level)
{
    return int64_t(std::max(width >> level, 1)) * std::max(height >> level, 1) * std::max(depth >> level, 1) *
           BytesPerPixelForFormat(format);
}
} // namespace

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

// MainThreadCleanup clears m_Uploaded, so a texture already cleaned up is not deleted twice.
Texture3D::~Texture3D()
{
    FreeData();
    if (m_Uploaded)
        DeleteDeviceTexture(m_TexID);
}

void Texture3D::FreeData()
{
    if (m_Data != nullptr)
        KAVRI_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
}

int Texture3D::CountMipmaps() const { return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1; }

// Adds up the levels before mip. For 8 x 4 x 2 at 4 bytes per pixel, level 0 takes 256 bytes and
// level 1 (4 x 2 x 1) takes 32, so level 2 starts at 288. The mip is not checked; callers do that.
uint8_t* Texture3D::GetLevelData(int mip) const
{
    int64_t offset = 0;
    for (int level = 0; level < mip; ++level)
        offset += VolumeLevelBytes(m_Width, m_Height, m_Depth, m_Format, level);
    return m_Data + offset;
}

// All checks come before the first assignment, so a refused call leaves the existing volume and
// its device texture untouched.
bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipmaps)
{
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height) || !IsPowerOfTwoSize(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (format >= kTexFormatDXT1 || !IsValidTextureFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    // The unsigned casts make a negative size huge, so one comparison rejects both ends.
    if (uint32_t(width) > kMaxTexture3DSize || uint32_t(height) > kMaxTexture3DSize ||
        uint32_t(depth) > kMaxTexture3DSize)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipmaps;
    int64_t dataSize = 0;
    // CountMipmaps reads the size and mipmap members, which is why they are set before this loop.
    for (int level = 0; level < CountMipmaps(); ++level)
        dataSize += VolumeLevelBytes(width, height, depth, format, level);
    // One extra pixel is allocated but not counted in m_DataSize. A 4 x 4 x 4 volume with mipmaps
    // at 4 bytes has 64 + 8 + 1 pixels, so m_DataSize is 292 and the allocation 296.
    const size_t bytes = size_t(dataSize) + size_t(BytesPerPixelForFormat(format));
    uint8_t* data = static_cast<uint8_t*>(KAVRI_MALLOC_ALIGNED(kMemTexture, bytes, 32));
    memset(data, 0xCD, bytes);
    FreeData();
    // The old device texture has the old size and format, so it goes together with the old pixels.
    if (m_Uploaded)
    {
        DeleteDeviceTexture(m_TexID);
        m_Uploaded = false;
    }
    m_Data = data;
    m_DataSize = uint32_t(dataSize);
    SetTexelSize(1.0f / float(width), 1.0f / float(height));
    return true;
}

// A null array counts as nothing to read and succeeds even without data.
bool Texture3D::GetPixels(ColorRGBAf* colours, int mip) const
{
    if (colours == nullptr)
        return true;
    if (m_Data == nullptr)
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return false;
    }
    if (mip < 0 || mip >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    const int width = std::max(m_Width >> mip, 1);
    // Row y of slice z is row y + h * z of the stacked image: with slices 4 rows high, row 1 of
    // slice 1 is row 5.
    const int height = std::max(m_Height >> mip, 1) * std::max(m_Depth >> mip, 1);
    return GetImagePixels(GetLevelData(mip), width, height, m_Format, 0, 0, width, height, colours);
}

void Texture3D::SetPixels(const ColorRGBAf* colours, int count, int mip)
{
    if (colours == nullptr || count == 0)
        return;
    if (m_Data == nullptr)
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return;
    }
    if (mip < 0 || mip >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    const int width = std::max(m_Width >> mip, 1);
    const int height = std::max(m_Height >> mip, 1) * std::max(m_Depth >> mip, 1);
    SetImagePixels(GetLevelData(mip), width, height, m_Format, 0, 0, width, height, count, colours);
}

// Overwrites whatever SetPixels put into the lower levels; to keep those, call Apply with false.
void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
        return;
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

// Gives the first slice of the top level, which lies at the start of the buffer, scaled to the
// size of the caller's image. The image index is ignored.
bool Texture3D::ExtractImage(ImageReference& image, int /*imageIndex*/) const
{
    if (m_Data == nullptr)
        return false;
    const ImageReference slice(m_Width, m_Height, RowBytesForFormat(m_Width, m_Format), m_Format, m_Data);
    image.BlitImage(slice, kImageBlitBilinear);
    return true;
}

// Does nothing without a device, 3D texture support or pixels, and m_Uploaded then keeps its
// value.
void Texture3D::UploadTexture(bool reupload)
{
    if (!IsGfxDevice() || !GetGraphicsCaps().has3DTexture || m_Data == nullptr)
        return;
    // A first upload and a forced one pass the same flags; a later Apply on an existing device
    // texture passes 0.
    const uint32_t flags = (reupload || !m_Uploaded) ? 2u : 0u;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture3D(m_TexID, m_Data, int(m_DataSize), m_Width, m_Height, m_Depth, m_Format, CountMipmaps(),
                           flags);
    RegisterTextureID(m_TexID);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
}

void Texture3D::UploadToGfxDevice() { UploadTexture(true); }

// The pixels in m_Data are kept, so UploadToGfxDevice can recreate the texture from them.
void Texture3D::UnloadFromGfxDevice(bool /*forceUnloadAll*/)
{
    if (m_Uploaded)
        DeleteDeviceTexture(m_TexID);
    m_Uploaded = false;
}

void Texture3D::MainThreadCleanup()
{
    UnloadFromGfxDevice(true);
    Super::MainThreadCleanup();
}

void Texture3D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((int(mode) != 0 && int(mode) != 4) || m_Data != nullptr)
        UploadTexture(false);
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

// The order of the calls is the stored layout, so reading and writing share it. Writing ends after
// the pixel block; reading goes on to validate the sizes and allocate.
template<class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Width, "m_Width", kVolumeSizeFlags);
    transfer.Transfer(m_Height, "m_Height", kVolumeSizeFlags);
    transfer.Transfer(m_Depth, "m_Depth", kVolumeSizeFlags);
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_MipMap, "m_MipMap", kVolumeSizeFlags);
    transfer.Align();
    uint32_t dataSize = m_DataSize;
    transfer.Transfer(dataSize, "m_DataSize", kVolumeSizeFlags);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    uint32_t byteSize = dataSize;
    transfer.TransferTypeless(&byteSize, "image data");
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(byteSize, m_Data);
        return;
    }
    // Done before validation, so a rejected block leaves the object without pixels instead of with
    // old ones that do not fit the new size.
    FreeData();
    if (m_Uploaded)
    {
        DeleteDeviceTexture(m_TexID);
        m_Uploaded = false;
    }
    // A block whose size differs from the stored data size, or an unusable format, is skipped.
    int64_t expected = -1;
    if (IsValidTextureFormat(m_Format) && m_Format < kTexFormatDXT1 && m_Width > 0 && m_Height > 0 && m_Depth > 0 &&
        m_Width <= kMaxTexture3DSize && m_Height <= kMaxTexture3DSize && m_Depth <= kMaxTexture3DSize)
    {
        expected = 0;
        for (int level = 0; level < CountMipmaps(); ++level)
            expected += VolumeLevelBytes(m_Width, m_Height, m_Depth, m_Format, level);
    }
    if (byteSize != dataSize || expected != int64_t(dataSize))
    {
        // An object saved without pixels has a zero-sized block and loads without an error.
        if (byteSize != 0)
            ErrorStringObject("The stored texture data does not match its size and format", GetInstanceID());
        transfer.TransferTypelessData(byteSize, nullptr);
        return;
    }
    // The same extra pixel as in InitTexture, again left out of m_DataSize.
    const size_t bytes = size_t(byteSize) + size_t(BytesPerPixelForFormat(m_Format));
    m_Data = static_cast<uint8_t*>(KAVRI_MALLOC_ALIGNED(kMemTexture, bytes, 32));
    m_DataSize = byteSize;
    SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
    transfer.TransferTypelessData(byteSize, m_Data);
}

IMPLEMENT_REGISTER_CLASS(Texture3D)
IMPLEMENT_OBJECT_SERIALIZE(Texture3D)
