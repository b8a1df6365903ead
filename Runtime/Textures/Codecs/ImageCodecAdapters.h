#pragma once
// The small adapters that plug the PNG and JPEG libraries into memory: reading a PNG from a
// byte block, the JPEG memory source and destination, and the JPEG error manager that returns to
// the caller instead of ending the process. Only the codecs and their tests include this.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>
#include <png.h>

// A PNG file in memory and how far the reader has come.
struct PngMemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t position;
};
// libpng's read callback: copies the next `length` bytes. Input that ends early raises a library
// error ("Read past the end of the PNG data"), so no byte is ever invented.
void PngReadFromMemory(png_structp png, png_bytep out, png_size_t length);

// The JPEG error manager: the library's standard one whose error exit logs the message and jumps
// back to `recovery`; warnings ("premature end of data" among them) go to the console.
struct JpegErrorManager
{
    jpeg_error_mgr library;
    std::jmp_buf recovery;
    const char* failure; // a message of our own to log instead of the library's, or null
};
// Sets up the manager on a compressor or decompressor (before it is created).
jpeg_error_mgr* JpegErrorSetup(JpegErrorManager& manager);
[[noreturn]] void JpegErrorExit(j_common_ptr info);

// The memory source: the library's record followed by a two-byte end-of-image marker that stands
// in for data that ends early.
struct JpegMemorySource
{
    jpeg_source_mgr library;
    JOCTET endOfImage[2];
};
void JpegMemorySourceSetup(j_decompress_ptr info, const uint8_t* data, size_t length);
boolean JpegMemorySourceFill(j_decompress_ptr info);
void JpegMemorySourceSkip(j_decompress_ptr info, long count);

// The memory destination: a buffer handed in full to the sink each time it fills; Term records
// the bytes of the last, partial buffer, which the caller passes on.
typedef void (*JpegDestinationSink)(void* userData, const uint8_t* bytes, size_t count);
struct JpegMemoryDestination
{
    jpeg_destination_mgr library;
    JOCTET* buffer;
    size_t bufferSize;
    JpegDestinationSink sink;
    void* userData;
    size_t pendingBytes; // in the buffer after Term
    int flushCount;
    size_t* totalSize; // when set, counts every byte written
};
constexpr size_t kJpegDestinationBufferSize = 65535;
void JpegMemoryDestinationInit(j_compress_ptr info);
boolean JpegMemoryDestinationFlush(j_compress_ptr info);
void JpegMemoryDestinationTerm(j_compress_ptr info);
