// Reading and writing the pixels of a 2D texture in memory, reading them back from the current
// render target, and resizing the texture. Nothing here uploads:
// callers follow with Apply. Every write unshares the data first, so an upload still holding the
// old bytes never sees them change.
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/BlockCompression.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImagePixels.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// The answer of GetPixel and GetPixelBilinear on failure; only the logged error tells it from a
// pixel that really is white.
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const char kUnsupportedFormatMessage[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// Level m of image i: its bytes and size (the data size halved, at least 1).
struct TextureLevel
{
    uint8_t* data;
    int width;
    int height;
};

// Checks neither index and does not unshare: callers validate image and mip first, and writers
// unshare before asking. The pointer is writable even though the data is const. For a 16 x 4
// texture, mip 3 gives 2 x 1, since 4 >> 3 is 0 and is raised to 1.
TextureLevel GetLevel(const SharedTextureData& data, int image, int mip)
{
    const int format = data.GetFormat();
    uint8_t* bytes = const_cast<uint8_t*>(data.GetImageData(image)) +
                     CalculateMipMapOffset(data.GetWidth(), data.GetHeight(), format, mip);
    return {bytes, std::max(data.GetWidth() >> mip, 1), std::max(data.GetHeight() >> mip, 1)};
}
} // namespace

// Must pass before m_TexData is dereferenced. The flag only selects the message, so a texture that
// is not readable but still has its data passes.
bool Texture2D::CheckHasPixelData() const
{
    if (m_TexData != nullptr)
        return true;
    if (m_IsReadable)
        ErrorStringObject(Format("Texture '%s' has no data", GetName()), GetInstanceID());
    else
        ErrorStringObject(Format("Texture '%s' is not readable, the texture memory can not be accessed from "
                                 "scripts. You can make the texture readable in the Texture Import Settings.",
                                 GetName()),
                          GetInstanceID());
    return false;
}

bool Texture2D::CheckImageIndex(int image, const char* operation) const
{
    if (image >= 0 && image < GetImageCount())
        return true;
    ErrorStringObject(
        Format("%s called on an undefined image (valid values are 0 - %d", operation, GetImageCount() - 1),
        GetInstanceID());
    return false;
}

namespace
{
// GetLevel computes an offset from any mip it gets, so this test keeps the pointer inside the
// data. With 5 levels, 0 to 4 are valid.
bool CheckMipLevel(const Texture2D& texture, int mip)
{
    if (mip >= 0 && mip < texture.CountMipmaps())
        return true;
    ErrorStringObject("Invalid mip level", texture.GetInstanceID());
    return false;
}
} // namespace

// Reads the top level only. Coordinates are not range-checked here; the wrap mode goes along so
// that GetImagePixel can place those outside the image.
ColorRGBAf Texture2D::GetPixel(int image, int x, int y) const
{
    if (!CheckHasPixelData() || !CheckImageIndex(image, "GetPixel"))
        return kWhite;
    const TextureLevel level = GetLevel(*m_TexData, image, 0);
    return GetImagePixel(level.data, level.width, level.height, m_TexData->GetFormat(), GetWrapMode(), x, y);
}

ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    if (!CheckHasPixelData() || !CheckImageIndex(image, "GetPixelBilinear"))
        return kWhite;
    const TextureLevel level = GetLevel(*m_TexData, image, 0);
    return GetImagePixelBilinear(level.data, level.width, level.height, m_TexData->GetFormat(), GetWrapMode(), u, v);
}

// Changes one pixel of the top level in memory; lower levels keep their old content until the
// mipmaps are rebuilt.
void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& colour)
{
    if (!CheckHasPixelData() || !CheckImageIndex(image, "SetPixel"))
        return;
    ImageReference view;
    if (!GetWriteImageReference(&view, image, 0))
    {
        // Block-compressed data has no separately addressable pixels, so that case gets the
        // message naming usable formats; other failures get the general one.
        ErrorStringObject(IsCompressedTextureFormat(GetTextureFormat()) ? kUnsupportedFormatMessage
                                                                        : "Unable to retrieve image reference",
                          GetInstanceID());
        return;
    }
    SetImagePixel(view, x, y, GetWrapMode(), colour);
}

// The caller's array must have room for width x height colours, as no array size is passed in to
// check against.
bool Texture2D::GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* colours, int image) const
{
    // An empty rectangle succeeds before any check, so it returns true without an error even on a
    // texture with no data.
    if (width == 0 || height == 0)
        return true;
    // The tests short-circuit, so one call logs at most one error, and the data test comes first.
    if (!CheckHasPixelData() || !CheckMipLevel(*this, mip) || !CheckImageIndex(image, "GetPixels"))
        return false;
    const TextureLevel level = GetLevel(*m_TexData, image, mip);
    return GetImagePixels(level.data, level.width, level.height, m_TexData->GetFormat(), x, y, width, height, colours);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mip, ColorRGBA32* colours, int image) const
{
    if (width == 0 || height == 0)
        return true;
    if (!CheckHasPixelData() || !CheckMipLevel(*this, mip) || !CheckImageIndex(image, "GetPixels"))
        return false;
    const TextureLevel level = GetLevel(*m_TexData, image, mip);
    return GetImagePixels32(level.data, level.width, level.height, m_TexData->GetFormat(), x, y, width, height,
                            colours);
}

// arraySize is the number of colours supplied; it is passed on with the rectangle so that
// SetImagePixels knows how much it may read.
void Texture2D::SetPixels(int x, int y, int width, int height, int arraySize, const ColorRGBAf* colours, int mip,
                          int image)
{
    if (width == 0 || height == 0)
        return;
    if (!CheckHasPixelData() || !CheckMipLevel(*this, mip) || !CheckImageIndex(image, "SetPixels"))
        return;
    // Has to come before GetLevel: unsharing can replace the data, and a pointer taken earlier
    // would then lead to the old bytes.
    UnshareTextureData();
    const TextureLevel level = GetLevel(*m_TexData, image, mip);
    SetImagePixels(level.data, level.width, level.height, m_TexData->GetFormat(), x, y, width, height, arraySize,
                   colours);
}

// Copies a whole level of image 0 as RGBA32, with arraySize counted in pixels, not bytes.
// Uncompressed formats are converted by a blit, compressed ones are decoded, through a temporary
// image when the size is not a whole number of blocks. Missing data returns false without an
// error, and mip is not checked, so the caller must pass an existing level.
bool Texture2D::GetPixels32(int mip, ColorRGBA32* colours, int arraySize) const
{
    if (m_TexData == nullptr)
        return false;
    const int format = m_TexData->GetFormat();
    const auto tooSmall = [&](int width, int height) {
        ErrorStringObject(Format("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                                 arraySize, width, height),
                          GetInstanceID());
        return false;
    };
    if (!IsCompressedTextureFormat(format))
    {
        const TextureLevel level = GetLevel(*m_TexData, 0, mip);
        // The product is taken in 64 bits so that a large level cannot overflow and appear to fit.
        if (int64_t(arraySize) < int64_t(level.width) * level.height)
            return tooSmall(level.width, level.height);
        const ImageReference source(level.width, level.height, RowBytesForFormat(level.width, format), format,
                                    level.data);
        // The destination has the same size as the source, so the blit only converts the format.
        // Its rows are packed at 4 bytes per pixel, as the caller's array expects.
        ImageReference destination(level.width, level.height, level.width * 4, kTexFormatRGBA32, colours);
        destination.BlitImage(source, kImageBlitCopy);
        return true;
    }
    const int multiple = TextureSizeMultipleForFormat(format);
    // A compressed level never holds less than one block. With a multiple of 4, mip 3 of a 16 x 16
    // texture is 2 x 2 by halving but is read as 4 x 4, so the caller needs 16 entries.
    int width = std::max(m_TexData->GetWidth() >> mip, multiple);
    int height = std::max(m_TexData->GetHeight() >> mip, multiple);
    const uint8_t* blocks = GetLevel(*m_TexData, 0, mip).data;
    // Sizes between two multiples are decoded into whole blocks and then cropped. With a multiple
    // of 4, a 20 x 20 texture at mip 1 is 10 x 10 and is rounded up to 12 x 12.
    if (width % multiple != 0 || height % multiple != 0)
    {
        const int roundedWidth = (width + multiple - 1) / multiple * multiple;
        const int roundedHeight = (height + multiple - 1) / multiple * multiple;
        // The array is measured against the rounded size although only width x height pixels are
        // written: 144 entries are needed in the 10 x 10 case.
        if (int64_t(arraySize) < int64_t(roundedWidth) * roundedHeight)
            return tooSmall(roundedWidth, roundedHeight);
        Image decoded(roundedWidth, roundedHeight, kTexFormatRGBA32);
        if (decoded.HasPixels() &&
            DecompressTextureBlocksForLevel(format, width, height, mip, blocks, roundedWidth, roundedHeight,
                                            reinterpret_cast<ColorRGBA32*>(decoded.GetImageData())))
        {
            ImageReference destination(width, height, width * 4, kTexFormatRGBA32, colours);
            // The sub-image drops the padding columns and rows, leaving the caller's rows packed
            // at width pixels.
            destination.BlitImage(decoded.GetSubImage(0, 0, width, height), kImageBlitCopy);
        }
        return true;
    }
    if (int64_t(arraySize) < int64_t(width) * height)
        return tooSmall(width, height);
    // The size is a whole number of blocks here, so the decoder can write into the caller's array
    // without a temporary image.
    DecompressTextureBlocksForLevel(format, width, height, mip, blocks, width, height, colours);
    return true;
}

// Replaces a whole level of image 0. The array must match the level exactly, such as 8 colours for
// mip 1 of an 8 x 4 texture; otherwise nothing is written and no error is logged.
void Texture2D::SetPixels32(int mip, const ColorRGBA32* colours, int arraySize)
{
    if (m_TexData == nullptr)
        return;
    ImageReference view;
    if (!GetWriteImageReference(&view, 0, mip) || int64_t(arraySize) != int64_t(view.GetWidth()) * view.GetHeight())
        return;
    // The const_cast is there because ImageReference takes a writable pointer; as the source of
    // the blit, the colours are only read.
    view.BlitImage(ImageReference(view.GetWidth(), view.GetHeight(), view.GetWidth() * 4, kTexFormatRGBA32,
                                  const_cast<ColorRGBA32*>(colours)),
                   kImageBlitCopy);
}

// Writes a rectangle that must lie wholly inside the level. One that sticks out is dropped
// silently, not clipped.
void Texture2D::SetPixels32(int x, int y, int width, int height, const ColorRGBA32* colours, int mip)
{
    if (width <= 0 || height <= 0 || m_TexData == nullptr)
        return;
    ImageReference view;
    // The view is valid only once GetWriteImageReference succeeds, so its size is tested after
    // that. The 64-bit sums keep x + width from wrapping round to a small value.
    if (!GetWriteImageReference(&view, 0, mip) || x < 0 || y < 0 || int64_t(x) + width > view.GetWidth() ||
        int64_t(y) + height > view.GetHeight())
        return;
    view.BlitImageAt(x, y,
                     ImageReference(width, height, width * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(colours)));
}

// Copies a rectangle of the active render target, or of the back buffer when none is active, into
// the top level at destX, destY. Arguments and format are checked first, then the data is
// unshared, the rectangle clipped and the readback made into the texture's own memory.
void Texture2D::ReadPixels(int image, int left, int bottom, int width, int height, int destX, int destY, bool flipped,
                           bool computeMipmaps)
{
    const int instanceID = GetInstanceID();
    // Only the starting corner is tested here; a rectangle running past the far edges is accepted
    // and clipped further down.
    if (destX < 0 || destY < 0 || destX >= GetDataWidth() || destY >= GetDataHeight())
    {
        ErrorStringObject("Trying to read pixels out of bounds", instanceID);
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", instanceID);
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const bool fromBackBuffer = RenderTexture::GetActive() == nullptr;
    // This logs but does not return, so the read is still attempted.
    if (!device.IsInsideFrame() && fromBackBuffer)
        ErrorStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside drawing "
                          "frame.",
                          instanceID);
    const int imageCount = GetImageCount();
    if (image < 0 || image >= imageCount)
    {
        ErrorStringObject(
            Format("ReadPixels called on undefined image %d (valid values are 0 - %d", image, imageCount - 1),
            instanceID);
        return;
    }
    const int format = GetTextureFormat();
    // The readback is given a view in the texture's own format, so only the formats listed here go
    // through; RGBA32 and Alpha8 are refused even though SetPixel's message names them.
    if (format != kTexFormatARGB32 && format != kTexFormatRGB24 && format != kTexFormatARGBFloat &&
        format != kTexFormatRGBAFloat && format != kTexFormatRGBAHalf)
    {
        ErrorStringObject("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or "
                          "RGBAHalf",
                          instanceID);
        return;
    }
    // The view must be taken after this, or the readback would write into bytes that others may
    // still hold.
    UnshareTextureData();
    ImageReference view;
    if (!GetImageReferenceInternal(&view, image, 0) || !view.HasPixels())
    {
        ErrorStringObject("Unable to retrieve image reference", instanceID);
        return;
    }
    if (fromBackBuffer)
    {
        int originX = 0, originY = 0;
        const RenderTextureHooks& hooks = GetRenderTextureHooks();
        // Back buffer coordinates are moved by the window's origin. The hook is optional; without
        // it, or when it returns false, the rectangle stays as given. Render textures need no such
        // shift.
        if (hooks.getWindowOrigin != nullptr && hooks.getWindowOrigin(originX, originY))
        {
            // Saturated: a script's rectangle may reach int's ends.
            left = SaturatedTruncateToInt(double(left) + originX);
            bottom = SaturatedTruncateToInt(double(bottom) + originY);
        }
    }
    // A negative start shortens the copy: left -10 with width 100 leaves 90 columns, read from
    // column 0 and still written at destX. The sum cannot overflow, because width is not negative
    // and left is.
    int copyWidth = left < 0 ? width + left : width;
    int copyHeight = bottom < 0 ? height + bottom : height;
    // Then the copy is cut at the texture's edge: with destX 200 in a texture 256 wide, those 90
    // columns become 56.
    copyWidth = std::min(copyWidth, GetDataWidth() - destX);
    copyHeight = std::min(copyHeight, GetDataHeight() - destY);
    // The rectangle may lie wholly outside the source; leaving here also skips the flip and the
    // mipmap rebuild.
    if (copyWidth <= 0 || copyHeight <= 0)
        return;
    device.ReadbackImage(view, std::max(left, 0), std::max(bottom, 0), copyWidth, copyHeight, destX, destY);
    if (flipped)
    {
        // The sub-image refers to the same memory as the view, so only the rows just written are
        // turned over and the pixels around them stay as they were.
        ImageReference written = view.GetSubImage(destX, destY, copyWidth, copyHeight);
        written.FlipImageY();
    }
    if (computeMipmaps && HasMipMap())
        RebuildMipMap();
}

// Refusals come before InitTexture, so they leave the texture unchanged. Compressed targets have
// to be reached through Compress instead.
bool Texture2D::ResizeWithFormat(int width, int height, int format, int flags)
{
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    return InitTexture(width, height, format, flags, 1, 0);
}

// Turns the texture into DXT in place: each level is first expanded to RGBA32 in a temporary
// buffer, then the storage is recreated in the DXT format and the levels are compressed into it.
// It uploads the result itself, unlike the pixel setters.
void Texture2D::Compress(bool highQuality)
{
    if (!m_IsReadable)
    {
        ErrorStringObject(Format("Texture '%s' is not readable, Compress will not work. You can make the texture "
                                 "readable in the Texture Import Settings.",
                                 GetName()),
                          GetInstanceID());
        return;
    }
    // Kept because InitTexture changes the format, while the choice of target below depends on the
    // old one.
    const int oldFormat = GetTextureFormat();
    // Leaves the texture as it is, without an error, when the device lacks DXT or the data is
    // already compressed.
    if (!GetGraphicsCaps().hasDXTCompression || IsCompressedTextureFormat(oldFormat))
        return;
    const int width = m_Width;
    const int height = m_Height;
    const bool mipMap = HasMipMap();
    const int levels = CountDataMipmaps();
    // The buffer is laid out as an RGBA32 mip chain, so CalculateMipMapOffset finds the same place
    // when filling it and when compressing from it.
    const int size = mipMap ? CalculateImageMipMapSize(width, height, kTexFormatRGBA32)
                            : CalculateImageSize(width, height, kTexFormatRGBA32);
    dynamic_array<uint8_t> rgba(size_t(std::max(size, 0)), kMemTempAlloc);
    for (int level = 0; level < levels; ++level)
    {
        const int levelWidth = std::max(width >> level, 1);
        const int levelHeight = std::max(height >> level, 1);
        ImageReference view(levelWidth, levelHeight, levelWidth * 4, kTexFormatRGBA32,
                            rgba.data() + CalculateMipMapOffset(width, height, kTexFormatRGBA32, level));
        if (m_TexData == nullptr)
            ErrorStringObject("Texture is not accessible.", GetInstanceID());
        else
            ExtractSharedTextureImage(*m_TexData, view, false, 0);
    }
    const bool alpha = HasAlphaTextureFormat(oldFormat);
    // DXT1 takes half the space of DXT5 and is chosen when there is no alpha to keep: a 64 x 64
    // level is 16384 bytes as RGBA32, 4096 as DXT5 and 2048 as DXT1.
    const int target = alpha ? kTexFormatDXT5 : kTexFormatDXT1;
    // This replaces the storage, so every level has to be in the temporary buffer by now.
    if (!InitTexture(width, height, target, mipMap ? kTextureInitMipMap : 0, 1, 0))
    {
        ErrorString("Unable to create destination texture");
        return;
    }
    for (int level = 0; level < levels; ++level)
    {
        UnshareTextureData();
        // Source and destination offsets differ because each is computed for its own format.
        CompressImageDXT(std::max(width >> level, 1), std::max(height >> level, 1),
                         rgba.data() + CalculateMipMapOffset(width, height, kTexFormatRGBA32, level),
                         m_TexData->GetImageData(0) + CalculateMipMapOffset(width, height, target, level), alpha,
                         highQuality);
    }
    // The levels were compressed one by one, so they are uploaded without rebuilding the mipmaps.
    UpdateImageDataDontTouchMipmap();
}

namespace
{
// The view of the top level of image 0 for the encoders, or an error.
bool GetEncodableImage(Texture2D& texture, ImageReference& image)
{
    // Tested before the view is requested so that a compressed texture gets the message about
    // formats.
    if (IsCompressedTextureFormat(texture.GetTextureFormat()))
    {
        ErrorStringObject(kUnsupportedFormatMessage, texture.GetInstanceID());
        return false;
    }
    // The encoders take a write view although they only read, so encoding needs pixel data in
    // memory.
    if (texture.GetSharedTextureData() == nullptr || !texture.GetWriteImageReference(&image, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", texture.GetInstanceID());
        return false;
    }
    return true;
}
} // namespace

// On failure an error is logged and false returned, and the content of bytes should not be used.
bool Texture2D::EncodeToPNG(dynamic_array<uint8_t>& bytes)
{
    ImageReference image;
    if (!GetEncodableImage(*this, image))
        return false;
    if (!EncodeImageToPNG(image, bytes))
    {
        ErrorStringObject("Failed to encode to PNG", GetInstanceID());
        return false;
    }
    return true;
}

bool Texture2D::EncodeToJPG(dynamic_array<uint8_t>& bytes, int quality)
{
    ImageReference image;
    if (!GetEncodableImage(*this, image))
        return false;
    if (!EncodeImageToJPEG(image, bytes, quality))
    {
        ErrorStringObject("Failed to encode to JPG", GetInstanceID());
        return false;
    }
    return true;
}
