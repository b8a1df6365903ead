#pragma once
// FileBlockReader: the cacher serialized files are read through. It serves a file in blocks of
// a fixed size held in two buffers; each block is read on the asynchronous read thread, and
// while one block is decoded the next one is read ahead into the other buffer. Direct reads
// (ReadBypassingCache) go through a third read command.
//
// When no asynchronous read manager exists (tools, some tests) the reads run synchronously on
// the calling thread; the results are the same. The file is then opened at the first such read
// and kept open for the reader's lifetime (the serialized file's, until it is unloaded), so
// that a file read block by block is not opened and closed for every block.
//
// One reading thread at a time.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/SerializationTransfer/FileSystem/AsyncReadManager.h"
#include "Runtime/SerializationTransfer/FileSystem/File.h"
#include "Runtime/SerializationTransfer/Transfer/CachedReader.h"

class FileBlockReader : public CacheReaderBase
{
public:
    enum
    {
        kSlotCount = 2
    };

    // The path is made absolute; the length comes from the file system (0 when the file does
    // not exist, so that every block is empty).
    FileBlockReader(const KavriStr& path, size_t blockSize);
    ~FileBlockReader() override;
    FileBlockReader(const FileBlockReader&) = delete;
    FileBlockReader& operator=(const FileBlockReader&) = delete;

    void ReadBypassingCache(void* destination, size_t position, size_t size) override;
    // A range of up to two blocks goes through the cache (its neighbours are likely read next);
    // a longer one (a file's metadata) is read in one request, bypassing the cache.
    bool ReadRange(void* destination, size_t position, size_t size) override;
    void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void ReleaseBlock(size_t block) override;
    size_t GetBlockSize() const override { return m_BlockSize; }
    const char* GetSourceName() const override { return m_Path.c_str(); }
    size_t GetTotalLength() const override { return m_FileLength; }

    // Test access: the block a slot holds (-1 when none) and whether its read is in flight.
    int64_t GetSlotBlock(int slot) const { return m_Slots[slot].block; }
    bool IsSlotReading(int slot) const { return IsInFlight(m_Slots[slot].command); }

private:
    struct Slot
    {
        uint8_t* buffer = nullptr; // m_BlockSize bytes, kMemFile, 16-byte aligned
        int64_t block = -1;
        int32_t lockCount = 0;
        size_t bytesRead = 0;
        AsyncReadCommand command;
        AsyncReadEvent event;
    };

    static bool IsInFlight(const AsyncReadCommand& command);
    int FindOrStartSlot(size_t block);
    void StartRead(int slot, size_t block);
    void WaitSlot(int slot);
    // Reads on the calling thread through the kept-open file; true when every byte was read.
    bool ReadSynchronously(void* destination, size_t position, size_t size);
    // Reads a range inside the file in one request (the read thread's direct command, or
    // synchronously without one); true when every byte was read.
    bool ReadDirectly(void* destination, size_t position, size_t size);

    KavriStr m_Path;
    size_t m_BlockSize;
    size_t m_FileLength;
    Slot m_Slots[kSlotCount];
    int m_LastSlot = 0; // the slot AcquireBlock served last
    AsyncReadCommand m_DirectCommand;
    AsyncReadEvent m_DirectEvent;
    File m_File; // open after the first synchronous read
};
