#pragma once
// The layout of graphics commands on a ThreadedStreamBuffer: the items that carry their values,
// the three forms of bulk data, and the decoding of the identifier that starts each command.
//
// Every value is an item: a run of bytes whose length is rounded up to a multiple of 4 (the
// filler is zeroed) and which never crosses the end of a ring (the stream moves it to offset 0).
// Nothing records item lengths, so the reader must read exactly the item sizes and alignments
// the writer wrote. Addresses are 8-byte items aligned to 4 (see README.md).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"

enum
{
    kGfxItemGranularity = 4,       // every item length is a multiple of this
    kGfxPointerItemSize = 8,       // an address on the stream
    kGfxStreamedChunkSize = 4096,  // largest chunk of a streamed block
    kGfxStreamedChunkMarker = 1234 // the word after every chunk of a streamed block
};

inline size_t GfxItemSize(size_t size) { return (size + kGfxItemGranularity - 1) & ~size_t(kGfxItemGranularity - 1); }

// Reserves an item of size bytes (rounded up to 4, filler zeroed) and returns where the size
// bytes go; null when the stream cannot take it (the stream has logged why).
void* WriteGfxItem(ThreadedStreamBuffer& stream, size_t size, size_t alignment = 1);
void WriteGfxItem(ThreadedStreamBuffer& stream, const void* data, size_t size, size_t alignment = 1);
// The next item of size bytes; null when it can never be read (the stream has logged why).
const void* ReadGfxItem(ThreadedStreamBuffer& stream, size_t size, size_t alignment = 1);

// Whole-word values (most of them) take the stream's inline path: they need no filler.
template<class T> void WriteGfxValue(ThreadedStreamBuffer& stream, const T& value)
{
    if constexpr (sizeof(T) % kGfxItemGranularity == 0)
    {
        if (void* destination = stream.GetWriteDataPointer(sizeof(T)))
            memcpy(destination, static_cast<const void*>(&value), sizeof(T));
    }
    else
        WriteGfxItem(stream, &value, sizeof(T));
}
// A value-initialised T when the item cannot be read.
template<class T> T ReadGfxValue(ThreadedStreamBuffer& stream)
{
    T value{};
    if (const void* source = stream.GetReadDataPointer(GfxItemSize(sizeof(T))))
        memcpy(static_cast<void*>(&value), source, sizeof(T));
    return value;
}

inline void WriteGfxWord(ThreadedStreamBuffer& stream, uint32_t value) { WriteGfxValue(stream, value); }
inline uint32_t ReadGfxWord(ThreadedStreamBuffer& stream) { return ReadGfxValue<uint32_t>(stream); }
// A flag is written as 0 or 1; any non-zero word reads as true.
inline void WriteGfxFlag(ThreadedStreamBuffer& stream, bool value) { WriteGfxWord(stream, value ? 1u : 0u); }
inline bool ReadGfxFlag(ThreadedStreamBuffer& stream) { return ReadGfxWord(stream) != 0; }
// A byte word: the byte in the low byte of a word; the reader looks at the low byte alone.
inline void WriteGfxByteWord(ThreadedStreamBuffer& stream, uint8_t value) { WriteGfxWord(stream, value); }
inline uint8_t ReadGfxByteWord(ThreadedStreamBuffer& stream)
{
    return static_cast<uint8_t>(ReadGfxWord(stream) & 0xff);
}

// Addresses (caller variables, client proxies, caller-owned data) travel as 8-byte items.
inline void WriteGfxPointer(ThreadedStreamBuffer& stream, const void* address)
{
    WriteGfxValue<uint64_t>(stream, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address)));
}
template<class T = void> T* ReadGfxPointer(ThreadedStreamBuffer& stream)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(ReadGfxValue<uint64_t>(stream)));
}

inline void WriteGfxCommand(ThreadedStreamBuffer& stream, GfxCommand command) { WriteGfxWord(stream, command); }

// Reads the identifier that starts the next command. An identifier that is not listed (a gap or
// anything outside the range) means the reader has lost step with the writer: it is reported
// once as "Gfx command not handled: <id> (Last command: <last>)" and the reader resynchronises,
// skipping word by word (releasing each on a ring, so a writer waiting for space goes on) to the
// next listed identifier, which it returns. kGfxCmdStreamEnded when a bounded stream ends first.
// ReadGfxCommandAfter is that resynchronisation after the unlisted `identifier` was read.
GfxCommand ReadGfxCommandAfter(ThreadedStreamBuffer& stream, uint32_t identifier, uint32_t lastCommand);
inline GfxCommand ReadGfxCommand(ThreadedStreamBuffer& stream, uint32_t lastCommand)
{
    const uint32_t identifier = ReadGfxWord(stream);
    if (IsGfxCommandListed(identifier)) [[likely]]
        return static_cast<GfxCommand>(identifier);
    return ReadGfxCommandAfter(stream, identifier, lastCommand);
}
// The report of an identifier that is not listed.
void ReportGfxCommandNotDecodable(uint32_t identifier, uint32_t lastCommand);

// The reader's release after a command or a data block. A list's recorded bytes (read-only)
// have no writer waiting for the space: releasing there would only cost two full barriers per
// command of every play.
inline void ReleaseGfxRead(ThreadedStreamBuffer& stream)
{
    if (stream.GetMode() != ThreadedStreamBuffer::kModeReadOnly)
        stream.ReadReleaseData();
}

// Bulk data attached to a command travels in one of three forms, chosen by the same rule on
// both sides (SelectGfxDataBlockForm).
enum GfxDataBlockForm
{
    kGfxDataBlockPointer = 0, // the caller's address; it keeps the data valid until it is read
    kGfxDataBlockInline,      // one item in the stream memory, read in place
    kGfxDataBlockStreamed     // byte count, then chunks of 4,096 bytes each followed by 1234
};

struct GfxDataBlockRule
{
    bool pointerRequested = false; // the operation's flags ask for the pointer form
    bool alwaysStreamed = false;   // the command always streams its block
    bool inlineOnly = false;       // recording a display list, or playing one back
};

// Pointer form when requested; streamed when the command always streams; inline while recording
// or playing back; otherwise inline up to half the stream's capacity and streamed above it.
GfxDataBlockForm SelectGfxDataBlockForm(size_t size, size_t capacity, const GfxDataBlockRule& rule);

// Writer: the block in the given form. The inline form publishes before and after the item and
// the streamed form before the byte count and after every chunk, so a reader can make room
// while a large block arrives. A ring carries streamed blocks only when it holds two chunks and
// the byte count (8,196 bytes); otherwise a chunk may never find room.
void WriteGfxDataBlock(ThreadedStreamBuffer& stream, const void* data, size_t size, GfxDataBlockForm form);
// Reader: the block's address. Pointer form: the caller's address (read space released after
// it). Inline form: the read space is released first, then the address inside the stream,
// valid until the next release. Streamed form: the chunks are copied into temporary (resized
// to exactly size bytes), releasing before the byte count and after each chunk; returns
// temporary's data.
const void* ReadGfxDataBlock(ThreadedStreamBuffer& stream, size_t size, GfxDataBlockForm form,
                             dynamic_array<uint8_t>& temporary);
