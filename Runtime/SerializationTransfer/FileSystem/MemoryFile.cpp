/*
 * Keeps a file's contents in memory as a table of fixed-size blocks and gives open handles a
 * position and permission over them. A handle checks its permission, passes the transfer to the
 * shared data, which copies block by block under its mutex, and then moves its own position.
 * Handles on one file share the bytes but not the position. The data lives until the last
 * reference is released, so a handle stays usable after the file's node has let go of it.
 */
#include "Runtime/SerializationTransfer/FileSystem/MemoryFile.h"

#include <cstring>
#include "Runtime/Foundation/Memory/MemoryMacros.h"

// --- MemoryFileData ------------------------------------------------------------------------

MemoryFileData::MemoryFileData(MemLabelId blockLabel) : refCount(1), label(blockLabel), blocks(kMemFile), size(0)
{
    // Reserves room for the block pointers only; the blocks are allocated by the first write that
    // reaches them.
    blocks.reserve(kReservedBlocks);
}

MemoryFileData::~MemoryFileData()
{
    for (uint8_t* block : blocks)
    {
        if (block != nullptr)
            KAVRI_FREE(label, block);
    }
}

void MemoryFileData::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes the other threads' earlier work on the data visible before
    // it is destroyed.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The destructor is private, so destruction happens here by hand. The object itself goes
        // back to kMemFile, so it must have been allocated under that label; its blocks use their
        // own label.
        this->~MemoryFileData();
        KAVRI_FREE(kMemFile, this);
    }
}

uint64_t MemoryFileData::Read(uint64_t position, uint64_t count, void* destination)
{
    EngineMutex::AutoLock lock(mutex);
    if (position >= size)
        return 0;
    // Clamps by subtraction because position + count could overflow. With size 5000, a read of 100
    // bytes at 4990 returns 10.
    if (count > size - position)
        count = size - position;
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint64_t done = 0; done < count;)
    {
        const uint64_t at = position + done;
        const uint64_t index = at / kBlockSize;
        const uint64_t offset = at % kBlockSize;
        const uint64_t piece = kBlockSize - offset < count - done ? kBlockSize - offset : count - done;
        // Every byte below the size is set, whether its block was written or not.
        if (index < blocks.size() && blocks[index] != nullptr)
            std::memcpy(out + done, blocks[index] + offset, piece);
        else
            std::memset(out + done, 0, piece);
        done += piece;
    }
    return count;
}

uint64_t MemoryFileData::Write(uint64_t position, uint64_t count, const void* source)
{
    // An end beyond 64 bits is refused before anything changes, so 0 also reports failure for a
    // non-empty write.
    if (count == 0 || position > UINT64_MAX - count)
        return 0;
    const uint64_t end = position + count;
    // Writing 200 bytes at 4000 ends at 4200 and needs 4199 / 4096 + 1 = 2 blocks: 96 bytes go
    // into the first and 104 into the second.
    const uint64_t needed = (end - 1) / kBlockSize + 1;
    if (needed > dynamic_array<uint8_t*>::kMaxSize)
        return 0;

    EngineMutex::AutoLock lock(mutex);
    // New slots start as null, so a write far past the end allocates only the blocks it touches;
    // the gap between stays unallocated and reads as zeros.
    if (blocks.size() < needed)
        blocks.resize(static_cast<size_t>(needed), nullptr);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    for (uint64_t done = 0; done < count;)
    {
        const uint64_t at = position + done;
        const uint64_t index = at / kBlockSize;
        const uint64_t offset = at % kBlockSize;
        const uint64_t piece = kBlockSize - offset < count - done ? kBlockSize - offset : count - done;
        uint8_t*& block = blocks[index];
        if (block == nullptr)
        {
            // The rest of a fresh block reads as zeros, as a missing block would.
            block = static_cast<uint8_t*>(KAVRI_MALLOC(label, kBlockSize));
            std::memset(block, 0, kBlockSize);
        }
        std::memcpy(block + offset, in + done, piece);
        done += piece;
    }
    if (end > size)
        size = end;
    return count;
}

void MemoryFileData::SetLength(uint64_t length)
{
    EngineMutex::AutoLock lock(mutex);
    // Rounds up without adding to length first, which could overflow. Length 5000 keeps 2 blocks
    // with a tail of 904, so bytes 904 to 4095 of the second block are cleared. Growing allocates
    // nothing; only the size changes.
    const uint64_t kept = length / kBlockSize + (length % kBlockSize != 0 ? 1 : 0);
    for (size_t i = static_cast<size_t>(kept); i < blocks.size(); ++i)
    {
        if (blocks[i] != nullptr)
            KAVRI_FREE(label, blocks[i]);
    }
    if (blocks.size() > kept)
        blocks.resize(static_cast<size_t>(kept));
    // Bytes cut off inside the last kept block must not come back if the file grows again.
    const uint64_t tail = length % kBlockSize;
    if (tail != 0 && kept - 1 < blocks.size() && blocks[kept - 1] != nullptr)
        std::memset(blocks[kept - 1] + tail, 0, kBlockSize - tail);
    size = length;
}

uint64_t MemoryFileData::Size()
{
    EngineMutex::AutoLock lock(mutex);
    return size;
}

const uint8_t* MemoryFileData::Lock()
{
    // The mutex stays held on each return path, including the null one, so every Lock needs an
    // Unlock on the same thread.
    mutex.Lock();
    if (size == 0)
        return nullptr;
    // Contents that fit in one written block are handed out directly, without a copy.
    if (size <= kBlockSize && !blocks.empty() && blocks[0] != nullptr)
        return blocks[0];
    uint8_t* view = static_cast<uint8_t*>(KAVRI_MALLOC(label, size));
    // Read takes the mutex again, so this relies on a thread being able to re-enter a lock it
    // holds.
    Read(0, size, view);
    return view;
}

void MemoryFileData::Unlock(const uint8_t* view)
{
    // A view that is not the first block is the temporary copy made by Lock and is freed here. The
    // comparison must come before the mutex is released, while the block table cannot change.
    if (view != nullptr && (blocks.empty() || view != blocks[0]))
        KAVRI_FREE(label, const_cast<uint8_t*>(view));
    mutex.Unlock();
}

// --- MemoryFile ----------------------------------------------------------------------------

MemoryFile::MemoryFile(MemoryFileData* fileData, FilePermission openPermission)
    : data(fileData), permission(openPermission), position(0)
{
    if (data != nullptr)
        data->Retain();
}

MemoryFile::~MemoryFile() { Close(); }

bool MemoryFile::Open() { return data != nullptr; }

bool MemoryFile::Close()
{
    // Clearing the pointer makes a second Close harmless, which matters because the destructor
    // closes as well.
    if (data != nullptr)
    {
        data->Release();
        data = nullptr;
    }
    return true;
}

bool MemoryFile::ReadAt(uint64_t readPosition, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (data == nullptr || permission == kWritePermission)
        return false;
    const uint64_t got = data->Read(readPosition, size, buffer);
    position = readPosition + got;
    if (bytesRead != nullptr)
        *bytesRead = got;
    return true;
}

bool MemoryFile::WriteAt(uint64_t writePosition, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    if (data == nullptr || permission == kReadPermission)
        return false;
    const uint64_t written = data->Write(writePosition, size, buffer);
    position = writePosition + written;
    if (bytesWritten != nullptr)
        *bytesWritten = written;
    return written == size;
}

bool MemoryFile::Seek(int64_t offset, FileOrigin origin)
{
    if (data == nullptr)
        return false;
    const uint64_t size = data->Size();
    const int64_t base =
        origin == kCurrent ? static_cast<int64_t>(position) : (origin == kEnd ? static_cast<int64_t>(size) : 0);
    // Seeking 10 with kEnd in a 100-byte file gives 90. A target equal to the size is accepted, so
    // a write can continue at the end.
    int64_t target;
    // From the end the offset counts backwards.
    const bool overflow =
        origin == kEnd ? __builtin_sub_overflow(base, offset, &target) : __builtin_add_overflow(base, offset, &target);
    if (overflow || target < 0 || static_cast<uint64_t>(target) > size)
        return false;
    position = static_cast<uint64_t>(target);
    return true;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (data == nullptr || permission == kReadPermission)
        return false;
    // The position is left alone, so after a cut it can lie past the new end; reads there return 0
    // bytes.
    data->SetLength(length);
    return true;
}

uint64_t MemoryFile::Size() { return data != nullptr ? data->Size() : 0; }
