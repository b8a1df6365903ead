/*
 * Keeps a 2D texture's pixels in reference-counted shared data and moves them between the file,
 * memory and the graphics device. InitTexture or a reading Transfer creates the data, writers call
 * UnshareTextureData before changing it, and UploadTexture hands it to the device, building
 * resized copies first when the device cannot take the size. The free functions above the class
 * choose mip levels, make views and convert images for those copies. Two device textures may
 * exist, the main one and an unscaled companion, each with its own uploaded flag. After an upload
 * an unreadable texture has no memory copy, so later pixel access fails until the data is loaded
 * again.
 */
#include "Runtime/Textures/Texture2D.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// Both InitTexture and a reading Transfer hold width and height to this limit before they compute
// any byte size from them.
const int kMaxTexture2DSize = 16384;
// In this usage mode UploadTexture builds no scaled copy: padded data becomes the main upload, and
// the device size and texel size are taken from what was uploaded.
const int kUsageModeAlwaysPadded = 6;
const TransferMetaFlags kTextureSizeFlags = TransferMetaFlags(16);
const TransferMetaFlags kTextureKindFlags = kMetaInnerField;

int MipCountOf(const SharedTextureData& data)
{
    return data.HasMipMap() ? CalculateMipMapCount3D(data.GetWidth(), data.GetHeight(), 1) : 1;
}

int NextPowerOfTwoAtOrAbove(int size)
{
    // Subtracting one first keeps an exact power of two unchanged; the shifts then fill every bit
    // below the highest one. 100 gives 99, then 127, then 128, while 64 gives 63 and returns 64.
    // Zero and negative sizes are raised to 1 and return 1.
    uint32_t v = uint32_t(std::max(size, 1)) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return int(v + 1);
}

// The level of a size: the highest bit of the next power of two at or above it.
int LevelOf(int size) { return HighestBit(uint32_t(NextPowerOfTwoAtOrAbove(size))); }

// Swaps the image bytes of the formats stored as 16-bit or 32-bit words.
void SwapImageBytes(uint8_t* bytes, size_t size, int format)
{
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
    {
        // The bound i + 1 < size leaves an odd trailing byte untouched instead of reading past the
        // end.
        for (size_t i = 0; i + 1 < size; i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    }
    else if (format == kTexFormatARGBFloat)
    {
        // Swapping the outer and the inner pair reverses each 4-byte word, so one pixel of four
        // floats takes four rounds.
        for (size_t i = 0; i + 3 < size; i += 4)
        {
            std::swap(bytes[i], bytes[i + 3]);
            std::swap(bytes[i + 1], bytes[i + 2]);
        }
    }
}

// Data of an object in the texture cache keeps the object's own label; for any other object the
// bytes are accounted to kMemTexture.
MemLabelId TextureDataLabel(MemLabelId objectLabel)
{
    return objectLabel.identifier == kMemTextureCacheId ? objectLabel : kMemTexture;
}

SharedTextureData* NewTextureData(MemLabelId label, int width, int height, int format, int imageSize, int imageCount,
                                  bool mipMap, bool fill)
{
    // The label argument is passed to the data, while the SharedTextureData object itself comes
    // from kMemTexture. ReleaseTextureData deletes with that same label, so the two must change
    // together.
    return KAVRI_NEW(SharedTextureData, kMemTexture)(label, width, height, format, imageSize, imageCount, mipMap,
                                                     TextureDataPaddingForFormat(format), fill);
}

void ReleaseTextureData(SharedTextureData*& data)
{
    // Deletes the data when DropReference reports that no owner is left. The pointer is taken by
    // reference and cleared in either case, so the caller cannot use or release it twice, and a
    // null pointer is accepted.
    if (data != nullptr && data->DropReference())
        KAVRI_DELETE(data, kMemTexture);
    data = nullptr;
}
} // namespace

// --- Views and extraction ---

int CalculateClosestMipLevel(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight,
                             int sourceMipCount)
{
    // Sizes are compared as powers of two, so a source of 100 x 60 counts as 128 x 64. For a
    // destination of 64 x 32 both axes give 7 - 6 = 1 and 6 - 5 = 1, which selects the 50 x 30
    // level. When the axes disagree the larger reduction wins, and a destination bigger than the
    // source gives level 0.
    const int level = std::max(
        {0, LevelOf(sourceWidth) - LevelOf(destinationWidth), LevelOf(sourceHeight) - LevelOf(destinationHeight)});
    // A source without a mip chain has a count of 1, so this clamp makes level 0 its answer
    // whatever the destination size.
    return std::min(level, std::max(sourceMipCount - 1, 0));
}

bool GetSharedTextureImageReference(const SharedTextureData& data, ImageReference& image, int imageIndex, int mipLevel)
{
    // Compressed formats store blocks, not rows of pixels, so no row-based view of them can be
    // given.
    if (!data.HasData() || IsCompressedTextureFormat(data.GetFormat()))
        return false;
    // Each side stops at 1 while the other goes on shrinking: level 6 of 100 x 60 is 1 x 1,
    // although 60 >> 6 is 0.
    const int width = std::max(data.GetWidth() >> mipLevel, 1);
    const int height = std::max(data.GetHeight() >> mipLevel, 1);
    const uint8_t* level = data.GetImageData(imageIndex) +
                           CalculateMipMapOffset(data.GetWidth(), data.GetHeight(), data.GetFormat(), mipLevel);
    // The view points into the shared bytes and owns nothing, so it must not outlive the data. The
    // const is cast away, which means a caller that writes through the view has to hold unshared
    // data; Texture2D::GetWriteImageReference sees to that.
    image = ImageReference(width, height, RowBytesForFormat(width, data.GetFormat()), data.GetFormat(),
                           const_cast<uint8_t*>(level));
    return true;
}

bool ExtractSharedTextureImage(const SharedTextureData& data, ImageReference& destination, bool scale, int imageIndex)
{
    // The destination's size picks the level, so a small destination reads an already reduced
    // image and bilinear scaling has less to skip over.
    const int level = CalculateClosestMipLevel(data.GetWidth(), data.GetHeight(), destination.GetWidth(),
                                               destination.GetHeight(), MipCountOf(data));
    const int levelWidth = std::max(data.GetWidth() >> level, 1);
    const int levelHeight = std::max(data.GetHeight() >> level, 1);
    const int format = data.GetFormat();
    Image decoded;
    ImageReference source;
    if (IsCompressedTextureFormat(format))
    {
        // Blocks decode to whole 4 x 4 groups, so the buffer is rounded up: a 50 x 30 level is
        // decoded into 52 x 32. The sub-image taken afterwards cuts it back to 50 x 30, which
        // keeps the filler texels out of the blit.
        decoded.Reformat((levelWidth + 3) & ~3, (levelHeight + 3) & ~3, kTexFormatRGBA32);
        if (!decoded.HasPixels() ||
            !DecompressTextureBlocksForLevel(
                format, levelWidth, levelHeight, level,
                data.GetImageData(imageIndex) + CalculateMipMapOffset(data.GetWidth(), data.GetHeight(), format, level),
                decoded.GetWidth(), decoded.GetHeight(), reinterpret_cast<ColorRGBA32*>(decoded.GetImageData())))
            return false;
        source = decoded.GetSubImage(0, 0, levelWidth, levelHeight);
    }
    else if (!GetSharedTextureImageReference(data, source, imageIndex, level))
        return false;
    if (scale)
        destination.BlitImage(source, kImageBlitBilinear);
    else
    {
        destination.BlitImage(source, kImageBlitCopy);
        // The copy covers the level's own area; the rest of a larger destination is then filled
        // from there, so filtering at the image edge does not pick up unrelated pixels.
        PadImageBorder(destination, levelWidth, levelHeight);
    }
    return true;
}

void ExtractSharedTextureCompressedImage(const SharedTextureData& data, uint8_t* destination, int width, int height,
                                         int imageIndex)
{
    // The source level is chosen from the requested texel size, just as for pixel extraction, but
    // the blocks are copied without decoding. The destination must therefore use the same
    // compressed format as the data.
    const int level = CalculateClosestMipLevel(data.GetWidth(), data.GetHeight(), width, height, MipCountOf(data));
    const int format = data.GetFormat();
    const uint8_t* source =
        data.GetImageData(imageIndex) + CalculateMipMapOffset(data.GetWidth(), data.GetHeight(), format, level);
    CopyCompressedImageBlocks(format, source, std::max(data.GetWidth() >> level, 1),
                              std::max(data.GetHeight() >> level, 1), destination, width, height, true);
}

void ExtractSharedTextureMipLevel(const SharedTextureData& data, SharedTextureData& destination, int imageIndex,
                                  int mipLevel, bool blockCopy, bool scale)
{
    // An empty texture has no level to read, and the destination keeps the contents it was created
    // with.
    if (data.GetWidth() == 0 || data.GetHeight() == 0)
        return;
    // Block copying keeps the compressed format and cannot scale, so the scale argument has no
    // effect on this path. For an uncompressed format blockCopy is ignored and the pixel path
    // below is taken.
    if (blockCopy && IsCompressedTextureFormat(data.GetFormat()))
    {
        const int width = std::max(destination.GetWidth() >> mipLevel, 1);
        const int height = std::max(destination.GetHeight() >> mipLevel, 1);
        uint8_t* level =
            destination.GetImageData(imageIndex) +
            CalculateMipMapOffset(destination.GetWidth(), destination.GetHeight(), destination.GetFormat(), mipLevel);
        ExtractSharedTextureCompressedImage(data, level, width, height, imageIndex);
        return;
    }
    ImageReference view;
    // The destination must be uncompressed here. If no view of it can be made, the level is left
    // as it was and no error is reported.
    if (GetSharedTextureImageReference(destination, view, imageIndex, mipLevel))
        ExtractSharedTextureImage(data, view, scale, imageIndex);
}

// --- Texture2D ---

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_UnscaledTexID(NewTextureID()) {}

Texture2D::~Texture2D() { DestroyTexture(); }

void Texture2D::DeleteDeviceTextures()
{
    // The flags decide what is deleted, so an ID that was reserved but never uploaded is left
    // alone. Clearing them makes a second call harmless and tells UploadTexture to treat the next
    // upload as a first one.
    if (m_TextureUploaded)
        DeleteDeviceTexture(m_TexID);
    if (m_UnscaledTextureUploaded)
        DeleteDeviceTexture(m_UnscaledTexID);
    m_TextureUploaded = false;
    m_UnscaledTextureUploaded = false;
}

void Texture2D::DestroyTexture()
{
    ReleaseTextureData(m_TexData);
    DeleteDeviceTextures();
}

void Texture2D::MainThreadCleanup()
{
    // The device texture has to go before its ID is unregistered and freed. Since the flags are
    // now false and the unscaled ID is 0, the destructor's later DestroyTexture has just the
    // memory data left to release.
    DeleteDeviceTextures();
    UnregisterTextureID(m_UnscaledTexID);
    if (m_UnscaledTexID != 0 && IsGfxDevice())
        GetRealGfxDevice().FreeTextureID(m_UnscaledTexID);
    m_UnscaledTexID = 0;
    Super::MainThreadCleanup();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

int Texture2D::GetImageCount() const { return m_TexData != nullptr ? m_TexData->GetImageCount() : 0; }

// Without data the answer is ARGB32, not the format last uploaded. Code that needs the real format
// of an unreadable texture cannot get it here once the memory copy is gone.
int Texture2D::GetTextureFormat() const { return m_TexData != nullptr ? m_TexData->GetFormat() : kTexFormatARGB32; }

// Counts levels from the device size, which may be larger than the data size after padding or
// scaling. CountDataMipmaps gives the count for the pixels in memory, and the two can differ.
int Texture2D::CountMipmaps() const { return HasMipMap() ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1; }

int Texture2D::CountDataMipmaps() const { return HasMipMap() ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1; }

bool Texture2D::IsNPOTAllowed() const { return GetGraphicsCaps().npot != 0 && IsNPOTTextureAllowed(HasMipMap()); }

// Falls back to the main texture when no companion was uploaded, which is the normal case when the
// data already has the device's size.
TextureID Texture2D::GetUnscaledTextureID() const { return m_UnscaledTextureUploaded ? m_UnscaledTexID : m_TexID; }

SharedTextureData* Texture2D::AcquireSharedTextureData()
{
    // The reference added here also makes UnshareTextureData clone before the next write, so a
    // holder such as a pending upload keeps seeing the pixels it was given.
    if (m_TexData != nullptr)
        m_TexData->AddReference();
    return m_TexData;
}

void Texture2D::UnshareTextureData()
{
    // A sole owner writes in place, so the cost of a copy arises just when somebody else still
    // holds a reference.
    if (m_TexData == nullptr || m_TexData->GetReferenceCount() == 1)
        return;
    // The clone is made while this texture still holds its reference; releasing first could free
    // the bytes that are about to be copied.
    SharedTextureData* copy = m_TexData->Clone();
    ReleaseTextureData(m_TexData);
    m_TexData = copy;
}

bool Texture2D::GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel)
{
    // Unsharing comes first because the returned view exposes the bytes directly. A view or data
    // pointer obtained before this call may afterwards refer to the other owner's copy.
    UnshareTextureData();
    return m_TexData != nullptr && GetSharedTextureImageReference(*m_TexData, *image, imageIndex, mipLevel);
}

uint8_t* Texture2D::GetWriteTextureData()
{
    UnshareTextureData();
    return m_TexData != nullptr ? m_TexData->GetData() : nullptr;
}

bool Texture2D::GetImageReferenceInternal(ImageReference* image, int imageIndex, int mipLevel) const
{
    return m_TexData != nullptr && GetSharedTextureImageReference(*m_TexData, *image, imageIndex, mipLevel);
}

bool Texture2D::ExtractImage(ImageReference& image, int imageIndex) const
{
    return ExtractImageInternal(image, true, imageIndex);
}

bool Texture2D::ExtractImageInternal(ImageReference& image, bool scale, int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    return ExtractSharedTextureImage(*m_TexData, image, scale, imageIndex);
}

bool Texture2D::ExtractCompressedImageInternal(uint8_t* destination, int width, int height, int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("Texture data can not be accessed", GetInstanceID());
        return false;
    }
    ExtractSharedTextureCompressedImage(*m_TexData, destination, width, height, imageIndex);
    return true;
}

void Texture2D::UpdatePOTStatus()
{
    m_IsPowerOfTwo = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);
    // With npot equal to 1, a texture that is not a power of two and has no mip chain is switched
    // to clamping. This overwrites the wrap mode in the settings, so it must run after they have
    // been read.
    if (!m_IsPowerOfTwo && !HasMipMap() && GetGraphicsCaps().npot == 1)
        m_TextureSettings.m_WrapMode = TextureSettings::kWrapClamp;
}

bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTexture)
{
    // The unsigned cast catches negative sizes with the same comparison: -1 becomes 4294967295,
    // which is above 16384. The checks that end in a return here come before anything is released,
    // so a refused call leaves the old texture intact.
    if (uint32_t(width) > uint32_t(kMaxTexture2DSize) || uint32_t(height) > uint32_t(kMaxTexture2DSize))
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipMap = (flags & kTextureInitMipMap) != 0;
    const int64_t imageSize =
        mipMap ? CalculateImageMipMapSize(width, height, format) : CalculateImageSize(width, height, format);
    // A size the 32-bit counts cannot hold is refused (the size functions answer 0 for it).
    const bool representable = IsImageSizeRepresentable(width, height, format) &&
                               (imageSize != 0 || CalculateImageSize64(width, height, format) == 0);
    // The product is formed in 64 bits so that it cannot wrap before the test. Four images of 1
    // GiB come to 4294967296 bytes, one more than UINT32_MAX, and are refused; the format's
    // padding is tested on top.
    const int64_t total = imageSize * int64_t(std::max(imageCount, 0));
    if (!representable || total > int64_t(UINT32_MAX) ||
        total + TextureDataPaddingForFormat(format) > int64_t(UINT32_MAX))
        return false;
    if (nativeTexture != 0 && IsGfxDevice())
        GetGfxDevice().RegisterNativeTexture(m_TexID, reinterpret_cast<void*>(nativeTexture));
    // Keeping the device textures also keeps their uploaded flags, so the next
    // UploadTexture(false) updates the existing texture instead of treating it as new.
    if ((flags & kTextureInitKeepDeviceTextures) != 0)
        ReleaseTextureData(m_TexData);
    else
        DestroyTexture();
    m_TexData = NewTextureData(TextureDataLabel(GetMemoryLabel()), width, height, format, int(imageSize), imageCount,
                               mipMap, (flags & kTextureInitNoFill) == 0);
    m_InitFlags = flags;
    m_Width = width;
    m_Height = height;
    m_TextureDimension = kTexDim2D;
    m_MipMap = mipMap;
    // m_Width and m_Height describe the pixels in memory, m_GLWidth and m_GLHeight the size meant
    // for the device. UploadTexture compares the two pairs to decide whether a companion is
    // needed.
    m_GLWidth = GetNextAllowedTextureSize(format, width, mipMap);
    m_GLHeight = GetNextAllowedTextureSize(format, height, mipMap);
    SetTexelSize(1.0f / float(m_GLWidth), 1.0f / float(m_GLHeight));
    UpdatePOTStatus();
    return true;
}

namespace
{
// ETC2 or ASTC blocks for a device that cannot sample them: the devices decode only S3TC
// themselves, so the chain is decoded here into 32-bit pixels, in shared data the device releases
// once it has uploaded them (a threaded device uploads later). Null for every other case.
SharedTextureData* DecodeUnsupportedBlockChain(const uint8_t* data, int dataSize, int width, int height, int mipCount,
                                               int format)
{
    const bool decodedHere = (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8) ||
                             (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12);
    // The range test stands first, so the support table is indexed just with an ETC2 or ASTC
    // value.
    if (!decodedHere || GetGraphicsCaps().supportsTextureFormat[format])
        return nullptr;
    SharedTextureData* decoded =
        NewTextureData(kMemTexture, width, height, kTexFormatRGBA32,
                       CalculateImageMipMapSize(width, height, kTexFormatRGBA32), 1, mipCount > 1, true);
    for (int level = 0; level < mipCount; ++level)
    {
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        const int offset = CalculateMipMapOffset(width, height, format, level);
        // Data that ends early stops the decoding at the first incomplete level; the remaining
        // levels keep the fill value of the new data rather than being read from beyond the
        // buffer.
        if (offset + CalculateImageSize(w, h, format) > dataSize)
            break;
        DecompressTextureBlocks(
            format, w, h, data + offset, w, h,
            reinterpret_cast<ColorRGBA32*>(decoded->GetImageData(0) +
                                           CalculateMipMapOffset(width, height, kTexFormatRGBA32, level)));
    }
    return decoded;
}
} // namespace

void UploadTexture2DData(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int mipCount,
                         int format, uint32_t uploadFlags, int usageMode, int colorSpace, int masterTextureLimit)
{
    if (!IsGfxDevice())
        return;
    // The nested call passes RGBA32, which lies outside the ranges tested by the decoder, so it
    // goes no deeper than one level.
    if (SharedTextureData* decoded = DecodeUnsupportedBlockChain(data, dataSize, width, height, mipCount, format))
    {
        UploadTexture2DData(texture, decoded->GetData(), int(decoded->GetDataSize()), width, height, mipCount,
                            kTexFormatRGBA32, uploadFlags, usageMode, colorSpace, masterTextureLimit);
        GetGfxDevice().ReleaseSharedTextureData(decoded);
        return;
    }
    // A negative limit (a script may set any) skips nothing: it would otherwise raise the level
    // count handed to the device beyond the data.
    int skip = std::max(std::min(masterTextureLimit, mipCount - 1), 0);
    // Backs off until both sides keep at least 8 texels. For 64 x 32 and a limit of 3 the height
    // would be 4, so skip falls to 2 and the upload starts at 16 x 8.
    while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    for (int level = 0; level < skip; ++level)
    {
        const int size = CalculateImageSize(width, height, format);
        // Levels lie one after another, so dropping one moves the pointer by its size and shortens
        // the remaining byte count by the same amount. Both must stay in step with width and
        // height.
        data += size;
        dataSize -= size;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    // The device limit is applied after the master limit and ignores the 8-texel rule. An 8192 x
    // 8192 chain on a 4096 device loses one more level; skip keeps count so that the level count
    // passed on matches the data left.
    while ((width > maxSize || height > maxSize) && skip < mipCount - 1)
    {
        const int size = CalculateImageSize(width, height, format);
        data += size;
        dataSize -= size;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        ++skip;
    }
    // Reached when the last level is still too large, for example 8192 x 8192 without mipmaps on a
    // 4096 device. The pixel is static, so it stays valid if the device reads it after this
    // function returns.
    if (width > maxSize || height > maxSize)
    {
        static const uint8_t kPlaceholderPixel[4] = {0xFF, 0x80, 0x80, 0xFF};
        GetGfxDevice().UploadTexture2D(texture, kTexDim2D, kPlaceholderPixel, 4, 1, 1, kTexFormatARGB32, 1, uploadFlags,
                                       usageMode, colorSpace);
        return;
    }
    GetGfxDevice().UploadTexture2D(texture, kTexDim2D, data, dataSize, width, height, format, mipCount - skip,
                                   uploadFlags, usageMode, colorSpace);
}

void Texture2D::UploadTexture(bool reupload)
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    // Without a device (a program that loads without graphics) nothing is uploaded and the pixels
    // stay in memory.
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0 || !IsGfxDevice())
        return;
    if (m_TextureDimension == kTexDimDeprecated1D)
        m_TextureDimension = kTexDim2D;

    // The main upload and its companion (the data padded, not scaled, to the device size).
    SharedTextureData* main = nullptr;
    // Both pointers end up holding a reference of their own, even when they name the same data, so
    // each must be released exactly once below.
    SharedTextureData* companion = nullptr;
    const int format = m_TexData->GetFormat();
    const int alignment = TextureSizeAlignmentForFormat(format);
    const bool mipMap = m_TexData->HasMipMap();
    // New data is needed when a side is not a multiple of the format's alignment, or when the size
    // is not a power of two and the device does not allow that. Otherwise the texture's own data
    // is uploaded without a copy.
    if (m_Width % alignment != 0 || m_Height % alignment != 0 || (!m_IsPowerOfTwo && !IsNPOTAllowed()))
    {
        const int width = GetNextAllowedTextureSize(format, m_Width, mipMap);
        const int height = GetNextAllowedTextureSize(format, m_Height, mipMap);
        auto newData = [&](int dataFormat) {
            const int size = mipMap ? CalculateImageMipMapSize(width, height, dataFormat)
                                    : CalculateImageSize(width, height, dataFormat);
            return NewTextureData(kMemTexture, width, height, dataFormat, size, m_TexData->GetImageCount(), mipMap,
                                  true);
        };
        SharedTextureData* scaled = nullptr;
        // Scaling needs pixels, so the scaled copy of a compressed texture is RGBA32 and takes
        // more memory than the original. The padded copy keeps the format because its blocks are
        // copied as they are.
        if (m_UsageMode != kUsageModeAlwaysPadded)
            scaled = newData(IsCompressedTextureFormat(format) ? int(kTexFormatRGBA32) : format);
        SharedTextureData* padded = newData(format);
        const int levels = CountMipmaps();
        for (int image = 0; image < m_TexData->GetImageCount(); ++image)
        {
            // Every destination level is filled from the source level closest in size, so a source
            // with fewer levels than the device chain reuses its last one.
            for (int level = 0; level < levels; ++level)
            {
                if (scaled != nullptr)
                    ExtractSharedTextureMipLevel(*m_TexData, *scaled, image, level, false, true);
                ExtractSharedTextureMipLevel(*m_TexData, *padded, image, level, true, false);
            }
        }
        if (scaled != nullptr)
        {
            main = scaled;
            companion = padded;
        }
        else
        {
            main = padded;
            companion = AcquireSharedTextureData();
        }
    }
    else
    {
        main = AcquireSharedTextureData();
        companion = AcquireSharedTextureData();
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
    }
    if (m_UsageMode == kUsageModeAlwaysPadded)
    {
        m_GLWidth = main->GetWidth();
        m_GLHeight = main->GetHeight();
        SetTexelSize(1.0f / float(m_GLWidth), 1.0f / float(m_GLHeight));
    }

    GfxDevice& device = GetGfxDevice();
    const int mipCount = CountMipmaps();
    // Value 2 is added for a forced upload or when the main texture is not on the device yet; a
    // plain update sends 1. The companion makes the same choice from its own flag, since it may be
    // new while the main texture is not.
    uint32_t flags = (reupload || !m_TextureUploaded) ? 3u : 1u;
    if ((m_InitFlags & kTextureInitDeviceUploadFlag) != 0)
        flags |= 4u;
    if (m_IsReadable)
        flags |= 16u;
    const int colorSpace = GetActiveTextureColorSpace();
    UploadTexture2DData(m_TexID, main->GetData(), int(main->GetDataSize()), main->GetWidth(), main->GetHeight(),
                        mipCount, main->GetFormat(), flags, m_UsageMode, colorSpace, GetMasterTextureLimit());
    RegisterTextureID(m_TexID);
    m_TextureSettings.Apply(m_TexID, GetDimension(), main->HasMipMap(), colorSpace);
    m_TextureUploaded = true;
    // The reference is given up through the device, not directly, because a threaded device may
    // still have to read the bytes. main must not be touched after this.
    device.ReleaseSharedTextureData(main);

    // With equal sizes the companion would repeat the main texture, and the padded mode has no use
    // for it. It was never handed to the device here, so its reference can be dropped at once.
    if ((m_Width == m_GLWidth && m_Height == m_GLHeight) || m_UsageMode == kUsageModeAlwaysPadded)
        ReleaseTextureData(companion);
    else
    {
        uint32_t companionFlags = (reupload || !m_UnscaledTextureUploaded) ? 3u : 1u;
        if ((m_InitFlags & kTextureInitDeviceUploadFlag) != 0)
            companionFlags |= 4u;
        UploadTexture2DData(m_UnscaledTexID, companion->GetData(), int(companion->GetDataSize()), companion->GetWidth(),
                            companion->GetHeight(), mipCount, companion->GetFormat(), companionFlags, m_UsageMode,
                            colorSpace, GetMasterTextureLimit());
        m_UnscaledTextureUploaded = true;
        RegisterTextureID(m_UnscaledTexID);
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), companion->HasMipMap(), colorSpace);
        device.ReleaseSharedTextureData(companion);
    }
    device.SetTextureName(m_TexID, GetName());
    // This comes last because the steps above still read the data. From here GetImageCount returns
    // 0 and extraction reports an error.
    if (!m_IsReadable)
        ReleaseTextureData(m_TexData);
}

void Texture2D::ApplySettings()
{
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace);
    // The companion is a separate device texture with its own sampler state, so a change of filter
    // or wrap mode has to be applied to both.
    if (m_UnscaledTextureUploaded)
        m_TextureSettings.Apply(GetUnscaledTextureID(), GetDimension(), HasMipMap(), colorSpace);
    NotifyMipBiasChanged();
}

void Texture2D::UpdateImageData()
{
    // The lower levels are derived from the top one, so they must be rebuilt before the upload or
    // the device would show old pixels at a distance.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap() { UploadTexture(false); }

void Texture2D::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    // Tested before the null check, which works because GetTextureFormat answers an uncompressed
    // format when there is no data.
    if (IsCompressedTextureFormat(GetTextureFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_TexData == nullptr)
        return;
    UnshareTextureData();
    // Works on the data size, not the device size, and on each image separately, as every image
    // carries its own chain.
    for (int image = 0; image < m_TexData->GetImageCount(); ++image)
        CreateMipMap(m_TexData->GetImageData(image), m_Width, m_Height, 1, m_TexData->GetFormat());
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // The flags must be set before the upload below: UploadTexture drops the memory copy when it
    // finds m_IsReadable false. Marking the texture unreloadable then stops an unforced unload
    // from deleting pixels that may differ from the file.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // Mipmaps of compressed data cannot be rebuilt, so that request becomes a plain upload instead
    // of raising the error in RebuildMipMap.
    if (IsCompressedTextureFormat(GetTextureFormat()) || !updateMipmaps)
        UpdateImageDataDontTouchMipmap();
    else
        UpdateImageData();
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    if (m_IsUnreloadable && !forceUnloadAll)
        return;
    DeleteDeviceTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    // Passing true makes the upload flags those of a new texture, whatever the uploaded flags say.
    if (m_TexData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // The memory copy went after the upload: the pixels come back from the file.
    const TextureSettings settings = m_TextureSettings;
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadFromDisk(this);
    m_TextureSettings = settings;
    ApplySettings();
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Bit 0x20 of the mode suppresses the upload. The null test covers a Transfer that rejected
    // its input, which would otherwise make UploadTexture report a second error.
    if ((int(mode) & 0x20) == 0 && m_TexData != nullptr)
        UploadTexture(false);
}

template<class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    if (!transfer.IsReading())
        UnshareTextureData();
    // Sizes, format and counts go through locals, so a read does not change the members until the
    // values have been checked. The order of the transfers is the stored layout and must stay the
    // same for reading and writing.
    int width = m_Width;
    int height = m_Height;
    int completeImageSize = m_TexData != nullptr ? m_TexData->GetImageSize() : 0;
    int format = GetTextureFormat();
    bool mipMap = m_MipMap;
    int imageCount = GetImageCount();
    transfer.Transfer(width, "m_Width", kTextureSizeFlags);
    transfer.Transfer(height, "m_Height", kTextureSizeFlags);
    transfer.Transfer(completeImageSize, "m_CompleteImageSize", kTextureSizeFlags);
    transfer.Transfer(format, "m_TextureFormat", kTextureKindFlags);
    transfer.Transfer(mipMap, "m_MipMap", kTextureSizeFlags);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kTextureSizeFlags);
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", kTextureSizeFlags);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kTextureKindFlags);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    uint32_t byteSize = m_TexData != nullptr ? uint32_t(m_TexData->GetDataSize()) : 0;
    transfer.TransferTypeless(&byteSize, "image data", kTextureKindFlags);
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(byteSize, m_TexData != nullptr ? m_TexData->GetData() : nullptr);
        return;
    }

    // The stored sizes are trusted only as far as they describe the stored bytes.
    DestroyTexture();
    // Both factors come from the file, so they are multiplied in 64 bits. Six images of 64 x 64
    // RGBA32 without mipmaps need 6 * 16384 = 98304 bytes, and byteSize must match that exactly.
    const int64_t expected = int64_t(completeImageSize) * int64_t(imageCount);
    const bool sizesValid = width >= 0 && height >= 0 && width <= kMaxTexture2DSize && height <= kMaxTexture2DSize &&
                            IsValidTextureFormat(format) && IsImageSizeRepresentable(width, height, format);
    // The size functions run just for values that passed the checks above; -1 merely fills the
    // slot, as sizesValid is tested again below.
    const int imageSize = !sizesValid ? -1
                          : mipMap    ? CalculateImageMipMapSize(width, height, format)
                                      : CalculateImageSize(width, height, format);
    const bool consistent =
        sizesValid && imageCount >= 0 && completeImageSize == imageSize && expected == int64_t(byteSize);
    if (!consistent)
    {
        // A wholly empty texture is not worth a message even if its other fields disagree; it
        // simply ends up without data.
        if (byteSize != 0 || width != 0 || height != 0)
            ErrorStringObject("The stored texture data does not match its size and format", GetInstanceID());
        // The byte block still goes through the transfer, with no destination, and the zeroed
        // sizes keep the object consistent with its missing data.
        transfer.TransferTypelessData(byteSize, nullptr);
        m_Width = m_Height = m_GLWidth = m_GLHeight = 0;
        m_MipMap = false;
        return;
    }
    m_TexData = NewTextureData(TextureDataLabel(GetMemoryLabel()), width, height, format, completeImageSize, imageCount,
                               mipMap, true);
    m_Width = width;
    m_Height = height;
    m_MipMap = mipMap;
    m_GLWidth = GetNextAllowedTextureSize(format, width, mipMap);
    m_GLHeight = GetNextAllowedTextureSize(format, height, mipMap);
    // An empty texture can be consistent and reach this point, so the division by a zero size is
    // avoided.
    if (m_GLWidth > 0 && m_GLHeight > 0)
        SetTexelSize(1.0f / float(m_GLWidth), 1.0f / float(m_GLHeight));
    // Needs the new width, height and mip flag as well as the settings read earlier, because it
    // may change their wrap mode.
    UpdatePOTStatus();
    transfer.TransferTypelessData(byteSize, m_TexData->GetData());
    // The bytes are stored in the byte order of the platform that wrote them. Formats made of
    // single bytes or of blocks pass through SwapImageBytes unchanged.
    if (transfer.ConvertEndianess())
        SwapImageBytes(m_TexData->GetData(), byteSize, format);
}

IMPLEMENT_REGISTER_CLASS(Texture2D)
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)
