#pragma once
// An open file: its own copy of a bound entry, opened through the entry's handler. Every
// operation goes straight to the handler with that copy; each answers false or 0 when the
// entry was never bound.
#include <cstdint>
#include "Runtime/SerializationTransfer/FileSystem/FileSystemEntry.h"

class FileAccessor
{
public:
    FileAccessor();
    // Closes the file when it is open.
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // Copies the entry (binding the copy) and opens it. An accessor that is already open is
    // closed first. `isOpen` stays set after a failed open; closing then does no harm.
    bool Open(const FileSystemEntry& source, FilePermission permission, uint32_t flags = 0);
    // True when nothing is open, else the handler's Close.
    bool Close();

    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten);
    bool WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten);
    bool Seek(int64_t offset, FileOrigin origin);
    uint64_t Position();
    uint64_t Size();

    bool IsOpen() const { return isOpen; }
    FileSystemEntry& GetEntry() { return entry; }
    const FileSystemEntry& GetEntry() const { return entry; }

private:
    FileSystemEntry entry;
    bool isOpen;
};
