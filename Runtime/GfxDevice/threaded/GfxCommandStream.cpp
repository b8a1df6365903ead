#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

#include <cstdio>
#include <cstdlib>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

void* WriteGfxItem(ThreadedStreamBuffer& stream, size_t size, size_t alignment)
{
    const size_t itemSize = GfxItemSize(size);
    char* destination = static_cast<char*>(stream.GetWriteDataPointer(itemSize, alignment));
    if (destination != nullptr && itemSize != size)
        memset(destination + size, 0, itemSize - size);
    return destination;
}

void WriteGfxItem(ThreadedStreamBuffer& stream, const void* data, size_t size, size_t alignment)
{
    void* destination = WriteGfxItem(stream, size, alignment);
    if (destination != nullptr && size != 0)
        memcpy(destination, data, size);
}

const void* ReadGfxItem(ThreadedStreamBuffer& stream, size_t size, size_t alignment)
{
    return stream.GetReadDataPointer(GfxItemSize(size), alignment);
}

void GfxCommandNotDecodable(uint32_t identifier, uint32_t lastCommand)
{
    const KavriStr message = Format("Gfx command not handled: %u (Last command: %u)", identifier, lastCommand);
    ErrorString(message.c_str());
    // The payload length of an unknown command is unknown, so every later byte would be read
    // out of step; stop here. The log may go to a file; the reason also goes to the error stream.
    std::fprintf(stderr, "%s; the graphics command stream cannot be read further\n", message.c_str());
    std::abort();
}

GfxCommand ReadGfxCommand(ThreadedStreamBuffer& stream, uint32_t lastCommand)
{
    const uint32_t identifier = ReadGfxWord(stream);
    if (!IsGfxCommandListed(identifier))
        GfxCommandNotDecodable(identifier, lastCommand);
    return static_cast<GfxCommand>(identifier);
}

GfxDataBlockForm SelectGfxDataBlockForm(size_t size, size_t capacity, const GfxDataBlockRule& rule)
{
    if (rule.pointerRequested)
        return kGfxDataBlockPointer;
    if (rule.alwaysStreamed)
        return kGfxDataBlockStreamed;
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
            stream.ReadReleaseData();
            return address;
        }
        case kGfxDataBlockInline: stream.ReadReleaseData(); return ReadGfxItem(stream, size);
        case kGfxDataBlockStreamed:
            temporary.resize_uninitialized(size);
            stream.ReadArrayType(temporary.data(), size, kGfxItemGranularity, kGfxStreamedChunkSize);
            return temporary.data();
    }
    return nullptr;
}
