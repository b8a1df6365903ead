#pragma once
// A stream of values from one writing thread to one reading thread through a ring buffer.
//
// Each side keeps private positions and a private limit; reading or writing a value costs one
// comparison against that limit. Progress is published explicitly (WriteSubmitData,
// ReadReleaseData). A side that reaches its limit refreshes it from the other side's published
// position, spins, and then sleeps on its semaphore until the other side publishes.
//
// Items never straddle the end of the ring: an item that does not fit before the end starts
// again at offset 0, on both sides alike, so writer and reader must write and read the same
// sequence of item sizes and alignments.
//
// The same class also serves as a growable single-threaded stream (kModeGrowable) and as a
// reader over a fixed external buffer (kModeReadOnly). Neither waits: reading past the data
// written (growable) or given (read-only) is an error.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class Semaphore;

class ThreadedStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0, // ring between two threads
        kModeReadOnly = 1, // reads an external buffer in place; never frees it
        kModeGrowable = 2  // one thread; the buffer grows as it is written
    };
    enum
    {
        kDefaultGrowStepSize = 8192,
        kDefaultSpinCount = 10000,
        kSemaphoreMaximumCount = 256,
        kArrayChunkSeparator = 1234, // written after every chunk of an array
        kBufferAlignment = 64
    };

    // Called with true before its side sleeps and with false after it wakes.
    typedef void (*WaitCallback)(bool sleeping);

    ThreadedStreamBuffer();
    ThreadedStreamBuffer(Mode mode, size_t size);
    ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // Allocates the buffer (64-byte aligned, kMemUtility) when size is not 0 and, in threaded
    // mode, the two semaphores. Anything the stream held before is destroyed first.
    void Create(Mode mode, size_t size);
    // Reads size bytes at buffer in place, all readable at once.
    void CreateReadOnly(const void* buffer, size_t size);
    // Growable mode: back to an empty stream, keeping the buffer.
    void ResetGrowable();
    // Frees what the stream owns and restores the defaults. Only after the reader has stopped.
    void Destroy();

    Mode GetMode() const { return m_Shared.mode; }
    size_t GetBufferSize() const { return m_Shared.bufferSize; }
    // Growable mode: the bytes written so far; otherwise the buffer size.
    size_t GetAllocatedSize() const;
    // The largest chunk a writer should send at once.
    size_t GetHalfCapacity() const { return m_Shared.bufferSize / 2; }
    const void* GetBuffer() const { return m_Shared.buffer; }

    // Writer side. Alignments are powers of two (1 for none); the buffer start is 64-aligned.
    size_t GetWritePos() const { return m_Writer.position; }
    // Reserves size bytes and returns where to write them; null (error logged) when the item can
    // never fit: larger than the ring, a read-only stream, or memory exhausted while growing.
    // In growable mode a later write may move the buffer, so pointers last until the next write.
    void* GetWriteDataPointer(size_t size, size_t alignment = 1);
    // Stores the value's bytes at the write position, unaligned.
    template<class T> void WriteValueType(const T& value);
    // The byte count as 32 bits, then each chunk of at most chunkSize bytes: aligned when the
    // alignment exceeds 4, padded to a multiple of max(alignment, 4), followed by the value
    // kArrayChunkSeparator and a submit; one more submit at the end. A chunk size of 0 means
    // half the ring in threaded mode and the whole array otherwise.
    void WriteArrayType(const void* data, size_t byteCount, size_t alignment = 4, size_t chunkSize = 0);
    // Publishes everything written so far and wakes a sleeping reader.
    void WriteSubmitData();

    // Reader side. Pointers into the buffer stay valid until the next ReadReleaseData.
    size_t GetReadPos() const { return m_Reader.position; }
    // The next size bytes; null (error logged) when they can never arrive: larger than the
    // ring, or past the end of the data of a growable or read-only stream.
    const void* GetReadDataPointer(size_t size, size_t alignment = 1);
    // The next value, copied out (a value-initialised T when none can be read).
    template<class T> T ReadValueType();
    // Reads what WriteArrayType wrote with the same byte count, alignment and chunk size,
    // copying it to destination unless that is null. Releases the space of every chunk.
    void ReadArrayType(void* destination, size_t byteCount, size_t alignment = 4, size_t chunkSize = 0);
    // Hands the space read so far back to the writer and wakes it when it sleeps.
    void ReadReleaseData();

    // Seconds each side has slept waiting for the other; read them from that side or after
    // the threads have stopped.
    double GetTotalReadWaitTime() const { return m_Reader.totalWaitTime; }
    double GetTotalWriteWaitTime() const { return m_Writer.totalWaitTime; }
    // Set after Create (which restores the defaults) and before the threads start.
    void SetReadWaitCallback(WaitCallback callback) { m_Reader.waitCallback = callback; }
    void SetWriteWaitCallback(WaitCallback callback) { m_Writer.waitCallback = callback; }

private:
    // Slow paths. start/end are offsets of the item in the buffer; both move to the buffer's
    // start when the item wraps. False when the item can never be served.
    bool HandleWriteOverflow(size_t& start, size_t& end);
    bool HandleReadOverflow(size_t& start, size_t& end);
    void SetDefaults();
    size_t EffectiveChunkSize(size_t byteCount, size_t chunkSize) const;

    static size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

    // Each group has a 64-byte line of its own, so that the writer's and the reader's hot fields
    // never share a cache line. A side's wait time and callback live on its own line, since only
    // that side touches them.
    struct alignas(64) SharedState // read by both sides; only the flags change later
    {
        Mode mode;
        char* buffer;                       // 64-byte aligned; not owned in read-only mode
        size_t bufferSize;                  // bytes
        size_t growStepSize;                // bytes; growable mode
        int spinCount;                      // limit refreshes before a side sleeps
        Semaphore* writerSemaphore;         // threaded mode only
        Semaphore* readerSemaphore;         // threaded mode only
        std::atomic<int32_t> writerWaiting; // 1 while the writer sleeps or is about to
        std::atomic<int32_t> readerWaiting;
    };
    struct alignas(64) PublishedPosition // absolute bytes: grows past the ring as it wraps
    {
        std::atomic<size_t> value;
    };
    struct alignas(64) SidePositions // private to one side
    {
        size_t position;           // offset in the buffer
        size_t limit;              // offset this side may reach without asking
        size_t base;               // absolute position of the buffer's start; + size per wrap
        double totalWaitTime;      // seconds slept
        WaitCallback waitCallback; // may be null
    };

    SharedState m_Shared;
    PublishedPosition m_PublishedReadPos;  // written by the reader
    PublishedPosition m_PublishedWritePos; // written by the writer
    SidePositions m_Reader;
    SidePositions m_Writer;
};

inline void* ThreadedStreamBuffer::GetWriteDataPointer(size_t size, size_t alignment)
{
    size_t start = AlignUp(m_Writer.position, alignment);
    size_t end = start + size;
    if (end > m_Writer.limit && !HandleWriteOverflow(start, end))
        return nullptr;
    m_Writer.position = end;
    return m_Shared.buffer + start;
}

template<class T> inline void ThreadedStreamBuffer::WriteValueType(const T& value)
{
    if (void* destination = GetWriteDataPointer(sizeof(T)))
        memcpy(destination, &value, sizeof(T));
}

inline const void* ThreadedStreamBuffer::GetReadDataPointer(size_t size, size_t alignment)
{
    size_t start = AlignUp(m_Reader.position, alignment);
    size_t end = start + size;
    if (end > m_Reader.limit && !HandleReadOverflow(start, end))
        return nullptr;
    m_Reader.position = end;
    return m_Shared.buffer + start;
}

template<class T> inline T ThreadedStreamBuffer::ReadValueType()
{
    T value{};
    if (const void* source = GetReadDataPointer(sizeof(T)))
        memcpy(static_cast<void*>(&value), source, sizeof(T));
    return value;
}
