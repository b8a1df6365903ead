#pragma once
// Images: ImageReference, a view of a rectangle of pixels in one TextureFormat with a row pitch
// (never owning them), and Image, a view that owns its buffer. Conversion between formats,
// scaling, flipping and clearing go through the pixel blitter (ImageBlitter.h).
//
// Only pixel-carrying formats (1-8 and 13-21) have pixels in a view: compressed formats, R16 and
// format 22 give a view whose pointer is null, and every blit on such a view does nothing.
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Scaling modes of ImageReference::BlitImage; 1 and 2 copy plainly when the sizes are equal.
enum BlitMode : int32_t
{
    kImageBlitCopy = 0,    // the overlapping top-left area, no scaling
    kImageBlitNearest = 1, // nearest-neighbour scale to the destination size
    kImageBlitBilinear = 2 // bilinear scale to the destination size
};

// True for the formats a view keeps pixels for.
bool IsPixelCarryingTextureFormat(int format);

class ImageReference
{
public:
    ImageReference() = default;
    // Keeps `data` only for a positive size and a pixel-carrying format.
    ImageReference(int width, int height, int rowBytes, int format, void* data);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    uint8_t* GetRowPtr(int y) const { return m_Image + static_cast<intptr_t>(y) * m_RowBytes; }
    bool HasPixels() const { return m_Image != nullptr; }

    // The clipped sub-rectangle; an empty view of the same format when nothing is left or this
    // view has no pixels.
    ImageReference GetSubImage(int x, int y, int width, int height) const;
    // Converts and copies `source` into this view (see BlitMode).
    void BlitImage(const ImageReference& source, int mode = kImageBlitCopy);
    // Copies `source` with its top-left at (x, y), clipped to both rectangles.
    void BlitImageAt(int x, int y, const ImageReference& source);
    void FlipImageY();
    // Fills the view with `colour`; mode is the blitter's clear mode (0 fills every channel).
    void ClearImage(const ColorRGBA32& colour, int mode = 0);

protected:
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Image = nullptr; // first pixel of the top row
};

class Image : public ImageReference
{
public:
    Image() = default;
    // Allocates width x height pixels (contents undefined). A size too large for memory logs an
    // error and leaves an image without pixels, like a non-pixel format or a size of 0.
    Image(int width, int height, int format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // New size and format; the buffer is kept when its capacity equals (exact) or is at least
    // (not exact) the new one, else it is replaced. Pixels are not preserved.
    void Reformat(int width, int height, int format, bool exact = false);
    // New size and format with the current pixels blitted into them with `mode`.
    void ReformatImage(int width, int height, int format, int mode = kImageBlitBilinear);
    // A copy of `source` in its size and format.
    void SetImage(const ImageReference& source, bool exact = false);

private:
    void Allocate(int width, int height, int format);
    void Free();
    int64_t Capacity() const;
};
