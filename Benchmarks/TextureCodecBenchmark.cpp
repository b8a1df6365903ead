// The image codecs, the block compressor, the S3TC decoder and the pixel blitter's conversions,
// each beside the library it wraps or a plain use of a comparable library on the same data:
//   PNG decoding against libpng reading the same file straight into rows (goal: within 1.1x),
//   JPEG decoding against libjpeg-turbo reading the same file (within 1.1x),
//   DXT1/DXT5 compression of 1024 x 1024 against a plain loop of stb_compress_dxt_block (1.1x),
//   S3TC decoding against libsquish's decompression of the same blocks (at most 1.0x),
//   ASTC decoding (4x4 and 8x8 blocks) against libastcenc decoding the same blocks with a context
//   made once, as a plain use of it would (within 1.1x),
//   RGBA32 to RGB565 and to ARGB32 of 2048 x 2048 against pixman's SRC composite and against plain
//   loops written for each pair (within 1.2x of the plain loops).
#include <benchmark/benchmark.h>

#include <astcenc.h>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <pixman.h>
#include <png.h>
#include <squish.h>
#include <stb_dxt.h>
#include <string>
#include <vector>
#include "Runtime/Textures/BlockCompression.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"
#include "External/ASTC/ASTCCodec.h"

namespace
{
// Times groups of routines that do the same job on one generated picture, so the ratio within a
// group reflects the code and not the input. The inputs are built on first use and kept in
// function-local statics: SourceImage makes the picture, PngFile and JpegFile encode it,
// CompressedBlocks and ASTCBlocks compress it. Each benchmark fetches its input before its timing
// loop, which keeps that preparation out of the measured time, and reports pixels as items. The
// side must stay a multiple of 8 so that it divides into whole blocks: 256 x 256 blocks of 4x4, or
// 128 x 128 of 8x8.
constexpr int kCodecSide = 1024;

// A photo-like RGBA32 picture: smooth gradients with a little noise, so the codecs and the
// block encoder see neither flat colour nor pure noise.
const Image& SourceImage(int side)
{
    // One slot holds the kCodecSide picture and the other holds whatever different side is asked
    // for first. A third side would be handed the picture already in slot 1, so it needs a slot of
    // its own. The pictures are kept until the program ends, which keeps the returned references
    // valid.
    static Image* images[2] = {};
    Image*& image = images[side == kCodecSide ? 0 : 1];
    if (image == nullptr)
    {
        image = new Image(side, side, kTexFormatRGBA32);
        // The fixed seed gives the same picture on each run, so timings and compressed sizes can
        // be compared between runs.
        uint32_t state = 7;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                state = state * 1664525u + 1013904223u;
                // Takes the top three bits, giving 0 to 7. The low bits of a generator that wraps
                // at a power of two repeat with short periods and would show up as a pattern.
                const int noise = static_cast<int>(state >> 29);
                uint8_t* p = image->GetRowPtr(y) + x * 4;
                p[0] = static_cast<uint8_t>((x * 255 / side + noise) & 0xFF);
                p[1] = static_cast<uint8_t>((y * 255 / side + noise) & 0xFF);
                p[2] = static_cast<uint8_t>(((x + y) * 127 / side + 2 * noise) & 0xFF);
                // Alpha falls from 255 along the top and left edges to 193 at the far corner: with
                // side 1024, 1023 * 1023 * 63 / 1048576 is 62. At side 2048 the product peaks near
                // 264 million, which still fits an int.
                p[3] = static_cast<uint8_t>(255 - (x * y * 63 / (side * side)));
            }
    }
    return *image;
}

const std::vector<uint8_t>& PngFile()
{
    // The lambda runs once, on the first call. The bytes are copied out because the encoder's
    // array ends with the lambda, while both PNG benchmarks read the returned vector later.
    static const std::vector<uint8_t> file = [] {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        EncodeImageToPNG(SourceImage(kCodecSide), bytes);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }();
    return file;
}

const std::vector<uint8_t>& JpegFile()
{
    static const std::vector<uint8_t> file = [] {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // Quality 90 is part of the workload: it affects how much coefficient data both JPEG
        // decoders have to read, so changing it changes both timings.
        EncodeImageToJPEG(SourceImage(kCodecSide), bytes, 90);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }();
    return file;
}

// ------------------------------------------------------------------------------------------------
// PNG

void BM_PNGDecode_Engine(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PngFile();
    // The buffer and the scratch array are declared outside the loop, so constructing and
    // destroying them is not timed.
    ImageDecodeBuffer buffer;
    dynamic_array<uint8_t> temporary(kMemTempAlloc);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodePNGIntoTarget(buffer, file.data(), file.size(), false, temporary));
    // iterations() is 64 bits wide and comes first, so the product is computed in 64 bits. One
    // iteration counts 1,048,576 pixels.
    state.SetItemsProcessed(state.iterations() * kCodecSide * kCodecSide);
}
BENCHMARK(BM_PNGDecode_Engine)->Unit(benchmark::kMillisecond);

// A read cursor over a PNG file in memory. It does not own the bytes, and position must stay at or
// below size, since PngDirectRead subtracts one from the other without a sign.
struct PngDirectReader
{
    const uint8_t* data;
    size_t size, position;
};

void PngDirectRead(png_structp png, png_bytep out, png_size_t length)
{
    PngDirectReader* reader = static_cast<PngDirectReader*>(png_get_io_ptr(png));
    // Comparing with the bytes left, and not adding length to position, keeps the test free of
    // overflow. png_error does not return: it jumps back to the setjmp in BM_PNGDecode_Libpng, so
    // the copy below runs only when enough bytes remain.
    if (length > reader->size - reader->position)
        png_error(png, "short");
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
}

// libpng alone, with the same transforms, into rows bottom first.
void BM_PNGDecode_Libpng(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PngFile();
    std::vector<uint8_t> pixels(static_cast<size_t>(kCodecSide) * kCodecSide * 4);
    std::vector<png_bytep> rows(kCodecSide);
    // Maps the file's top row to the last row of the buffer: row 0 points at row 1023 and row 1023
    // at the start. libpng then writes the picture bottom first with no separate flip.
    for (int i = 0; i < kCodecSide; ++i)
        rows[i] = pixels.data() + static_cast<size_t>(kCodecSide - 1 - i) * kCodecSide * 4;
    for (auto _ : state)
    {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // setjmp returns 0 on the first pass and non-zero when libpng reports an error inside the
        // block. Both paths go on to png_destroy_read_struct, so a failed decode still releases
        // its structures.
        if (setjmp(png_jmpbuf(png)) == 0)
        {
            // The reader lives on the stack of this block, so reads through the pointer given to
            // libpng must finish before the block ends. A new one per iteration starts again at
            // position 0.
            PngDirectReader reader = {file.data(), file.size(), 0};
            png_set_read_fn(png, &reader, PngDirectRead);
            png_read_info(png, info);
            // Moves alpha from last to first, so RGBA leaves as ARGB. Transforms have to be
            // requested after the header is read and before png_read_update_info, which applies
            // them to the row layout.
            png_set_swap_alpha(png);
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
            png_read_image(png, rows.data());
            png_read_end(png, nullptr);
        }
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kCodecSide * kCodecSide);
}
BENCHMARK(BM_PNGDecode_Libpng)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------------------------------------
// JPEG

void BM_JPEGDecode_Engine(benchmark::State& state)
{
    const std::vector<uint8_t>& file = JpegFile();
    ImageDecodeBuffer buffer;
    dynamic_array<uint8_t> temporary(kMemTempAlloc);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeJPEGIntoTarget(buffer, file.data(), file.size(), false, temporary));
    state.SetItemsProcessed(state.iterations() * kCodecSide * kCodecSide);
}
BENCHMARK(BM_JPEGDecode_Engine)->Unit(benchmark::kMillisecond);

void BM_JPEGDecode_LibjpegTurbo(benchmark::State& state)
{
    const std::vector<uint8_t>& file = JpegFile();
    std::vector<uint8_t> pixels(static_cast<size_t>(kCodecSide) * kCodecSide * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        // The error manager must be in place before jpeg_create_decompress, which can already
        // report errors through it. The standard one ends the process on a fatal error, so there
        // is no recovery path here.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // jpeg_read_header fills in a default output colour space, so this choice has to come
        // after it and before jpeg_start_decompress. The buffer relies on it, with three bytes per
        // pixel.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
        {
            // output_scanline is the next row to be delivered and advances with each read, so the
            // row pointer is worked out anew: scanline 0 goes to row 1023, scanline 1 to row 1022.
            JSAMPROW row = pixels.data() + static_cast<size_t>(kCodecSide - 1 - info.output_scanline) * kCodecSide * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        // Finishing is valid only after all scanlines have been read, which the loop above
        // ensures.
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kCodecSide * kCodecSide);
}
BENCHMARK(BM_JPEGDecode_LibjpegTurbo)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------------------------------------
// DXT compression (argument: 1 with alpha, DXT5; 0 without, DXT1)

void BM_DXTCompress_Engine(benchmark::State& state)
{
    const Image& image = SourceImage(kCodecSide);
    const bool alpha = state.range(0) != 0;
    // Sized for DXT5 at 16 bytes a block, 1 MiB in all. DXT1 takes 8 bytes a block and fills the
    // first half.
    std::vector<uint8_t> blocks(static_cast<size_t>(kCodecSide / 4) * (kCodecSide / 4) * 16);
    for (auto _ : state)
    {
        CompressImageDXT(kCodecSide, kCodecSide, image.GetImageData(), blocks.data(), alpha, false);
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetItemsProcessed(state.iterations() * kCodecSide * kCodecSide);
}
BENCHMARK(BM_DXTCompress_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DXTCompress_StbLoop(benchmark::State& state)
{
    const Image& image = SourceImage(kCodecSide);
    const int alpha = static_cast<int>(state.range(0));
    std::vector<uint8_t> blocks(static_cast<size_t>(kCodecSide / 4) * (kCodecSide / 4) * 16);
    const int pitch = kCodecSide * 4;
    for (auto _ : state)
    {
        uint8_t* out = blocks.data();
        // One 4x4 block as 16 RGBA pixels, the packed layout stb expects. The picture's rows are
        // 4096 bytes apart, so four pieces of 16 bytes have to be gathered for each block.
        uint8_t tile[64];
        for (int y = 0; y < kCodecSide; y += 4)
            for (int x = 0; x < kCodecSide; x += 4)
            {
                for (int row = 0; row < 4; ++row)
                    std::memcpy(tile + row * 16, image.GetImageData() + (y + row) * pitch + x * 4, 16);
                stb_compress_dxt_block(out, tile, alpha, STB_DXT_NORMAL);
                // Must match what stb just wrote: with alpha, an 8-byte alpha block followed by an
                // 8-byte colour block; without, the colour block alone.
                out += alpha ? 16 : 8;
            }
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetItemsProcessed(state.iterations() * kCodecSide * kCodecSide);
}
BENCHMARK(BM_DXTCompress_StbLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------------------------------------
// S3TC decoding of the same blocks (argument: 1 DXT1, 5 DXT5)

const std::vector<uint8_t>& CompressedBlocks(bool alpha)
{
    // One entry per format, filled on first request and then shared by both S3TC decoders. Being
    // sized exactly, 512 KiB for DXT1 and 1 MiB for DXT5, an entry is non-empty once built, so
    // empty() serves as the "not built yet" test.
    static std::vector<uint8_t> blocks[2];
    std::vector<uint8_t>& out = blocks[alpha ? 1 : 0];
    if (out.empty())
    {
        out.resize(static_cast<size_t>(kCodecSide / 4) * (kCodecSide / 4) * (alpha ? 16 : 8));
        CompressImageDXT(kCodecSide, kCodecSide, SourceImage(kCodecSide).GetImageData(), out.data(), alpha, false);
    }
    return out;
}

void BM_S3TCDecode_Engine(benchmark::State& state)
{
    // Here the argument is the DXT number, unlike the 0 or 1 of the compression benchmarks. Any
    // value other than 5 is treated as DXT1.
    const bool alpha = state.range(0) == 5;
    const std::vector<uint8_t>& blocks = CompressedBlocks(alpha);
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(kCodecSide) * kCodecSide);
    for (auto _ : state)
    {
        DecompressTextureBlocks(alpha ? kTexFormatDXT5 : kTexFormatDXT1, kCodecSide, kCodecSide, blocks.data(),
                                kCodecSide, kCodecSide, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kCodecSide * kCodecSide);
}
BENCHMARK(BM_S3TCDecode_Engine)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_S3TCDecode_Libsquish(benchmark::State& state)
{
    const bool alpha = state.range(0) == 5;
    const std::vector<uint8_t>& blocks = CompressedBlocks(alpha);
    std::vector<uint8_t> pixels(static_cast<size_t>(kCodecSide) * kCodecSide * 4);
    for (auto _ : state)
    {
        // The flag also tells squish the block size, so it must name the format CompressedBlocks
        // was asked for; otherwise the block bytes would be read at the wrong stride.
        squish::DecompressImage(pixels.data(), kCodecSide, kCodecSide, blocks.data(),
                                alpha ? squish::kDxt5 : squish::kDxt1);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kCodecSide * kCodecSide);
}
BENCHMARK(BM_S3TCDecode_Libsquish)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// The picture in ASTC blocks of a 4x4 or 8x8 footprint (encoded once, through our layer).
const std::vector<uint8_t>& ASTCBlocks(int footprint)
{
    // Slot 0 is for footprint 4 and slot 1 for any other, so a third footprint would share the 8x8
    // slot. ASTC blocks are 16 bytes whatever their footprint, so the picture takes 1 MiB at 4x4
    // and 256 KiB at 8x8.
    static std::vector<uint8_t> blocks[2];
    std::vector<uint8_t>& out = blocks[footprint == 4 ? 0 : 1];
    if (out.empty())
    {
        std::string error;
        // A failure is printed to stderr and does not stop the run. If the vector is still empty
        // afterwards, the next call tries again.
        if (!ASTC::Encode(SourceImage(kCodecSide).GetImageData(), kCodecSide, kCodecSide, footprint, footprint, out,
                          error))
            std::fprintf(stderr, "%s\n", error.c_str());
    }
    return out;
}

void BM_ASTCDecode_Engine(benchmark::State& state)
{
    const int footprint = int(state.range(0));
    const std::vector<uint8_t>& blocks = ASTCBlocks(footprint);
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(kCodecSide) * kCodecSide);
    // Must agree with the footprint the blocks were encoded with, since the format is what tells
    // the decoder how many pixels a block covers.
    const int format = footprint == 4 ? kTexFormatASTC_RGBA_4x4 : kTexFormatASTC_RGBA_8x8;
    for (auto _ : state)
    {
        DecompressTextureBlocks(format, kCodecSide, kCodecSide, blocks.data(), kCodecSide, kCodecSide, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kCodecSide * kCodecSide);
}
BENCHMARK(BM_ASTCDecode_Engine)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_ASTCDecode_Libastcenc(benchmark::State& state)
{
    const int footprint = int(state.range(0));
    const std::vector<uint8_t>& blocks = ASTCBlocks(footprint);
    std::vector<uint8_t> pixels(static_cast<size_t>(kCodecSide) * kCodecSide * 4);
    astcenc_config config{};
    // The block depth of 1 selects 2D blocks. The decompress-only flag yields a context that
    // cannot encode, which is enough here because the blocks come from ASTCBlocks.
    astcenc_config_init(ASTCENC_PRF_LDR, footprint, footprint, 1, ASTCENC_PRE_MEDIUM, ASTCENC_FLG_DECOMPRESS_ONLY,
                        &config);
    astcenc_context* context = nullptr;
    astcenc_context_alloc(&config, 1, &context);
    // astcenc takes one pointer per depth slice. It points into pixels, which must therefore not
    // be resized while image is in use.
    void* slices[1] = {pixels.data()};
    astcenc_image image{unsigned(kCodecSide), unsigned(kCodecSide), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    for (auto _ : state)
    {
        // The final 0 is the thread index, the one valid value for a context allocated for a
        // single thread.
        astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &identity, 0);
        // Readies the context for another image, so one context serves the whole loop and its
        // allocation stays outside the timing.
        astcenc_decompress_reset(context);
        benchmark::DoNotOptimize(pixels.data());
    }
    astcenc_context_free(context);
    state.SetItemsProcessed(state.iterations() * kCodecSide * kCodecSide);
}
BENCHMARK(BM_ASTCDecode_Libastcenc)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------------------------------------
// Pixel conversion of 2048 x 2048 RGBA32 (argument: the destination TextureFormat)

constexpr int kConvertSide = 2048;

void BM_Convert_Blitter(benchmark::State& state)
{
    const Image& source = SourceImage(kConvertSide);
    // The destination has the source's size, so the blit has no scaling to do and the cost is that
    // of the format conversion. The argument selects the format.
    Image destination(kConvertSide, kConvertSide, static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        destination.BlitImage(source);
        benchmark::DoNotOptimize(destination.GetImageData());
    }
    state.SetItemsProcessed(state.iterations() * kConvertSide * kConvertSide);
}
BENCHMARK(BM_Convert_Blitter)->Arg(kTexFormatRGB565)->Arg(kTexFormatARGB32)->Unit(benchmark::kMillisecond);

void BM_Convert_Pixman(benchmark::State& state)
{
    const Image& source = SourceImage(kConvertSide);
    const bool to565 = state.range(0) == kTexFormatRGB565;
    // In memory RGBA bytes are pixman's a8b8g8r8 word, ARGB bytes its b8g8r8a8 word.
    pixman_image_t* from =
        pixman_image_create_bits(PIXMAN_a8b8g8r8, kConvertSide, kConvertSide,
                                 reinterpret_cast<uint32_t*>(source.GetImageData()), source.GetRowBytes());
    // Sized for the 32-bit destination; RGB565 uses the first half. The uint32_t elements give the
    // alignment pixman's bits pointer calls for.
    std::vector<uint32_t> pixels(static_cast<size_t>(kConvertSide) * kConvertSide);
    // The stride is in bytes and pixman needs it to be a multiple of 4: 4096 for RGB565 and 8192
    // for ARGB32.
    pixman_image_t* to = pixman_image_create_bits(to565 ? PIXMAN_r5g6b5 : PIXMAN_b8g8r8a8, kConvertSide, kConvertSide,
                                                  pixels.data(), kConvertSide * (to565 ? 2 : 4));
    for (auto _ : state)
    {
        // The SRC operator with no mask replaces the destination without blending, which makes the
        // composite a pure format conversion.
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kConvertSide, kConvertSide);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Drops the image descriptions. The pixels were supplied by the caller, so they stay with the
    // source picture and the vector.
    pixman_image_unref(from);
    pixman_image_unref(to);
    state.SetItemsProcessed(state.iterations() * kConvertSide * kConvertSide);
}
BENCHMARK(BM_Convert_Pixman)->Arg(kTexFormatRGB565)->Arg(kTexFormatARGB32)->Unit(benchmark::kMillisecond);

// The same two conversions as plain loops written for this one pair of formats (the bytes in
// memory order, each channel rounded to its width), compiled like the engine.
void BM_Convert_PlainLoop(benchmark::State& state)
{
    const Image& source = SourceImage(kConvertSide);
    const bool to565 = state.range(0) == kTexFormatRGB565;
    const size_t count = static_cast<size_t>(kConvertSide) * kConvertSide;
    std::vector<uint8_t> pixels(count * (to565 ? 2 : 4));
    const uint8_t* in = source.GetImageData();
    for (auto _ : state)
    {
        uint8_t* out = pixels.data();
        if (to565)
        {
            for (size_t i = 0; i < count; ++i)
            {
                const uint8_t* p = in + 4 * i;
                // Adding 127 before dividing by 255 rounds to the nearest step. A green of 128
                // gives (8064 + 127) / 255 = 32, where plain division would give 31.
                const unsigned r = (p[0] * 31u + 127u) / 255u, g = (p[1] * 63u + 127u) / 255u,
                               b = (p[2] * 31u + 127u) / 255u;
                // Red takes the top five bits, green the middle six and blue the low five; alpha
                // is dropped. The bytes 255, 128, 0 become 31, 32, 0 and pack to 0xFC00.
                const uint16_t word = static_cast<uint16_t>((r << 11) | (g << 5) | b);
                // Copying the word stores it in the machine's byte order without writing through a
                // uint16_t pointer into a byte array.
                std::memcpy(out + 2 * i, &word, 2);
            }
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
            {
                const uint8_t* p = in + 4 * i;
                uint8_t* o = out + 4 * i;
                // Rotates the four bytes by one place: 10, 20, 30, 40 is written as 40, 10, 20,
                // 30. No value changes, so unlike the RGB565 branch there is no rounding.
                o[0] = p[3];
                o[1] = p[0];
                o[2] = p[1];
                o[3] = p[2];
            }
        }
        // Makes the compiler treat the buffer as observed. The loops above are visible to it and
        // their results are not read here, so without this it could drop the work.
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kConvertSide * kConvertSide);
}
BENCHMARK(BM_Convert_PlainLoop)->Arg(kTexFormatRGB565)->Arg(kTexFormatARGB32)->Unit(benchmark::kMillisecond);
} // namespace

// Defines main, so it has to stand outside the unnamed namespace. The BENCHMARK lines register
// their functions during static initialisation, before main parses the options and runs the
// selected ones.
BENCHMARK_MAIN();
