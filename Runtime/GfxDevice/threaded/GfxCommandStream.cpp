/*
 * Writes and reads the items and bulk data blocks of the command stream, and brings a reader back
 * into step after an identifier it does not know. The writing and reading functions mirror each
 * other: both round sizes with GfxItemSize and branch on the same block form. The form itself is
 * not put on the stream, so both sides have to derive it from the same size, capacity and rule.
 */
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

void* WriteGfxItem(ThreadedStreamBuffer& stream, size_t size, size_t alignment)
{
    const size_t itemSize = GfxItemSize(size);
    char* destination = static_cast<char*>(stream.GetWriteDataPointer(itemSize, alignment));
    // A 6-byte value takes an 8-byte item, and its last two bytes are zeroed so that no old buffer
    // contents travel with it.
    if (destination != nullptr && itemSize != size)
        memset(destination + size, 0, itemSize - size);
    return destination;
}

void WriteGfxItem(ThreadedStreamBuffer& stream, const void* data, size_t size, size_t alignment)
{
    void* destination = WriteGfxItem(stream, size, alignment);
    // An empty item may come with null data, which memcpy must not be given even for 0 bytes.
    if (destination != nullptr && size != 0)
        memcpy(destination, data, size);
}

const void* ReadGfxItem(ThreadedStreamBuffer& stream, size_t size, size_t alignment)
{
    return stream.GetReadDataPointer(GfxItemSize(size), alignment);
}

void ReportGfxCommandNotDecodable(uint32_t identifier, uint32_t lastCommand)
{
    ErrorString(Format("Gfx command not handled: %u (Last command: %u)", identifier, lastCommand).c_str());
}

GfxCommand ReadGfxCommandAfter(ThreadedStreamBuffer& stream, uint32_t identifier, uint32_t lastCommand)
{
    ReportGfxCommandNotDecodable(identifier, lastCommand);
    // Every item is a whole number of words, so a command starts on a word: the next listed
    // word is taken as the next command. The words skipped are one report's worth.
    const bool ring = stream.GetMode() == ThreadedStreamBuffer::kModeThreaded;
    for (;;)
    {
        if (ring)
            stream.ReadReleaseData();
        const void* word = stream.GetReadDataPointer(sizeof(uint32_t));
        if (word == nullptr)
            return kGfxCmdStreamEnded;
        memcpy(&identifier, word, sizeof(identifier));
        if (IsGfxCommandListed(identifier))
            return static_cast<GfxCommand>(identifier);
    }
}

GfxDataBlockForm SelectGfxDataBlockForm(size_t size, size_t capacity, const GfxDataBlockRule& rule)
{
    // The order of the tests matters: a requested pointer wins over streaming and over recording,
    // and alwaysStreamed wins over inlineOnly.
    if (rule.pointerRequested)
        return kGfxDataBlockPointer;
    if (rule.alwaysStreamed)
        return kGfxDataBlockStreamed;
    // With a capacity of 1,024, a block of 512 bytes goes inline and one of 513 is streamed,
    // unless inlineOnly keeps it whole.
    if (rule.inlineOnly || size <= capacity / 2)
        return kGfxDataBlockInline;
    return kGfxDataBlockStreamed;
}

void WriteGfxDataBlock(ThreadedStreamBuffer& stream, const void* data, size_t size, GfxDataBlockForm form)
{
    switch (form)
    {
        case kGfxDataBlockPointer: WriteGfxPointer(stream, data); break;
        case kGfxDataBlockInline:
            stream.WriteSubmitData();
            WriteGfxItem(stream, data, size);
            stream.WriteSubmitData();
            break;
        case kGfxDataBlockStreamed:
            stream.WriteArrayType(data, size, kGfxItemGranularity, kGfxStreamedChunkSize);
            break;
    }
}

const void* ReadGfxDataBlock(ThreadedStreamBuffer& stream, size_t size, GfxDataBlockForm form,
                             dynamic_array<uint8_t>& temporary)
{
    switch (form)
    {
        case kGfxDataBlockPointer:
        {
            const void* address = ReadGfxPointer<const void>(stream);
            ReleaseGfxRead(stream);
            return address;
        }
        // Releasing after the read would hand the item's bytes back to the writer while the caller
        // still uses the returned address.
        case kGfxDataBlockInline: ReleaseGfxRead(stream); return ReadGfxItem(stream, size);
        case kGfxDataBlockStreamed:
            temporary.resize_uninitialized(size);
            stream.ReadArrayType(temporary.data(), size, kGfxItemGranularity, kGfxStreamedChunkSize);
            return temporary.data();
    }
    return nullptr;
}
