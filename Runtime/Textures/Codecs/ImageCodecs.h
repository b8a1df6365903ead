#pragma once
// PNG and JPEG files to and from images: the decoders (chosen by the file's first byte), the
// 8 x 8 error picture that stands in for a file that cannot be decoded, and the encoders into
// growing byte arrays. Both file formats store the top row first and images keep the bottom row
// first, so every decoder and encoder walks the rows in reverse.
//
// Decoders write into an ImageDecodeTarget: a texture being loaded, or an ImageDecodeBuffer in
// memory. A decode that is asked to compress writes 32-bit RGBA pixels into a temporary buffer
// that LoadImageIntoTarget then turns into DXT1 or DXT5 blocks level by level.
//
// Hostile input never crashes and never makes an allocation the file cannot justify: sizes above
// kMaxDecodedImageSide on a side, and sizes whose pixels the file's bytes could not hold, are
// refused with a logged error before any pixel storage is made.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Textures/Image.h"

// The largest width or height a decoder accepts (the largest texture).
constexpr int kMaxDecodedImageSide = 16384;

// Compress modes of LoadImageIntoTarget.
enum ImageCompressMode : int
{
    kImageCompressNone = 0,
    kImageCompress = 1,        // DXT1 for JPEG, DXT5 for PNG
    kImageCompressDithered = 2 // the same with the block encoder's dithering
};

// The pixel storage a decoder fills: one image with an optional mip chain, stored level after
// level (largest first) in its format's layout.
class ImageDecodeTarget
{
public:
    virtual ~ImageDecodeTarget() = default;
    virtual int GetDataFormat() const = 0;
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool HasMipMaps() const = 0;
    // New storage of this size and format, one image. Flags: bit 0 (1) a mip chain, bit 4 (16)
    // leave the new data unfilled. False, with the old storage kept, when it cannot be made.
    virtual bool InitStorage(int width, int height, int format, int flags) = 0;
    // A writable view of level 0 (false for a format without pixels or without storage).
    virtual bool GetWriteImage(ImageReference& image) = 0;
    // The whole writable storage (every level), or null.
    virtual uint8_t* GetWriteData() = 0;
};

// An ImageDecodeTarget in memory: what a decode gives when no texture takes it.
class ImageDecodeBuffer : public ImageDecodeTarget
{
public:
    explicit ImageDecodeBuffer(bool mipMaps = false) : m_MipMaps(mipMaps) {}

    int GetDataFormat() const override { return m_Format; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMaps() const override { return m_MipMaps; }
    bool InitStorage(int width, int height, int format, int flags) override;
    bool GetWriteImage(ImageReference& image) override;
    uint8_t* GetWriteData() override { return m_Data.empty() ? nullptr : m_Data.data(); }

    // A view of level 0 (no pixels for a compressed format).
    ImageReference GetImage() const;
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }

private:
    int m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    bool m_MipMaps;
    dynamic_array<uint8_t> m_Data{kMemTexture};
};

// The 8 x 8 RGB24 picture (a red question mark on white, bottom row first) of a failed load.
ImageReference GetImageDecodeErrorPicture();

// Loads a PNG (first byte 0x89) or JPEG (first byte 0xFF) into the target; compressMode is an
// ImageCompressMode and compresses into DXT5 (PNG) or DXT1 (JPEG) with every level of a mip
// chain. Any other first byte, no data or a failing decoder gives the 8 x 8 RGB24 error picture.
// False only when even the error picture's storage cannot be made.
bool LoadImageIntoTarget(ImageDecodeTarget& target, const uint8_t* data, size_t length, int compressMode);

// Prepares the destination of a decode of a width x height image in `format`: the target's
// storage is re-made (flags 17 with a mip chain, else 16) when its size or format differ.
// Without compression `image` is the target's level 0; with it, `temporary` receives a 32-bit
// RGBA buffer (every level when the target has a mip chain) and `image` views its level 0.
bool PrepareImageForDecode(ImageDecodeTarget& target, int format, int width, int height, bool compress,
                           ImageReference& image, dynamic_array<uint8_t>& temporary);

// The decoders: into ARGB32 (PNG) or RGB24 (JPEG) storage, or with `compress` into DXT5 (PNG) or
// DXT1 (JPEG) storage with the RGBA pixels in `temporary` (the blocks are not made here). False,
// with a logged error, for data that is not a whole image of the format.
bool DecodePNGIntoTarget(ImageDecodeTarget& target, const uint8_t* data, size_t length, bool compress,
                         dynamic_array<uint8_t>& temporary);
bool DecodeJPEGIntoTarget(ImageDecodeTarget& target, const uint8_t* data, size_t length, bool compress,
                          dynamic_array<uint8_t>& temporary);

// Encoders: append a whole file to `bytes`. PNG writes 8-bit RGBA (colour type 6) for formats
// with alpha and 8-bit RGB (colour type 2) otherwise; JPEG writes RGB with quality 0-100. Other
// pixel formats are converted first. False for an image without pixels or a library error.
bool EncodeImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& bytes);
bool EncodeImageToJPEG(const ImageReference& image, dynamic_array<uint8_t>& bytes, int quality);
// EncodeImageToPNG, then the bytes into the file at the path (created or replaced).
bool SaveImageToPNGFile(const ImageReference& image, std::string_view path);

// Appends count bytes; the capacity grows, when needed, to the larger of the new size and one
// and a half times the old capacity.
void AppendToByteArray(dynamic_array<uint8_t>& bytes, const uint8_t* data, size_t count);
