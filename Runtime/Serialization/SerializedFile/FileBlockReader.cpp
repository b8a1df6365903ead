/*
 * Serves a file in fixed-size blocks from two buffers, so that while one block is in use the next
 * can be read ahead into the other. AcquireBlock hands out a pointer range and locks its slot
 * until ReleaseBlock; large ranges go straight to the caller's memory. Reads use the async read
 * manager when it exists and the offset fits its command, else a synchronous file handle, and both
 * routes leave the same status values behind.
 */
#include "Runtime/Serialization/SerializedFile/FileBlockReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

FileBlockReader::FileBlockReader(const KavriStr& path, size_t blockSize)
    : m_Path(PathToAbsolute(path)), m_BlockSize(blockSize), m_FileLength(0)
{
    m_FileLength = static_cast<size_t>(GetFileLength(m_Path));
    for (Slot& slot : m_Slots)
    {
        slot.buffer = static_cast<uint8_t*>(KAVRI_MALLOC_ALIGNED(kMemFile, m_BlockSize, 16));
        slot.command.filePath = m_Path;
        slot.command.buffer = slot.buffer;
        slot.command.status.store(kReadNotQueued);
        slot.command.doneEvent = &slot.event;
    }
    m_DirectCommand.filePath = m_Path;
    m_DirectCommand.status.store(kReadNotQueued);
    m_DirectCommand.doneEvent = &m_DirectEvent;
}

// Waits for each slot before freeing its buffer, since a pending read would still be writing into
// it.
FileBlockReader::~FileBlockReader()
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        WaitSlot(i);
        KAVRI_FREE(kMemFile, m_Slots[i].buffer);
    }
    m_File.Close();
}

// The file is opened on the first synchronous read, so a reader served wholly by the async manager
// never opens this handle. A short read counts as a failure.
bool FileBlockReader::ReadSynchronously(void* destination, size_t position, size_t size)
{
    // A failed read closes the file, so the next read opens it afresh (as a read of its own would).
    if (!m_File.IsOpen() && !m_File.Open(m_Path, kReadPermission))
        return false;
    if (m_File.ReadAt(static_cast<int64_t>(position), destination, size) == size)
        return true;
    m_File.Close();
    return false;
}

bool FileBlockReader::IsInFlight(const AsyncReadCommand& command) { return command.status.load() == kReadInProgress; }

void FileBlockReader::WaitSlot(int slot)
{
    AsyncReadCommand& command = m_Slots[slot].command;
    if (IsInFlight(command))
    {
        AsyncReadManager* manager = GetAsyncReadManagerPtr();
        if (manager != nullptr)
            manager->WaitDone(command);
    }
}

// The slot must be neither locked nor in flight, because its buffer and command are reused. With
// 4096-byte blocks and a 10000-byte file, block 2 starts at 8192 and reads 1808 bytes; block 3
// would start at 12288, so nothing is read, but the slot still remembers the number.
void FileBlockReader::StartRead(int slotIndex, size_t block)
{
    Slot& slot = m_Slots[slotIndex];
    slot.block = static_cast<int64_t>(block);
    slot.bytesRead = 0;
    const size_t begin = block * m_BlockSize;
    if (begin >= m_FileLength)
    {
        slot.command.status.store(kReadNotQueued);
        return;
    }
    const size_t size = std::min(m_BlockSize, m_FileLength - begin);
    slot.command.size = static_cast<uint32_t>(size);
    slot.command.buffer = slot.buffer;
    // The command holds a signed 32-bit offset, so blocks starting beyond INT32_MAX are read
    // synchronously before this returns.
    if (GetAsyncReadManagerPtr() != nullptr && begin <= size_t(INT32_MAX))
    {
        slot.command.offset = static_cast<int32_t>(begin);
        GetAsyncReadManagerPtr()->Request(slot.command);
    }
    else
    {
        const bool ok = ReadSynchronously(slot.buffer, begin, size);
        slot.command.status.store(ok ? kReadDone : kReadFailed);
    }
}

// The returned slot may still be loading, so the caller has to wait for it before using the
// buffer.
int FileBlockReader::FindOrStartSlot(size_t block)
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (m_Slots[i].block == static_cast<int64_t>(block))
            return i;
    }
    // Slot 1 first, so that the read-ahead usually lands in slot 0 and the other way round.
    int chosen;
    if (!IsInFlight(m_Slots[1].command) && m_Slots[1].lockCount == 0)
        chosen = 1;
    else if (!IsInFlight(m_Slots[0].command) && m_Slots[0].lockCount == 0)
        chosen = 0;
    else
    {
        // Here each slot is either locked or in flight. An unlocked slot 0 is therefore only busy
        // reading, and waiting for it is enough to make it reusable.
        chosen = m_Slots[0].lockCount == 0 ? 0 : 1;
        WaitSlot(chosen);
    }
    StartRead(chosen, block);
    return chosen;
}

void FileBlockReader::AcquireBlock(size_t block, uint8_t** start, uint8_t** end)
{
    // Objects lie one after another, so most acquisitions ask again for the block served last,
    // whose successor is already read ahead: that case needs no search and starts no read.
    Slot& last = m_Slots[m_LastSlot];
    if (last.block == static_cast<int64_t>(block) && last.lockCount == 0 &&
        last.command.status.load(std::memory_order_acquire) == kReadDone)
    {
        // The shortcut applies only if no read-ahead is due: the next block is already in the
        // other slot, that slot is locked, or the file ends first. Otherwise the full path below
        // starts the read.
        const Slot& other = m_Slots[1 - m_LastSlot];
        const size_t next = block + 1;
        if (other.block == static_cast<int64_t>(next) || other.lockCount != 0 || next * m_BlockSize >= m_FileLength)
        {
            last.lockCount = 1;
            *start = last.buffer;
            *end = last.buffer + last.command.size;
            return;
        }
    }

    const int s = FindOrStartSlot(block);
    m_LastSlot = s;
    const int other = 1 - s;
    const size_t next = block + 1;
    // Started before waiting for the requested block, so both reads can be pending together. When
    // neither block is buffered and both slots are free, block 0 goes to slot 1 and block 1 to
    // slot 0; acquiring block 1 later then refills slot 1 with block 2.
    if (!IsInFlight(m_Slots[other].command) && m_Slots[other].lockCount == 0 &&
        m_Slots[other].block != static_cast<int64_t>(next) && next * m_BlockSize < m_FileLength)
        StartRead(other, next);

    Slot& slot = m_Slots[s];
    WaitSlot(s);
    // The lock is set even when a null range is returned, so a failed acquisition also has to be
    // released.
    slot.lockCount = 1;
    const int32_t status = slot.command.status.load();
    if (status != kReadDone || block * m_BlockSize >= m_FileLength)
    {
        // Past the end, or a failed read: nothing to serve. A failed read is retried next time.
        if (status == kReadFailed)
            slot.block = -1;
        *start = nullptr;
        *end = nullptr;
        return;
    }
    *start = slot.buffer;
    *end = slot.buffer + slot.command.size;
}

void FileBlockReader::ReleaseBlock(size_t block)
{
    for (Slot& slot : m_Slots)
    {
        // A failed read has reset its slot's number to -1, so that value is accepted too;
        // otherwise the slot would stay locked.
        if (slot.lockCount == 1 && (slot.block == static_cast<int64_t>(block) || slot.block == -1))
        {
            slot.lockCount = 0;
            return;
        }
    }
}

// Fills the whole destination in every case. With a 100-byte file, position 90 and size 20, it
// logs an error, zeroes the last 10 bytes and reads the first 10; if that read fails, those are
// zeroed as well.
void FileBlockReader::ReadBypassingCache(void* destination, size_t position, size_t size)
{
    size_t available = size;
    // Testing the position first keeps the subtraction from wrapping, and subtracting avoids the
    // overflow that position + size could have.
    if (position > m_FileLength || m_FileLength - position < size)
    {
        ErrorString("m_FileSize - position < size");
        available = position > m_FileLength ? 0 : m_FileLength - position;
        memset(static_cast<uint8_t*>(destination) + available, 0, size - available);
    }
    if (available != 0 && !ReadDirectly(destination, position, available))
        memset(destination, 0, available);
}

bool FileBlockReader::ReadRange(void* destination, size_t position, size_t size)
{
    // With 4096-byte blocks, up to 8192 bytes go through the base class and anything larger is
    // read in one piece. A large range that passes the end is refused with the destination
    // untouched, unlike in ReadBypassingCache.
    if (size <= 2 * m_BlockSize)
        return CacheReaderBase::ReadRange(destination, position, size);
    if (position > m_FileLength || m_FileLength - position < size)
        return false;
    return ReadDirectly(destination, position, size);
}

bool FileBlockReader::ReadDirectly(void* destination, size_t position, size_t size)
{
    AsyncReadManager* manager = GetAsyncReadManagerPtr();
    if (manager != nullptr && position <= size_t(INT32_MAX) && size <= size_t(UINT32_MAX))
    {
        m_DirectCommand.buffer = destination;
        m_DirectCommand.offset = static_cast<int32_t>(position);
        m_DirectCommand.size = static_cast<uint32_t>(size);
        manager->Request(m_DirectCommand);
        // The wait makes the call synchronous, so the destination need not outlive it and the one
        // direct command can be reused by the next call.
        manager->WaitDone(m_DirectCommand);
        return m_DirectCommand.status.load() == kReadDone;
    }
    return ReadSynchronously(destination, position, size);
}
