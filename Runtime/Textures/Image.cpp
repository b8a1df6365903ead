/*
 * Describes rectangles of pixels, either as views on memory held elsewhere or as images that own
 * their buffer. Copies, scales, flips and clears turn the views into surface descriptions and hand
 * them to the blitter, which does the format conversion. A null pixel pointer marks a view with
 * nothing to read or write, and it is tested in place of size and format. An owning image changes
 * its buffer by freeing and then allocating, or by taking over the buffer of a temporary.
 */
#include "Runtime/Textures/Image.h"
#include <algorithm>
#include <climits>
#include <limits>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Textures/ImageBlitter.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// Image buffers carry this much beyond their rows, so that readers working a word at a time may
// step past the last pixel.
constexpr int64_t kImageBufferSlack = 16;

BlitSurface SurfaceOf(const ImageReference& image)
{
    BlitSurface surface;
    surface.width = image.GetWidth();
    surface.height = image.GetHeight();
    surface.pitch = image.GetRowBytes();
    surface.format = GetPixelFormatForTextureFormat(image.GetFormat());
    surface.pixels = image.GetImageData();
    return surface;
}
} // namespace

bool IsPixelCarryingTextureFormat(int format) { return (format >= 1 && format <= 8) || (format >= 13 && format <= 21); }

// Size, pitch and format are stored even when the pointer is dropped, so a view without pixels can
// still report a width and height.
ImageReference::ImageReference(int width, int height, int rowBytes, int format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    if (width > 0 && height > 0 && IsPixelCarryingTextureFormat(format))
        m_Image = static_cast<uint8_t*>(data);
}

ImageReference ImageReference::GetSubImage(int x, int y, int width, int height) const
{
    if (m_Image == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    const int left = std::clamp(x, 0, m_Width);
    const int top = std::clamp(y, 0, m_Height);
    // Summed in 64 bits because left + width can exceed an int, for instance when a caller passes
    // INT_MAX to mean "the rest". A rectangle that ends up empty loses its pointer in the
    // constructor.
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(left) + std::max(width, 0), m_Width);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(top) + std::max(height, 0), m_Height);
    return ImageReference(static_cast<int>(right - left), static_cast<int>(bottom - top), m_RowBytes, m_Format,
                          GetRowPtr(top) + static_cast<intptr_t>(left) * BytesPerPixelForFormat(m_Format));
}

void ImageReference::BlitImage(const ImageReference& source, int mode)
{
    if (m_Image == nullptr || source.m_Image == nullptr)
        return;
    const bool sameSize = source.m_Width == m_Width && source.m_Height == m_Height;
    // Equal sizes need no resampling, so they take the copy whatever the mode, which also allows
    // rows of one format to be moved unconverted.
    if (mode == kImageBlitCopy || sameSize)
        BlitCopy(SurfaceOf(source), SurfaceOf(*this));
    else if (mode == kImageBlitNearest)
        BlitScaleNearest(SurfaceOf(source), SurfaceOf(*this));
    else
        BlitScaleBilinear(SurfaceOf(source), SurfaceOf(*this));
}

void ImageReference::BlitImageAt(int x, int y, const ImageReference& source)
{
    if (m_Image == nullptr || source.m_Image == nullptr)
        return;
    // Clip the source by what falls left of or above this view, then the target by the rest.
    const int skipX = x < 0 ? (x == INT_MIN ? INT_MAX : -x) : 0;
    // INT_MIN has no positive counterpart in an int, so it is mapped to INT_MAX instead of being
    // negated.
    const int skipY = y < 0 ? (y == INT_MIN ? INT_MAX : -y) : 0;
    // With x = -3 and a source 10 wide, skipX is 3, the visible part is 7 wide and the target
    // starts at column 0. GetSubImage trims the width to what remains.
    const ImageReference visibleSource = source.GetSubImage(skipX, skipY, source.m_Width, source.m_Height);
    ImageReference target = GetSubImage(std::max(x, 0), std::max(y, 0), visibleSource.m_Width, visibleSource.m_Height);
    target.BlitImage(visibleSource, kImageBlitCopy);
}

void ImageReference::FlipImageY() { BlitFlipY(SurfaceOf(*this)); }

void ImageReference::ClearImage(const ColorRGBA32& colour, int mode)
{
    (void)mode; // the blitter has one clear: every channel
    BlitClear(SurfaceOf(*this), colour.ToColorRGBAf());
}

Image::Image(int width, int height, int format) { Allocate(width, height, format); }

Image::~Image() { Free(); }

void Image::Free()
{
    if (m_Image != nullptr)
        KAVRI_FREE(kMemNewDelete, m_Image);
    m_Image = nullptr;
}

// Derived from the current size and format, not from the bytes once allocated. A 64x64 RGBA32
// image reused as 32x32 reports 4 + 32 * 128 = 4100, so growing back to 64x64 replaces the buffer.
int64_t Image::Capacity() const
{
    return m_Image == nullptr ? 0 : BytesPerPixelForFormat(m_Format) + static_cast<int64_t>(m_Height) * m_RowBytes;
}

// Overwrites m_Image without freeing it, so an image that already has a buffer must call Free
// first, as Reformat does.
void Image::Allocate(int width, int height, int format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = RowBytesForFormat(width, format);
    m_Image = nullptr;
    if (width <= 0 || height <= 0 || !IsPixelCarryingTextureFormat(format))
        return;
    const int64_t bytes = static_cast<int64_t>(width) * BytesPerPixelForFormat(format) * height + kImageBufferSlack;
    if (!IsImageSizeRepresentable(width, height, format) || bytes > std::numeric_limits<int32_t>::max())
    {
        ErrorString(Format("Image of %d x %d pixels in format %d is too large to allocate", width, height, format));
        m_Width = m_Height = m_RowBytes = 0;
        return;
    }
    m_Image = static_cast<uint8_t*>(KAVRI_MALLOC_NULL(kMemNewDelete, static_cast<size_t>(bytes)));
    if (m_Image == nullptr)
    {
        ErrorString(Format("Out of memory for an image of %d x %d pixels in format %d", width, height, format));
        m_Width = m_Height = m_RowBytes = 0;
    }
}

void Image::Reformat(int width, int height, int format, bool exact)
{
    // Uses the same formula as Capacity; the two must change together or the comparison below
    // loses its meaning.
    const int64_t wanted =
        BytesPerPixelForFormat(format) + static_cast<int64_t>(height) * RowBytesForFormat(width, format);
    const int64_t capacity = Capacity();
    const bool keep = m_Image != nullptr && width > 0 && height > 0 && IsPixelCarryingTextureFormat(format) &&
                      (exact ? capacity == wanted : capacity >= wanted);
    if (keep)
    {
        m_Format = format;
        m_Width = width;
        m_Height = height;
        m_RowBytes = RowBytesForFormat(width, format);
        return;
    }
    Free();
    Allocate(width, height, format);
}

void Image::ReformatImage(int width, int height, int format, int mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    // The blit still needs the old pixels, so the result is built in a temporary. If its
    // allocation fails, this image ends up without pixels too.
    Image converted(width, height, format);
    converted.BlitImage(*this, mode);
    Free();
    m_Format = converted.m_Format;
    m_Width = converted.m_Width;
    m_Height = converted.m_Height;
    m_RowBytes = converted.m_RowBytes;
    m_Image = converted.m_Image;
    // The buffer now belongs to this image; without this line the destructor of the temporary
    // would free it.
    converted.m_Image = nullptr;
}

void Image::SetImage(const ImageReference& source, bool exact)
{
    if (&source == this)
        return;
    // Matching the size and format first lets the copy cover the whole source without conversion.
    // Without pixels on either side the blit does nothing.
    Reformat(source.GetWidth(), source.GetHeight(), source.GetFormat(), exact);
    BlitImage(source, kImageBlitCopy);
}
