#pragma once
// The per-open-file objects of handlers that keep their files themselves (memory files,
// archives): the handler creates one when an entry opens, keeps it in the entry's `data` word,
// hands it every read, write and seek of the open entry, and destroys it on close.
#include <cstdint>
#include "Runtime/SerializationTransfer/FileSystem/FileSystemHandler.h"

class OpenedFile
{
public:
    virtual ~OpenedFile() {}
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    // ReadAt at the current position.
    virtual bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    // WriteAt at the current position.
    virtual bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten);
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten) = 0;
    virtual bool Seek(int64_t offset, FileOrigin origin) = 0;
    virtual uint64_t Position() = 0;
    virtual bool SetLength(uint64_t length) = 0;
    virtual uint64_t Size() = 0;
    virtual bool IsAvailable() { return true; }
};

inline OpenedFile* GetOpenedFile(const FileSystemEntry& entry) { return static_cast<OpenedFile*>(entry.data); }

// A handler whose open entries hold an OpenedFile: Read, ReadAt, Write, WriteAt, Seek,
// Position and SetLength go to the entry's OpenedFile and answer false or 0 when the entry is
// not open; Size does too, and asks SizeOfClosedEntry for an entry that is not open.
class OpenedFileHandler : public FileSystemHandler
{
public:
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                 uint64_t* bytesWritten) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(FileSystemEntry& entry) override;
    bool SetLength(FileSystemEntry& entry, uint64_t length) override;
    uint64_t Size(FileSystemEntry& entry) override;

protected:
    virtual uint64_t SizeOfClosedEntry(FileSystemEntry& entry);
};
