#pragma once
// The engine's file object: opens one file through the virtual file system (so local, memory
// and archive paths all work) and reads and writes it, remembering the position after the last
// transfer. A File belongs to one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include "Runtime/SerializationTransfer/FileSystem/FileSystemEntry.h"

class FileAccessor;

enum FileOpenFlags
{
    kFileOpenNoFlags = 0,
    kFileOpenRetry = 2 // retry a failed open: five attempts, 0.2 s apart
};

class File
{
public:
    File();
    // Closes the file.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes what was open and opens the path or entry. On failure the object is closed and
    // false comes back.
    bool Open(std::string_view path, FilePermission permission, uint32_t flags = kFileOpenNoFlags);
    bool Open(const FileSystemEntry& entry, FilePermission permission, uint32_t flags = kFileOpenNoFlags);
    // Logs "Closing file <path>" as an error when the close fails. Returns the close's result,
    // true when nothing was open.
    bool Close();
    bool IsOpen() const { return entry != nullptr && accessor != nullptr; }

    // Reads at the file's current position; returns the count read (0 on failure or when
    // closed) and adds it to the position.
    size_t Read(void* buffer, size_t size);
    // Afterwards the position is `position` plus the count read.
    size_t ReadAt(int64_t position, void* buffer, size_t size);
    // True when every byte was written; adds the count written to the position.
    bool Write(const void* buffer, size_t size);
    // True when every byte was written; afterwards the position is `position` plus the count.
    bool WriteAt(int64_t position, const void* buffer, size_t size);

    // The position after the last read or write through this object.
    int64_t GetPosition() const { return position; }
    // The open file's size, 0 when closed.
    uint64_t GetFileLength();
    // The opened entry; null while closed.
    const FileSystemEntry* GetEntry() const { return entry; }

private:
    FileSystemEntry* entry; // label kMemResource while open
    FileAccessor* accessor; // label kMemResource while open
    int64_t position;
    // True when the handler's own position is known to equal `position` (after a successful
    // read), so that a read at that position needs no seek: a file read block after block
    // then costs one call per block.
    bool handlerAtPosition;
};
