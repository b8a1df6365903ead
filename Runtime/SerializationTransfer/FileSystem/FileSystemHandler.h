#pragma once
// The interface of a file-system back end. The FileSystem keeps a list of handlers and binds
// each path to the one that claims it (FileSystemEntry); every file and path operation then
// goes to that handler with the entry.
//
// Conventions shared by every handler:
// - Sizes and positions are unsigned 64-bit; a read or write reports the bytes it moved through
//   an out-parameter, which may be null.
// - An operation a handler does not support returns false, 0, or an empty or all-zero value,
//   and reports no error. The defaults below are exactly that, so a handler overrides only what
//   it serves.
// - Failures are reported by the result and the entry's lastError; nothing throws or logs.
// - While a file is open the handler keeps its state in the entry's `data` word.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystemEntry.h"

// The record of QueryInfo; all zero in every handler of this engine. 16 bytes.
struct FileSystemQueryInfo
{
    uint64_t words[2];
};

class FileSystemHandler
{
public:
    virtual ~FileSystemHandler();

    // Opens the file. On success the handler's per-file state is in the entry's `data`, and
    // the entry's `handler` and `impl` name this handler.
    virtual bool Open(FileSystemEntry& entry, FilePermission permission, uint32_t flags);
    // Reads at the current position and advances it.
    virtual bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead);
    virtual bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    virtual bool Write(FileSystemEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten);
    virtual bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                         uint64_t* bytesWritten);
    // Closing an entry that is not open does nothing; what it answers is the handler's choice.
    virtual bool Close(FileSystemEntry& entry);
    virtual bool Seek(FileSystemEntry& entry, int64_t offset, FileOrigin origin);
    // 0 when not open.
    virtual uint64_t Position(FileSystemEntry& entry);
    virtual bool SetLength(FileSystemEntry& entry, uint64_t length);
    // 0 when the size cannot be had.
    virtual uint64_t Size(FileSystemEntry& entry);

    // Whether this handler serves the path.
    virtual bool ClaimsPath(const char* path) const;
    virtual KavriStr ToAbsolute(const char* path) const;
    virtual bool IsAbsolute(const char* path) const;
    // Sets the entry's `handler` and `impl` (to this handler, unless it redirects).
    virtual void Bind(FileSystemEntry& entry);
    // Releases what Bind took.
    virtual void Unbind(FileSystemEntry& entry);
    virtual const char* Name() const = 0;
    virtual bool GetParentDirectory(const char* path, KavriStr& parent) const;
    // A pointer into the path after its last "/", else after its last "\", else the path.
    virtual const char* LastPathComponent(const char* path) const;

    virtual bool IsDirectory(FileSystemEntry& entry);
    virtual bool IsHidden(FileSystemEntry& entry);
    virtual bool IsSymbolicLink(FileSystemEntry& entry);
    // As FileEntryInfo::lastWriteTime.
    virtual uint64_t LastModified(FileSystemEntry& entry);
    // The file cannot be opened exclusively now.
    virtual bool IsLocked(FileSystemEntry& entry);
    virtual bool QueryEntry(FileSystemEntry& entry, void* value);
    // The bits of `mask` take the values of `flags` (FileFlags).
    virtual bool SetFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags);
    // Creates an empty file; fails when the path exists.
    virtual bool CreateAsFile(FileSystemEntry& entry);
    virtual bool CreateDirectory(FileSystemEntry& entry);
    virtual bool Delete(FileSystemEntry& entry, bool recursive);
    virtual bool MoveToTrash(FileSystemEntry& entry);
    // Binds `canonical` to the canonical form of the entry's path.
    virtual bool Canonicalize(FileSystemEntry& entry, FileSystemEntry& canonical);
    virtual bool Reopen(FileSystemEntry& entry, int mode);
    // A copy of one file within this handler.
    virtual bool Copy(FileSystemEntry& source, FileSystemEntry& destination);
    // A move within this handler.
    virtual bool Move(FileSystemEntry& source, FileSystemEntry& destination);
    virtual FileSystemQueryInfo QueryInfo(FileSystemEntry& entry);
    virtual bool ExistsUnlessFlagged(FileSystemEntry& entry, int flag);
    // Appends a FileEntryInfo for each listed entry. `context` is handed on unchanged to nested
    // calls and has no other use.
    virtual bool Enumerate(FileSystemEntry& entry, FileEntryInfoList& listing, bool recursive, void* context,
                           uint32_t listingFlags);
    // Sets the last-write time to now.
    virtual bool Touch(FileSystemEntry& entry);
    virtual bool Exists(FileSystemEntry& entry);
};

// The text after the last "/", else after the last "\", else the whole path.
const char* LastPathComponentOf(const char* path);
