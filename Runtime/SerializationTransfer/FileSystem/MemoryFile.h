#pragma once
// The contents of a memory file and the object an open memory file is read and written
// through.
//
// MemoryFileData grows in 4096-byte blocks that never move once written, so a write never
// copies existing contents. Blocks that were never written read as zeros. It is reference
// counted: the file's node holds one reference and every open MemoryFile one more; the last
// release destroys it. Its own lock makes reads and writes safe from any thread.
#include <atomic>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/SerializationTransfer/FileSystem/OpenedFile.h"

class MemoryFileData
{
public:
    enum
    {
        kBlockSize = 4096,
        kReservedBlocks = 64
    };

    // Starts with one reference.
    explicit MemoryFileData(MemLabelId label);
    MemoryFileData(const MemoryFileData&) = delete;
    MemoryFileData& operator=(const MemoryFileData&) = delete;

    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the data (label kMemFile) at the last release.
    void Release();
    int GetRefCount() const { return refCount.load(std::memory_order_acquire); }

    // Copies the bytes of [position, position + size) that lie below the size; returns how many.
    // Every returned byte is set: bytes without a block read as zeros.
    uint64_t Read(uint64_t position, uint64_t size, void* destination);
    // Writes the bytes, allocating blocks as they are first written; the size becomes the end
    // of the write when that is larger. Returns the count written (0 for an empty write, which
    // changes nothing).
    uint64_t Write(uint64_t position, uint64_t size, const void* source);
    // Blocks wholly past the new length are freed; bytes after it in the last kept block are
    // cleared, so growing the file again shows zeros.
    void SetLength(uint64_t length);
    uint64_t Size();

    // A contiguous view of the whole contents (null when empty). The data's lock stays held
    // until Unlock, so no write to the file can proceed meanwhile.
    const uint8_t* Lock();
    void Unlock(const uint8_t* view);

private:
    ~MemoryFileData();

    std::atomic<int32_t> refCount;
    MemLabelId label;               // of the blocks
    dynamic_array<uint8_t*> blocks; // kBlockSize bytes each; null blocks read as zeros
    uint64_t size;                  // bytes
    EngineMutex mutex;              // guards blocks and size
};

// An open memory file: a reference to the data, the permission and the position.
class MemoryFile : public OpenedFile
{
public:
    // Takes a reference to the data (which may be null).
    MemoryFile(MemoryFileData* data, FilePermission permission);
    ~MemoryFile() override;

    // True when it holds data.
    bool Open() override;
    // Drops the data reference.
    bool Close() override;
    // Fails without data or when opened for writing or appending only. Reading at or past the
    // end succeeds with 0 bytes.
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    // Fails without data or when opened for reading.
    bool WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    // From the beginning, from the current position, or back from the end (size minus the
    // offset). A target before 0 or past the size fails and leaves the position unchanged.
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t Position() override { return position; }
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;

    MemoryFileData* GetData() const { return data; }

private:
    MemoryFileData* data;
    FilePermission permission;
    uint64_t position;
};
