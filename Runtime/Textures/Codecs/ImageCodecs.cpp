/*
 * Decodes PNG and JPEG bytes through libpng and libjpeg, compresses the pixels to DXT blocks when
 * asked, and encodes images into byte arrays. Each library run is split: an outer function owns a
 * state struct and frees it, while an inner Run function holds the setjmp that library errors jump
 * back to, so cleanup follows both outcomes. LoadImageIntoTarget picks a decoder, which checks the
 * declared size, gets its rows from PrepareImageForDecode and fills them; compression then reads
 * the temporary buffer. Encoders convert the image first and cut the array back to its old length
 * on failure.
 */
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/Textures/BlockCompression.h"
#include "Runtime/Textures/Codecs/ImageCodecAdapters.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// Deflate turns at most 1032 bytes into one: a PNG whose rows need more than that many times its
// own size cannot be whole.
constexpr uint64_t kMaxDeflateRatio = 1032;
// A complete Huffman-coded JPEG spends at least two bits on each 8 x 8 block of its first
// component (256 pixels a byte, reached only by a flat image); twice that is more than any real
// file reaches. Small images are always allowed, so truncated files of a sensible size still load.
constexpr uint64_t kMaxJpegPixelsPerByte = 512;
// 1024 x 1024 pixels pass whatever the file's length. Above that the ratio counts: 2048 x 2048 is
// 4194304 pixels, so the file needs at least 8192 bytes.
constexpr uint64_t kJpegPixelsAlwaysAllowed = 1u << 20;
// Progressive files may split an image into many scans; more than this is no real file.
constexpr int kMaxJpegScans = 1000;

// W and R each expand to three bytes, so a row is 24 bytes without padding, the row size
// GetImageDecodeErrorPicture passes on.
const uint8_t kErrorPicture[8 * 8 * 3] = {
#define W 255, 255, 255
#define R 255, 0, 0
    W, W, W, R, R, W, W, W, // row 0 (bottom)
    W, W, W, R, R, W, W, W, //
    W, W, W, W, W, W, W, W, //
    W, W, W, R, R, W, W, W, //
    W, W, W, W, R, R, W, W, //
    W, R, R, W, W, R, R, W, //
    W, R, R, W, W, R, R, W, //
    W, W, R, R, R, R, W, W, // row 7 (top)
#undef W
#undef R
};

// The unsigned parameter also refuses negative sizes: InitStorage casts its ints, and -1 becomes
// 4294967295, far above the limit.
bool IsAcceptedSide(uint32_t side) { return side >= 1 && side <= static_cast<uint32_t>(kMaxDecodedImageSide); }

// ------------------------------------------------------------------------------------------------
// PNG decoding

struct PngDecodeState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Kept here and not in a local of RunPngDecode, because a longjmp out of png_read_rows would
    // lose the pointer; DecodePNGIntoTarget frees it.
    png_bytep* rows = nullptr;
};

// libpng requires that an error handler does not return. The jump lands at the setjmp in
// RunPngDecode, which then returns false.
[[noreturn]] void PngDecodeError(png_structp png, png_const_charp message)
{
    ErrorString(Format("Could not decode the PNG image: %s", message));
    png_longjmp(png, 1);
}

void PngIgnoreWarning(png_structp, png_const_charp) {}

// Runs the library on the state's structures; every library error returns false here.
bool RunPngDecode(PngDecodeState& state, PngMemoryReader& reader, ImageDecodeTarget& target, bool compress,
                  dynamic_array<uint8_t>& temporary)
{
    png_structp png = state.png;
    png_infop info = state.info;
    // Must come before the other library calls here: an error in one of them resumes at this line
    // with a non-zero value.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &reader, PngReadFromMemory);
    png_read_info(png, info); // reads up to the pixel data; nothing the size of the image is made yet

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (!IsAcceptedSide(width) || !IsAcceptedSide(height))
    {
        ErrorString(Format("Could not decode the PNG image: its size %u x %u is outside 1 to %d on a side", width,
                           height, kMaxDecodedImageSide));
        return false;
    }
    // Bits are rounded up to whole bytes: 10 grey pixels of 1 bit give (10 + 7) / 8 = 2. The sum
    // is 64-bit because 16384 rows of 16384 RGBA pixels at 16 bits reach 2^31 bytes, too many for
    // an int.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * png_get_channels(png, info) * bitDepth + 7) / 8;
    // The extra byte is the filter type that PNG stores in front of each row.
    if (static_cast<uint64_t>(height) * (rowBytes + 1) > reader.size * kMaxDeflateRatio)
    {
        ErrorString(
            Format("Could not decode the PNG image: it declares %u x %u pixels, more than its %zu bytes can hold",
                   width, height, reader.size));
        return false;
    }

    // From here on a chunk with a wrong checksum is used without a warning, so slightly damaged
    // files still give a picture. Chunks already read by png_read_info had the library's default
    // handling.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    // The calls from here to the gamma step bring every PNG colour type to four 8-bit channels.
    // Samples of 16 bits keep their high byte: 0x12FF becomes 0x12.
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    // Unpacking alone would leave 1-bit white as the value 1. This scales grey to the full range:
    // 1 of 1 bit becomes 255, 2 of 2 bits becomes 170.
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // A tRNS chunk gives alpha to a file whose colour type has none, so it also decides below
    // whether a filler byte is needed.
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Uncompressed storage is ARGB32, alpha first. The compressed path keeps RGBA, the order of
    // the temporary buffer.
    if (!compress)
        png_set_swap_alpha(png);
    // An image without alpha gets an opaque fourth byte. libpng does not treat a filler as alpha,
    // so the swap above does not move it and its side is chosen here to match.
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency)
        png_set_filler(png, 255, compress ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    // Only a file with a gAMA chunk is corrected, for a display exponent of 2.0. A file gamma of
    // 0.5 gives the product 1 and leaves the samples as they are.
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma) != 0)
        png_set_gamma(png, 2.0, fileGamma);
    // Gives 7 passes for an interlaced file and 1 otherwise. It has to precede
    // png_read_update_info, which fixes the transformations and the output row size.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows below have room for width * 4 bytes; a larger output row would write past them.
    // png_error jumps to the setjmp above.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        png_error(png, "unexpected pixel layout");

    ImageReference image;
    if (!PrepareImageForDecode(target, compress ? kTexFormatDXT5 : kTexFormatARGB32, static_cast<int>(width),
                               static_cast<int>(height), compress, image, temporary))
    {
        ErrorString(Format("Could not decode the PNG image: no storage for %u x %u pixels", width, height));
        return false;
    }
    state.rows = static_cast<png_bytep*>(KAVRI_MALLOC(kMemTempAlloc, sizeof(png_bytep) * height));
    // File row 0 is the top and goes to the last image row: with height 4, file rows 0 to 3 land
    // in image rows 3 to 0.
    for (png_uint_32 i = 0; i < height; ++i)
        state.rows[i] = image.GetRowPtr(static_cast<int>(height - 1 - i));
    // Each pass goes over the same rows and adds its own pixels, so the row pointers must stay
    // unchanged between passes.
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, state.rows, nullptr, height);
    // Reads the chunks after the pixels; an error there still fails the decode although the pixels
    // are in place.
    png_read_end(png, nullptr);
    return true;
}

// ------------------------------------------------------------------------------------------------
// JPEG decoding

struct JpegProgress
{
    jpeg_progress_mgr library;
};

// libjpeg calls this while it decodes, so a small file with a huge number of scans cannot keep the
// decoder busy: scan 1000 passes, scan 1001 stops. The casts rely on RunJpegDecode, which installs
// this on a decompressor whose err comes from a JpegErrorManager.
void JpegLimitScans(j_common_ptr info)
{
    j_decompress_ptr decompressor = reinterpret_cast<j_decompress_ptr>(info);
    if (decompressor->input_scan_number <= kMaxJpegScans)
        return;
    reinterpret_cast<JpegErrorManager*>(info->err)->failure = "more scans than any real image has";
    JpegErrorExit(info);
}

struct JpegDecodeState
{
    jpeg_decompress_struct info;
    JpegErrorManager error;
    JpegProgress progress;
    // Set after jpeg_create_decompress returns. Before that, info holds uninitialised fields and
    // must not be passed to jpeg_destroy_decompress.
    bool created = false;
};

bool RunJpegDecode(JpegDecodeState& state, const uint8_t* data, size_t length, ImageDecodeTarget& target, bool compress,
                   dynamic_array<uint8_t>& temporary)
{
    jpeg_decompress_struct* info = &state.info;
    // The error manager and the jump point come first because jpeg_create_decompress can itself
    // report an error.
    info->err = JpegErrorSetup(state.error);
    if (setjmp(state.error.recovery))
        return false;
    jpeg_create_decompress(info);
    state.created = true;
    // Creation clears the struct apart from a few fields such as err, so the progress monitor and
    // the data source can only be attached after it.
    state.progress.library.progress_monitor = JpegLimitScans;
    info->progress = &state.progress.library;
    JpegMemorySourceSetup(info, data, length);
    jpeg_read_header(info, TRUE);

    const uint32_t width = info->image_width;
    const uint32_t height = info->image_height;
    if (!IsAcceptedSide(width) || !IsAcceptedSide(height))
    {
        ErrorString(Format("Could not decode the JPEG image: its size %u x %u is outside 1 to %d on a side", width,
                           height, kMaxDecodedImageSide));
        return false;
    }
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    if (pixels > kJpegPixelsAlwaysAllowed && pixels > length * kMaxJpegPixelsPerByte)
    {
        ErrorString(
            Format("Could not decode the JPEG image: it declares %u x %u pixels, more than its %zu bytes can hold",
                   width, height, length));
        return false;
    }

    // jpeg_read_header sets a default output colour space, so the choice has to fall between it
    // and jpeg_start_decompress. JCS_EXT_RGBA, a libjpeg-turbo extension, fills the fourth byte
    // with 255.
    info->out_color_space = compress ? JCS_EXT_RGBA : JCS_RGB;
    jpeg_start_decompress(info);
    const int components = compress ? 4 : 3;
    // jpeg_read_scanlines writes output_width * output_components bytes a row, so this check keeps
    // it inside the rows prepared below.
    if (info->output_components != components || info->output_width != width || info->output_height != height)
    {
        ErrorString("Could not decode the JPEG image: unexpected output layout");
        return false;
    }
    ImageReference image;
    if (!PrepareImageForDecode(target, compress ? kTexFormatDXT1 : kTexFormatRGB24, static_cast<int>(width),
                               static_cast<int>(height), compress, image, temporary))
    {
        ErrorString(Format("Could not decode the JPEG image: no storage for %u x %u pixels", width, height));
        return false;
    }
    while (info->output_scanline < info->output_height)
    {
        // output_scanline counts from the top and is advanced by jpeg_read_scanlines, so the row
        // has to be worked out before each call.
        JSAMPROW row = image.GetRowPtr(static_cast<int>(height - 1 - info->output_scanline));
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

// ------------------------------------------------------------------------------------------------
// Encoding

// The image itself when it is already in `format`, else a converted copy in `converted`.
ImageReference ImageInFormat(const ImageReference& image, int format, Image& converted)
{
    if (image.GetFormat() == format)
        return image;
    // The pixels belong to the caller's Image; it must outlive the reference returned here, which
    // is why both encoders declare it next to their source.
    converted.Reformat(image.GetWidth(), image.GetHeight(), format);
    converted.BlitImage(image);
    return converted;
}

// Owned by EncodeImageToPNG, so both structures can still be destroyed after RunPngEncode was left
// through a longjmp.
struct PngEncodeState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
};

[[noreturn]] void PngEncodeError(png_structp png, png_const_charp message)
{
    ErrorString(Format("Could not encode the PNG image: %s", message));
    png_longjmp(png, 1);
}

// libpng hands over its output in many small pieces; the io pointer is the byte array given to
// png_set_write_fn.
void PngWriteToByteArray(png_structp png, png_bytep data, png_size_t length)
{
    AppendToByteArray(*static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png)), data, length);
}

// An array has nothing to flush, but the function is needed: given null, libpng falls back to a
// default that treats the io pointer as a FILE.
void PngFlushNothing(png_structp) {}

bool RunPngEncode(PngEncodeState& state, const ImageReference& image, bool alpha, dynamic_array<uint8_t>& bytes)
{
    png_structp png = state.png;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &bytes, PngWriteToByteArray, PngFlushNothing);
    // The fastest zlib level that still compresses: larger files, identical pixels.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, state.info, static_cast<png_uint_32>(image.GetWidth()),
                 static_cast<png_uint_32>(image.GetHeight()), 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, state.info);
    // Each row is read as 4 or 3 bytes a pixel according to the colour type above, so `alpha` must
    // agree with the image's format.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, state.info);
    return true;
}

struct JpegEncodeState
{
    jpeg_compress_struct info;
    JpegErrorManager error;
    JpegMemoryDestination destination;
    // As in JpegDecodeState, tells EncodeImageToJPEG whether info may be destroyed.
    bool created = false;
};

void JpegSinkToByteArray(void* userData, const uint8_t* data, size_t count)
{
    AppendToByteArray(*static_cast<dynamic_array<uint8_t>*>(userData), data, count);
}

// EncodeImageToJPEG must have filled in the destination's buffer, sink and counters before this;
// only the library callbacks are attached here.
bool RunJpegEncode(JpegEncodeState& state, const ImageReference& image, int quality)
{
    jpeg_compress_struct* info = &state.info;
    info->err = JpegErrorSetup(state.error);
    if (setjmp(state.error.recovery))
        return false;
    jpeg_create_compress(info);
    state.created = true;
    state.destination.library.init_destination = JpegMemoryDestinationInit;
    state.destination.library.empty_output_buffer = JpegMemoryDestinationFlush;
    state.destination.library.term_destination = JpegMemoryDestinationTerm;
    info->dest = &state.destination.library;
    info->image_width = static_cast<JDIMENSION>(image.GetWidth());
    info->image_height = static_cast<JDIMENSION>(image.GetHeight());
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first. They also include a quality, so
    // jpeg_set_quality has to follow.
    jpeg_set_defaults(info);
    // FALSE allows quantisation values above 255 at low qualities instead of limiting them to the
    // baseline range.
    jpeg_set_quality(info, std::clamp(quality, 0, 100), FALSE);
    jpeg_start_compress(info, TRUE);
    for (int y = image.GetHeight() - 1; y >= 0; --y)
    {
        JSAMPROW row = image.GetRowPtr(y);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}
} // namespace

bool ImageDecodeBuffer::InitStorage(int width, int height, int format, int flags)
{
    // Both refusals come before any member changes, so a false result leaves the old size, format
    // and data in agreement.
    if (!IsAcceptedSide(static_cast<uint32_t>(width)) || !IsAcceptedSide(static_cast<uint32_t>(height)))
        return false;
    const bool mipMaps = (flags & 1) != 0;
    const int size =
        mipMaps ? CalculateImageMipMapSize(width, height, format) : CalculateImageSize(width, height, format);
    if (size <= 0)
        return false;
    if ((flags & 16) != 0)
        m_Data.resize_uninitialized(static_cast<size_t>(size));
    else
        m_Data.assign(static_cast<size_t>(size), 0);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_MipMaps = mipMaps;
    return true;
}

// The view points into m_Data and is writable even from a const buffer; a later InitStorage may
// move the storage and leave it dangling.
ImageReference ImageDecodeBuffer::GetImage() const
{
    return ImageReference(m_Width, m_Height, RowBytesForFormat(m_Width, m_Format), m_Format,
                          m_Data.empty() ? nullptr : const_cast<uint8_t*>(m_Data.data()));
}

bool ImageDecodeBuffer::GetWriteImage(ImageReference& image)
{
    image = GetImage();
    return image.HasPixels();
}

// The const_cast only satisfies the constructor. The array is constant, so the view may be read,
// as LoadImageIntoTarget does, but not written.
ImageReference GetImageDecodeErrorPicture()
{
    return ImageReference(8, 8, 8 * 3, kTexFormatRGB24, const_cast<uint8_t*>(kErrorPicture));
}

bool PrepareImageForDecode(ImageDecodeTarget& target, int format, int width, int height, bool compress,
                           ImageReference& image, dynamic_array<uint8_t>& temporary)
{
    const bool mipMaps = target.HasMipMaps();
    if (width != target.GetDataWidth() || height != target.GetDataHeight() || format != target.GetDataFormat())
    {
        // 17 is 16 + 1: unfilled, with a mip chain. Clearing would be wasted work on level 0,
        // which the decoder overwrites.
        if (!target.InitStorage(width, height, format, mipMaps ? 17 : 16))
            return false;
    }
    if (!compress)
        return target.GetWriteImage(image);
    if (!IsImageAreaAllowed(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
        return false;
    // Room for the whole chain lets CreateMipMap later write the smaller levels behind level 0: 4
    // x 4 pixels take 64 + 16 + 4 = 84 bytes.
    const int64_t size = mipMaps ? CalculateImageMipMapSize(width, height, kTexFormatRGBA32)
                                 : CalculateImageSize64(width, height, kTexFormatRGBA32);
    if (size <= 0)
        return false;
    temporary.resize_uninitialized(static_cast<size_t>(size));
    // The view stays valid only while `temporary` is not resized.
    image = ImageReference(width, height, width * 4, kTexFormatRGBA32, temporary.data());
    return true;
}

bool DecodePNGIntoTarget(ImageDecodeTarget& target, const uint8_t* data, size_t length, bool compress,
                         dynamic_array<uint8_t>& temporary)
{
    // The length is tested before png_sig_cmp, which reads 8 bytes.
    if (data == nullptr || length < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    PngDecodeState state;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngDecodeError, PngIgnoreWarning);
    if (state.png == nullptr)
        return false;
    state.info = png_create_info_struct(state.png);
    PngMemoryReader reader = {data, length, 0};
    // A null info skips the run, and the destroy call below then gets null in its place.
    const bool decoded = state.info != nullptr && RunPngDecode(state, reader, target, compress, temporary);
    png_destroy_read_struct(&state.png, state.info != nullptr ? &state.info : nullptr, nullptr);
    if (state.rows != nullptr)
        KAVRI_FREE(kMemTempAlloc, state.rows);
    return decoded;
}

bool DecodeJPEGIntoTarget(ImageDecodeTarget& target, const uint8_t* data, size_t length, bool compress,
                          dynamic_array<uint8_t>& temporary)
{
    if (data == nullptr || length == 0)
        return false;
    JpegDecodeState state;
    const bool decoded = RunJpegDecode(state, data, length, target, compress, temporary);
    if (state.created)
        jpeg_destroy_decompress(&state.info);
    return decoded;
}

bool LoadImageIntoTarget(ImageDecodeTarget& target, const uint8_t* data, size_t length, int compressMode)
{
    const bool compress = compressMode != kImageCompressNone;
    dynamic_array<uint8_t> temporary(kMemTempAlloc);
    bool decoded = false;
    if (data != nullptr && length != 0)
    {
        if (data[0] == 0xFF)
            decoded = DecodeJPEGIntoTarget(target, data, length, compress, temporary);
        else if (data[0] == 0x89)
            decoded = DecodePNGIntoTarget(target, data, length, compress, temporary);
    }
    // A failed decode may already have re-made the storage, so it is made again as 8 x 8 without
    // mip maps. The result is true here too: callers cannot tell a failed load by the return
    // value.
    if (!decoded)
    {
        ImageReference picture;
        if (!target.InitStorage(8, 8, kTexFormatRGB24, 0) || !target.GetWriteImage(picture))
            return false;
        picture.BlitImage(GetImageDecodeErrorPicture());
        return true;
    }

    const int format = target.GetDataFormat();
    uint8_t* blocks = target.GetWriteData();
    // Uncompressed pixels are already in level 0 and `temporary` is empty; smaller levels are not
    // built on this path.
    if ((format != kTexFormatDXT1 && format != kTexFormatDXT5) || temporary.empty() || blocks == nullptr)
        return true;
    const int width = target.GetDataWidth();
    const int height = target.GetDataHeight();
    const bool alpha = format == kTexFormatDXT5;
    const bool dither = compressMode == kImageCompressDithered;
    CompressImageDXT(width, height, temporary.data(), blocks, alpha, dither);
    if (target.HasMipMaps())
    {
        // Levels are averaged from the RGBA pixels and compressed one by one, so block compression
        // errors do not pass from one level to the next.
        CreateMipMap(temporary.data(), width, height, 1, kTexFormatRGBA32);
        const int levels = CalculateMipMapCount3D(width, height, 1);
        for (int level = 1; level < levels; ++level)
        {
            // The two buffers have different offsets: for 8 x 8, level 1 starts at byte 256 of the
            // pixels but at byte 64 of the DXT5 blocks. The lower bound of 1 matters for oblong
            // images: 8 x 2 goes to 4 x 1, 2 x 1, 1 x 1.
            CompressImageDXT(std::max(width >> level, 1), std::max(height >> level, 1),
                             temporary.data() + CalculateMipMapOffset(width, height, kTexFormatRGBA32, level),
                             blocks + CalculateMipMapOffset(width, height, format, level), alpha, dither);
        }
    }
    return true;
}

bool EncodeImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& bytes)
{
    if (!image.HasPixels())
        return false;
    const bool alpha = HasAlphaTextureFormat(image.GetFormat());
    Image converted;
    const ImageReference source = ImageInFormat(image, alpha ? kTexFormatRGBA32 : kTexFormatRGB24, converted);
    if (!source.HasPixels())
        return false;
    PngEncodeState state;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngEncodeError, PngIgnoreWarning);
    if (state.png == nullptr)
        return false;
    state.info = png_create_info_struct(state.png);
    // Bytes already in the array are kept; after an error only what this call added is cut off.
    const size_t start = bytes.size();
    bytes.reserve(start + 4096);
    const bool encoded = state.info != nullptr && RunPngEncode(state, source, alpha, bytes);
    png_destroy_write_struct(&state.png, state.info != nullptr ? &state.info : nullptr);
    if (!encoded)
        bytes.resize_uninitialized(start);
    return encoded && bytes.size() > start;
}

bool EncodeImageToJPEG(const ImageReference& image, dynamic_array<uint8_t>& bytes, int quality)
{
    if (!image.HasPixels())
        return false;
    Image converted;
    const ImageReference source = ImageInFormat(image, kTexFormatRGB24, converted);
    if (!source.HasPixels())
        return false;
    JpegEncodeState state;
    state.destination.buffer = static_cast<JOCTET*>(KAVRI_MALLOC(kMemTempAlloc, kJpegDestinationBufferSize));
    state.destination.bufferSize = kJpegDestinationBufferSize;
    state.destination.sink = JpegSinkToByteArray;
    state.destination.userData = &bytes;
    state.destination.pendingBytes = 0;
    state.destination.flushCount = 0;
    state.destination.totalSize = nullptr;
    const size_t start = bytes.size();
    bool encoded = RunJpegEncode(state, source, quality);
    // What libjpeg left in the buffer, counted by pendingBytes, has not reached the array through
    // the sink yet.
    if (encoded)
        AppendToByteArray(bytes, state.destination.buffer, state.destination.pendingBytes);
    else
        bytes.resize_uninitialized(start);
    if (state.created)
        jpeg_destroy_compress(&state.info);
    KAVRI_FREE(kMemTempAlloc, state.destination.buffer);
    return encoded;
}

bool SaveImageToPNGFile(const ImageReference& image, std::string_view path)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // A failed encode stops before the write, so the file at the path is then left untouched.
    return EncodeImageToPNG(image, bytes) && WriteBytesToFile(bytes.data(), bytes.size(), path);
}

void AppendToByteArray(dynamic_array<uint8_t>& bytes, const uint8_t* data, size_t count)
{
    if (count == 0)
        return;
    const size_t size = bytes.size();
    const size_t capacity = bytes.capacity();
    // With size 10, capacity 12 and count 3, 13 bytes are needed and 12 + 6 = 18 are reserved.
    // Growing by half keeps the encoders' many small appends from copying the array each time.
    // `data` must not point into `bytes`, since reserving can move it.
    if (size + count > capacity)
        bytes.reserve(std::max(size + count, capacity + capacity / 2));
    bytes.resize_uninitialized(size + count);
    std::memcpy(bytes.data() + size, data, count);
}
