/*
 * Passes a byte stream from one writer to one reader through a ring, a growing buffer or borrowed
 * read-only bytes. Each side works on private positions relative to its own base; WriteSubmitData
 * and ReadReleaseData publish base + position, and the overflow handlers compare that with the
 * other side's base to find new room or data. In threaded mode a side that finds none spins, then
 * raises its waiting flag and sleeps on its semaphore until the other side publishes or is about
 * to sleep itself. The reader must ask for the same sizes and alignments, in the same order, as
 * the writer used.
 */
#include "Runtime/Foundation/Threads/ThreadedStreamBuffer.h"
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Threads/HighResolutionTimer.h"
#include "Runtime/Foundation/Threads/MemoryBarrier.h"
#include "Runtime/Foundation/Threads/Semaphore.h"

static_assert(sizeof(ThreadedStreamBuffer) == 5 * 64, "each group of fields keeps a cache line of its own");

namespace
{
// How far a side may go: up to min(size, max(0, available)), available being measured
// from that side's base.
size_t ClampLimit(size_t bufferSize, size_t otherSidePosition, size_t base, size_t extra)
{
    // Signed, because a side that has just wrapped can have a base beyond the other's position: a
    // reader at base 1024 with 1000 bytes published gets -24, hence a limit of 0.
    const int64_t available = static_cast<int64_t>(otherSidePosition + extra) - static_cast<int64_t>(base);
    if (available <= 0)
        return 0;
    return std::min(bufferSize, static_cast<size_t>(available));
}

// Claims the other side's waiting flag; true when this call cleared it (so exactly one
// release wakes one sleep).
bool TakeWaitingFlag(std::atomic<int32_t>& flag)
{
    int32_t expected = 1;
    // The strong form matters: a spurious failure of the weak one would skip the signal and leave
    // the other side asleep.
    return flag.compare_exchange_strong(expected, 0);
}

// Sleeps on the semaphore; returns the seconds spent.
double SleepOn(Semaphore* semaphore, ThreadedStreamBuffer::WaitCallback callback)
{
    // The callback may be null. It runs on the waiting thread, and its own time is not counted in
    // the result.
    if (callback)
        callback(true);
    const TimeTicks start = GetHighResolutionTicks();
    semaphore->WaitForSignal();
    const double seconds = static_cast<double>(TicksToNanoseconds(ElapsedHighResolutionTicks(start))) * 1e-9;
    if (callback)
        callback(false);
    return seconds;
}
}

ThreadedStreamBuffer::ThreadedStreamBuffer()
{
    m_Shared.buffer = nullptr;
    m_Shared.writerSemaphore = nullptr;
    m_Shared.readerSemaphore = nullptr;
    SetDefaults();
}

// Delegates first because Create begins with Destroy, which needs the pointers to be initialised.
ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, size_t size) : ThreadedStreamBuffer() { Create(mode, size); }

ThreadedStreamBuffer::~ThreadedStreamBuffer() { Destroy(); }

// Overwrites the pointers without freeing them, so owned memory must be released first, as Destroy
// does. The result is a threaded stream of size 0: the overflow handlers refuse an item of one
// byte or more before they reach the null semaphores.
void ThreadedStreamBuffer::SetDefaults()
{
    m_Shared.mode = kModeThreaded;
    m_Shared.buffer = nullptr;
    m_Shared.bufferSize = 0;
    m_Shared.growStepSize = kDefaultGrowStepSize;
    m_Shared.spinCount = kDefaultSpinCount;
    m_Shared.writerSemaphore = nullptr;
    m_Shared.readerSemaphore = nullptr;
    m_Shared.writerWaiting.store(0);
    m_Shared.readerWaiting.store(0);
    m_PublishedReadPos.value.store(0);
    m_PublishedWritePos.value.store(0);
    m_Reader = SidePositions{0, 0, 0, 0.0, nullptr};
    m_Writer = SidePositions{0, 0, 0, 0.0, nullptr};
}

// Discards the previous contents and puts the grow step and spin count back to their defaults, so
// changes to those belong after this call. The semaphores start at 0, so a wait blocks until the
// other side signals.
void ThreadedStreamBuffer::Create(Mode mode, size_t size)
{
    Destroy();
    m_Shared.mode = mode;
    m_Shared.bufferSize = size;
    if (size != 0)
        m_Shared.buffer = static_cast<char*>(KAVRI_MALLOC_ALIGNED(kMemUtility, size, kBufferAlignment));
    m_Writer.limit = size;
    if (mode == kModeThreaded)
    {
        m_Shared.writerSemaphore = KAVRI_NEW(Semaphore, kMemUtility)(0, kSemaphoreMaximumCount);
        m_Shared.readerSemaphore = KAVRI_NEW(Semaphore, kMemUtility)(0, kSemaphoreMaximumCount);
    }
}

void ThreadedStreamBuffer::CreateReadOnly(const void* buffer, size_t size)
{
    // A read-only stream owns nothing: pointing it at other bytes needs no clean-up (display
    // lists are played through one such stream per nesting level, once per call).
    if (m_Shared.mode == kModeReadOnly && m_Shared.writerSemaphore == nullptr && m_Shared.readerSemaphore == nullptr)
    {
        // The bytes are borrowed and must outlive their use here. The cast only fits the shared
        // field's type: the writer gets a limit of 0, and HandleWriteOverflow refuses this mode.
        m_Shared.buffer = static_cast<char*>(const_cast<void*>(buffer));
        m_Shared.bufferSize = size;
        m_Reader = SidePositions{0, size, 0, 0.0, nullptr};
        m_Writer = SidePositions{0, 0, 0, 0.0, nullptr};
        // Relaxed stores order nothing for other threads, so handing the stream to another thread
        // needs synchronisation of its own.
        m_PublishedReadPos.value.store(0, std::memory_order_relaxed);
        m_PublishedWritePos.value.store(size, std::memory_order_relaxed);
        return;
    }
    // Must come before the mode changes: Destroy does not free the buffer of a read-only stream,
    // so setting the mode first would leak an owned one.
    Destroy();
    m_Shared.mode = kModeReadOnly;
    m_Shared.buffer = static_cast<char*>(const_cast<void*>(buffer));
    m_Shared.bufferSize = size;
    m_Reader.limit = size;
    m_PublishedWritePos.value.store(size);
}

// Empties the stream but keeps the memory it has grown to, so refilling it needs no new allocation
// up to that size. The private positions are plain fields, so neither side may be in use
// meanwhile.
void ThreadedStreamBuffer::ResetGrowable()
{
    m_Reader.position = m_Reader.limit = m_Reader.base = 0;
    m_Writer.position = m_Writer.base = 0;
    m_Writer.limit = m_Shared.bufferSize;
    m_PublishedReadPos.value.store(0);
    m_PublishedWritePos.value.store(0);
}

// Both sides must be finished, since one still asleep would be waiting on a deleted semaphore. The
// defaults set at the end clear the pointers, so a second call frees nothing twice.
void ThreadedStreamBuffer::Destroy()
{
    if (m_Shared.mode != kModeReadOnly && m_Shared.buffer != nullptr)
        KAVRI_FREE(kMemUtility, m_Shared.buffer);
    KAVRI_DELETE(m_Shared.writerSemaphore, kMemUtility);
    KAVRI_DELETE(m_Shared.readerSemaphore, kMemUtility);
    SetDefaults();
}

size_t ThreadedStreamBuffer::GetAllocatedSize() const
{
    // For a growable stream this is the number of bytes written so far, not the capacity.
    return m_Shared.mode == kModeGrowable ? m_Writer.position : m_Shared.bufferSize;
}

void ThreadedStreamBuffer::WriteSubmitData()
{
    FullMemoryBarrier();
    // Items stay invisible to the reader until this store. The sum keeps counting across wraps:
    // offset 40 on the second lap of a 1024-byte ring is published as 1064, so a full ring differs
    // from an empty one. The bytes must be visible before the position, and the position before
    // the flag is tested.
    m_PublishedWritePos.value.store(m_Writer.base + m_Writer.position);
    FullMemoryBarrier();
    if (TakeWaitingFlag(m_Shared.readerWaiting))
        m_Shared.readerSemaphore->Signal();
}

// Gives the bytes read so far back to the writer, which may overwrite them at once in threaded
// mode; pointers to them must no longer be used.
void ThreadedStreamBuffer::ReadReleaseData()
{
    FullMemoryBarrier();
    m_PublishedReadPos.value.store(m_Reader.base + m_Reader.position);
    FullMemoryBarrier();
    if (TakeWaitingFlag(m_Shared.writerWaiting))
        m_Shared.writerSemaphore->Signal();
}

// Makes room for the item at [start, end), offsets into the buffer. Both are references because a
// wrap moves the item to the front. False means the item has no place and must not be written.
bool ThreadedStreamBuffer::HandleWriteOverflow(size_t& start, size_t& end)
{
    const size_t itemSize = end - start;
    if (m_Shared.mode == kModeGrowable)
    {
        // Grow by the larger of the item and the step; never to less than the item's end,
        // which alignment padding can put past bufferSize + itemSize.
        const size_t newSize = std::max(m_Shared.bufferSize + std::max(itemSize, m_Shared.growStepSize), end);
        // The block may move, so pointers into the stream obtained earlier are stale after this.
        char* grown =
            static_cast<char*>(KAVRI_REALLOC_ALIGNED(kMemUtility, m_Shared.buffer, newSize, kBufferAlignment));
        if (grown == nullptr)
        {
            ErrorString("ThreadedStreamBuffer: could not grow the buffer; the item is dropped.");
            return false;
        }
        m_Shared.buffer = grown;
        m_Shared.bufferSize = newSize;
        m_Writer.limit = newSize;
        return true;
    }
    if (m_Shared.mode == kModeReadOnly)
    {
        ErrorString("ThreadedStreamBuffer: cannot write to a read-only stream.");
        return false;
    }

    const size_t bufferSize = m_Shared.bufferSize;
    if (itemSize > bufferSize)
    {
        // Waiting could never make room for it.
        ErrorString("ThreadedStreamBuffer: an item larger than the buffer cannot be written; it is dropped.");
        return false;
    }
    // An item is never split across the end. At position 1000 of 1024 a 40-byte item moves to [0,
    // 40) and base rises by 1024, so the skipped 24 bytes count as used. The reader makes the same
    // jump from its own item size; reading the 40 bytes as two items of 20 would take the first
    // from the skipped tail.
    if (end > bufferSize)
    {
        start = 0;
        end = itemSize;
        m_Writer.base += bufferSize;
        m_Writer.position = 0;
    }

    int spinsLeft = m_Shared.spinCount;
    for (;;)
    {
        // The writer may run up to one full ring ahead of the reader's published position.
        const size_t publishedRead = m_PublishedReadPos.value.load();
        // With size 1024, base 1024 and the reader at 300, the limit is 300: an item ending at 40
        // fits, one ending at 320 waits until the reader publishes 320.
        const size_t limit = ClampLimit(bufferSize, publishedRead, m_Writer.base, bufferSize);
        if (limit >= end)
        {
            m_Writer.limit = limit;
            return true;
        }
        // The spin budget covers the whole call and is not renewed after a sleep.
        if (spinsLeft > 0)
        {
            --spinsLeft;
            continue;
        }

        // The flag goes up before the position is read again, while ReadReleaseData stores the
        // position before it tests the flag. With sequentially consistent atomics at least one
        // side then sees the other, so no wake-up is lost.
        m_Shared.writerWaiting.store(1);
        // A release that came after the check above may have missed the flag: take the flag
        // back and release our own semaphore, so the wait below returns at once. If the reader
        // took the flag first, its release does the same.
        if (m_PublishedReadPos.value.load() != publishedRead && TakeWaitingFlag(m_Shared.writerWaiting))
            m_Shared.writerSemaphore->Signal();
        // Wakes a sleeping reader before this side sleeps, so that the two do not stay asleep
        // waiting for each other.
        if (TakeWaitingFlag(m_Shared.readerWaiting))
            m_Shared.readerSemaphore->Signal();
        // Waking proves nothing about the room available, so the loop measures it again.
        m_Writer.totalWaitTime += SleepOn(m_Shared.writerSemaphore, m_Writer.waitCallback);
    }
}

bool ThreadedStreamBuffer::HandleReadOverflow(size_t& start, size_t& end)
{
    const size_t itemSize = end - start;
    const size_t bufferSize = m_Shared.bufferSize;
    if (m_Shared.mode != kModeThreaded)
    {
        // Nobody else writes: what is not there yet never will be.
        const size_t limit = ClampLimit(bufferSize, m_PublishedWritePos.value.load(), m_Reader.base, 0);
        if (limit >= end)
        {
            m_Reader.limit = limit;
            return true;
        }
        ErrorString("ThreadedStreamBuffer: read past the end of the stream's data.");
        return false;
    }

    if (itemSize > bufferSize)
    {
        ErrorString("ThreadedStreamBuffer: an item larger than the buffer cannot be read.");
        return false;
    }
    // Mirrors the writer's wrap. The base may move ahead of what has been published; the limit is
    // then 0 and the reader waits for the writer's next lap.
    if (end > bufferSize)
    {
        start = 0;
        end = itemSize;
        m_Reader.base += bufferSize;
        m_Reader.position = 0;
    }

    int spinsLeft = m_Shared.spinCount;
    for (;;)
    {
        const size_t publishedWrite = m_PublishedWritePos.value.load();
        const size_t limit = ClampLimit(bufferSize, publishedWrite, m_Reader.base, 0);
        if (limit >= end)
        {
            m_Reader.limit = limit;
            return true;
        }
        if (spinsLeft > 0)
        {
            --spinsLeft;
            continue;
        }

        // The same handshake as in HandleWriteOverflow with the roles swapped, paired with the
        // store and flag test in WriteSubmitData.
        m_Shared.readerWaiting.store(1);
        if (m_PublishedWritePos.value.load() != publishedWrite && TakeWaitingFlag(m_Shared.readerWaiting))
            m_Shared.readerSemaphore->Signal();
        if (TakeWaitingFlag(m_Shared.writerWaiting))
            m_Shared.writerSemaphore->Signal();
        m_Reader.totalWaitTime += SleepOn(m_Shared.readerSemaphore, m_Reader.waitCallback);
    }
}

// Resolves a chunk size of 0. Half the ring lets the writer fill one part while the reader drains
// another; other modes take the array whole, so growable and read-only streams agree on the
// layout. The minimum of 1 keeps the callers' loops advancing.
size_t ThreadedStreamBuffer::EffectiveChunkSize(size_t byteCount, size_t chunkSize) const
{
    if (chunkSize != 0)
        return chunkSize;
    if (m_Shared.mode == kModeThreaded)
        return std::max<size_t>(GetHalfCapacity(), 1);
    return std::max<size_t>(byteCount, 1);
}

// Writes the byte count, then each chunk padded and followed by a separator. Ten bytes with chunks
// of 8 and alignment 4 give the count, 8 bytes, a separator, 2 bytes padded to 4 and a separator.
void ThreadedStreamBuffer::WriteArrayType(const void* data, size_t byteCount, size_t alignment, size_t chunkSize)
{
    const char* source = static_cast<const char*>(data);
    const size_t padding = std::max<size_t>(alignment, 4);
    const size_t startAlignment = alignment > 4 ? alignment : 1;
    chunkSize = EffectiveChunkSize(byteCount, chunkSize);

    WriteValueType<uint32_t>(static_cast<uint32_t>(byteCount));
    for (size_t offset = 0; offset < byteCount; offset += chunkSize)
    {
        const size_t size = std::min(chunkSize, byteCount - offset);
        const size_t paddedSize = AlignUp(size, padding);
        if (char* destination = static_cast<char*>(GetWriteDataPointer(paddedSize, startAlignment)))
        {
            memcpy(destination, source + offset, size);
            // Clears the padding so that old buffer contents do not enter the stream.
            memset(destination + size, 0, paddedSize - size);
        }
        WriteValueType<uint32_t>(kArrayChunkSeparator);
        // Submitting per chunk lets the reader free space while later chunks wait for it;
        // otherwise an array larger than the ring could never get through.
        WriteSubmitData();
    }
    // An empty array skips the loop, so its count is published only here.
    WriteSubmitData();
}

// The arguments must match those given to WriteArrayType, because they alone determine the chunk
// layout. A null destination steps over the array without copying.
void ThreadedStreamBuffer::ReadArrayType(void* destination, size_t byteCount, size_t alignment, size_t chunkSize)
{
    char* target = static_cast<char*>(destination);
    const size_t padding = std::max<size_t>(alignment, 4);
    const size_t startAlignment = alignment > 4 ? alignment : 1;
    chunkSize = EffectiveChunkSize(byteCount, chunkSize);

    // The stored count is consumed to move past it, not compared with byteCount; the separators
    // below are treated the same way.
    ReadValueType<uint32_t>();
    for (size_t offset = 0; offset < byteCount; offset += chunkSize)
    {
        const size_t size = std::min(chunkSize, byteCount - offset);
        const void* source = GetReadDataPointer(AlignUp(size, padding), startAlignment);
        if (source != nullptr && target != nullptr)
            memcpy(target + offset, source, size);
        ReadValueType<uint32_t>();
        // Comes after the copy, since the writer may reuse the chunk's space from here on.
        ReadReleaseData();
    }
}
