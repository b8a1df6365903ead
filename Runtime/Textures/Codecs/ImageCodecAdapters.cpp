/*
 * Supplies the callbacks through which libpng and libjpeg read from memory, write to a fixed
 * buffer and report errors. Each callback finds its state through the library's own record: an I/O
 * pointer for PNG, and for JPEG a struct whose first member is the library's struct, so one
 * pointer serves as both. A fatal JPEG error leaves by longjmp, so the caller must have called
 * setjmp on the recovery buffer before any library call that can fail.
 */
#include "Runtime/Textures/Codecs/ImageCodecAdapters.h"
#include <cstring>
#include <jerror.h>
#include "Runtime/Foundation/Logging/LogAssert.h"

void PngReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    PngMemoryReader* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    // The position moves only after the length check, so it never passes the size and this
    // subtraction cannot wrap. With 4 bytes left, a request for 8 raises the error and copies
    // nothing; png_error does not return.
    const size_t remaining = reader->size - reader->position;
    if (length > remaining)
        png_error(png, "Read past the end of the PNG data");
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
}

namespace
{
// Warnings and traces of the JPEG library: one console line each.
void JpegOutputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    printf_console("JPEG: %s\n", text);
}
} // namespace

jpeg_error_mgr* JpegErrorSetup(JpegErrorManager& manager)
{
    // The standard setup fills in every callback, so the replacements must follow it.
    jpeg_error_mgr* library = jpeg_std_error(&manager.library);
    library->error_exit = JpegErrorExit;
    library->output_message = JpegOutputMessage;
    manager.failure = nullptr;
    return library;
}

void JpegErrorExit(j_common_ptr info)
{
    JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    char text[JMSG_LENGTH_MAX];
    if (manager->failure != nullptr)
        std::snprintf(text, sizeof(text), "%s", manager->failure);
    else
        (*info->err->format_message)(info, text);
    // The extra 64 bytes leave room for the prefix around a library message of full length.
    char message[JMSG_LENGTH_MAX + 64];
    std::snprintf(message, sizeof(message), "Could not %s the JPEG image: %s",
                  info->is_decompressor ? "decode" : "encode", text);
    ErrorString(message);
    // The jump skips the frames in between, so the function that called setjmp must still be
    // active.
    std::longjmp(manager->recovery, 1);
}

namespace
{
void JpegSourceNothing(j_decompress_ptr) {}

// Points the source at the substitute end-of-image marker.
void JpegSourceSubstituteEnd(j_decompress_ptr info)
{
    JpegMemorySource* source = reinterpret_cast<JpegMemorySource*>(info->src);
    source->endOfImage[0] = 0xFF;
    source->endOfImage[1] = JPEG_EOI;
    source->library.next_input_byte = source->endOfImage;
    source->library.bytes_in_buffer = 2;
}
} // namespace

void JpegMemorySourceSetup(j_decompress_ptr info, const uint8_t* data, size_t length)
{
    // The record comes from the permanent pool, so it is made once, reused for further images and
    // released with the decompressor. The data is not copied and must outlive the decoding.
    if (info->src == nullptr)
    {
        info->src = static_cast<jpeg_source_mgr*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
    }
    JpegMemorySource* source = reinterpret_cast<JpegMemorySource*>(info->src);
    source->library.init_source = JpegSourceNothing;
    source->library.fill_input_buffer = JpegMemorySourceFill;
    source->library.skip_input_data = JpegMemorySourceSkip;
    source->library.resync_to_restart = jpeg_resync_to_restart;
    source->library.term_source = JpegSourceNothing;
    source->library.next_input_byte = data;
    source->library.bytes_in_buffer = length;
}

boolean JpegMemorySourceFill(j_decompress_ptr info)
{
    // Called only once the data is used up: warn and end the image here.
    WARNMS(info, JWRN_JPEG_EOF);
    JpegSourceSubstituteEnd(info);
    // TRUE says that bytes are available; FALSE would make the library suspend.
    return TRUE;
}

void JpegMemorySourceSkip(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    size_t remaining = static_cast<size_t>(count);
    // A skip may run past the end. With 10 bytes left, skipping 15 uses them up, then consumes two
    // substitute markers and one byte of a third.
    while (remaining > source->bytes_in_buffer)
    {
        remaining -= source->bytes_in_buffer;
        JpegMemorySourceFill(info);
    }
    source->next_input_byte += remaining;
    source->bytes_in_buffer -= remaining;
}

void JpegMemoryDestinationInit(j_compress_ptr info)
{
    JpegMemoryDestination* destination = reinterpret_cast<JpegMemoryDestination*>(info->dest);
    destination->library.next_output_byte = destination->buffer;
    destination->library.free_in_buffer = destination->bufferSize;
    // The total is not reset here, so the caller sets its starting value.
    destination->pendingBytes = 0;
    destination->flushCount = 0;
}

boolean JpegMemoryDestinationFlush(j_compress_ptr info)
{
    JpegMemoryDestination* destination = reinterpret_cast<JpegMemoryDestination*>(info->dest);
    // The library calls this when the buffer is full, so the whole size is passed on, whatever the
    // free count says.
    if (destination->sink != nullptr)
        destination->sink(destination->userData, destination->buffer, destination->bufferSize);
    if (destination->totalSize != nullptr)
        *destination->totalSize += destination->bufferSize;
    destination->library.next_output_byte = destination->buffer;
    destination->library.free_in_buffer = destination->bufferSize;
    ++destination->flushCount;
    return TRUE;
}

void JpegMemoryDestinationTerm(j_compress_ptr info)
{
    JpegMemoryDestination* destination = reinterpret_cast<JpegMemoryDestination*>(info->dest);
    // The sink is not called for this remainder. With 65535 bytes of buffer and 60000 free, 5535
    // are pending.
    destination->pendingBytes = destination->bufferSize - destination->library.free_in_buffer;
    if (destination->totalSize != nullptr)
        *destination->totalSize += destination->pendingBytes;
}
